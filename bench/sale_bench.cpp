// Times the sale on a security of many open blocks (1,000 by default, or the counts given on the
// command line), each of 20 transactions of every kind: building the shares-left list that the pick
// starts from, and a FIFO sale of every share the security holds, from OK to the refreshed panel
// (the sale rows posted in one transaction, the transaction list and the total shares shown again).
// After each sale its rows are deleted again, outside the time. Prints the median, the fastest and
// the slowest of each, and the machine's core count.
//
// With --other-securities NxM, each count is measured twice in one run: on a file that holds the
// security alone, and on one that also holds N other securities of M blocks each, made the same way.
// The last line gives the ratios of the medians, large file over small:
//     bench_sale 1000 --other-securities 49x400
//     ...
//     large/small: sale 1.02, shares-left 1.01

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
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "rawsqlite.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/f_selspc.h"
#include "sales/salesforms.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int TransactionsPerBlock = 20;
constexpr int Runs = 21;

using RawSqlite::check;
using RawSqlite::Statement;

// Other securities in the file beside the one sold from.
struct Others
{
    int securities = 0;
    int blocks = 0;
};

// Adds a security under FIFO of the given number of blocks. Each block is bought with 100 shares,
// then gets reinvestments, adjustments, splits and dividends and small sales, and holds 114 shares
// at the end. Money is stored in ten-thousandths, dates as "YYYY-MM-DD".
void addSecurity(sqlite3* db, const QByteArray& symbol, int blocks)
{
    Statement security(
        db, "INSERT INTO Security ([Sec Symbol], [Port Name], [2nd Line]) VALUES (?, 'Growth', ' ')");
    security.bind(1, symbol).run();
    const qint64 secID = sqlite3_last_insert_rowid(db);
    Statement method(db, "INSERT INTO [Sell Method] ([Sec Symbol], [Sell Method]) VALUES (?, 1)");
    method.bind(1, symbol).run();
    Statement block(db, "INSERT INTO Blocks ([Sec ID], [Block ID], Date) VALUES (?, ?, ?)");
    Statement buy(db,
                  "INSERT INTO Buy ([Block No], Date, Type, Cost, Shares, Fee, Notes, [Prec Sort]) "
                  "VALUES (?, ?, ?, ?, ?, 0, 'bench', ?)");
    Statement sell(db,
                   "INSERT INTO Sell ([Block No], Date, [Sale Price], Shares, Fee, Notes, [Prec Sort]) "
                   "VALUES (?, ?, 10000, -1.5, 0, '', 40)");
    Statement adjust(db,
                     "INSERT INTO Adjust ([Block No], Date, Cost, Shares, Notes, [Prec Sort]) "
                     "VALUES (?, ?, 0, 0.25, '', 30)");
    Statement split(db,
                    "INSERT INTO Split ([Block No], Date, Type, [Pre Ratio], [Post Ratio], Shares, Notes, "
                    "[Prec Sort]) VALUES (?, ?, ?, 1, 1, 2, '', ?)");
    const QDate start(1980, 1, 2);
    for (int b = 0; b < blocks; ++b) {
        const QDate bought = start.addDays(b * 7);
        block.bind(1, secID)
            .bind(2, (bought.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral("-1")).toUtf8())
            .bind(3, bought.toString(Qt::ISODate).toUtf8())
            .run();
        const qint64 blockNo = sqlite3_last_insert_rowid(db);
        for (int t = 0; t < TransactionsPerBlock; ++t) {
            const QByteArray date = bought.addDays(t).toString(Qt::ISODate).toUtf8();
            switch (t % 5) {
            case 0:
                buy.bind(1, blockNo)
                    .bind(2, date)
                    .bind(3, qint64(t == 0 ? 10 : 20))
                    .bind(4, qint64(1000000))
                    .bind(5, t == 0 ? 100.0 : 1.0)
                    .bind(6, qint64(t == 0 ? 10 : 20))
                    .run();
                break;
            case 1:
                sell.bind(1, blockNo).bind(2, date).run();
                break;
            case 2:
                adjust.bind(1, blockNo).bind(2, date).run();
                break;
            default:
                split.bind(1, blockNo)
                    .bind(2, date)
                    .bind(3, qint64(t % 5 == 3 ? 11 : 21))
                    .bind(4, qint64(t % 5 == 3 ? 60 : 50))
                    .run();
                break;
            }
        }
    }
}

