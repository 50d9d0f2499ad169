#pragma once

// How the transaction dialogs read and show what their amount and share boxes hold: an empty box
// is 0; any other text that is no number gives no value, for the dialog to refuse.

#include "platform/db/currency.h"

#include <QString>

#include <optional>

// An amount, to four decimals rounded half to even: "1234.5", "1,234.56", "$12", "-3.25".
std::optional<Currency> ReadMoney(const QString& text);
// A share count or a ratio part: "12.345678", "-30", ".5".
std::optional<double> ReadShares(const QString& text);

// An amount as a box shows it: "1234.50", "0.1234", without grouping.
QString MoneyText(Currency amount);
// A share count as a box shows it: the shortest text that reads back as the very same count.
QString SharesText(double shares);
