// Kills each writer of the program at a spread of its file operations, starts the program again and
// checks what it finds: every file whole, each post all there or not at all, the next start and the
// next opening of each taxpayer working, nothing left over. Then two programs at once: usage counts
// added side by side, compress or repair racing a writer, and posts entered in one program while the
// other writes the same taxpayer file (a sale, a split or rollback over all blocks, an adjustment
// whose question or refusal waits for the user).
//
// The CI sample takes the kill points that matter, each leaving the files in a state of its own (each
// rename, removal, sync, file creation, header write and the write after it, and a few writes
// between); a writer marked so is killed at each of its operations. LQ_CRASH_SWEEP=1 kills every
// writer at every operation;
// LQ_CRASH_ROWS makes the files bigger (change log rows, securities and purchases), so that compress,
// repair, the version chains and the fills write more pages; LQ_CRASH_JOBS sets how many runs go side
// by side; LQ_CRASH_WRITERS=a,b kills only those writers.

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include <sqlite3.h>

namespace {

// The driver beside the test, or another copy of it (LQ_CRASH_DRIVER), so that a long sweep can run
// while the build goes on.
const QString Driver = qEnvironmentVariableIsSet("LQ_CRASH_DRIVER") ? qEnvironmentVariable("LQ_CRASH_DRIVER")
                                                                    : QStringLiteral(CRASH_DRIVER);

struct Op
{
    long number = 0;
    QString kind;
    QString file;
    qint64 offset = 0;
};

struct Run
{
    bool killed = false;
    QString failures;
    QStringList recovered; // the files once SQLite rolled back what was unfinished
    QStringList started; // the files after the next start
};

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == QLatin1String("store") || entry.fileName() == QLatin1String("tmp")) {
            continue; // each run keeps its own per-user store and temporary folder
        }
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            copyTree(entry.filePath(), target);
        } else {
            QFile::copy(entry.filePath(), target);
        }
    }
}

QProcessEnvironment environment(long killAt, const QString& log)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LQ_CRASH_AT"), QString::number(killAt));
    if (!log.isEmpty()) {
        env.insert(QStringLiteral("LQ_CRASH_LOG"), log);
    }
    return env;
}

QString driverOutput(QProcess& p)
{
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

QString lines(const QString& output, const QString& prefix)
{
    QStringList found;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix)) {
            found << line.mid(prefix.size());
        }
    }
    return found.join(QLatin1Char('\n'));
}

// One run of a writer in a fresh copy of its files, killed before operation killAt (never, for 0),
// and the start that follows.
Run pipeline(const QString& writer, const QString& pristine, const QString& work, long killAt,
             const QString& log = QString())
{
    Run result;
    copyTree(pristine, work);
    QProcess run;
    run.setProcessEnvironment(environment(killAt, log));
    run.start(Driver, { QStringLiteral("run"), writer, work });
    run.waitForFinished(-1);
    const QString runOutput = driverOutput(run);
    result.killed = run.exitStatus() == QProcess::CrashExit;
    if (!result.killed && run.exitCode() != 0) {
        result.failures += QStringLiteral("the writer itself failed:\n") + runOutput;
    }
    QProcess restart;
    restart.setProcessEnvironment(environment(0, QString()));
    restart.start(Driver, { QStringLiteral("restart"), writer, work });
    restart.waitForFinished(-1);
    const QString output = driverOutput(restart);
    if (restart.exitStatus() != QProcess::NormalExit || restart.exitCode() != 0) {
        result.failures += lines(output, QStringLiteral("fail ")) + QLatin1Char('\n')
            + (restart.exitStatus() != QProcess::NormalExit ? output.right(3000) : QString());
    }
    result.recovered = lines(output, QStringLiteral("recovered ")).split(QLatin1Char('\n'));
    result.started = lines(output, QStringLiteral("started ")).split(QLatin1Char('\n'));
    QDir(work).removeRecursively();
    return result;
}

QList<Op> readLog(const QString& path)
{
    QList<Op> ops;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return ops;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() >= 5) {
            ops.append({ parts[0].toLong(), QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2]),
                         parts[3].toLongLong() });
        }
    }
    return ops;
}

// The files as a kill before the operation leaves them: every operation before it done. A sync
// changes nothing a kill of the process can lose, so kills before a sync and before the operation
// after it find the same files.
QList<long> stateOf(const QList<Op>& ops)
{
    QList<long> states;
    long changes = 0;
    for (const Op& op : ops) {
        states << changes;
        if (op.kind != QLatin1String("sync")) {
            ++changes;
        }
    }
    return states;
}

