// One program run for the crash test, in a program folder of its own:
//   crash_driver prepare <writer> <folder>   makes the files the writer starts from
//   crash_driver run <writer> <folder>       opens what the writer needs, then runs it watched by the
//                                            shim (LQ_CRASH_AT, LQ_CRASH_LOG)
//   crash_driver restart <writer> <folder>   what the user sees next: SQLite's recovery, a start,
//                                            each taxpayer opened, every file checked; prints the
//                                            files' digests and any failure
//   crash_driver usage <folder> <n>          n starts' usage counts, as another program would add them
//   crash_driver add <folder> <n>            n securities, each in a run that opens and closes the file
//   crash_driver maintain <mode> <folder> <n> n compresses or repairs of the central file
//   crash_driver sell <folder> <pick|fifo> <shares> <wait|now> <posted|refused|removed>
//                                            a sale as the user enters it; "wait" says it is ready
//                                            before OK and waits for the test's word; prints
//                                            "posted" or "refused"
//   crash_driver split <folder>              the split of every FMAGX block as the user enters it; says
//                                            it is ready before OK and waits for the test's word; prints
//                                            "posted" or "refused"
//   crash_driver rollback <folder>           the rollback of every FMAGX block's purchases the same
//                                            way; prints "removed <label>" for each block it removed
//   crash_driver remove-bought <folder>      the Delete Block command on FMAGX's block that holds only
//                                            its purchase; prints "posted" when the block went
//   crash_driver buy <folder> <mm/dd/yyyy> <shares>
//                                            a purchase of FMAGX; prints "posted" or "refused"
//   crash_driver adjust <folder> <mm/dd/yyyy> <shares> <wait|ok|now> <box,...>
//                                            an adjustment of FMAGX's block 06/02/2003-1 in its dialog,
//                                            with the boxes it shows ("question", "short", "before",
//                                            "removed"); "wait" says it is ready at its first box and
//                                            waits for the test's word before the answer, "ok" the same
//                                            before OK; prints "posted" or "refused"
//   crash_driver remove <folder>             the deletion of that block with Delete Block; prints
//                                            "posted"
//   crash_driver delete-taxpayer <folder>    Delete Taxpayer Info on John Doe; prints "posted" when
//                                            his file went, "refused" when it is held elsewhere
//   crash_driver add-symbol <folder> <symbol>
//                                            the symbol added to the central file; prints "posted"
//   crash_driver add-security <folder>       VFINX added to the portfolio in the Add Security dialog
//                                            under FMAGX's name; says it is ready at the name's
//                                            question and waits for the test's word ("go"), then the
//                                            same at the refusal "Symbol in use!" ("go2"); prints
//                                            "posted" when the portfolio holds VFINX
// Failures are printed as "fail ..." lines; the exit code is 0 when there is none.

#include "crashshim.h"
#include "writers.h"

#include "core/datafiles/db_cent.h"
#include "core/datafiles/db_clnt.h"
#include "core/maintenance/comp_rep.h"
#include "core/shell/coreforms.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "lots/lotsforms.h"
#include "mainwin/frmmain.h"
#include "mainwin/registermainwindow.h"
#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "reports/registerreports.h"
#include "sales/salesforms.h"
#include "support/fakemainwindow.h"
#include "support/scriptedinteraction.h"
#include "support/startupfolder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <memory>

#include <sqlite3.h>

