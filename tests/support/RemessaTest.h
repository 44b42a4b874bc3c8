#pragma once
// A bank's remittance run end to end on a demo batch: the host's forms
// opened on it, the clock at 15/12/2026 10:30, no logo, the previews kept,
// and the file as the check read it, kept or not.

#include "frame/forms/U_Relatorio_Default.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "platform/core/Exceptions.h"
#include "platform/report/QuickRep.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_MapaRemessa.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

using TGerador = std::function<void(TF_Enviar_Pagamento_Banco*&, TF_Enviar_Pagamento_Banco_Senha*&)>;

class RemessaTest : public HostDbTest {
protected:
    RemessaTest(TGerador gerador, double lote) : gerador_(std::move(gerador)), lote_(lote) {
        SetClock([] { return EncodeDate(2026, 12, 15) + EncodeTime(10, 30, 0, 0); });
        SetLogoSource([]() -> std::optional<QImage> { return std::nullopt; });
        SetReportPreviewer([this](TQuickRep& r) { previews << r.Text(); });
        SetEtapaRemessa([this](TEtapaRemessa etapa) {
            if (etapa == TEtapaRemessa::Verificado) conferido = Bytes(ArqRemessa.FileName());
        });
        FillDemoData(*host, dir.path());
    }
    ~RemessaTest() override {
        SetEtapaRemessa({});
        SetReportPreviewer({});
        SetLogoSource({});
        SetClock({});
    }

    // The host opens its forms on the batch, as after a change of its data;
    // its queries may be changed first.
    using TMudaEnvio = std::function<void(TF_Enviar_Pagamento_Banco&)>;
    void Gera(TGerador gerador, double lote, const TMudaEnvio& muda = {}) {
        THostEnvioPagamento host(QStringLiteral("A"));
        ASSERT_TRUE(host.Posiciona(lote)) << "the host finds no approved batch " << lote << " (hostsim/demo/pagamentos.sql)";
        if (muda) muda(host.Envio);
        TF_Enviar_Pagamento_Banco* envio = &host.Envio;
        TF_Enviar_Pagamento_Banco_Senha* senha = &host.Senha;
        gerador(envio, senha);
        figuras = host.Senha;
    }
    void Gera(double lote, const TMudaEnvio& muda = {}) { Gera(gerador_, lote, muda); }
    void Gera() { Gera(gerador_, lote_); }

    // The run is cancelled with each problem logged against its title
    // ("title|message"), nothing written and the batch as it was.
    enum class TOrdemLog { PorTitulo, Escrita };
    void GeraCancelada(TGerador gerador, double lote, const std::vector<const char*>& problemas,
                       TOrdemLog ordem = TOrdemLog::PorTitulo) {
        QStringList esperados;
        for (const char* p : problemas) esperados << QString::fromUtf8(p);
        EXPECT_THROW(Gera(gerador, lote), EAbort);
        QStringList log = Log();
        if (ordem == TOrdemLog::PorTitulo) log.sort();
        EXPECT_EQ(log, esperados);
        EXPECT_EQ(ui.Script().Messages(), QStringList{"Envio do arquivo cancelado !"});
        EXPECT_EQ(previews.size(), 1);
        EXPECT_TRUE(PastaVazia());
        EXPECT_EQ(Situacao(lote), "A|");
    }
    void GeraCancelada(const std::vector<const char*>& problemas, TOrdemLog ordem = TOrdemLog::PorTitulo) {
        GeraCancelada(gerador_, lote_, problemas, ordem);
    }

