#include "lots/db_trans.h"

#include "core/datafiles/db_clnt.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/datafiles/transrows.h"
#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "lots/blockrules.h"
#include "lots/missingsplits.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <QSet>

#include <functional>

namespace F = ClientFile::Field;
namespace T = ClientFile::Table;

namespace {

// A same-date question: the first line, the date, ".", a line feed and the second line.
struct SameDateText
{
    const char* first;
    const char* second;
    const char* title;
};

const SameDateText PurchaseExists { "There is already a Purchase of Shares in this Security on ",
                                    "Do you still want to add this transaction?",
                                    "Purchase with same date exists" };
const SameDateText AdjustmentExists { "There is already an Adjustment in this block for ",
                                      "Do you still want to add this Adjustment?",
                                      "Adjustment with same Date exists" };
const SameDateText SaleExists { "There is already a Sale in this block on ",
                                "Do you still want to add this Sale?", "Sale with same Date exists" };
const SameDateText SplitExists { "There is already a Stock Split(or Stock Dividend) on ",
                                 "Do you still want to add this Stock Split?",
                                 "Stock Split with same Date exists" };
const SameDateText DividendExists { "There is already a Stock Dividend(or Stock Split) on ",
                                    "Do you still want to add this Stock Dividend?",
                                    "Stock Dividend with same Date exists" };
const SameDateText PurchaseMoved {
    "There is already a Purchase (or Reinvestment) of Shares in this Security on ",
    "Do you still want to modify this transaction?", "Purchase with same date exists"
};

constexpr int SameDateStyle = vbYesNo + vbQuestion + vbDefaultButton1;

QString questionText(const SameDateText& q, const QDate& dtDate)
{
    return QLatin1String(q.first) + formatUsDate(dtDate) + QStringLiteral(".\n") + QLatin1String(q.second);
}

Recordset openQuery(const QString& name, const QString& parameter, std::int32_t value)
{
    QueryDef qd = gdbClient.QueryDefs(name);
    qd.setParameter(parameter, Value(value));
    return qd.OpenRecordset(dbOpenDynaset);
}

Recordset buysInSecurity(std::int32_t lSecID)
{
    return openQuery(QStringLiteral("Buys In Security"), QStringLiteral("lSecID"), lSecID);
}

// A row whose date cannot be read is on no day: the question is about the rows known to be on it (a
// purchase whose date is being written anew has none).
bool isOn(Recordset& rs, const QDate& day)
{
    const Value date = rs.FieldValue(rs.fieldIndex(F::Date));
    return date.kind() == Value::Kind::Date && date.toDate() == day;
}

bool typeIn(Recordset& rs, std::initializer_list<std::int16_t> types)
{
    const FieldRef type = rs.Fields(F::Type);
    return !type.isNull() && std::find(types.begin(), types.end(), type.toWholeInteger()) != types.end();
}

// True when the security has a purchase of one of the types on the day.
bool purchaseOn(std::int32_t lSecID, const QDate& day, std::initializer_list<std::int16_t> types)
{
    Recordset buys = buysInSecurity(lSecID);
    buys.FindFirst([&](Recordset& r) { return isOn(r, day) && typeIn(r, types); });
    return !buys.NoMatch();
}

// A block's rows of one table: the query a new row is added through, and the table.
struct BlockRows
{
    QString query;
    QLatin1StringView table;
};

const BlockRows AdjustsInBlock { QStringLiteral("Adjusts In Block"), T::Adjust };
const BlockRows SellsInBlock { QStringLiteral("Sells In Block"), T::Sell };
const BlockRows SplitsInBlock { QStringLiteral("Splits In Block"), T::Split };

// True when the block's rows of the table hold one on the day, at any time of it. Asked once for
// every block a sale takes from, so only the question is put to the file, through the block's index.
bool blockRowOn(const BlockRows& rows, std::int32_t lBlockNo, const QDate& day)
{
    Recordset rs = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT 1 FROM [%1] WHERE [Block No] = :lBlockNo AND [Date] >= :day AND "
                                    "[Date] < :next LIMIT 1;")
                         .arg(rows.table),
                     { { QStringLiteral("lBlockNo"), Value(lBlockNo) },
                       { QStringLiteral("day"), Value(day) },
                       { QStringLiteral("next"), Value(day.addDays(1)) } }),
        dbOpenSnapshot);
    return !rs.Eof();
}