namespace {

int g_failures = 0;
ScriptedInteraction* g_script = nullptr;

void fail(const QString& what)
{
    std::printf("fail %s\n", qPrintable(what));
    ++g_failures;
}

// The program's surroundings in a folder: its own temporary folder and per-user store, the scripted
// seam that answers nothing (a question is a failure), and the main window stand-in.
struct World
{
    explicit World(const QString& folder)
    {
        g_script = &script;
        App::setPathForTesting(folder);
        QDir(folder).mkpath(QStringLiteral("tmp"));
        qputenv("TMPDIR", QFile::encodeName(folder + QStringLiteral("/tmp")));
        StartUpFolder::useStore(folder + QStringLiteral("/store"));
    }
    ~World()
    {
        Forms::UnloadAll();
        gdbClient = Database();
        gdbCentral = Database();
        gwsMain.reset();
        goSettings.reset();
        goFileUtil.reset();
        App::setPathForTesting(QString());
        g_script = nullptr;
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The components and data file names as start-up sets them, without the start itself.
    void components()
    {
        goSettings = std::make_unique<SettingsComponent>();
        goFileUtil = std::make_unique<FileUtilComponent>();
        gwsMain = std::make_unique<Workspace>();
        gsINIFile = ProgramFolder() + QLatin1Char('/') + App::exeName() + QStringLiteral(".INI");
        goSettings->SetINIFile(gsINIFile);
        SetDBPathsAndNames(gsINIFile);
        gsCentralFile = gsSSFPath + gsCentralName;
        gsTempPath = goSettings->GetTempFolder();
    }

    // Only what the writer queued may be asked, and all of it.
    void requireNoQuestion(const QString& when)
    {
        for (const QString& problem : script.mismatches().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            fail(when + QStringLiteral(": ") + problem.left(300));
        }
        if (script.endProcessCalls() != 0) {
            fail(when + QStringLiteral(" ended the program"));
        }
    }

    ScriptedInteraction script;
    ScopedInteraction installed { script };
    FakeMainWindow window;
};

// The scratch report files in the program's temporary folder: the killed run's, and the next start's.
QStringList scratchFiles()
{
    QStringList files;
    const QDir dir(gsTempPath);
    for (const QString& name : dir.entryList({ QStringLiteral("~LQ*.MDB") }, QDir::Files, QDir::Name)) {
        files << dir.filePath(name);
    }
    return files;
}

QStringList dataFiles(const QStringList& patterns)
{
    QStringList files;
    for (const QString& folder : { gsSSFPath, gsTaxpayerPath }) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name)) {
            files << dir.filePath(name);
        }
    }
    return files;
}

QString integrity(const QString& path)
{
    sqlite3* db = nullptr;
    QString result = QStringLiteral("cannot open");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        } else {
            result = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// Every table's rows and the schema, read without the layer.
QByteArray contentOf(const QString& path)
{
    QByteArray text;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    auto dump = [&](const QByteArray& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            text += "error " + QByteArray(sqlite3_errmsg(db)) + '\n';
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                text += QByteArray::number(sqlite3_column_type(st, i)) + ':'
                    + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i))) + '|';
            }
            text += '\n';
        }
        sqlite3_finalize(st);
    };
    dump("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    QList<QByteArray> tables;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st,
                           nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            tables << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    for (const QByteArray& table : tables) {
        text += "table " + table + '\n';
        dump("SELECT * FROM \"" + QByteArray(table).replace('"', "\"\"") + "\" ORDER BY rowid");
    }
    sqlite3_close(db);
    return text;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("none");
}

QByteArray sha1(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Each data file's rows and schema. Not its bytes: a rolled-back change may leave other bytes in
// pages that are free before and after it.
void printDigests(const char* phase)
{
    for (const QString& path : dataFiles({ QStringLiteral("*.mdb"), QStringLiteral("*.MDB") })) {
        std::printf("%s %s %s\n", phase, qPrintable(QFileInfo(path).fileName()),
                    sha1(contentOf(path)).constData());
    }
    std::printf("%s INI %s\n", phase, sha1(bytesOf(gsINIFile)).constData());
}

void requireNoLeftovers()
{
    static const QRegularExpression leftover(
        QStringLiteral("(^\\.~lq-|-journal$|-mj[0-9A-F]{6}9[0-9A-F]{2}$)"));
    for (const QString& folder :
         { ProgramFolder() + QLatin1Char('/'), gsSSFPath, gsTaxpayerPath, exportFolder() }) {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (leftover.match(name).hasMatch()) {
                fail(QStringLiteral("left over after the next start: ") + folder + name);
            }
        }
    }
}

