#pragma once

// Holdings put in place by code, as the program stores them: a portfolio's securities with their
// sell methods, blocks and the four kinds of transaction rows, in a taxpayer file; a security's row
// in the central file. Each writer takes the open file to write to and returns the new row's counter
// where it has one.

#include "platform/db/database.h"
#include "platform/db/value.h"

#include <QDate>
#include <QString>

#include <cstdint>

namespace Holdings {

// Central file.
void addCentral(Database& central, const QString& symbol, const QString& name, const QString& cusip);

// Taxpayer file.
void addPortfolio(Database& taxpayer, const QString& portName, const QString& clientCode,
                  const Value& line = Value(" "));
// The security's sell method row comes with it when the symbol has none.
std::int32_t addSecurity(Database& taxpayer, const QString& portName, const QString& symbol,
                         const Value& line = Value(" "), const Value& sellMethod = Value(255));
// A block labelled "mm/dd/yyyy-number".
std::int32_t addBlock(Database& taxpayer, std::int32_t secID, const QDate& date, int number);
// The transaction tables; types 10 buy, 20 reinvestment, 11 split, 21 dividend.
void addBuy(Database& taxpayer, std::int32_t blockNo, const QDate& date, int type, double cost, double shares,
            double fee, const QString& notes = QString());
void addSell(Database& taxpayer, std::int32_t blockNo, const QDate& date, double price, double shares,
             double fee, const QString& notes = QString());
void addSplit(Database& taxpayer, std::int32_t blockNo, const QDate& date, int type, double pre, double post,
              double shares, const QString& notes = QString());
void addAdjust(Database& taxpayer, std::int32_t blockNo, const QDate& date, double cost, double shares,
               const QString& notes = QString());

// A security of the portfolio with one block and one row in each transaction table.
void addSecurityWithEveryKind(Database& taxpayer, const QString& portName, const QString& symbol);

// Damage no window makes: the SQL value written over a field of the table's rows in the block, with
// the file's relations off as an outside tool might have them. Gives the Unique ID of the first row.
std::int32_t overwrite(Database& taxpayer, const QString& table, const QString& field, const QString& stored,
                       std::int32_t blockNo);

} // namespace Holdings