// The kill points that matter most, up to the cap, each leaving the files in a state of its own:
// before each rename, removal and truncation (a journal's removal is a commit), each sync, each file
// creation, each write of a file's first bytes (a journal's header, a database's page 1) and the
// write after it (a file half written); then two writes from between them.
QList<long> choosePoints(const QList<Op>& ops, int cap)
{
    auto rank = [&](long number) {
        const Op& op = ops[qsizetype(number - 1)];
        if (op.kind == QLatin1String("rename") || op.kind == QLatin1String("remove")
            || op.kind == QLatin1String("truncate")) {
            return 0;
        }
        if (op.kind == QLatin1String("sync")) {
            return 1;
        }
        if (op.kind == QLatin1String("create")) {
            return 2;
        }
        if (op.offset == 0) {
            return 3;
        }
        const Op* previous = number > 1 ? &ops[qsizetype(number - 2)] : nullptr;
        return previous && previous->kind == QLatin1String("write") && previous->file == op.file
                && previous->offset == 0
            ? 4
            : 5;
    };
    QList<long> ranked;
    for (long n = 1; n <= long(ops.size()); ++n) {
        ranked << n;
    }
    std::stable_sort(ranked.begin(), ranked.end(), [&](long a, long b) { return rank(a) < rank(b); });
    const QList<long> states = stateOf(ops);
    QSet<long> taken { 0 }; // the state before the post, which the run killed at its first shows
    QList<long> points;
    auto take = [&](long n) {
        if (n >= 1 && !taken.contains(states[qsizetype(n - 1)])) {
            taken.insert(states[qsizetype(n - 1)]);
            points << n;
        }
    };
    for (const long n : std::as_const(ranked)) {
        if (points.size() < cap && rank(n) < 5) {
            take(n);
        }
    }
    for (const long n : { long(ops.size()) / 3, 2 * long(ops.size()) / 3 }) {
        take(n);
    }
    std::sort(points.begin(), points.end());
    return points;
}

// The first column of a query's rows, read without the program.
QStringList column(const QString& path, const char* sql)
{
    QStringList values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
}

int jobs()
{
    const int fromEnv = qEnvironmentVariableIntValue("LQ_CRASH_JOBS");
    return fromEnv > 0 ? fromEnv : std::max(2, QThread::idealThreadCount() - 2);
}

// Runs each job on a few threads at once; every job is a pipeline of its own.
template <typename Job> void runAll(int count, Job job)
{
    std::atomic<int> next { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < std::min(jobs(), count); ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                job(i);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

// Waits until each program has said it is ready, then lets them all go at once.
void startTogether(const QString& folder, QList<QProcess*> programs)
{
    for (QProcess* p : programs) {
        while (!p->canReadLine() && p->state() == QProcess::Running) {
            p->waitForReadyRead(100);
        }
        p->readLine();
    }
    QFile go(folder + QStringLiteral("/go"));
    go.open(QIODevice::WriteOnly);
}

QString makePristine(const QString& root, const QString& writer, const QString& name = QString())
{
    const QString folder = root + QStringLiteral("/pristine-") + (name.isEmpty() ? writer : name);
    QDir(folder).mkpath(QStringLiteral("DATA/CENTRAL"));
    QDir(folder).mkpath(QStringLiteral("DATA/CLIENT"));
    for (const char* name : { "LQ_CENT.MDB", "LQ_CLNT.MDB", "LQ_REPRT.MDB" }) {
        TestProgramFolder::copyTemplate(QLatin1String(name), folder + QLatin1Char('/') + QLatin1String(name));
    }
    QProcess prepare;
    prepare.setProcessEnvironment(environment(0, QString()));
    prepare.start(Driver, { QStringLiteral("prepare"), writer, folder });
    prepare.waitForFinished(-1);
    if (prepare.exitStatus() != QProcess::NormalExit || prepare.exitCode() != 0) {
        qWarning("%s", qPrintable(driverOutput(prepare)));
        return QString();
    }
    return folder;
}

} // namespace

class TestCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWriters_data();
    void killedWriters();
    void usageCountsSideBySide();
    void compressRacingAWriter_data();
    void compressRacingAWriter();
    void salesSideBySide_data();
    void salesSideBySide();
    void saleFromARemovedBlockSideBySide();
    void allBlocksSideBySide_data();
    void allBlocksSideBySide();
    void boxesWaitSideBySide_data();
    void boxesWaitSideBySide();
    void removedSideBySide_data();
    void removedSideBySide();
    void taxpayerFileGoneSideBySide_data();
    void taxpayerFileGoneSideBySide();
    void symbolInUseSideBySide();
    void cleanupTestCase();

private:
    // A folder of its own with the files the writer starts from: a copy of those its kills started
    // from, or, when it was not run, made anew.
    QString startingFiles(const QString& writer, const QString& name);

    // A writer's runs: whole (its operations written down), killed at its first operation (the
    // files before it), and killed at each chosen point.
    struct Runs
    {
        QString pristine; // the files before it runs
        Run after;
        Run before;
        QList<Op> ops;
        QList<long> points;
        std::vector<Run> killed;
    };

    QTemporaryDir m_root;
    QStringList m_writers;
    std::map<QString, Runs> m_runs;
    long m_kills = 0;
};

