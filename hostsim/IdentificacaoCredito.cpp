#include "hostsim/IdentificacaoCredito.h"

#include "hostsim/DemoData.h"
#include "hostsim/HostStatements.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumberFormat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {

template <typename W>
W* Control(QWidget* form, const char* name) {
    W* control = form->findChild<W*>(QString::fromLatin1(name));
    if (!control) qFatal("tarvelo-host: the form %s has no %s", qPrintable(form->objectName()), name);
    return control;
}

// Runs the steps once the plug-in's modal form of that name is up and active.
void WhenModal(const char* name, std::function<void(QWidget*)> steps) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, name, steps] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form || form->objectName() != QLatin1String(name)) return;
        if (!form->isActiveWindow()) return form->activateWindow();
        timer->stop();
        timer->deleteLater();
        steps(form);
    });
    timer->start(10);
}

// Typing into an edit and leaving it, for the next, writes the row's field.
void Digita(QWidget* form, const char* edit, const QString& text, const char* next = "DBEdit2") {
    auto* e = Control<QLineEdit>(form, edit);
    e->setFocus();
    e->setText(text);
    Control<QWidget>(form, next)->setFocus();
}

void Click(QWidget* form, const char* button) { Control<QAbstractButton>(form, button)->click(); }

void WorkTheCreditForm(QWidget* form) {
    Digita(form, "DBEdit4", QStringLiteral("10"));  // CREDITO NAO IDENTIFICADO
    Digita(form, "DBEdit1", QStringLiteral("CRE"));
    Digita(form, "DBEdit8", QStringLiteral("315,50"));
    Digita(form, "DBEdit3", QStringLiteral("2"));
    auto* documento = Control<QLineEdit>(form, "DBEdit2");
    documento->setFocus();
    documento->setText(QStringLiteral("DEMO-1"));
    Click(form, "B_Grava");
}

QTableView* Grade(QWidget* form, const char* nome) { return Control<QWidget>(form, nome)->findChild<QTableView*>(); }

// The row of the grid whose cell in that column holds the text; -1 when none does.
int Linha(QTableView* grade, int coluna, const QString& texto) {
    for (int r = 0; r < grade->model()->rowCount(); ++r)
        if (grade->model()->index(r, coluna).data().toString() == texto) return r;
    return -1;
}

