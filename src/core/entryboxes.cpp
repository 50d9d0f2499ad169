#include "core/entryboxes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {

void limitTo(QLineEdit* box, const char* pattern)
{
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(pattern)), box));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

constexpr QChar DateBlank = u'_';

bool holdsDigit(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// "1/5/2024" as "01/05/2024": the mask would otherwise put each lone digit before a blank.
QString withTwoDigitMonthAndDay(const QString& text)
{
    static const QRegularExpression date(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch parts = date.match(text);
    if (!parts.hasMatch()) {
        return text;
    }
    const QChar zero = QLatin1Char('0');
    return parts.captured(1).rightJustified(2, zero) + QLatin1Char('/')
        + parts.captured(2).rightJustified(2, zero) + QLatin1Char('/') + parts.captured(3);
}

// Digits with at most one decimal point and as many decimals as the box keeps, and the signs and
// marks a typed number may carry.
class NumberValidator : public QValidator
{
public:
    NumberValidator(QString marks, int decimals, QObject* parent)
        : QValidator(parent)
        , m_marks(std::move(marks))
        , m_decimals(decimals)
    {
    }

    State validate(QString& input, int&) const override
    {
        const qsizetype point = input.indexOf(QLatin1Char('.'));
        if (point >= 0 && input.indexOf(QLatin1Char('.'), point + 1) >= 0) {
            return Invalid;
        }
        qsizetype decimals = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isDigit() && c.unicode() < 128) {
                decimals += point >= 0 && i > point ? 1 : 0;
            } else if (c != QLatin1Char('.') && !m_marks.contains(c)) {
                return Invalid;
            }
        }
        return decimals > m_decimals ? Invalid : Acceptable;
    }

private:
    QString m_marks;
    int m_decimals;
};

// Whether a box that takes the focus this way selects what it holds, so that typing replaces it: from
// the keyboard or from the program, not from a click that places the cursor.
bool selectsOnFocus(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

} // namespace

bool LeavesWithinDialog(const QEvent* focusOut)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(focusOut)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void SelectingBox::takeFocusBack()
{
    setFocus(Qt::ActiveWindowFocusReason);
    selectAll();
}

void SelectingBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_focused = true;
    if (selectsOnFocus(event->reason()) || std::exchange(m_arrivalCutShort, false)) {
        selectOnArrival();
    }
}

void SelectingBox::focusOutEvent(QFocusEvent* event)
{
    // Another window took the focus before it arrived here.
    m_arrivalCutShort = !m_focused && event->reason() == Qt::ActiveWindowFocusReason;
    m_focused = false;
    QLineEdit::focusOutEvent(event);
}

void SelectingBox::selectOnArrival()
{
    selectAll();
}

DateBox::DateBox(QWidget* parent)
    : SelectingBox(parent)
{
    setInputMask(QStringLiteral("99/99/9999;") + DateBlank);
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
}

QString DateBox::shownText() const
{
    QString shown = displayText();
    return shown.replace(DateBlank, QLatin1Char(' '));
}

void DateBox::setShownText(const QString& text)
{
    QLineEdit::setText(withTwoDigitMonthAndDay(text));
    if (!holdsDigit(displayText())) {
        // Cleared for the next entry: what is typed lands from the first position on.
        setCursorPosition(0);
    }
}

void DateBox::selectOnArrival()
{
    if (holdsDigit(displayText())) {
        selectAll();
    } else {
        setCursorPosition(0);
    }
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    // The mask would leave a blank after a one-digit month or day and jump past the slash.
    const int at = cursorPosition();
    const QString shown = displayText();
    if (event->text() == QLatin1String("/") && !hasSelectedText() && (at == 1 || at == 4)
        && shown.at(at - 1).isDigit() && shown.at(at) == DateBlank) {
        setCursorPosition(at - 1);
        insert(QStringLiteral("0") + shown.at(at - 1));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // Past the first blank, typed digits would find no place and be lost.
    const qsizetype firstBlank = displayText().indexOf(DateBlank);
    if (!hasSelectedText() && firstBlank >= 0 && cursorPosition() > firstBlank) {
        setCursorPosition(int(firstBlank));
    }
}

MoneyBox::MoneyBox(QWidget* parent)
    : SelectingBox(parent)
{
    limitTo(this, "^-?\\$?[0-9,]*(\\.[0-9]{0,4})?$");
}

SharesBox::SharesBox(QWidget* parent)
    : SelectingBox(parent)
{
    limitTo(this, "^-?[0-9]*(\\.[0-9]{0,5})?$");
}

NumberBox::NumberBox(Kind kind, bool allowsMinus, FixedForm fixedForm, QWidget* parent)
    : SelectingBox(parent)
    , m_fixedForm(std::move(fixedForm))
{
    QString marks = kind == Kind::Money ? QStringLiteral("$, ") : QStringLiteral(", ");
    if (allowsMinus) {
        marks += kind == Kind::Money ? QStringLiteral("-()") : QStringLiteral("-");
    }
    // Money keeps 4 decimals, as the files do; the box shows 2.
    setValidator(new NumberValidator(marks, kind == Kind::Money ? 4 : 5, this));
    setAlignment(Qt::AlignRight);
    normalize();
}

void NumberBox::normalize()
{
    setText(m_fixedForm(text()));
}

void NumberBox::focusOutEvent(QFocusEvent* event)
{
    SelectingBox::focusOutEvent(event);
    normalize();
}