// Every run of every writer goes into one pool of side-by-side jobs, so that no writer waits for
// another's last runs; the checks follow writer by writer.
void TestCrash::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY2(QFileInfo(Driver).isExecutable(), qPrintable(Driver));
    QProcess list;
    list.setProcessEnvironment(environment(0, QString()));
    list.start(Driver, { QStringLiteral("list") });
    list.waitForFinished(-1);
    // A writer killed at every operation comes marked so.
    QSet<QString> everyPoint;
    for (const QString& line :
         QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        m_writers << line.section(QLatin1Char(' '), 0, 0);
        if (line.endsWith(QLatin1String(" every"))) {
            everyPoint << m_writers.last();
        }
    }
    QVERIFY(!m_writers.isEmpty());
    // LQ_CRASH_WRITERS=a,b takes only those, for a sweep of a few.
    const QStringList chosen
        = qEnvironmentVariable("LQ_CRASH_WRITERS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!chosen.isEmpty()) {
        m_writers.removeIf([&](const QString& w) { return !chosen.contains(w); });
    }
    for (const QString& w : std::as_const(m_writers)) {
        m_runs[w];
    }
    const bool sweep = qEnvironmentVariableIntValue("LQ_CRASH_SWEEP") != 0;

    // Each writer's files, and its post run whole.
    runAll(int(m_writers.size()), [&](int i) {
        const QString& writer = m_writers[i];
        Runs& runs = m_runs.at(writer);
        runs.pristine = makePristine(m_root.path(), writer);
        if (runs.pristine.isEmpty()) {
            return;
        }
        const QString log = m_root.filePath(writer + QStringLiteral(".log"));
        runs.after
            = pipeline(writer, runs.pristine, m_root.filePath(writer + QStringLiteral("-after")), 0, log);
        runs.ops = readLog(log);
        if (sweep || everyPoint.contains(writer)) {
            for (long n = 2; n <= long(runs.ops.size()); ++n) {
                runs.points << n;
            }
        } else {
            runs.points = choosePoints(runs.ops, 8);
        }
        runs.killed.resize(size_t(runs.points.size()));
    });

    // Then every kill, the first operation's included.
    struct Job
    {
        QString writer;
        int point; // an index into the writer's points; -1 for its first operation
    };
    std::vector<Job> jobs;
    for (const QString& w : std::as_const(m_writers)) {
        if (m_runs.at(w).pristine.isEmpty()) {
            continue;
        }
        jobs.push_back({ w, -1 });
        for (int i = 0; i < m_runs.at(w).points.size(); ++i) {
            jobs.push_back({ w, i });
        }
    }
    runAll(int(jobs.size()), [&](int j) {
        const Job& job = jobs[size_t(j)];
        Runs& runs = m_runs.at(job.writer);
        if (job.point < 0) {
            runs.before = pipeline(job.writer, runs.pristine,
                                   m_root.filePath(job.writer + QStringLiteral("-before")), 1);
            return;
        }
        const long at = runs.points[job.point];
        runs.killed[size_t(job.point)] = pipeline(
            job.writer, runs.pristine, m_root.filePath(QStringLiteral("%1-%2").arg(job.writer).arg(at)), at);
    });
}

QString TestCrash::startingFiles(const QString& writer, const QString& name)
{
    const auto runs = m_runs.find(writer);
    if (runs == m_runs.end() || runs->second.pristine.isEmpty()) {
        return makePristine(m_root.path(), writer, name);
    }
    const QString folder = m_root.filePath(QStringLiteral("pristine-") + name);
    copyTree(runs->second.pristine, folder);
    return folder;
}

