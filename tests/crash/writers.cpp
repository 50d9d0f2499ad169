/*
 * Defines the named write operations that the crash tests drive, and the helpers that set up files
 * for them. Each entry in the static table from writers() pairs a name with a step that prepares
 * files on disk, a step that opens what the user would have open, and the post itself, followed by
 * optional flags. Preparation goes through the program's own stores or through SQLite alone, for
 * files that are old, damaged or left in write-ahead log mode. Posts script every dialog and
 * message box in the order the program shows them, then call the entry point that shows them.
 * Files damaged on purpose are recorded by SHA-1 digest, and damagedOnPurpose reads those digests
 * back.
 */
#include "writers.h"

#include "crashshim.h"

#include "core/datafiles/db_cent.h"
#include "core/datafiles/db_clnt.h"
#include "core/maintenance/comp_rep.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "lots/blocks.h"
#include "lots/db_trans.h"
#include "lots/dlgadjustblockform.h"
#include "lots/dlgremblocksform.h"
#include "lots/dlgrollbackform.h"
#include "lots/dlgsplitdivform.h"
#include "lots/f_adjst.h"
#include "lots/f_mtrns.h"
#include "lots/f_rollbk.h"
#include "lots/f_sptdiv.h"
#include "mainwin/datasource.h"
#include "mainwin/db_port.h"
#include "mainwin/db_sec.h"
#include "mainwin/dlgaddmodsecform.h"
#include "mainwin/dlgopenclientform.h"
#include "mainwin/f_amsec.h"
#include "mainwin/f_client.h"
#include "mainwin/secdisp.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "reports/exportschd.h"
#include "reports/rpt_basd.h"
#include "reports/rpt_trns.h"
#include "sales/db_meth.h"
#include "sales/dlgpicksharesform.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/f_sell2.h"
#include "sales/f_selspc.h"
#include "support/oldfiles.h"
#include "support/scriptedinteraction.h"
#include "support/taxpayerfiles.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

namespace {

// The year end given to every taxpayer made here and to the old taxpayer's client row;
// prepareStandardFiles also dates its change log rows from it.
const QDate YearEnd(2005, 12, 31);

// More rows for a longer sweep (LQ_CRASH_ROWS): bigger files, more pages written.
int extraRows()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or is not a number, so the
    // default sweep adds no extra rows anywhere.
    return qEnvironmentVariableIntValue("LQ_CRASH_ROWS");
}

QString doeFile()
{
    // The file name is appended to gsTaxpayerPath with no separator, so that path must already end
    // in one.
    return gsTaxpayerPath + QStringLiteral("Doe300.mdb");
}

void openCentral()
{
    OpenCDB(gsCentralFile);
}

// The central file is opened before the taxpayer, in the same order used by prepareHoldings and
// openHoldings.
void openCentralAndDoe()
{
    OpenCDB(gsCentralFile);
    OpenClient(QStringLiteral("DOE01"));
}

// Used as the opener for writers whose post runs with no file open, such as compress and repair.
void nothingOpen()
{
}

// Used as the preparation for writers that work on the standard files as prepareStandardFiles
// leaves them.
void nothingMore()
{
}

// A central file of the oldest release, to be brought up to date when it is opened; John Doe's row
// is in it.
void prepareOldCentral()
{
    // The old file is removed first, so makeCentral starts from nothing.
    QFile::remove(gsCentralFile);
    OldFiles::makeCentral(gsCentralFile, std::nullopt);
    // Writes through a workspace of its own, outside the program's open central file.
    Workspace ws(QStringLiteral("Old"));
    Database db = ws.OpenDatabase(gsCentralFile);
    Recordset rs = db.OpenRecordset(QStringLiteral("Clients"), dbOpenTable);
    rs.AddNew();
    rs[QStringLiteral("Client Name")] = QStringLiteral("John Doe");
    rs[QStringLiteral("Sort Name")] = QStringLiteral("Doe, John");
    rs[QStringLiteral("Client Code")] = QStringLiteral("DOE01");
    rs[QStringLiteral("File Name")] = QStringLiteral("Doe300.mdb");
    // The row is written only by Update; AddNew alone adds nothing.
    rs.Update();
}

// A taxpayer of the oldest release beside John Doe.
void prepareOldTaxpayer()
{
    const QString path = gsTaxpayerPath + QStringLiteral("Old000.mdb");
    OldFiles::makeTaxpayer(path, std::nullopt);
    // The central row is added while the central file is open, and the file is closed again before
    // the taxpayer's own row is written to its file by path.
    OpenCDB(gsCentralFile);
    TaxpayerFiles::addCentralRow(QStringLiteral("OLD01"), QStringLiteral("Olga Old"),
                                 QStringLiteral("Old, Olga"), QStringLiteral("Old000.mdb"));
    CloseCDB();
    TaxpayerFiles::addClientRow(path, QStringLiteral("OLD01"), QStringLiteral("Olga Old"),
                                QStringLiteral("Old, Olga"), YearEnd);
    // Securities whose sell methods the chain moves into a table of their own.
    Workspace ws(QStringLiteral("Old"));
    Database db = ws.OpenDatabase(path);
    // All inserts go into one transaction, committed at the end of the function.
    Transaction fill(ws);
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO [Portfolio] ([Port Name]) VALUES ('Main')")));
    // With LQ_CRASH_ROWS=1000 this adds 500 securities named S0 to S499, with Sell Method cycling
    // 0, 1, 2. By default only the portfolio Main is added.
    for (int i = 0; i < extraRows() / 2; ++i) {
        db.Execute(
            SqlStatement(QStringLiteral("INSERT INTO [Security] ([Sec Symbol], [Port Name], [Sell Method]) "
                                        "VALUES (:s, 'Main', :m)"),
                         { { QStringLiteral("s"), Value(QStringLiteral("S%1").arg(i)) },
                           { QStringLiteral("m"), Value(std::int32_t(i % 3)) } }));
    }
    fill.Commit();
}

// John Doe's file of the current tag as it was written before its stored queries compared the day.
void prepareTextDayQueries()
{
    OldFiles::useTextDayQueries(doeFile());
}

} // namespace

// A folder of the user's, outside the folders the program sweeps at start-up.
QString exportFolder()
{
    // The trailing slash lets exportFile append a bare file name.
    return ProgramFolder() + QStringLiteral("/Exports/");
}

