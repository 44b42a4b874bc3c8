#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/registro/U_Registro.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(Registro, StepsRunInTheOrderTheFieldGivesThem) {
    struct Caso {
        const char* valor;
        std::vector<TPasso> passos;
        int largura;
        const char* esperado;
    };
    const Caso casos[] = {
        // Upper-cased and without accents in either order.
        {"Construção Ltda", {Primeiros(30), Maiusculas, ComBrancos, SemAcentos}, 20, "CONSTRUCAO LTDA     "},
        {"Aço çÁ", {Maiusculas, SemAcentos}, 6, "ACO CA"},
        // Without upper-casing the accents leave small letters small.
        {"Aço", {SemAcentos}, 3, "Aco"},
        {"Construção Ltda", {SemAcentos, Primeiros(30), Maiusculas, ComBrancos}, 20, "CONSTRUCAO LTDA     "},
        {"98.765.432/0001-98", {SoDigitos, Primeiros(14), ComZeros}, 15, "098765432000198"},
        {"123456789012", {Primeiros(9), ComBrancos}, 20, "123456789           "},
        {"42", {ComZerosAte(9), ComBrancos}, 12, "000000042   "},
        // Filling never cuts.
        {"1234567", {ComZeros}, 5, "1234567"},
        {"ABCDEFG", {ComBrancos}, 5, "ABCDEFG"},
        // An empty value stays empty through accent removal: a number of zeros, not one ending in a blank.
        {"", {SoDigitos, SemAcentos, Primeiros(4), ComZeros}, 4, "0000"},
        // A plate keeps its letters; a number loses only zeros past the width, never a digit.
        {"abç-1d23", {Maiusculas, SemAcentos, SoLetrasEDigitos, ComZeros}, 7, "ABC1D23"},
        {"00123456789", {SoDigitos, SemZerosAMais, ComZeros}, 9, "123456789"},
        {"98765432100", {SoDigitos, SemZerosAMais, ComZeros}, 9, "98765432100"},
        {"0012345", {SoDigitos, SemZerosAMais, ComZeros}, 9, "000012345"},
    };
    for (const Caso& c : casos) EXPECT_EQ(AplicaPassos(U(c.valor), c.passos, c.largura), U(c.esperado)) << c.esperado;
}

class MontagemDoRegistro : public ::testing::Test {
protected:
    TF_Enviar_Pagamento_Banco envio;
    TF_Enviar_Pagamento_Banco_Senha senha;
    TContextoRegistro contexto{envio, senha};
};

// What a record reads for the current rows: the fields of the alternative
// they choose, and of a choice of sources the one they take.
TEST_F(MontagemDoRegistro, TheFieldsTheRowsChooseReadWhatTheyTake) {
    const auto segundo = [](const TContextoRegistro& c) { return c.SequencialLote > 1; };
    const TTabelaCampos conta = {{1, 5, Se(segundo, Fixo("00000"), DoArquivo("conta")), {ComZeros}}};
    const TTabelaCampos agencia = {{6, 5, DoArquivo("agencia"), {ComZeros}}};
    const TTabelaCampos vazia = {{6, 5, Fixo(""), {ComZeros}}};
    const TRegistro registro(10, {conta, {{agencia, vazia}, [&](const TContextoRegistro& c) { return size_t(segundo(c)); }}});
    const struct {
        double sequencial;
        QStringList lidos;
    } casos[] = {{1, {"CONTA", "AGENCIA"}}, {2, {"", ""}}};
    for (const auto& caso : casos) {
        contexto.SequencialLote = caso.sequencial;
        QStringList lidos;
        for (const TCampo* campo : registro.Campos(contexto)) lidos << campo->Fonte.Lido(contexto);
        EXPECT_EQ(lidos, caso.lidos) << caso.sequencial;
    }
    EXPECT_EQ(conta[0].Fonte.Nome(), "CONTA");
}