void TestCrash::killedWriters_data()
{
    QTest::addColumn<QString>("writer");
    for (const QString& name : std::as_const(m_writers)) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestCrash::killedWriters()
{
    QFETCH(QString, writer);
    const Runs& runs = m_runs.at(writer);
    QVERIFY(!runs.pristine.isEmpty());
    const Run& after = runs.after;
    const Run& before = runs.before;
    QVERIFY2(after.failures.isEmpty(), qPrintable(after.failures));
    QVERIFY2(before.failures.isEmpty(), qPrintable(before.failures));
    QVERIFY(before.killed);
    QVERIFY(!after.killed);
    const QList<Op>& ops = runs.ops;
    QVERIFY(!ops.isEmpty());

    const QList<long>& points = runs.points;
    int failed = 0;
    QString report;
    for (int i = 0; i < points.size(); ++i) {
        const Run& r = runs.killed[size_t(i)];
        const Op& op = ops[qsizetype(points[i] - 1)];
        QString problem = r.failures.trimmed();
        if (!r.killed) {
            problem += QStringLiteral(" the run was not killed");
        }
        if (r.recovered != before.recovered && r.recovered != after.recovered) {
            problem += QStringLiteral(" half a post once rolled back:\n  ")
                + r.recovered.join(QStringLiteral("\n  "));
        }
        if (r.started != before.started && r.started != after.started) {
            problem += QStringLiteral(" half a post after the next start:\n  ")
                + r.started.join(QStringLiteral("\n  "));
        }
        if (!problem.isEmpty()) {
            ++failed;
            report += QStringLiteral("killed before %1 %2 %3@%4: %5\n")
                          .arg(op.number)
                          .arg(op.kind, op.file)
                          .arg(op.offset)
                          .arg(problem);
        }
    }
    m_kills += long(points.size());
    qInfo("%s: %d operations, %d kills, %d failures", qPrintable(writer), int(ops.size()), int(points.size()),
          failed);
    QVERIFY2(failed == 0, qPrintable(report));
}

// Two programs add to the usage count side by side: every start counts.
void TestCrash::usageCountsSideBySide()
{
    const QString folder
        = makePristine(m_root.path(), QStringLiteral("usage-count"), QStringLiteral("side-by-side"));
    QVERIFY(!folder.isEmpty());
    constexpr int perProgram = 150;
    const QString central = folder + QStringLiteral("/DATA/CENTRAL/CENTRAL.MDB");
    const int initial = column(central, "SELECT [Usage Count] FROM Usage").value(0).toInt();
    QProcess programs[2];
    for (QProcess& p : programs) {
        p.setProcessEnvironment(environment(0, QString()));
        p.start(Driver, { QStringLiteral("usage"), folder, QString::number(perProgram) });
    }
    startTogether(folder, { &programs[0], &programs[1] });
    for (QProcess& p : programs) {
        p.waitForFinished(-1);
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(driverOutput(p)));
    }
    QCOMPARE(column(central, "SELECT [Usage Count] FROM Usage").value(0).toInt(), initial + 2 * perProgram);
}

void TestCrash::compressRacingAWriter_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("compress") << QStringLiteral("compress");
    QTest::newRow("repair") << QStringLiteral("repair");
}

// One program compresses or repairs the central file again and again while another adds securities,
// each in a run that opens and closes the file. Every security the writer saw committed is in the
// file at the end; a compress or repair that finds the file in use gets 70 and changes nothing.
void TestCrash::compressRacingAWriter()
{
    QFETCH(QString, mode);
    const QString folder
        = makePristine(m_root.path(), QStringLiteral("add-security"), QStringLiteral("race-") + mode);
    QVERIFY(!folder.isEmpty());
    QProcess writer;
    QProcess maintainer;
    writer.setProcessEnvironment(environment(0, QString()));
    maintainer.setProcessEnvironment(environment(0, QString()));
    writer.start(Driver, { QStringLiteral("add"), folder, QStringLiteral("60") });
    maintainer.start(Driver, { QStringLiteral("maintain"), mode, folder, QStringLiteral("25") });
    startTogether(folder, { &writer, &maintainer });
    writer.waitForFinished(-1);
    maintainer.waitForFinished(-1);
    const QString written = driverOutput(writer);
    const QString maintained = driverOutput(maintainer);
    QVERIFY2(writer.exitCode() == 0, qPrintable(written));
    QVERIFY2(maintainer.exitCode() == 0, qPrintable(maintained));

    const QStringList committed = lines(written, QStringLiteral("committed ")).split(QLatin1Char('\n'));
    QCOMPARE(committed.size(), 60);
    const QStringList results = lines(maintained, QStringLiteral("result ")).split(QLatin1Char('\n'));
    QCOMPARE(results.size(), 25);
    for (const QString& r : results) {
        QVERIFY2(r == QLatin1String("0") || r == QLatin1String("70"), qPrintable(r));
    }
    const QStringList held
        = column(folder + QStringLiteral("/DATA/CENTRAL/CENTRAL.MDB"), "SELECT [Sec Symbol] FROM Securities");
    for (const QString& symbol : committed) {
        QVERIFY2(held.contains(symbol), qPrintable(symbol + QStringLiteral(" was lost")));
    }
    qInfo(
        "%s: %d of %d done, %d refused with 70; the writer was refused %d times", qPrintable(mode),
        int(results.count(QStringLiteral("0"))), int(results.size()),
        int(results.count(QStringLiteral("70"))),
        int(lines(written, QStringLiteral("refused ")).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()));
}

