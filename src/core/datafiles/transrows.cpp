/*
 * Reads and checks the transaction rows of the open taxpayer file, and words what the user can do
 * about a row that cannot be read. Every query runs as a snapshot on gdbClient. TransRowReader
 * finds its columns once, when it is built, and then converts the current row on each read(); a
 * field that cannot be converted, or a Type of no kind, fails with that row named. The Require
 * functions each run one query that looks for the first row breaking their rule and fail naming
 * it. UnreadableRowWayOut chooses its advice by the file the row is in, and for the taxpayer file
 * it looks up the row's block and security to name it.
 */
#include "core/datafiles/transrows.h"

#include "core/datafiles/db_clnt.h"
#include "core/datafiles/filenames.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

namespace T = ClientFile::Table;

// The order in which the checks look through the tables: a table earlier in this list has its
// offending row reported first.
const QLatin1StringView transactionTables[] = { T::Buy, T::Sell, T::Split, T::Adjust };

Recordset rowsOf(const SqlStatement& statement)
{
    return gdbClient.OpenRecordset(statement, dbOpenSnapshot);
}

// The table's rows of the Unique ID, positioned on the one it names; Eof when none has it.
Recordset theRowOf(QLatin1StringView table, const Value& vUniqueID)
{
    // LIMIT 2 is enough to tell one row from several. IS matches a Null :id against a Null Unique
    // ID, so a row with no key is still found and then fails when its key is read.
    Recordset rs = rowsOf(SqlStatement(
        QStringLiteral("SELECT [Unique ID], [Date] FROM [%1] WHERE [Unique ID] IS :id LIMIT 2;").arg(table),
        { { QStringLiteral("id"), vUniqueID } }));
    if (rs.Eof()) {
        return rs;
    }
    // Reads the found key so that a Null or fractional Unique ID fails with the row named, before
    // the row is used.
    rs.Fields(0).toWholeLong();
    rs.MoveNext();
    if (!rs.Eof()) {
        throw rs.Fields(0).unreadable(Err::DuplicateKey,
                                      QStringLiteral("Another row of the table has the same Unique ID."));
    }
    // Returns to the first row so that the caller reads the fields of the row that was found.
    rs.MoveFirst();
    return rs;
}

// Fails naming the block the statement stands on, which holds transactions but no purchase.
[[noreturn]] void failWithoutPurchase(Recordset& rs)
{
    const FieldRef blockNo = rs.Fields(0);
    // Reads Block No first, so that an unreadable Block No fails with its own conversion error
    // instead of the missing-purchase one.
    blockNo.toWholeLong();
    throw blockNo.unreadable(Err::RelatedRecordRequired,
                             QStringLiteral("The block holds transactions but not its purchase."));
}

// Blocks of the condition's that hold a Sell, Split or Adjust row and no Buy row.
QString withoutPurchase(const QString& condition)
{
    // The condition is put into the statement as text, and its parameters are bound by the caller.
    // LIMIT 1 because only the first such block is named.
    return QStringLiteral(
               "SELECT b.[Block No] FROM [Blocks] b WHERE %1 AND NOT EXISTS (SELECT 1 FROM [Buy] t WHERE "
               "t.[Block No] = b.[Block No]) AND (EXISTS (SELECT 1 FROM [Sell] t WHERE t.[Block No] = "
               "b.[Block No]) OR EXISTS (SELECT 1 FROM [Split] t WHERE t.[Block No] = b.[Block No]) OR "
               "EXISTS (SELECT 1 FROM [Adjust] t WHERE t.[Block No] = b.[Block No])) LIMIT 1;")
        .arg(condition);
}

} // namespace

bool IsTransactionTable(const QString& table)
{
    return std::any_of(std::begin(transactionTables), std::end(transactionTables),
                       [&](QLatin1StringView t) { return table.compare(t, Qt::CaseInsensitive) == 0; });
}

TransTable TransTableNamed(QAnyStringView table)
{
    // Compared case-sensitively; any name other than these three, including an unknown one, gives
    // Buy.
    return table == T::Sell  ? TransTable::Sell
        : table == T::Split  ? TransTable::Split
        : table == T::Adjust ? TransTable::Adjust
                             : TransTable::Buy;
}

