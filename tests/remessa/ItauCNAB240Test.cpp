// Itaú's CNAB 240 remittance end to end on the demo's Itaú batch (5): an
// item of every modality the layout writes, PIX by key and by QR code, the
// bills and the six tax forms.

#include "frame/forms/U_Relatorio_Default.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "platform/core/Exceptions.h"
#include "platform/report/QuickRep.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_GeraPagamentoEletronicoItau.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class ItauCnab240Test : public HostDbTest {
protected:
    ItauCnab240Test() {
        SetClock([] { return EncodeDate(2026, 12, 15) + EncodeTime(10, 30, 0, 0); });
        SetLogoSource([]() -> std::optional<QImage> { return std::nullopt; });
        SetReportPreviewer([this](TQuickRep&) { ++previews; });
        FillDemoData(*host, dir.path());
    }
    ~ItauCnab240Test() override {
        SetReportPreviewer({});
        SetLogoSource({});
        SetClock({});
    }

    void Gera() {
        THostEnvioPagamento host(QStringLiteral("A"));
        ASSERT_TRUE(host.Posiciona(5));
        TF_Enviar_Pagamento_Banco* envio = &host.Envio;
        TF_Enviar_Pagamento_Banco_Senha* senha = &host.Senha;
        GeraPagamentoEletronicoItau(envio, senha);
        figuras = host.Senha;
    }
    QString Arquivo(int contador = 0) const {
        return DemoRemittanceFolder(dir.path()) + QStringLiteral("PG15120%1.REM").arg(contador);
    }
    static QByteArray Bytes(const QString& caminho) {
        QFile file(caminho);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList Linhas(int contador = 0) const {
        QStringList linhas = QString::fromLatin1(Bytes(Arquivo(contador))).split("\r\n");
        linhas.removeLast();  // after the last CR LF
        return linhas;
    }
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
    QString Situacao() {
        return Scalar("SELECT SITUACAO || '|' || NOME_ARQUIVO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 5");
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

TEST_F(ItauCnab240Test, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    Gera();
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Arquivo " + Arquivo() + " gerado !"});
    const QByteArray esperado = Bytes(TARVELO_FIXTURES "/remessa/itau_cnab240_pagamento5.rem");
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(Bytes(Arquivo()), esperado);
    const QStringList linhas = Linhas();
    for (qsizetype n = 0; n < linhas.size(); ++n) EXPECT_EQ(linhas[n].size(), 240) << "line " << n + 1;
    EXPECT_EQ(Situacao(), "E|PG151200");
}

}  // namespace
