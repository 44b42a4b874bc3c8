#include "hostsim/IdentificacaoCredito.h"

#include "hostsim/HostDatabase.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumberFormat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimer>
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

// Typing into an edit and leaving it writes the credit's field.
void Digita(QWidget* form, const char* edit, const QString& text) {
    auto* e = Control<QLineEdit>(form, edit);
    e->setFocus();
    e->setText(text);
    Control<QWidget>(form, "DBEdit2")->setFocus();
}

void WorkTheCreditForm(QWidget* form) {
    Digita(form, "DBEdit4", QStringLiteral("10"));  // CREDITO NAO IDENTIFICADO
    Digita(form, "DBEdit1", QStringLiteral("CRE"));
    Digita(form, "DBEdit8", QStringLiteral("315,50"));
    Digita(form, "DBEdit3", QStringLiteral("2"));
    auto* documento = Control<QLineEdit>(form, "DBEdit2");
    documento->setFocus();
    documento->setText(QStringLiteral("DEMO-1"));
    Control<QAbstractButton>(form, "B_Grava")->click();
}

void WorkTheList(QWidget* form) {
    auto* conta = Control<QLineEdit>(form, "Edit2");
    conta->setFocus();
    conta->setText(QStringLiteral("98765"));
    auto* inicio = Control<QDateEdit>(form, "QuorvelDateTimeEdit1");
    inicio->setDate(inicio->date().addMonths(-1));
    for (const char* caixa : {"CheckBox1", "CheckBox2", "CheckBox3"}) Control<QCheckBox>(form, caixa)->setChecked(true);
    Control<QAbstractButton>(form, "b_executa")->click();
    WhenModal("F_Identificacao_Credito_Detalhe", WorkTheCreditForm);
    Control<QAbstractButton>(form, "B_Novo")->click();
    Control<QAbstractButton>(form, "B_Sair")->click();
}

}  // namespace

void RunCreditList(TCreditoExport open, bool interactive) {
    if (!interactive) WhenModal("F_Identificacao_Credito", WorkTheList);
    open(nullptr, 1);
}

QStringList CreditosManuais(THostDatabase& db) {
    QStringList linhas;
    db.Query("SELECT C.ID_CREDITO_INDEFINIDO, M.DATA, M.DOCUMENTO, C.VALOR, "
             "       CASE WHEN C.USUARIO_ESTORNO IS NOT NULL THEN 'ESTORNADO' "
             "            WHEN C.DATA_IDENTIFICACAO IS NOT NULL THEN 'IDENTIFICADO' ELSE 'PENDENTE' END "
             "  FROM TORVA_FIN.CREDITO_INDEFINIDO C JOIN TORVA_FIN.MOVIMENTO_BANCARIO M "
             "    ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = C.SEQUENCIAL_MOVIMENTO_BANCARIO "
             " WHERE C.ORIGEM = 'M' ORDER BY C.ID_CREDITO_INDEFINIDO",
             [&](const QStringList& row) {
                 linhas << QStringLiteral("%1  %2  %3 %4  %5")
                               .arg(row[0], -4)
                               .arg(FormatDateTime(QStringLiteral("dd/mm/yyyy"), row[1].toDouble()))
                               .arg(row[2], -10)
                               .arg(FormatFloat(QStringLiteral("#,##0.00"), row[3].toDouble()), 10)
                               .arg(row[4]);
             });
    return linhas;
}
