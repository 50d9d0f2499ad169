#pragma once

#include "platform/ui/widgetunit.h"

#include <QLineEdit>

#include <functional>

// The entry boxes every dialog types its dates, amounts and share counts into.

// Whether a box's focus out is the user leaving it for another control of the dialog. Moving to
// another window (a message box among them), or into a list that drops down, is no leaving of a box;
// nor is the focus going back into a box after its warning, which comes as from the warning's window.
bool LeavesWithinDialog(const QEvent* focusOut);

// A line box that selects what it holds when it takes the focus that way. So it does when the focus,
// on its way here, was taken by another window (the warning about the box just left) and comes back.
class SelectingBox : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // After a warning about what the box holds: the focus is back in it with its text selected, so
    // that what the user types next replaces it. The focus comes back as from the warning's window,
    // which no dialog takes for leaving the box it was in.
    Q_INVOKABLE void takeFocusBack();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // What taking the focus from the keyboard selects.
    virtual void selectOnArrival();

private:
    bool m_focused = false;
    bool m_arrivalCutShort = false;
};

// A month/day/year date box, "__/__/____" while empty. Its text is what it shows, with blanks where
// nothing is typed ("  /  /    " while empty), so that a check names what the user sees. A month or
// day of one digit ended by "/" takes a leading zero, typed or set: 1/5/2024 fills it as 01/05/2024.
// A click never puts the cursor past the first blank, so that typed digits land.
class DateBox : public SelectingBox
{
    Q_OBJECT
    Q_PROPERTY(QString text READ shownText WRITE setShownText)

public:
    explicit DateBox(QWidget* parent = nullptr);
    QString shownText() const;
    void setShownText(const QString& text);

protected:
    // The date typed so far; in an empty box, the cursor at the first position.
    void selectOnArrival() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// An amount box ("1234.56", "-12.5", "$1,000"): it takes nothing but the characters of an amount.
class MoneyBox : public SelectingBox
{
    Q_OBJECT
public:
    explicit MoneyBox(QWidget* parent = nullptr);
};

// A share count or ratio box ("12.345", "-30", ".00001"): at most five decimals, no exponent.
class SharesBox : public SelectingBox
{
    Q_OBJECT
public:
    explicit SharesBox(QWidget* parent = nullptr);
};

// A share count (5 decimals) or an amount of money (2 shown, 4 kept) in a fixed form: takes digits,
// one decimal point and, where a negative may be typed, a minus; shows its value in that form once
// left.
class NumberBox : public SelectingBox
{
    Q_OBJECT

public:
    enum class Kind
    {
        Shares,
        Money
    };
    // The fixed form of what was typed ("0.00000", "$1,234.50").
    using FixedForm = std::function<QString(const QString& typed)>;
    NumberBox(Kind kind, bool allowsMinus, FixedForm fixedForm, QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void normalize();

    FixedForm m_fixedForm;
};
