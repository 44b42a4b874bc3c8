// Boletos and duplicatas on the recording printer, against page fixtures
// laid out by hand from the layouts: "line column fonts text" per text.

#include "hostsim/DemoData.h"
#include "hostsim/HostServer.h"
#include "hostsim/Impressos.h"
#include "impressos/U_Impressao_Boleto_Peskoran.h"
#include "impressos/U_Impressao_Duplicata_Gandrovick.h"
#include "impressos/U_Impressao_Duplicata_Trasolene.h"
#include "impressos/U_Imprime_Boletos_Nota_Saida_Banco_do_Brasil.h"
#include "impressos/U_Imprime_Boletos_Nota_Saida_Bradesco.h"
#include "impressos/U_Imprime_Boletos_Nota_Saida_Credinosp.h"
#include "impressos/U_Imprime_Boletos_Nota_Saida_Real.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "support/EntradasPlantadas.h"
#include "support/HostDb.h"
#include "support/LinhasGravadas.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Invoice 5001 of a company's customer with three titles: the first above,
// the second one cent below and the third at the charging kind's minimum;
// invoice 5002 of a person with a duplicata due at sight, with three
// observation lines, and one of a large amount already printed; invoice
// 5003 without titles.
const char* const Dados = R"(
INSERT INTO TORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (1, 'Morvent', '12.345.678/0001-95');
INSERT INTO TORVA.CONFIG_TORVA (VALIDAR_CNPJ_CPF, IMPRESSAO_VENCIMENTO_FAT) VALUES (1, 'V');
INSERT INTO TORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, TIPO_PESSOA, INSCRICAO_ESTADUAL, ENDERECO, NUMERO, BAIRRO,
    CIDADE, UF, CEP, ENDERECO_COBRANCA, NUMERO_COBRANCA, CIDADE_COBRANCA, UF_COBRANCA, CEP_COBRANCA) VALUES
    (22, 'Padaria Pão Dourado ME', '22.333.444/0001-05', 'J', '110042490114', 'Av. Brasil', '1500', 'Centro', 'Campinas',
     'SP', '13010-000', NULL, NULL, NULL, NULL, NULL),
    (23, 'Maria das Graças Souza', '529.982.247-25', 'F', 'ISENTO', 'Estrada da Serra', 'KM 12', 'Zona Rural', 'Atibaia',
     'SP', '12940-000', 'Caixa Postal', '45', 'Atibaia', 'SP', '12940-970');
INSERT INTO TORVA_FIN.ESPECIE_COBRANCA VALUES (1, 'COBRANCA SIMPLES', 50.00, 2.50, 'NAO RECEBER APOS 30 DIAS');
INSERT INTO TORVA_FIN.REPRESENTANTE VALUES (31, 'Joaquim Pereira');
INSERT INTO TORVA_MAT.NOTA_SAIDA VALUES (1, 5001, 22, 46357, 46358, 1334.49, 71), (2, 5002, 23, 46360, 46361, 988294.32, 72),
    (3, 5003, 22, 46361, 46362, 300.00, 73);
INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, NOTA_SAIDA,
    DATA_EMISSAO, DATA_VENCIMENTO, DATA_DESCONTO, DESCONTO, ABATIMENTO, MORA_DIARIA, VALOR, SITUACAO_DUPLICATA,
    SEQUENCIAL_ESPECIE_COBRANCA, CODIGO_REPRESENTANTE) VALUES
    (2001, 1, 22, '005001/1', 5001, 46357, 46387, 46377, 2, 0, 0.2, 1234.50, 'G', 1, 31),
    (2002, 1, 22, '005001/2', 5001, 46357, 46417, NULL, 0, 0, 0.2, 49.99, 'G', 1, 31),
    (2003, 1, 22, '005001/3', 5001, 46357, 46447, NULL, 0, 0, 0.2, 50.00, 'G', 1, 31),
    (2004, 1, 23, '005002/1', 5002, 46360, 46360, NULL, 0, 0, 0.2, 640.00, 'G', 1, 31),
    (2005, 1, 23, '005002/2', 5002, 46360, 46390, 46380, 3, 52.50, 0.2, 987654.32, 'I', 1, NULL);
