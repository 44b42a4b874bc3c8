#include "platform/core/Exceptions.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QTemporaryDir>

namespace {

TEST(PreencheZerosBrancos, FillWithoutEverCutting) {
    const std::tuple<const char*, int, const char*> zeros[] = {{"123", 5, "00123"}, {"123456", 5, "123456"}, {"", 3, "000"}};
    for (const auto& [texto, largura, esperado] : zeros) EXPECT_EQ(PreencheZeros(texto, largura), esperado) << texto;
    const std::tuple<const char*, int, const char*> brancos[] = {{"AB", 4, "AB  "}, {"ABCDE", 4, "ABCDE"}, {"", 2, "  "}};
    for (const auto& [texto, largura, esperado] : brancos) EXPECT_EQ(PreencheBrancos(texto, largura), esperado) << texto;
}

// A record: its start, blank-filled to the width, with its end at the right.
QString Registro(const QString& inicio, int largura, const QString& fim = {}) {
    return PreencheBrancos(inicio, largura - int(fim.size())) + fim;
}

class ValidaArquivoRemessaTest : public HostDbTest {
protected:
    void Valida(int banco, const char* leiaute, const QStringList& linhas) {
        // The run's file, written and closed as a generator leaves it.
        ArqRemessa.Rewrite(dir.filePath("PG151200.REM"));
        for (const QString& l : linhas) ArqRemessa.WriteLn(l);
        ArqRemessa.Close();

        auto pagamento = Query({QStringLiteral("SELECT %1 codigo_banco, '%2' LEIAUTE_PAGFOR FROM DUAL").arg(banco).arg(leiaute)});
        pagamento->Open();
        TF_Enviar_Pagamento_Banco envio;
        envio.Q_Pagamento = pagamento.get();
        ErroArquivoRemessa = 0;
        ValidaArquivoRemessa(senha, envio);
        EXPECT_FALSE(ArqRemessa.IsOpen());
    }

    QStringList Mensagens() { return ui.Script().Messages(); }

    ScriptedUi ui;
    QTemporaryDir dir;
    TF_Enviar_Pagamento_Banco_Senha senha;
};

QStringList Cnab500(int contagem) {
    return {Registro("0", 500, "000001"), Registro("1A", 500, "000002"), Registro("1B", 500, "000003"),
            Registro("1C", 500, "000004"), Registro("9", 500, PreencheZeros(QString::number(contagem), 6))};
}

TEST_F(ValidaArquivoRemessaTest, Bradesco500ChecksHeaderTrailerLinesAndDetails) {
    QtdeDetalhes = 3;
    Valida(237, "CNAB 500", Cnab500(5));
    EXPECT_EQ(Mensagens(), QStringList());
    EXPECT_EQ(ErroArquivoRemessa, 0);

    QtdeDetalhes = 4;
    Valida(237, "CNAB 500", Cnab500(6));
    EXPECT_EQ(Mensagens(), (QStringList{"Faltando linhas no arquivo, tente gerá-lo novamente!",
                                        "A quantidade de títulos que deveriam ser enviados ao banco,\r"
                                        "não confere com a quantidade gerada!"}));
    EXPECT_EQ(ErroArquivoRemessa, 1);
}

TEST_F(ValidaArquivoRemessaTest, CitibankCountsItsPayLinesInTheTrailer) {
    const QString pay = Registro("PAY", 600);
    Valida(745, "CITIBANK", {pay, pay, Registro("TRL000000000000002", 100)});
    EXPECT_EQ(Mensagens(), QStringList());
    Valida(745, "CITIBANK", {pay, pay, Registro("TRL000000000000003", 100)});
    EXPECT_EQ(Mensagens(), QStringList{"Faltando linhas no arquivo, tente gerá-lo novamente!"});
}

TEST_F(ValidaArquivoRemessaTest, Cnab240FaultsNameTheirLineAndComeInOrder) {
    senha.QtdeRegistrosArquivo = 5;
    senha.QtdeRegistrosControle = 4;
    QtdeDetalhes = 1;
    senha.SomaValoresPagamento = 10;
    senha.ValorTotalPagar = 10;
    const QStringList arquivo{Registro("34100000", 240), Registro("34100011", 240), Registro("34100013", 239),
                              Registro("34100015", 240), Registro("34199995", 240)};
    Valida(341, "CNAB 240", arquivo);
    EXPECT_EQ(Mensagens(), (QStringList{"Arquivo com erro na linha 3 (Tamanho inválido).\rTente gerá-lo novamente!",
                                        "Problemas com o registro Trailler(linha 5)! Tente gerá-lo novamente!"}));
}

TEST_F(ValidaArquivoRemessaTest, AHeaderFaultEndsTheCheck) {
    senha.SomaValoresPagamento = 1;  // would fail the total
    Valida(1, "CNAB 240", {Registro("00100001", 240), Registro("00100011", 240), Registro("00199999", 240)});
    EXPECT_EQ(Mensagens(), QStringList{"Problemas com o Header do arquivo, tente gerá-lo novamente!"});
}

TEST_F(ValidaArquivoRemessaTest, TheTotalComparesToTheCentAndOtherBanksGetOnlyLengthAndTotal) {
    senha.SomaValoresPagamento = 100.004;
    senha.ValorTotalPagar = 100.0;
    Valida(33, "CNAB 240", {Registro("qualquer", 240), Registro("coisa", 240)});
    EXPECT_EQ(Mensagens(), QStringList());
    senha.ValorTotalPagar = 100.01;
    Valida(33, "CNAB 240", {Registro("qualquer", 240)});
    EXPECT_EQ(Mensagens(),
              QStringList{"O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!"});
}

TEST_F(ValidaArquivoRemessaTest, AColumnThatHoldsNoNumberRaises) {
    EXPECT_THROW(Valida(409, "CNAB 320", {Registro("X", 320)}), EConvertError);
}

}  // namespace