namespace {

// A program of the driver started with its arguments; true once it said it is ready.
bool startReady(QProcess& p, const QStringList& args)
{
    p.setProcessEnvironment(environment(0, QString()));
    p.start(Driver, args);
    if (!p.waitForStarted(-1)) {
        return false;
    }
    while (!p.canReadLine() && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
    }
    return p.readLine().trimmed() == "ready";
}

// A program of the driver run to its end; its output, and whether it ended well.
bool runToEnd(QProcess& p, const QStringList& args, QString& output)
{
    p.setProcessEnvironment(environment(0, QString()));
    p.start(Driver, args);
    p.waitForFinished(-1);
    output = driverOutput(p);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Lets a program that waits for the test's word go on, and runs it to its end.
bool goOn(const QString& folder, QProcess& p, QString& output, const QString& word = QStringLiteral("go"))
{
    QFile go(folder + QLatin1Char('/') + word);
    if (!go.open(QIODevice::WriteOnly)) {
        return false;
    }
    p.waitForFinished(-1);
    output = driverOutput(p);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

void TestCrash::salesSideBySide_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("waiting"); // the shares of the sale entered first, posted last
    QTest::addColumn<QString>("other"); // the shares the other program sells meanwhile
    QTest::addColumn<QStringList>("balances"); // FMAGX's blocks at the end

    // 100, 100 and 5 shares in the blocks of 2003, and 10 in the block of 02/01/2005 alone.
    QTest::newRow("specific identification")
        << "pick"
        << "10"
        << "10" << QStringList { "01/15/2003-1|100", "06/02/2003-1|100", "12/20/2003-1|5", "02/01/2005-1|0" };
    QTest::newRow("oldest first") << "fifo"
                                  << "215"
                                  << "10"
                                  << QStringList { "01/15/2003-1|90", "06/02/2003-1|100", "12/20/2003-1|5",
                                                   "02/01/2005-1|10" };
}

// One program enters a sale of shares that are there, and waits before OK; another sells some of
// them meanwhile. The first OK is refused: no block ends below 0 shares.
void TestCrash::salesSideBySide()
{
    QFETCH(QString, how);
    QFETCH(QString, waiting);
    QFETCH(QString, other);
    QFETCH(QStringList, balances);

    const QString folder
        = makePristine(m_root.path(), QStringLiteral("fifo-sale"), QStringLiteral("sell-") + how);
    QVERIFY(!folder.isEmpty());
    QProcess first;
    QVERIFY2(startReady(first,
                        { QStringLiteral("sell"), folder, how, waiting, QStringLiteral("wait"),
                          QStringLiteral("refused") }),
             qPrintable(driverOutput(first)));
    QProcess second;
    QString output;
    QVERIFY2(runToEnd(second,
                      { QStringLiteral("sell"), folder, how, other, QStringLiteral("now"),
                        QStringLiteral("posted") },
                      output),
             qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("posted")), qPrintable(output));
    QVERIFY2(goOn(folder, first, output), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("refused")), qPrintable(output));

    QCOMPARE(
        column(folder + QStringLiteral("/DATA/CLIENT/Doe300.mdb"),
               "SELECT b.[Block ID] || '|' || printf('%g', (SELECT total(Shares) FROM ("
               "SELECT [Block No], Shares FROM Buy UNION ALL SELECT [Block No], Shares FROM Sell "
               "UNION ALL SELECT [Block No], Shares FROM Split UNION ALL SELECT [Block No], Shares "
               "FROM Adjust) t WHERE t.[Block No] = b.[Block No])) FROM Blocks b INNER JOIN Security s "
               "ON s.[Sec ID] = b.[Sec ID] WHERE s.[Sec Symbol] = 'FMAGX' ORDER BY b.[Date], b.[Block ID]"),
        balances);
}

// One program picks shares from a block and waits before OK; another deletes that block meanwhile.
// The first OK is refused with the removal named, nothing written, and the program goes on.
void TestCrash::saleFromARemovedBlockSideBySide()
{
    const QString folder
        = makePristine(m_root.path(), QStringLiteral("fifo-sale"), QStringLiteral("sell-removed"));
    QVERIFY(!folder.isEmpty());
    QProcess first;
    QVERIFY2(startReady(first,
                        { QStringLiteral("sell"), folder, QStringLiteral("pick"), QStringLiteral("10"),
                          QStringLiteral("wait"), QStringLiteral("removed") }),
             qPrintable(driverOutput(first)));
    QProcess second;
    QString output;
    QVERIFY2(runToEnd(second, { QStringLiteral("remove-bought"), folder }, output), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("posted")), qPrintable(output));
    QVERIFY2(goOn(folder, first, output), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("refused")), qPrintable(output));
    QCOMPARE(column(folder + QStringLiteral("/DATA/CLIENT/Doe300.mdb"),
                    "SELECT count(*) FROM Sell WHERE [Date] = '2005-12-15' UNION ALL SELECT count(*) FROM "
                    "Blocks WHERE [Block ID] = '02/01/2005-1'"),
             (QStringList { "0", "0" }));
}

