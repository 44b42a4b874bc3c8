#include "hostsim/ImpressaoCheque.h"

#include "hostsim/DemoData.h"
#include "hostsim/HostStatements.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumberFormat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <functional>

namespace {

template <typename W>
W* Control(QWidget* form, const char* name) {
    W* control = form->findChild<W*>(QString::fromLatin1(name));
    if (!control) qFatal("tarvelo-host: the cheque form has no %s", name);
    return control;
}

// Works the dialog of that name once it is the active modal window. Each
// dialog has a timer of its own: a timer does not fire again while its own
// work waits in a dialog it opened.
void QuandoAberto(QObject& dono, const char* nome, std::function<void(QWidget*)> trabalho) {
    auto* timer = new QTimer(&dono);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form || form->objectName() != QLatin1String(nome)) return;
        if (!form->isActiveWindow()) return form->activateWindow();
        timer->stop();
        trabalho(form);
    });
    timer->start(10);
}

void Clica(QWidget* form, const char* botao) { Control<QAbstractButton>(form, botao)->click(); }

// The copies are numbered from 1.
void NumeraCopias(QWidget* dialogo) {
    Control<QLineEdit>(dialogo, "QuorvelSpinEdit1")->setText(QStringLiteral("1"));
    Clica(dialogo, "B_OK");
}

// The cheques printed on the days of the demo's waiting cheques are listed
// again, one at a time, as the add dialog takes them.
void AdicionaImpressos(QWidget* dialogo) {
    auto* radio = Control<QWidget>(dialogo, "QuorvelRadioGroup1");
    for (QRadioButton* r : radio->findChildren<QRadioButton*>())
        if (r->text() == u"Impressos") r->click();
    Control<QLineEdit>(dialogo, "QuorvelDateTimeEdit1")->setText(DateToStr(DemoDate(2026, 12, 16)));
    Control<QLineEdit>(dialogo, "QuorvelDateTimeEdit2")->setText(DateToStr(DemoDate(2026, 12, 17)));
    Clica(dialogo, "b_executa");
    const auto linhas = [dialogo] { return Control<QWidget>(dialogo, "DBGrid1")->findChild<QTableView*>()->model()->rowCount(); };
    for (int antes = linhas(); antes > 0; antes = linhas()) {
        Clica(dialogo, "B_Sair");
        if (linhas() == antes) break;  // refused; the dialog said why
    }
    Clica(dialogo, "b_cancela");
}

void VisualizaRecibos(QWidget* dialogo) {
    Clica(dialogo, "B_Visualiza");
    Clica(dialogo, "B_Sair");
}

// Only through Qt: the form is the plug-in's. Leaving the bank's box runs
// its exit step, which brings the bank's default agency and account. The
// print run gives the faces, the backs, the copies and the issued-cheque
// list; the printed cheques are then listed again for their receipts.
void WorkTheForm(QWidget* form, QObject& dono) {
    auto* banco = Control<QLineEdit>(form, "QuorvelSpinEdit1");
    banco->setFocus();
    banco->setText(QStringLiteral("237"));
    Control<QLineEdit>(form, "Edit1")->setFocus();
    Clica(form, "b_executa");
    QuandoAberto(dono, "F_Impressao_Cheque_Morvent_Numero", NumeraCopias);
    Clica(form, "B_Print");
    QuandoAberto(dono, "F_Impressao_Cheque_Adiciona_Morvent", AdicionaImpressos);
    Clica(form, "b_adiciona");
    Clica(form, "B_selecionar");
    QuandoAberto(dono, "F_Relatorio_Recibo", VisualizaRecibos);
    Clica(form, "SpeedButton2");
    Clica(form, "B_Sair");
}

}  // namespace

void RunChequeForm(TChequeExport open, bool interactive) {
    QObject dono;
    if (!interactive) QuandoAberto(dono, "F_Impressao_Cheque_Morvent", [&](QWidget* form) { WorkTheForm(form, dono); });
    open(nullptr, 1);
}

QStringList ChequesNumerados(const TarveloHostConnection& connection) {
    const THostStatements host(connection);
    THostQuery cheques(host, "SELECT DOCUMENTO, NOMINAL, VALOR FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE CODIGO_ESPECIE_MOVIMENTO = 'CHE'"
                             " AND SEQUENCIAL_CONTA_CORRENTE = 3 ORDER BY CAST(DOCUMENTO AS INTEGER), SEQUENCIAL_MOVIMENTO_BANCARIO");
    QStringList linhas;
    for (cheques.Open(); !cheques.Eof(); cheques.Next())
        linhas << QStringLiteral("%1  %2 %3")
                      .arg(cheques.FieldByName("DOCUMENTO").AsString(), -6)
                      .arg(cheques.FieldByName("NOMINAL").AsString(), -32)
                      .arg(FormatFloat(QStringLiteral("#,##0.00"), cheques.FieldByName("VALOR").AsFloat()), 10);
    return linhas;
}
