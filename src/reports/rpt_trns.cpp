#include "reports/rpt_trns.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/datafiles/db_cent.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/datafiles/transrows.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/seclist.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "reports/c_rnrpt.h"
#include "reports/dlgtranslistingform.h"
#include "reports/reportfill.h"

#include <QJsonDocument>

#include <functional>
#include <optional>

namespace {

namespace RF = ReportFile::Field;
namespace CF = ClientFile::Field;

constexpr std::int16_t TypeBuy = 10;
constexpr std::int16_t TypeSplit = 11;

constexpr int RowsPerStatement = 2000;

bool inRange(const Value& date, const QDate& dtBegin, const QDate& dtEnd)
{
    if (date.isNull()) {
        return false;
    }
    const QDate d = date.toDate();
    return d >= dtBegin && d <= dtEnd;
}

Currency negated(const Value& amount)
{
    return amount.isNull() ? Currency() : -amount.toCurrency();
}

// A field's value as stored, once it has shown that it reads as the listing reads it: a value that
// cannot be read fails the fill with the place of its row named, wherever it would have been used.
Value readable(Recordset& rs, const QString& field, Value (*read)(const FieldRef&))
{
    const FieldRef value = rs.Fields(field);
    if (!value.isNull()) {
        read(value);
    }
    return value;
}

Value asDate(const FieldRef& f)
{
    return Value(f.toDate());
}

Value asShareCount(const FieldRef& f)
{
    return Value(f.toShareCount());
}

Value asMoney(const FieldRef& f)
{
    return Value(f.toCurrency());
}

Value asCode(const FieldRef& f)
{
    return Value(int(f.toInteger()));
}

// The row's place in its block's order; a row without a date lists nowhere, and so has none.
BlockRowOrder orderOf(Recordset& rs, const Value& date, TransTable table)
{
    return BlockRowOrder { date.isNull() ? 0 : date.toDate().toJulianDay(),
                           rs.Fields(CF::PrecSort).toWholeInteger(), table,
                           rs.Fields(CF::UniqueID).toWholeLong() };
}

// The security's rows of a transaction table, by block; its errors go out under the writer's name.
struct TableRows
{
    const char* writer;
    QString table;
    QString amountField;
};

std::optional<TLRowsByBlock> readByBlock(const TableRows& source, std::int32_t lSecID)
{
    try {
        // The Unique ID names a row that cannot be read.
        const QString fields = QStringLiteral("[Block No], [Unique ID], [Prec Sort], [Date], [Shares], ")
            + source.amountField
            + (source.table == ClientFile::Table::Split
                   ? QStringLiteral(", [Type], [Pre Ratio], [Post Ratio]")
                   : QString())
            + (source.table == ClientFile::Table::Sell ? QStringLiteral(", [Fee]") : QString());
        Recordset rs = gdbClient.OpenRecordset(
            SqlStatement(
                QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM [") + source.table
                    + QStringLiteral("] WHERE [Block No] IN (SELECT [Block No] FROM [Blocks] WHERE [Sec ID] "
                                     "= :lSecID);"),
                { { QStringLiteral("lSecID"), Value(lSecID) } }),
            dbOpenSnapshot);
        TLRowsByBlock rows;
        const TransTable table = TransTableNamed(source.table);
        const bool split = source.table == ClientFile::Table::Split;
        const bool sell = source.table == ClientFile::Table::Sell;
        for (; !rs.Eof(); rs.MoveNext()) {
            TLSourceRow row;
            row.date = readable(rs, CF::Date, asDate);
            row.order = orderOf(rs, row.date, table);
            row.shares = readable(rs, CF::Shares, asShareCount);
            row.amount = split
                ? Value()
                : readable(rs, source.amountField.mid(1, source.amountField.size() - 2), asMoney);
            row.fee = sell ? readable(rs, CF::Fee, asMoney) : Value();
            if (split) {
                row.type = readable(rs, CF::Type, asCode);
                // The listing shows both parts of the ratio: Null cannot stand for one.
                row.preRatio = Value(rs.Fields(CF::PreRatio).toDouble());
                row.postRatio = Value(rs.Fields(CF::PostRatio).toDouble());
            }
            rows[rs.Fields(CF::BlockNo).toWholeLong()].push_back(std::move(row));
        }
        rs.Close();
        return rows;
    } catch (const LqError& e) {
        ErrorExit(e, source.writer);
        return std::nullopt;
    }
}

long writeBlockRows(const char* writer, const TLRowsByBlock& rows, std::int32_t lBlockNo,
                    const QDate& dtBegin, const QDate& dtEnd,
                    const std::function<void(const TLSourceRow&)>& write)
{
    try {
        long count = 0;
        for (const TLSourceRow& row : rows.value(lBlockNo)) {
            if (inRange(row.date, dtBegin, dtEnd)) {
                write(row);
                ++count;
            }
        }
        return count;
    } catch (const LqError& e) {
        ErrorExit(e, writer);
        return -1;
    }
}

// A row writer or a read failed and has told the user; the fill stops.
struct WriterFailed
{
};

} // namespace

TLTransRows::TLTransRows(Database& db)
    : m_db(db)
{
}

void TLTransRows::add(const BlockRowOrder& order, std::int32_t lSecID, const Value& date, const QString& text,
                      const Value& shares, const Value& cost, const Value& fee)
{
    // Each value as the data files store it: a date as its text, an amount in ten-thousandths.
    auto stored = [](const Value& v) -> QJsonValue {
        switch (v.kind()) {
        case Value::Kind::Null:
            return QJsonValue(QJsonValue::Null);
        case Value::Kind::Date:
            return dateToStorage(v.toDateTime());
        case Value::Kind::Currency:
            return qint64(v.toCurrency().raw());
        case Value::Kind::Text:
            return v.toString();
        default:
            return v.toDouble();
        }
    };
    // The day alone: a time of day a stored date may hold would order the day's rows by it.
    const Value day = date.isNull() ? date : Value(date.toDate());
    m_rows.emplace_back(
        order, QJsonArray { qint64(lSecID), stored(day), text, stored(shares), stored(cost), stored(fee) });
}

void TLTransRows::flush()
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t first = 0; first < m_rows.size(); first += RowsPerStatement) {
        QJsonArray batch;
        for (size_t i = first; i < std::min(m_rows.size(), first + RowsPerStatement); ++i) {
            batch.append(m_rows[i].second);
        }
        insert(batch);
    }
    m_rows.clear();
}

