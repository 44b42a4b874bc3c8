#pragma once
// A one-line box for numbers with a fixed count of decimals. It takes only
// the keys that can make such a number and keeps the minus sign in front.
// With the focus it shows the plain number; without it, the number
// formatted and aligned. It refuses to lose the focus while its value is
// out of its range. The text is the value's only store.

#include <QLineEdit>
#include <cstdint>
#include <functional>

class TNumEdit : public QLineEdit {
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // Left, right or centre.
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);
    int Decimals() const { return FDecimals; }
    void SetDecimals(int decimals);  // 0 to 255
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool show);
    double Value() const;
    void SetValue(double value);
    // The text shown while the box does not have the focus.
    QString DisplayText() const;

    // Both 0: no range.
    double MaxValue = 0;
    double MinValue = 0;
    // Sees every typed character first; may change it or drop it (set it
    // to 0). Enter is '\r', Esc 27, Backspace 8, Ctrl+C 3.
    std::function<void(QChar& key)> OnKeyPress;
    std::function<void(QObject* sender)> OnEnter;
    // Runs only when the value is in range; otherwise the focus stays and
    // OnOutOfRange runs, or the box beeps.
    std::function<void(QObject* sender)> OnExit;
    std::function<void(TNumEdit& sender)> OnOutOfRange;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void FilterKey(QChar& key);
    void RefuseForeignKey(QChar& key);
    void ApplyMinus(QChar& key);
    void ApplySeparator(QChar& key);
    void KeepDecimalPlaces(QChar& key);
    int SelStart() const;
    bool WholeTextSelected() const;
    void SelectAllWhenFocused();
    bool HoldsOnlyItsZero() const;

    void Enter();
    void Leave();
    bool InRange() const;

    std::uint8_t FDecimals = 2;
    bool FShowSeparator = true;
    // The box is the control its window works in: it was entered and has
    // not been left, though the window may have lost the focus meanwhile.
    bool FEntered = false;
    bool FFocusedByPress = false;
};