INSERT INTO TORVA_FIN.TITULO_RECEBER_OBSERVACAO VALUES
    (1, 2001, 'NF', '5001', 'PARCELA', 1234.50), (2, 2001, 'NF', '5001-A', 'COMPL', 0),
    (3, 2004, 'A', 'B', 'CCC', 1.5), (4, 2004, 'D', 'E', 'F', 12), (5, 2004, 'G', 'H', 'I', NULL);
INSERT INTO TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER VALUES (2004, 2, NULL, NULL);
)";

QString Fontes(TFontes f) {
    QStringList nomes;
    if (f & Negrito) nomes << "negrito";
    if (f & Comp12) nomes << "comp12";
    if (f & Comp17) nomes << "comp17";
    if (f & Comp20) nomes << "comp20";
    return nomes.isEmpty() ? QStringLiteral("-") : nomes.join(u',');
}

// A page as its fixture writes it, by line and column.
QStringList Textos(const TPaginaTexto& pagina) {
    std::vector<TTextoImpresso> textos = pagina.textos;
    std::stable_sort(textos.begin(), textos.end(),
                     [](const auto& a, const auto& b) { return std::pair(a.linha, a.coluna) < std::pair(b.linha, b.coluna); });
    QStringList linhas;
    for (const auto& t : textos) linhas << QStringLiteral("%1 %2 %3 %4").arg(t.linha).arg(t.coluna).arg(Fontes(t.fontes), t.texto);
    return linhas;
}

QByteArray Fixture(const QString& nome) {
    QFile file(QStringLiteral(TARVELO_FIXTURES "/impressos/") + nome);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << nome.toStdString();
    return file.readAll();
}

QStringList PaginaFixture(const QString& nome) {
    return QString::fromUtf8(Fixture(nome)).split(u'\n', Qt::SkipEmptyParts);
}

class ImpressosTest : public HostDbTest {
protected:
    // The database in memory, or in the folder given.
    explicit ImpressosTest(const QString& pastaDoBanco = {}) : HostDbTest(pastaDoBanco) { host->Exec(QString::fromUtf8(Dados)); }

    // Prints the invoice's boletos from the first number on; the printer
    // set-up is accepted or cancelled.
    const TTrabalhoTexto* Boletos(void (*procedimento)(TDataSet*, TRDprint*), double nota, bool aceita = true) {
        ui.Script().AnswerText(aceita ? "print" : "");
        THostBoletos boletos(nota, 1000, impressora);
        procedimento(&boletos.Q_Boleto, &boletos.RDprint);
        return impressora->Trabalhos.empty() ? nullptr : &impressora->Trabalhos.back();
    }
    QString Titulos() {
        return Scalar("SELECT GROUP_CONCAT(SEQUENCIAL_TITULO_RECEBER || ':' || IFNULL(NUMERO_TITULO_BANCO, '-') || ':' || "
                      "IFNULL(SITUACAO, '-'), ' ') FROM (SELECT * FROM TORVA_FIN.TITULO_RECEBER WHERE NOTA_SAIDA = 5001 ORDER BY 1)");
    }
    QString Duplicatas() {
        return Scalar("SELECT GROUP_CONCAT(SEQUENCIAL_TITULO_RECEBER || ':' || SITUACAO_DUPLICATA, ' ') FROM "
                      "(SELECT * FROM TORVA_FIN.TITULO_RECEBER ORDER BY 1)");
    }

    ScriptedUi ui;
    std::shared_ptr<TImpressoraGravadora> impressora = std::make_shared<TImpressoraGravadora>();
};

TEST_F(ImpressosTest, EachBoletoLayoutPrintsItsFieldsWhereItsStationeryHasThem) {
    host->Exec("UPDATE TORVA.CONFIG_TORVA SET CODIGO_COOPERATIVA = 7");
    const struct {
        const char* fixture;
        void (*procedimento)(TDataSet*, TRDprint*);
        int linhas;
        TLinhasPorPolegada lpp;
    } layouts[] = {
        {"peskoran.txt", ImpressaoBoletoPeskoran, 66, TLinhasPorPolegada::Seis},
        {"banco_do_brasil.txt", ImprimeBoletosNotaSaidaBancoDoBrasil, 24, TLinhasPorPolegada::Seis},
        {"bradesco.txt", ImprimeBoletosNotaSaidaBradesco, 24, TLinhasPorPolegada::Seis},
        {"credinosp.txt", ImprimeBoletosNotaSaidaCredinosp, 32, TLinhasPorPolegada::Oito},
        {"real.txt", ImprimeBoletosNotaSaidaReal, 24, TLinhasPorPolegada::Seis},
    };
    for (const auto& l : layouts) {
        const TTrabalhoTexto* job = Boletos(l.procedimento, 5001);
        ASSERT_NE(job, nullptr) << l.fixture;
        EXPECT_EQ(Textos(job->paginas.at(0)), PaginaFixture(QString::fromLatin1(l.fixture))) << l.fixture;
        EXPECT_EQ(job->paginas.size(), 3u) << l.fixture;
        EXPECT_EQ(job->linhas, l.linhas) << l.fixture;
        EXPECT_EQ(job->lpp, l.lpp) << l.fixture;
    }
}