namespace {

// A scratch report file beside the program with Schedule D lines, and last year's export file in
// the place the new one goes.
QString exportReportFile()
{
    return ProgramFolder() + QStringLiteral("/SCHEDD.MDB");
}

QString exportFile()
{
    return exportFolder() + QStringLiteral("Schedule D.csv");
}

void prepareSchedDExport()
{
    // Creates the whole folder chain when it is missing.
    QDir().mkpath(exportFolder());
    // The scratch report file starts as a copy of the report template.
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"), exportReportFile());
    Workspace ws(QStringLiteral("Scratch"));
    Database db = ws.OpenDatabase(exportReportFile());
    Transaction fill(ws);
    db.Execute(SqlStatement(QStringLiteral(
        "INSERT INTO [BA Secs] ([Sec Symbol], [Sec Name]) VALUES ('FMAGX', 'Fidelity Magellan')")));
    // By default this writes 200 lines with shares 1 to 200. On every line the gain 29.5 is the
    // sale price 150 less the cost 120.5.
    for (int i = 0; i < 200 + extraRows(); ++i) {
        db.Execute(SqlStatement(
            QStringLiteral(
                "INSERT INTO [Sched D] ([Date Acqrd], [Date Sold], Shares, [Sec Symbol], [Sale Price], "
                "Cost, GainLoss, [Long Term]) VALUES (:a, :d, :s, 'FMAGX', :p, :c, :g, -1)"),
            { { QStringLiteral("a"), Value(QDate(2004, 1, 5)) },
              { QStringLiteral("d"), Value(QDate(2005, 6, 1)) },
              { QStringLiteral("s"), Value(double(i + 1)) },
              { QStringLiteral("p"), Value(Currency::fromWhole(150)) },
              { QStringLiteral("c"), Value(*Currency::fromString(u"120.5")) },
              { QStringLiteral("g"), Value(*Currency::fromString(u"29.5")) } }));
    }
    fill.Commit();
    // The report file is closed before the old export file is written beside it.
    db.Close();
    QFile old(exportFile());
    old.open(QIODevice::WriteOnly);
    // Two quoted CRLF lines stand in the place of the new export. Their presence is what makes the
    // export ask the "already exists" question that exportSchedD answers.
    old.write("\"DESC\"\r\n\"last year\"\r\n");
}

void openSchedDReport()
{
    // Points the program at the prepared scratch file instead of a fresh unique report name.
    gsReportFile = exportReportFile();
}

// The user asks for the export over last year's file and agrees to replace it.
void exportSchedD()
{
    ScriptedInteraction user;
    // While seam is in scope, the program's questions go to user, which answers them in the order
    // they were expected below.
    ScopedInteraction seam(user);
    // The expectations follow the order the export asks: create the file, pick the file name,
    // replace the existing file, then the closing notice.
    user.expectMsgBoxContaining(QStringLiteral("Schedule D Export File"),
                                QStringLiteral("Do you want to create"), vbYesNo, vbYes);
    user.expectPickSaveFile(QStringLiteral("Select An Export Filename"), exportFile());
    user.expectMsgBoxContaining(QStringLiteral("Schedule D Export File"), QStringLiteral("already exists"),
                                vbYesNo + vbExclamation + vbDefaultButton2, vbYes);
    user.expectMsgBoxContaining(QStringLiteral("Export File Information"),
                                QStringLiteral("The export file, "), vbOKOnly + vbInformation, vbOK);
    CreateSchDExportFile();
    // A question that was missing, extra or different leaves a mismatch. The report is printed,
    // and std::_Exit ends the process at once with status 1, without running destructors or exit
    // handlers.
    if (!user.mismatches().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(user.mismatches()));
        std::_Exit(1);
    }
}

// The holdings the lots, sales and report writers work on: John Doe's portfolio Main holds FMAGX
// (oldest first) and JANSX (average cost), each with blocks bought, reinvested, sold, split and
// adjusted over 2003 to 2005. Written through the program's own stores.
const QString Port = QStringLiteral("Main");
// The date of block a's second sale. modify-sale, modify-removed-sale and the unreadable-sale
// writers find that sale by this date.
const QDate SoldNov15(2005, 11, 15);
const QString OnlyBuyBlock = QStringLiteral("02/01/2005-1"); // a block holding its buy alone

// The symbol is looked up within portfolio Main only. The Sec ID is read from the first row of the
// snapshot.
std::int32_t secID(const QString& symbol)
{
    Recordset rs = gdbClient.OpenRecordset(
        SqlStatement(
            QStringLiteral("SELECT [Sec ID] FROM [Security] WHERE [Port Name] = :p AND [Sec Symbol] = :s"),
            { { QStringLiteral("p"), Port }, { QStringLiteral("s"), symbol } }),
        dbOpenSnapshot);
    return rs.Fields(0).toLong();
}

// Turns a block label such as "06/02/2003-1" into that block's Block No within one security.
std::int32_t blockNo(std::int32_t sec, const QString& label)
{
    Recordset rs = gdbClient.OpenRecordset(
        SqlStatement(
            QStringLiteral("SELECT [Block No] FROM [Blocks] WHERE [Sec ID] = :s AND [Block ID] = :b"),
            { { QStringLiteral("s"), Value(sec) }, { QStringLiteral("b"), label } }),
        dbOpenSnapshot);
    return rs.Fields(0).toLong();
}

Currency money(double amount)
{
    return Currency::fromDouble(amount);
}

// The fee is always a two-hundredth of the cost, so a cost of 1500 carries a fee of 7.5. AddBuy
// leaves the new block's label in label, and blockNo turns that label into the block's number.
std::int32_t buy(std::int32_t sec, std::int16_t type, const QDate& date, double cost, double shares)
{
    QString label;
    AddBuy(sec, label, type, date, money(cost), shares, money(cost / 200), QStringLiteral("bought"));
    return blockNo(sec, label);
}

// Block a is labelled 01/15/2003-1 and block b 06/02/2003-1. The 2005 buy makes block
// 02/01/2005-1, which is OnlyBuyBlock. The labels openBlock and the sale writers use come from
// these dates.
void prepareHoldings()
{
    OpenCDB(gsCentralFile);
    OpenClient(QStringLiteral("DOE01"));
    NewPort(Port, QStringLiteral(" "));
    AddSec(Port, QStringLiteral("FMAGX"), QStringLiteral(" "), QStringLiteral("Fidelity Magellan"),
           QStringLiteral("316184100"));
    AddSec(Port, QStringLiteral("JANSX"), QStringLiteral("IRA"), QStringLiteral("Janus Fund"),
           QStringLiteral("NO CUSIP"));
    // FMAGX sells oldest first and JANSX at average cost. The fifo-sale and method-change writers
    // rely on these methods.
    ModSellMethod(QStringLiteral("FMAGX"), SELL_FIFO);
    ModSellMethod(QStringLiteral("JANSX"), SELL_AVERAGE_SINGLE);
    {
        // Each purchase is a post of its own, which runs only outside a transaction.
        const std::int32_t fmagx = secID(QStringLiteral("FMAGX"));
        const std::int32_t a = buy(fmagx, TYPE_BUY, QDate(2003, 1, 15), 1500, 100);
        const std::int32_t b = buy(fmagx, TYPE_BUY, QDate(2003, 6, 2), 900, 50);
        const std::int32_t c = buy(fmagx, TYPE_REINVEST, QDate(2003, 12, 20), 45, 2.5);
        // Sales pass a negative share count: 30 of block a's 100 shares go here.
        AddSell(a, QDate(2004, 3, 10), -30, money(600), money(5), QStringLiteral("sold"));
        // The count given with each split is the block's holding on the split date. For block a
        // that is 100 bought less 30 sold, so 70.
        for (const auto& [block, held] : { std::pair { a, 70.0 }, { b, 50.0 }, { c, 2.5 } }) {
            AddSplit(block, QDate(2004, 7, 1), TYPE_SPLIT, 1, 2, held, QStringLiteral("2 for 1"));
        }
        // The adjustment of block b changes only the cost, by 25; its share count is 0. This is
        // the block that openAdjustedBlock shows.
        AddAdjust(b, QDate(2004, 9, 1), 0, money(25), QStringLiteral("return of capital"));
        // This block is the only FMAGX block holding a buy and nothing else.
        buy(fmagx, TYPE_BUY, QDate(2005, 2, 1), 320, 10);
        // The second sale comes from block a after the split, on SoldNov15.
        AddSell(a, SoldNov15, -40, money(1200), money(7.5), QStringLiteral("sold"));

        const std::int32_t jansx = secID(QStringLiteral("JANSX"));
        const std::int32_t j = buy(jansx, TYPE_BUY, QDate(2003, 3, 3), 2000, 80);
        buy(jansx, TYPE_REINVEST, QDate(2004, 12, 15), 60, 2.25);
        AddSell(j, QDate(2005, 8, 8), -20, money(700), money(0), QStringLiteral("sold"));
        // A longer sweep's bigger file: more purchases to replay, list and roll back.
        for (int i = 0; i < extraRows() / 200; ++i) {
            buy(jansx, TYPE_BUY, QDate(2003, 1, 1).addDays(7 * i), 100 + i, 1 + i % 7);
        }
    }
    // The taxpayer is closed before the central file, the reverse of the order they were opened.
    CloseClientFile();
    CloseCDB();
}