// The security sold from, ALPH, is the file's first; the others come after it.
void fillTaxpayer(const QString& path, int blocks, const Others& others)
{
    sqlite3* db = RawSqlite::beginSmithGrowth(path.toUtf8());
    addSecurity(db, "ALPH", blocks);
    for (int i = 1; i <= others.securities; ++i) {
        addSecurity(db, QByteArray("S") + QByteArray::number(i).rightJustified(3, '0'), others.blocks);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void print(const char* what, int blocks, const Figures& f)
{
    std::printf("%-42s %5d blocks: median %8.2f ms   fastest %8.2f ms   slowest %8.2f ms\n", what, blocks,
                f.median, f.fastest, f.slowest);
}

struct Measured
{
    Figures building;
    Figures selling;
};

// Times both for a security of so many blocks; none when something did not come out as it should.
std::optional<Measured> measure(const QString& folder, int blocks, const Others& others)
{
    const QString taxpayer = gsTaxpayerPath + QStringLiteral("SMIT0101.mdb");
    QFile::remove(taxpayer);
    if (!QFile::copy(folder + QStringLiteral("/LQ_CLNT.MDB"), taxpayer)) {
        std::fprintf(stderr, "the taxpayer template is not in %s\n", qPrintable(folder));
        return std::nullopt;
    }
    QFile::setPermissions(taxpayer, QFile::ReadOwner | QFile::WriteOwner);
    fillTaxpayer(taxpayer, blocks, others);
    gdbClient = gwsMain->OpenDatabase(taxpayer);
    // Every write checks whose file it is, as in the program once a taxpayer is open.
    gdbClient.RequireOwnerRow(QStringLiteral("Client"), QStringLiteral("Client Code"), Value("SMITH"));

    bool ok = true;
    std::optional<Measured> measured;
    {
        FrmMain window;
        setMainWindow(&window);
        window.show();
        QApplication::processEvents();
        frmMain().UpdateCurrClient(QStringLiteral("SMIT0101.mdb"), QStringLiteral("SMITH"));
        State(CLIENTOPEN);
        frmMain().UpdateCurrPort(QStringLiteral("Growth"));
        State(PORTOPEN);
        DisplaySecurity(QStringLiteral("ALPH"));
        QApplication::processEvents();

        std::vector<double> building;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer t;
            t.start();
            const int count = BuildSharesLeftList();
            building.push_back(t.nsecsElapsed() / 1e6);
            ok = ok && count == blocks;
        }
        const double held = [] {
            double sum = 0;
            for (const BlockShares& entry : gaSharesLeft) {
                sum += entry.Shares;
            }
            return sum;
        }();
        EraseBlockShares(gaSharesLeft, gbSharesLeftEmpty);

        std::vector<double> selling;
        const QDate saleDate(2030, 6, 1);
        for (int run = 0; run < Runs && ok; ++run) {
            using namespace dlgSellSharesForm;
            Forms::Load(form);
            Forms::SetCaption(form, QLatin1String(SELL_SHARES));
            Forms::SetText(dtDate, formatUsDate(saleDate));
            Forms::SetCaption(SScboSellMethod, QStringLiteral("FIFO"));
            Forms::SetText(DblNumShares, QString::number(held, 'f', 5));
            Forms::SetText(CurrSalePrice, QStringLiteral("123456.78"));
            Forms::SetText(CurrFee, QStringLiteral("99.99"));
            QApplication::processEvents();

            QElapsedTimer t;
            t.start();
            SellShares_OK(false);
            QApplication::processEvents();
            selling.push_back(t.nsecsElapsed() / 1e6);

            Recordset rows = gdbClient.OpenRecordset(
                SqlStatement(QStringLiteral("SELECT count(*) AS n FROM [Sell] WHERE [Date] = :d"),
                             { { QStringLiteral("d"), Value(saleDate) } }),
                dbOpenSnapshot);
            ok = !Forms::IsLoaded(form) && dcTransactions().RecordCount() == TransactionsPerBlock + 1
                && rows.Fields(0).toLong() == blocks;
            if (Forms::IsLoaded(form)) {
                Forms::Unload(form);
            }
            gdbClient.Execute(SqlStatement(QStringLiteral("DELETE FROM [Sell] WHERE [Date] = :d"),
                                           { { QStringLiteral("d"), Value(saleDate) } }));
            QApplication::processEvents();
        }
        if (!ok) {
            std::fprintf(stderr, "the sale of %d blocks did not go through as it should\n", blocks);
        } else {
            measured = Measured { figures(building), figures(selling) };
            print("building the shares-left list", blocks, measured->building);
            print("FIFO sale of every block, OK to panel", blocks, measured->selling);
        }
        Forms::UnloadAll();
        setMainWindow(nullptr);
    }
    gdbClient.Close();
    return measured;
}

// "49x400"
std::optional<Others> othersOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool securities = false;
    bool blocks = false;
    const Others others { parts.value(0).toInt(&securities), parts.value(1).toInt(&blocks) };
    if (parts.size() != 2 || !securities || !blocks || others.securities < 0 || others.blocks < 1) {
        return std::nullopt;
    }
    return others;
}

} // namespace