TEST_F(ImpressosTest, BoletosAreNumberedFromTheFirstAndTheirTitlesMarkedOnlyWhenThePrinterIsAccepted) {
    EXPECT_EQ(Boletos(ImprimeBoletosNotaSaidaBancoDoBrasil, 5001, false), nullptr);
    EXPECT_EQ(Titulos(), "2001:-:- 2002:-:- 2003:-:-");

    const TTrabalhoTexto* job = Boletos(ImprimeBoletosNotaSaidaBancoDoBrasil, 5001);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(Titulos(), "2001:1000:I 2002:1001:I 2003:1002:I");
    ASSERT_EQ(job->paginas.size(), 3u);
    EXPECT_TRUE(Textos(job->paginas[2]).contains("8 2 - 1.002"));

    ui.Script().AnswerText("print");  // an empty dataset still asks for the printer
    THostBoletos vazio(9999, 1, impressora);
    ImprimeBoletosNotaSaidaBradesco(&vazio.Q_Boleto, &vazio.RDprint);
    EXPECT_TRUE(impressora->Trabalhos.back().paginas.at(0).textos.empty());
}

// Two clerks giving boletos numbers: a number another title of the
// company's bank holds, or a title given another number meanwhile, is
// refused before a page is laid out; a title printed again keeps its own.
TEST_F(ImpressosTest, ABoletoNumberGoesToOneTitleOfTheBankOnce) {
    host->Exec("UPDATE TORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 1");
    ASSERT_NE(Boletos(ImprimeBoletosNotaSaidaBancoDoBrasil, 5001), nullptr);
    ASSERT_NE(Boletos(ImprimeBoletosNotaSaidaBancoDoBrasil, 5001), nullptr);
    EXPECT_EQ(Titulos(), "2001:1000:I 2002:1001:I 2003:1002:I");
    const size_t trabalhos = impressora->Trabalhos.size();
    const struct {
        double nota, primeiro;
        const char* mensagem;
    } recusas[] = {
        {5002, 1002,
         "O boleto número 1002 já foi dado ao título 005001/3 deste banco: nenhum boleto foi impresso agora. Informe outro número "
         "inicial."},
        {5001, 2000,
         "O título 005001/1 já tem o boleto número 1000: nenhum boleto foi impresso agora. Atualize a lista de títulos!"},
    };
    for (const auto& r : recusas) {
        THostBoletos boletos(r.nota, r.primeiro, impressora);
        EXPECT_THROW(ImprimeBoletosNotaSaidaBancoDoBrasil(&boletos.Q_Boleto, &boletos.RDprint), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8(r.mensagem));
    }
    EXPECT_EQ(impressora->Trabalhos.size(), trabalhos);
    EXPECT_EQ(Titulos(), "2001:1000:I 2002:1001:I 2003:1002:I");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE NOTA_SAIDA = 5002 AND NUMERO_TITULO_BANCO IS NOT NULL"),
              "0");
}

// The other clerk on a connection of its own, on a database in a file,
// giving a number while this clerk's printer dialog is up: after the check
// before the pages were laid out, before the titles are marked. No title of
// the invoice gets a number another holds, nor a second one, and none is
// marked when one is refused.
class DoisCaixasBoletoTest : public PastaDoBanco, public ImpressosTest {
protected:
    DoisCaixasBoletoTest() : ImpressosTest(pastaDoBanco.path()), outro(THostDatabase::Create(pastaDoBanco.path())) {}

    std::unique_ptr<THostDatabase> outro;
};