void TLTransRows::insert(const QJsonArray& batch)
{
    // The rows travel as one bound value and are inserted in their order.
    const QString rows = QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact));
    m_db.Execute(SqlStatement(
        QStringLiteral(
            "INSERT INTO [TL Trans] ([Sec ID], [Date], [Transaction], [Shares], [Cost], [Fee]) "
            "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), "
            "json_extract(value, '$[3]'), json_extract(value, '$[4]'), json_extract(value, '$[5]') "
            "FROM json_each(:rows) ORDER BY key;"),
        { { QStringLiteral("rows"), Value(rows) } }));
}

long CalcTLBuys(TLTransRows& rsTrans, std::int32_t lSecID, const QDate& dtBegin, const QDate& dtEnd)
{
    try {
        QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Buys In Security"));
        qd.setParameter(QStringLiteral("lSecID"), Value(lSecID));
        Recordset rs = qd.OpenRecordset(dbOpenSnapshot);
        long count = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            const Value date = readable(rs, CF::Date, asDate);
            const Value type = readable(rs, CF::Type, asCode);
            const Value shares = readable(rs, CF::Shares, asShareCount);
            const Value cost = readable(rs, CF::Cost, asMoney);
            const Value fee = readable(rs, CF::Fee, asMoney);
            if (!inRange(date, dtBegin, dtEnd)) {
                continue;
            }
            const bool buy = !type.isNull() && type.toInteger() == TypeBuy;
            rsTrans.add(orderOf(rs, date, TransTable::Buy), lSecID, date,
                        buy ? QStringLiteral("Buy") : QStringLiteral("Reinvestment"), shares, cost, fee);
            ++count;
        }
        rs.Close();
        return count;
    } catch (const LqError& e) {
        ErrorExit(e, "CalcTLBuys");
        return -1;
    }
}