TEST_F(MontagemDoRegistro, TablesMakeOneLineOfTheirDeclaredColumns) {
    const TTabelaCampos inicio = {
        {1, 3, Fixo("237"), {ComZeros}},
        {4, 4, Inteiro([](const TContextoRegistro& c) { return c.SequencialLote; }), {ComZeros}},
    };
    const TTabelaCampos versao = {{8, 3, Nada(), {ComZeros}}};
    const TTabelaCampos resto = {
        {11, 15, Centavos([](const TContextoRegistro& c) { return c.ValorPagamento; }), {ComZeros}},
        {26, 8, Data([](const TContextoRegistro&) { return EncodeDate(2026, 12, 16); }), {}},
        {34, 207, Fixo(""), {ComBrancos}},
    };
    contexto.SequencialLote = 7;
    contexto.ValorPagamento = 1234.565;
    const QString linha = TRegistro(240, {inicio, versao, resto})(contexto).Linha;
    EXPECT_EQ(linha.size(), 237);  // the field that writes nothing leaves the line short
    EXPECT_TRUE(linha.startsWith("2370007000000000123457" "16122026")) << linha.toStdString();

    const TTabelaCampos comVersao = {{8, 3, Fixo("45"), {ComZeros}}};
    const TRegistro registro(240, {inicio, comVersao, resto});
    EXPECT_EQ(registro(contexto).Linha.size(), 240);

    contexto.SequencialLote = 12345;  // longer than its field: the line grows
    EXPECT_EQ(registro(contexto).Linha.size(), 241);
}

TEST_F(MontagemDoRegistro, ATextFieldGoesOutWithoutAccentsOrQuotesWhateverElseItHolds) {
    // Plain ASCII or not, a name reaches the bank alike.
    for (const char* nome : {"D'AVILA", "D'ÁVILA", "D\"AVILA"}) {
        const TTabelaCampos nomes = {{1, 9, Fixo(U(nome)), {Maiusculas, ComBrancos}}, {10, 3, Fixo("7"), {ComZeros}}};
        EXPECT_EQ(TRegistro(12, {nomes})(contexto).Linha, "D AVILA  007") << nome;
    }
}

TEST_F(MontagemDoRegistro, ATableWithAGapOrShortOfTheWidthIsRefused) {
    const TTabelaCampos a = {{1, 10, Fixo(""), {ComBrancos}}};
    const TTabelaCampos salto = {{12, 229, Fixo(""), {ComBrancos}}};
    const TTabelaCampos curta = {{11, 229, Fixo(""), {ComBrancos}}};
    EXPECT_THROW(TRegistro(240, {a, salto}), std::logic_error);
    EXPECT_THROW(TRegistro(240, {a, curta}), std::logic_error);
}

TEST_F(MontagemDoRegistro, DifferencesTakeThePlaceOfTheFieldsTheyOverlap) {
    const TTabelaCampos registro = {
        {1, 3, Fixo("001"), {ComZeros}},
        {4, 10, Fixo("A"), {ComBrancos}},
        {14, 227, Fixo(""), {ComBrancos}},
    };
    // One field in place of one, two in place of one, and a later difference over an earlier one.
    const TTabelaCampos banco = {{1, 3, Fixo("356"), {ComZeros}}, {4, 4, Fixo("B"), {ComBrancos}}, {8, 6, Fixo("C"), {ComBrancos}}};
    const TTabelaCampos outra = {{8, 6, Fixo("D"), {ComBrancos}}};
    EXPECT_EQ(TRegistro(240, {registro}, {&banco, &outra})(contexto).Linha, "356B   D" + QString(232, u' '));
    EXPECT_EQ(TRegistro(240, {registro}, {})(contexto).Linha, TRegistro(240, {registro})(contexto).Linha);

    const TTabelaCampos estreita = {{4, 5, Fixo("E"), {ComBrancos}}};  // leaves 9-13 without a field
    EXPECT_THROW(TRegistro(240, {registro}, {&estreita}), std::logic_error);
}