// True while the table holds the row of that key; read in the open transaction, if any.
bool rowStored(QLatin1StringView table, QLatin1StringView key, std::int32_t id)
{
    Recordset rs = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT 1 FROM [%1] WHERE [%2] = :id LIMIT 1;").arg(table, key),
                     { { QStringLiteral("id"), Value(id) } }),
        dbOpenSnapshot);
    return !rs.Eof();
}

// The lowest free label of the day among the security's blocks, read under the write lock.
QString newBlockLabel(Recordset& blocksOfSecurity, const QDate& dtDate)
{
    QStringList taken;
    for (blocksOfSecurity.Requery(); !blocksOfSecurity.Eof(); blocksOfSecurity.MoveNext()) {
        taken << blocksOfSecurity.Fields(F::BlockID).toStringOrEmpty();
    }
    return BlockLabel(dtDate, FreeBlockNumber(dtDate, taken));
}

// The writers of one row of a block, through the block's rows of the table.
void addBlockRow(const BlockRows& rows, std::int32_t lBlockNo, const QDate& dtDate,
                 const std::function<void(Recordset&)>& fill)
{
    HourglassGuard hourglass;
    Recordset rs = openQuery(rows.query, QStringLiteral("lBlockNo"), lBlockNo);
    rs.AddNew();
    rs[F::BlockNo] = Value(lBlockNo);
    rs[F::Date] = Value(dtDate);
    fill(rs);
    rs.Update();
}

// Reads the block list again and selects the block of that Block No while the list holds it.
void reselectBlock(std::optional<std::int32_t> lBlockNo)
{
    DataSource& blocks = dcBlocks();
    blocks.Refresh();
    for (int row = 0; lBlockNo && row < blocks.RecordCount(); ++row) {
        if (blocks.cell(row, 1).toLong() == *lBlockNo) {
            blocks.setCurrentRow(row);
            break;
        }
    }
}

// A field of a stored row that a modification compares, logs and writes.
struct FieldChange
{
    QLatin1StringView field;
    const char* logName;
    Value value;
};

QString logText(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return QString();
    case Value::Kind::Date: {
        const QDateTime when = v.toDateTime();
        return when.time() == QTime(0, 0)
            ? LogText(when.date())
            : LogText(when.date()) + QLatin1Char(' ') + when.time().toString(QStringLiteral("h:mm:ss AP"));
    }
    case Value::Kind::Currency:
        return LogText(v.toCurrency());
    default:
        return LogText(v.toDouble());
    }
}

// A stored value as a modification reads it; one that cannot be read is none, and the modification
// writes the new one over it.
struct StoredValue
{
    Value value;
    bool readable = true;
};

// The stored value read through its row as what the new value is (a day, an amount, a share count);
// Null stays Null.
StoredValue storedAs(const FieldRef& stored, const Value& value)
{
    if (stored.isNull()) {
        return {};
    }
    try {
        switch (value.kind()) {
        case Value::Kind::Date:
            return { Value(stored.toDateTime()) };
        case Value::Kind::Currency:
            return { Value(stored.toCurrency()) };
        default:
            return { Value(stored.toDouble()) };
        }
    } catch (const LqError& e) {
        if (!e.isUnreadableRow()) {
            throw;
        }
        return { Value(), false };
    }
}

QString logText(const StoredValue& stored)
{
    return stored.readable ? logText(stored.value) : QLatin1String(UNREADABLE_TEXT);
}

// Stored and new values compare as what they are: a day with a day, an amount with an amount, a
// share count with a share count. A stored field without a value, or with one that cannot be read,
// differs from any new value.
bool sameValue(const StoredValue& read, const Value& value)
{
    if (!read.readable) {
        return false;
    }
    const Value& stored = read.value;
    if (stored.isNull()) {
        return value.isNull();
    }
    switch (value.kind()) {
    case Value::Kind::Date:
        // The dialog takes a day: a time of day stored with it is no change of the user's.
        return stored.toDate() == value.toDate();
    case Value::Kind::Currency:
        return stored.toCurrency() == value.toCurrency();
    default:
        return stored.toDouble() == value.toDouble();
    }
}