TEST_F(DoisCaixasBoletoTest, ANumberTheOtherClerkGaveWhileThePrinterWasAskedIsNotGivenAgain) {
    host->Exec("UPDATE TORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 1");
    const struct {
        const char* caso;
        int titulo;  // the other clerk numbers
        const char* numero;
        const char* mensagem;
        const char* titulos;  // of the invoice, after
    } casos[] = {
        {"the other clerk gave 1000 to a title of another invoice", 2004, "1000",
         "O boleto número 1000 já foi dado ao título 005002/1 deste banco: nenhum boleto foi impresso agora. Informe outro número "
         "inicial.",
         "2001:-:- 2002:-:- 2003:-:-"},
        {"the other clerk gave the first title 7000", 2001, "7000",
         "O título 005001/1 já tem o boleto número 7000: nenhum boleto foi impresso agora. Atualize a lista de títulos!",
         "2001:7000:- 2002:-:- 2003:-:-"},
        // The first two were marked before the third was refused: the marks go together or not at all.
        {"the other clerk gave the last title 7000", 2003, "7000",
         "O título 005001/3 já tem o boleto número 7000: nenhum boleto foi impresso agora. Atualize a lista de títulos!",
         "2001:-:- 2002:-:- 2003:7000:-"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString numera = QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = %1 WHERE "
                                              "SEQUENCIAL_TITULO_RECEBER = %2");
        ui.Script().OnDialog = [&](const TDialogRecord& d) {
            if (d.kind == TDialogRecord::Kind::PrintSetup) outro->Exec(numera.arg(QString("'%1'").arg(c.numero)).arg(c.titulo));
        };
        ui.Script().AnswerText("print");
        THostBoletos boletos(5001, 1000, impressora);
        EXPECT_THROW(ImprimeBoletosNotaSaidaBancoDoBrasil(&boletos.Q_Boleto, &boletos.RDprint), EAbort);
        ui.Script().OnDialog = {};
        EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(Titulos(), c.titulos);
        outro->Exec(numera.arg(QStringLiteral("NULL")).arg(c.titulo));
    }
}

TEST_F(ImpressosTest, BradescoChargesTheExtraFeeOnlyBelowTheMinimumAmount) {
    const TTrabalhoTexto* job = Boletos(ImprimeBoletosNotaSaidaBradesco, 5001);
    ASSERT_NE(job, nullptr);
    auto linha13 = [&](int pagina) {
        for (const QString& t : Textos(job->paginas.at(size_t(pagina))))
            if (t.startsWith("13 ")) return t;
        return QString();
    };
    EXPECT_EQ(linha13(0), "");
    EXPECT_EQ(linha13(1), "13 1 - Taxa Adicional: 2,50");  // 49,99
    EXPECT_EQ(linha13(2), "");                              // 50,00
}

TEST_F(ImpressosTest, TheObservationBlockNeedsACooperativeAndCutsAt55And111Characters) {
    auto bloco = [&](void (*procedimento)(TDataSet*, TRDprint*), int linha) {
        const TTrabalhoTexto* job = Boletos(procedimento, 5001);
        QStringList linhas;
        for (const QString& t : Textos(job->paginas.at(0)))
            if (t.startsWith(QString::number(linha) + " 1 ") || t.startsWith(QString::number(linha + 1) + " 1 ")) linhas << t;
        return linhas;
    };
    for (const char* codigo : {"NULL", "0"}) {
        host->Exec(QStringLiteral("UPDATE TORVA.CONFIG_TORVA SET CODIGO_COOPERATIVA = %1").arg(codigo));
        EXPECT_EQ(bloco(ImprimeBoletosNotaSaidaReal, 12), (QStringList{"12 1 comp20 ", "13 1 comp20 "})) << codigo;
    }
    host->Exec("UPDATE TORVA.CONFIG_TORVA SET CODIGO_COOPERATIVA = 7");
    host->Exec("UPDATE TORVA_FIN.TITULO_RECEBER_OBSERVACAO SET OBSERVACAO2 = '" + QString(60, u'9') + "' WHERE ID_TITULO_RECEBER_OBSERVACAO = 1");
    host->Exec("UPDATE TORVA_FIN.TITULO_RECEBER_OBSERVACAO SET OBSERVACAO2 = '" + QString(60, u'8') + "' WHERE ID_TITULO_RECEBER_OBSERVACAO = 2");
    const QString texto = "Nota Fiscal: " + QString(60, u'9') + "/" + QString(60, u'8');  // 134 characters
    EXPECT_EQ(bloco(ImprimeBoletosNotaSaidaCredinosp, 15),
              (QStringList{"15 1 comp20 " + texto.left(55), "16 1 comp20 " + texto.mid(55)}));
}

