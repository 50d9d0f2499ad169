#include "reports/rpt_trns.h"

#include "core/aux1.h"
#include "core/datafiles/db_cent.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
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
#include "reports/reportfill.h"
#include "reports/reportforms.h"

#include <functional>
#include <optional>

namespace {

namespace RF = ReportFile::Field;
namespace CF = ClientFile::Field;

constexpr std::int16_t TypeBuy = 10;
constexpr std::int16_t TypeSplit = 11;

bool inRange(const Value& date, const QDate& dtBegin, const QDate& dtEnd)
{
    if (date.isNull()) {
        return false;
    }
    const QDate d = date.toDate();
    return d >= dtBegin && d <= dtEnd;
}

void addTrans(Recordset& rsTrans, std::int32_t lSecID, const Value& date, const QString& text,
              const Value& shares, const Value& cost, const Value& fee)
{
    rsTrans.AddNew();
    rsTrans[RF::SecID] = Value(lSecID);
    rsTrans[RF::Date] = date;
    rsTrans[RF::Transaction] = Value(text);
    rsTrans[RF::Shares] = shares;
    rsTrans[RF::Cost] = cost;
    rsTrans[RF::Fee] = fee;
    rsTrans.Update();
}

// Walks the rows of a stored query of the taxpayer file and writes those dated within the range.
long writeRows(const char* writer, const QString& query, const QString& parameter, std::int32_t value,
               const QDate& dtBegin, const QDate& dtEnd, const std::function<void(Recordset&)>& write)
{
    try {
        QueryDef qd = gdbClient.QueryDefs(query);
        qd.setParameter(parameter, Value(value));
        Recordset rs = qd.OpenRecordset(dbOpenSnapshot);
        long count = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            if (inRange(rs.Fields(CF::Date), dtBegin, dtEnd)) {
                write(rs);
                ++count;
            }
        }
        rs.Close();
        return count;
    } catch (const LqError& e) {
        ErrorExit(e, writer);
        return -1;
    }
}

Currency negated(const Value& amount)
{
    return amount.isNull() ? Currency() : -amount.toCurrency();
}

} // namespace

long CalcTLBuys(Recordset& rsTrans, std::int32_t lSecID, const QDate& dtBegin, const QDate& dtEnd)
{
    return writeRows("CalcTLBuys", QStringLiteral("Buys In Security"), QStringLiteral("lSecID"), lSecID,
                     dtBegin, dtEnd, [&](Recordset& rs) {
                         const bool buy
                             = !rs.Fields(CF::Type).isNull() && rs.Fields(CF::Type).toInteger() == TypeBuy;
                         addTrans(rsTrans, lSecID, rs.Fields(CF::Date),
                                  buy ? QStringLiteral("Buy") : QStringLiteral("Reinvestment"),
                                  rs.Fields(CF::Shares), rs.Fields(CF::Cost), rs.Fields(CF::Fee));
                     });
}

long CalcTLSells(Recordset& rsTrans, std::int32_t lSecID, std::int32_t lBlockNo, const QDate& dtBegin,
                 const QDate& dtEnd)
{
    return writeRows("CalcTLSells", QStringLiteral("Sells In Block"), QStringLiteral("lBlockNo"), lBlockNo,
                     dtBegin, dtEnd, [&](Recordset& rs) {
                         addTrans(rsTrans, lSecID, rs.Fields(CF::Date), QStringLiteral("Sell"),
                                  rs.Fields(CF::Shares), Value(negated(rs.Fields(CF::SalePrice))),
                                  rs.Fields(CF::Fee));
                     });
}

