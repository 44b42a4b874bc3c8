#include "frame/forms/C_Detail_Grid.h"

#include "platform/ui/DataControls.h"
#include "platform/ui/Guard.h"
#include "platform/ui/KeyHandling.h"

#include <QShortcut>

TF_Detail_Grid::TF_Detail_Grid(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_Detail_Grid"));
    SetCaption(QStringLiteral("Inserir o nome"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuildToolBar(this, QSize(67, 25));
    B_OK = AddToolButton(ToolBar1, "B_OK", QStringLiteral("&OK"), [this](QObject* s) { B_OKClick(s); });
    B_Cancela = AddToolButton(ToolBar1, "B_Cancela", QStringLiteral("&Cancela"), [this](QObject* s) { B_CancelaClick(s); });
    // Esc is the dialog's Cancel, as a Windows clerk expects.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { Guarded([this] { B_Cancela->Click(); }); });
    SetKeyPreview(true);
    // Shown or activated, whichever comes first, the dialog enters its mode once.
    OnShow = [this] { FormActivate(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](TCloseAction& a) { FormClose(a); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TF_Detail_Grid::Entra(char modo, TDataSet* tabela) {
    operation = modo;
    MainTable = tabela;
    entrou_ = false;
    ShowModal();
}

void TF_Detail_Grid::NovoRegistro(TDataSet* CurrentTable) { Entra('N', CurrentTable); }
void TF_Detail_Grid::AlteraRegistro(TDataSet* CurrentTable) { Entra('A', CurrentTable); }
void TF_Detail_Grid::ConsultaRegistro(TDataSet* CurrentTable) { Entra('C', CurrentTable); }

void TF_Detail_Grid::Foca() {
    if (FirstTabField && FirstTabField->isEnabled()) FirstTabField->setFocus();
}

// Without a table the dialog has nothing to show: it says so and closes,
// leaving the host's application running.
void TF_Detail_Grid::FormActivate() {
    if (entrou_) return;
    entrou_ = true;
    press_ok = false;
    if (!MainTable) {
        MessageDlg(QStringLiteral("Procedimento inválido de ativação do formulário."), TMsgDlgType::mtError, mbOK);
        Close();
        return;
    }
    switch (operation) {
    case 'A':
        MainTable->Edit();
        Foca();
        break;
    case 'N':
        MainTable->Insert();
        Foca();
        break;
    case 'C':
        for (QWidget* w : findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus && w->isEnabled() && ClientArea->isAncestorOf(w)) {
                ObjectField = w;
                ObjectFieldClass = QString::fromLatin1(w->metaObject()->className()).left(255);
                w->setEnabled(false);
            }
        B_OK->setEnabled(true);
        break;
    default: break;
    }
}

void TF_Detail_Grid::B_OKClick(QObject*) {
    CheckTypedBoxes(*this);
    press_ok = true;
    SetActiveControl(nullptr);  // a focused edit hands its text to its field
    switch (operation) {
    case 'A':
        MainTable->Post();
        Close();
        break;
    case 'C': Close(); break;
    case 'N':
        MainTable->Post();
        MainTable->Insert();
        Foca();
        break;
    default: break;
    }
}

void TF_Detail_Grid::CancelaEdicao() {
    if (MainTable && MainTable->Active()) MainTable->Cancel();
}

void TF_Detail_Grid::B_CancelaClick(QObject*) {
    CancelaEdicao();
    Close();
}

// Closed by the window's button: what was typed is dropped.
void TF_Detail_Grid::FormClose(TCloseAction&) {
    if (!press_ok) CancelaEdicao();
}

void TF_Detail_Grid::FormKeyPress(QChar& Key) { EnterAsTab(*this, Key, TEnterRule::GridColumnsMemoKeeps); }