// The row as the modification would leave it, against the rules every post keeps for its block. A
// row that is no transaction of the security's blocks is left to the modification to find. The row
// itself is read whatever its date and count hold, which the modification writes anew, and no other
// block than the row's, lBlockNo, is read.
std::optional<BlockRefusal> modificationRefusal(QLatin1StringView table, std::int32_t lSecID,
                                                std::int32_t lUniqueID, std::int32_t lBlockNo,
                                                const QList<FieldChange>& fields)
{
    const TransTable kind = TransTableNamed(table);
    const BlockReading read
        = ReadBlockTransactions(lSecID, QDate(), { TransRowKey(kind, lUniqueID) }, QSet { lBlockNo });
    for (qsizetype i = 0; i < read.blocks.size(); ++i) {
        for (const DatedShares& row : read.transactions[i]) {
            if (row.Table != kind || row.UniqueID != lUniqueID) {
                continue;
            }
            DatedShares changed = row;
            for (const FieldChange& change : fields) {
                if (change.field == F::Date) {
                    changed.Date = change.value.toDate();
                } else if (change.field == F::Shares) {
                    changed.Shares = change.value.toDouble();
                }
            }
            return BlockChangesRefusal(QStringLiteral("modification"), read,
                                       { { read.blocks[i].BlockNo, BlockChange { { row }, { changed } } } });
        }
    }
    return std::nullopt;
}

// The new date of a modification that changes the stored one; none when it keeps it.
std::optional<QDate> newDate(Recordset& row, const QList<FieldChange>& fields)
{
    for (const FieldChange& change : fields) {
        if (change.field == F::Date
            && !sameValue(storedAs(row.Fields(F::Date), change.value), change.value)) {
            return change.value.toDate();
        }
    }
    return std::nullopt;
}

// A modification of one stored row of a table, found by its Unique ID.
struct RowModification
{
    QLatin1StringView table; // also as the change log names it
    QString sPortName;
    std::int32_t lSecID = 0;
    std::int32_t lUniqueID = 0;
    QList<FieldChange> fields;
    QString sNotes;
    // A purchase's new date re-dates and re-labels its block, once the security's same-date question
    // about purchases is answered.
    bool redatesBlock() const { return table == T::Buy; }
};

// How one attempt of a modification ended.
enum class ModifyStep
{
    Modified, // written and committed
    NotFound, // no row has the Unique ID
    Refused, // the block's rules refused the change, which kept the stored date
    RefusedNewDate, // they refused the change, which gave the row a new date
    Asked, // a question comes first
};

struct ModifyAttempt
{
    ModifyStep step = ModifyStep::Asked;
    std::optional<PostBox> box {}; // what to show, for RunLockedPost
    std::optional<PostBox> logNotice {}; // a log line cut to fit, told once the lock is let go
    std::optional<std::int32_t> redated {}; // the Block No of the purchase's block given the new date
};

// One attempt of the modification under the write lock: the row is read, checked against its block's
// rules and the same-date question, and written with its log rows and committed; or the attempt comes
// back with the box to show, nothing written.
ModifyAttempt attemptModification(WriteTransaction& post, const PostAnswers& yes, const RowModification& m)
{
    // The Unique ID names this row alone, or nothing is changed in its place.
    const bool found = OneTransaction(m.table, Value(m.lUniqueID)).has_value();
    Recordset rs = gdbClient.OpenRecordset(Query_GetTransaction(m.table, Value(m.lUniqueID)), dbOpenDynaset);
    if (found && !rs.Updatable()) {
        throw rs.Fields(F::UniqueID)
            .unreadable(Err::ReadOnlyObject,
                        QStringLiteral("The table has lost its key: its rows cannot be changed."));
    }
    if (!found) {
        return { .step = ModifyStep::NotFound };
    }
    const std::int32_t blockNo = rs.Fields(F::BlockNo).toWholeLong();
    if (const std::optional<BlockRefusal> refusal
        = modificationRefusal(m.table, m.lSecID, m.lUniqueID, blockNo, m.fields)) {
        return { .step = newDate(rs, m.fields) ? ModifyStep::RefusedNewDate : ModifyStep::Refused,
                 .box = BlockRefusalBox(*refusal) };
    }
    if (const std::optional<QDate> moved = m.redatesBlock() ? newDate(rs, m.fields) : std::nullopt) {
        if (std::optional<PostBox> question
            = SameDateQuestion(SameDateRow::MovedPurchase, m.lSecID, *moved, yes)) {
            return { .step = ModifyStep::Asked, .box = question };
        }
    }
    ModifyAttempt done { .step = ModifyStep::Modified };
    rs.Edit();
    const QDate today = Today();
    for (const FieldChange& change : m.fields) {
        const StoredValue stored = storedAs(rs.Fields(change.field), change.value);
        if (sameValue(stored, change.value)) {
            continue;
        }
        if (change.field == F::Date && m.redatesBlock()) {
            done.redated = blockNo;
            UpdateBlock(m.lSecID, *done.redated, change.value.toDate());
        }
        if (std::optional<PostBox> notice
            = LogChange(m.sPortName, m.lSecID, today,
                        ChangeDescription(m.table, m.lUniqueID, QLatin1String(change.logName),
                                          logText(stored), logText(change.value)))) {
            done.logNotice = notice;
        }
        rs[change.field] = change.value;
    }
    rs[F::Notes] = m.sNotes;
    rs.Update();
    post.Commit();
    return done;
}

