// Times the security panel on a large taxpayer file: 200 securities in one portfolio, each of 50
// blocks of 20 transactions of every kind. Selecting a security (the list's row to the panel, its
// blocks, the first block's transactions and the total shares) and opening a block's transactions
// are timed as the list's and the block grid's click handlers run them, with the window shown and
// repainted. Prints the median, the fastest and the slowest of each.

#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "figures.h"
#include "mainwin/datasource.h"
#include "mainwin/frmmain.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "mainwin/securityforms.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/widgetinteraction.h"
#include "rawsqlite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sizes of the generated taxpayer file: 200 × 50 = 10,000 blocks, and 10,000 × 20 = 200,000
// transactions, all in the one portfolio; each of the two timed actions is run 41 times.
constexpr int Securities = 200;
constexpr int BlocksPerSecurity = 50;
constexpr int TransactionsPerBlock = 20;
constexpr int Runs = 41;

using RawSqlite::check;
using RawSqlite::Statement;

// Zero-pads the index to three digits, so 7 gives "S007" and 199 gives "S199"; both fills call it,
// so the central Securities rows and the taxpayer Security rows carry the same symbols.
QByteArray symbolOf(int s)
{
    return QStringLiteral("S%1").arg(s, 3, 10, QLatin1Char('0')).toUtf8();
}

