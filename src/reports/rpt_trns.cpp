/*
 * Builds the transaction listing for the open taxpayer, one portfolio or one security between two
 * dates. CalcTransListRpt writes the TL Info header and Usage row. Then, for each portfolio
 * passing the filter, it writes a TL Port row. For each of that portfolio's securities, it buffers
 * the buys from CalcTLBuys, then block by block the sells, splits and adjustments read by
 * readByBlock, in a TLTransRows. A security with at least one row in range has its buffer flushed
 * to TL Trans and gets a TL Sec row, and the ReportFill commits everything at the end. Each writer
 * reports its own error and returns a negative count or an empty optional, which becomes
 * WriterFailed and a false result. RunTransListRpt checks the date boxes and the scope against the
 * open state before the fill.
 */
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

// Rows per INSERT in TLTransRows::flush. For example, 4500 buffered rows go out as batches of
// 2000, 2000 and 500.
constexpr int RowsPerStatement = 2000;

// Both ends are inclusive: a row dated on dtBegin or on dtEnd is listed.
bool inRange(const QDate& date, const QDate& dtBegin, const QDate& dtEnd)
{
    return date >= dtBegin && date <= dtEnd;
}

// The security's rows of a transaction table, by block; its errors go out under the writer's name.
struct TableRows
{
    const char* writer;
    QLatin1StringView table;
};

// Reads, in one query, every row of the table whose block belongs to the security. It selects the
// fields the table's reader requires plus the Unique ID, and groups the rows by block number,
// keeping their read order. On an LqError it reports under the writer's name and returns an empty
// optional.
std::optional<TLRowsByBlock> readByBlock(const TableRows& source, std::int32_t lSecID)
{
    try {
        QStringList fields;
        // Each required field name is bracketed, so a name with a space such as Sec ID stays a
        // single column in the SELECT.
        for (const QLatin1StringView field : RequiredFields(source.table)) {
            fields << QLatin1Char('[') + field + QLatin1Char(']');
        }
        // The Unique ID names a row that cannot be read.
        fields << QLatin1StringView("[Unique ID]");
        Recordset rs = gdbClient.OpenRecordset(
            SqlStatement(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", "))
                             + QStringLiteral(" FROM [") + source.table
                             + QStringLiteral("] WHERE [Block No] IN (SELECT [Block No] FROM [Blocks] WHERE "
                                              "[Sec ID] = :lSecID);"),
                         { { QStringLiteral("lSecID"), Value(lSecID) } }),
            dbOpenSnapshot);
        TLRowsByBlock rows;
        const TransRowReader reader(rs, TransTableNamed(source.table));
        for (; !rs.Eof(); rs.MoveNext()) {
            TransRowValues row = reader.read();
            rows[row.BlockNo].push_back(std::move(row));
        }
        rs.Close();
        return rows;
    } catch (const LqError& e) {
        ErrorExit(e, source.writer);
        return std::nullopt;
    }
}

