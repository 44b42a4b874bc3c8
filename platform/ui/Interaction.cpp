#include "platform/ui/Interaction.h"

#include "platform/ui/Form.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

TInteraction*& Current() {
    static TQtInteraction qt;
    static TInteraction* current = &qt;
    return current;
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

QString CaptionOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Aviso");
    case TMsgDlgType::mtError: return QStringLiteral("Erro");
    case TMsgDlgType::mtInformation: return QStringLiteral("Informação");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirmação");
    default: return QApplication::applicationName();
    }
}

// A question asked during a run that shows the wait cursor is answered
// with the arrow: the clerk is the one who must act now.
class TCursorDoDialogo {
public:
    TCursorDoDialogo() : ocupado_(QGuiApplication::overrideCursor() != nullptr) {
        if (ocupado_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TCursorDoDialogo() {
        if (ocupado_) QGuiApplication::restoreOverrideCursor();
    }
    TCursorDoDialogo(const TCursorDoDialogo&) = delete;
    TCursorDoDialogo& operator=(const TCursorDoDialogo&) = delete;

private:
    bool ocupado_;
};

// The file list's dates as a Brazilian clerk reads them, whatever the
// machine's language.
class TDatasEmPortugues : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* arquivos = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || index.column() != DateColumn || !arquivos)
            return QIdentityProxyModel::data(index, role);
        return QLocale(QLocale::Portuguese, QLocale::Brazil)
            .toString(arquivos->lastModified(mapToSource(index)), QStringLiteral("dd/MM/yyyy HH:mm"));
    }

private:
    static constexpr int DateColumn = 3;  // name, size, kind, date
};

// The file dialog in detail, in Portuguese, its columns whole and within a
// 1024x768 screen.
void ShowsItsColumnsWhole(QFileDialog& dialog) {
    dialog.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    dialog.setProxyModel(new TDatasEmPortugues(&dialog));
    dialog.setViewMode(QFileDialog::Detail);
    if (auto* lista = dialog.findChild<QTreeView*>()) {
        lista->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        lista->header()->setStretchLastSection(false);
    }
    dialog.resize(760, 460);
}

}  // namespace

TInteraction& Interaction() { return *Current(); }

TInteractionScope::TInteractionScope(std::unique_ptr<TInteraction> service)
    : service_(std::move(service)), previous_(Current()) {
    Current() = service_.get();
}

TInteractionScope::~TInteractionScope() { Current() = previous_; }

// ---------------------------------------------------------------- Qt

int TQtInteraction::Message(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    QMessageBox box(IconOf(type), CaptionOf(type), text, QMessageBox::NoButton, QApplication::activeWindow());
    const std::pair<TMsgDlgBtn, std::pair<QString, int>> known[] = {
        {mbYes, {QStringLiteral("&Sim"), mrYes}},
        {mbNo, {QStringLiteral("&Não"), mrNo}},
        {mbOK, {QStringLiteral("OK"), mrOk}},
        {mbCancel, {QStringLiteral("Cancelar"), mrCancel}},
    };
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const auto& [flag, button] : known) {
        if (!(buttons & flag)) continue;
        const auto role = flag == mbCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        results.emplace_back(box.addButton(button.first, role), button.second);
    }
    {
        const TCursorDoDialogo cursor;
        box.exec();
    }
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button) return result;
    return mrCancel;
}

bool TQtInteraction::Input(const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    const TCursorDoDialogo cursor;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
}