void TestCrash::allBlocksSideBySide_data()
{
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("bought"); // the other program's purchase of 40 shares
    QTest::addColumn<QString>("told"); // what the first program prints
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("rows");

    // Each block's shares on 09/01/2005, half again.
    QTest::newRow("split")
        << "split"
        << "04/20/2005"
        << "posted"
        << "SELECT b.[Block ID] || '|' || printf('%g', s.Shares) FROM Split s INNER JOIN "
           "Blocks b ON b.[Block No] = s.[Block No] WHERE s.[Date] = '2005-09-01' ORDER BY "
           "b.[Date], b.[Block ID]"
        << QStringList { "01/15/2003-1|70", "06/02/2003-1|50", "12/20/2003-1|2.5", "02/01/2005-1|5",
                         "04/20/2005-1|20" };
    QTest::newRow("rollback") << "rollback"
                              << "06/01/2005"
                              << "removed 06/01/2005-1"
                              << "SELECT b.[Block ID] FROM Blocks b INNER JOIN Security s ON s.[Sec ID] = "
                                 "b.[Sec ID] WHERE s.[Sec Symbol] = 'FMAGX' ORDER BY b.[Date], b.[Block ID]"
                              << QStringList { "01/15/2003-1", "06/02/2003-1", "12/20/2003-1",
                                               "02/01/2005-1" };
}

// One program fills the split or rollback dialog over all blocks and waits before OK; another buys
// meanwhile, in a block of its own. The first OK covers that block too, every time.
void TestCrash::allBlocksSideBySide()
{
    QFETCH(QString, post);
    QFETCH(QString, bought);
    QFETCH(QString, told);
    QFETCH(QString, sql);
    QFETCH(QStringList, rows);

    const QString folder
        = makePristine(m_root.path(), QStringLiteral("split"), QStringLiteral("all-") + post);
    QVERIFY(!folder.isEmpty());
    QProcess first;
    QVERIFY2(startReady(first, { post, folder }), qPrintable(driverOutput(first)));
    QProcess second;
    QString output;
    QVERIFY2(runToEnd(second, { QStringLiteral("buy"), folder, bought, QStringLiteral("40") }, output),
             qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("posted")), qPrintable(output));
    QVERIFY2(goOn(folder, first, output), qPrintable(output));
    QVERIFY2(output.contains(told), qPrintable(output));
    QCOMPARE(column(folder + QStringLiteral("/DATA/CLIENT/Doe300.mdb"), qPrintable(sql)), rows);
}

void TestCrash::boxesWaitSideBySide_data()
{
    QTest::addColumn<QString>("shares"); // of the first program's adjustment
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("boxes"); // it shows; it waits at the first
    QTest::addColumn<QString>("other"); // shares of the other program's adjustment of October 1, 2004
    QTest::addColumn<QString>("told"); // what the first program prints
    QTest::addColumn<QStringList>("adjustments"); // of block 06/02/2003-1 at the end

    // The block holds 100 shares from July 1, 2004; it was adjusted on September 1, 2004.
    QTest::newRow("a question, then posted")
        << "-60"
        << "09/01/2004"
        << "question"
        << "-10"
        << "posted" << QStringList { "2004-09-01|0", "2004-09-01|-60", "2004-10-01|-10" };
    QTest::newRow("a question, then refused as it now stands")
        << "-60"
        << "09/01/2004"
        << "question,short"
        << "-50"
        << "refused" << QStringList { "2004-09-01|0", "2004-10-01|-50" };
    QTest::newRow("a refusal") << "-150"
                               << "09/02/2004"
                               << "short"
                               << "-50"
                               << "refused" << QStringList { "2004-09-01|0", "2004-10-01|-50" };
}

// One program's adjustment waits at its question or refusal while another program adjusts the same
// block: the other program's write goes through at once. Once answered, the first adjustment is
// checked again against the file as the other program left it.
void TestCrash::boxesWaitSideBySide()
{
    QFETCH(QString, shares);
    QFETCH(QString, date);
    QFETCH(QString, boxes);
    QFETCH(QString, other);
    QFETCH(QString, told);
    QFETCH(QStringList, adjustments);

    const QString folder
        = makePristine(m_root.path(), QStringLiteral("adjust-block"),
                       QStringLiteral("boxes-") + QString(boxes).replace(QLatin1Char(','), QLatin1Char('-')));
    QVERIFY(!folder.isEmpty());
    QProcess first;
    QVERIFY2(
        startReady(first, { QStringLiteral("adjust"), folder, date, shares, QStringLiteral("wait"), boxes }),
        qPrintable(driverOutput(first)));
    QProcess second;
    QString output;
    QVERIFY2(runToEnd(second,
                      { QStringLiteral("adjust"), folder, QStringLiteral("10/01/2004"), other,
                        QStringLiteral("now"), QString() },
                      output),
             qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("posted")), qPrintable(output));
    QVERIFY2(goOn(folder, first, output), qPrintable(output));
    QVERIFY2(output.contains(told), qPrintable(output));
    QCOMPARE(column(folder + QStringLiteral("/DATA/CLIENT/Doe300.mdb"),
                    "SELECT a.[Date] || '|' || printf('%g', a.Shares) FROM Adjust a INNER JOIN Blocks b ON "
                    "b.[Block No] = a.[Block No] WHERE b.[Block ID] = '06/02/2003-1' ORDER BY a.[Date], "
                    "a.[Unique ID]"),
             adjustments);
}