    // The field check refused a value longer than its field, naming its
    // line (from 1), its columns and its field: the run is cancelled with
    // no file left and the batch as it was.
    void ConfereValorLongo(int linha, const char* campo = "") {
        const QStringList log = Log();
        const QString inicio = QStringLiteral("|Linha %1, %2").arg(linha).arg(QString::fromUtf8(campo));
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& row) {
            return row.contains(inicio) && row.contains(QStringLiteral(" caracteres e o campo, "));
        })) << log.join(u'\n').toStdString();
        EXPECT_EQ(ui.Script().Messages(), QStringList{"Envio do arquivo cancelado !"});
        EXPECT_TRUE(PastaVazia());
        EXPECT_EQ(Situacao(), "A|");
    }

    // The run wrote the golden file of tests/fixtures/remessa, every line of
    // the layout's width, and marked the batch sent.
    void ConfereEnviado(const QString& golden, double lote) {
        EXPECT_EQ(ui.Script().Messages(), QStringList{"Arquivo " + Arquivo() + FimGerado});
        const QByteArray esperado = Bytes(QStringLiteral(TARVELO_FIXTURES "/remessa/") + golden);
        ASSERT_FALSE(esperado.isEmpty()) << "no golden file tests/fixtures/remessa/" << golden.toStdString();
        EXPECT_EQ(Bytes(Arquivo()), esperado);
        const QStringList linhas = Linhas();
        for (qsizetype n = 0; n < linhas.size(); ++n) EXPECT_EQ(linhas[n].size(), Largura) << "line " << n + 1;
        EXPECT_EQ(Situacao(lote), "E|PG151200");
    }
    void ConfereEnviado(const QString& golden) { ConfereEnviado(golden, lote_); }

    // The file of the day with the account's counter.
    QString Arquivo(int contador = 0) const {
        return DemoRemittanceFolder(dir.path()) + QStringLiteral("PG15120%1").arg(contador) + Extensao;
    }
    // Hidden files too: a file being written has a hidden name.
    bool PastaVazia() const {
        return QDir(DemoRemittanceFolder(dir.path())).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static QByteArray Bytes(const QString& caminho) {
        QFile file(caminho);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList LinhasDe(const QByteArray& bytes) {
        QStringList linhas = QString::fromLatin1(bytes).split("\r\n");
        linhas.removeLast();  // after the last CR LF
        return linhas;
    }
    QStringList Linhas(int contador = 0) const { return LinhasDe(Bytes(Arquivo(contador))); }
    QStringList Conferidas() const { return LinhasDe(conferido); }
    // The lines of the lote of a modality, its header and trailer included.
    QStringList Lote(const QString& modalidade, int contador = 0) const {
        QStringList lote;
        QString numero;
        for (const QString& linha : Linhas(contador)) {
            if (linha.mid(7, 1) == u"1" && linha.mid(11, 2) == modalidade) numero = linha.mid(3, 4);
            if (!numero.isEmpty() && linha.mid(3, 4) == numero) lote << linha;
        }
        return lote;
    }
    // Each detail record of a lote's lines as its number in the lote and its segment.
    static QString Detalhes(const QStringList& lote) {
        QStringList detalhes;
        for (const QString& linha : lote)
            if (linha.mid(7, 1) == u"3") detalhes << linha.mid(8, 6);
        return detalhes.join(u' ');
    }
    QString Situacao(double lote) {
        return Scalar(QStringLiteral("SELECT SITUACAO || '|' || NOME_ARQUIVO FROM TORVA_FIN.PAGAMENTO_ELETRONICO"
                                     " WHERE SEQUENCIAL_PAGAMENTO = %1").arg(int(lote)));
    }
    QString Situacao() { return Situacao(lote_); }
    // The log's rows as "title|message", in the order they were written.
    QStringList Log() {
        QStringList rows;
        host->Query("SELECT SEQUENCIAL_TITULO_PAGAR || '|' || OBSERVACAO FROM TORVA_FIN.LOG_REMESSA_PAGFOR ORDER BY ROWID",
                    [&](const QStringList& row) { rows << row[0]; });
        return rows;
    }

    ScriptedUi ui;
    QTemporaryDir dir;
    TF_Enviar_Pagamento_Banco_Senha figuras;
    QByteArray conferido;
    QStringList previews;  // the text of each report shown
    // The generator's file extension and the end of its message of the file written.
    QString Extensao = QStringLiteral(".REM");
    QString FimGerado = QStringLiteral(" gerado !");
    qsizetype Largura = 240;  // of every line of the golden files

private:
    TGerador gerador_;
    double lote_;
};

// A bank's tables of cases, each named by its caso.
struct TNomeDoCaso {
    template <typename TCaso>
    std::string operator()(const ::testing::TestParamInfo<TCaso>& info) const {
        return info.param.caso;
    }
};

// A check of the batch: the data its statements change and every problem
// then logged against its title ("title|message", in order of title and
// message); the run is cancelled with nothing written. Without problems
// the batch is sent.
struct TVerificacao {
    const char* caso;
    const char* sql;
    std::vector<const char*> problemas;
};

template <typename TBanco>
class TRemessaVerificacao : public TBanco, public ::testing::WithParamInterface<TVerificacao> {
protected:
    void Confere() {
        this->host->Exec(QString::fromUtf8(GetParam().sql));
        if (!GetParam().problemas.empty()) return this->GeraCancelada(GetParam().problemas);
        this->Gera();
        EXPECT_EQ(this->Situacao(), "E|PG151200");
    }
};

// A value the layout does not cut, longer than its field on a line (of
// the golden file): the field check refuses it.
struct TValorLongo {
    const char* caso;
    const char* sql;
    int linha;
    const char* campo = "";  // its columns and field as the log names them, "colunas 1-5, campo X: "
};

template <typename TBanco>
class TRemessaValorLongo : public TBanco, public ::testing::WithParamInterface<TValorLongo> {
protected:
    void Confere() {
        this->host->Exec(QString::fromUtf8(GetParam().sql));
        EXPECT_THROW(this->Gera(), EAbort);
        this->ConfereValorLongo(GetParam().linha, GetParam().campo);
    }
};