// What the user has open before a post of the lots and sales: the portfolio, FMAGX shown.
void openHoldings()
{
    OpenCDB(gsCentralFile);
    OpenClient(QStringLiteral("DOE01"));
    OpenPort(Port);
    DisplaySecurity(QStringLiteral("FMAGX"));
}

// The holdings, with a block and its first transaction selected.
void openBlock(const QString& label)
{
    openHoldings();
    // Every row is checked, with no early exit, so the last row whose first column matches becomes
    // current. When no row matches, the current row stays as it was.
    DataSource& blocks = dcBlocks();
    for (int row = 0; row < blocks.RecordCount(); ++row) {
        if (blocks.cell(row, 0).toStringOrEmpty() == label) {
            blocks.setCurrentRow(row);
        }
    }
    // Reloads the transaction list for the block now current, then selects its first transaction.
    UpdateTransInBlock(DisplayTransIndex());
    dcTransactions().setCurrentRow(0);
}

void openOnlyBuyBlock()
{
    openBlock(OnlyBuyBlock);
}

void openAdjustedBlock()
{
    openBlock(QStringLiteral("06/02/2003-1"));
}

// The holdings and the scratch report file the start makes, from its template.
void openForReports()
{
    openHoldings();
    // Takes a fresh report name from the program, then fills that file from the template, so the
    // report writers find a file there.
    gsReportFile = GetUniqueReportName();
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"), gsReportFile);
}

void click(const Forms::Plain& button)
{
    qobject_cast<QAbstractButton*>(Forms::Find(button))->click();
}

// OK, and Cancel when the dialog stays open after it; true when OK closed it.
bool okOrCancel(const Forms::Form& form, const Forms::Plain& ok, const Forms::Plain& cancel)
{
    // Clicking OK can leave the form loaded, for example after a refusal box. In that case Cancel
    // is clicked so the modal call returns, and the result is false.
    click(ok);
    if (!Forms::IsLoaded(form)) {
        return true;
    }
    click(cancel);
    return false;
}

// The sale dialog as the user fills it and clicks OK.
void expectSale(const QString& date, const QString& shares, const QString& price)
{
    using namespace dlgSellSharesForm;
    // The handler runs when the dialog is shown modally. It fills the dialog and clicks OK, and
    // its return value of 0 ends the handler.
    script().expectModal(QLatin1String(form.name), [=](QObject*) {
        // An empty date leaves the dialog's own date. modify-sale relies on this to keep the date
        // of the sale it edits.
        if (!date.isEmpty()) {
            Forms::SetText(dtDate, date);
        }
        Forms::SetText(DblNumShares, shares);
        Forms::SetText(CurrSalePrice, price);
        Forms::SetText(CurrFee, QStringLiteral("4.95"));
        Forms::SetText(txtNotes, QStringLiteral("sold"));
        click(btnOK);
        return 0;
    });
}

void expectRemovedBlocks()
{
    // The list of removed blocks is dismissed without any action.
    script().expectModal(QStringLiteral("dlgRemBlocks"), [](QObject*) { return 0; });
}

// Another program adds VFINX to the central file while the user reads a question. Its write is none of
// the post's, so it is left out of the kill points: the files before the post hold it.
void otherProgramAddsVfinx()
{
    // The kill points are disarmed for this outside write and armed again after it, so a crash
    // never lands inside it.
    CrashShim::disarm();
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(gsCentralFile).constData(), &db) == SQLITE_OK) {
        // Waits up to 5000 ms for the program's lock on the central file instead of failing at
        // once.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db,
                     "INSERT INTO \"Securities\" (\"Sec Symbol\", \"Sec Name\", \"Cusip\") VALUES ('VFINX', "
                     "'Vanguard 500', '922908108')",
                     nullptr, nullptr, nullptr);
    }
    // The handle is closed whether or not the open succeeded; sqlite3_close accepts a null handle.
    sqlite3_close(db);
    CrashShim::arm();
}

// The refusal of a post whose taxpayer file another program removed or replaced.
void expectFileReplaced()
{
    script().expectMsgBoxContaining(QStringLiteral("Removed by another program"),
                                    QStringLiteral("Doe300.mdb, was removed or replaced by another program; "
                                                   "close the taxpayer and open it again."),
                                    vbOKOnly + vbExclamation, vbOK);
}

} // namespace

void openSaleHoldings()
{
    // Leaves the portfolio shown with FMAGX displayed, ready for sellFmagx.
    openHoldings();
}

bool sellFmagx(const QString& how, const QString& shares, const QString& expected,
               const std::function<void()>& beforeOK)
{
    // expected names the outcome to script: "removed", "replaced" or "refused". Any other value
    // scripts no box, as for a sale that posts.
    const bool refusalExpected = expected == QLatin1String("refused");
    using namespace dlgSellSharesForm;
    namespace P = dlgSellSpecificForm;
    namespace N = dlgNumSharesForm;
    // With "pick" the shares are chosen by hand from OnlyBuyBlock through two nested dialogs. Any
    // other value types the count into the sale dialog and leaves the chosen sell method to pick
    // the blocks.
    const bool byHand = how == QLatin1String("pick");
    bool posted = false;
    // The nested expectations are registered inside the outer handler before the call that shows
    // each inner dialog, so they are ready when it opens.
    script().expectModal(QLatin1String(form.name), [&](QObject*) {
        Forms::SetText(dtDate, QStringLiteral("12/15/2005"));
        Forms::SetText(CurrSalePrice, QStringLiteral("300"));
        Forms::SetText(txtNotes, QStringLiteral("sold"));
        if (byHand) {
            Forms::SetCaption(SScboSellMethod, GetSellName(SELL_SPECIFIC_ID));
            script().expectModal(QLatin1String(P::form.name), [&](QObject*) {
                // Selects the row of OnlyBuyBlock in the shares-left list. If more than one row
                // matches, the last one is selected.
                for (qsizetype i = 0; i < BlockSharesCount(gaSharesLeft, gbSharesLeftEmpty); ++i) {
                    if (gaSharesLeft[i].BlockID == OnlyBuyBlock) {
                        Forms::SetProperty(P::SSdgSharesLeft, "row", int(i));
                    }
                }
                script().expectModal(QLatin1String(N::form.name), [&](QObject*) {
                    Forms::SetText(N::DblNumShares, shares);
                    // Confirms the share count for the selected block. SellSpecific_Add then
                    // records the pick, and SellSpecific_OK closes the specific-ID dialog.
                    NumShares_OK();
                    return 0;
                });
                SellSpecific_Add();
                SellSpecific_OK();
                return 0;
            });
            ShowSellSpecific();
        } else {
            Forms::SetText(DblNumShares, shares);
        }
        // Runs after the fields are filled and before OK, where a test can change the files the
        // way another program would.
        beforeOK();
        if (expected == QLatin1String("removed")) {
            script().expectMsgBoxContaining(QStringLiteral("Removed by another program"),
                                            QStringLiteral("The Block ") + OnlyBuyBlock
                                                + QStringLiteral(" is no longer in this security"),
                                            vbOKOnly + vbExclamation, vbOK);
        } else if (expected == QLatin1String("replaced")) {
            expectFileReplaced();
        } else if (refusalExpected && byHand) {
            script().expectMsgBoxContaining(
                QStringLiteral("Too many shares"),
                QStringLiteral("The Block you are selecting shares from only has "), vbOKOnly + vbInformation,
                vbOK);
            script().expectMsgBoxContaining(QStringLiteral("Sale not completed!"),
                                            QStringLiteral("The Sale of Shares was not completed."),
                                            vbOKOnly + vbCritical, vbOK);
        } else if (refusalExpected) {
            script().expectMsgBoxContaining(QStringLiteral("Not enough shares"), QStringLiteral("There are "),
                                            vbOKOnly + vbExclamation, vbOK);
        }
        // The boxes above are registered before OK, so they are answered during the click.
        posted = okOrCancel(form, btnOK, btnCancel);
        return 0;
    });
    ShowSellShares();
    return posted;
}