int prepare(const Writer& writer, const QString& folder)
{
    World world(folder);
    world.components();
    prepareStandardFiles();
    writer.prepare();
    world.requireNoQuestion(QStringLiteral("preparing"));
    return g_failures == 0 ? 0 : 1;
}

int run(const Writer& writer, const QString& folder)
{
    World world(folder);
    world.components();
    std::unique_ptr<FrmMain> window;
    if (writer.mainWindow) {
        window = std::make_unique<FrmMain>();
        setMainWindow(window.get());
    }
    writer.open();
    world.requireNoQuestion(QStringLiteral("opening"));
    CrashShim::arm();
    writer.run();
    CrashShim::disarm();
    std::printf("operations %ld\n", CrashShim::count());
    world.requireNoQuestion(QStringLiteral("the post"));
    if (window) {
        Forms::UnloadAll();
        setMainWindow(&world.window);
    }
    return g_failures == 0 ? 0 : 1;
}

int restart(const Writer& writer, const QString& folder)
{
    World world(folder);
    {
        // SQLite's own recovery first, as the next open of each file does it: the files as the kill
        // left them, once every unfinished change is rolled back.
        world.components();
        for (const QString& path :
             dataFiles({ QStringLiteral("*.mdb"), QStringLiteral("*.MDB") }) + scratchFiles()) {
            try {
                DBEngine::RecoverFile(path);
            } catch (const LqError& e) {
                fail(QStringLiteral("recovery of %1: %2").arg(path, e.text()));
            }
        }
        if (!writer.finishedByStart) {
            printDigests("recovered");
        }
        gwsMain.reset();
        goSettings.reset();
        goFileUtil.reset();
    }
    Main();
    world.requireNoQuestion(QStringLiteral("the next start"));
    if (!world.window.shown) {
        fail(QStringLiteral("the next start did not show the main window"));
    }
    requireNoLeftovers();
    // The next opening of each taxpayer.
    QStringList codes;
    if (gdbCentral.isOpen()) {
        Recordset rs = gdbCentral.OpenRecordset(QStringLiteral("Clients"), dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            codes << rs[QStringLiteral("Client Code")].toStringOrEmpty();
        }
    }
    for (const QString& code : codes) {
        if (!OpenClient(code)) {
            fail(QStringLiteral("taxpayer %1 does not open").arg(code));
        }
        CloseClientFile();
    }
    world.requireNoQuestion(QStringLiteral("opening each taxpayer"));
    CloseCDB();
    gwsMain->Close();
    // A report fill's scratch file too: thrown away, but whole.
    for (const QString& path :
         dataFiles({ QStringLiteral("*.mdb"), QStringLiteral("*.MDB"), QStringLiteral("*.bak") })
             + scratchFiles()) {
        const QString result = integrity(path);
        if (result != QLatin1String("ok")
            && !damagedOnPurpose().contains(QString::fromLatin1(sha1(bytesOf(path))))) {
            fail(QStringLiteral("integrity of %1: %2").arg(path, result.left(200)));
        }
    }
    printDigests("started");
    return g_failures == 0 ? 0 : 1;
}

// Says it is ready, then waits for the test's word, so that two programs run their loops side by
// side rather than one after the other.
void startTogether(const QString& folder, const QString& word = QStringLiteral("go"))
{
    std::printf("ready\n");
    std::fflush(stdout);
    while (!QFileInfo::exists(folder + QLatin1Char('/') + word)) {
        QThread::msleep(1);
    }
}

// Usage counts added one start after the other, the central file held open meanwhile, as a second
// program running beside the test would.
int usage(const QString& folder, int n)
{
    World world(folder);
    world.components();
    OpenCDB(gsCentralFile);
    startTogether(folder);
    for (int i = 0; i < n; ++i) {
        AddUsage(gdbCentral);
    }
    world.requireNoQuestion(QStringLiteral("counting"));
    return g_failures == 0 ? 0 : 1;
}

