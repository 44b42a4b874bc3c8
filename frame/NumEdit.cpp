#include "frame/NumEdit.h"

#include "platform/core/NumberFormat.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Interaction.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <utility>

// The platform's designer wrote the component's name into a box of value
// 0 and read it back as 0; there is no designer here, so the name never
// stands for the value.

namespace {

constexpr QChar DecimalSeparator = u',';
constexpr char16_t CtrlC = 3, Backspace = 8, CtrlV = 22, CtrlX = 24;
// The line edit's own inset of its text inside the contents rectangle, so
// that the unfocused text stands where the focused one does.
constexpr int LineEditMargin = 2;

QString Notation(double value, int decimals, bool thousands) {
    QString mask = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0) mask += u'.' + QString(decimals, u'0');
    return FormatFloat(mask, value);
}

bool HasCtrl(const QKeyEvent& e) {
    return e.modifiers().testFlag(Qt::ControlModifier) && !e.modifiers().testFlag(Qt::AltModifier);
}

bool IsCtrlLetter(const QKeyEvent& e) { return HasCtrl(e) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z; }

// The character the platform's key press would carry; none for the keys
// that make no character there (arrows, Delete, Ctrl with a digit...),
// which go to the line edit untouched.
QChar KeyChar(const QKeyEvent& e) {
    switch (e.key()) {
    case Qt::Key_Backspace: return QChar(Backspace);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return {};
    default: break;
    }
    if (IsCtrlLetter(e)) return QChar(e.key() - Qt::Key_A + 1);
    if (HasCtrl(e) || e.text().isEmpty()) return {};
    return e.text().front();
}

bool IsNumberKey(QChar key) {
    switch (key.unicode()) {
    case CtrlC:
    case Backspace:
    case CtrlV:
    case CtrlX:
    case u',':
    case u'-':
    case u'.': return true;
    default: return key >= u'0' && key <= u'9';
    }
}

void Refuse(QChar& key) {
    Beep();
    key = QChar();
}

}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) { setAlignment(Qt::AlignRight | Qt::AlignVCenter); }

Qt::Alignment TNumEdit::Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }

void TNumEdit::SetAlignment(Qt::Alignment alignment) {
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal == Alignment()) return;
    setAlignment(horizontal | Qt::AlignVCenter);
    SelectAllWhenFocused();
}

void TNumEdit::SetDecimals(int decimals) {
    FDecimals = std::uint8_t(std::clamp(decimals, 0, 255));
    SetValue(Value());
}

void TNumEdit::SetShowSeparator(bool show) {
    if (show == FShowSeparator) return;
    FShowSeparator = show;
    update();
}

double TNumEdit::Value() const {
    QString acc = QStringLiteral("0");
    for (const QChar c : text())
        if ((c >= u'0' && c <= u'9') || (c == DecimalSeparator && !acc.contains(DecimalSeparator))) acc += c;
    // acc is always a number; a pasted run of digits too long for a double
    // gives infinity instead of an error.
    const double value = StrToFloatDef(acc, 0);
    return acc != u"0" && text().startsWith(u'-') ? -value : value;
}

void TNumEdit::SetValue(double value) {
    setText(Notation(value, FDecimals, false));
    SelectAllWhenFocused();
}

QString TNumEdit::DisplayText() const { return Notation(Value(), FDecimals, FShowSeparator); }

int TNumEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

bool TNumEdit::WholeTextSelected() const { return selectionLength() == text().size(); }

void TNumEdit::SelectAllWhenFocused() {
    if (hasFocus()) selectAll();
}

// ---------------------------------------------------------------- keys

bool TNumEdit::event(QEvent* e) {
    // The window's short cuts come before the box's Ctrl keys, as on the
    // platform: the line edit would keep Ctrl+Z and the like to itself.
    if (e->type() == QEvent::ShortcutOverride && IsCtrlLetter(*static_cast<QKeyEvent*>(e))) return true;
    return QLineEdit::event(e);
}

void TNumEdit::keyPressEvent(QKeyEvent* e) {
    QChar key = KeyChar(*e);
    if (key.isNull()) return QLineEdit::keyPressEvent(e);
    const QChar typed = key;
    if (OnKeyPress) Guarded([&] { OnKeyPress(key); });
    if (!key.isNull()) FilterKey(key);
    if (key.isNull()) return;
    if (key == typed) return QLineEdit::keyPressEvent(e);
    // Only Ctrl+C, Ctrl+V, Ctrl+X, Backspace, the comma, the minus sign and
    // the digits get here; Qt's codes for the last three are their own.
    const bool clipboard = key == CtrlC || key == CtrlV || key == CtrlX;
    const int code = clipboard ? Qt::Key_A + key.unicode() - 1 : key == Backspace ? int(Qt::Key_Backspace) : key.unicode();
    QKeyEvent changed(QEvent::KeyPress, code, clipboard ? Qt::ControlModifier : Qt::NoModifier, QString(key));
    QLineEdit::keyPressEvent(&changed);
}

