#include "hostsim/ImpressaoCheque.h"

#include "hostsim/HostDatabase.h"
#include "platform/core/NumberFormat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdint>

namespace {

template <typename W>
W* Control(QWidget* form, const char* name) {
    W* control = form->findChild<W*>(QString::fromLatin1(name));
    if (!control) qFatal("tarvelo-host: the cheque form has no %s", name);
    return control;
}

// Only through Qt: the form is the plug-in's. Leaving the bank's box runs
// its exit step, which brings the bank's default agency and account.
void WorkTheForm(QWidget* form) {
    auto* banco = Control<QLineEdit>(form, "QuorvelSpinEdit1");
    banco->setFocus();
    banco->setText(QStringLiteral("237"));
    Control<QLineEdit>(form, "Edit1")->setFocus();
    Control<QAbstractButton>(form, "b_executa")->click();
    Control<QAbstractButton>(form, "B_Print")->click();
    Control<QAbstractButton>(form, "B_Sair")->click();
}

}  // namespace

void RunChequeForm(TChequeExport open, bool interactive) {
    QTimer driver;
    if (!interactive) {
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* form = QApplication::activeModalWidget();
            if (!form || form->objectName() != u"F_Impressao_Cheque_Morvent") return;
            if (!form->isActiveWindow()) return form->activateWindow();
            driver.stop();
            WorkTheForm(form);
        });
        driver.start(10);
    }
    open(nullptr, 1);
}

QStringList ChequesNumerados(THostDatabase& db) {
    QStringList linhas;
    db.Query("SELECT DOCUMENTO, NOMINAL, VALOR FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE CODIGO_ESPECIE_MOVIMENTO = 'CHE' "
             "ORDER BY CAST(DOCUMENTO AS INTEGER), SEQUENCIAL_MOVIMENTO_BANCARIO",
             [&](const QStringList& row) {
                 linhas << QStringLiteral("%1  %2 %3").arg(row[0], -6).arg(row[1], -32).arg(
                     FormatFloat(QStringLiteral("#,##0.00"), row[2].toDouble()), 10);
             });
    return linhas;
}
