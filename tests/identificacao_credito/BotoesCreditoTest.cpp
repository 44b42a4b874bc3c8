// Every control a clerk can press on the credit list, on the credit detail,
// new and changed, and on the identification by title or cheque, each
// pressed once on a fresh demo: none meets a database error, and the title,
// cheque and history searches pick a row.

#include "CreditoFormTest.h"
#include "support/PressionaTudo.h"

namespace {

// The demo's credit list, with the searches the library's frame makes; a
// dialog is cancelled, as a user may.
struct TBancada : CreditoFormTest {
    TBancada() {
        ui.Script().OnUnexpected = [](const QString&) {};
        Abre(true, true, true);
    }
    void TestBody() override {}
    using CreditoFormTest::Detalhe;
    using CreditoFormTest::form;
    using CreditoFormTest::Q;
    using CreditoFormTest::ui;

    TPesquisasDoFrame pesquisas;
};

// Where the controls are pressed: the list, or the detail it opens.
struct TJanela {
    const char* nome;
    std::function<void(TBancada&, const std::function<void(QWidget&)>&)> naJanela;
};

// The detail of a credit of the list changed, or of a new one.
TJanela Detalhe(const char* nome, int credito) {
    return {nome, [credito](TBancada& b, const std::function<void(QWidget&)>& passos) {
                if (credito) ASSERT_TRUE(b.Q().Locate("ID_CREDITO_INDEFINIDO", {credito}));
                WhileShown(b.Detalhe(), [&] { credito ? b.form->B_Altera->Click() : b.form->B_NovoClick(nullptr); return 0; },
                           [&] {
                               passos(b.Detalhe());
                               Dispensa(b.Detalhe());
                           });
            }};
}

// The dialog a button of the list opens, on pending credit 1.
TJanela DaLista(const char* nome, const char* botao) {
    return {nome, [botao](TBancada& b, const std::function<void(QWidget&)>& passos) {
                ASSERT_TRUE(b.Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
                WhileModal<TForm>([&] { b.form->findChild<QAbstractButton*>(QString::fromLatin1(botao))->click(); return 0; },
                                  [&](TForm& dialogo) {
                                      passos(dialogo);
                                      Dispensa(dialogo);
                                  });
            }};
}

TEST(BotoesCreditoTest, EveryControlOfTheCreditFormsPressedOnceMeetsNoDatabaseError) {
    const TJanela janelas[] = {
        {"the list", [](TBancada& b, const std::function<void(QWidget&)>& passos) {
             ASSERT_TRUE(b.Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
             passos(*b.form);
         }},
        Detalhe("the detail of pending credit 1", 1),
        Detalhe("the detail of credit 4, a cheque settled", 4),
        Detalhe("the detail of a new credit", 0),
        DaLista("the identification by title or cheque", "btnPorTitulo"),
    };
    QHash<QString, QStringList> escolhas;
    for (const TJanela& janela : janelas) {
        QList<TPressionavel> controles;
        {
            TBancada b;
            janela.naJanela(b, [&](QWidget& w) { controles = Pressionaveis(w); });
        }
        EXPECT_GT(controles.size(), 5) << janela.nome;
        for (const TPressionavel& controle : controles) {
            TBancada b;
            janela.naJanela(b, [&](QWidget& w) {
                const TPressao pressao = Pressiona(w, controle);
                EXPECT_EQ(pressao.falhas, QStringList()) << janela.nome << ": " << qPrintable(controle.nome);
                escolhas[controle.nome] << pressao.escolhas;
            });
        }
    }
    for (const char* busca : {"b_titulos", "b_Cheque", "b_Historico"}) EXPECT_FALSE(escolhas.value(busca).isEmpty()) << busca;
}

}  // namespace
