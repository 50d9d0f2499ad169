#pragma once

// The transaction listing: every transaction of the taxpayer, the open portfolio or the selected
// security dated within a range, by portfolio and security.

#include "platform/db/recordset.h"

#include <QDate>
#include <QString>

#include <cstdint>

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

// The row writers: each adds a TL Trans row for each of its rows dated within the range and
// returns how many it added, or -1 after reporting an error.
long CalcTLBuys(Recordset& rsTrans, std::int32_t lSecID, const QDate& dtBegin, const QDate& dtEnd);
long CalcTLSells(Recordset& rsTrans, std::int32_t lSecID, std::int32_t lBlockNo, const QDate& dtBegin,
                 const QDate& dtEnd);
long CalcTLSplits(Recordset& rsTrans, std::int32_t lSecID, std::int32_t lBlockNo, const QDate& dtBegin,
                  const QDate& dtEnd);
long CalcTLAdjusts(Recordset& rsTrans, std::int32_t lSecID, std::int32_t lBlockNo, const QDate& dtBegin,
                   const QDate& dtEnd);
