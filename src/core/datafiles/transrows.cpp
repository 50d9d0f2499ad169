#include "core/datafiles/transrows.h"

#include "core/datafiles/filenames.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"

namespace {

namespace T = ClientFile::Table;

const QLatin1StringView transactionTables[] = { T::Buy, T::Sell, T::Split, T::Adjust };

Recordset rowsOf(const SqlStatement& statement)
{
    return gdbClient.OpenRecordset(statement, dbOpenSnapshot);
}

// The table's rows of the Unique ID, positioned on the one it names; Eof when none has it.
Recordset theRowOf(QLatin1StringView table, const Value& vUniqueID)
{
    Recordset rs = rowsOf(SqlStatement(
        QStringLiteral("SELECT [Unique ID], [Date] FROM [%1] WHERE [Unique ID] IS :id LIMIT 2;").arg(table),
        { { QStringLiteral("id"), vUniqueID } }));
    if (rs.Eof()) {
        return rs;
    }
    rs.Fields(0).toWholeLong();
    rs.MoveNext();
    if (!rs.Eof()) {
        throw rs.Fields(0).unreadable(Err::DuplicateKey,
                                      QStringLiteral("Another row of the table has the same Unique ID."));
    }
    rs.MoveFirst();
    return rs;
}

// Fails naming the block the statement stands on, which holds transactions but no purchase.
[[noreturn]] void failWithoutPurchase(Recordset& rs)
{
    const FieldRef blockNo = rs.Fields(0);
    blockNo.toWholeLong();
    throw blockNo.unreadable(Err::RelatedRecordRequired,
                             QStringLiteral("The block holds transactions but not its purchase."));
}

// Blocks of the condition's that hold a Sell, Split or Adjust row and no Buy row.
QString withoutPurchase(const QString& condition)
{
    return QStringLiteral(
               "SELECT b.[Block No] FROM [Blocks] b WHERE %1 AND NOT EXISTS (SELECT 1 FROM [Buy] t WHERE "
               "t.[Block No] = b.[Block No]) AND (EXISTS (SELECT 1 FROM [Sell] t WHERE t.[Block No] = "
               "b.[Block No]) OR EXISTS (SELECT 1 FROM [Split] t WHERE t.[Block No] = b.[Block No]) OR "
               "EXISTS (SELECT 1 FROM [Adjust] t WHERE t.[Block No] = b.[Block No])) LIMIT 1;")
        .arg(condition);
}

} // namespace

TransTable TransTableNamed(QAnyStringView table)
{
    return table == T::Sell  ? TransTable::Sell
        : table == T::Split  ? TransTable::Split
        : table == T::Adjust ? TransTable::Adjust
                             : TransTable::Buy;
}

void RequirePurchases(std::int32_t lSecID)
{
    Recordset rs = rowsOf(SqlStatement(withoutPurchase(QStringLiteral("b.[Sec ID] = :lSecID")),
                                       { { QStringLiteral("lSecID"), Value(lSecID) } }));
    if (!rs.Eof()) {
        failWithoutPurchase(rs);
    }
}

void FailBlockWithoutPurchase(std::int32_t lBlockNo)
{
    Recordset rs
        = rowsOf(SqlStatement(QStringLiteral("SELECT [Block No] FROM [Blocks] WHERE [Block No] = :lBlockNo;"),
                              { { QStringLiteral("lBlockNo"), Value(lBlockNo) } }));
    if (rs.Eof()) {
        throwError(Err::RelatedRecordRequired, QStringLiteral("No block has this Block No."));
    }
    failWithoutPurchase(rs);
}

void RequireRowsInBlocks()
{
    // The file's relations keep the program's own writes from leaving such a row, so the whole file
    // is looked through again only once something else has written it.
    gdbClient.CheckOnce(QStringLiteral("rows in blocks"), [] {
        for (QLatin1StringView table : transactionTables) {
            Recordset rs = rowsOf(
                QStringLiteral("SELECT [Unique ID], [Block No] FROM [%1] WHERE [Block No] IS NULL OR [Block "
                               "No] NOT IN (SELECT [Block No] FROM [Blocks] WHERE [Block No] IS NOT NULL) "
                               "LIMIT 1;")
                    .arg(table));
            if (!rs.Eof()) {
                const FieldRef blockNo = rs.Fields(1);
                blockNo.toWholeLong();
                throw blockNo.unreadable(Err::RelatedRecordRequired,
                                         QStringLiteral("No block has this Block No."));
            }
        }
    });
}

void RequireShareCounts(std::int32_t lSecID)
{
    for (QLatin1StringView table : transactionTables) {
        Recordset rs = rowsOf(SqlStatement(
            QStringLiteral(
                "SELECT t.[Unique ID], t.[Shares] FROM [Blocks] b INNER JOIN [%1] t ON t.[Block No] = "
                "b.[Block No] WHERE b.[Sec ID] = :lSecID AND (typeof(t.[Shares]) NOT IN ('integer', "
                "'real') OR t.[Shares] NOT BETWEEN -:max AND :max) LIMIT 1;")
                .arg(table),
            { { QStringLiteral("lSecID"), Value(lSecID) },
              { QStringLiteral("max"), Value(MaxShareCount) } }));
        if (!rs.Eof()) {
            const FieldRef shares = rs.Fields(1);
            // A count out of range fails here; a text that reads as a number is still none to the sum.
            shares.toShareCount();
            throw shares.unreadable(Err::TypeMismatch, engineErrorText(Err::TypeMismatch));
        }
    }
}

std::optional<std::int32_t> OneTransaction(QLatin1StringView table, const Value& vUniqueID)
{
    Recordset rs = theRowOf(table, vUniqueID);
    if (rs.Eof()) {
        return std::nullopt;
    }
    return rs.Fields(0).toWholeLong();
}

QDate TransactionDate(QLatin1StringView table, const Value& vUniqueID)
{
    Recordset rs = theRowOf(table, vUniqueID);
    return rs.Eof() ? QDate() : rs.Fields(1).toDate();
}
