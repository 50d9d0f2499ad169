#pragma once

// The transaction rows of the open taxpayer file (Buy, Sell, Split, Adjust) as the counts and the
// posts must be able to read them. A row that cannot be read, or that names no block or no single
// row, fails the caller with an unreadable-row error naming the file, the table and the row; the
// file is only read.

#include "platform/db/value.h"

#include <QDate>
#include <QLatin1StringView>

#include <cstdint>
#include <optional>

// Every row names a block of the file. A row whose Block No is Null, a fraction, out of range or no
// block's number would belong to no block and be left out of every count without a word.
void RequireRowsInBlocks();

// Every row of the security's blocks holds a number of shares: a Null, a text or a blob, which a
// sum in SQL would pass over as nothing, fails, and so does a count beyond MaxShareCount either way.
void RequireShareCounts(std::int32_t lSecID);

// The Unique ID of the one row of the table that the value names, as the transaction list gives
// it; none when no row has it. A value that is Null or no whole number, or one that several rows
// share (a table that lost its key), fails, so that no other row is changed or deleted in its place.
std::optional<std::int32_t> OneTransaction(QLatin1StringView table, const Value& vUniqueID);

// The Date of that one row, read from the row itself; an invalid date when no row has the Unique ID.
QDate TransactionDate(QLatin1StringView table, const Value& vUniqueID);