// Hands each of the block's rows dated in range to write and returns how many it handed on. A
// block with no rows yields 0. An LqError thrown by write is reported under the writer's name and
// returned as -1.
long writeBlockRows(const char* writer, const TLRowsByBlock& rows, std::int32_t lBlockNo,
                    const QDate& dtBegin, const QDate& dtEnd,
                    const std::function<void(const TransRowValues&)>& write)
{
    try {
        long count = 0;
        for (const TransRowValues& row : rows.value(lBlockNo)) {
            if (inRange(row.Date, dtBegin, dtEnd)) {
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

// Keeps a reference to the report file, so the buffer must not outlive the database it writes to.
TLTransRows::TLTransRows(Database& db)
    : m_db(db)
{
}

// Buffers one row with its block order as the sort key. Nothing reaches the file until flush.
void TLTransRows::add(const BlockRowOrder& order, std::int32_t lSecID, const QDate& day, const QString& text,
                      double shares, Currency cost, Currency fee)
{
    // Each value as the data files store it: a date as its text, an amount in ten-thousandths.
    m_rows.emplace_back(order,
                        QJsonArray { qint64(lSecID), dateToStorage(Value(day).toDateTime()), text, shares,
                                     qint64(cost.raw()), qint64(fee.raw()) });
}

// Sorts the buffered rows by their order key, inserts them in batches and empties the buffer. The
// sort is stable, so rows with equal keys keep the order they were added in: buys first, then each
// block's sells, splits and adjustments.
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

// json_each yields one row per array element, with the element's index as key. ORDER BY key keeps
// the sorted order, and the six json_extract positions follow the order in which add builds each
// array.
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

// Reads the whole security's buys through the Buys In Security query, not one block at a time.
// Rows in range are buffered as Buy for TYPE_BUY and as Reinvestment for any other type. Returns
// their count, or -1 after reporting an LqError.
long CalcTLBuys(TLTransRows& rsTrans, std::int32_t lSecID, const QDate& dtBegin, const QDate& dtEnd)
{
    try {
        QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Buys In Security"));
        qd.setParameter(QStringLiteral("lSecID"), Value(lSecID));
        Recordset rs = qd.OpenRecordset(dbOpenSnapshot);
        const TransRowReader reader(rs, TransTable::Buy);
        long count = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            const TransRowValues row = reader.read();
            if (!inRange(row.Date, dtBegin, dtEnd)) {
                continue;
            }
            rsTrans.add(row.Order, lSecID, row.Date,
                        row.Type == TYPE_BUY ? QStringLiteral("Buy") : QStringLiteral("Reinvestment"),
                        row.Shares, row.Cost, row.Fee);
            ++count;
        }
        rs.Close();
        return count;
    } catch (const LqError& e) {
        ErrorExit(e, "CalcTLBuys");
        return -1;
    }
}

// The sale price goes into the Cost column negated. A sale of 1,000.00 is buffered as -1,000.00,
// which is raw -10,000,000.
long CalcTLSells(TLTransRows& rsTrans, const TLRowsByBlock& sells, std::int32_t lSecID, std::int32_t lBlockNo,
                 const QDate& dtBegin, const QDate& dtEnd)
{
    return writeBlockRows("CalcTLSells", sells, lBlockNo, dtBegin, dtEnd, [&](const TransRowValues& row) {
        rsTrans.add(row.Order, lSecID, row.Date, QStringLiteral("Sell"), row.Shares, -row.SalePrice, row.Fee);
    });
}

// A split row with PreRatio 2 and PostRatio 1 reads Stock Split 2 for 1. Any other type is listed
// as a stock dividend in the per form. Cost and fee are written as zero.
long CalcTLSplits(TLTransRows& rsTrans, const TLRowsByBlock& splits, std::int32_t lSecID,
                  std::int32_t lBlockNo, const QDate& dtBegin, const QDate& dtEnd)
{
    return writeBlockRows("CalcTLSplits", splits, lBlockNo, dtBegin, dtEnd, [&](const TransRowValues& row) {
        const QString pre = formatGeneralNumber(row.PreRatio);
        const QString post = formatGeneralNumber(row.PostRatio);
        rsTrans.add(row.Order, lSecID, row.Date,
                    row.Type == TYPE_SPLIT
                        ? QStringLiteral("Stock Split ") + pre + QStringLiteral(" for ") + post
                        : QStringLiteral("Stock Div. ") + pre + QStringLiteral(" per ") + post,
                    row.Shares, Currency(), Currency());
    });
}

// An adjustment keeps its cost, and its fee is written as zero.
long CalcTLAdjusts(TLTransRows& rsTrans, const TLRowsByBlock& adjusts, std::int32_t lSecID,
                   std::int32_t lBlockNo, const QDate& dtBegin, const QDate& dtEnd)
{
    return writeBlockRows("CalcTLAdjusts", adjusts, lBlockNo, dtBegin, dtEnd, [&](const TransRowValues& row) {
        rsTrans.add(row.Order, lSecID, row.Date, QStringLiteral("Adjustment"), row.Shares, row.Cost,
                    Currency());
    });
}

// Parses both boxes through DateValid. If either fails, BoxValueAccepted with false is returned
// for the failing box, the beginning one when both fail. Otherwise, an ending date not after the
// beginning date is refused on the ending box.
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
    // Valid dates with dtEnd strictly after dtBegin are required here too, the same rule that
    // VerifyDatesTL applies to the boxes.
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
            // A symbol filter makes the run Security even when a portfolio filter is also set.
            // Otherwise, a portfolio filter of * means Taxpayer.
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
        // Each portfolio gets an equal part of the 95 points after the initial 5. With 4
        // portfolios, each gets 23.75.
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
            // With all symbols, each security gets an equal part of its portfolio's share: 23.75
            // over 5 securities is 4.75. With one symbol, the matching security takes the whole
            // share, and skipped symbols add nothing.
            const float secStep = nsecs > 0 && allSymbols ? portStep / float(nsecs) : portStep;
            for (; !secs.Eof(); secs.MoveNext()) {
                const QString symbol = secs.Fields(CF::SecSymbol).toStringOrEmpty();
                // The symbol must match the filter exactly, case included.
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
                // count starts with the buys in range. The block rows added below are summed into
                // it.
                long count = CalcTLBuys(tlTrans, secID, dtBegin, dtEnd);
                if (count < 0) {
                    throw WriterFailed();
                }
                // Sells, splits and adjustments are each read once per security and then handed
                // out block by block.
                const auto sells = checked(readByBlock({ "CalcTLSells", ClientFile::Table::Sell }, secID));
                const auto splits = checked(readByBlock({ "CalcTLSplits", ClientFile::Table::Split }, secID));
                const auto adjusts
                    = checked(readByBlock({ "CalcTLAdjusts", ClientFile::Table::Adjust }, secID));
                // A block's rows count from its purchase: without it they would be listed as if
                // nothing were amiss.
                RequirePurchases(secID);
                Recordset blocks = gdbClient.OpenRecordset(Query_GetBlocksInSec(secID), dbOpenSnapshot);
                const long nblocks = blocks.RecordCount();
                // A security without blocks still advances the gauge by its whole share. Otherwise
                // each block adds an equal part of it.
                if (nblocks == 0) {
                    frmMain().GaugePercentAdd(secStep);
                }
                for (; !blocks.Eof(); blocks.MoveNext()) {
                    const std::int32_t blockNo = blocks.Fields(CF::BlockNo).toLong();
                    // For each block, the three writers run in this order, each against the rows
                    // read from its own table. The pointer comparison picks which rows go with
                    // which writer.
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
                // The buffer is emptied by every flush, so this writes only this security's rows.
                // A security with no rows in range gets no TL Sec row.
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

// Checks the date boxes first, then the scope against the open state: scope 2 needs a security
// open and scope 1 a portfolio. A refusal leaves the dialog loaded. After both checks pass, the
// dialog is unloaded before the fill runs.
void RunTransListRpt(std::int16_t iScope, const QString& sBegDate, const QString& sEndDate,
                     std::int16_t iDestination)
{
    if (!VerifyDatesTL(sBegDate, sEndDate)) {
        return;
    }
    PointerSaver pointer;
    try {
        // readDate is dereferenced only after VerifyDatesTL has accepted both texts.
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
        // Scopes 1 and 2 restrict the listing to the open portfolio, and scope 2 also to the open
        // security's symbol. Scope 0 keeps both filters as *.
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
