#pragma once
// Everything the library asks of the user goes through one interaction
// service: message boxes, the input box, the open and printer dialogs, the
// hourglass cursor, the clipboard and the beep. The Qt service shows real
// dialogs; the scripted one answers from a queue and records what it was
// asked, for tests and the non-interactive host.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QWidget;
class TForm;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Modal results, as forms and message boxes give them.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct TOpenDialogRequest {
    QString title, filter, defaultExt, initialDir, fileName;
    bool fileMustExist = false;  // else a name not there yet is taken too
};

class TInteraction {
public:
    virtual ~TInteraction() = default;
    virtual int Message(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // False when the user cancels; value holds the default and then the answer.
    virtual bool Input(const QString& caption, const QString& prompt, QString& value) = 0;
    // False when the user cancels; fileName holds the choice.
    virtual bool OpenFile(TOpenDialogRequest& request) = 0;
    // Before a job: names the printer it goes to; false when the user cancels.
    virtual bool PrintSetup(const QString& printer) = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    virtual QString ClipboardText() const = 0;
    virtual void Beep() = 0;
    // A form that only tells the user something (an error dialog): the
    // scripted service records its text instead of showing it.
    virtual int ShowModalForm(TForm& form, const QString& text) = 0;
};

// The service in use; the Qt one unless replaced.
TInteraction& Interaction();
// Replaces the service for the life of the returned token.
class TInteractionScope {
public:
    explicit TInteractionScope(std::unique_ptr<TInteraction> service);
    ~TInteractionScope();
    TInteractionScope(const TInteractionScope&) = delete;
    TInteractionScope& operator=(const TInteractionScope&) = delete;

private:
    std::unique_ptr<TInteraction> service_;
    TInteraction* previous_;
};

class TQtInteraction : public TInteraction {
public:
    int Message(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    bool Input(const QString& caption, const QString& prompt, QString& value) override;
    bool OpenFile(TOpenDialogRequest& request) override;
    bool PrintSetup(const QString& printer) override;
    void SetBusy(bool busy) override;
    void SetClipboardText(const QString& text) override;
    QString ClipboardText() const override;
    void Beep() override;
    int ShowModalForm(TForm& form, const QString& text) override;
};

// The print set-up the Qt service shows: the printer the job goes to, with
// OK and Cancelar, and nothing the job would not honour.
std::unique_ptr<QDialog> PrintSetupDialog(const QString& printer, QWidget* parent);

// One dialog as the scripted service saw it.
struct TDialogRecord {
    enum class Kind { Message, Input, OpenFile, PrintSetup, Form } kind;
    QString text;  // the message, the prompt or the dialog's title
    TMsgDlgType type = TMsgDlgType::mtCustom;
    TMsgDlgButtons buttons = 0;
    QString caption = {};  // an input box's; the printer a print set-up names

    // The dialog in one line: an input box by its caption, as some have no prompt.
    QString Summary() const;
};

class TScriptedInteraction : public TInteraction {
public:
    // Answers, consumed in order: a modal result for a message, a text for
    // an input box or an open dialog (empty: cancel), "print" or "" for the
    // printer dialog. A message with the OK button alone needs no answer.
    void Answer(int modalResult) { answers_.push_back(QString::number(modalResult)); }
    void AnswerText(const QString& text) { answers_.push_back(text); }

    // Called with the dialog's summary when no answer was queued for it;
    // the dialog is then cancelled. Tests make it fail.
    std::function<void(const QString&)> OnUnexpected;
    // Hears every dialog as it is recorded.
    std::function<void(const TDialogRecord&)> OnDialog;

    const std::vector<TDialogRecord>& Dialogs() const { return dialogs_; }
    QStringList Messages() const;
    int Beeps() const { return beeps_; }
    bool Busy() const { return busy_; }
    int PendingAnswers() const { return int(answers_.size()); }

    int Message(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    bool Input(const QString& caption, const QString& prompt, QString& value) override;
    bool OpenFile(TOpenDialogRequest& request) override;
    bool PrintSetup(const QString& printer) override;
    void SetBusy(bool busy) override { busy_ = busy; }
    void SetClipboardText(const QString& text) override { clipboard_ = text; }
    QString ClipboardText() const override { return clipboard_; }
    void Beep() override { ++beeps_; }
    int ShowModalForm(TForm& form, const QString& text) override;

private:
    // The answer to the dialog recorded last.
    bool NextAnswer(QString& answer);
    void Record(TDialogRecord record);

    std::deque<QString> answers_;
    std::vector<TDialogRecord> dialogs_;
    QString clipboard_;
    int beeps_ = 0;
    bool busy_ = false;
};

// The non-interactive host's service: when TARVELO_SCRIPTED_ANSWERS is set,
// a scripted service answering from its ";"-separated list and printing
// every dialog on the standard output.
void InstallScriptedInteractionFromEnvironment();

// The platform's calls, on the service in use.
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);
void ShowMessage(const QString& text);
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
void Beep();

// The hourglass while it lives.
class THourglass {
public:
    THourglass() { Interaction().SetBusy(true); }
    ~THourglass() { Interaction().SetBusy(false); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

// The platform's open dialog: it takes a name that does not exist yet
// unless told that the file must exist.
class TOpenDialog {
public:
    QString Title, Filter, DefaultExt, InitialDir, FileName;
    bool FileMustExist = false;
    bool Execute();
};

// The system's default printer, by its name, as the band reports print to it.
QString DefaultPrinterName();

// The report-option forms' printer dialog: their receipts go to the
// system's default printer.
class TPrintDialog {
public:
    bool Execute();
};
