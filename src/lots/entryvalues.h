#pragma once

// How the transaction dialogs read and show what their amount and share boxes hold: an empty box
// is 0; any other text that is no number gives no value, for the dialog to refuse.

#include "platform/db/currency.h"

#include <QString>

#include <optional>

// An amount, to four decimals rounded half to even: "1234.5", "1,234.56", "$12", "-3.25". No value
// beyond MaxEntryMoney.
std::optional<Currency> ReadMoney(const QString& text);
// The refusal of an amount beyond MaxEntryMoney in the box of that name, or none for any other
// text: "The Fee can not be more than 999,999,999,999.99. Please re-enter the Fee".
std::optional<QString> MoneyRangeRefusal(const QString& text, const QString& box);

// A share count or a ratio part, in the boxes' form: digits with at most five decimals and no
// exponent, "12.34567", "-30", ".5". No value beyond MaxShareCount either way: a count of thirteen
// whole digits gives none, and "999999999999.99999" gives MaxShareCount.
std::optional<double> ReadShares(const QString& text);
// The refusal of a count beyond MaxShareCount in the box of that name, or none for any other text:
// "The Number of Shares can not be more than 999,999,999,999.99999. Please re-enter the Number of
// Shares".
std::optional<QString> SharesRangeRefusal(const QString& text, const QString& box);

// An amount as a box shows it: "1234.50", "0.1234", without grouping.
QString MoneyText(Currency amount);
// A share count as a box shows it: the shortest text without exponent that reads back as the very
// same count.
QString SharesText(double shares);
