#pragma once

// The transaction listing: every transaction of the taxpayer, the open portfolio or the selected
// security dated within a range, by portfolio and security.

#include "core/datafiles/transrows.h"
#include "platform/db/database.h"
#include "platform/db/value.h"

#include <QHash>
#include <QJsonArray>
#include <QList>

#include <QDate>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// True when both texts are dates and the ending date is later than the beginning date; otherwise
// the user has been told why not.
bool VerifyDatesTL(const QString& sBegDate, const QString& sEndDate);
// From the option dialog's View (0) and Print (1); iScope 0 taxpayer, 1 portfolio, 2 security.
void RunTransListRpt(std::int16_t iScope, const QString& sBegDate, const QString& sEndDate,
                     std::int16_t iDestination);
// Fills TL Info, TL Port, TL Sec, TL Trans and Usage for the filters ("*" for all); True once
// committed. A range that ends before it begins is refused before anything is written, and a row
// that cannot be read fails the whole fill.
bool CalcTransListRpt(const QString& sPortFilter, const QString& sSymbolFilter, const QDate& dtBegin,
                      const QDate& dtEnd);

// The TL Trans rows of a fill, written a batch at a time: one statement for many rows keeps the
// listing of a large taxpayer quick. A security's rows are listed by day: each row is written with
// its day alone, in the one order of a block's rows (BlockRowOrder), so that a day's rows of each
// block come as every other reader of them takes them.
class TLTransRows
{
public:
    explicit TLTransRows(Database& db);
    void add(const BlockRowOrder& order, std::int32_t lSecID, const QDate& day, const QString& text,
             double shares, Currency cost, Currency fee);
    // Writes the rows not yet written; called once a security's rows are all added.
    void flush();

private:
    void insert(const QJsonArray& batch);

    Database& m_db;
    std::vector<std::pair<BlockRowOrder, QJsonArray>> m_rows;
};

// A security's rows of one transaction table by block, each read as every reader of a block's rows
// reads it (TransRowReader).
using TLRowsByBlock = QHash<std::int32_t, QList<TransRowValues>>;

// The row writers: each adds a TL Trans row for each of its rows dated within the range and
// returns how many it added, or -1 after reporting an error. The buys are read per security; the
// sales, splits and adjustments of each block come from its security's rows, read once.
long CalcTLBuys(TLTransRows& rsTrans, std::int32_t lSecID, const QDate& dtBegin, const QDate& dtEnd);
long CalcTLSells(TLTransRows& rsTrans, const TLRowsByBlock& sells, std::int32_t lSecID, std::int32_t lBlockNo,
                 const QDate& dtBegin, const QDate& dtEnd);
long CalcTLSplits(TLTransRows& rsTrans, const TLRowsByBlock& splits, std::int32_t lSecID,
                  std::int32_t lBlockNo, const QDate& dtBegin, const QDate& dtEnd);
long CalcTLAdjusts(TLTransRows& rsTrans, const TLRowsByBlock& adjusts, std::int32_t lSecID,
                   std::int32_t lBlockNo, const QDate& dtBegin, const QDate& dtEnd);