// The modifiers of one table. The row, its block and its log rows are written in one database
// transaction, whose write lock is taken before the row is read and let go while the user reads a
// refusal or answers the question.
ModifyEnd modifyRow(const char* location, const RowModification& m)
{
    HourglassGuard hourglass;
    try {
        ModifyAttempt last;
        const PostEnd end
            = RunLockedPost(*gwsMain, gdbClient, [&](WriteTransaction& post, const PostAnswers& yes) {
                  last = attemptModification(post, yes, m);
                  return last.box;
              });
        switch (end) {
        case PostEnd::FileReplaced:
            return ModifyEnd::FileReplaced;
        case PostEnd::Declined:
            return ModifyEnd::NotModified;
        case PostEnd::Refused:
            // Only the block's rules refuse: the question comes back declined.
            return last.step == ModifyStep::RefusedNewDate ? ModifyEnd::RefusedNewDate : ModifyEnd::Refused;
        case PostEnd::Ran:
            break;
        }
        if (last.step == ModifyStep::NotFound) {
            TransactionNotFound(m.lUniqueID);
            ShowWhatTheFileHolds();
            return ModifyEnd::NotModified;
        }
        if (last.logNotice) {
            ShowPostBox(*last.logNotice);
        }
        // The block list shows the new label once it is stored.
        if (last.redated) {
            ShowUpdatedBlock(*last.redated);
            NoticeMissingSplitDivs(m.lSecID, *last.redated, QLatin1String(MODIFICATION_STORED));
        }
        return ModifyEnd::Modified;
    } catch (const LqError& e) {
        ErrorExit(e, location);
    }
    return ModifyEnd::NotModified;
}

} // namespace

void TransactionNotFound(std::int32_t lUniqueID)
{
    MsgBox(QStringLiteral("The transaction could not be located with Unique ID = ")
               + QString::number(lUniqueID) + QStringLiteral(". This modification can not be made. ")
               + QStringLiteral("It is suggested that you exit the Modify form and ")
               + QStringLiteral("try this modification again. If you continue to get ")
               + QStringLiteral("this error please contact Orvalle Tax Software, Inc."),
           vbOKOnly + vbCritical, QStringLiteral("Error!"));
}

QString BlockLabel(const QDate& dtDate, int number)
{
    return formatUsDate(dtDate) + QLatin1Char('-') + QString::number(number);
}

int FreeBlockNumber(const QDate& dtDate, const QStringList& takenLabels)
{
    const QSet<QString> taken(takenLabels.begin(), takenLabels.end());
    int number = 1;
    while (taken.contains(BlockLabel(dtDate, number))) {
        ++number;
    }
    return number;
}

QString RedatedBlockLabel(const QDate& dtDate, const QString& sOwnLabel, const QStringList& otherLabels)
{
    const QString day = formatUsDate(dtDate) + QLatin1Char('-');
    bool number = false;
    const int own = sOwnLabel.startsWith(day) ? sOwnLabel.mid(day.size()).toInt(&number) : 0;
    if (number && own > 0 && BlockLabel(dtDate, own) == sOwnLabel && !otherLabels.contains(sOwnLabel)) {
        return sOwnLabel;
    }
    return BlockLabel(dtDate, FreeBlockNumber(dtDate, otherLabels));
}