QList<QLatin1StringView> RequiredFields(QAnyStringView table)
{
    namespace F = ClientFile::Field;
    const auto is = [&](QLatin1StringView name) {
        return QAnyStringView::compare(table, name, Qt::CaseInsensitive) == 0;
    };
    if (is(T::Buy)) {
        return { F::BlockNo, F::Date, F::Type, F::Cost, F::Shares, F::Fee, F::PrecSort };
    }
    if (is(T::Sell)) {
        return { F::BlockNo, F::Date, F::SalePrice, F::Fee, F::Shares, F::PrecSort };
    }
    if (is(T::Split)) {
        return { F::BlockNo, F::Date, F::Type, F::PreRatio, F::PostRatio, F::Shares, F::PrecSort };
    }
    if (is(T::Adjust)) {
        return { F::BlockNo, F::Date, F::Shares, F::Cost, F::PrecSort };
    }
    if (is(T::Blocks)) {
        return { F::SecID, F::Date };
    }
    return {};
}

// Sell and Adjust rows carry no Type, so no code is a known kind for them.
bool KnownTransType(TransTable table, std::int64_t type)
{
    switch (table) {
    case TransTable::Buy:
        return type == TYPE_BUY || type == TYPE_REINVEST;
    case TransTable::Split:
        return type == TYPE_SPLIT || type == TYPE_DIVIDEND;
    case TransTable::Sell:
    case TransTable::Adjust:
        break;
    }
    return false;
}