TEST_F(MontagemDoRegistro, ARecordDeclaredWholeIsCheckedWhenDeclaredAndWritesItsChoice) {
    const TTabelaCampos inicio = {{1, 2, Fixo("1"), {ComZeros}}};
    const TTabelaCampos a = {{3, 3, Fixo("A"), {ComBrancos}}};
    const TTabelaCampos b = {{3, 1, Fixo("B"), {ComBrancos}}, {4, 2, Fixo("7"), {ComZeros}}};
    const TTabelaCampos fim = {{6, 5, Inteiro([](const TContextoRegistro& c) { return c.SequencialArquivo; }), {ComZeros}}};
    // The third alternative is b again, with a field of its own over the record's start.
    const TTabelaCampos marca = {{1, 2, Fixo("9"), {ComZeros}}};
    const TRegistro::TEscolha escolha = [](const TContextoRegistro& c) { return size_t(c.SequencialArquivo) - 1; };
    const TRegistro registro(10, {inicio, {{a, b, {b, {&marca}}}, escolha}, fim});
    const std::pair<int, const char*> linhas[] = {{1, "01A  00001"}, {2, "01B0700002"}, {3, "09B0700003"}};
    for (const auto& [sequencial, linha] : linhas) {
        contexto.SequencialArquivo = sequencial;
        EXPECT_EQ(registro(contexto).Linha, linha);
    }

    const TTabelaCampos curta = {{3, 2, Fixo(""), {ComBrancos}}};
    const TTabelaCampos sobreposta = {{2, 4, Fixo(""), {ComBrancos}}};
    const TTabelaCampos estreita = {{3, 2, Fixo(""), {ComBrancos}}};  // over b's two fields, and column 5 left bare
    EXPECT_THROW(TRegistro(10, {inicio, {{a, curta}, escolha}, fim}), std::logic_error);  // choices that end apart
    EXPECT_THROW(TRegistro(10, {inicio, {{a, {b, {&estreita}}}, escolha}, fim}), std::logic_error);
    EXPECT_THROW(TRegistro(10, {inicio, sobreposta, fim}), std::logic_error);
    EXPECT_THROW(TRegistro(10, {inicio, curta, fim}), std::logic_error);
    EXPECT_THROW(TRegistro(11, {inicio, a, fim}), std::logic_error);  // short of the width
    EXPECT_THROW(TRegistro(10, {inicio, {{a, b}, {}}, fim}), std::logic_error);  // a choice without its rule

    const TRegistro outra(10, {inicio, {{a}, [](const TContextoRegistro&) { return size_t(1); }}, fim});
    EXPECT_THROW(outra(contexto), std::logic_error);  // an alternative it did not declare
}

TEST(Registro, TheDueDateFactorStartsAgainAt1000On22February2025) {
    const std::pair<TDateTime, int> casos[] = {
        {EncodeDate(1997, 10, 7), 0},
        {EncodeDate(2000, 1, 1), 816},
        {EncodeDate(2025, 2, 21), 9999},
        {EncodeDate(2025, 2, 22), 1000},
        {EncodeDate(2025, 2, 23), 1001},
        {EncodeDate(2026, 12, 20), 1666},
        {EncodeDate(2025, 2, 22) + 8999, 9999},
        {EncodeDate(2025, 2, 22) + 9000, 1000},
        {EncodeDate(1997, 10, 6), -1},  // before the base date: the plain count
    };
    for (const auto& [data, fator] : casos) EXPECT_EQ(FatorVencimento(data), fator) << FormatDateTime("dd/mm/yyyy", data).toStdString();
}

}  // namespace

