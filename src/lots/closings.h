#pragma once

// What a block holds at the close of a day, from its rows in any order: every row dated that day or
// earlier adds its shares (a sale's are negative). Rows are any type with a day `Date` and `Shares`.

#include <QDate>

template <typename Rows> double SharesAtCloseOf(const Rows& rows, const QDate& day)
{
    double sum = 0;
    for (const auto& row : rows) {
        if (row.Date <= day) {
            sum += row.Shares;
        }
    }
    return sum;
}