long CalcTLSells(TLTransRows& rsTrans, const TLRowsByBlock& sells, std::int32_t lSecID, std::int32_t lBlockNo,
                 const QDate& dtBegin, const QDate& dtEnd)
{
    return writeBlockRows("CalcTLSells", sells, lBlockNo, dtBegin, dtEnd, [&](const TLSourceRow& row) {
        rsTrans.add(row.order, lSecID, row.date, QStringLiteral("Sell"), row.shares,
                    Value(negated(row.amount)), row.fee);
    });
}

long CalcTLSplits(TLTransRows& rsTrans, const TLRowsByBlock& splits, std::int32_t lSecID,
                  std::int32_t lBlockNo, const QDate& dtBegin, const QDate& dtEnd)
{
    return writeBlockRows("CalcTLSplits", splits, lBlockNo, dtBegin, dtEnd, [&](const TLSourceRow& row) {
        const bool split = !row.type.isNull() && row.type.toInteger() == TypeSplit;
        const QString pre = formatGeneralNumber(row.preRatio.toDouble());
        const QString post = formatGeneralNumber(row.postRatio.toDouble());
        rsTrans.add(row.order, lSecID, row.date,
                    split ? QStringLiteral("Stock Split ") + pre + QStringLiteral(" for ") + post
                          : QStringLiteral("Stock Div. ") + pre + QStringLiteral(" per ") + post,
                    row.shares, Value(Currency()), Value(Currency()));
    });
}

long CalcTLAdjusts(TLTransRows& rsTrans, const TLRowsByBlock& adjusts, std::int32_t lSecID,
                   std::int32_t lBlockNo, const QDate& dtBegin, const QDate& dtEnd)
{
    return writeBlockRows("CalcTLAdjusts", adjusts, lBlockNo, dtBegin, dtEnd, [&](const TLSourceRow& row) {
        rsTrans.add(row.order, lSecID, row.date, QStringLiteral("Adjustment"), row.shares, row.amount,
                    Value(Currency()));
    });
}

bool VerifyDatesTL(const QString& sBegDate, const QString& sEndDate)
{
    QDate dtBegin;
    QDate dtEnd;
    const bool begOk = DateValid(sBegDate, QStringLiteral("Beginning Date"), dtBegin);
    const bool endOk = DateValid(sEndDate, QStringLiteral("Ending Date"), dtEnd);
    if (!begOk || !endOk) {
        return BoxValueAccepted(begOk ? dlgTransListingForm::CSdtEndDate : dlgTransListingForm::CSdtBegDate,
                                false);
    }
    if (dtBegin >= dtEnd) {
        RefuseBoxValue(dlgTransListingForm::CSdtEndDate,
                       QStringLiteral("The Ending Date must be after the beginning date. Please ")
                           + QStringLiteral("correct this."),
                       vbOKOnly + vbInformation, QStringLiteral("Please Correct!"));
        return false;
    }
    return true;
}