// Securities added in runs of their own, each opening the central file, adding and closing it again.
// Each one committed is printed; a run refused because the file is held elsewhere tries again.
int add(const QString& folder, int n)
{
    World world(folder);
    world.components();
    startTogether(folder);
    for (int i = 0; i < n; ++i) {
        const QString symbol = QStringLiteral("S%1").arg(i);
        for (int attempt = 0;; ++attempt) {
            try {
                Database db = gwsMain->OpenDatabase(gsCentralFile);
                Recordset rs = db.OpenRecordset(QStringLiteral("Securities"), dbOpenTable);
                rs.AddNew();
                rs[QStringLiteral("Sec Symbol")] = symbol;
                rs[QStringLiteral("Sec Name")] = QStringLiteral("Security %1").arg(i);
                rs[QStringLiteral("Cusip")] = QStringLiteral("NO CUSIP");
                rs.Update();
                db.Close();
                std::printf("committed %s\n", qPrintable(symbol));
                std::fflush(stdout);
                QThread::msleep(3);
                break;
            } catch (const LqError& e) {
                if (e.number() != Err::ReservedError || attempt > 200) {
                    fail(QStringLiteral("%1: %2 %3").arg(symbol).arg(e.number()).arg(e.text()));
                    return 1;
                }
                std::printf("refused %d\n", e.number());
                QThread::msleep(5);
            }
        }
    }
    return 0;
}

// Compresses or repairs of the central file, one after the other; each result is printed.
int maintain(const QString& mode, const QString& folder, int n)
{
    World world(folder);
    world.components();
    startTogether(folder);
    for (int i = 0; i < n; ++i) {
        const int result
            = mode == QLatin1String("compress") ? CompressFile(gsCentralFile) : RepairFile(gsCentralFile);
        std::printf("result %d\n", result);
        std::fflush(stdout);
        QThread::msleep(7);
    }
    world.requireNoQuestion(mode);
    return g_failures == 0 ? 0 : 1;
}

} // namespace

ScriptedInteraction& script()
{
    return *g_script;
}

namespace {

// A post of FMAGX entered in the program's own main window, while another program may write the
// taxpayer file: a sale, while another program may sell from the same blocks between the entry and
// OK; a split, rollback or adjustment, while another program buys or adjusts.
class Poster
{
public:
    explicit Poster(const QString& folder)
        : m_folder(folder)
        , m_world(folder)
    {
        m_world.components();
        setMainWindow(&m_window);
    }
    ~Poster()
    {
        Forms::UnloadAll();
        setMainWindow(&m_world.window);
    }
    Poster(const Poster&) = delete;
    Poster& operator=(const Poster&) = delete;