void TestCrash::removedSideBySide_data()
{
    QTest::addColumn<QString>("date"); // of the first program's adjustment of 5 shares
    QTest::addColumn<QString>("waits"); // "ok" before OK, "wait" at its first box
    QTest::addColumn<QString>("boxes"); // it shows
    QTest::addColumn<QString>("other"); // what the other program does meanwhile
    QTest::addColumn<QStringList>("adjustments"); // of block 06/02/2003-1 at the end

    QTest::newRow("the block deleted before OK") << "10/01/2004"
                                                 << "ok"
                                                 << "removed"
                                                 << "remove" << QStringList();
    QTest::newRow("the block deleted while the question waits") << "09/01/2004"
                                                                << "wait"
                                                                << "question,removed"
                                                                << "remove" << QStringList();
    // An outside tool moves the purchase past the adjustment's day, which the program itself refuses.
    QTest::newRow("the purchase moved while the question waits")
        << "09/01/2004"
        << "wait"
        << "question,before"
        << "UPDATE Buy SET [Date] = '2004-09-15' WHERE [Block No] = (SELECT [Block No] FROM Blocks WHERE "
           "[Block ID] = '06/02/2003-1')"
        << QStringList { "2004-09-01|0" };
}

// One program's adjustment waits before OK or at its question while another program deletes its
// block, or moves its purchase past the adjustment's day. The adjustment is refused with the reason
// named, nothing is written, and the first program goes on without ending.
void TestCrash::removedSideBySide()
{
    QFETCH(QString, date);
    QFETCH(QString, waits);
    QFETCH(QString, boxes);
    QFETCH(QString, other);
    QFETCH(QStringList, adjustments);

    const QString folder = makePristine(m_root.path(), QStringLiteral("adjust-block"),
                                        QStringLiteral("removed-")
                                            + QString(boxes).replace(QLatin1Char(','), QLatin1Char('-')));
    QVERIFY(!folder.isEmpty());
    const QString file = folder + QStringLiteral("/DATA/CLIENT/Doe300.mdb");
    QProcess first;
    QVERIFY2(startReady(first, { QStringLiteral("adjust"), folder, date, QStringLiteral("5"), waits, boxes }),
             qPrintable(driverOutput(first)));
    QString output;
    if (other == QLatin1String("remove")) {
        QProcess second;
        QVERIFY2(runToEnd(second, { QStringLiteral("remove"), folder }, output), qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("posted")), qPrintable(output));
        QCOMPARE(column(file, "SELECT count(*) FROM Blocks WHERE [Block ID] = '06/02/2003-1'"),
                 QStringList { "0" });
    } else {
        QCOMPARE(executeAsOtherProgram(file, other), QString());
    }
    QVERIFY2(goOn(folder, first, output), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("refused")), qPrintable(output));
    QCOMPARE(column(file,
                    "SELECT a.[Date] || '|' || printf('%g', a.Shares) FROM Adjust a INNER JOIN Blocks b ON "
                    "b.[Block No] = a.[Block No] WHERE b.[Block ID] = '06/02/2003-1' ORDER BY a.[Date], "
                    "a.[Unique ID]"),
             adjustments);
}

void TestCrash::taxpayerFileGoneSideBySide_data()
{
    QTest::addColumn<QString>("post"); // "adjust" (5 shares of block 06/02/2003-1) or "sell" (10 picked)
    QTest::addColumn<QString>("date"); // of the adjustment
    QTest::addColumn<QString>("waits"); // "ok" before OK, "wait" at its first box
    QTest::addColumn<QString>("how"); // "removed", or "replaced" by a copy renamed over it
    QTest::addColumn<QString>("boxes"); // the adjustment shows

    for (const char* how : { "removed", "replaced" }) {
        QTest::addRow("an adjustment, the file %s before OK", how) << "adjust"
                                                                   << "10/01/2004"
                                                                   << "ok" << how << "replaced";
        QTest::addRow("an adjustment, the file %s while its question waits", how)
            << "adjust"
            << "09/01/2004"
            << "wait" << how << "question,replaced";
    }
    QTest::newRow("a sale, the file replaced before OK") << "sell" << QString() << "wait"
                                                         << "replaced" << QString();
}