bool deleteOnlyBuyBlock()
{
    // Opening the block also selects its first transaction.
    openOnlyBuyBlock();
    script().expectMsgBoxContaining(QStringLiteral("Delete Block?"), OnlyBuyBlock, vbYesNo + vbQuestion,
                                    vbYes);
    DeleteBlock();
    // Counts rows with this label in every security, not just FMAGX, and returns true only when
    // none is left.
    Recordset rs = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT count(*) FROM [Blocks] WHERE [Block ID] = :b"),
                     { { QStringLiteral("b"), OnlyBuyBlock } }),
        dbOpenSnapshot);
    return rs.Fields(0).toLong() == 0;
}

bool splitFmagx(const std::function<void()>& beforeOK)
{
    using namespace dlgSplitDivForm;
    bool posted = false;
    script().expectModal(QLatin1String(form.name), [&](QObject*) {
        // The values typed give a pre ratio of 3 and a post ratio of 2, matching the note "3 for
        // 2".
        Forms::SetValue(CSoptBlocks, 1);
        Forms::SetText(dtDate, QStringLiteral("09/01/2005"));
        Forms::SetText(DblPreRatio, QStringLiteral("3"));
        Forms::SetText(DblPostRatio, QStringLiteral("2"));
        Forms::SetText(txtNotes, QStringLiteral("3 for 2"));
        // Runs after the dialog is filled and before OK.
        beforeOK();
        posted = okOrCancel(form, btnOK, btnCancel);
        return 0;
    });
    ShowSplit(QLatin1String(STOCK_SPLIT));
    return posted;
}

QStringList rollBackFmagxBuys(const std::function<void()>& beforeOK)
{
    using namespace dlgRollbackForm;
    // Holds the rows the remove-blocks dialog listed. It stays empty if that dialog never opens.
    QStringList removed;
    // The warning comes before the rollback dialog opens. The confirmation and the list of removed
    // blocks come only after its OK.
    script().expectMsgBoxContaining(QStringLiteral("Warning!"),
                                    QStringLiteral("When transactions are rolled back"),
                                    vbOKCancel + vbExclamation, vbOK);
    script().expectModal(QLatin1String(form.name), [&](QObject*) {
        // Buys after 04/30/2005 are rolled back, so in prepareHoldings' FMAGX that is the
        // 02/01/2005 block.
        Forms::SetText(dtDate, QStringLiteral("04/30/2005"));
        Forms::SetChecked(chkBuys, true);
        Forms::SetValue(CSoptBlocks, 1);
        beforeOK();
        script().expectMsgBoxContaining(
            QStringLiteral("Are you sure?"),
            QStringLiteral("You are about to Rollback transactions in all blocks"), vbYesNo + vbQuestion,
            vbYes);
        script().expectModal(QLatin1String(dlgRemBlocksForm::form.name), [&](QObject*) {
            removed = Forms::Property(dlgRemBlocksForm::SSdgRemBlocks, "Rows").toStringList();
            return 0;
        });
        okOrCancel(form, btnOK, btnCancel);
        return 0;
    });
    ShowRollBack();
    return removed;
}

bool buyFmagx(const QDate& date, double shares)
{
    QString label;
    // Each share costs 30 and no fee is paid: 10 shares cost 300. Returns AddBuy's own result.
    return AddBuy(secID(QStringLiteral("FMAGX")), label, TYPE_BUY, date, money(shares * 30), shares, money(0),
                  QStringLiteral("bought"));
}

void openAdjustedFmagxBlock()
{
    openAdjustedBlock();
}

bool adjustFmagx(const QString& date, const QString& shares, const QStringList& boxes,
                 const std::function<void()>& beforeOK)
{
    using namespace dlgAdjustBlockForm;
    bool posted = false;
    script().expectModal(QLatin1String(form.name), [&](QObject*) {
        Forms::SetText(dtDate, date);
        Forms::SetText(DblNumShares, shares);
        Forms::SetText(CurrCostBasis, QStringLiteral("0"));
        Forms::SetText(txtNotes, QStringLiteral("correction"));
        // Each name in boxes registers one box, in order. Any name other than question, removed,
        // replaced or before is taken as "Not enough shares in the Block".
        for (const QString& box : boxes) {
            if (box == QLatin1String("question")) {
                script().expectMsgBoxContaining(QStringLiteral("Adjustment with same Date exists"), date,
                                                vbYesNo + vbQuestion, vbYes);
            } else if (box == QLatin1String("removed")) {
                script().expectMsgBoxContaining(QStringLiteral("Removed by another program"),
                                                QStringLiteral("Block 06/02/2003-1 is no longer in the file"),
                                                vbOKOnly + vbExclamation, vbOK);
            } else if (box == QLatin1String("replaced")) {
                expectFileReplaced();
            } else if (box == QLatin1String("before")) {
                script().expectMsgBoxContaining(QStringLiteral("Before the Block's purchase"),
                                                QStringLiteral("Block 06/02/2003-1"),
                                                vbOKOnly + vbExclamation, vbOK);
            } else {
                script().expectMsgBoxContaining(QStringLiteral("Not enough shares in the Block"),
                                                QStringLiteral("Block 06/02/2003-1"),
                                                vbOKOnly + vbExclamation, vbOK);
            }
        }
        // Unlike the other post helpers, this one accepts an empty beforeOK.
        if (beforeOK) {
            beforeOK();
        }
        // A dialog the program closed for a block that went posted nothing.
        posted = okOrCancel(form, btnOK, btnCancel) && !boxes.contains(QStringLiteral("removed"));
        return 0;
    });
    ShowAdjustBlock();
    return posted;
}

void deleteAdjustedFmagxBlock()
{
    // The Yes to the question is registered before DeleteBlock asks it. The block removed is
    // whichever one openAdjustedBlock left selected.
    script().expectMsgBoxContaining(QStringLiteral("Delete Block?"), QStringLiteral("06/02/2003-1"),
                                    vbYesNo + vbQuestion, vbYes);
    DeleteBlock();
}

bool deleteDoe()
{
    namespace L = dlgOpenClientForm;
    // The open dialog serves here as the delete dialog. Its Open button starts the deletion, which
    // asks for confirmation; Cancel then closes the dialog.
    script().expectModal(QLatin1String(L::form.name), [](QObject*) {
        script().expectMsgBoxContaining(QStringLiteral("Warning"),
                                        QStringLiteral("the taxpayer that has a taxpayer code of DOE01?"),
                                        vbYesNo + vbExclamation, vbYes);
        // The in-use refusal is expected only when the taxpayer file is held by another program at
        // the time the dialog is handled.
        if (DBEngine::FileInUse(doeFile())) {
            script().expectMsgBoxContaining(QStringLiteral("Taxpayer in use"),
                                            QStringLiteral("The file of the taxpayer John Doe (taxpayer code "
                                                           "DOE01) is open in another program"),
                                            vbOKOnly + vbExclamation, vbOK);
        }
        qobject_cast<QAbstractButton*>(Forms::Find(L::btnOpen))->click();
        qobject_cast<QAbstractButton*>(Forms::Find(L::btnCancel))->click();
        return 0;
    });
    ShowOpenClient(QStringLiteral("Select Taxpayer to Delete"));
    // Success is judged by the taxpayer file no longer being on disk.
    return !QFileInfo::exists(doeFile());
}