// The demo's Bradesco boleto of title 005003/1: its discount is 3 % of
// 1.050,00, both whole in the database, divided exactly.
class BoletoDemoTest : public HostDbTest {
protected:
    BoletoDemoTest() { FillDemoData(*host, pasta.path()); }
    QTemporaryDir pasta;
    ScriptedUi ui;
};

TEST_F(BoletoDemoTest, TheDiscountOfAWholeValueAtAWholeRateIsToTheCent) {
    ui.Script().AnswerText("print");
    const auto impressora = std::make_shared<TImpressoraGravadora>();
    THostBoletos boletos(5003, 2001, impressora);
    ImprimeBoletosNotaSaidaBradesco(&boletos.Q_Boleto, &boletos.RDprint);
    ASSERT_FALSE(impressora->Trabalhos.empty());
    EXPECT_TRUE(Textos(impressora->Trabalhos[0].paginas.at(0)).contains("8 1 - R$ 31,50"));
}

class DuplicataTest : public ImpressosTest {
protected:
    DuplicataTest() {
        qputenv("TARVELO_PRINT_FOLDER", QFile::encodeName(pasta.path()));
        qputenv("TARVELO_PRINTER", QFile::encodeName(impressoraDup()));
    }
    ~DuplicataTest() override {
        qunsetenv("TARVELO_PRINT_FOLDER");
        qunsetenv("TARVELO_PRINTER");
    }
    QString impressoraDup() const { return pasta.filePath("lp0"); }
    QByteArray Le(const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir pasta;
};

TEST_F(DuplicataTest, GandrovickWritesThirtySixLinesAnInvoiceDuplicataAndSendsTheFileInPlainLetters) {
    EscolheNotas({2});
    THostNotaFaturada nota(2, impressora);
    const QString base = nota.Form.SQL_Base;
    TF_Nota_Faturada* form = &nota.Form;
    ImpressaoDuplicataGandrovick(form);

    const QByteArray esperado = Fixture("gandrovick_dup.txt");
    EXPECT_EQ(Le(pasta.filePath("Dup.txt")), esperado);
    QByteArray enviado = esperado;
    EXPECT_EQ(enviado.count('\xe7'), 2);  // "Aço"
    EXPECT_EQ(Le(impressoraDup()), enviado.replace('\xe7', 'c') + "\x1b@");  // the job ends with the printer's reset
    EXPECT_EQ(esperado.count("\r\n"), 73);
    EXPECT_EQ(Duplicatas(), "2001:G 2002:G 2003:G 2004:I 2005:I");  // 2005 was printed before and stays so
    EXPECT_EQ(nota.Form.SQL_Base, base);
    EXPECT_EQ(nota.Form.LinhaExtenso2, "TAVOS");  // the words past the 90th character
}

TEST_F(DuplicataTest, GandrovickFallsBackToDistributedInvoicesAndSendsNothingWithoutADuplicata) {
    EscolheNotas({3});
    THostNotaFaturada semNota(3, impressora);
    const QString base = semNota.Form.SQL_Base;
    ImpressaoDuplicataGandrovick(&semNota.Form);
    EXPECT_EQ(Le(pasta.filePath("Dup.txt")), QByteArray("\x1b\x12\r\n"));
    EXPECT_FALSE(QFile::exists(impressoraDup()));

    // Its load list was handed to distribution: the invoice prints without titles.
    host->Exec("INSERT INTO TORVA_MAT.DISTRIBUICAO_ROMANEIO VALUES (73, 3)");
    ImpressaoDuplicataGandrovick(&semNota.Form);
    const QStringList linhas = QString::fromLatin1(Le(pasta.filePath("Dup.txt"))).split("\r\n");
    EXPECT_EQ(linhas.size(), 38);  // one duplicata, the closing line, and the empty rest
    EXPECT_TRUE(linhas[9].contains("005003")) << linhas[9].toStdString();
    EXPECT_EQ(semNota.Form.SQL_Base, base);
    EXPECT_TRUE(QFile::exists(impressoraDup()));
}

// "Dup.txt" is written as the cheque copies are: refused at a link, a FIFO
// or a device, nothing of it left on a full disk; and a printer that did not
// take it leaves every duplicata still to print.
TEST_F(DuplicataTest, GandrovickMarksNothingWhenDupTxtOrThePrinterFails) {
    EscolheNotas({2});
    QTemporaryDir fora;
    const QString alheio = QDir(fora.path()).filePath("alheio"), fifo = QDir(fora.path()).filePath("fifo");
    QFile a(alheio);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly) && a.write("alheio") > 0);
    a.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString antes = Duplicatas();
    auto falha = [&](const QString& pasta, const QString& impressora) {
        qputenv("TARVELO_PRINT_FOLDER", QFile::encodeName(pasta));
        qputenv("TARVELO_PRINTER", QFile::encodeName(impressora));
        THostNotaFaturada nota(2, this->impressora);
        QString erro;
        try {
            ImpressaoDuplicataGandrovick(&nota.Form);
            ADD_FAILURE() << "printed";
        } catch (const EInOutError& e) {
            erro = e.Message();
        }
        EXPECT_EQ(Duplicatas(), antes);
        return erro;
    };
    for (const TEntradaPlantada e : {TEntradaPlantada::Link, TEntradaPlantada::Fifo, TEntradaPlantada::Dispositivo}) {
        SCOPED_TRACE(Nome(e));
        QTemporaryDir outra;
        if (!Planta(e, QDir(outra.path()).filePath("Dup.txt"), alheio)) continue;  // a device needs root
        EXPECT_TRUE(falha(outra.path(), impressoraDup()).contains(QStringLiteral("remova-o")));
        EXPECT_EQ(QDir(outra.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"Dup.txt"});
    }
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "alheio");
    EXPECT_FALSE(QFile::exists(impressoraDup()));
    EXPECT_TRUE(falha(pasta.path(), fifo).contains(QStringLiteral("não respondeu")));
    EXPECT_TRUE(falha(pasta.path(), QStringLiteral("/dev/full")).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    TDiscoPequeno disco;
    disco.Enche();
    if (!disco.Montado()) GTEST_SKIP() << "no small disk to fill: mounting a tmpfs needs root";
    EXPECT_TRUE(falha(disco.Pasta().path(), impressoraDup()).contains(SystemErrorText(ENOSPC)));
    EXPECT_EQ(disco.Entradas(), QStringList());
    EXPECT_FALSE(QFile::exists(impressoraDup()));
}