long CalcTLSplits(Recordset& rsTrans, std::int32_t lSecID, std::int32_t lBlockNo, const QDate& dtBegin,
                  const QDate& dtEnd)
{
    return writeRows("CalcTLSplits", QStringLiteral("Splits In Block"), QStringLiteral("lBlockNo"), lBlockNo,
                     dtBegin, dtEnd, [&](Recordset& rs) {
                         const bool split
                             = !rs.Fields(CF::Type).isNull() && rs.Fields(CF::Type).toInteger() == TypeSplit;
                         const QString pre = formatGeneralNumber(rs.Fields(CF::PreRatio).toDouble());
                         const QString post = formatGeneralNumber(rs.Fields(CF::PostRatio).toDouble());
                         const QString text = split
                             ? QStringLiteral("Stock Split ") + pre + QStringLiteral(" for ") + post
                             : QStringLiteral("Stock Div. ") + pre + QStringLiteral(" per ") + post;
                         addTrans(rsTrans, lSecID, rs.Fields(CF::Date), text, rs.Fields(CF::Shares),
                                  Value(Currency()), Value(Currency()));
                     });
}

long CalcTLAdjusts(Recordset& rsTrans, std::int32_t lSecID, std::int32_t lBlockNo, const QDate& dtBegin,
                   const QDate& dtEnd)
{
    return writeRows("CalcTLAdjusts", QStringLiteral("Adjusts In Block"), QStringLiteral("lBlockNo"),
                     lBlockNo, dtBegin, dtEnd, [&](Recordset& rs) {
                         addTrans(rsTrans, lSecID, rs.Fields(CF::Date), QStringLiteral("Adjustment"),
                                  rs.Fields(CF::Shares), rs.Fields(CF::Cost), Value(Currency()));
                     });
}

bool VerifyDatesTL(const QString& sBegDate, const QString& sEndDate)
{
    QDate dtBegin;
    QDate dtEnd;
    const bool begOk = DateValid(sBegDate, QStringLiteral("Beginning Date"), dtBegin);
    const bool endOk = DateValid(sEndDate, QStringLiteral("Ending Date"), dtEnd);
    if (!begOk || !endOk) {
        return false;
    }
    if (dtBegin >= dtEnd) {
        MsgBox(QStringLiteral("The Ending Date must be after the beginning date. Please ")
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
    Database dbReport;
    std::optional<Transaction> trans;
    try {
        dbReport = gwsMain->OpenDatabase(gsReportFile, true);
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
        trans.emplace(*gwsMain);
        Recordset ports = gdbClient.OpenRecordset(Query_GetPort(sPortFilter), dbOpenSnapshot);
        Recordset tlPort = dbReport.OpenRecordset(ReportFile::Table::TLPort, dbOpenTable);
        Recordset tlSec = dbReport.OpenRecordset(ReportFile::Table::TLSec, dbOpenTable);
        Recordset tlTrans = dbReport.OpenRecordset(ReportFile::Table::TLTrans, dbOpenTable);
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
                long count = CalcTLBuys(tlTrans, secID, dtBegin, dtEnd);
                if (count < 0) {
                    throw std::runtime_error("row writer failed");
                }
                Recordset blocks = gdbClient.OpenRecordset(Query_GetBlocksInSec(secID), dbOpenSnapshot);
                const long nblocks = blocks.RecordCount();
                if (nblocks == 0) {
                    frmMain().GaugePercentAdd(secStep);
                }
                for (; !blocks.Eof(); blocks.MoveNext()) {
                    const std::int32_t blockNo = blocks.Fields(CF::BlockNo).toLong();
                    for (auto writer : { &CalcTLSells, &CalcTLSplits, &CalcTLAdjusts }) {
                        const long added = writer(tlTrans, secID, blockNo, dtBegin, dtEnd);
                        if (added < 0) {
                            throw std::runtime_error("row writer failed");
                        }
                        count += added;
                    }
                    frmMain().GaugePercentAdd(secStep / float(nblocks));
                }
                blocks.Close();
                if (count > 0) {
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
        frmMain().GaugePercent(100);
        ports.Close();
        tlPort.Close();
        tlSec.Close();
        tlTrans.Close();
        trans->Commit();
        trans.reset();
        dbReport.Close();
        return true;
    } catch (const LqError& e) {
        trans.reset();
        dbReport.Close();
        ErrorExit(e, "CalcTransListRpt");
        return false;
    } catch (const std::runtime_error&) {
        // A row writer has reported its error: the rows written so far go with the transaction.
        trans.reset();
        dbReport.Close();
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
        Forms::Unload(QLatin1String(dlgTransListingForm::form));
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