bool addSymbol(const QString& symbol)
{
    // Adds the symbol to the central file under the name and CUSIP of Vanguard 500.
    return AddSecToCDB(QStringLiteral("Vanguard 500"), symbol, QStringLiteral("922908108"));
}

bool addVfinx(const std::function<void()>& atNameQuestion, const std::function<void()>& atRefusal)
{
    using namespace dlgAddModSecForm;
    // While a question whose text matches is shown, the matching callback runs: atNameQuestion for
    // the name question, atRefusal for the symbol refusal. The hook is cleared after the post.
    script().setWhileAsked([=](const QString& question) {
        if (question.contains(QLatin1String("Name already exists"))) {
            atNameQuestion();
        } else if (question.contains(QLatin1String("Symbol in use!"))) {
            atRefusal();
        }
    });
    script().expectModal(QLatin1String(form.name), [](QObject*) {
        Forms::SetText(txtSymbol, QStringLiteral("VFINX"));
        // The name typed is the one FMAGX already has, which leads to the "Name already exists"
        // question answered OK.
        Forms::SetText(txtSecName, QStringLiteral("Fidelity Magellan"));
        Forms::SetText(txtCusip, QStringLiteral("922908769"));
        Forms::SetText(txt2ndLine, QStringLiteral("Roth"));
        script().expectMsgBoxContaining(QStringLiteral("Name already exists"),
                                        QStringLiteral("already exists in another"), vbOKCancel + vbQuestion,
                                        vbOK);
        script().expectMsgBoxContaining(QStringLiteral("Symbol in use!"),
                                        QStringLiteral("The Symbol: VFINX is already in use."),
                                        vbOKOnly + vbInformation, vbOK);
        // The change question is answered No.
        script().expectMsgBoxContaining(QStringLiteral("Information has been changed!"),
                                        QStringLiteral("You have changed either the Security Name or CUSIP."),
                                        vbYesNo + vbExclamation, vbNo);
        click(btnOK);
        return 0;
    });
    ShowAddSec();
    script().setWhileAsked({});
    // True when exactly one VFINX row is in the taxpayer's Security table, across every portfolio.
    Recordset rs = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT count(*) FROM [Security] WHERE [Sec Symbol] = 'VFINX'")),
        dbOpenSnapshot);
    return rs.Fields(0).toLong() == 1;
}

void prepareStandardFiles()
{
    // The central file starts from the template and then gets three named securities plus
    // extraRows()/2 numbered funds. The funds are added in one transaction on the main workspace.
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), gsCentralFile);
    OpenCDB(gsCentralFile);
    AddSecToCDB(QStringLiteral("Fidelity Magellan"), QStringLiteral("FMAGX"), QStringLiteral("316184100"));
    AddSecToCDB(QStringLiteral("Janus Fund"), QStringLiteral("JANSX"), QStringLiteral("NO CUSIP"));
    AddSecToCDB(QStringLiteral("Acme Corp"), QStringLiteral("ACME"), QStringLiteral("000360206"));
    {
        Transaction fill(*gwsMain);
        for (int i = 0; i < extraRows() / 2; ++i) {
            AddSecToCDB(QStringLiteral("Fund number %1").arg(i), QStringLiteral("F%1").arg(i),
                        QStringLiteral("NO CUSIP"));
        }
        fill.Commit();
    }
    // The state is set to no taxpayer open before NewClient makes John Doe's file.
    State(CLIENTCLOSED);
    NewClient(QStringLiteral("John Doe"), QStringLiteral("Doe, John"), QStringLiteral("DOE01"),
              QStringLiteral("Apt 4"), YearEnd);
    {
        Transaction fill(*gwsMain);
        // By default this writes 120 log rows, with portfolios cycling over five names, Sec IDs 0
        // to 119, and dates from the year end onward.
        for (int i = 0; i < 120 + extraRows(); ++i) {
            LogChange(QStringLiteral("Portfolio %1").arg(i % 5), i, YearEnd.addDays(i),
                      QStringLiteral("Change number %1 of the log").arg(i));
        }
        // The delete drops every row with an odd Sec ID, so by default 60 of the 120 rows remain,
        // in the same transaction.
        gdbClient.Execute(SqlStatement(QStringLiteral("DELETE FROM [Change] WHERE [Sec ID] % 2 = 1")));
        fill.Commit();
    }
    CloseClientFile();
    CloseCDB();
    // Sets the export path to "/tmp"; the ini-save writer then changes it to "/srv/exports".
    goSettings->WriteINIString(QStringLiteral("Prefs"), QStringLiteral("Exp Path"), QStringLiteral("/tmp"));
}

