#pragma once

// The statements the program builds on the fly. Each returns the SQL text with the values it
// compares bound as parameters, so no value ever becomes part of the text. Table names passed in
// are the program's own ("Buy", a report table), never the user's.

#include "platform/db/sqlstatement.h"
#include "platform/db/value.h"

#include <QDate>
#include <QString>

#include <cstdint>

// Empties a table of the report scratch file.
SqlStatement Query_ClearTable(const QString& sTable);
// One Blocks row; the number may come as any value with a text form ("12" or 12).
SqlStatement Query_DeleteBlock(const Value& vBlockNo);
SqlStatement Query_DeleteTrans(const QString& sTable, std::int32_t lUniqueID);
// A security's blocks, by the day of their date (a time of day a stored date may hold changes nothing),
// then by label as text (so "-10" before "-2" on one day): oldest first, the order FIFO takes them in.
SqlStatement Query_GetBlocksInSec(std::int32_t lSecID);
// The blocks dated on that day, whatever time of day a stored date holds, by label as text.
SqlStatement Query_GetBlocksInSecWithDate(std::int32_t lSecID, const QDate& dtDate);
// The taxpayer file's Client row of a code.
SqlStatement Query_GetClient(const QString& sClientCode);
// The central file's Clients row of a code.
SqlStatement Query_GetClientCDB(const QString& sClientCode);
// Every Clients row by name (0), sort name (1) or code (2). Another order is refused with a message,
// and the statement then fails when run.
SqlStatement Query_GetClientsCDB(std::int16_t iOrder);
// The Portfolio row of a name (letter case aside); "*" gives every portfolio.
SqlStatement Query_GetPort(const QString& sPortName);
SqlStatement Query_GetTransaction(const QString& sTable, const Value& vUniqueID);
// Deletes a block's rows of a table dated after the day, and of one Type unless 99: a row of the day
// itself stays, whatever time of day its stored date holds. The dates compare as text, so the caller
// has read every date first (Query_RollBackRows): a text that is no date might go too.
SqlStatement Query_RollBack(const QString& sTable, std::int16_t iType, std::int32_t lBlockNo,
                            const QDate& dtDate);
// The Unique ID and Date of every row of the block that Query_RollBack looks at, whatever its date: the
// caller reads each date, which tells the rows it deletes.
SqlStatement Query_RollBackRows(const QString& sTable, std::int16_t iType, std::int32_t lBlockNo);
// Block No, Date, Type and the ratio of every split (11) and dividend (21) row of the security's blocks,
// in no particular order, with the Unique ID that names a row that cannot be read.
SqlStatement Query_SplitDivsInSec(std::int32_t lSecID);
// Symbol, optional line and Sec ID of one portfolio's securities, by symbol.
SqlStatement Query_SecsInPort(const QString& sPortName);
// A block's transactions of one kind (1 Buy ... 6 Adjustment) or all (0), in BlockRowOrder: by the
// day (whatever time of day a stored date holds), Prec Sort, the table (Buy, Adjust, Sell, Split) and
// the order they were entered in. All of them takes in too the Buy and Split rows whose Type is none
// of their table's kinds, so that the user can select them: their Transaction text is one of these.
inline constexpr char UNREADABLE_TYPE_PURCHASE[] = "Purchase (type unreadable)";
inline constexpr char UNREADABLE_TYPE_SPLIT[] = "Split or Dividend (type unreadable)";
SqlStatement Query_TransInBlock(std::int32_t lBlockNo, std::int16_t iKind);
// The securities of one portfolio (vPortName) or one symbol (vSecSymbol), or of every one where the
// value is Null, matched exactly:
// every transaction of their blocks, of whatever Type, with its Block No first, the columns of
// Query_TransInBlock but the notes, and a Buy's or Split's Type and a Split's ratios (what
// TransRowReader reads), in no particular order, one statement per table, so that a row that cannot
// be read is known by its table;
QList<SqlStatement> Query_TransInScope(const Value& vPortName, const Value& vSecSymbol);
// their blocks, by Sec ID, then as Query_GetBlocksInSec orders a security's.
SqlStatement Query_BlocksInScope(const Value& vPortName, const Value& vSecSymbol);