void TNumEdit::FilterKey(QChar& key) {
    RefuseForeignKey(key);
    if (key == u'-') ApplyMinus(key);
    if (key == DecimalSeparator) ApplySeparator(key);
    if (!key.isNull()) KeepDecimalPlaces(key);
}

void TNumEdit::RefuseForeignKey(QChar& key) {
    if (key == u',' || key == u'.') key = DecimalSeparator;
    // Nothing may be typed in front of the minus sign.
    const bool beforeMinus = Value() < 0 && SelStart() == 0 && !hasSelectedText() && key != u'-';
    if (!IsNumberKey(key) || beforeMinus || (key == DecimalSeparator && FDecimals == 0)) Refuse(key);
}

void TNumEdit::ApplyMinus(QChar& key) {
    if (WholeTextSelected()) return;  // typed over the whole text
    const double value = Value();
    if (value != 0) {
        const qsizetype fromEnd = text().size() - SelStart();
        setText(value < 0 ? text().mid(1) : u'-' + text());
        setCursorPosition(int(std::max<qsizetype>(0, text().size() - fromEnd)));
    }
    key = QChar();
}

void TNumEdit::ApplySeparator(QChar& key) {
    if (WholeTextSelected()) return;
    const qsizetype separator = text().indexOf(DecimalSeparator);
    if (separator >= 0) {
        setCursorPosition(int(separator + 1));
        key = QChar();
        return;
    }
    // No more than the decimals may follow the separator about to be typed.
    const int caret = SelStart();
    if (caret + FDecimals < text().size()) {
        setText(text().left(caret + FDecimals));
        setCursorPosition(caret);
    }
}

void TNumEdit::KeepDecimalPlaces(QChar& key) {
    const qsizetype separator = text().indexOf(DecimalSeparator);
    const int caret = cursorPosition();
    const bool full = separator >= 0 && text().size() - separator - 1 >= FDecimals;
    if (!full || caret <= separator || hasSelectedText()) return;
    if (caret < text().size()) {
        // The new digit takes the place of the last one.
        setText(text().chopped(1));
        setCursorPosition(caret);
    } else if (key != Backspace) {
        Refuse(key);
    }
}

// ---------------------------------------------------------------- focus and mouse

void TNumEdit::focusInEvent(QFocusEvent* e) {
    FFocusedByPress = e->reason() == Qt::MouseFocusReason;
    if (FEntered) return QLineEdit::focusInEvent(e);
    Enter();
    QLineEdit::focusInEvent(e);
    if (OnEnter) Guarded([this] { OnEnter(this); });
    selectAll();
}

void TNumEdit::Enter() {
    FEntered = true;
    setText(Notation(Value(), FDecimals, false));
}

void TNumEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Another window or a menu taking the focus does not leave the box.
    const bool away = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    if (FEntered && !away) Leave();
}

void TNumEdit::Leave() {
    if (InRange()) {
        FEntered = false;
        update();
        if (OnExit) Guarded([this] { OnExit(this); });
        return;
    }
    if (OnOutOfRange) Guarded([this] { OnOutOfRange(*this); });
    else Beep();
    selectAll();
    // Called while Qt hands the focus over: the control that was to get it
    // sees it leave again and never enters.
    setFocus(Qt::OtherFocusReason);
}

bool TNumEdit::InRange() const {
    if (MaxValue == 0 && MinValue == 0) return true;
    const double value = Value();
    return MinValue <= value && value <= MaxValue;
}

void TNumEdit::mousePressEvent(QMouseEvent* e) {
    // Qt gives the focus before it delivers the press that caused it.
    const bool focusing = std::exchange(FFocusedByPress, false);
    QLineEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && (focusing || HoldsOnlyItsZero())) selectAll();
}

// A box still at its "0" is typed over, wherever it is clicked.
bool TNumEdit::HoldsOnlyItsZero() const { return text() == Notation(0, FDecimals, false); }

// ---------------------------------------------------------------- painting

void TNumEdit::paintEvent(QPaintEvent* e) {
    if (hasFocus()) return QLineEdit::paintEvent(e);
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect area = style()
                           ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                           .marginsRemoved(textMargins())
                           .adjusted(LineEditMargin, 0, -LineEditMargin, 0);
    painter.setClipRect(area);
    // The palette's disabled group gives the grey of a disabled box.
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, int(Alignment() | Qt::AlignVCenter), DisplayText());
}