namespace {

QString damagedListFile()
{
    // The list sits one folder above the taxpayer folder, outside it.
    return gsTaxpayerPath + QStringLiteral("../damaged-on-purpose.txt");
}

QByteArray bytesDigest(const QString& path)
{
    QFile f(path);
    // Returns the hex SHA-1 of the file's bytes, or an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly)
        ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()
        : QByteArray();
}

// Runs SQL on John Doe's file through SQLite alone; the first column of the first row.
qint64 doeValue(const char* sql)
{
    sqlite3* db = nullptr;
    qint64 value = 0;
    sqlite3_stmt* st = nullptr;
    // The value stays 0 when the open or prepare fails, or when the statement gives no row.
    // Finalizing a null statement does nothing.
    if (sqlite3_open(QFile::encodeName(doeFile()).constData(), &db) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        value = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// One cell pointer of a leaf of John Doe's change log points outside its page: a repair can read
// every other row, and keeps the file as it was.
void prepareDamagedChangeLog()
{
    // The page size and the change log's root page are read through SQLite before the file's bytes
    // are patched directly.
    const qint64 pageSize = doeValue("PRAGMA page_size");
    qint64 page = doeValue("SELECT rootpage FROM sqlite_master WHERE name = 'Change'");
    QFile f(doeFile());
    // Pages are numbered from 1, so page n starts at (n - 1) times the page size. If the file
    // cannot be opened or the seek fails, nothing is written or recorded.
    if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * pageSize)) {
        return;
    }
    const QByteArray root = f.read(12);
    // In SQLite's file format, a first header byte of 0x05 marks an interior table page. Such a
    // page has a 12-byte header, where a leaf has 8 bytes.
    if (root.at(0) == 0x05) {
        // An interior page: its first cell's child, a leaf.
        f.seek((page - 1) * pageSize + 12);
        // The first big-endian two-byte cell pointer gives the offset of the first cell within the
        // page.
        const QByteArray pointer = f.read(2);
        f.seek((page - 1) * pageSize + (uchar(pointer[0]) << 8 | uchar(pointer[1])));
        const QByteArray child = f.read(4);
        // An interior table cell begins with a four-byte big-endian child page number. That page
        // becomes the leaf to damage.
        page = qint64(uchar(child[0])) << 24 | uchar(child[1]) << 16 | uchar(child[2]) << 8 | uchar(child[3]);
    }
    // On a leaf, the cell pointers start at offset 8. Skipping 2 bytes overwrites the second
    // pointer with offset 65520, which lies past the end of a 4096-byte page, for example.
    f.seek((page - 1) * pageSize + 8 + 2);
    f.write(QByteArray("\xFF\xF0", 2));
    f.close();
    // The digest is taken only after the patch is written and the file is closed, so it matches
    // the damaged bytes.
    markDamagedOnPurpose(doeFile());
}

// John Doe's portfolio is missing from its index, while its table holds it.
void prepareBrokenIndex()
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(doeFile()).constData(), &db) == SQLITE_OK) {
        // A partial unique index that leaves out 'Spare' replaces the primary key index. Its
        // stored SQL is then rewritten through writable_schema without the WHERE clause, so the
        // schema claims a full index whose pages hold no entry for 'Spare'.
        sqlite3_exec(db,
                     "INSERT INTO \"Portfolio\" (\"Port Name\") VALUES ('Main'), ('Spare');"
                     "DROP INDEX \"Portfolio.PrimaryKey\";"
                     "CREATE UNIQUE INDEX \"Portfolio.PrimaryKey\" ON \"Portfolio\" (\"Port Name\") "
                     "WHERE \"Port Name\" <> 'Spare';"
                     "PRAGMA writable_schema = ON;"
                     "UPDATE sqlite_master SET sql = 'CREATE UNIQUE INDEX \"Portfolio.PrimaryKey\" ON "
                     "\"Portfolio\" (\"Port Name\")' WHERE name = 'Portfolio.PrimaryKey';",
                     nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    markDamagedOnPurpose(doeFile());
}

// The holdings, with the sale of November 15 rewritten by an outside tool through SQLite alone.
void plantInNov15Sale(const char* field, const char* stored)
{
    // The holdings are rebuilt first, so each plant starts from the same file.
    prepareHoldings();
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(doeFile()).constData(), &db) == SQLITE_OK) {
        // field and stored are pasted into the SQL as they are, so stored must be an SQL literal
        // such as NULL or 'garbage'. The sale is matched by the stored text of its Date.
        const QByteArray sql = QByteArray("UPDATE \"Sell\" SET \"") + field + "\" = " + stored
            + " WHERE \"Date\" = '2005-11-15';";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void prepareNullCountSale()
{
    plantInNov15Sale("Shares", "NULL");
}

void prepareUndatedSale()
{
    plantInNov15Sale("Date", "'garbage'");
}

// The block of the sale of November 15 shown, that sale selected (its block's last); the security's
// total meets the sale's count that cannot be read.
void openNullCountSale()
{
    // The warning is registered before opening, because it comes up while the block is shown.
    script().expectMsgBoxContaining(QStringLiteral("Warning!"), QStringLiteral("Error Number:   94\n"),
                                    vbOKOnly + vbExclamation, vbOK);
    openBlock(QStringLiteral("01/15/2003-1"));
    // The last transaction of block 01/15/2003-1 is the November 15 sale.
    dcTransactions().setCurrentRow(dcTransactions().RecordCount() - 1);
}

std::int32_t undatedSale()
{
    // Finds the sale whose stored Date is the text prepareUndatedSale planted.
    Recordset rs = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT [Unique ID] FROM [Sell] WHERE [Date] = 'garbage'")),
        dbOpenSnapshot);
    return rs.Fields(0).toLong();
}

// John Doe's file in another program's write-ahead log mode, its last change still only in the log
// beside it, with the log's index.
void prepareLogBeside()
{
    const QString path = doeFile();
    const QString copy = path + QStringLiteral(".inlog");
    sqlite3* other = nullptr;
    // The connection switches the file to write-ahead log mode with automatic checkpoints off, so
    // the inserted row lives only in the -wal file.
    if (sqlite3_open(QFile::encodeName(path).constData(), &other) == SQLITE_OK
        && sqlite3_exec(other,
                        "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; INSERT INTO \"Portfolio\" "
                        "(\"Port Name\") VALUES ('From the log')",
                        nullptr, nullptr, nullptr)
            == SQLITE_OK) {
        // The file and its -wal and -shm files are copied while the connection is still open.
        // Closing it afterwards may checkpoint the log into the file and remove the log.
        for (const char* suffix : { "", "-wal", "-shm" }) {
            QFile::remove(copy + QLatin1String(suffix));
            QFile::copy(path + QLatin1String(suffix), copy + QLatin1String(suffix));
        }
    }
    sqlite3_close(other);
    // The originals left by the close are replaced by the copies, which still hold the last change
    // only in the log.
    for (const char* suffix : { "", "-wal", "-shm" }) {
        QFile::remove(path + QLatin1String(suffix));
        QFile::rename(copy + QLatin1String(suffix), path + QLatin1String(suffix));
    }
}

} // namespace

void markDamagedOnPurpose(const QString& path)
{
    QFile list(damagedListFile());
    if (list.open(QIODevice::Append)) {
        // A file that cannot be read adds an empty line. damagedOnPurpose skips empty lines when
        // it reads the list back.
        list.write(bytesDigest(path) + '\n');
    }
}

