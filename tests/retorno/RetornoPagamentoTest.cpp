// What a reader can state on the common frame besides the CNAB 240
// reader's rules: its bank's own remittance warning, transfers looked up
// among the transfer items, and a layout of other record columns.

#include "platform/core/Exceptions.h"
#include "retorno/RetornoFixture.h"
#include "support/ScriptedUi.h"

namespace {

class RetornoPagamentoTest : public ProcessarRetornoTest {
protected:
    void Le(const QString& caminho, const TLeitorRetorno& leitor) {
        retorno.Escolhe(caminho);
        ExecutaRetorno(leitor, retorno.Form);
    }

    ScriptedUi ui;
};

TEST_F(RetornoPagamentoTest, AReaderWithItsBanksWarningShowsItForARemittanceAndAbortsSilently) {
    TLeitorRetorno leitor = LeitorCNAB240();
    leitor.Arquivo.CodigoRemessa = QStringLiteral("1");
    Le(Fixture("CNAB240_SEGMENTOS.RET"), leitor);
    retorno.Form.b_processa->setEnabled(false);
    retorno.Form.Label8->SetCaption("antes");

    EXPECT_THROW(Le(Editado([](QStringList& l) { Troca(l[0], 143, 143, "1"); }), leitor), EAbort);
    ASSERT_EQ(ui.Script().Dialogs().size(), 1u);
    EXPECT_EQ(ui.Script().Dialogs()[0].text, QString::fromUtf8("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"));
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtWarning);
    EXPECT_EQ(ui.Script().Dialogs()[0].buttons, TMsgDlgButtons(mbOK));
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
    EXPECT_FALSE(retorno.Form.b_processa->isEnabled());
    EXPECT_EQ(retorno.Form.Label8->Caption(), "antes");

    // Any other code, or another fault of the file, is refused as before.
    for (const auto& edita : std::vector<std::function<void(QStringList&)>>{
             [](QStringList& l) { Troca(l[0], 143, 143, "3"); }, [](QStringList& l) { Troca(l[0], 1, 3, "0X1"); }})
        EXPECT_THROW(Le(Editado(edita), leitor), EInOutError);
    EXPECT_EQ(ui.Script().Dialogs().size(), 1u);
}

// The hourglass shows while the engine reads the file and goes whatever way the reading ends.
TEST_F(RetornoPagamentoTest, TheWaitCursorLastsTheReadingAndGoesAfterIt) {
    int respostas = 0, ocupadas = 0;
    const TRespostas conta = [&](const TRespostaRetorno&) { ++respostas, ocupadas += ui.Script().Busy(); };
    LeRetorno(LeitorCNAB240(), Fixture("CNAB240_SEGMENTOS.RET"), conta);
    EXPECT_GT(respostas, 0);
    EXPECT_EQ(ocupadas, respostas);
    EXPECT_FALSE(ui.Script().Busy());

    EXPECT_THROW(LeRetorno(LeitorCNAB240(), Editado([](QStringList& l) { Troca(l[0], 1, 3, "0X1"); }), conta), EInOutError);
    EXPECT_FALSE(ui.Script().Busy());
}

// Each comment makes its own lookups: past the few the return keeps, the
// kept ones go, and the readings after find their items all the same.
TEST_F(RetornoPagamentoTest, ReadersOfManyCommentsFindTheSameItems) {
    const auto linhas = [this] { return Linhas({"ID", "NUMERO_TITULO", "ID_TITULO_PAGAR_MODALIDADE", "SITUACAO"}); };
    Le(Fixture("CNAB240_SEGMENTOS.RET"), LeitorCNAB240());
    const QStringList esperadas = linhas();
    ASSERT_FALSE(esperadas.isEmpty());
    TLeitorRetorno leitor = LeitorCNAB240();
    for (int i = 0; i < 40; ++i) {
        leitor.Comentario = QStringLiteral("/*PRG #%1*/").arg(i % 20);
        Le(Fixture("CNAB240_SEGMENTOS.RET"), leitor);
        EXPECT_EQ(linhas(), esperadas) << leitor.Comentario.toStdString();
    }
}

