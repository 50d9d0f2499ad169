// bench_basis: the basis run on real files, from the command line.
//
//   bench_basis replay ACTIONS TAXPAYER
//     Makes the taxpayer file TAXPAYER from the template and replays the entries of ACTIONS into it
//     through the program's own windows and procedures. ACTIONS is JSON Lines, one object an entry;
//     amounts and share counts are decimal text, dates yyyy-mm-dd; other fields are ignored:
//       {"op":"portfolio","name"}
//       {"op":"security","port","symbol","name"}   the symbol joins the Security Symbols File when
//                                                   it is missing there
//       {"op":"method","symbol","method"}          0 to 3
//       {"op":"buy","port","symbol","date","type","cost","shares","fee","notes"}   10 buy, 20
//                                                   reinvestment
//       {"op":"sell","port","symbol","date","price","fee","notes","picks","shares"}   picks:
//                                                   [[block label, shares], ...] under methods 0
//                                                   and 3; without them the oldest blocks first,
//                                                   shares many (a symbol without a method takes
//                                                   specific identification with picks, else FIFO)
//       {"op":"split","port","symbol","date","type","pre","post","scope","block","notes"}   11 split,
//                                                   21 dividend; scope "one" (of the block) or "all"
//       {"op":"adjust","port","symbol","block","date","shares","cost","notes"}
//       {"op":"delete_block","port","symbol","block"}   the main window's Delete Block: the block
//                                                   and all its transactions
//     Every question is answered Yes, but a security's name other than the Security Symbols File's
//     is left as the file has it. An entry the program refuses, in any of its windows (a pick's
//     count that the number prompt refuses too), prints "refused LINE: REASON" and changes nothing;
//     the replay goes on.
//
//   bench_basis run TAXPAYER REPORT --scope 0|1|2 --year-end YYYY-MM-DD --kind 1|2|3 [--port NAME]
//       [--symbol SYMBOL] [--answer SYMBOL=METHOD[,all]]...
//     Runs the basis fill with the taxpayer file open, the portfolio or security chosen and the
//     method prompt answered as given (",all" ticks its option; a prompt without an answer is
//     Cancel). Leaves the scratch report file at REPORT; prints the result and the fill time.
//
//   bench_basis bench [--transactions 10000,100000] [--runs 7]
//     Generates taxpayer files of those sizes and times, in one run, the fill at taxpayer scope and
//     the raw floor (every transaction row read and every report row written in one transaction
//     with plain SQLite). Prints both, their ratio and the growth from the smaller size to the
//     larger; each size is timed over that many turns of a fill and a floor. Pin it to two cores
//     with taskset -c 0,1 to stand for a two-core machine.
//
// A taxpayer file's Security Symbols File is CENTRAL.MDB in the taxpayer file's folder.

#include "basisfloor.h"
#include "basisgen.h"
#include "basisreplay.h"
#include "basisrun.h"
#include "basissession.h"
#include "basistiming.h"

#include "core/shell/lq1.h"
#include "platform/db/workspace.h"
#include "reports/rpt_basd.h"

#include <QApplication>
#include <QCoreApplication>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Usage = 2;

int usage()
{
    std::fputs("usage:\n"
               "  bench_basis replay ACTIONS TAXPAYER\n"
               "  bench_basis run TAXPAYER REPORT --scope 0|1|2 --year-end YYYY-MM-DD --kind 1|2|3\n"
               "                  [--port NAME] [--symbol SYMBOL] [--answer SYMBOL=METHOD[,all]]...\n"
               "  bench_basis bench [--transactions 10000,100000] [--runs 7]\n",
               stderr);
    return Usage;
}

// The median of the runs by wall-clock time, and the fastest.
struct Runs
{
    std::vector<Timing> runs;