int main(int argc, char** argv)
{
    DBEngine::Start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The default seam: no question is asked by a sale without a same-day sale, and none may block.
    setInteraction(nullptr);

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("DATA/CENTRAL"));
    QDir(dir.path()).mkpath(QStringLiteral("DATA/CLIENT"));
    App::setPathForTesting(dir.path());
    gsSSFPath = dir.filePath(QStringLiteral("DATA/CENTRAL/"));
    gsTaxpayerPath = dir.filePath(QStringLiteral("DATA/CLIENT/"));
    gsCentralFile = gsSSFPath + QStringLiteral("CENTRAL.MDB");
    const QString templates = QStringLiteral(QUILLON_PROGRAM_DIR);
    if (!QFile::copy(templates + QStringLiteral("/LQ_CENT.MDB"), gsCentralFile)) {
        std::fprintf(stderr, "the templates are not in %s\n", qPrintable(templates));
        return 1;
    }
    QFile::setPermissions(gsCentralFile, QFile::ReadOwner | QFile::WriteOwner);

    gwsMain = std::make_unique<Workspace>();
    gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
    registerSecurityForms();
    registerSalesForms();
    std::printf("%d cores; %d transactions per block; %d runs each\n", QThread::idealThreadCount(),
                TransactionsPerBlock, Runs);

    QList<int> counts;
    std::optional<Others> others;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--other-securities")) {
            others = othersOf(args.value(++i));
            if (!others) {
                std::fprintf(stderr, "--other-securities takes NxM: N securities of M blocks each\n");
                return 2;
            }
        } else {
            counts << args[i].toInt();
        }
    }
    if (counts.isEmpty()) {
        counts << 1000;
    }
    bool ok = true;
    QStringList ratios;
    for (const int blocks : counts) {
        if (!others) {
            ok = measure(templates, blocks, Others()).has_value() && ok;
            continue;
        }
        std::printf("the security alone:\n");
        const std::optional<Measured> small = measure(templates, blocks, Others());
        std::printf("beside %d securities of %d blocks:\n", others->securities, others->blocks);
        const std::optional<Measured> large = measure(templates, blocks, *others);
        if (!small || !large) {
            ok = false;
            continue;
        }
        ratios << QStringLiteral("large/small: sale %1, shares-left %2")
                      .arg(large->selling.median / small->selling.median, 0, 'f', 2)
                      .arg(large->building.median / small->building.median, 0, 'f', 2);
    }
    for (const QString& line : ratios) {
        std::printf("%s\n", qPrintable(line));
    }
    gdbCentral.Close();
    gwsMain.reset();
    return ok ? 0 : 1;
}