std::optional<PostBox> SameDateQuestion(SameDateRow row, std::int32_t lOwner, const QDate& dtDate,
                                        const PostAnswers& yes)
{
    // A question answered Yes is not put to the file again.
    const QString key
        = QStringLiteral("same date %1 %2 %3").arg(int(row)).arg(lOwner).arg(dtDate.toString(Qt::ISODate));
    if (yes.contains(key)) {
        return std::nullopt;
    }
    struct Kind
    {
        const SameDateText& text;
        bool held;
    };
    const auto kind = [&]() -> Kind {
        switch (row) {
        case SameDateRow::Purchase:
            return { PurchaseExists, purchaseOn(lOwner, dtDate, { TYPE_BUY }) };
        case SameDateRow::MovedPurchase:
            return { PurchaseMoved, purchaseOn(lOwner, dtDate, { TYPE_BUY, TYPE_REINVEST }) };
        case SameDateRow::Adjustment:
            return { AdjustmentExists, blockRowOn(AdjustsInBlock, lOwner, dtDate) };
        case SameDateRow::Sale:
            return { SaleExists, blockRowOn(SellsInBlock, lOwner, dtDate) };
        case SameDateRow::Split:
            return { SplitExists, blockRowOn(SplitsInBlock, lOwner, dtDate) };
        case SameDateRow::Dividend:
            break;
        }
        return { DividendExists, blockRowOn(SplitsInBlock, lOwner, dtDate) };
    }();
    if (!kind.held) {
        return std::nullopt;
    }
    return PostBox { questionText(kind.text, dtDate), SameDateStyle, QLatin1String(kind.text.title), key };
}

bool AddBuy(std::int32_t lSecID, QString& sBlockID, std::int16_t iType, const QDate& dtDate, Currency cCost,
            double dShares, Currency cFee, const QString& sNotes)
{
    HourglassGuard hourglass;
    try {
        bool added = false;
        bool removed = false;
        RunLockedPost(*gwsMain, gdbClient, [&](WriteTransaction& post, const PostAnswers& yes) {
            removed = !SecurityHeld(lSecID);
            if (removed) {
                return std::optional<PostBox>(SecurityRemovedByOtherProgram());
            }
            if (std::optional<PostBox> question
                = SameDateQuestion(SameDateRow::Purchase, lSecID, dtDate, yes)) {
                return question;
            }
            Recordset blocks = gdbClient.OpenRecordset(Query_GetBlocksInSec(lSecID), dbOpenDynaset);
            const QString label = newBlockLabel(blocks, dtDate);
            blocks.AddNew();
            blocks[F::SecID] = Value(lSecID);
            blocks[F::BlockID] = label;
            blocks[F::Date] = Value(dtDate);
            blocks.Update();
            blocks.setBookmark(blocks.LastModified());
            const std::int32_t blockNo = blocks.Fields(F::BlockNo).toLong();

            Recordset buys = buysInSecurity(lSecID);
            buys.AddNew();
            buys[F::BlockNo] = Value(blockNo);
            buys[F::Date] = Value(dtDate);
            buys[F::Type] = Value(int(iType));
            buys[F::Cost] = Value(cCost);
            buys[F::Shares] = Value(dShares);
            buys[F::Fee] = Value(cFee);
            buys[F::Notes] = sNotes;
            buys[F::PrecSort] = Value(int(iType == TYPE_BUY ? PREC_BUY : PREC_REINVEST));
            buys.Update();
            post.Commit();
            sBlockID = label;
            added = true;
            return std::optional<PostBox>();
        });
        if (removed) {
            ShowWhatTheFileHolds();
        }
        return added;
    } catch (const LqError& e) {
        ErrorExit(e, "AddBuy");
    }
    return false;
}

void AddAdjust(std::int32_t lBlockNo, const QDate& dtDate, double dShares, Currency cCost,
               const QString& sNotes)
{
    addBlockRow(AdjustsInBlock, lBlockNo, dtDate, [&](Recordset& rs) {
        rs[F::Shares] = Value(dShares);
        rs[F::Cost] = Value(cCost);
        rs[F::Notes] = sNotes;
        rs[F::PrecSort] = Value(int(PREC_ADJUST));
    });
}