namespace {

// Indexed by int(TransTable), so its order must follow the enum's order: Buy, Adjust, Sell, Split.
const QLatin1StringView tableNames[] = { T::Buy, T::Adjust, T::Sell, T::Split };

// The statement's column of that name; -1 when it has none and the table's rows need not hold it.
int columnNamed(const Recordset& rs, QLatin1StringView name, const QList<QLatin1StringView>& required)
{
    // The column is matched by name, case-insensitively. A required name that the statement lacks
    // fails with ItemNotFound; an optional one gives -1, and read() then uses 0.
    for (int i = 0; i < rs.fieldCount(); ++i) {
        if (rs.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    if (required.contains(name)) {
        throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection ('%1').").arg(name));
    }
    return -1;
}

} // namespace

TransRowReader::TransRowReader(Recordset& rs, TransTable table)
    : m_rs(rs)
    , m_table(table)
{
    namespace F = ClientFile::Field;
    const QList<QLatin1StringView> required = RequiredFields(tableNames[int(table)]);
    m_blockNo = columnNamed(rs, F::BlockNo, required);
    // Unique ID is required of every table because it is the last key of BlockRowOrder.
    m_uniqueID = columnNamed(rs, F::UniqueID, { F::UniqueID });
    m_precSort = columnNamed(rs, F::PrecSort, required);
    m_date = columnNamed(rs, F::Date, required);
    m_shares = columnNamed(rs, F::Shares, required);
    m_type = columnNamed(rs, F::Type, required);
    m_cost = columnNamed(rs, F::Cost, required);
    m_salePrice = columnNamed(rs, F::SalePrice, required);
    m_fee = columnNamed(rs, F::Fee, required);
    m_preRatio = columnNamed(rs, F::PreRatio, required);
    m_postRatio = columnNamed(rs, F::PostRatio, required);
    // Only the table's own Type tells a kind: another table's rows have none.
    if (table != TransTable::Buy && table != TransTable::Split) {
        m_type = -1;
    }
}

TransRowValues TransRowReader::read() const
{
    // An absent column reads as a default Currency, so that a table without Cost or Fee still
    // fills the row.
    const auto money = [this](int column) {
        return column < 0 ? Currency() : m_rs.Fields(column).toCurrency();
    };
    // A ratio is bounded as a count is.
    const auto count = [this](int column) {
        return column < 0 ? 0.0 : m_rs.Fields(column).toShareCount();
    };
    TransRowValues row;
    // Block No and Date are required of all four tables, so their column indexes are never -1
    // here.
    row.BlockNo = m_rs.Fields(m_blockNo).toWholeLong();
    row.Date = m_rs.Fields(m_date).toDate();
    if (m_type >= 0) {
        const FieldRef type = m_rs.Fields(m_type);
        row.Type = type.toWholeInteger();
        // Fails naming the Type field itself. For example, a Buy with Type 11 is refused, because
        // 11 is a Split's code.
        if (!KnownTransType(m_table, row.Type)) {
            throw type.unreadable(Err::TypeMismatch, QStringLiteral("No kind of transaction has this Type."));
        }
    }
    row.Shares = count(m_shares);
    row.Cost = money(m_cost);
    row.SalePrice = money(m_salePrice);
    row.Fee = money(m_fee);
    row.PreRatio = count(m_preRatio);
    row.PostRatio = count(m_postRatio);
    // The Julian day drops any time of day, so two rows of one date compare by Prec Sort. For
    // example, a Buy with Prec Sort 10 comes before a Sell with 40 on the same day, and the table
    // and then the Unique ID break any tie.
    row.Order = { row.Date.toJulianDay(), m_rs.Fields(m_precSort).toWholeInteger(), m_table,
                  m_rs.Fields(m_uniqueID).toWholeLong() };
    return row;
}

void RequirePurchases(std::int32_t lSecID)
{
    Recordset rs = rowsOf(SqlStatement(withoutPurchase(QStringLiteral("b.[Sec ID] = :lSecID")),
                                       { { QStringLiteral("lSecID"), Value(lSecID) } }));
    // Any row returned is a block with transactions and no Buy row.
    if (!rs.Eof()) {
        failWithoutPurchase(rs);
    }
}

void FailBlockWithoutPurchase(std::int32_t lBlockNo)
{
    Recordset rs
        = rowsOf(SqlStatement(QStringLiteral("SELECT [Block No] FROM [Blocks] WHERE [Block No] = :lBlockNo;"),
                              { { QStringLiteral("lBlockNo"), Value(lBlockNo) } }));
    // A block number that no block has fails without naming a row, because there is no block row
    // to name.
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
            // The subquery excludes Null Block Nos because NOT IN against a set that holds a Null
            // is never true, so a single Blocks row with a Null number would hide every orphan
            // row.
            Recordset rs = rowsOf(
                QStringLiteral("SELECT [Unique ID], [Block No] FROM [%1] WHERE [Block No] IS NULL OR [Block "
                               "No] NOT IN (SELECT [Block No] FROM [Blocks] WHERE [Block No] IS NOT NULL) "
                               "LIMIT 1;")
                    .arg(table));
            if (!rs.Eof()) {
                const FieldRef blockNo = rs.Fields(1);
                // A Null or fractional Block No fails here with its own conversion error; a
                // readable number that no block has fails with the next line.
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
        // typeof catches Null, text and blob, which a SQL sum would pass over. BETWEEN catches a
        // number whose magnitude is beyond MaxShareCount.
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
    // The key returned is read from the found row, not taken from the value given.
    return rs.Fields(0).toWholeLong();
}

QDate TransactionDate(QLatin1StringView table, const Value& vUniqueID)
{
    Recordset rs = theRowOf(table, vUniqueID);
    // Column 1 is the Date selected by theRowOf.
    return rs.Eof() ? QDate() : rs.Fields(1).toDate();
}

namespace {

namespace F = ClientFile::Field;

bool isFileNamed(const Database& db, const QString& fileName)
{
    // Only the file name part of the open database's path is compared, in any letter case.
    return db.isOpen() && QFileInfo(db.Name()).fileName().compare(fileName, Qt::CaseInsensitive) == 0;
}

// A whole number as a row's place names it, if it is one.
std::optional<std::int32_t> placeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? std::optional<std::int32_t>(n) : std::nullopt;
}

// The kind of a transaction as its block's Transaction List names it.
QString kindOf(TransTable table, const Value& type)
{
    // A code is taken only from a Type stored as an integer. For example, a Buy with 20 reads as
    // "Reinvestment", 10 as "Buy", and a Null or a text reads as "purchase".
    const std::optional<std::int32_t> code = type.kind() == Value::Kind::Integer
        ? std::optional<std::int32_t>(std::int32_t(type.toInt64()))
        : std::nullopt;
    switch (table) {
    case TransTable::Buy:
        return code == 20 ? QStringLiteral("Reinvestment")
            : code == 10  ? QStringLiteral("Buy")
                          : QStringLiteral("purchase");
    case TransTable::Sell:
        return QStringLiteral("Sell");
    case TransTable::Adjust:
        return QStringLiteral("Adjustment");
    case TransTable::Split:
        break;
    }
    return code == 21 ? QStringLiteral("Stock Dividend")
        : code == 11  ? QStringLiteral("Stock Split")
                      : QStringLiteral("Stock Split or Dividend");
}

// "Block 03/15/2004-1 of ALPH (portfolio Growth)", as the statement's first row gives it; none when
// the row names no block of a security.
std::optional<QString> blockNamed(Recordset& rs, int blockID, int symbol, int portfolio)
{
    // The LEFT JOINs give a Null symbol when a transaction names no block or a block names no
    // security; no block is named then.
    if (rs.Eof() || rs.FieldValue(symbol).kind() != Value::Kind::Text) {
        return std::nullopt;
    }
    const QString of = QStringLiteral(" of ") + rs.FieldValue(symbol).toString()
        + QStringLiteral(" (portfolio ") + rs.FieldValue(portfolio).toStringOrEmpty() + QLatin1Char(')');
    const Value id = rs.FieldValue(blockID);
    // A Block ID that is not text, or that is blank, is described instead of shown.
    if (id.kind() != Value::Kind::Text || id.toString().trimmed().isEmpty()) {
        return QStringLiteral("the block") + of + QStringLiteral(" whose label cannot be read");
    }
    return QStringLiteral("Block ") + id.toString() + of;
}

// A LEFT JOIN, so that a block whose security is missing still yields its row for blockNamed to
// judge.
const char* const blockJoin = " LEFT JOIN [Security] s ON s.[Sec ID] = b.[Sec ID]";

QString deleteBlockWay()
{
    return QStringLiteral("select the block and delete it, with all its transactions, with Delete Block.");
}

QString blockWayOut(std::int32_t blockNo)
{
    Recordset rs = rowsOf(SqlStatement(
        QStringLiteral(
            "SELECT b.[Block ID], s.[Sec Symbol], s.[Port Name] FROM [Blocks] b%1 WHERE b.[Block No] "
            "= :b LIMIT 1;")
            .arg(QLatin1String(blockJoin)),
        { { QStringLiteral("b"), Value(blockNo) } }));
    // An empty result makes UnreadableRowWayOut fall back to Repair Files.
    const std::optional<QString> block = blockNamed(rs, 0, 1, 2);
    if (!block) {
        return {};
    }
    return QStringLiteral("The row is ") + *block + QStringLiteral(". To take it out, ") + deleteBlockWay();
}

QString transactionWayOut(TransTable table, const QString& tableName, std::int32_t uniqueID,
                          const QString& field)
{
    // Only Buy and Split have a Type column. The others select NULL in its place, so the positions
    // of the later columns stay the same.
    const bool typed = table == TransTable::Buy || table == TransTable::Split;
    Recordset rs = rowsOf(SqlStatement(
        QStringLiteral(
            "SELECT t.[Date], %1, b.[Block ID], s.[Sec Symbol], s.[Port Name] FROM [%2] t LEFT JOIN "
            "[Blocks] b ON b.[Block No] = t.[Block No]%3 WHERE t.[Unique ID] = :id LIMIT 1;")
            .arg(typed ? QStringLiteral("t.[Type]") : QStringLiteral("NULL"), tableName,
                 QLatin1String(blockJoin)),
        { { QStringLiteral("id"), Value(uniqueID) } }));
    const std::optional<QString> block = blockNamed(rs, 2, 3, 4);
    if (!block) {
        return {};
    }
    const Value date = rs.FieldValue(0);
    // The date is shown only when it is stored as a date and it is not itself the field that
    // cannot be read.
    const bool dated = date.kind() == Value::Kind::Date && field.compare(F::Date, Qt::CaseInsensitive) != 0;
    const QString kind = kindOf(table, rs.FieldValue(1));
    QString text = QStringLiteral("The row is the ") + kind
        + (dated ? QStringLiteral(" of ") + formatUsDate(date.toDate()) : QString()) + QStringLiteral(" in ")
        + *block + (dated ? QStringLiteral(". ") : QStringLiteral("; its date cannot be read. "));
    const bool modify = ModifyTransactionWrites(table, field);
    // A Buy row is its block's purchase, so to remove it the block is deleted, as RequirePurchases
    // refuses a block whose transactions stand without a purchase.
    if (table == TransTable::Buy) {
        return text
            + (modify ? QStringLiteral(
                   "Select it in the block's Transaction List and enter its values again with "
                   "Modify Transaction, or ")
                      : QStringLiteral("To take it out, "))
            + deleteBlockWay();
    }
    text += QStringLiteral("Select it in the block's Transaction List and ")
        + (modify
               ? QStringLiteral("enter its values again with Modify Transaction, or take it out with Delete "
                                "Transaction")
               : QStringLiteral("take it out with Delete Transaction"));
    // A rollback is offered only when the row's date is known, because it needs a date to roll
    // back before.
    if (dated) {
        text += QStringLiteral(", or with a Rollback of the block to a date before ")
            + formatUsDate(date.toDate());
    }
    return text + QLatin1Char('.');
}

QString repairWay()
{
    return QStringLiteral(
        "No command of the program can select this row. Repair Files on the File menu keeps "
        "every row it can still find, keeps the file as it was as a backup, and names each row "
        "it kept with a value to correct and each it could not keep.");
}

// A taxpayer file of the taxpayer folder that is not open, as a listing of every taxpayer reads it.
bool isOtherTaxpayerFile(const QString& fileName)
{
    // The name is joined to the taxpayer folder as it stands. It counts only when it is a plain
    // name of an existing file with an mdb suffix.
    const QFileInfo file(gsTaxpayerPath + fileName);
    return !fileName.isEmpty() && IsPlainFileName(fileName) && file.isFile()
        && file.suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
}

bool isReportFile(const QString& fileName)
{
    return !fileName.isEmpty()
        && QFileInfo(gsReportFile).fileName().compare(fileName, Qt::CaseInsensitive) == 0;
}

QString reportAgainWay()
{
    return QStringLiteral("The report file is written anew by every report: run the report again.");
}

} // namespace

// Notes can be rewritten for any table, Date and Shares for every table except Split, and the
// other fields by table. For example, a Sell's Fee gives true, while a Split's Pre Ratio gives
// false.
bool ModifyTransactionWrites(TransTable table, QAnyStringView field)
{
    const auto is = [&](QLatin1StringView name) {
        return QAnyStringView::compare(field, name, Qt::CaseInsensitive) == 0;
    };
    if (is(F::Notes)) {
        return true;
    }
    if (is(F::Date) || is(F::Shares)) {
        return table != TransTable::Split;
    }
    switch (table) {
    case TransTable::Buy:
        return is(F::Cost) || is(F::Fee);
    case TransTable::Sell:
        return is(F::SalePrice) || is(F::Fee);
    case TransTable::Adjust:
        return is(F::Cost);
    case TransTable::Split:
        break;
    }
    return false;
}

QString UnreadableRowWayOut(const RowPlace& place)
{
    // Only a row of the open taxpayer file can be looked up for a command. For the central file or
    // another taxpayer file the advice is Repair Files, for the report file it is to run the
    // report again, and for any other file it is empty.
    const bool taxpayerFile = isFileNamed(gdbClient, place.file);
    if (!taxpayerFile) {
        if (isFileNamed(gdbCentral, place.file) || isOtherTaxpayerFile(place.file)) {
            return repairWay();
        }
        return isReportFile(place.file) ? reportAgainWay() : QString();
    }
    QString way;
    // A row whose unreadable field is its Unique ID or Block No cannot be looked up by that key,
    // so no transaction is named for it.
    const bool namesRow = place.field.compare(F::UniqueID, Qt::CaseInsensitive) != 0
        && place.field.compare(F::BlockNo, Qt::CaseInsensitive) != 0;
    if (place.table.compare(T::Blocks, Qt::CaseInsensitive) == 0) {
        // The place holds the key as text. A key that is not a whole number leaves the way empty,
        // so the advice falls back to Repair Files.
        if (const std::optional<std::int32_t> blockNo = placeNumber(place.rowValue(F::BlockNo))) {
            way = blockWayOut(*blockNo);
        }
    } else if (IsTransactionTable(place.table) && namesRow) {
        if (const std::optional<std::int32_t> uniqueID = placeNumber(place.rowValue(F::UniqueID))) {
            way = transactionWayOut(TransTableNamed(place.table), place.table, *uniqueID, place.field);
        }
    }
    return way.isEmpty() ? repairWay() : way;
}