    Timing median() const
    {
        std::vector<Timing> v = runs;
        std::sort(v.begin(), v.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
        return v[v.size() / 2];
    }
    double fastest() const
    {
        double best = runs.front().wall;
        for (const Timing& t : runs) {
            best = std::min(best, t.wall);
        }
        return best;
    }
    double leastProcessor() const
    {
        double best = runs.front().cpu;
        for (const Timing& t : runs) {
            best = std::min(best, t.cpu);
        }
        return best;
    }
};

struct Measured
{
    long transactions;
    Runs fill;
    Runs floor;
};

void print(const char* name, const Runs& r)
{
    const Timing m = r.median();
    std::printf("  %-5s %8.1f ms (median of %zu; fastest %.1f); processor %.1f ms (least %.1f)\n", name,
                m.wall * 1000, r.runs.size(), r.fastest() * 1000, m.cpu * 1000, r.leastProcessor() * 1000);
}

std::optional<Measured> measure(long size, int runs)
{
    QTemporaryDir dir;
    const QString taxpayer = dir.filePath(QStringLiteral("BENCH.mdb"));
    const QString report = dir.filePath(QStringLiteral("~LQ0000.MDB"));
    if (!BasisSession::CreateTaxpayer(taxpayer)) {
        return std::nullopt;
    }
    BasisSession session(taxpayer);
    if (!session.ok() || !CopyFresh(gsReportTemplate, report)) {
        return std::nullopt;
    }
    QElapsedTimer made;
    made.start();
    const GeneratedFile file = GenerateTaxpayer(size);
    std::printf("%ld transactions: %ld blocks, %d securities, generated in %.1f s\n", file.transactions,
                file.blocks, file.securities, double(made.elapsed()) / 1000);

    gsReportFile = report;
    const QDate yearEnd(2009, 12, 31);
    // Symbols without a method would ask; every generated symbol has one. A first fill leaves the
    // rows the floor writes; then fills and floors take turns, so that both meet the same load of
    // the machine.
    Timing first;
    if (!timedFill(BASIS_SCOPE_TAXPAYER, yearEnd, BASIS_AND_SCHEDD_REPORT, &first)) {
        std::fputs("the fill failed\n", stderr);
        return std::nullopt;
    }
    const ReportRows rows = ReportRows::Read(report);
    const QString fresh = dir.filePath(QStringLiteral("~LQFLOOR.MDB"));
    Measured m { file.transactions, {}, {} };
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        Timing fill;
        if (!timedFill(BASIS_SCOPE_TAXPAYER, yearEnd, BASIS_AND_SCHEDD_REPORT, &fill)
            || !CopyFresh(gsReportTemplate, fresh)) {
            return std::nullopt;
        }
        const Timing floor = timed([&] { RunFloor(taxpayer, fresh, rows); });
        m.fill.runs.push_back(fill);
        m.floor.runs.push_back(floor);
        ratios.push_back(fill.wall / floor.wall);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("  report rows %ld\n", rows.count());
    print("fill", m.fill);
    print("floor", m.floor);
    std::printf("  fill / floor %.2f (median of the runs' ratios; of the fastest %.2f)\n",
                ratios[ratios.size() / 2], m.fill.fastest() / m.floor.fastest());
    std::fflush(stdout);
    return m;
}

int benchCommand(const QStringList& args)
{
    std::vector<long> sizes { 10000, 100000 };
    int runs = 7;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            return usage();
        }
        bool ok = true;
        if (args[i] == QLatin1String("--transactions")) {
            sizes.clear();
            for (const QString& s : args[i + 1].split(QLatin1Char(','))) {
                const long n = s.toLong(&ok);
                if (!ok || n <= 0) {
                    return usage();
                }
                sizes.push_back(n);
            }
            std::sort(sizes.begin(), sizes.end());
        } else if (args[i] == QLatin1String("--runs")) {
            runs = args[i + 1].toInt(&ok);
            ok = ok && runs > 0;
        } else {
            ok = false;
        }
        if (!ok) {
            return usage();
        }
    }
    std::vector<Measured> results;
    for (long size : sizes) {
        const std::optional<Measured> m = measure(size, runs);
        if (!m) {
            return 1;
        }
        results.push_back(*m);
    }
    if (results.size() >= 2) {
        const Measured& small = results.front();
        const Measured& large = results.back();
        std::printf("growth from %ld to %ld transactions (x%.2f): fill x%.2f (processor x%.2f), floor x%.2f "
                    "(processor x%.2f)\n",
                    small.transactions, large.transactions,
                    double(large.transactions) / double(small.transactions),
                    large.fill.median().wall / small.fill.median().wall,
                    large.fill.median().cpu / small.fill.median().cpu,
                    large.floor.median().wall / small.floor.median().wall,
                    large.floor.median().cpu / small.floor.median().cpu);
    }
    return 0;
}

// The offscreen platform's notices about what it cannot do for a window nobody sees.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))
        || message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    DBEngine::Start();
    // The replay and the run work the program's own windows, unseen.
    const bool windows = argc > 1 && (qstrcmp(argv[1], "replay") == 0 || qstrcmp(argv[1], "run") == 0);
    if (windows && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietOffscreen);
    }
    std::unique_ptr<QCoreApplication> app = windows ? std::make_unique<QApplication>(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        return usage();
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("replay")) {
        return args.size() == 2 ? ReplayActions(args[0], args[1]) : usage();
    }
    if (command == QLatin1String("run")) {
        return RunFill(args);
    }
    if (command == QLatin1String("bench")) {
        return benchCommand(args);
    }
    return usage();
}