void AddSell(std::int32_t lBlockNo, const QDate& dtDate, double dShares, Currency cSalePrice, Currency cFee,
             const QString& sNotes)
{
    addBlockRow(SellsInBlock, lBlockNo, dtDate, [&](Recordset& rs) {
        rs[F::SalePrice] = Value(cSalePrice);
        rs[F::Fee] = Value(cFee);
        rs[F::Shares] = Value(dShares);
        rs[F::Notes] = sNotes;
        rs[F::PrecSort] = Value(int(PREC_SELL));
    });
}

void AddSplit(std::int32_t lBlockNo, const QDate& dtDate, std::int16_t iType, double dPreRatio,
              double dPostRatio, double dShares, const QString& sNotes)
{
    addBlockRow(SplitsInBlock, lBlockNo, dtDate, [&](Recordset& rs) {
        rs[F::Type] = Value(int(iType));
        rs[F::PreRatio] = Value(dPreRatio);
        rs[F::PostRatio] = Value(dPostRatio);
        rs[F::Shares] = Value(dShares);
        rs[F::Notes] = sNotes;
        rs[F::PrecSort] = Value(int(iType == TYPE_SPLIT ? PREC_SPLIT : PREC_DIVIDEND));
    });
}

bool DeleteBlockIfEmpty(std::int32_t lBlockNo)
{
    Recordset left = gdbClient.OpenRecordset(Query_TransInBlock(lBlockNo, 0), dbOpenSnapshot);
    const bool empty = left.Eof();
    left.Close();
    if (empty) {
        gdbClient.Execute(Query_DeleteBlock(Value(lBlockNo)));
    }
    return empty;
}

void RollBackTable(const QString& sTable, std::int16_t iType, std::int32_t lBlockNo, const QDate& dtDate)
{
    HourglassGuard hourglass;
    gdbClient.Execute(Query_RollBack(sTable, iType, lBlockNo, dtDate));
}

ModifyEnd ModifyAdjust(const QString& sPortName, std::int32_t lSecID, std::int32_t lUniqueID,
                       const QDate& dtDate, Currency cCost, double dShares, const QString& sNotes)
{
    return modifyRow("ModifyAdjust",
                     { .table = T::Adjust,
                       .sPortName = sPortName,
                       .lSecID = lSecID,
                       .lUniqueID = lUniqueID,
                       .fields = { { F::Date, "Date", Value(dtDate) },
                                   { F::Cost, "Cost", Value(cCost) },
                                   { F::Shares, "Shares", Value(dShares) } },
                       .sNotes = sNotes });
}

ModifyEnd ModifyBuy(const QString& sPortName, std::int32_t lSecID, std::int32_t lUniqueID,
                    const QDate& dtDate, Currency cCost, Currency cFee, double dShares, const QString& sNotes)
{
    return modifyRow("ModifyBuy",
                     { .table = T::Buy,
                       .sPortName = sPortName,
                       .lSecID = lSecID,
                       .lUniqueID = lUniqueID,
                       .fields = { { F::Date, "Date", Value(dtDate) },
                                   { F::Cost, "Cost", Value(cCost) },
                                   { F::Fee, "Fee", Value(cFee) },
                                   { F::Shares, "Shares", Value(dShares) } },
                       .sNotes = sNotes });
}

ModifyEnd ModifySell(const QString& sPortName, std::int32_t lSecID, std::int32_t lUniqueID,
                     const QDate& dtDate, Currency cSalePrice, Currency cFee, double dShares,
                     const QString& sNotes)
{
    return modifyRow("ModifySell",
                     { .table = T::Sell,
                       .sPortName = sPortName,
                       .lSecID = lSecID,
                       .lUniqueID = lUniqueID,
                       .fields = { { F::Date, "Date", Value(dtDate) },
                                   { F::SalePrice, "[Sale Price]", Value(cSalePrice) },
                                   { F::Fee, "Fee", Value(cFee) },
                                   { F::Shares, "Shares", Value(dShares) } },
                       .sNotes = sNotes });
}

ModifyEnd ModifySplit(const QString& sPortName, std::int32_t lSecID, std::int32_t lUniqueID,
                      const QDate& dtDate, double dShares, const QString& sNotes)
{
    return modifyRow(
        "ModifySplit",
        { .table = T::Split,
          .sPortName = sPortName,
          .lSecID = lSecID,
          .lUniqueID = lUniqueID,
          .fields = { { F::Date, "Date", Value(dtDate) }, { F::Shares, "Shares", Value(dShares) } },
          .sNotes = sNotes });
}