// The printer took them; the database refuses the marks: the clerk is told
// so, with the database's reason, and no duplicata is marked.
TEST_F(DuplicataTest, GandrovickSaysTheDuplicatasWerePrintedWhenTheyCannotBeMarked) {
    EscolheNotas({2});
    const QString antes = Duplicatas();
    host->Exec("CREATE TRIGGER TORVA_FIN.CHEIO BEFORE UPDATE ON TITULO_RECEBER WHEN OLD.SEQUENCIAL_TITULO_RECEBER = 2004"
               " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    THostNotaFaturada nota(2, impressora);
    QString erro;
    try {
        ImpressaoDuplicataGandrovick(&nota.Form);
        ADD_FAILURE() << "marked";
    } catch (const EDatabaseError& e) {
        erro = e.Message();
    }
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8("As duplicatas foram impressas, mas não foram marcadas como impressas: ")))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains("database or disk is full")) << erro.toStdString();
    EXPECT_TRUE(QFile::exists(impressoraDup()));
    EXPECT_EQ(Duplicatas(), antes);
}

TEST_F(DuplicataTest, ThePrintFolderMustBeSet) {
    qunsetenv("TARVELO_PRINT_FOLDER");
    THostNotaFaturada nota(2, impressora);
    EXPECT_THROW(ImpressaoDuplicataGandrovick(&nota.Form), EInOutError);
}

