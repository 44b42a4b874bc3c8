/*
 * Hand-written remittance files go through ValidaArquivoRemessa, and the tests compare the
 * messages it shows and the mark it leaves in ErroArquivoRemessa. A test first sets the figures a
 * generator would have left, QtdeDetalhes and the fields of senha. Then it calls Valida, which
 * writes the file through ArqRemessa, closes it, names bank and layout in a one-row query and runs
 * the check. Those figures and the recorded messages outlive a call, so a test that runs several
 * files sets the figures again where they differ and looks at the messages added since. The last
 * tests write through the field engine or with single odd characters, to see values read back by
 * column.
 */
#include "platform/core/Exceptions.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/registro/U_MapaRemessa.h"
#include "remessa/registro/U_Registro.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QTemporaryDir>
#include <functional>

namespace {

// Zeros go in on the left and blanks on the right. A text already too long comes back whole, so
// "123456" in 5 places stays six digits: the excess shows up as a line of the wrong length instead
// of a silently shortened value.
TEST(PreencheZerosBrancos, FillWithoutEverCutting) {
    const std::tuple<const char*, int, const char*> zeros[] = {{"123", 5, "00123"}, {"123456", 5, "123456"}, {"", 3, "000"}};
    for (const auto& [texto, largura, esperado] : zeros) EXPECT_EQ(PreencheZeros(texto, largura), esperado) << texto;
    const std::tuple<const char*, int, const char*> brancos[] = {{"AB", 4, "AB  "}, {"ABCDE", 4, "ABCDE"}, {"", 2, "  "}};
    for (const auto& [texto, largura, esperado] : brancos) EXPECT_EQ(PreencheBrancos(texto, largura), esperado) << texto;
}

// A record: its start, blank-filled to the width, with its end at the right.
QString Registro(const QString& inicio, int largura, const QString& fim = {}) {
    // The blanks stop where the end begins: "0" with "000001" at 500 is filled to 494 columns and
    // the number takes 495-500. As nothing is cut, a start longer than the room left makes the
    // record longer than asked, so keep starts short.
    return PreencheBrancos(inicio, largura - int(fim.size())) + fim;
}

class ValidaArquivoRemessaTest : public HostDbTest {
protected:
    // Each string becomes one line as it stands, with no field table behind it. An empty list
    // still creates the file, with no lines, which is how the empty-file case is made.
    void Valida(int banco, const char* leiaute, const QStringList& linhas) {
        Valida(banco, leiaute, [&] {
            for (const QString& l : linhas) ArqRemessa.WriteLn(l);
        });
    }
    // The writer runs while ArqRemessa is open and after the map has been cleared. Anything that
    // calls GravaRegistro therefore belongs inside the function passed here, not before the call.
    void Valida(int banco, const char* leiaute, const std::function<void()>& grava) {
        // The run's file, written and closed as a generator leaves it.
        LimpaMapaRemessa();
        // Every call uses the same name in the temporary folder, so a later file replaces the one
        // before it.
        ArqRemessa.Rewrite(dir.filePath("PG151200.REM"));
        grava();
        ArqRemessa.Close();

        // The check takes its rules from these two columns, so one row from DUAL is enough and no
        // payment has to exist in the tables.
        auto pagamento = Query({QStringLiteral("SELECT %1 codigo_banco, '%2' LEIAUTE_PAGFOR FROM DUAL").arg(banco).arg(leiaute)});
        pagamento->Open();
        // The form gets a bare pointer to the query, which pagamento still owns; both live until
        // this function returns, so the pointer holds for the whole check.
        TF_Enviar_Pagamento_Banco envio;
        envio.Q_Pagamento = pagamento.get();
        // Reset here so that the value a test reads afterwards belongs to this run and not to an
        // earlier faulty one.
        ErroArquivoRemessa = 0;
        ValidaArquivoRemessa(senha, envio);
        // The next call reopens this same object on the same path, so the check has to leave it
        // closed, whether it found faults or not.
        EXPECT_FALSE(ArqRemessa.IsOpen());
    }