// Transfer items 101 and 103 share their numbers with payment items.
TEST_F(RetornoPagamentoTest, AReaderThatLooksTransfersUpFindsThemAmongTheTransferItemsOnly) {
    host->Exec("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
               "SEQUENCIAL_CONTA_DESTINO, RETORNO) VALUES (101, 1, 2, NULL), (103, 1, 2, NULL), (104, 1, 2, 'O')");
    const auto linhas = [this] { return Linhas({"ID", "TIPO", "NUMERO_TITULO", "ID_TITULO_PAGAR_MODALIDADE", "TIPO_DOCUMENTO"}); };

    // By the kind letter before the number.
    TLeitorRetorno leitor = LeitorCNAB240();
    leitor.LocalizaTransferencias = true;
    Le(Editado([](QStringList& l) {
           Troca(l[2], 74, 93, "T101");
           Troca(l[4], 74, 93, "T999");
       }),
       leitor);
    EXPECT_EQ(linhas().mid(0, 2), (QStringList{"1|T|101|0|0", "3|D|5003|7003|0"}));

    // By the service type of the lote: lote 1's details are transfers, their
    // numbers without a kind; lote 2's are not.
    leitor.ServicoTransferencia = QStringLiteral("50");
    leitor.Arquivo.ServicoLote = {10, 11};
    Le(Editado([](QStringList& l) {
           Troca(l[1], 10, 11, "50");
           for (int i = 2; i < 12; ++i)
               if (l[i][13] == u'A') Troca(l[i], 74, 93, l[i].mid(74, 19).trimmed());
       }),
       leitor);
    EXPECT_EQ(linhas().mid(0, 3), (QStringList{"1|T|101|0|50", "3|T|103|0|50", "9|D|5007|7007|20"}));
}

// A layout of 60 columns: record type at column 1, no lotes, no segment
// letter but a variant at column 27 that moves the amount paid; the header
// says the kind of return at column 6.
TEST_F(RetornoPagamentoTest, ALayoutOfItsOwnRecordColumnsIsReadByItsFields) {
    EnviadoAo(999);
    TLeitorRetorno leitor;
    leitor.Arquivo = {.Leiaute = "TESTE", .Largura = 60, .TipoRegistro = {1, 1}, .TipoCabecalho = "0", .TipoTrailer = "9",
                      .CodigoArquivo = {2, 2}, .CodigoRetorno = "2", .Banco = {3, 5}, .BancoDoLeitor = "999",
                      .TipoDetalhe = "1"};
    leitor.Comentario = "/*teste*/";
    leitor.TipoRetornoNoCabecalho = {6, 6};
    const TSegmentoRetorno x{.SeuNumero = {2, 11}, .ValorDocumento = {12, 26}, .ValorPagamento = {12, 26},
                             .Pagamento = {43, 50}, .Variante = {27, 27}, .Variantes = {"X"}};
    TSegmentoRetorno y = x;
    y.ValorPagamento = {28, 42};
    y.Variantes = {"Y"};
    leitor.Segmentos = {x, y};
    leitor.Ocorrencias = {{{51, 52}}};
    leitor.Veredito = [](int tipoRetorno, const QStringList& ir) {
        return ir[0] == (tipoRetorno == 1 ? u"BD" : u"00") ? TVeredito::Aceito : TVeredito::Rejeitado;
    };
    leitor.SemPagamento = {"00000000"};

    const auto detalhe = [](const char* item, const char* variante, const char* ir) {
        return (u'1' + QLatin1String(item) + "000000000012345" + QLatin1String(variante) + "000000000067890" + "16122026" +
                QLatin1String(ir)).leftJustified(60);
    };
    const QStringList arquivo = {
        QString("029991").leftJustified(60),
        detalhe("0000000101", "X", "BD"),
        detalhe("0000000102", "Y", "BD"),
        detalhe("0000000104", "Y", "AG"),
        QString("9").leftJustified(60),
    };
    Le(Grava(arquivo), leitor);
    EXPECT_EQ(retorno.Form.TipoRetorno, 1);
    EXPECT_EQ(Linhas({"ID", "NUMERO_PAGAMENTO", "VALOR_DOCUMENTO", "VALOR_PAGAMENTO", "IR1", "IR2", "SITUACAO", "CODIGO_BANCO",
                      "FORMA_PAGAMENTO"}),
              (QStringList{"1|0000000101|123,45|123,45|BD||OK||", "2|0000000102|123,45|678,9|BD||OK||",
                           "3|0000000104|123,45|678,9|AG||REJEITADO||"}));

    // A variant the layout does not have is no record of it.
    QStringList outra = arquivo;
    outra[2] = detalhe("0000000103", "Z", "BD");
    EXPECT_THROW(Le(Grava(outra), leitor), EInOutError);

    QStringList semDigito = arquivo;
    Troca(semDigito[0], 6, 6, " ");
    try {
        Le(Grava(semDigito), leitor);
        ADD_FAILURE() << "read a header without the kind of return";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("linha 1: o campo TipoRetorno (na coluna 6) tem \" \""))) << e.what();
    }
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
}

}  // namespace
