/*
 * Writes holdings rows straight into the central and taxpayer files with bound SQL parameters, one
 * statement per row. Rows that get an automatic counter read it back with last_insert_rowid
 * straight after their insert. A security's ID feeds addBlock, and a block's number feeds the
 * transaction writers, so calls must follow that order: security, then block, then its
 * transactions. Each transaction writer also stores a fixed Prec Sort value chosen by table and
 * type: 10 or 20 for buys, 30 for adjustments, 40 for sales, and 50 or 60 for splits.
 */
#include "holdings.h"

#include "core/aux1.h"
#include "platform/db/currency.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlstatement.h"

namespace {

void execute(Database& db, const QString& sql, QList<QPair<QString, Value>> values)
{
    db.Execute(SqlStatement(sql, std::move(values)));
}

std::int32_t lastID(Database& db)
{
    // last_insert_rowid belongs to the connection, so this must run on the same Database straight
    // after the insert whose counter is wanted.
    Recordset rs
        = db.OpenRecordset(SqlStatement(QStringLiteral("SELECT last_insert_rowid() AS id")), dbOpenSnapshot);
    return rs.Fields(QStringLiteral("id")).toLong();
}

} // namespace

namespace Holdings {

void addCentral(Database& central, const QString& symbol, const QString& name, const QString& cusip)
{
    execute(
        central,
        QStringLiteral("INSERT INTO [Securities] ([Sec Symbol], [Sec Name], [Cusip]) VALUES (:s, :n, :c)"),
        { { QStringLiteral("s"), Value(symbol) },
          { QStringLiteral("n"), Value(name) },
          { QStringLiteral("c"), Value(cusip) } });
}

void addPortfolio(Database& taxpayer, const QString& portName, const QString& clientCode, const Value& line)
{
    execute(taxpayer,
            QStringLiteral(
                "INSERT INTO [Portfolio] ([Port Name], [2nd Line], [Client Code]) VALUES (:p, :l, :c)"),
            { { QStringLiteral("p"), Value(portName) },
              { QStringLiteral("l"), line },
              { QStringLiteral("c"), Value(clientCode) } });
}

std::int32_t addSecurity(Database& taxpayer, const QString& portName, const QString& symbol,
                         const Value& line, const Value& sellMethod)
{
    execute(
        taxpayer,
        QStringLiteral("INSERT INTO [Security] ([Sec Symbol], [Port Name], [2nd Line]) VALUES (:s, :p, :l)"),
        { { QStringLiteral("s"), Value(symbol) },
          { QStringLiteral("p"), Value(portName) },
          { QStringLiteral("l"), line } });
    // The ID is read before the sell-method insert, because a row that insert adds would change
    // last_insert_rowid.
    const std::int32_t id = lastID(taxpayer);
    // OR IGNORE skips the insert wherever the table rejects it, so no error is raised and any sell
    // method already stored for the symbol stays in place.
    execute(
        taxpayer,
        QStringLiteral("INSERT OR IGNORE INTO [Sell Method] ([Sec Symbol], [Sell Method]) VALUES (:s, :m)"),
        { { QStringLiteral("s"), Value(symbol) }, { QStringLiteral("m"), sellMethod } });
    return id;
}

std::int32_t addBlock(Database& taxpayer, std::int32_t secID, const QDate& date, int number)
{
    execute(taxpayer,
            QStringLiteral("INSERT INTO [Blocks] ([Sec ID], [Block ID], [Date]) VALUES (:s, :b, :d)"),
            { { QStringLiteral("s"), Value(secID) },
              { QStringLiteral("b"), Value(formatUsDate(date) + QLatin1Char('-') + QString::number(number)) },
              { QStringLiteral("d"), Value(date) } });
    // Gives the block's counter, not its label; the transaction writers take this counter as
    // blockNo.
    return lastID(taxpayer);
}

void addBuy(Database& taxpayer, std::int32_t blockNo, const QDate& date, int type, double cost, double shares,
            double fee, const QString& notes)
{
    execute(taxpayer,
            QStringLiteral("INSERT INTO [Buy] ([Block No], [Date], [Type], [Cost], [Shares], [Fee], [Notes], "
                           "[Prec Sort]) VALUES (:b, :d, :t, :c, :s, :f, :n, :p)"),
            { { QStringLiteral("b"), Value(blockNo) },
              { QStringLiteral("d"), Value(date) },
              { QStringLiteral("t"), Value(type) },
              { QStringLiteral("c"), Value(CCur(cost)) },
              { QStringLiteral("s"), Value(shares) },
              { QStringLiteral("f"), Value(CCur(fee)) },
              { QStringLiteral("n"), Value(notes) },
              { QStringLiteral("p"), Value(type == 10 ? 10 : 20) } });
}

void addSell(Database& taxpayer, std::int32_t blockNo, const QDate& date, double price, double shares,
             double fee, const QString& notes)
{
    execute(taxpayer,
            QStringLiteral("INSERT INTO [Sell] ([Block No], [Date], [Sale Price], [Shares], [Fee], [Notes], "
                           "[Prec Sort]) VALUES (:b, :d, :c, :s, :f, :n, 40)"),
            { { QStringLiteral("b"), Value(blockNo) },
              { QStringLiteral("d"), Value(date) },
              { QStringLiteral("c"), Value(CCur(price)) },
              { QStringLiteral("s"), Value(shares) },
              { QStringLiteral("f"), Value(CCur(fee)) },
              { QStringLiteral("n"), Value(notes) } });
}

void addSplit(Database& taxpayer, std::int32_t blockNo, const QDate& date, int type, double pre, double post,
              double shares, const QString& notes)
{
    execute(taxpayer,
            QStringLiteral(
                "INSERT INTO [Split] ([Block No], [Date], [Type], [Pre Ratio], [Post Ratio], [Shares], "
                "[Notes], [Prec Sort]) VALUES (:b, :d, :t, :r, :o, :s, :n, :p)"),
            { { QStringLiteral("b"), Value(blockNo) },
              { QStringLiteral("d"), Value(date) },
              { QStringLiteral("t"), Value(type) },
              { QStringLiteral("r"), Value(pre) },
              { QStringLiteral("o"), Value(post) },
              { QStringLiteral("s"), Value(shares) },
              { QStringLiteral("n"), Value(notes) },
              { QStringLiteral("p"), Value(type == 11 ? 60 : 50) } });
}

void addAdjust(Database& taxpayer, std::int32_t blockNo, const QDate& date, double cost, double shares,
               const QString& notes)
{
    execute(
        taxpayer,
        QStringLiteral("INSERT INTO [Adjust] ([Block No], [Date], [Cost], [Shares], [Notes], [Prec Sort]) "
                       "VALUES (:b, :d, :c, :s, :n, 30)"),
        { { QStringLiteral("b"), Value(blockNo) },
          { QStringLiteral("d"), Value(date) },
          { QStringLiteral("c"), Value(CCur(cost)) },
          { QStringLiteral("s"), Value(shares) },
          { QStringLiteral("n"), Value(notes) } });
}

void addSecurityWithEveryKind(Database& taxpayer, const QString& portName, const QString& symbol)
{
    // Builds one block dated 2 January 2004. It has a buy of 100 shares for 1000, a sale of 10
    // shares at 50 with the shares stored negative, a split of 1 to 2 on the 90 shares left, and
    // an adjustment of cost 1 with no shares. The security gets sell method 1.
    const std::int32_t secID = addSecurity(taxpayer, portName, symbol, Value(" "), Value(1));
    const std::int32_t block = addBlock(taxpayer, secID, QDate(2004, 1, 2), 1);
    addBuy(taxpayer, block, QDate(2004, 1, 2), 10, 1000, 100, 0);
    addSell(taxpayer, block, QDate(2005, 1, 2), 50, -10, 0);
    addSplit(taxpayer, block, QDate(2005, 2, 2), 11, 1, 2, 90);
    addAdjust(taxpayer, block, QDate(2005, 3, 2), 1, 0);
}

std::int32_t overwrite(Database& taxpayer, const QString& table, const QString& field, const QString& stored,
                       std::int32_t blockNo)
{
    // Foreign keys are switched off so that the update can store a value the relations would
    // reject, and they are switched back on afterwards.
    execute(taxpayer, QStringLiteral("PRAGMA foreign_keys=OFF"), {});
    // stored is pasted into the SQL as text, so it must be a SQL literal or expression such as
    // NULL or 'x', not a bound value.
    execute(taxpayer,
            QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [Block No] = :b").arg(table, field, stored),
            { { QStringLiteral("b"), Value(blockNo) } });
    execute(taxpayer, QStringLiteral("PRAGMA foreign_keys=ON"), {});
    // Picks the lowest Unique ID among the block's rows in that table.
    Recordset rs = taxpayer.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT min([Unique ID]) FROM [%1] WHERE [Block No] = :b").arg(table),
                     { { QStringLiteral("b"), Value(blockNo) } }),
        dbOpenSnapshot);
    return rs.Fields(0).toLong();
}

} // namespace Holdings
