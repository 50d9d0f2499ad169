/*
 * Turns the text of amount and share boxes into values, and values back into box text. ReadMoney
 * and ReadShares give a value, or none for text they refuse. A caller that got none asks
 * MoneyRangeRefusal or SharesRangeRefusal whether the cause was range, and uses its own
 * not-a-number message when they give none. Money text that Currency::fromString cannot parse is
 * judged by beyondRangeNegative. Share text is judged by sharesForm, which checks its form by
 * pattern before any conversion to double.
 */
#include "lots/entryvalues.h"

#include "platform/db/recordset.h"
#include "sales/salemath.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// For an amount too long for Currency to read: its sign, when it is digits beyond the range.
std::optional<bool> beyondRangeNegative(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        // Drops currency signs, grouping, parentheses, signs and spaces, leaving digits and the
        // point to match.
        if (!QStringLiteral("$,()+- ").contains(c)) {
            digits += c;
        }
    }
    // Leading zeros are not captured, so "0000000000001.5" has one whole digit and is not beyond
    // range.
    static const QRegularExpression plain(QStringLiteral("^0*([0-9]*)(\\.[0-9]*)?$"));
    const QRegularExpressionMatch m = plain.match(digits);
    // Thirteen whole digits are past 999,999,999,999.99 whatever the decimals.
    if (!m.hasMatch() || m.capturedLength(1) <= 12) {
        return std::nullopt;
    }
    const QString t = text.trimmed();
    // Negative when the text has a minus or starts with '(' but not both. For example,
    // "-1234567890123" and "(1234567890123)" both give true.
    return t.contains(QLatin1Char('-')) != t.startsWith(QLatin1Char('('));
}

} // namespace

std::optional<Currency> ReadMoney(const QString& text)
{
    // An empty or blank box reads as 0, not as none.
    if (text.trimmed().isEmpty()) {
        return Currency();
    }
    const std::optional<Currency> amount = Currency::fromString(text);
    // An amount that parses but lies beyond the entry range gives none, just like text that does
    // not parse.
    if (amount && !IsEntryMoney(*amount)) {
        return std::nullopt;
    }
    return amount;
}

std::optional<QString> MoneyRangeRefusal(const QString& text, const QString& box)
{
    std::optional<bool> negative;
    // An amount that parses takes its sign from its value. Otherwise the raw digits are checked
    // for length.
    if (const std::optional<Currency> amount = Currency::fromString(text)) {
        if (!IsEntryMoney(*amount)) {
            negative = *amount < Currency();
        }
    } else {
        negative = beyondRangeNegative(text);
    }
    if (!negative) {
        return std::nullopt;
    }
    return QStringLiteral("The ") + box
        + (*negative ? QStringLiteral(" can not be less than -") : QStringLiteral(" can not be more than "))
        + MaxEntryMoney.format(2, true) + QStringLiteral(". Please re-enter the ") + box;
}

namespace {

// A share count or ratio part in the boxes' form, and whether its magnitude reaches 1,000,000,000,000.
struct SharesForm
{
    bool beyond = false;
    bool negative = false;
};

std::optional<SharesForm> sharesForm(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]*(\\.[0-9]{0,5})?$"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    const QString t = text.trimmed();
    // A lone point or sign is no number.
    if (!number.match(t).hasMatch() || !t.contains(digit)) {
        return std::nullopt;
    }
    // The bound is judged on the text, not on the double, so rounding toward 1e12 cannot change
    // the verdict. Only a leading '-' makes it negative; a leading '+' does not.
    return SharesForm { SharesTextBeyondBound(t), t.startsWith(QLatin1Char('-')) };
}

} // namespace

std::optional<double> ReadShares(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0.0;
    }
    const std::optional<SharesForm> form = sharesForm(t);
    if (!form || form->beyond) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    // 999999999999.99999 as typed is within the bound, though its nearest double is 1e12.
    return std::clamp(value, -MaxShareCount, MaxShareCount);
}

std::optional<QString> SharesRangeRefusal(const QString& text, const QString& box)
{
    const std::optional<SharesForm> form = sharesForm(text);
    // Text that is no number, or a number within the bound, gives no refusal.
    if (!form || !form->beyond) {
        return std::nullopt;
    }
    return SharesBeyondBoundText(box, form->negative);
}

QString MoneyText(Currency amount)
{
    QString text = amount.toString();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        return text + QStringLiteral(".00");
    }
    // Pads to at least two decimals: "12.5" becomes "12.50", while "0.1234" is kept as it is.
    while (text.size() - dot - 1 < 2) {
        text += QLatin1Char('0');
    }
    return text;
}

QString SharesText(double shares)
{
    return QString::number(shares, 'f', QLocale::FloatingPointShortest);
}