bool CalcTransListRpt(const QString& sPortFilter, const QString& sSymbolFilter, const QDate& dtBegin,
                      const QDate& dtEnd)
{
    if (!dtBegin.isValid() || !dtEnd.isValid() || dtEnd <= dtBegin) {
        // Checked before anything is emptied or written.
        MsgBox(QStringLiteral("The Ending Date must be after the beginning date. Please ")
                   + QStringLiteral("correct this."),
               vbOKOnly + vbInformation, QStringLiteral("Please Correct!"));
        return false;
    }
    FillGauge gauge;
    try {
        ReportFill fill(true);
        Database& dbReport = fill.file();
        ClearReportTables(dbReport,
                          { ReportFile::Table::TLInfo, ReportFile::Table::TLPort, ReportFile::Table::TLSec,
                            ReportFile::Table::TLTrans, ReportFile::Table::Usage });
        AddUsageRow(dbReport);
        {
            Recordset info = dbReport.OpenRecordset(ReportFile::Table::TLInfo, dbOpenTable);
            info.AddNew();
            info[RF::ClientName] = Value(frmMain().GetCurrClientInfo(QStringLiteral("[Client Name]")));
            info[RF::ClientCode] = Value(frmMain().GetCurrClientInfo(QStringLiteral("[Client Code]")));
            info[RF::SecondLine]
                = Value(frmMain().GetCurrClientInfo(QStringLiteral("[2nd Line]")) + QLatin1Char(' '));
            info[RF::Type] = Value(sSymbolFilter != QLatin1String("*")     ? QStringLiteral("Security")
                                       : sPortFilter == QLatin1String("*") ? QStringLiteral("Taxpayer")
                                                                           : QStringLiteral("Portfolio"));
            info[RF::BeginningDate] = Value(dtBegin);
            info[RF::EndDate] = Value(dtEnd);
            info.Update();
            info.Close();
        }
        frmMain().GaugePercent(5);
        fill.begin();
        Recordset ports = gdbClient.OpenRecordset(Query_GetPort(sPortFilter), dbOpenSnapshot);
        Recordset tlPort = dbReport.OpenRecordset(ReportFile::Table::TLPort, dbOpenTable);
        Recordset tlSec = dbReport.OpenRecordset(ReportFile::Table::TLSec, dbOpenTable);
        TLTransRows tlTrans(dbReport);
        const long nports = ports.RecordCount();
        const float portStep = nports > 0 ? 95.0f / float(nports) : 0.0f;
        for (; !ports.Eof(); ports.MoveNext()) {
            const QString portName = ports.Fields(CF::PortName).toStringOrEmpty();
            tlPort.AddNew();
            tlPort[RF::PortName] = Value(portName);
            tlPort.Update();
            QueryDef secsInPort = gdbClient.QueryDefs(QStringLiteral("Secs In Port"));
            secsInPort.setParameter(QStringLiteral("sPortName"), Value(portName));
            Recordset secs = secsInPort.OpenRecordset(dbOpenSnapshot);
            const long nsecs = secs.RecordCount();
            const bool allSymbols = sSymbolFilter == QLatin1String("*");
            const float secStep = nsecs > 0 && allSymbols ? portStep / float(nsecs) : portStep;
            for (; !secs.Eof(); secs.MoveNext()) {
                const QString symbol = secs.Fields(CF::SecSymbol).toStringOrEmpty();
                if (!allSymbols && symbol.compare(sSymbolFilter, Qt::CaseSensitive) != 0) {
                    continue;
                }
                const QString secName = GetSecInfoFromCDB(symbol, QStringLiteral("[Sec Name]"));
                const std::int32_t secID = secs.Fields(CF::SecID).toLong();
                // Each step stops the fill at its first failure, which it has reported.
                auto checked = [](auto result) {
                    if (!result) {
                        throw WriterFailed();
                    }
                    return result;
                };
                long count = CalcTLBuys(tlTrans, secID, dtBegin, dtEnd);
                if (count < 0) {
                    throw WriterFailed();
                }
                const auto sells = checked(readByBlock(
                    { "CalcTLSells", ClientFile::Table::Sell, QStringLiteral("[Sale Price]") }, secID));
                const auto splits = checked(readByBlock(
                    { "CalcTLSplits", ClientFile::Table::Split, QStringLiteral("[Shares]") }, secID));
                const auto adjusts = checked(readByBlock(
                    { "CalcTLAdjusts", ClientFile::Table::Adjust, QStringLiteral("[Cost]") }, secID));
                // A block's rows count from its purchase: without it they would be listed as if
                // nothing were amiss.
                RequirePurchases(secID);
                Recordset blocks = gdbClient.OpenRecordset(Query_GetBlocksInSec(secID), dbOpenSnapshot);
                const long nblocks = blocks.RecordCount();
                if (nblocks == 0) {
                    frmMain().GaugePercentAdd(secStep);
                }
                for (; !blocks.Eof(); blocks.MoveNext()) {
                    const std::int32_t blockNo = blocks.Fields(CF::BlockNo).toLong();
                    for (const auto& writer : { &CalcTLSells, &CalcTLSplits, &CalcTLAdjusts }) {
                        const TLRowsByBlock& rows = writer == &CalcTLSells
                            ? *sells
                            : (writer == &CalcTLSplits ? *splits : *adjusts);
                        const long added = writer(tlTrans, rows, secID, blockNo, dtBegin, dtEnd);
                        if (added < 0) {
                            throw WriterFailed();
                        }
                        count += added;
                    }
                    frmMain().GaugePercentAdd(secStep / float(nblocks));
                }
                blocks.Close();
                if (count > 0) {
                    tlTrans.flush();
                    tlSec.AddNew();
                    tlSec[RF::PortName] = Value(portName);
                    tlSec[RF::SecName] = Value(secName);
                    tlSec[RF::SecSymbol] = Value(symbol);
                    tlSec[RF::SecID] = Value(secID);
                    tlSec.Update();
                }
            }
            secs.Close();
        }
        tlTrans.flush();
        // The rows are listed by their blocks: one that names no block would be left out.
        RequireRowsInBlocks();
        frmMain().GaugePercent(100);
        ports.Close();
        tlPort.Close();
        tlSec.Close();
        fill.commit();
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "CalcTransListRpt");
        return false;
    } catch (const WriterFailed&) {
        // A row writer has reported its error: the rows written so far go with the transaction.
        return false;
    }
}

