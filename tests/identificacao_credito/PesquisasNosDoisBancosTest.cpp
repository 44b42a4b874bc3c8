// Every search the credit forms open and the credit list's filter, pressed
// over every column they offer with values typed as the clerk sees them
// (amounts, dates, texts, parts of them), every operator and letter case,
// on the demo on SQLite and on its copy on the server: no database error,
// and the same rows on both, the rows Oracle's conversions give.

#include "CreditoFormTest.h"
#include "frame/forms/C_FiltroGlobal.h"
#include "hostsim/HostServer.h"
#include "support/PressionaTudo.h"

#include <QFile>
#include <QMap>

namespace {

// What each case found: the sorted keys of its rows, or the error it met.
using TAchados = QMap<QString, QString>;
const QString Erro = QStringLiteral("ERRO ");

// The demo's credit list on SQLite, or on its copy on the server.
struct TBanco : CreditoFormTest {
    explicit TBanco(bool servidor) {
        ui.Script().OnUnexpected = [](const QString&) {};
        if (servidor) {
            server = THostServerDatabase::CopyOf(*host, TestServer());
            server->SetClock(QStringLiteral("2026-12-16 12:00:00"));
            form->Free();
            connection = server->Connection();
            database.AdoptHandle(&connection);
            form = CreateForm<TF_Identificacao_Credito>();
            form->Show();
        }
        Abre(true, true, true);
    }
    ~TBanco() override {
        form->Free();
        form = nullptr;
        database.DetachHandle();
    }
    void TestBody() override {}
    using CreditoFormTest::Detalhe;
    using CreditoFormTest::form;
    using CreditoFormTest::Q;
    using CreditoFormTest::ui;