bool TQtInteraction::OpenFile(TOpenDialogRequest& request) {
    const TCursorDoDialogo cursor;
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialDir, request.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    ShowsItsColumnsWhole(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    request.fileName = dialog.selectedFiles().constFirst();
    return true;
}

std::unique_ptr<QDialog> PrintSetupDialog(const QString& printer, QWidget* parent) {
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(QStringLiteral("Impressora"));
    auto* layout = new QVBoxLayout(dialog.get());
    auto* name = new QLabel(QStringLiteral("A impressão vai para a impressora:"), dialog.get());
    auto* where = new QLabel(printer, dialog.get());
    QFont bold = where->font();
    bold.setBold(true);
    where->setFont(bold);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(dialog.get());
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(name);
    layout->addWidget(where);
    layout->addWidget(buttons);
    return dialog;
}

bool TQtInteraction::PrintSetup(const QString& printer) {
    const TCursorDoDialogo cursor;
    return PrintSetupDialog(printer, QApplication::activeWindow())->exec() == QDialog::Accepted;
}

void TQtInteraction::SetBusy(bool busy) {
    if (busy) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else QGuiApplication::restoreOverrideCursor();
}

void TQtInteraction::SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString TQtInteraction::ClipboardText() const { return QGuiApplication::clipboard()->text(); }

void TQtInteraction::Beep() { QApplication::beep(); }

int TQtInteraction::ShowModalForm(TForm& form, const QString&) { return form.ShowModal(); }

// ---------------------------------------------------------------- scripted

QString TDialogRecord::Summary() const {
    if (kind != Kind::Input) return text;
    return text.isEmpty() ? caption : caption + QStringLiteral(": ") + text;
}

QStringList TScriptedInteraction::Messages() const {
    QStringList texts;
    for (const auto& d : dialogs_)
        if (d.kind == TDialogRecord::Kind::Message) texts << d.text;
    return texts;
}

void TScriptedInteraction::Record(TDialogRecord record) {
    dialogs_.push_back(std::move(record));
    if (OnDialog) OnDialog(dialogs_.back());
}

bool TScriptedInteraction::NextAnswer(QString& answer) {
    if (answers_.empty()) {
        if (OnUnexpected) OnUnexpected(dialogs_.back().Summary());
        return false;
    }
    answer = answers_.front();
    answers_.pop_front();
    return true;
}

int TScriptedInteraction::Message(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    Record({TDialogRecord::Kind::Message, text, type, buttons});
    if (buttons == mbOK) return mrOk;
    QString answer;
    return NextAnswer(answer) ? answer.toInt() : mrCancel;
}

bool TScriptedInteraction::Input(const QString& caption, const QString& prompt, QString& value) {
    Record({TDialogRecord::Kind::Input, prompt, TMsgDlgType::mtCustom, 0, caption});
    QString answer;
    if (!NextAnswer(answer) || answer.isNull()) return false;
    value = answer;
    return true;
}

bool TScriptedInteraction::OpenFile(TOpenDialogRequest& request) {
    Record({TDialogRecord::Kind::OpenFile, request.title, TMsgDlgType::mtCustom, 0});
    QString answer;
    if (!NextAnswer(answer) || answer.isEmpty()) return false;
    request.fileName = answer;
    return true;
}

bool TScriptedInteraction::PrintSetup(const QString& printer) {
    Record({TDialogRecord::Kind::PrintSetup, QStringLiteral("Impressora"), TMsgDlgType::mtCustom, 0, printer});
    QString answer;
    return NextAnswer(answer) && answer == u"print";
}

int TScriptedInteraction::ShowModalForm(TForm& form, const QString& text) {
    Record({TDialogRecord::Kind::Form, text, TMsgDlgType::mtCustom, 0});
    Q_UNUSED(form);
    return mrOk;
}

void InstallScriptedInteractionFromEnvironment() {
    if (!qEnvironmentVariableIsSet("TARVELO_SCRIPTED_ANSWERS")) return;
    auto* script = new TScriptedInteraction;
    for (const QString& answer : qEnvironmentVariable("TARVELO_SCRIPTED_ANSWERS").split(u';', Qt::SkipEmptyParts))
        script->AnswerText(answer);
    script->OnDialog = [](const TDialogRecord& d) { std::printf("[dialog] %s\n", d.Summary().toUtf8().constData()); };
    script->OnUnexpected = [](const QString& text) {
        std::printf("[dialog] no answer was given for: %s\n", text.toUtf8().constData());
    };
    // The library keeps it for as long as it is loaded.
    static TInteractionScope scope{std::unique_ptr<TInteraction>(script)};
}

// ---------------------------------------------------------------- the platform's calls

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return Interaction().Message(text, type, buttons);
}

void ShowMessage(const QString& text) { Interaction().Message(text, TMsgDlgType::mtCustom, mbOK); }

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue) {
    QString value = defaultValue;
    return Interaction().Input(caption, prompt, value) ? value : defaultValue;
}

void Beep() { Interaction().Beep(); }

bool TOpenDialog::Execute() {
    TOpenDialogRequest request{Title, Filter, DefaultExt, InitialDir, FileName, FileMustExist};
    if (!Interaction().OpenFile(request)) return false;
    FileName = request.fileName;
    if (!DefaultExt.isEmpty() && !FileName.section(u'/', -1).contains(u'.')) FileName += u'.' + DefaultExt;
    return true;
}

QString DefaultPrinterName() {
    const QString name = QPrinter(QPrinter::HighResolution).printerName();
    return name.isEmpty() ? QStringLiteral("a padrão do sistema") : name;
}

bool TPrintDialog::Execute() { return Interaction().PrintSetup(DefaultPrinterName()); }