void UpdateBlock(std::int32_t lSecID, std::int32_t lBlockNo, const QDate& dtDate)
{
    HourglassGuard hourglass;
    std::optional<WriteTransaction> own;
    if (gwsMain->transactionLevel() == 0) {
        own.emplace(*gwsMain, gdbClient);
    }
    Recordset blocks = gdbClient.OpenRecordset(Query_GetBlocksInSec(lSecID), dbOpenDynaset);
    QString ownLabel;
    QStringList others;
    for (; !blocks.Eof(); blocks.MoveNext()) {
        const QString label = blocks.Fields(F::BlockID).toStringOrEmpty();
        if (blocks.Fields(F::BlockNo).toLong() == lBlockNo) {
            ownLabel = label;
        } else {
            others << label;
        }
    }
    const QString label = RedatedBlockLabel(dtDate, ownLabel, others);
    blocks.FindFirst(F::BlockNo, Value(lBlockNo));
    if (blocks.NoMatch()) {
        throwError(Err::NoCurrentRecord);
    }
    blocks.Edit();
    blocks[F::BlockID] = label;
    blocks[F::Date] = Value(dtDate);
    blocks.Update();
    if (own) {
        own->Commit();
    }
}

void ShowUpdatedBlock(std::int32_t lBlockNo)
{
    try {
        DoEvents();
        reselectBlock(lBlockNo);
        UpdateTransInBlock(DisplayTransIndex());
    } catch (const LqError& e) {
        ErrorExit(e, "ShowUpdatedBlock");
    }
}

PostBox RemovedByOtherProgram(const QString& sWhat, const QString& sList)
{
    return { sWhat + QStringLiteral(" is no longer in the file: another program removed it after this ")
                 + QStringLiteral("program listed it. Nothing was written. The list of ") + sList
                 + QStringLiteral(" has been read again; please choose again from it."),
             vbOKOnly + vbExclamation, QLatin1String(REMOVED_BY_OTHER_PROGRAM), QString() };
}

PostBox SecurityRemovedByOtherProgram()
{
    return RemovedByOtherProgram(QStringLiteral("The security"), QStringLiteral("securities"));
}

PostBox BlockRemovedByOtherProgram(const QString& sBlockID)
{
    return RemovedByOtherProgram(QStringLiteral("Block ") + sBlockID, QStringLiteral("blocks"));
}

void ShowWhatTheFileHolds()
{
    try {
        DoEvents();
        const bool shown = dcSecList().isCurrentChosen() && dcSecList().hasCurrent();
        const Value secID = shown ? dcSecList().Columns(2) : Value();
        RefreshSecList();
        if (!shown) {
            return;
        }
        if (!dcSecList().hasCurrent() || dcSecList().Columns(2) != secID) {
            // The security itself went: none is shown until the user chooses one again.
            dcSecList().setCurrentChosen(false);
            HideSecDisplay();
            State(PORTOPEN);
            return;
        }
        reselectBlock(dcBlocks().hasCurrent() ? std::optional<std::int32_t>(dcBlocks().Columns(1).toLong())
                                              : std::nullopt);
        UpdateTransInBlock(DisplayTransIndex());
        UpdateSharesInSec();
    } catch (const LqError& e) {
        ErrorExit(e, "ShowWhatTheFileHolds");
    }
}

bool SecurityHeld(std::int32_t lSecID)
{
    return rowStored(T::Security, F::SecID, lSecID);
}

bool BlockStored(std::int32_t lBlockNo)
{
    return rowStored(T::Blocks, F::BlockNo, lBlockNo);
}

QString ChangeDescription(const QString& sTableWord, std::int32_t lUniqueID, const QString& sField,
                          const QString& sFrom, const QString& sTo)
{
    return QStringLiteral("Changed ") + sTableWord + QStringLiteral(" (Unique ID = ")
        + QString::number(lUniqueID) + QStringLiteral("), field '") + sField + QStringLiteral("' from ")
        + sFrom + QStringLiteral(" to ") + sTo;
}

QString LogText(const QDate& date)
{
    return formatUsDate(date);
}

QString LogText(Currency amount)
{
    return amount.toString();
}

QString LogText(double shares)
{
    return formatGeneralNumber(shares);
}