QStringList damagedOnPurpose()
{
    QFile list(damagedListFile());
    // One digest per line, with empty lines skipped. A missing list gives an empty list.
    return list.open(QIODevice::ReadOnly)
        ? QString::fromLatin1(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        : QStringList();
}

const std::vector<Writer>& writers()
{
    // Built once on the first call. Each entry gives, in order, its name, its preparation, its
    // opener and its post, followed by up to three flags.
    static const std::vector<Writer> table = {
        { "new-taxpayer", nothingMore, openCentral,
          [] {
              // Makes taxpayer PUB01 while only the central file is open.
              NewClient(QStringLiteral("Mary Public"), QStringLiteral("Public, Mary"),
                        QStringLiteral("PUB01"), QStringLiteral(" "), YearEnd);
          },
          true },
        // The file is set aside while the central row goes: the next start puts it back, or removes it
        // once the row is gone.
        { "delete-taxpayer", nothingMore, openCentral, [] { deleteDoe(); }, true, false, true },
        { "modify-taxpayer", nothingMore, openCentralAndDoe,
          [] {
              // Changes John Doe's name, sort name, code, address line and year end in one call.
              ModClientInfo(QStringLiteral("John Q Doe"), QStringLiteral("Doe, John Q"),
                            QStringLiteral("DOE99"), QStringLiteral("Suite 9"), QDate(2006, 6, 30));
          } },
        { "add-security", nothingMore, openCentral,
          [] {
              // VFINX is not among the central securities that prepareStandardFiles names.
              AddSecToCDB(QStringLiteral("Vanguard 500"), QStringLiteral("VFINX"),
                          QStringLiteral("922908108"));
          } },
        { "delete-security", nothingMore, openCentral,
          [] {
              // Removes FMAGX from the central file, one of the three named securities
              // prepareStandardFiles adds.
              DelSecFromCDB(QStringLiteral("FMAGX"));
          } },
        { "central-chain", prepareOldCentral, nothingOpen, openCentral },
        { "taxpayer-chain", prepareOldTaxpayer, openCentral,
          [] {
              // Opening OLD01 is the whole post. prepareOldTaxpayer left its file of the oldest
              // release, so the opening runs the chain over it.
              OpenClient(QStringLiteral("OLD01"));
          } },
        { "taxpayer-day-queries", prepareTextDayQueries, openCentral,
          [] {
              // Opening DOE01 is the whole post, made over the file that prepareTextDayQueries
              // rewrote.
              OpenClient(QStringLiteral("DOE01"));
          } },
        { "compress-central", nothingMore, nothingOpen,
          [] {
              // Runs with nothing open, so no session holds the file.
              CompressFile(gsCentralFile);
          } },
        { "repair-central", nothingMore, nothingOpen,
          [] {
              RepairFile(gsCentralFile);
          } },
        { "compress-taxpayer", nothingMore, nothingOpen,
          [] {
              CompressFile(doeFile());
          } },
        { "repair-taxpayer", nothingMore, nothingOpen,
          [] {
              RepairFile(doeFile());
          } },
        // The damaged file is kept under a name of its own before the repaired one takes its place.
        { "repair-keeps-damaged", prepareDamagedChangeLog, nothingOpen,
          [] {
              // Repairs the file whose change log leaf prepareDamagedChangeLog damaged and
              // recorded.
              RepairFile(doeFile());
          } },
        // A log another program left beside the file is brought in first, and none of its journal
        // files stays beside the new file.
        { "repair-log-beside", prepareLogBeside, nothingOpen,
          [] {
              // Repairs a file whose last change is still only in its -wal file, as
              // prepareLogBeside left it.
              RepairFile(doeFile());
          } },
        { "compress-log-beside", prepareLogBeside, nothingOpen,
          [] {
              // Compacts a file whose last change is still only in its -wal file, as
              // prepareLogBeside left it.
              CompressFile(doeFile());
          } },
        // A file of an older version is rebuilt from a template of its own version, made beside it.
        { "repair-old-version", prepareOldTaxpayer, nothingOpen,
          [] {
              // Repairs the oldest-release file that prepareOldTaxpayer made beside John Doe's.
              RepairFile(gsTaxpayerPath + QStringLiteral("Old000.mdb"));
          } },
        // The compacted copy's index is rebuilt before it takes the original's place.
        { "compress-rebuilds-index", prepareBrokenIndex, nothingOpen,
          [] {
              // The file has the index that prepareBrokenIndex left without an entry for 'Spare'.
              CompressFile(doeFile());
          } },
        { "usage-count", nothingMore, openCentral,
          [] {
              // Adds to the usage count kept in the open central file.
              AddUsage(gdbCentral);
          } },
        { "ini-save", nothingMore, nothingOpen,
          [] {
              // Replaces the "/tmp" that prepareStandardFiles wrote.
              goSettings->WriteINIString(QStringLiteral("Prefs"), QStringLiteral("Exp Path"),
                                         QStringLiteral("/srv/exports"));
          } },
        { "schedule-d-export", prepareSchedDExport, openSchedDReport, exportSchedD },
        { "buy", prepareHoldings, openHoldings,
          [] { buy(secID(QStringLiteral("FMAGX")), TYPE_BUY, QDate(2006, 3, 1), 1000, 40); }, false, true },
        { "reinvest", prepareHoldings, openHoldings,
          [] { buy(secID(QStringLiteral("FMAGX")), TYPE_REINVEST, QDate(2005, 12, 20), 81.5, 2.75); }, false,
          true },
        // As the dialog posts it: the block is checked and written under one lock.
        { "adjust-block", prepareHoldings, openAdjustedBlock,
          [] {
              using namespace dlgAdjustBlockForm;
              // Adds 1.5 shares and a cost change of -12.25 to block 06/02/2003-1 on 03/01/2005.
              script().expectModal(QLatin1String(form.name), [](QObject*) {
                  Forms::SetText(dtDate, QStringLiteral("03/01/2005"));
                  Forms::SetText(DblNumShares, QStringLiteral("1.5"));
                  Forms::SetText(CurrCostBasis, QStringLiteral("-12.25"));
                  Forms::SetText(txtNotes, QStringLiteral("correction"));
                  click(btnOK);
                  return 0;
              });
              ShowAdjustBlock();
          },
          false, true },
        // A new date, cost and fee: the block takes a new label, and the change log a row for each.
        { "modify-buy", prepareHoldings, openHoldings,
          [] {
              // Finds the buy of block b through its Block No and changes its date from 06/02/2003
              // to 06/03/2003 and its cost from 900 to 905. The fee becomes 0 and the 50 shares
              // are kept.
              const std::int32_t sec = secID(QStringLiteral("FMAGX"));
              Recordset rs = gdbClient.OpenRecordset(
                  SqlStatement(
                      QStringLiteral("SELECT [Unique ID] FROM [Buy] WHERE [Block No] = :b"),
                      { { QStringLiteral("b"), Value(blockNo(sec, QStringLiteral("06/02/2003-1"))) } }),
                  dbOpenSnapshot);
              ModifyBuy(Port, sec, rs.Fields(0).toLong(), QDate(2003, 6, 3), money(905), money(0), 50,
                        QStringLiteral("corrected"));
          },
          false, true },
        // The block's only transaction: the block goes with it.
        { "delete-transaction", prepareHoldings, openOnlyBuyBlock,
          [] {
              // The box names OnlyBuyBlock. The removed-blocks dialog follows, because the block
              // goes with its only transaction.
              script().expectMsgBoxContaining(QStringLiteral("Delete Transaction?"),
                                              QStringLiteral("from Block ") + OnlyBuyBlock,
                                              vbYesNo + vbQuestion, vbYes);
              expectRemovedBlocks();
              DeleteTransaction();
          },
          false, true },
        // The block and every transaction in it, under the file's write lock.
        { "delete-block", prepareHoldings, openAdjustedBlock, [] { deleteAdjustedFmagxBlock(); }, false,
          true },
        { "split", prepareHoldings, openHoldings,
          [] {
              // A 1 to 3 split dated 06/30/2005, passed the row of the block currently shown.
              AddAllSplitDivs(TYPE_SPLIT, QDate(2005, 6, 30), 1, 3, QStringLiteral("3 for 1"), 1,
                              dcBlocks().currentRow());
          },
          false, true },
        // The whole split of 07/01/2004 replaced by a 3 for 2 over the blocks it covered: its old rows go
        // in the same post.
        { "modify-split", prepareHoldings, openHoldings,
          [] {
              const QDate july1(2004, 7, 1);
              // The SplitDivEvent names the existing split of FMAGX on 07/01/2004, whose rows the
              // new one replaces.
              AddAllSplitDivs(TYPE_SPLIT, july1, 3, 2, QStringLiteral("3 for 2"), 1, 0,
                              SplitDivEvent { secID(QStringLiteral("FMAGX")), july1, TYPE_SPLIT });
          },
          false, true },
        // Everything after 2004 in every block: the blocks bought since go too.
        { "rollback", prepareHoldings, openHoldings,
          [] {
              using namespace dlgRollbackForm;
              // In order: the warning, then the dialog, then the exact confirmation text, then the
              // list of removed blocks. All are queued before ShowRollBack opens the dialog.
              script().expectMsgBoxContaining(QStringLiteral("Warning!"),
                                              QStringLiteral("When transactions are rolled back"),
                                              vbOKCancel + vbExclamation, vbOK);
              script().expectModal(QLatin1String(form.name), [](QObject*) {
                  // Every kind of transaction dated after 12/31/2004 is rolled back.
                  Forms::SetText(dtDate, QStringLiteral("12/31/2004"));
                  for (const Forms::CheckBox& box :
                       { chkBuys, chkReinvests, chkSells, chkSplits, chkDividends, chkAdjusts }) {
                      Forms::SetChecked(box, true);
                  }
                  Forms::SetValue(CSoptBlocks, 1);
                  click(btnOK);
                  return 0;
              });
              script().expectMsgBox(QStringLiteral("Are you sure?"),
                                    QStringLiteral("You are about to Rollback transactions in all blocks in "
                                                   "this security! Are you sure you want to do this?"),
                                    vbYesNo + vbQuestion, vbYes);
              expectRemovedBlocks();
              ShowRollBack();
          },
          false, true },
        // Oldest first, over two blocks.
        { "fifo-sale", prepareHoldings, openHoldings,
          [] {
              // Sells 130.5 shares for 4150. After block a's two sales it holds the fewest shares
              // of the oldest blocks, so oldest first draws on a and then on b.
              expectSale(QStringLiteral("12/15/2005"), QStringLiteral("130.5"), QStringLiteral("4150"));
              ShowSellShares();
          },
          false, true },
        // Picked by hand from one block, the method chosen in the dialog kept with the sale.
        { "pick-sale", prepareHoldings, openHoldings,
          [] { sellFmagx(QStringLiteral("pick"), QStringLiteral("10"), QStringLiteral("posted"), [] {}); },
          false, true },
        // Picked from a block that is deleted before OK, as another program would: the sale is refused
        // and writes nothing.
        { "sale-from-removed-block", prepareHoldings, openHoldings,
          [] {
              // The block row is deleted inside beforeOK, after the shares are picked and before
              // OK.
              sellFmagx(QStringLiteral("pick"), QStringLiteral("10"), QStringLiteral("removed"), [] {
                  gdbClient.Execute(SqlStatement(QStringLiteral("DELETE FROM [Blocks] WHERE [Block ID] = :b"),
                                                 { { QStringLiteral("b"), OnlyBuyBlock } }));
              });
          },
          false, true },
        // The sale of November 15 replaced by a bigger one, over two blocks: its old row goes in the
        // same post.
        { "modify-sale", prepareHoldings, openHoldings,
          [] {
              // The question comes before the sale dialog. The date is left empty so the sale
              // keeps November 15, and the count goes from 40 to 150 for 4500.
              script().expectMsgBoxContaining(QStringLiteral("Modify Entire Sell?"),
                                              QStringLiteral("Do you want to continue?"),
                                              vbYesNo + vbQuestion, vbYes);
              expectSale(QString(), QStringLiteral("150"), QStringLiteral("4500"));
              ShowModEntireSell(secID(QStringLiteral("FMAGX")), SoldNov15);
          },
          false, true },
        // The sale of November 15 deleted before OK, as another program would: its modification is
        // refused and writes nothing.
        { "modify-removed-sale", prepareHoldings, openHoldings,
          [] {
              using namespace dlgSellSharesForm;
              script().expectMsgBoxContaining(QStringLiteral("Modify Entire Sell?"),
                                              QStringLiteral("Do you want to continue?"),
                                              vbYesNo + vbQuestion, vbYes);
              script().expectModal(QLatin1String(form.name), [](QObject*) {
                  Forms::SetText(DblNumShares, QStringLiteral("150"));
                  // The delete covers every Sell row from the start of November 15 up to the start
                  // of November 16, whatever the time of day.
                  gdbClient.Execute(
                      SqlStatement(QStringLiteral("DELETE FROM [Sell] WHERE [Date] >= :d AND [Date] < :n"),
                                   { { QStringLiteral("d"), Value(SoldNov15) },
                                     { QStringLiteral("n"), Value(SoldNov15.addDays(1)) } }));
                  // The box is registered before OK, so it answers the refusal the click brings.
                  script().expectMsgBoxContaining(QStringLiteral("Removed by another program"),
                                                  QStringLiteral("is no longer in the file"),
                                                  vbOKOnly + vbExclamation, vbOK);
                  click(btnOK);
                  return 0;
              });
              ShowModEntireSell(secID(QStringLiteral("FMAGX")), SoldNov15);
          },
          false, true },
        // The method and its line in the change log, chosen in the sale dialog, which is then
        // cancelled.
        { "method-change", prepareHoldings, openHoldings,
          [] {
              using namespace dlgSellSharesForm;
              script().expectModal(QLatin1String(form.name), [](QObject*) {
                  // Choosing the method and calling SellMethodChange writes it at once. The cancel
                  // that follows closes the dialog with no sale.
                  Forms::SetCaption(SScboSellMethod, GetSellName(SELL_AVERAGE_DOUBLE));
                  script().expectMsgBoxContaining(QStringLiteral("Sell Method changed!"),
                                                  QStringLiteral("Are you sure"), vbYesNo + vbQuestion,
                                                  vbYes);
                  script().expectMsgBoxContaining(QStringLiteral("Sell Method Changed"),
                                                  QStringLiteral("Sell Method changed from"),
                                                  vbOKOnly + vbInformation, vbOK);
                  SellMethodChange();
                  click(btnCancel);
                  return 0;
              });
              ShowSellShares();
          },
          false, true },
        // A symbol that another program adds to the central file while the name's question waits: the
        // portfolio takes it alone, the central file's refusal told once the lock is let go.
        { "add-security-symbol-in-use", prepareHoldings, openHoldings,
          [] { addVfinx(otherProgramAddsVfinx, [] {}); }, false, true },
        // A symbol new to the central file too: both files in one post.
        // A sale whose count no number holds, as an outside tool left it: it goes alone.
        { "delete-unreadable-sale", prepareNullCountSale, openNullCountSale,
          [] {
              // The box names the sale of 11/15/2005 that openNullCountSale selected.
              script().expectMsgBoxContaining(QStringLiteral("Delete Transaction?"),
                                              QStringLiteral("the Sell on 11/15/2005"), vbYesNo + vbQuestion,
                                              vbYes);
              DeleteTransaction();
          },
          false, true },
        // The same sale rolled back with the block's sales after November 1.
        { "rollback-unreadable-sale", prepareNullCountSale, openNullCountSale,
          [] {
              using namespace dlgRollbackForm;
              script().expectMsgBoxContaining(QStringLiteral("Warning!"),
                                              QStringLiteral("When transactions are rolled back"),
                                              vbOKCancel + vbExclamation, vbOK);
              script().expectModal(QLatin1String(form.name), [](QObject*) {
                  // Only sales dated after 11/01/2005 are rolled back, which in block a is the
                  // sale whose share count is NULL.
                  Forms::SetText(dtDate, QStringLiteral("11/01/2005"));
                  Forms::SetChecked(chkSells, true);
                  click(btnOK);
                  return 0;
              });
              ShowRollBack();
          },
          false, true },
        // A sale whose date is none, given its date again: the row and its change log line together.
        { "modify-undated-sale", prepareUndatedSale, openHoldings,
          [] {
              // The undated sale is given back November 15 and the same price, fee and count that
              // prepareHoldings gave it.
              ModifySell(Port, secID(QStringLiteral("FMAGX")), undatedSale(), SoldNov15, money(1200),
                         money(7.5), -40, QStringLiteral("sold"));
          },
          false, true },
        { "add-security-to-portfolio", prepareHoldings, openHoldings,
          [] {
              // Adds VFINX to portfolio Main. It is not one of the three named securities that
              // prepareStandardFiles puts in the central file.
              AddSec(Port, QStringLiteral("VFINX"), QStringLiteral("Roth"), QStringLiteral("Vanguard 500"),
                     QStringLiteral("922908108"));
          },
          false, true },
        { "basis-fill", prepareHoldings, openForReports,
          [] { CalcBasisSchedDRpt(BASIS_SCOPE_TAXPAYER, QDate(2005, 12, 31), BASIS_AND_SCHEDD_REPORT); },
          false, true },
        { "listing-fill", prepareHoldings, openForReports,
          [] {
              // The dates span every transaction that prepareHoldings writes, 2003 through 2005.
              CalcTransListRpt(QStringLiteral("*"), QStringLiteral("*"), QDate(2003, 1, 1),
                               QDate(2005, 12, 31));
          },
          false, true },
    };
    // Returns a reference to the static table, which stays valid for the life of the program.
    return table;
}

const Writer* findWriter(const QString& name)
{
    // A linear scan that returns the first entry with the given name, or null when no entry has
    // it.
    for (const Writer& w : writers()) {
        if (name == QLatin1String(w.name)) {
            return &w;
        }
    }
    return nullptr;
}
