// The transaction listing over a taxpayer of 100,000 transactions: the fill of the scratch tables,
// then its first page read, laid out and painted as the viewer shows it first, then every page.
// Run from a build with the tests (it uses their stand-in main window and scripted seam). With a
// path, the filled scratch file is copied there, for render_report.

#include "core/datafiles/db_cent.h"
#include "core/shell/lq1.h"
#include "platform/db/workspace.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/settings/fileutil.h"
#include "platform/ui/app.h"
#include "reports/rpt_trns.h"
#include "support/fakemainwindow.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cstdio>
#include <ctime>

namespace {

// Processor time of this process, in ms: steadier than the clock on a busy machine.
double cpuMs()
{
    // Converts clock ticks to milliseconds: 2,500,000 ticks at 1,000,000 per second gives 2,500
    // ms.
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

// With no values given, the statement runs with no parameters.
void execute(Database& db, const QString& sql, QList<QPair<QString, Value>> values = {})
{
    db.Execute(SqlStatement(sql, std::move(values)));
}

// 5 portfolios of 20 securities; each security 250 blocks of a buy, a sale, a split and an
// adjustment: 100,000 transactions over 25,000 blocks. Amounts are in ten-thousandths, as stored.
void makeTaxpayer(Database& db)
{
    // A single transaction wraps all 100,000 transaction rows and their parents.
    gwsMain->BeginTrans();
    execute(db,
            QStringLiteral("INSERT INTO [Client] ([Client Name], [Sort Name], [Client Code], [2nd Line]) "
                           "VALUES ('Bench Taxpayer', 'Taxpayer, Bench', 'BENCH', ' ')"));
    // The block counter runs across every portfolio and security, so Block No goes from 1 to
    // 25,000 with no duplicate.
    long block = 0;
    for (int p = 0; p < 5; ++p) {
        const QString port = QStringLiteral("Portfolio %1").arg(p + 1);
        execute(
            db,
            QStringLiteral(
                "INSERT INTO [Portfolio] ([Port Name], [2nd Line], [Client Code]) VALUES (:p, ' ', 'BENCH')"),
            { { QStringLiteral("p"), Value(port) } });
        for (int s = 0; s < 20; ++s) {
            // Symbols run S000 to S099 by p × 20 + s, so portfolio 2's first security is S020.
            const QString symbol = QStringLiteral("S%1").arg(p * 20 + s, 3, 10, QLatin1Char('0'));
            execute(
                db,
                QStringLiteral(
                    "INSERT INTO [Security] ([Sec Symbol], [Port Name], [2nd Line]) VALUES (:s, :p, ' ')"),
                { { QStringLiteral("s"), Value(symbol) }, { QStringLiteral("p"), Value(port) } });
            // OR IGNORE leaves a symbol that already has a Sell Method row as it is.
            execute(db, QStringLiteral("INSERT OR IGNORE INTO [Sell Method] VALUES (:s, 1)"),
                    { { QStringLiteral("s"), Value(symbol) } });
            // Sec ID is written as the security's position counted from 1 (21 for S020), so it
            // matches only when the Security rows are numbered from 1 in insert order.
            const long secID = p * 20 + s + 1;
            for (int b = 0; b < 250; ++b) {
                ++block;
                // Blocks are bought a week apart from 1 January 2000; block 249 falls on 9 October
                // 2004, and its adjustment 90 days later falls in January 2005.
                const QDate bought = QDate(2000, 1, 1).addDays(b * 7);
                const QList<QPair<QString, Value>> ids
                    = { { QStringLiteral("b"), Value(block) }, { QStringLiteral("d"), Value(bought) } };
                execute(db,
                        QStringLiteral("INSERT INTO [Blocks] ([Block No], [Sec ID], [Block ID], [Date]) "
                                       "VALUES (:b, :s, :i, :d)"),
                        { { QStringLiteral("b"), Value(block) },
                          { QStringLiteral("s"), Value(secID) },
                          { QStringLiteral("i"), Value(formatUsDate(bought) + QStringLiteral("-1")) },
                          { QStringLiteral("d"), Value(bought) } });
                // Each buy records 100 shares at a cost of 1,000.00 with a fee of 5.00.
                execute(db,
                        QStringLiteral("INSERT INTO [Buy] ([Block No], [Date], [Type], [Cost], [Shares], "
                                       "[Fee], [Prec Sort]) VALUES (:b, :d, 10, 10000000, 100, 50000, 10)"),
                        ids);
                // Each sale, 30 days after the purchase, records -40 shares at 600.00 with a 5.00
                // fee.
                execute(db,
                        QStringLiteral("INSERT INTO [Sell] ([Block No], [Date], [Sale Price], [Shares], "
                                       "[Fee], [Prec Sort]) VALUES (:b, :d, 6000000, -40, 50000, 40)"),
                        { { QStringLiteral("b"), Value(block) },
                          { QStringLiteral("d"), Value(bought.addDays(30)) } });
                // Each split, 60 days after the purchase, records ratios 2 and 1 and 60 shares.
                execute(db,
                        QStringLiteral("INSERT INTO [Split] ([Block No], [Date], [Type], [Pre Ratio], [Post "
                                       "Ratio], [Shares], [Prec Sort]) VALUES (:b, :d, 11, 2, 1, 60, 60)"),
                        { { QStringLiteral("b"), Value(block) },
                          { QStringLiteral("d"), Value(bought.addDays(60)) } });
                // Each adjustment, 90 days after the purchase, adds 1 share and 10.00 of cost.
                execute(db,
                        QStringLiteral("INSERT INTO [Adjust] ([Block No], [Date], [Shares], [Cost], [Prec "
                                       "Sort]) VALUES (:b, :d, 1, 100000, 30)"),
                        { { QStringLiteral("b"), Value(block) },
                          { QStringLiteral("d"), Value(bought.addDays(90)) } });
            }
        }
    }
    gwsMain->CommitTrans();
}

} // namespace

int main(int argc, char* argv[])
{
    DBEngine::Start();
    QApplication app(argc, argv);
    TestProgramFolder folder;
    App::setPathForTesting(folder.path());
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    FakeMainWindow window;
    window.client.insert(QStringLiteral("[Client Name]"), QStringLiteral("Bench Taxpayer"));
    window.client.insert(QStringLiteral("[Client Code]"), QStringLiteral("BENCH"));
    goFileUtil = std::make_unique<FileUtilComponent>();
    gwsMain = std::make_unique<Workspace>();
    gsCentralFile = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"),
                                                    folder.file(QStringLiteral("DATA/CENTRAL/CENTRAL.MDB")));
    gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
    const QString taxpayer = TestProgramFolder::copyTemplate(
        QStringLiteral("LQ_CLNT.MDB"), folder.file(QStringLiteral("DATA/CLIENT/BENC0101.mdb")));
    gdbClient = gwsMain->OpenDatabase(taxpayer);
    gsReportFile = TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"),
                                                   folder.file(QStringLiteral("~LQ0101.MDB")));
    makeTaxpayer(gdbClient);

    // The core count is shown because the layout of the remaining pages runs on another thread.
    std::printf("cores: %d\n", QThread::idealThreadCount());
    // The program's windows have loaded the fonts long before a report runs.
    QFontMetricsF(QFont(QStringLiteral("DejaVu Sans"))).horizontalAdvance(QStringLiteral("warm"));
    // The wall clock and the processor baseline both start just before the fill, so the first step
    // measures it.
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuMs();
    // Returns the processor milliseconds since the previous call and moves the baseline, so each
    // call times one stage.
    auto cpuStep = [&cpu] {
        const double now = cpuMs();
        const double step = now - cpu;
        cpu = now;
        return step;
    };
    // The date range, 1999 to 2010, covers every generated date (2000 to early 2005).
    if (!CalcTransListRpt(QStringLiteral("*"), QStringLiteral("*"), QDate(1999, 1, 1), QDate(2010, 12, 31))) {
        std::fprintf(stderr, "the fill failed\n");
        return 1;
    }
    // restart() returns the elapsed time and zeroes the timer in one step.
    const qint64 fill = timer.restart();
    if (argc > 1) {
        // The filled scratch file, for render_report.
        QFile::remove(QString::fromLocal8Bit(argv[1]));
        QFile::copy(gsReportFile, QString::fromLocal8Bit(argv[1]));
        // The copy is left out of the wall time, but cpuStep runs after it, so its processor time
        // counts toward the fill.
        timer.restart();
    }
    const double fillCpu = cpuStep();
    std::unique_ptr<report::Report> rpt = report::Report::Open(folder.file(QStringLiteral("TRNSLIST.RPT")));
    // Every table of the report is pointed at the filled scratch file.
    for (int i = 0; i < rpt->Tables().size(); ++i) {
        rpt->SetLocation(i, gsReportFile);
    }
    // What the viewer does: the first page at once, then every page on another thread.
    report::Completion rest;
    // Reading the tables by themselves gives their cost apart from layout and painting.
    const std::vector<report::ReportTable> tables = report::readTables(gsReportFile, rpt->Tables());
    const qint64 read = timer.restart();
    const double readCpu = cpuStep();
    const report::DocumentPtr first = rpt->Run(QDate::currentDate(), 1, &rest);
    // 816 × 1056 pixels is a US Letter page at 96 dots per inch.
    QImage page(QSize(816, 1056), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.scale(report::ReportDocument::scaleFor(96), report::ReportDocument::scaleFor(96));
        first->paintPage(painter, 0);
    }
    const qint64 firstPage = timer.restart();
    const double firstCpu = cpuStep();
    // The span from here until rest() returns is counted as the layout of every page.
    const report::DocumentPtr doc = rest();
    const qint64 layout = timer.restart();
    const double layoutCpu = cpuStep();
    // The last row adds the fill to the full layout, for both wall and processor time.
    std::printf("transactions listed: 100000, pages: %d\n"
                "                                        wall     processor\n"
                "fill                                 %6lld ms  %6.0f ms\n"
                "reading the tables alone             %6lld ms  %6.0f ms\n"
                "first page read, laid out, painted   %6lld ms  %6.0f ms\n"
                "layout of every page                 %6lld ms  %6.0f ms\n"
                "fill + layout of every page          %6lld ms  %6.0f ms\n",
                doc->pageCount(), fill, fillCpu, read, readCpu, firstPage, firstCpu, layout, layoutCpu,
                fill + layout, fillCpu + layoutCpu);
    gdbClient.Close();
    gdbCentral.Close();
    gwsMain.reset();
    return 0;
}