    // Messages pile up over the whole test. After a second run the list still holds those of the
    // first, hence the mid(antes) in the loops.
    QStringList Mensagens() { return ui.Script().Messages(); }

    ScriptedUi ui;
    QTemporaryDir dir;
    // Unlike envio, which is new in each call, this object stays for the whole test and carries
    // the counters and sums from one Valida to the next.
    TF_Enviar_Pagamento_Banco_Senha senha;
};

// Five lines, three of them details starting with "1". The argument is only what the trailer
// claims in columns 495-500: 5 agrees with the file, 6 contradicts it.
QStringList Cnab500(int contagem) {
    return {Registro("0", 500, "000001"), Registro("1A", 500, "000002"), Registro("1B", 500, "000003"),
            Registro("1C", 500, "000004"), Registro("9", 500, PreencheZeros(QString::number(contagem), 6))};
}

TEST_F(ValidaArquivoRemessaTest, Bradesco500ChecksHeaderTrailerLinesAndDetails) {
    QtdeDetalhes = 3;
    Valida(237, "CNAB 500", Cnab500(5));
    EXPECT_EQ(Mensagens(), QStringList());
    EXPECT_EQ(ErroArquivoRemessa, 0);

    // Two independent disagreements at once: the trailer says 6 for five lines, and 4 details are
    // expected where the file has 3. Both messages must come, so the first fault does not end this
    // check.
    QtdeDetalhes = 4;
    Valida(237, "CNAB 500", Cnab500(6));
    EXPECT_EQ(Mensagens(), (QStringList{"Faltando linhas no arquivo, tente gerá-lo novamente!",
                                        "A quantidade de títulos que deveriam ser enviados ao banco,\r"
                                        "não confere com a quantidade gerada!"}));
    // A mark, not a tally: two messages still leave 1.
    EXPECT_EQ(ErroArquivoRemessa, 1);
}

// The trailer's number leaves the trailer itself out: 2 for a file of three lines. Its 100 columns
// beside pay lines of 600 pass under this layout name, while the same short trailer under "CNAB
// 240" is a length fault in the table further down.
TEST_F(ValidaArquivoRemessaTest, CitibankCountsItsPayLinesInTheTrailer) {
    const QString pay = Registro("PAY", 600);
    Valida(745, "CITIBANK", {pay, pay, Registro("TRL000000000000002", 100)});
    EXPECT_EQ(Mensagens(), QStringList());
    Valida(745, "CITIBANK", {pay, pay, Registro("TRL000000000000003", 100)});
    EXPECT_EQ(Mensagens(), QStringList{"Faltando linhas no arquivo, tente gerá-lo novamente!"});
}

TEST_F(ValidaArquivoRemessaTest, Cnab240FaultsNameTheirLineAndComeInOrder) {
    // These figures fit the file, so they add no message: five lines, four of them headers or
    // trailers, and 5 - 4 = 1 detail. What remains is the third line, one column short, and the
    // last line, whose column 8 holds 5 instead of 9.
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
    // Column 8 of the first line is 1 where the file header needs 0. The counters are not set for
    // this file either, yet the header's message stands alone.
    Valida(1, "CNAB 240", {Registro("00100001", 240), Registro("00100011", 240), Registro("00199999", 240)});
    EXPECT_EQ(Mensagens(), QStringList{"Problemas com o Header do arquivo, tente gerá-lo novamente!"});
}

TEST_F(ValidaArquivoRemessaTest, TheTotalComparesToTheCent) {
    const QStringList arquivo{Registro("03300000", 240), Registro("03300011", 240), Registro("03399999", 240)};
    senha.QtdeRegistrosArquivo = 3;
    senha.QtdeRegistrosControle = 3;
    QtdeDetalhes = 0;
    // 100.004 and 100.00 are both 10000 cents and agree; 100.01 is 10001 cents and does not.
    senha.SomaValoresPagamento = 100.004;
    senha.ValorTotalPagar = 100.0;
    Valida(33, "CNAB 240", arquivo);
    EXPECT_EQ(Mensagens(), QStringList());
    senha.ValorTotalPagar = 100.01;
    Valida(33, "CNAB 240", arquivo);
    EXPECT_EQ(Mensagens(),
              QStringList{"O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!"});
    // Sums far beyond what a double of reais keeps to the cent.
    senha.SomaValoresPagamento = 1e13;
    // Doubles near 1e13 lie 1/512 apart, so this sum is really about 0.0098 above the other. It
    // must still count as a cent, which a test for a difference of at least 0.01 would miss.
    senha.ValorTotalPagar = 1e13 + 0.01;
    Valida(33, "CNAB 240", arquivo);
    // One message from the run with 100.01 and one from this run.
    EXPECT_EQ(Mensagens().size(), 2);
}

// Each fault of each bank's structure, with the counters the generator left.
TEST_F(ValidaArquivoRemessaTest, EachBankShowsItsOwnFaults) {
    // The wording depends on the bank. A last record of the wrong type is "fim" for banks 1 and
    // 399 but "trailler" with its line number for 237, 341, 756 and 104; a wrong number of details
    // is "lancamentos" for bank 1 and "titulos" for 237 and 409.
    const QString header = QStringLiteral("Problemas com o Header do arquivo, tente gerá-lo novamente!");
    const QString lote = QStringLiteral("Problemas com o Header do Lote, tente gerá-lo novamente!");
    const QString fim = QStringLiteral("Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo novamente!");
    const QString linhas = QStringLiteral("Faltando linhas no arquivo, tente gerá-lo novamente!");
    const QString lancamentos = QStringLiteral(
        "A quantidade de títulos/lançamentos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!");
    const QString titulos =
        QStringLiteral("A quantidade de títulos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!");
    // The number is that of the file's last line, the place where the trailer was expected.
    const auto trailler = [](int n) {
        return QStringLiteral("Problemas com o registro Trailler(linha %1)! Tente gerá-lo novamente!").arg(n);
    };
    const auto tamanho = [](int n) {
        return QStringLiteral("Arquivo com erro na linha %1 (Tamanho inválido).\rTente gerá-lo novamente!").arg(n);
    };
    // CNAB 240 lines of a bank: record types of the file header, lote header, detail, trailers.
    const auto cnab240 = [](const char* banco, const char* tipos) {
        // Each character of tipos makes one line and lands in its column 8: bank "001" and type 3
        // give "00100003", then blanks up to 240. So "01359" is a whole file of five lines, and
        // dropping or changing a character makes one structural fault.
        QStringList l;
        for (const char* t = tipos; *t; ++t) l << Registro(QLatin1String(banco) + QStringLiteral("0000") + QChar(*t), 240);
        return l;
    };
    // The six digits at the end fill columns 315-320. In the last line they are also compared with
    // the number of lines: "000003" passes for these three, "000004" is reported as missing lines.
    const auto com320 = [](int ultimo, const char* contagem) {
        return QStringList{Registro("0", 320, "000001"), Registro("1", 320, "000002"),
                           Registro(QString::number(ultimo), 320, QString::fromLatin1(contagem))};
    };
    // For the 240-column rows, registros less controle must equal detalhes: 5 - 4 = 1 passes, 5 -
    // 4 against 2 is reported. The 320-column rows go by the sum: 0 + 1 = 1 passes, 1 + 1 against
    // 1 does not. Length faults come before structural ones, as the row with {tamanho(2), header}
    // shows. Bank 422 at 400 columns has no structure to break, and its 400-column line fails
    // under "CNAB 444" because the width follows the layout's name.
    struct Caso {
        int banco;
        const char* leiaute;
        QStringList arquivo;
        double registros, controle, detalhes;
        QStringList mensagens;
    } casos[] = {
        {1, "CNAB 240", cnab240("001", "01359"), 5, 4, 1, {}},
        {1, "CNAB 240", cnab240("001", "00359"), 5, 4, 1, {lote}},
        {1, "CNAB 240", cnab240("001", "01355"), 5, 4, 2, {fim, lancamentos}},
        {237, "CNAB 240", cnab240("237", "01355"), 5, 4, 2, {trailler(5), titulos}},
        {237, "CNAB 240", cnab240("341", "01359"), 5, 4, 1, {header}},
        {237, "CNAB 500", {Registro("0", 500, "000002"), Registro("9", 500, "000002")}, 0, 0, 0, {header}},
        {237, "CNAB 500", {Registro("0", 500, "000001"), Registro("1", 500, "000002")}, 0, 0, 0, {fim}},
        {341, "CNAB 240", cnab240("341", "0135"), 4, 3, 1, {trailler(4)}},
        {356, "CNAB 240", cnab240("356", "01359"), 5, 4, 1, {}},
        {356, "CNAB 240", cnab240("356", "1359"), 4, 3, 1, {header}},
        {399, "CNAB 240", cnab240("399", "01353"), 5, 4, 1, {fim}},
        {409, "CNAB 320", com320(9, "000003"), 0, 1, 1, {}},
        {409, "CNAB 320", com320(9, "000004"), 1, 1, 1, {linhas, titulos}},
        {409, "CNAB 320", com320(1, "000003"), 0, 1, 1, {trailler(3)}},
        {409, "CNAB 320", {Registro("0", 320, "000002")}, 0, 0, 0,
         {QStringLiteral("Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!")}},
        {745, "CNAB 600", {Registro("PAY", 600), Registro("PAY", 600)}, 0, 0, 0, {trailler(2)}},
        {745, "CNAB 240", {Registro("PAY", 240), Registro("TRL000000000000001", 100)}, 0, 0, 0, {tamanho(2)}},
        // Every 240-column file gets the CNAB 240 structure, whatever its bank.
        {756, "CNAB 240", {Registro("x", 240), Registro("y", 241)}, 0, 0, 0, {tamanho(2), header}},
        {756, "CNAB 240", cnab240("756", "09"), 2, 2, 0, {lote}},
        {756, "CNAB 240", cnab240("756", "0135"), 4, 3, 1, {trailler(4)}},
        {33, "CNAB 240", {}, 0, 0, 0, {header}},
        {104, "CNAB 240", cnab240("104", "01359"), 5, 4, 1, {}},
        {104, "CNAB 240", cnab240("104", "0133"), 4, 2, 2, {trailler(4)}},
        {422, "CNAB 400", {Registro("x", 400), Registro("y", 400)}, 0, 0, 0, {}},
        {422, "CNAB 444", {Registro("x", 400)}, 0, 0, 0, {tamanho(1)}},
    };
    for (const Caso& caso : casos) {
        const qsizetype antes = Mensagens().size();
        // Set again for every row, since senha and QtdeDetalhes keep the figures of the row
        // before.
        senha.QtdeRegistrosArquivo = caso.registros;
        senha.QtdeRegistrosControle = caso.controle;
        QtdeDetalhes = caso.detalhes;
        Valida(caso.banco, caso.leiaute, caso.arquivo);
        EXPECT_EQ(Mensagens().mid(antes), caso.mensagens) << caso.banco << " " << caso.leiaute << " " << caso.arquivo.size();
        EXPECT_EQ(ErroArquivoRemessa, caso.mensagens.isEmpty() ? 0 : 1) << caso.banco;
    }
}

// Neither the "X" in column 1 nor the blanks in 315-320 can be read as a number. The check has to
// turn that into its header message; a conversion error escaping from it would fail the test.
TEST_F(ValidaArquivoRemessaTest, AColumnThatHoldsNoNumberIsItsFault) {
    Valida(409, "CNAB 320", {Registro("X", 320)});
    EXPECT_EQ(Mensagens(), QStringList{"Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!"});
}

// A record of 400 columns on the field engine: each line is read back
// against its own table.
TEST_F(ValidaArquivoRemessaTest, EveryFieldIsReadBackAsItsTableDeclaresIt) {
    // An item's number, date and amount as raw text. The number is zero-filled to 4 places and the
    // amount to 15, so "1A" reaches the file as "001A" and "-5" as "0000000000000-5". 30121899 is
    // a real calendar day but also day zero of TDateTime, what an unset date prints as, and so it
    // is refused.
    struct Caso {
        const char* numero;
        const char* data;
        const char* valor;
        QString falha;  // none: the record passes
    } casos[] = {
        {"12", "15122026", "1", {}},
        {"", "00000000", "1", {}},  // the zeros of no date
        {"1A", "15122026", "1", "Linha 1, colunas 1-4: o campo numérico traz \"001A\" (item D7)"},
        {"12", "30121899", "1", "Linha 1, colunas 5-12: a data \"30121899\" não é uma data válida (item D7)"},
        {"12", "31022026", "1", "Linha 1, colunas 5-12: a data \"31022026\" não é uma data válida (item D7)"},
        {"12", "15122026", "0", "Linha 1, colunas 13-27: o valor do pagamento é zero (item D7)"},
        {"12", "15122026", "-5", "Linha 1, colunas 13-27: o valor do pagamento traz \"0000000000000-5\" (item D7)"},
    };
    for (const Caso& caso : casos) {
        // The fields cover the record without a gap: 4 + 8 + 15 + 373 = 400. The fill decides what
        // is tested: a zero-filled field must hold digits, while the blank-filled text may hold
        // "0A". All zeros are a fault just in the field marked ValorPago; an empty number, written
        // "0000", passes.
        const TTabelaCampos tabela = {
            {1, 4, Fixo(caso.numero), {ComZeros}},
            {5, 8, Fixo(caso.data), {}, DataDDMMAAAA},
            {13, 15, Fixo(caso.valor), {ComZeros}, ValorPago},
            {28, 373, Fixo("TEXTO LIVRE 0A"), {ComBrancos}},
        };
        // This form serves the record's context alone; Valida makes another one for the check.
        TF_Enviar_Pagamento_Banco envio;
        const TContextoRegistro c(envio, senha);
        const qsizetype antes = Mensagens().size();
        // The label given to GravaRegistro comes back in the message as "(item D7)", which is how
        // a fault in the file is traced to the item that caused it.
        Valida(422, "CNAB 400", [&] { GravaRegistro(TRegistro(400, {tabela})(c), "D7"); });
        const QStringList esperadas =
            caso.falha.isEmpty() ? QStringList()
                                 : QStringList{"O arquivo tem valores que o banco recusa:\r" + caso.falha +
                                               "\rCorrija os dados dos itens e gere o arquivo novamente!"};
        EXPECT_EQ(Mensagens().mid(antes), esperadas) << caso.numero << " " << caso.data << " " << caso.valor;
    }
}

// Every character of a line is read back: what a bank cannot read is
// named with its column, wherever it stands in the line.
TEST_F(ValidaArquivoRemessaTest, ACharacterTheBankCannotReadIsNamedByItsColumn) {
    // The code in a message is the character's Unicode number, not its byte: "€" is 8364 although
    // Windows-1252 stores it in one byte. "Ω" has no place in that code page and reaches the file
    // as "?", itself printable, so the file alone could not reveal it. "~" and the blank are the
    // two ends of the printable range and pass.
    const struct {
        int largura, coluna;
        char16_t caractere;
        const char* falha;  // none: the line passes
    } casos[] = {
        {400, 1, u'\t', "coluna 1: caractere de controle (código 9)"},
        {400, 2, u'ÿ', "coluna 2: caractere fora do ASCII imprimível (código 255)"},
        {400, 3, u'ž', "coluna 3: caractere fora do ASCII imprimível (código 382)"},
        {400, 4, u'\x7f', "coluna 4: caractere de controle (código 127)"},
        {400, 5, u'ç', "coluna 5: caractere fora do ASCII imprimível (código 231)"},
        {400, 398, u'€', "coluna 398: caractere fora do ASCII imprimível (código 8364)"},
        {400, 399, u'Ω', "coluna 399: caractere que o Windows-1252 não tem, gravado como \"?\""},
        {400, 400, u'~', nullptr},
        {400, 400, u' ', nullptr},
        {402, 402, u'\x1f', "coluna 402: caractere de controle (código 31)"},
    };
    for (const auto& caso : casos) {
        QString linha(caso.largura, u'A');
        // Columns count from 1, the string from 0.
        linha[caso.coluna - 1] = QChar(caso.caractere);
        const qsizetype antes = Mensagens().size();
        Valida(422, "CNAB 400", {linha});
        const QString mensagens = Mensagens().mid(antes).join(u'|');
        // Looked for inside the joined messages because the line of 402 columns can bring a length
        // message as well. A case without a fault must bring no message at all.
        if (caso.falha) EXPECT_TRUE(mensagens.contains(QStringLiteral("Linha 1, ") + caso.falha)) << mensagens.toStdString();
        else EXPECT_EQ(mensagens, QString()) << caso.coluna;
    }
}

// A date is read by its mask's places, a year of two digits as 1997 to 2096.
TEST_F(ValidaArquivoRemessaTest, ADateIsReadInTheOrderItsMaskGives) {
    // Two more orders of the same parts, year first. The mask alone tells the check where to find
    // day, month and year.
    constexpr TTipoCampo AAMMDD{TTipoCampo::Data, "yymmdd"}, AAAAMMDD{TTipoCampo::Data, "yyyymmdd"};
    // The 29th of February tells the years apart: "290224" is 2024 and exists, "290223" does not;
    // "290296" is 2096, a leap year, "290297" is 1997, which is not. "991301" fails on month 13.
    // With four-digit years the range ends at 31/12/2099, so "21000101" is refused though the day
    // exists.
    const struct {
        TTipoCampo tipo;
        const char* data;
        bool valida;
    } casos[] = {
        {DataDDMMAA, "290224", true},     {DataDDMMAA, "290223", false}, {DataDDMMAA, "290296", true},
        {DataDDMMAA, "290297", false},    {AAMMDD, "960229", true},      {AAMMDD, "970229", false},
        {AAMMDD, "991301", false},        {AAAAMMDD, "20260229", false}, {AAAAMMDD, "20991231", true},
        {AAAAMMDD, "21000101", false},
    };
    for (const auto& caso : casos) {
        // The date is 6 or 8 characters long, and the blank field after it takes the rest, 394 or
        // 392 columns, so the line is 400 wide either way and no length fault mixes in.
        const int largura = int(qstrlen(caso.data));
        const TTabelaCampos tabela = {{1, largura, Fixo(caso.data), {}, caso.tipo},
                                       {largura + 1, 400 - largura, Fixo(""), {ComBrancos}}};
        TF_Enviar_Pagamento_Banco envio;
        const TContextoRegistro c(envio, senha);
        const qsizetype antes = Mensagens().size();
        Valida(422, "CNAB 400", [&] { GravaRegistro(TRegistro(400, {tabela})(c), "D7"); });
        const QString falha = QStringLiteral("O arquivo tem valores que o banco recusa:\rLinha 1, colunas 1-%1: a data \"%2\""
                                             " não é uma data válida (item D7)\rCorrija os dados dos itens e gere o arquivo"
                                             " novamente!")
                                  .arg(largura)
                                  .arg(caso.data);
        EXPECT_EQ(Mensagens().mid(antes), caso.valida ? QStringList() : QStringList{falha})
            << caso.tipo.Mascara << " " << caso.data;
    }
}

}  // namespace