namespace {

// The records written inside, into a file of their own, checked as built.
void ConfereNumArquivo(const std::function<void()>& escreve, const TRegistraFalha& registra) {
    QTemporaryDir pasta;
    ArqRemessa.Rewrite(pasta.filePath(QStringLiteral("PG000001.REM")));
    ConfereAoGravar(escreve, registra);
    ArqRemessa.Close();
}

class ConferenciaRemessa : public MontagemDoRegistro {
protected:
    // What the check logs of a record of one field of the value given, or "" for none.
    QString FalhaDoCampo(const TTipoCampo& tipo, int largura, const QString& valor) {
        const TTabelaCampos campo = {
            {1, largura, {[valor](const TContextoRegistro&) -> TValorCampo { return valor; }, QStringLiteral("X")}, {}, tipo}};
        QString falha;
        ConfereNumArquivo([&] { GravaRegistro(TRegistro(largura, {campo})(contexto), QStringLiteral("D1")); },
                          [&](const QString& f, const QString&) { falha = f; });
        return falha;
    }
};

TEST_F(ConferenciaRemessa, ChecksTheDigitsABankChecks) {
    struct Caso {
        TTipoCampo tipo;
        const char* valor;
        const char* falha;  // after "Linha 1, colunas 1-N, campo X: "
    };
    const Caso casos[] = {
        {DigitosCodigoBarras, "34193166600001234561091234567812345678901230", ""},
        {DigitosCodigoBarras, "34198166600001234561091234567812345678901230",
         "o dígito verificador do código de barras \"34198166600001234561091234567812345678901230\" deveria ser 3"},
        // A bank's remainder of 1 gives 1, as 0 and 10 do.
        {DigitosCodigoBarras, "34191166600001234561091234567812345678901232", ""},
        // A utility bill's modulo is told by its third digit: 6 ten, 8 eleven.
        {DigitosCodigoBarras, "83610000000312470048100831247000000000012345", ""},
        {DigitosCodigoBarras, "83620000000312470048100831247000000000012345",
         "o dígito verificador do código de barras \"83620000000312470048100831247000000000012345\" deveria ser 1"},
        {DigitosCodigoBarras, "83870000000312470048100831247000000000012345", ""},
        {DigitosCodigoBarras, "83810000000312470048100831247000000000012345",
         "o dígito verificador do código de barras \"83810000000312470048100831247000000000012345\" deveria ser 7"},
        {DigitosCodigoBarras, "                                            ",
         "o código de barras traz \"                                            \""},
        {DigitosCodigoBarras, "00000000000000000000000000000000000000000000", "o código de barras está vazio"},
        {DigitosLinhaDigitavel, "34191091233456781234156789012301316660000123456 ", ""},
        {DigitosLinhaDigitavel, "34191091233456781234156789012301316660000123456", ""},
        {DigitosLinhaDigitavel, "34191091243456781234156789012301316660000123456",
         "a linha digitável \"34191091243456781234156789012301316660000123456\": o dígito do campo 1 deveria ser 3"},
        {DigitosLinhaDigitavel, "34191091233456781234156789012301216660000123456",
         "a linha digitável \"34191091233456781234156789012301216660000123456\": o dígito geral deveria ser 3"},
        {DigitosLinhaDigitavel, "00034191091233456781234156789012301316660000123456", ""},
        {DigitosLinhaDigitavel, "836100000006312470048108083124700002000000123455", ""},
        {DigitosLinhaDigitavel, "836100000007312470048108083124700002000000123455",
         "a linha digitável \"836100000007312470048108083124700002000000123455\": o dígito do campo 1 deveria ser 6"},
        {CpfCnpj, "00000000000000",
         "o CPF/CNPJ \"00000000000000\" é só de zeros, ou não foi informado: informe o documento no cadastro"},
        {CpfCnpj, "12345678000195", ""},
        // Capital letters only where a valid CNPJ's stand: among its first 12, zeros before it.
        {CpfCnpj, "12ABC34501DE35", ""},
        {CpfCnpj, "012ABC34501DE35", ""},
        {CpfCnpj, "12abc34501de35", "o CPF/CNPJ traz \"12abc34501de35\""},
        {CpfCnpj, "12ABC34501DE36", "o CPF/CNPJ traz \"12ABC34501DE36\""},
        {CpfCnpj, "112ABC34501DE35", "o CPF/CNPJ traz \"112ABC34501DE35\""},
        {CpfCnpj, "000529A8224725", "o CPF/CNPJ traz \"000529A8224725\""},  // a CPF has no letter
        {CpfCnpjOuNenhum, "000000000000000", ""},
        {CpfCnpjOuNenhum, "012ABC34501DE35", ""},
        {CpfCnpjOuNenhum, "0000000000000A5", "o CPF/CNPJ traz \"0000000000000A5\""},
        {LetrasEDigitos, "ABC1D23", ""},
        {LetrasEDigitos, "ABC-1D2", "o campo de letras maiúsculas e dígitos traz \"ABC-1D2\""},
        // A text field loses its accents as it is built; a digit field keeps what it is given.
        {{TTipoCampo::Digitos}, "Ação", "o valor \"Ação\" traz caractere fora do ASCII imprimível (código 231)"},
        {Alfa, "A\tB", "o valor \"A\tB\" traz caractere de controle (código 9)"},
    };
    for (const Caso& c : casos) {
        const QString valor = U(c.valor);
        const QString falha = FalhaDoCampo(c.tipo, int(valor.size()), valor);
        const QString esperado = *c.falha ? QStringLiteral("Linha 1, colunas 1-%1, campo X: ").arg(valor.size()) + U(c.falha) +
                                                QStringLiteral(" (item D1)")
                                          : QString();
        EXPECT_EQ(falha, esperado) << c.valor;
    }
    EXPECT_EQ(FalhaDoCampo(Alfa, 5, QStringLiteral("1234567")),
              QStringLiteral("Linha 1, colunas 1-5, campo X: o valor \"1234567\" tem 7 caracteres e o campo, 5 (item D1)"));
}

// Six digits number a file's records: the writing ends at the first one too many.
TEST_F(ConferenciaRemessa, AFileOfMoreRecordsThanABankReadsEndsAtTheFirstOneTooMany) {
    QStringList falhas;
    qint64 gravados = 0;
    ConfereNumArquivo([&] {
        for (;;) {
            GravaLinhaSemLeiaute(QStringLiteral("X"));
            ++gravados;
        }
    },
           [&](const QString& falha, const QString&) { falhas << falha; });
    EXPECT_EQ(gravados, 999999);
    EXPECT_EQ(falhas, QStringList{U("O arquivo passa de 999.999 registros, mais do que o banco lê:"
                                    " divida o pagamento em pagamentos menores!")});

    // The check ends with the writing it stopped: a fault written after it is nobody's to tell.
    const TTabelaCampos letras = {{1, 3, Fixo("ABC"), {ComZeros}}};
    QTemporaryDir pasta;
    ArqRemessa.Rewrite(pasta.filePath(QStringLiteral("PG000002.REM")));
    GravaRegistro(TRegistro(3, {letras})(contexto));
    ArqRemessa.Close();
    EXPECT_EQ(falhas.size(), 1);
}

// A record's faults and layout go with its line alone: a record built and
// not written lends them to no line, and a source's refusal read outside a
// field is no field's fault.
TEST_F(ConferenciaRemessa, ARecordsFaultsAndLayoutGoWithItsLineAlone) {
    const TFonteCampo ano1990 =
        Data([](const TContextoRegistro&) { return EncodeDate(1990, 5, 1); }, QStringLiteral("ddmmyy"));
    const TTabelaCampos digitos = {{1, 6, Fixo("123456"), {ComZeros}}};
    const TTabelaCampos letras = {{1, 6, Fixo("ABCDEF"), {ComZeros}}};
    const TTabelaCampos data = {{1, 6, ano1990, {}, DataDDMMAA}};
    QStringList falhas;
    QString naoGravada;
    ConfereNumArquivo([&] {
        const TRegistroMontado montado = TRegistro(6, {letras})(contexto);
        EXPECT_EQ(montado.Falhas.size(), 1u);
        naoGravada = montado.Linha;
        EXPECT_FALSE(ano1990(contexto).Recusa.isEmpty());
        GravaRegistro(TRegistro(6, {digitos})(contexto), QStringLiteral("D1"));
        GravaLinhaSemLeiaute(naoGravada);
        GravaRegistro(TRegistro(6, {data})(contexto), QStringLiteral("D3"));
    },
                      [&](const QString& falha, const QString&) { falhas << falha; });
    EXPECT_EQ(falhas, QStringList{U("Linha 3, colunas 1-6: o ano 1990 não cabe em dois dígitos: só vão ao banco os anos"
                                    " de 2000 a 2099 (item D3)")});
    // Read back, the line of no table is checked for its characters only.
    QStringList lidas;
    FalhasDaLinha(1, naoGravada, lidas);
    FalhasDaLinha(2, naoGravada, lidas);
    EXPECT_EQ(lidas, QStringList{U("Linha 1, colunas 1-6: o campo numérico traz \"ABCDEF\" (item D1)")});
}

}  // namespace