// Title 1001 settled by credits 4 (its whole 150,00) and 1 (1.380,99 of
// its 2.320,40), picked by their documents; the amount of the last column
// typed as the grid takes it.
void WorkByTitle(QWidget* form) {
    auto* pesquisa = Control<QLineEdit>(form, "edPesquisa");
    pesquisa->setFocus();
    pesquisa->setText(QStringLiteral("1001"));
    Click(form, "b_baixar");
    QTableView* pendentes = Grade(form, "DBGrid1");
    for (const char* documento : {"7788004", "7788001"})
        pendentes->selectionModel()->select(pendentes->model()->index(Linha(pendentes, 2, QString::fromLatin1(documento)), 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Click(form, "btnAdiciona");
    QTableView* anexados = Grade(form, "DBGrid2");
    const int credito1 = Linha(anexados, 2, QStringLiteral("7788001"));
    anexados->model()->setData(anexados->model()->index(credito1, anexados->model()->columnCount() - 1), QStringLiteral("1380,99"),
                               Qt::EditRole);
    Click(form, "SpeedButton3");
    Click(form, "B_Sair");
}

void ShowTab(QWidget* form, const char* sheet) {
    auto* abas = Control<QTabWidget>(form, "PageControl1");
    abas->setCurrentWidget(Control<QWidget>(form, sheet));
}

// Cheque 502 settled for 100,00 of its 180,00.
void WorkTheChequeForm(QWidget* form) {
    Digita(form, "DBEdit1", QStringLiteral("100,00"), "DBEdit6");
    Click(form, "B_Grava");
}

// The rest of credit 1 paid back from its own account.
void WorkTheReturnForm(QWidget* form) {
    Digita(form, "DBEdit5", QStringLiteral("13"), "DBEdit7");  // DEVOLUCAO DE CREDITO INDEVIDO
    Digita(form, "DBEdit7", QStringLiteral("DEV-1"), "DBEdit2");
    Digita(form, "DBEdit2", QStringLiteral("PADARIA PAO DOURADO"), "DBEdtEmpenho");
    Digita(form, "DBEdtEmpenho", QStringLiteral("1"), "DBEdit1");
    Control<QLineEdit>(form, "cxDBDateEdit1")->setText(DateToStr(DemoDate(2026, 12, 16)));
    Digita(form, "DBEdit1", QStringLiteral("19,01"), "DBEdit3");
    Click(form, "B_Grava");
}

// Credit 1, identified on the payment day: title 1002 settled at once by its
// key, cheque 502 in part through the cheque form, the rest returned;
// the save then finds the credit identified.
void WorkTheCreditTabs(QWidget* form) {
    for (const char* data : {"cxDateEdit1", "cxDateEdit2"}) Control<QLineEdit>(form, data)->setText(DateToStr(DemoDate(2026, 12, 16)));
    Control<QLineEdit>(form, "edPesquisa")->setText(QStringLiteral("1002"));
    Click(form, "b_baixar");
    ShowTab(form, "TabSheet2");
    Control<QLineEdit>(form, "ePesqCheque")->setText(QStringLiteral("502"));
    WhenModal("F_Identificacao_Credito_Cheque", WorkTheChequeForm);
    Click(form, "b_baixardetalheCh");
    ShowTab(form, "TabSheet4");
    WhenModal("F_Identificacao_Credito_Detalhe_Devolucao", WorkTheReturnForm);
    Click(form, "b_addDevolucao");
    Click(form, "B_Grava");
}

void PrintTheAnalyticReport(QWidget* dialogo) {
    Click(dialogo, "RbAnalitico");
    Click(dialogo, "B_Visualiza");
    Click(dialogo, "B_Sair");
}

void WorkTheList(QWidget* form) {
    auto* conta = Control<QLineEdit>(form, "Edit2");
    conta->setFocus();
    conta->setText(QStringLiteral("98765"));
    auto* inicio = Control<QLineEdit>(form, "QuorvelDateTimeEdit1");
    inicio->setText(DateToStr(FromQDate(ToQDate(StrToDate(inicio->text())).addMonths(-1))));
    // The demo's credits come in up to its payment day, after today.
    auto* fim = Control<QLineEdit>(form, "QuorvelDateTimeEdit2");
    fim->setText(DateToStr(std::max(StrToDate(fim->text()), DemoDate(2026, 12, 16))));
    for (const char* caixa : {"CheckBox1", "CheckBox2", "CheckBox3"}) Control<QCheckBox>(form, caixa)->setChecked(true);
    Click(form, "b_executa");
    WhenModal("F_Identificacao_Credito_Detalhe", WorkTheCreditForm);
    Click(form, "B_Novo");
    // By title from credit 4, whose movement date is the base of the title's figures.
    QTableView* creditos = Grade(form, "DBGrid1");
    creditos->setCurrentIndex(creditos->model()->index(Linha(creditos, 4, QStringLiteral("7788004")), 0));
    WhenModal("F_Identificacao_Credito_Por_Titulo", WorkByTitle);
    Click(form, "btnPorTitulo");
    creditos->setCurrentIndex(creditos->model()->index(Linha(creditos, 4, QStringLiteral("7788001")), 0));
    WhenModal("F_Identificacao_Credito_Detalhe", WorkTheCreditTabs);
    Click(form, "B_Altera");
    WhenModal("F_Rel_Identificacao_credito", PrintTheAnalyticReport);
    Click(form, "B_Print");
    Click(form, "B_Sair");
}

}  // namespace

void RunCreditList(TCreditoExport open, bool interactive) {
    if (!interactive) WhenModal("F_Identificacao_Credito", WorkTheList);
    open(nullptr, 1);
}

QStringList RecebimentosDoTitulo(const TarveloHostConnection& connection, int titulo) {
    const THostStatements host(connection);
    THostQuery recebimentos(host, "SELECT C.ID_CREDITO_INDEFINIDO, R.VALOR_BRUTO, R.ACRESCIMO1, R.ACRESCIMO2, R.DESCONTO1 + R.DESCONTO2 DESCONTOS,"
                                  "       R.VALOR_LIQUIDO, CASE WHEN I.DATA_IDENTIFICACAO IS NULL THEN 'PENDENTE' ELSE 'IDENTIFICADO' END ESTADO"
                                  "  FROM TORVA_FIN.RECEBIMENTO_TITULO R"
                                  "  JOIN TORVA_FIN.CREDITO_IDENTIFICADO C ON C.ID_RECEBIMENTO_TITULO = R.ID_RECEBIMENTO_TITULO"
                                  "  JOIN TORVA_FIN.CREDITO_INDEFINIDO I ON I.ID_CREDITO_INDEFINIDO = C.ID_CREDITO_INDEFINIDO"
                                  " WHERE R.SEQUENCIAL_TITULO_RECEBER = :titulo ORDER BY R.ID_RECEBIMENTO_TITULO");
    recebimentos.ParamByName("titulo").SetAsInteger(titulo);
    QStringList linhas;
    for (recebimentos.Open(); !recebimentos.Eof(); recebimentos.Next()) {
        const auto valor = [&](const char* campo) { return FormatFloat(QStringLiteral("#,##0.00"), recebimentos.FieldByName(campo).AsFloat()); };
        linhas << QStringLiteral("credit %1  gross %2  surcharges %3 + %4  discounts %5  net %6  %7")
                      .arg(recebimentos.FieldByName("ID_CREDITO_INDEFINIDO").AsString(), -4)
                      .arg(valor("VALOR_BRUTO"), 8)
                      .arg(valor("ACRESCIMO1"), 6)
                      .arg(valor("ACRESCIMO2"), 6)
                      .arg(valor("DESCONTOS"), 6)
                      .arg(valor("VALOR_LIQUIDO"), 8)
                      .arg(recebimentos.FieldByName("ESTADO").AsString());
    }
    return linhas;
}

QStringList CreditosManuais(const TarveloHostConnection& connection) {
    const THostStatements host(connection);
    THostQuery creditos(host, "SELECT C.ID_CREDITO_INDEFINIDO, M.DATA, M.DOCUMENTO, C.VALOR,"
                              "       CASE WHEN C.USUARIO_ESTORNO IS NOT NULL THEN 'ESTORNADO'"
                              "            WHEN C.DATA_IDENTIFICACAO IS NOT NULL THEN 'IDENTIFICADO' ELSE 'PENDENTE' END ESTADO"
                              "  FROM TORVA_FIN.CREDITO_INDEFINIDO C JOIN TORVA_FIN.MOVIMENTO_BANCARIO M"
                              "    ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO"
                              " WHERE C.ORIGEM = 'M' ORDER BY C.ID_CREDITO_INDEFINIDO");
    QStringList linhas;
    for (creditos.Open(); !creditos.Eof(); creditos.Next())
        linhas << QStringLiteral("%1  %2  %3 %4  %5")
                      .arg(creditos.FieldByName("ID_CREDITO_INDEFINIDO").AsString(), -4)
                      .arg(FormatDateTime(QStringLiteral("dd/mm/yyyy"), creditos.FieldByName("DATA").AsDateTime()))
                      .arg(creditos.FieldByName("DOCUMENTO").AsString(), -10)
                      .arg(FormatFloat(QStringLiteral("#,##0.00"), creditos.FieldByName("VALOR").AsFloat()), 10)
                      .arg(creditos.FieldByName("ESTADO").AsString());
    return linhas;
}

QStringList BaixasDoCredito(const TarveloHostConnection& connection, int credito) {
    const THostStatements host(connection);
    THostQuery baixas(host, "SELECT 'title ' || T.NUMERO_TITULO BAIXA, R.VALOR_BRUTO, R.VALOR_LIQUIDO"
                            "  FROM TORVA_FIN.CREDITO_IDENTIFICADO C"
                            "  JOIN TORVA_FIN.RECEBIMENTO_TITULO R ON R.ID_RECEBIMENTO_TITULO = C.ID_RECEBIMENTO_TITULO"
                            "  JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
                            " WHERE C.ID_CREDITO_INDEFINIDO = :credito"
                            " UNION ALL"
                            " SELECT 'cheque ' || P.NUMERO_CHEQUE, M.VALOR_BRUTO, M.VALOR_LIQUIDO"
                            "  FROM TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE L"
                            "  JOIN TORVA_FIN.MOVIMENTO_CHEQUE_PRE M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = L.SEQUENCIAL_MOVIMENTO_BANCARIO"
                            "   AND M.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE"
                            "  JOIN TORVA_FIN.CHEQUE_PRE P ON P.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE"
                            " WHERE L.ID_CREDITO_INDEFINIDO = :credito"
                            " UNION ALL"
                            " SELECT 'return ' || M.DOCUMENTO, M.VALOR, M.VALOR"
                            "  FROM TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO D"
                            "  JOIN TORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = D.SEQUENCIAL_MOVIMENTO_BANCARIO"
                            " WHERE D.ID_CREDITO_INDEFINIDO = :credito");
    baixas.ParamByName("credito").SetAsInteger(credito);
    QStringList linhas;
    for (baixas.Open(); !baixas.Eof(); baixas.Next()) {
        const auto valor = [&](const char* campo) { return FormatFloat(QStringLiteral("#,##0.00"), baixas.FieldByName(campo).AsFloat()); };
        linhas << QStringLiteral("%1  gross %2  net %3").arg(baixas.FieldByName("BAIXA").AsString(), -14).arg(valor("VALOR_BRUTO"), 8).arg(valor("VALOR_LIQUIDO"), 8);
    }
    return linhas;
}