// All 200 inserts run inside one BEGIN/COMMIT and one reused statement. Cusip is 100000000 + s, so
// s = 42 gets 100000042, a distinct nine-digit value for each security.
void fillCentral(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    Statement add(db, "INSERT INTO Securities ([Sec Symbol], [Sec Name], Cusip) VALUES (?, ?, ?)");
    for (int s = 0; s < Securities; ++s) {
        add.bind(1, symbolOf(s))
            .bind(2, QStringLiteral("Fund number %1").arg(s).toUtf8())
            .bind(3, QByteArray::number(100000000 + s))
            .run();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Money is stored in ten-thousandths, dates as "YYYY-MM-DD".
void fillTaxpayer(const QString& path)
{
    // Every taxpayer insert below goes through this handle, and the function ends with COMMIT
    // without issuing a BEGIN of its own.
    sqlite3* db = RawSqlite::beginSmithGrowth(path.toUtf8());
    Statement security(
        db, "INSERT INTO Security ([Sec Symbol], [Port Name], [2nd Line]) VALUES (?, 'Growth', ' ')");
    Statement method(db, "INSERT INTO [Sell Method] ([Sec Symbol], [Sell Method]) VALUES (?, 1)");
    Statement block(db, "INSERT INTO Blocks ([Sec ID], [Block ID], Date) VALUES (?, ?, ?)");
    Statement buy(db,
                  "INSERT INTO Buy ([Block No], Date, Type, Cost, Shares, Fee, Notes, [Prec Sort]) "
                  "VALUES (?, ?, ?, ?, ?, ?, 'bench', ?)");
    Statement sell(db,
                   "INSERT INTO Sell ([Block No], Date, [Sale Price], Shares, Fee, Notes, [Prec Sort]) "
                   "VALUES (?, ?, ?, ?, ?, '', 40)");
    Statement adjust(db,
                     "INSERT INTO Adjust ([Block No], Date, Cost, Shares, Notes, [Prec Sort]) "
                     "VALUES (?, ?, ?, ?, '', 30)");
    Statement split(db,
                    "INSERT INTO Split ([Block No], Date, Type, [Pre Ratio], [Post Ratio], Shares, Notes, "
                    "[Prec Sort]) VALUES (?, ?, ?, ?, ?, ?, '', ?)");
    const QDate start(1990, 1, 2);
    for (int s = 0; s < Securities; ++s) {
        security.bind(1, symbolOf(s)).run();
        method.bind(1, symbolOf(s)).run();
        const qint64 secID = sqlite3_last_insert_rowid(db);
        for (int b = 0; b < BlocksPerSecurity; ++b) {
            // Blocks are bought 97 days apart from 2 January 1990, so block 49 is bought 4,753
            // days after block 0.
            const QDate bought = start.addDays(b * 97);
            // The Block ID is the US-format purchase date plus "-1", so block 0 gets
            // "01/02/1990-1", while Date holds the ISO form "1990-01-02".
            block.bind(1, secID)
                .bind(2, (bought.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral("-1")).toUtf8())
                .bind(3, bought.toString(Qt::ISODate).toUtf8())
                .run();
            const qint64 blockNo = sqlite3_last_insert_rowid(db);
            for (int t = 0; t < TransactionsPerBlock; ++t) {
                // Transactions fall every 30 days after the purchase, so t = 19 is dated 570 days
                // after it.
                const QByteArray date = bought.addDays(t * 30).toString(Qt::ISODate).toUtf8();
                // The kind follows t % 10: 0–3 buy, 4–5 sale, 6–7 adjustment, 8–9 split. Each
                // block of 20 therefore gets 8 buys, 4 sales, 4 adjustments and 4 splits.
                switch (t % 10) {
                case 0:
                case 1:
                case 2:
                case 3:
                    // Only t = 0 gets Type 10, Prec Sort 10 and a fee of 99900 (9.99 in
                    // ten-thousandths); the other buys get 20, 20 and no fee. Cost is 1234567 + t,
                    // so t = 0 costs 123.4567, and shares are 10.5 + t.
                    buy.bind(1, blockNo)
                        .bind(2, date)
                        .bind(3, qint64(t == 0 ? 10 : 20))
                        .bind(4, qint64(1234567 + t))
                        .bind(5, 10.5 + t)
                        .bind(6, qint64(t == 0 ? 99900 : 0))
                        .bind(7, qint64(t == 0 ? 10 : 20))
                        .run();
                    break;
                case 4:
                case 5:
                    // Sales store negative shares (-2.25), a sale price of 456.78 and a fee of
                    // 5.00, in ten-thousandths.
                    sell.bind(1, blockNo)
                        .bind(2, date)
                        .bind(3, qint64(4567800))
                        .bind(4, -2.25)
                        .bind(5, qint64(50000))
                        .run();
                    break;
                case 6:
                case 7:
                    // Each adjustment lowers cost by 12.50 (-125000) and shares by 0.125.
                    adjust.bind(1, blockNo).bind(2, date).bind(3, qint64(-125000)).bind(4, -0.125).run();
                    break;
                default:
                    // When t % 10 is 8, the split gets Type 11, ratios 2 and 1, and Prec Sort 60;
                    // when it is 9, it gets Type 21, ratios 5 and 100, and Prec Sort 50. Both
                    // record 1.5 shares.
                    split.bind(1, blockNo)
                        .bind(2, date)
                        .bind(3, qint64(t % 10 == 8 ? 11 : 21))
                        .bind(4, t % 10 == 8 ? 2.0 : 5.0)
                        .bind(5, t % 10 == 8 ? 1.0 : 100.0)
                        .bind(6, 1.5)
                        .bind(7, qint64(t % 10 == 8 ? 60 : 50))
                        .run();
                    break;
                }
            }
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void print(const char* what, const Figures& f)
{
    // Pads the label to 44 columns so the three figures of both rows line up.
    std::printf("%-44s median %7.2f ms   fastest %7.2f ms   slowest %7.2f ms\n", what, f.median, f.fastest,
                f.slowest);
}

} // namespace

int main(int argc, char** argv)
{
    DBEngine::Start();
    // Falls back to the offscreen platform only when none is set, so the bench runs without a
    // display but a caller's choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    WidgetInteraction interaction;
    setInteraction(&interaction);

    // The temporary folder and both copied files are deleted when dir leaves scope at the end of
    // main.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("DATA/CENTRAL"));
    QDir(dir.path()).mkpath(QStringLiteral("DATA/CLIENT"));
    App::setPathForTesting(dir.path());
    // The folders keep a trailing "/" because file names are appended to them directly.
    gsSSFPath = dir.filePath(QStringLiteral("DATA/CENTRAL/"));
    gsTaxpayerPath = dir.filePath(QStringLiteral("DATA/CLIENT/"));
    gsCentralFile = gsSSFPath + QStringLiteral("CENTRAL.MDB");
    const QString taxpayer = gsTaxpayerPath + QStringLiteral("SMIT0101.mdb");
    const QString templates = QStringLiteral(QUILLON_PROGRAM_DIR);
    if (!QFile::copy(templates + QStringLiteral("/LQ_CENT.MDB"), gsCentralFile)
        || !QFile::copy(templates + QStringLiteral("/LQ_CLNT.MDB"), taxpayer)) {
        std::fprintf(stderr, "the templates are not in %s\n", qPrintable(templates));
        return 1;
    }
    // QFile::copy keeps the template's permissions; the owner must be able to write both files for
    // the fills below to succeed.
    QFile::setPermissions(gsCentralFile, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(taxpayer, QFile::ReadOwner | QFile::WriteOwner);
    QElapsedTimer filling;
    filling.start();
    fillCentral(gsCentralFile);
    fillTaxpayer(taxpayer);
    // The size is shown in whole KB through integer division.
    std::printf("taxpayer file: %d securities x %d blocks x %d transactions, written in %lld ms (%lld KB)\n",
                Securities, BlocksPerSecurity, TransactionsPerBlock, filling.elapsed(),
                QFile(taxpayer).size() / 1024);

    // The workspace opens the files only after the raw SQLite fills have committed and closed
    // them.
    gwsMain = std::make_unique<Workspace>();
    gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
    gdbClient = gwsMain->OpenDatabase(taxpayer);
    registerSecurityForms();
    {
        // The window lives in this inner scope, so it is destroyed before the databases are closed
        // after it.
        FrmMain window;
        setMainWindow(&window);
        window.show();
        QApplication::processEvents();
        // The client is made current and CLIENTOPEN set before the portfolio is named; only the
        // PORTOPEN step and the events it posts are timed.
        frmMain().UpdateCurrClient(QStringLiteral("SMIT0101.mdb"), QStringLiteral("SMITH"));
        State(CLIENTOPEN);
        frmMain().UpdateCurrPort(QStringLiteral("Growth"));
        QElapsedTimer listing;
        listing.start();
        State(PORTOPEN);
        QApplication::processEvents();
        std::printf("opening the portfolio (list of %d securities): %.2f ms\n", dcSecList().RecordCount(),
                    listing.nsecsElapsed() / 1e6);

        // As the list's click does: the row becomes current, then the security is selected.
        std::vector<double> selecting;
        for (int run = 0; run < Runs; ++run) {
            // Because 37 and 200 share no factor, the 41 runs visit 41 different rows (0, 37, 74,
            // … run 6 gives 22), so no run repeats a selection.
            const int row = (run * 37) % Securities;
            QElapsedTimer t;
            t.start();
            dcSecList().setCurrentRow(row);
            SecList_Select();
            QApplication::processEvents();
            selecting.push_back(t.nsecsElapsed() / 1e6);
        }
        // This check runs after the last selection and before printing: 50 blocks and the first
        // block's 20 transactions must be shown, or the timings are discarded with exit code 1.
        if (dcBlocks().RecordCount() != BlocksPerSecurity
            || dcTransactions().RecordCount() != TransactionsPerBlock) {
            std::fprintf(stderr, "the panel does not show the security\n");
            return 1;
        }

        // As the block grid's click does.
        std::vector<double> opening;
        for (int run = 0; run < Runs; ++run) {
            // The stride 13 over 50 rows also repeats nothing within 41 runs: run 4 gives row 2.
            const int row = (run * 13) % BlocksPerSecurity;
            QElapsedTimer t;
            t.start();
            dcBlocks().setCurrentRow(row);
            // The help-bar text is set inside the timed span, as the grid's handler does before
            // loading.
            frmMain().SetHelpBar(QStringLiteral("Loading Transactions"));
            UpdateTransInBlock(DisplayTransIndex());
            QApplication::processEvents();
            opening.push_back(t.nsecsElapsed() / 1e6);
        }

        print("selecting a security (list to total shares)", figures(selecting));
        print("opening a block's transactions", figures(opening));
        // Clears the main window pointer before the window is destroyed at the end of the scope.
        setMainWindow(nullptr);
    }
    // The databases are closed only after the window that read them is gone.
    gdbClient.Close();
    gdbCentral.Close();
    gwsMain.reset();
    setInteraction(nullptr);
    return 0;
}