TEST_F(DuplicataTest, TrasolenePrintsItsLayoutAsksTheConditionsOnceAndMarksOnlyAcceptedDuplicatas) {
    EscolheTitulos({2004, 2001});
    THostNotaFaturada nota(2, impressora);
    ui.Script().AnswerText("3,50%");
    ui.Script().AnswerText("");  // the first title's printer is cancelled
    ui.Script().AnswerText("print");
    ImpressaoDuplicataTrasolene(&nota.Form);

    const TDialogRecord& condicoes = ui.Script().Dialogs().at(0);
    EXPECT_EQ(condicoes.kind, TDialogRecord::Kind::Input);
    EXPECT_EQ(condicoes.caption, "Condições Especiais");
    EXPECT_EQ(condicoes.text, "");  // the box has no prompt
    ASSERT_EQ(impressora->Trabalhos.size(), 1u);
    EXPECT_EQ(Textos(impressora->Trabalhos[0].paginas.at(0)), PaginaFixture("trasolene.txt"));
    EXPECT_EQ(Duplicatas(), "2001:G 2002:G 2003:G 2004:I 2005:I");

    // A second call on the same form keeps the answer and asks nothing.
    EscolheTitulos({2001});
    ui.Script().AnswerText("print");
    ImpressaoDuplicataTrasolene(&nota.Form);
    ASSERT_EQ(impressora->Trabalhos.size(), 2u);
    const QStringList segunda = Textos(impressora->Trabalhos[1].paginas.at(0));
    for (const char* texto : {"14 38 comp17 APOS VCTO COBRAR COMIS.DE PERMANEN.DE 3,50% AO MES", "11 62 comp12 31/12/2026",
                              "13 38 - 2", "13 60 - 21/12/2026", "20 39 comp17 22.333.444/0001-05"})
        EXPECT_TRUE(segunda.contains(texto)) << texto;
    EXPECT_EQ(Duplicatas(), "2001:I 2002:G 2003:G 2004:I 2005:I");
}

TEST_F(DuplicataTest, TrasolenePrintsTheAbatementWithTheAgreementNoteInPlaceOfTheDiscount) {
    host->Exec(R"(
        INSERT INTO TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER VALUES (2005, 2, 61, 81);
        INSERT INTO TORVA_FIN.INSTRUCAO_COBRANCA VALUES (9, 'ABATIMENTO', 'A');
        INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA) VALUES (2005, 9);
        INSERT INTO TORVA_VEN.PEDIDO VALUES (81, 23);
        INSERT INTO TORVA_VEN.ITEM_PEDIDO VALUES (81, 1, 52.50);
        INSERT INTO TORVA_FIN.VENDA_PDV VALUES (61, 91);
        INSERT INTO TORVA_COOP.PROPRIEDADE_RURAL VALUES (91, '5550012345', 'Sítio Boa Esperança', 'Bragança Paulista', '12900-000', 'MG');)");
    EscolheTitulos({2005});
    THostNotaFaturada nota(2, impressora);
    nota.Form.CondicoesPerguntadas = true;
    ui.Script().AnswerText("print");
    ImpressaoDuplicataTrasolene(&nota.Form);
    const QStringList textos = Textos(impressora->Trabalhos.at(0).paginas.at(0));
    EXPECT_TRUE(textos.contains("13 36 comp17 R$ 52,5 REF. ACORDO COMERCIAL"));
    EXPECT_FALSE(textos.contains("13 38 - 3"));
    for (const char* propriedade : {"16 39 - Sítio Boa Esperança", "17 39 - Bragança Paulista", "17 66 comp17 12900-000",
                                    "17 77 comp17 MG ", "20 66 comp17 5550012345"})
        EXPECT_TRUE(textos.contains(propriedade)) << propriedade;
}

TEST(FormataDocumento, GroupsTheDigitsAfterLeftFillingThem) {
    const struct {
        const char* texto;
        bool cnpj;
        const char* formatado;
    } casos[] = {
        {"12345678000195", true, "12.345.678/0001-95"},
        {"12.345.678/0001-95", true, "12.345.678/0001-95"},
        {"345678000195", true, "00.345.678/0001-95"},
        {"529.982.247-25", false, "529.982.247-25"},
        {"52998224725", false, "529.982.247-25"},
        {"2247-25", false, "000.002.247-25"},
        {"ISENTO", true, "ISENTO"},  // no digit: left as it stands
        {"", false, ""},
    };
    for (const auto& c : casos) {
        QString texto = QString::fromUtf8(c.texto);
        const QString resultado = c.cnpj ? FormataCNPJ(texto) : FormataCPF(texto);
        EXPECT_EQ(resultado, QString::fromUtf8(c.formatado)) << c.texto;
        EXPECT_EQ(texto, resultado) << c.texto;
    }
}

// ---------------------------------------------------------------- on the server

