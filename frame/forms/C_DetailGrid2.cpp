#include "frame/forms/C_DetailGrid2.h"

#include "frame/U_RotinasBD.h"
#include "frame/forms/Direitos.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/KeyHandling.h"

#include <QScopeGuard>
#include <typeinfo>

namespace {

const QString ClasseBotao = QStringLiteral("TSpeedButton");
const QString ClasseItem = QStringLiteral("TMenuItem");
const QString ClasseGrade = QStringLiteral("TDBGrid");
const QString Tentativa = QStringLiteral("TF_DetailGrid2_Tentativa");

// The class name of the controls the read-only mode changes, by exact
// class: a descendant class is left alone.
QString ClasseSalva(const QObject& o) {
    if (typeid(o) == typeid(TSpeedButton)) return ClasseBotao;
    if (typeid(o) == typeid(TMenuItem)) return ClasseItem;
    if (typeid(o) == typeid(TDBGrid)) return ClasseGrade;
    return {};
}

}  // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget* owner) : TForm(owner) {
    resize(520, 360);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    SetKeyPreview(true);
    BuildToolBar(this, QSize(70, 26));
    B_Novo = AddToolButton(ToolBar1, "B_Novo", QStringLiteral("&Novo"), [this](QObject* s) { B_NovoClick(s); });
    B_Novo->SetHint(QStringLiteral("Grava e insere um novo registro"));
    B_Grava = AddToolButton(ToolBar1, "B_Grava", QStringLiteral("&Grava"), [this](QObject* s) { B_GravaClick(s); });
    B_Grava->SetHint(QStringLiteral("Grava e fecha a tela"));
    B_Sair = AddToolButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), [this](QObject* s) { B_SairClick(s); });
    B_Sair->SetHint(QStringLiteral("Fechar a tela"));

    PopupMenu1 = Named(new TPopupMenu(this), "PopupMenu1");
    Novo1 = PopupMenu1->Add("Novo1", QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Novo1->OnClick = [this](QObject* s) { Novo1Click(s); };
    Grava1 = PopupMenu1->Add("Grava1", QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Grava1->OnClick = [this](QObject* s) { Grava1Click(s); };
    PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->Add("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    PopupMenu2 = Named(new TPopupMenu(this, false), "PopupMenu2");
    Adiciona1 = PopupMenu2->Add("Adiciona1", QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert));
    Modifica1 = PopupMenu2->Add("Modifica1", QStringLiteral("&Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = PopupMenu2->Add("Exclui1", QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));

    OnActivate = [this] { FormActivate(); };
    OnClose = [this](TCloseAction& action) { FormClose(action); };
    OnCreate = [this] { FormCreate(); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
    OnShow = [this] { FormShow(); };
}

void TF_DetailGrid2::FormCreate() {
    OnCommit = [](bool) {};
    SavedObjects.clear();
}

void TF_DetailGrid2::Prepara() {
    const TDireitos direitos = LeDireitos();
    NO_Insert = direitos.NO_Insert;
    NO_Update = direitos.NO_Update;
    NO_Delete = direitos.NO_Delete;
    Restaura();
}

void TF_DetailGrid2::Restaura() {
    if (SavedOnShow) OnShow = std::exchange(SavedOnShow, nullptr);
    for (const TSavedObject& s : SavedObjects) {
        if (!s.SavedObject) continue;
        if (s.SavedClass == ClasseBotao) static_cast<QWidget*>(s.SavedObject.data())->setEnabled(s.Enabled);
        else if (s.SavedClass == ClasseItem) static_cast<QAction*>(s.SavedObject.data())->setEnabled(s.Enabled);
        else if (s.SavedClass == ClasseGrade) static_cast<TDBGrid*>(s.SavedObject.data())->ReadOnly = s.ReadOnly;
    }
    SavedObjects.clear();
}

void TF_DetailGrid2::Mostra() {
    ShowModal();
    const TDataSetState estado = MainTable->State();
    if (estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit) MainTable->Cancel();
}

void TF_DetailGrid2::NovoRegistro(TQuery& MTable) {
    Prepara();
    MainTable = &MTable;
    SaveObjectsNow = false;
    Novo();
    Mostra();
}

void TF_DetailGrid2::AlteraRegistro(TQuery& MTable) {
    MainTable = &MTable;
    Prepara();
    SaveObjectsNow = NO_Update;
    Altera();
    Mostra();
}

void TF_DetailGrid2::ConsultaRegistro(TQuery& MTable) {
    MainTable = &MTable;
    const auto habilita = [this](bool sim) {
        B_Grava->setEnabled(sim);
        B_Novo->setEnabled(sim);
        Grava1->setEnabled(sim);
        Novo1->setEnabled(sim);
    };
    habilita(false);
    ShowModal();
    habilita(true);
}

void TF_DetailGrid2::NaTransacao(const std::function<void()>& passo, bool exclusao, const std::function<void()>& desfaz) {
    TDatabase& db = MainTable->Database();
    // In the caller's transaction a failed attempt undoes only itself: what
    // the caller wrote before stays for the next attempt or its own rollback.
    const bool propria = !db.InTransaction();
    if (propria) db.StartTransaction();
    else db.Savepoint(Tentativa);
    try {
        passo();
        if (OnCommit) OnCommit(exclusao);
        if (db.InTransaction()) db.Commit();
    } catch (...) {
        if (db.InTransaction()) {
            if (propria) db.Rollback();
            else db.RollbackToSavepoint(Tentativa);
        }
        desfaz();
        throw;
    }
    // The cache goes only once the commit went through.
    MainTable->CommitUpdates();
}

void TF_DetailGrid2::ExcluiRegistro(TQuery& MTable) {
    if (MessageDlg(QStringLiteral("Deseja excluir registro?"), TMsgDlgType::mtConfirmation, mbYesNo) != mrYes) return;
    MainTable = &MTable;
    NaTransacao(
        [this] {
            MainTable->Delete();
            MainTable->ApplyUpdates();
        },
        true, [this] { Cancela(); });
}

void TF_DetailGrid2::Novo() { MainTable->Insert(); }
void TF_DetailGrid2::Altera() { MainTable->Edit(); }
void TF_DetailGrid2::Cancela() { MainTable->CancelUpdates(); }

void TF_DetailGrid2::Grava() {
    ExecutaOnExit();
    VerificaValores();
    NaTransacao(
        [this] {
            MainTable->Post();
            MainTable->ApplyUpdates();
        },
        false, [this] { Altera(); });
}

void TF_DetailGrid2::VerificaDigitados() { CheckTypedBoxes(*this); }

void TF_DetailGrid2::VerificaValores() {
    if (!MainTable || !MainTable->Active()) return;
    std::vector<std::pair<TField*, TDBEdit*>> valores;
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (auto* caixa = dynamic_cast<TDBEdit*>(edit); caixa && caixa->Field() && caixa->Field()->Amount != TAmount::None &&
                                                         caixa->isEnabled() && !caixa->isReadOnly())
            valores.emplace_back(caixa->Field(), caixa);
    for (int i = 0; i < MainTable->FieldCount(); ++i)
        if (MainTable->Fields(i).Amount != TAmount::None) valores.emplace_back(&MainTable->Fields(i), nullptr);
    for (const auto& [campo, caixa] : valores) {
        if (&campo->DataSet() != MainTable) continue;
        const QString recusa = campo->AmountRefusal();
        if (recusa.isEmpty()) continue;
        MessageDlg(recusa, TMsgDlgType::mtError, mbOK);
        if (caixa) caixa->setFocus();
        Abort();
    }
}

void TF_DetailGrid2::ExecutaOnExit() {
    VerificaDigitados();
    auto* edit = dynamic_cast<TDBEdit*>(ActiveControl());
    if (!edit) return;
    const TNotifyEvent onExit = std::exchange(edit->OnExit, nullptr);
    const auto devolve = qScopeGuard([&] {
        edit->OnExit = onExit;
        if (edit->isVisible() && edit->isEnabled()) SetActiveControl(edit);
    });
    SetActiveControl(nullptr);  // the edit writes its text into the field
    if (onExit) onExit(edit);
}

void TF_DetailGrid2::B_NovoClick(QObject*) {
    Grava();
    Novo();
    if (OnShow) OnShow();
}

void TF_DetailGrid2::B_GravaClick(QObject*) {
    Grava();
    Close();
}

void TF_DetailGrid2::B_SairClick(QObject*) { Close(); }
void TF_DetailGrid2::Novo1Click(QObject*) { B_Novo->Click(); }
void TF_DetailGrid2::Grava1Click(QObject*) { B_Grava->Click(); }
void TF_DetailGrid2::Sair1Click(QObject*) { B_Sair->Click(); }

void TF_DetailGrid2::FormShow() {
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->isVisible() &&
        FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus();
}

void TF_DetailGrid2::FormActivate() {
    if (!SaveObjectsNow) return;
    SavedOnShow = std::exchange(OnShow, nullptr);
    SavedObjects.clear();
    for (QObject* o : findChildren<QObject*>()) {
        const QString classe = ClasseSalva(*o);
        if (classe.isEmpty() || o == B_Sair || o == Sair1) continue;
        TSavedObject salvo{o, classe};
        if (auto* grade = dynamic_cast<TDBGrid*>(o)) {
            salvo.ReadOnly = grade->ReadOnly;
            grade->ReadOnly = true;
        } else if (auto* item = dynamic_cast<QAction*>(o)) {
            salvo.Enabled = item->isEnabled();
            item->setEnabled(false);
        } else {
            auto* botao = static_cast<QWidget*>(o);
            salvo.Enabled = botao->isEnabled();
            botao->setEnabled(false);
        }
        SavedObjects.push_back(salvo);
    }
    SaveObjectsNow = false;
}

void TF_DetailGrid2::FormClose(TCloseAction& Action) {
    if (!MainTable || !MainTable->CachedUpdates) return;
    // A new record of a user who may insert but not change is asked about too.
    const bool novo = MainTable->State() == TDataSetState::dsInsert || MainTable->UpdateStatus() == TUpdateStatus::usInserted;
    if (NO_Update && !(novo && !NO_Insert)) return;
    if (!MainTable->UpdatesPending() && !RegistroAlterado(MainTable)) return;
    switch (MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), TMsgDlgType::mtConfirmation,
                       mbYesNoCancel)) {
    case mrYes:
        Action = TCloseAction::caNone;  // stays open when the save fails
        Grava();
        Action = TCloseAction::caHide;
        break;
    case mrNo: Cancela(); break;
    default: Action = TCloseAction::caNone;
    }
}

void TF_DetailGrid2::FormKeyPress(QChar& Key) { EnterAsTab(*this, Key, TEnterRule::GridColumnsMemoKeeps); }