    TPesquisasDoFrame pesquisas;
    std::unique_ptr<THostServerDatabase> server;
    TarveloHostConnection connection{};
};

// The values a clerk types for a column: the middle one of those shown,
// and its first characters.
QStringList Digitados(QStringList mostrados) {
    mostrados.removeAll(QString());
    mostrados.removeDuplicates();
    if (mostrados.isEmpty()) return {};
    std::sort(mostrados.begin(), mostrados.end());
    const QString meio = mostrados[mostrados.size() / 2];
    return meio.size() > 3 ? QStringList{meio, meio.left(3)} : QStringList{meio};
}

QString Chaves(TDataSet& rows, const QString& campo = {}) {
    QStringList chaves;
    if (!rows.Active()) return QStringLiteral("fechada");
    for (rows.First(); !rows.Eof(); rows.Next()) chaves << (campo.isEmpty() ? rows.Fields(0) : rows.FieldByName(campo)).AsString();
    std::sort(chaves.begin(), chaves.end());
    return chaves.join(u',');
}

// Every column, operator, letter case and value of a search by column.
void VarreBusca(const QString& nome, TDialogoPesquisa& dialogo, TAchados& achados, QStringList& falhas) {
    auto* busca = dynamic_cast<TF_PesquisaGlobal2*>(&dialogo);
    if (!busca || !busca->Query->Active()) return;
    QMap<QString, QStringList> mostrados;
    TQuery& q = *busca->Query;
    for (q.First(); !q.Eof(); q.Next())
        for (int c = 0; c < q.FieldCount(); ++c) mostrados[q.Fields(c).FieldName()] << q.Fields(c).DisplayText();
    for (int coluna = 0; coluna < busca->ComboBox1->count(); ++coluna) {
        busca->ComboBox1->SetItemIndex(coluna);
        const QString campo = busca->ComboBox1->Text();
        for (const QString& valor : Digitados(mostrados.value(campo))) {
            for (int operador = 0; operador < busca->ComboBox2->count(); ++operador) {
                busca->ComboBox2->SetItemIndex(operador);
                for (TRadioButton* caixa : {busca->RadioMaiuscula, busca->RadioMinuscula, busca->RadioIdentico}) {
                    caixa->SetChecked(true);
                    busca->Word_Search->SetText(valor);
                    const qsizetype antes = falhas.size();
                    Guarded([&] { busca->B_Pesquisa->Click(); });
                    const QString caso = QStringList{nome, campo, busca->ComboBox2->Text(), caixa->objectName(), valor}.join(u'|');
                    achados[caso] = falhas.size() > antes ? Erro + falhas.last() : Chaves(q);
                }
            }
        }
    }
}

// The searches by column the window's buttons open (titles, cheques), swept.
void VarreBuscas(const QString& nome, QWidget& janela, TAchados& achados) {
    for (const TPressionavel& controle : Pressionaveis(janela)) {
        if (controle.nome != u"b_titulos" && controle.nome != u"b_Cheque") continue;
        QStringList falhas;
        const TPressao pressao = Pressiona(janela, controle, [&](TDialogoPesquisa& busca) {
            SetExceptionHandler([&](const std::exception& e) {
                if (dynamic_cast<const EDatabaseError*>(&e)) falhas << ExceptionMessage(e);
            });
            VarreBusca(nome + u'|' + controle.nome, busca, achados, falhas);
            SetExceptionHandler([](const std::exception&) {});
        });
        for (const QString& falha : pressao.falhas) achados[nome + u'|' + controle.nome] = Erro + falha;
    }
}

// Amounts of the demo's credits (2.320,40, 600,00, 45,00 and 400,00) as a clerk
// compares them, beside the values the list shows.
const QMap<QString, QStringList> ValoresDoFiltro{{"VALOR", {"0", "500", "1.000,00", "2320,40", "2320", "320.4", "4"}}};

// The credit list's filter: every field, operator button and value.
void VarreFiltro(TBanco& b, TAchados& achados) {
    QMap<QString, QStringList> mostrados;
    for (b.Q().First(); !b.Q().Eof(); b.Q().Next())
        for (int c = 0; c < b.Q().FieldCount(); ++c) mostrados[b.Q().Fields(c).FieldName()] << b.Q().Fields(c).DisplayText();
    QStringList campos;
    WhileModal<TF_FiltroGlobal>([&] { b.form->B_Filtro->click(); return 0; }, [&](TF_FiltroGlobal& f) {
        for (int i = 0; i < f.ListFieldWhere->count(); ++i) campos << f.ListFieldWhere->Value(i);
    });
    for (const QString& campo : campos) {
        for (const QString& valor : Digitados(mostrados.value(campo)) + ValoresDoFiltro.value(campo)) {
            const std::pair<const char*, int> botoes[] = {{"SpeedButton3", 1},  {"SpeedButton6", 1},  {"SpeedButton14", 1},
                                                          {"SpeedButton16", 1}, {"SpeedButton13", 1}, {"SpeedButton15", 1},
                                                          {"SpeedButton7", 1},  {"SpeedButton11", 1}, {"SpeedButton10", 1},
                                                          {"SpeedButton12", 2}};
            for (const auto& [botao, respostas] : botoes) {
                const qsizetype mensagens = b.ui.Script().Messages().size();
                WhileModal<TF_FiltroGlobal>([&] { b.form->B_Filtro->click(); return 0; }, [&](TF_FiltroGlobal& f) {
                    f.SpeedButton1->click();
                    f.ListFieldWhere->SetItemIndex(f.ListFieldWhere->Values().indexOf(campo));
                    for (int r = 0; r < respostas; ++r) b.ui.Script().AnswerText(valor);
                    f.findChild<QAbstractButton*>(QString::fromLatin1(botao))->click();
                    f.B_OK->click();
                });
                // a prompt refused as no date leaves the range's second answer unread
                while (b.ui.Script().PendingAnswers() > 0) InputBox({}, {}, {});
                const QStringList ditas = b.ui.Script().Messages().mid(mensagens);
                const bool recusado =
                    ditas.size() == 1 && (ditas[0].startsWith(u"Data Inválida!") || ditas[0].startsWith(u"Valor Inválido!"));
                achados[QStringList{"Filtro", campo, QString::fromLatin1(botao), valor}.join(u'|')] =
                    ditas.isEmpty() ? Chaves(b.Q(), QStringLiteral("ID_CREDITO_INDEFINIDO"))
                    : recusado      ? QStringLiteral("recusado")
                                    : Erro + ditas.join(u' ');
            }
        }
    }
}

TAchados Varre(bool servidor) {
    TAchados achados;
    {
        TBanco b(servidor);
        VarreFiltro(b, achados);
    }
    {
        TBanco b(servidor);
        EXPECT_TRUE(b.Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
        WhileShown(b.Detalhe(), [&] { b.form->B_Altera->Click(); return 0; }, [&] {
            VarreBuscas(QStringLiteral("Detalhe"), b.Detalhe(), achados);
            Dispensa(b.Detalhe());
        });
    }
    {
        TBanco b(servidor);
        EXPECT_TRUE(b.Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
        WhileModal<TForm>([&] { b.form->btnPorTitulo->click(); return 0; }, [&](TForm& dialogo) {
            VarreBuscas(QStringLiteral("PorTitulo"), dialogo, achados);
            Dispensa(dialogo);
        });
    }
    return achados;
}

TEST(PesquisasNosDoisBancosTest, EverySearchAndFilterGivesOraclesRowsOnSqliteAndPostgresql) {
    const TAchados lite = Varre(false);
    const auto erros = [](const TAchados& achados) {
        QStringList erros;
        for (auto it = achados.begin(); it != achados.end(); ++it)
            if (it.value().startsWith(Erro)) erros << it.key() + ": " + it.value();
        return erros;
    };
    EXPECT_EQ(erros(lite), QStringList());
    EXPECT_GT(lite.size(), 1000);
    // Oracle compares a typed amount or date as one, and matches a number
    // by the text TO_CHAR gives it ("2320.4").
    struct TEsperado {
        const char* caso;
        const char* chaves;
    } const esperados[] = {
        {"Filtro|VALOR|SpeedButton16|0", "1,2,3,4"},  // > 0
        {"Filtro|VALOR|SpeedButton16|500", "1,2"},
        {"Filtro|VALOR|SpeedButton16|1.000,00", "1"},
        {"Filtro|VALOR|SpeedButton3|2320,40", "1"},
        {"Filtro|VALOR|SpeedButton14|500", "3,4"},  // <
        {"Filtro|VALOR|SpeedButton12|45,00", "3"},  // Período
        {"Filtro|VALOR|SpeedButton11|2320", "1"},   // Contendo
        {"Filtro|VALOR|SpeedButton11|320.4", "1"},
        {"Filtro|VALOR|SpeedButton11|2320,40", ""},
        {"Filtro|VALOR|SpeedButton7|4", "3,4"},  // Iniciado por
        {"Filtro|VL_PENDENTE|SpeedButton3|2.3", "recusado"},
        {"Filtro|DATA|SpeedButton3|15/12/2026", "3"},
        {"Filtro|DATA|SpeedButton14|15/12/2026", "1,2"},
        {"Filtro|DOCUMENTO|SpeedButton11|778", "1,2,3,4"},
        {"Detalhe|b_Cheque|Valor|>=|RadioMaiuscula|180", "502"},
        {"Detalhe|b_Cheque|Valor Aberto|<>|RadioIdentico|180", ""},
        {"Detalhe|b_Cheque|Valor|Contendo|RadioMaiuscula|180", "502"},
        {"Detalhe|b_titulos|Data Vencimento|=|RadioMaiuscula|09/12/2026", "1004"},
        {"Detalhe|b_titulos|Data Vencimento|<|RadioMaiuscula|09/12/2026", "2003"},
        {"Detalhe|b_titulos|Data Vencimento|Contendo|RadioMaiuscula|09/", "1004"},
    };
    for (const TEsperado& e : esperados) EXPECT_EQ(lite.value(QString::fromUtf8(e.caso), "não varrido"), QString::fromUtf8(e.chaves)) << e.caso;
    if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
    const TAchados servidor = Varre(true);
    EXPECT_EQ(erros(servidor), QStringList());
    QStringList diferentes;
    for (auto it = lite.begin(); it != lite.end(); ++it)
        if (servidor.value(it.key()) != it.value()) diferentes << it.key() + ": " + it.value() + " / " + servidor.value(it.key());
    EXPECT_EQ(diferentes, QStringList());
}

}  // namespace