// The boletos on the database server: the invoices copied to PostgreSQL,
// each case's prints run on SQLite, then on the server with the library on
// its session, number and mark the same titles, lay out the same pages and
// refuse with the same messages. Skipped without a server
// (TARVELO_TEST_SERVER).
struct TBoletoServidor {
    const char* caso;
    const char* dados;  // on SQLite before the copy
    void (*procedimento)(TDataSet*, TRDprint*);
    std::vector<std::pair<double, double>> impressoes;  // the invoice and its first boleto number, in turn
};

void PrintTo(const TBoletoServidor& caso, std::ostream* os) { *os << caso.caso; }

class BoletoServidorTest : public ImpressosTest, public ::testing::WithParamInterface<TBoletoServidor> {
protected:
    void SetUp() override {
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        host->Exec(QString::fromUtf8(GetParam().dados));
        server = THostServerDatabase::CopyOf(*host, TestServer());
        server->SetClock(QStringLiteral("2026-12-16 10:30:00"));
    }
    // The library lets go of the session before the host closes it.
    ~BoletoServidorTest() override {
        if (server) database.DetachHandle();
    }

    // A print refused leaves its message and nothing printed.
    void Imprime() {
        for (const auto& [nota, primeiro] : GetParam().impressoes) {
            if (ui.Script().PendingAnswers() == 0) ui.Script().AnswerText("print");
            THostBoletos boletos(nota, primeiro, impressora);
            try {
                GetParam().procedimento(&boletos.Q_Boleto, &boletos.RDprint);
            } catch (const EAbort&) {
            }
        }
    }
    // The titles, each page laid out, the messages since `desde`.
    QStringList Resultado(qsizetype desde = 0) {
        QStringList resultado = LinhasGravadas({"TORVA_FIN.TITULO_RECEBER"});
        for (const TTrabalhoTexto& trabalho : impressora->Trabalhos)
            for (const TPaginaTexto& pagina : trabalho.paginas) resultado << Textos(pagina);
        return resultado << ui.Script().Messages().mid(desde);
    }

    std::unique_ptr<THostServerDatabase> server;
    TarveloHostConnection connection{};
};

TEST_P(BoletoServidorTest, TheTitlesAreNumberedAndMarkedAsOnSqlite) {
    const QStringList antes = LinhasGravadas({"TORVA_FIN.TITULO_RECEBER"});
    Imprime();
    const QStringList noSqlite = Resultado();
    ASSERT_NE(LinhasGravadas({"TORVA_FIN.TITULO_RECEBER"}), antes) << "no title was marked on SQLite";
    impressora->Trabalhos.clear();
    const qsizetype mensagens = ui.Script().Messages().size();
    connection = server->Connection();
    database.AdoptHandle(&connection);
    EXPECT_EQ(LinhasGravadas({"TORVA_FIN.TITULO_RECEBER"}), antes);
    Imprime();
    EXPECT_EQ(Resultado(mensagens), noSqlite);
}

const char* const Cooperativa = "UPDATE TORVA.CONFIG_TORVA SET CODIGO_COOPERATIVA = 7";

INSTANTIATE_TEST_SUITE_P(
    postgresql, BoletoServidorTest,
    ::testing::Values(
        TBoletoServidor{"peskoran", Cooperativa, ImpressaoBoletoPeskoran, {{5001, 1000}}},
        TBoletoServidor{"banco_do_brasil", Cooperativa, ImprimeBoletosNotaSaidaBancoDoBrasil, {{5001, 1000}}},
        TBoletoServidor{"bradesco", Cooperativa, ImprimeBoletosNotaSaidaBradesco, {{5001, 1000}}},
        TBoletoServidor{"credinosp", Cooperativa, ImprimeBoletosNotaSaidaCredinosp, {{5001, 1000}}},
        TBoletoServidor{"real", Cooperativa, ImprimeBoletosNotaSaidaReal, {{5001, 1000}}},
        // printed again, then a number another title of the bank holds, then a title numbered already
        TBoletoServidor{"um_numero_por_titulo",
                        "UPDATE TORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 1",
                        ImprimeBoletosNotaSaidaBancoDoBrasil,
                        {{5001, 1000}, {5001, 1000}, {5002, 1002}, {5001, 2000}}}),
    [](const auto& info) { return std::string(info.param.caso); });

}  // namespace
