#pragma once

// The row writers of the report scratch file's basis tables, and what a fill reports once its
// transaction has ended. Each writer adds one row to a table its fill keeps open for the whole
// fill, and begins no transaction: the fill's transaction encloses it. True when the row is saved;
// after an error of the database engine False, and the fill stops.

#include "platform/db/appender.h"
#include "platform/db/currency.h"
#include "platform/db/lqerror.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What a fill has to tell the user: its notices, and the first error of the database engine with
// the name of the procedure that met it. They are kept while the fill's transaction is open, so
// that the user answers no box then, and shown once it has been committed or rolled back.
class FillReport
{
public:
    // The error exit of a fill's procedures: keeps the first error and gives False.
    bool Error(const LqError& error, const char* location);
    void Notice(const QString& prompt, int style, const QString& title);
    bool HasError() const { return m_error.has_value(); }
    // Shows the notices in turn, then hands the error to the error handler, which ends the program
    // when the error is fatal. Nothing is kept afterwards.
    void Show();

private:
    struct Box
    {
        QString prompt;
        int style;
        QString title;
    };
    QList<Box> m_notices;
    std::optional<LqError> m_error;
    const char* m_location = "";
};

// A table of the scratch report file that a fill writes, open for the whole fill, and the report
// its writers' errors go to.
struct ReportTable
{
    TableAppender Rows;
    FillReport* Report = nullptr;

    void Close() { Rows.Close(); }
};

// The fields each writer fills, in the order its values come: open the table's appender with them.
QStringList BABlockFields();
QStringList BATransFields();
QStringList SchedDFields();

// A block or an average-cost pool. Its counter, the block number its rows carry, is the
// appender's LastModified afterwards.
bool AddBABlock(ReportTable& rs, const QString& sSymbol, const QString& sPortName, const QString& sBlockID,
                const QDate& dtAcqrd);
// A replayed transaction or a pool row. The basis per share is stored as money, rounded half to
// even at 4 decimals.
bool AddBATrans(ReportTable& rs, std::int32_t lBlockNo, std::int32_t lTransNo, const QString& sTransaction,
                const QDate& dtDate, const QDate& dtAcqrd, double dShares, double dTotalShares,
                Currency cSalePrice, Currency cCost, Currency cTotalCost, Currency cFee,
                double dBasisPerShare);
// A Schedule D line; iLongTerm is -1 for a long-term sale, 0 for a short-term one.
bool AddSchedD(ReportTable& rs, const QDate& dtAcqrd, const QDate& dtSold, double dShares,
               const QString& sSymbol, Currency cSalePrice, Currency cCost, Currency cGainLoss,
               std::int16_t iLongTerm);
