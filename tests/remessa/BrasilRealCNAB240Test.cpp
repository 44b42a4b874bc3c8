// Banco do Brasil's and Banco Real's CNAB 240 remittances end to end on
// the demo's batches 1 and 6, each with an item of every modality its
// layout writes.

#include "frame/forms/U_Relatorio_Default.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "platform/core/Exceptions.h"
#include "platform/report/QuickRep.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_GeraPagamentoEletronicoBrasil.h"
#include "remessa/U_GeraPagamentoEletronicoReal.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

using TGerador = void (*)(TF_Enviar_Pagamento_Banco*&, TF_Enviar_Pagamento_Banco_Senha*&);

class BrasilRealCnab240Test : public HostDbTest {
protected:
    BrasilRealCnab240Test() {
        SetClock([] { return EncodeDate(2026, 12, 15) + EncodeTime(10, 30, 0, 0); });
        SetLogoSource([]() -> std::optional<QImage> { return std::nullopt; });
        SetReportPreviewer([this](TQuickRep&) { ++previews; });
        FillDemoData(*host, dir.path());
    }
    ~BrasilRealCnab240Test() override {
        SetReportPreviewer({});
        SetLogoSource({});
        SetClock({});
    }

    void Gera(TGerador gerador, double lote) {
        THostEnvioPagamento host(QStringLiteral("A"));
        ASSERT_TRUE(host.Posiciona(lote));
        TF_Enviar_Pagamento_Banco* envio = &host.Envio;
        TF_Enviar_Pagamento_Banco_Senha* senha = &host.Senha;
        gerador(envio, senha);
        figuras = host.Senha;
    }
    void GeraBrasil() { Gera(GeraPagamentoEletronicoBrasil, 1); }
    void GeraReal() { Gera(GeraPagamentoEletronicoReal, 6); }
    QString Arquivo(int contador = 0) const {
        return DemoRemittanceFolder(dir.path()) + QStringLiteral("PG15120%1.REM").arg(contador);
    }
    QByteArray Bytes(const QString& caminho) const {
        QFile file(caminho);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList Linhas(int contador = 0) const {
        QStringList linhas = QString::fromLatin1(Bytes(Arquivo(contador))).split("\r\n");
        linhas.removeLast();  // after the last CR LF
        return linhas;
    }
    // The first line of the given record type and segment whose columns from `de` start with `texto`.
    QString Linha(const QString& segmento, int de, const QString& texto, int contador = 0) const {
        for (const QString& linha : Linhas(contador))
            if (linha.mid(13, 1) == segmento && linha.mid(de - 1, texto.size()) == texto) return linha;
        return QString();
    }
    QString Situacao(int lote) {
        return Scalar(QStringLiteral("SELECT SITUACAO || '|' || NOME_ARQUIVO FROM TORVA_FIN.PAGAMENTO_ELETRONICO"
                                     " WHERE SEQUENCIAL_PAGAMENTO = %1").arg(lote));
    }
    QStringList Log() {
        QStringList rows;
        auto q = Query({"SELECT SEQUENCIAL_TITULO_PAGAR, OBSERVACAO FROM TORVA_FIN.LOG_REMESSA_PAGFOR"});
        for (q->Open(); !q->Eof(); q->Next()) rows << q->Fields(0).AsString() + "|" + q->Fields(1).AsString();
        rows.sort();
        return rows;
    }

    ScriptedUi ui;
    QTemporaryDir dir;
    TF_Enviar_Pagamento_Banco_Senha figuras;
    int previews = 0;
};

struct TArquivoEsperado {
    const char* banco;
    TGerador gerador;
    double lote;
    const char* fixture;
    double registros, controle, total;
};

class BrasilRealCnab240Arquivo : public BrasilRealCnab240Test, public ::testing::WithParamInterface<TArquivoEsperado> {};

TEST_P(BrasilRealCnab240Arquivo, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    const TArquivoEsperado& e = GetParam();
    Gera(e.gerador, e.lote);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Arquivo " + Arquivo() + " gerado !"});
    const QByteArray esperado = Bytes(QStringLiteral(TARVELO_FIXTURES "/remessa/") + e.fixture);
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(Bytes(Arquivo()), esperado);
    const QStringList linhas = Linhas();
    for (qsizetype n = 0; n < linhas.size(); ++n) EXPECT_EQ(linhas[n].size(), 240) << "line " << n + 1;
    EXPECT_EQ(Situacao(int(e.lote)), "E|PG151200");

    EXPECT_EQ(figuras.QtdeRegistrosArquivo, e.registros);
    EXPECT_EQ(figuras.QtdeRegistrosControle, e.controle);
    EXPECT_EQ(QtdeDetalhes, e.registros - e.controle);
    EXPECT_DOUBLE_EQ(figuras.ValorTotalPagar, e.total);
    EXPECT_DOUBLE_EQ(figuras.SomaValoresPagamento, figuras.ValorTotalPagar);
}

INSTANTIATE_TEST_SUITE_P(
    Bancos, BrasilRealCnab240Arquivo,
    ::testing::Values(TArquivoEsperado{"brasil", GeraPagamentoEletronicoBrasil, 1, "brasil_cnab240_pagamento1.rem", 66, 34, 32056.25},
                      TArquivoEsperado{"real", GeraPagamentoEletronicoReal, 6, "real_cnab240_pagamento6.rem", 61, 36, 29948.16}),
    [](const auto& info) { return std::string(info.param.banco); });

}  // namespace