// One program's post waits before OK or at its question while the taxpayer file goes under it. Delete
// Taxpayer Info in another program refuses to remove the file while it is held; an outside tool then
// removes it, or renames a copy over it. The post is refused with that said, writes nothing, and the
// first program goes on without ending.
void TestCrash::taxpayerFileGoneSideBySide()
{
    QFETCH(QString, post);
    QFETCH(QString, date);
    QFETCH(QString, waits);
    QFETCH(QString, how);
    QFETCH(QString, boxes);

    const QString folder = startingFiles(post == QLatin1String("sell") ? QStringLiteral("fifo-sale")
                                                                       : QStringLiteral("adjust-block"),
                                         QStringLiteral("gone-%1-%2-%3").arg(post, waits, how));
    QVERIFY(!folder.isEmpty());
    const QString file = folder + QStringLiteral("/DATA/CLIENT/Doe300.mdb");
    QProcess first;
    QVERIFY2(post == QLatin1String("sell")
                 ? startReady(first,
                              { QStringLiteral("sell"), folder, QStringLiteral("pick"), QStringLiteral("10"),
                                waits, QStringLiteral("replaced") })
                 : startReady(first,
                              { QStringLiteral("adjust"), folder, date, QStringLiteral("5"), waits, boxes }),
             qPrintable(driverOutput(first)));
    QString output;
    QProcess second;
    QVERIFY2(runToEnd(second, { QStringLiteral("delete-taxpayer"), folder }, output), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("refused")), qPrintable(output));
    QVERIFY(QFileInfo::exists(file));
    const QStringList stored
        = column(file, "SELECT count(*) FROM Adjust UNION ALL SELECT count(*) FROM Sell");
    if (how == QLatin1String("removed")) {
        QVERIFY(QFile::remove(file));
    } else {
        const QString copy = file + QStringLiteral(".copy");
        QVERIFY(QFile::copy(file, copy));
        QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
    }
    QVERIFY2(goOn(folder, first, output), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("refused")), qPrintable(output));
    QCOMPARE(QFileInfo::exists(file), how == QLatin1String("replaced"));
    if (QFileInfo::exists(file)) {
        QCOMPARE(column(file, "SELECT count(*) FROM Adjust UNION ALL SELECT count(*) FROM Sell"), stored);
    }
}

// One program adds VFINX to its portfolio and waits at the question about its name; another adds
// VFINX to the central file meanwhile. The first is told "Symbol in use!" once the taxpayer file's
// lock is let go: a third program buys meanwhile without waiting, and the portfolio takes the symbol.
void TestCrash::symbolInUseSideBySide()
{
    const QString folder
        = startingFiles(QStringLiteral("add-security-to-portfolio"), QStringLiteral("symbol-in-use"));
    QVERIFY(!folder.isEmpty());
    QProcess first;
    QVERIFY2(startReady(first, { QStringLiteral("add-security"), folder }), qPrintable(driverOutput(first)));
    QString output;
    QProcess second;
    QVERIFY2(runToEnd(second, { QStringLiteral("add-symbol"), folder, QStringLiteral("VFINX") }, output),
             qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("posted")), qPrintable(output));
    QFile(folder + QStringLiteral("/go")).open(QIODevice::WriteOnly);
    while (!first.canReadLine() && first.state() == QProcess::Running) {
        first.waitForReadyRead(100);
    }
    QCOMPARE(first.readLine().trimmed(), QByteArray("ready"));
    QProcess third;
    QVERIFY2(runToEnd(third,
                      { QStringLiteral("buy"), folder, QStringLiteral("06/01/2006"), QStringLiteral("10") },
                      output),
             qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("posted")), qPrintable(output));
    QVERIFY2(goOn(folder, first, output, QStringLiteral("go2")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("posted")), qPrintable(output));
    QCOMPARE(
        column(
            folder + QStringLiteral("/DATA/CLIENT/Doe300.mdb"),
            "SELECT [Sec Symbol] || '|' || [2nd Line] FROM Security WHERE [Sec Symbol] = 'VFINX' UNION ALL "
            "SELECT [Sec Symbol] || '|' || [Sell Method] FROM [Sell Method] WHERE [Sec Symbol] = 'VFINX'"),
        (QStringList { "VFINX|Roth ", "VFINX|255" }));
    QCOMPARE(column(folder + QStringLiteral("/DATA/CENTRAL/CENTRAL.MDB"),
                    "SELECT [Sec Name] FROM Securities WHERE [Sec Symbol] = 'VFINX'"),
             QStringList { "Vanguard 500" });
}

void TestCrash::cleanupTestCase()
{
    qInfo("%ld kills in all", m_kills);
}

QTEST_GUILESS_MAIN(TestCrash)
#include "test_crash.moc"