    void opened() { m_world.requireNoQuestion(QStringLiteral("opening")); }
    // Says it is ready and waits for the test's word, before OK.
    void waitBeforeOK() const { startTogether(m_folder); }
    // The same for a later word.
    void waitFor(const QString& word) const { startTogether(m_folder, word); }
    // The same at the first message box, before its answer.
    void waitAtFirstBox()
    {
        m_world.script.setWhileAsked([this, waited = false](const QString& question) mutable {
            if (!waited && question.startsWith(QLatin1String("message box"))) {
                waited = true;
                startTogether(m_folder);
            }
        });
    }
    int done(bool posted)
    {
        std::printf("%s\n", posted ? "posted" : "refused");
        m_world.requireNoQuestion(QStringLiteral("the post"));
        return g_failures == 0 ? 0 : 1;
    }

private:
    QString m_folder;
    World m_world;
    FrmMain m_window;
};

int post(const QStringList& args)
{
    const QString mode = args.value(1);
    Poster poster(args.value(2));
    if (mode == QLatin1String("delete-taxpayer") || mode == QLatin1String("add-symbol")) {
        OpenCDB(gsCentralFile);
        poster.opened();
        return poster.done(mode == QLatin1String("add-symbol") ? addSymbol(args.value(3)) : deleteDoe());
    }
    if (mode == QLatin1String("adjust") || mode == QLatin1String("remove")) {
        openAdjustedFmagxBlock();
    } else {
        openSaleHoldings();
    }
    poster.opened();
    if (mode == QLatin1String("add-security")) {
        return poster.done(
            addVfinx([&] { poster.waitBeforeOK(); }, [&] { poster.waitFor(QStringLiteral("go2")); }));
    }
    if (mode == QLatin1String("split")) {
        return poster.done(splitFmagx([&] { poster.waitBeforeOK(); }));
    }
    if (mode == QLatin1String("rollback")) {
        const QStringList removed = rollBackFmagxBuys([&] { poster.waitBeforeOK(); });
        for (const QString& label : removed) {
            std::printf("removed %s\n", qPrintable(label));
        }
        return poster.done(!removed.isEmpty());
    }
    if (mode == QLatin1String("sell")) {
        return poster.done(sellFmagx(args.value(3), args.value(4), args.value(6), [&] {
            if (args.value(5) == QLatin1String("wait")) {
                poster.waitBeforeOK();
            }
        }));
    }
    if (mode == QLatin1String("remove-bought")) {
        return poster.done(deleteOnlyBuyBlock());
    }
    if (mode == QLatin1String("buy")) {
        return poster.done(buyFmagx(QDate::fromString(args.value(3), QStringLiteral("MM/dd/yyyy")),
                                    args.value(4).toDouble()));
    }
    if (mode == QLatin1String("remove")) {
        deleteAdjustedFmagxBlock();
        return poster.done(true);
    }
    if (args.value(5) == QLatin1String("wait")) {
        poster.waitAtFirstBox();
    }
    std::function<void()> beforeOK;
    if (args.value(5) == QLatin1String("ok")) {
        beforeOK = [&] {
            poster.waitBeforeOK();
        };
    }
    return poster.done(adjustFmagx(args.value(3), args.value(4),
                                   args.value(6).split(QLatin1Char(','), Qt::SkipEmptyParts), beforeOK));
}

} // namespace

int main(int argc, char** argv)
{
    CrashShim::install();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    registerCoreForms();
    registerMainWindow();
    registerLotsForms();
    registerSalesForms();
    registerReports();
    const QString mode = args.value(1);
    if (mode == QLatin1String("list")) {
        for (const Writer& w : writers()) {
            std::printf("%s%s\n", w.name, w.everyPoint ? " every" : "");
        }
        return 0;
    }
    if (mode == QLatin1String("usage")) {
        return usage(args.value(2), args.value(3).toInt());
    }
    if (mode == QLatin1String("add")) {
        return add(args.value(2), args.value(3).toInt());
    }
    if (QStringList { QStringLiteral("sell"), QStringLiteral("split"), QStringLiteral("rollback"),
                      QStringLiteral("buy"), QStringLiteral("adjust"), QStringLiteral("remove"),
                      QStringLiteral("remove-bought"), QStringLiteral("delete-taxpayer"),
                      QStringLiteral("add-symbol"), QStringLiteral("add-security") }
            .contains(mode)) {
        return post(args);
    }
    if (mode == QLatin1String("maintain")) {
        return maintain(args.value(2), args.value(3), args.value(4).toInt());
    }
    const Writer* writer = findWriter(args.value(2));
    if (!writer) {
        std::fprintf(stderr, "no writer %s\n", qPrintable(args.value(2)));
        return 2;
    }
    const QString folder = args.value(3);
    if (mode == QLatin1String("prepare")) {
        return prepare(*writer, folder);
    }
    if (mode == QLatin1String("run")) {
        return run(*writer, folder);
    }
    if (mode == QLatin1String("restart")) {
        return restart(*writer, folder);
    }
    std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
    return 2;
}