void RunTransListRpt(std::int16_t iScope, const QString& sBegDate, const QString& sEndDate,
                     std::int16_t iDestination)
{
    if (!VerifyDatesTL(sBegDate, sEndDate)) {
        return;
    }
    PointerSaver pointer;
    try {
        const QDate dtBegin = *readDate(sBegDate);
        const QDate dtEnd = *readDate(sEndDate);
        const std::int16_t state = State(STATE_QUERY);
        if (iScope == 2 && state < SECOPEN) {
            MsgBox(QStringLiteral("You must have a security open to do a Transaction Listing on one."),
                   vbOKOnly + vbInformation, QStringLiteral("Invalid Input"));
            return;
        }
        if (iScope == 1 && state < PORTOPEN) {
            MsgBox(QStringLiteral("You must have a portfolio open that has at least one security ")
                       + QStringLiteral("in it to do a Transaction Listing on it."),
                   vbOKOnly + vbInformation, QStringLiteral("Invalid Input"));
            return;
        }
        ui().setMousePointer(MousePointer::Hourglass);
        Forms::Unload(dlgTransListingForm::form);
        DoEvents();
        QString portFilter = QStringLiteral("*");
        QString symbolFilter = QStringLiteral("*");
        if (iScope >= 1) {
            portFilter = frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]"));
        }
        if (iScope == 2) {
            symbolFilter = gsCurrSecSymbol;
        }
        if (CalcTransListRpt(portFilter, symbolFilter, dtBegin, dtEnd)) {
            RunReport(ReportDefinitionPath(QStringLiteral("TRNSLIST.RPT")), gsReportFile, iDestination,
                      QStringLiteral("Transaction Listing Report"));
        }
    } catch (const LqError& e) {
        ErrorExit(e, "RunTransListRpt");
    }
}
