/*
 * Tests program start-up (Main), settings reading (GetINISettings), choosing the scratch report
 * name (GetUniqueReportName), shutdown (ExitProgram) and State. Each test builds a Program, a
 * program folder with its templates, temporary folder, per-user store, scripted seam and clock,
 * and a TestWindow that records what start-up did to the main window. Each scenario prepares files
 * and store values and queues the message boxes and dialogs expected with their answers. It then
 * calls the procedure and checks the seam, the files left in the program, temporary and data
 * folders, the per-user store, the error log and the INI file. Data rows carry expectations as
 * text, with "<prog>" replaced by the program folder before comparing.
 */
#include "core/datafiles/db_clnt.h"
#include "core/shell/coreforms.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "platform/db/fileops.h"
#include "platform/settings/inifile.h"
#include "platform/settings/usersettings.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "support/fakemainwindow.h"
#include "support/programglobals.h"
#include "support/scriptedinteraction.h"
#include "support/startupfolder.h"
#include "support/taxpayerfiles.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <optional>
#include <sys/stat.h>

namespace {

// The same store key and File Options section the folder dialog saves under.
const QString UserStore = QStringLiteral("Orvalle Tax\\LQ");
const QString FileOptions = QStringLiteral("File Options");
// The blank date mask that date settings hold when nothing is set.
const QString NoDate = QStringLiteral("  /  /    ");
// The five option marks that start-up sets and ExitProgram writes back. Tests check them as a
// group.
const QString OptionItems[]
    = { QStringLiteral("mnuShowToolbar"), QStringLiteral("mnuShowToolTips"), QStringLiteral("mnuHelpBar"),
        QStringLiteral("mnuRecalcShares"), QStringLiteral("mnuOpenOnlyPort") };

// The main window stand-in; start-up's clock runs on by startUpMs while the window takes its help file,
// which lies between the start time and the splash's wait.
class TestWindow : public FakeMainWindow
{
public:
    explicit TestWindow(ScriptedInteraction& script)
        : m_script(script)
    {
    }
    // Start-up hands the window its help file between taking its start time and the splash's wait.
    // Moving the scripted clock on by startUpMs here makes start-up look that slow, and the
    // splash's visibility is sampled at this moment.
    void SetHelpFile(const QString& path) override
    {
        FakeMainWindow::SetHelpFile(path);
        m_script.setNow(m_script.now().addMSecs(startUpMs));
        // The splash is loaded only when it is already loaded, so this check never creates the
        // splash itself.
        auto* splash = qobject_cast<QWidget*>(Forms::IsLoaded(QStringLiteral("frmSplash2"))
                                                  ? Forms::Load(QStringLiteral("frmSplash2"))
                                                  : nullptr);
        splashShown = splash && splash->isVisible();
    }

    // Zero by default, so start-up takes no scripted time.
    int startUpMs = 0;
    bool splashShown = false;

private:
    // The script belongs to the StartUpFolder base, which Program builds before this window and
    // destroys after it, so the reference stays valid.
    ScriptedInteraction& m_script;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failing QVERIFY2 returns only from this helper. The failure is still recorded, and the
    // calling test goes on.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing file and an empty file both read as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder with its templates, its own temporary folder and per-user store, the scripted
// seam with the clock at 31 July 2006 9:30:00, and the main window stand-in.
struct Program : StartUpFolder
{
    // Clears the QSettings store for the program's organisation and application names, so values
    // from an earlier test do not carry over.
    Program() { QSettings(QStringLiteral("Orvalle Tax"), QStringLiteral("LQ")).clear(); }

    QString ini() const { return folder.file(QStringLiteral("quillon.INI")); }
    QString log() const { return folder.file(QStringLiteral("LQERR.LOG")); }
    QString tempFile(const QString& name) const { return temp.filePath(name); }
    QString iniValue(const QString& section, const QString& key) const
    {
        // An absent key reads as "<missing>", which never equals an expected value, not even an
        // empty one.
        return IniFile::load(ini()).value(section, key).value_or(QStringLiteral("<missing>"));
    }

    // The components as start-up makes them, for the procedures run on their own.
    void makeComponents()
    {
        goSettings = std::make_unique<SettingsComponent>();
        goFileUtil = std::make_unique<FileUtilComponent>();
        // The global and the settings component are given the same INI path, as GetINISettings
        // reads through goSettings.
        gsINIFile = ini();
        goSettings->SetINIFile(gsINIFile);
    }

    // Holds a reference to the base's script, which exists before this member is built.
    TestWindow window { script };
};

int usageCount()
{
    Recordset rs = gdbCentral.OpenRecordset(QStringLiteral("Usage"));
    // Returns -1 when the Usage table has no row, which tells an absent row apart from a count of
    // 0.
    return rs.Eof() ? -1 : rs[QStringLiteral("Usage Count")].toLong();
}

QString errorHeader(int number, const QString& text, const QString& location)
{
    // The two-argument arg fills %2 and %3 in one pass, so a "%" inside the text is never
    // substituted again. errorHeader(53, "File not found", "Main") gives the header that the
    // template row expects in the log.
    return QStringLiteral("Error Number:   %1\nError Type:        %2\nLocation:           %3\n\n")
        .arg(number)
        .arg(text, location);
}

// How a startUp row prepares the folders, the store and the expected dialogs before calling Main.
enum Scenario
{
    NoIni,
    CentralFileMissing,
    CentralFolderMissingOK,
    CentralFolderMissingCancel,
    ReportTemplateMissing,
    ScratchNameTaken,
    UserStoreUnwritable,
};

} // namespace

// Needed so Scenario can be a QTest data column.
Q_DECLARE_METATYPE(Scenario)

class TestLq1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startUp_data();
    void startUp();
    void centralFileInAnyCase();
    void startUpUndoesWhatStoppedRunsLeft();
    void startUpNamesAFileItCannotRecover();
    void startUpRemovesTheNotedOutsideTemp_data();
    void startUpRemovesTheNotedOutsideTemp();
    void splashWait_data();
    void splashWait();

    void getINISettings_data();
    void getINISettings();
    void getUniqueReportName_data();
    void getUniqueReportName();

    void exitProgram_data();
    void exitProgram();
    void exitProgramWithTaxpayerOpen();

    void stateRefusesAnUnknownCode_data();
    void stateRefusesAnUnknownCode();
};

void TestLq1::initTestCase()
{
    registerCoreForms();
}

void TestLq1::init()
{
    failOnQtWarnings();
}

void TestLq1::startUp_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("scratch"); // the scratch file's name in the temporary folder
    QTest::addColumn<bool>("scratchLeft"); // still there once start-up is over
    QTest::addColumn<bool>("shown"); // the main window, at state 1
    QTest::addColumn<int>("ends"); // process ends
    QTest::addColumn<QString>("logged"); // in the error log; empty: no log
    QTest::addColumn<bool>("iniChanged"); // the INI file written at the end

    // The clock starts at second 0, so the first name tried is ~LQ3000.MDB. The "scratch name
    // taken" row finds it occupied and gets ~LQ3001.MDB instead.
    const QString scratch = QStringLiteral("~LQ3000.MDB");
    QTest::newRow("no INI file") << NoIni << scratch << true << true << 0 << QString() << false;
    QTest::newRow("central folder present, CENTRAL.MDB missing")
        << CentralFileMissing << scratch << true << true << 0 << QString() << false;
    QTest::newRow("central folder missing, OK in dlgFileLoc")
        << CentralFolderMissingOK << scratch << true << false << 1 << QString() << false;
    QTest::newRow("central folder missing, Cancel in dlgFileLoc")
        << CentralFolderMissingCancel << scratch << false << false << 1
        << errorHeader(76, QStringLiteral("Path not found"), QStringLiteral("Main")) << true;
    QTest::newRow("report template missing")
        << ReportTemplateMissing << scratch << false << false << 1
        << errorHeader(53, QStringLiteral("File not found"), QStringLiteral("Main")) << true;
    QTest::newRow("scratch name taken")
        << ScratchNameTaken << QStringLiteral("~LQ3001.MDB") << true << true << 0 << QString() << false;
    // The settings were not all read: writing them back would lose the user's.
    QTest::newRow("per-user store unwritable")
        << UserStoreUnwritable << QString() << false << false << 1
        << errorHeader(75, QStringLiteral("Path/File access error"), QStringLiteral("SetDBPathsAndNames"))
        << false;
}

void TestLq1::startUp()
{
    QFETCH(Scenario, scenario);
    QFETCH(QString, scratch);
    QFETCH(bool, scratchLeft);
    QFETCH(bool, shown);
    QFETCH(int, ends);
    QFETCH(QString, logged);
    QFETCH(bool, iniChanged);

    Program p;
    // Folder values carry a trailing slash, as the globals and the store hold them.
    const QString centralFolder = p.folder.centralFolder() + QLatin1Char('/');
    const QString clientFolder = p.folder.clientFolder() + QLatin1Char('/');
    const QString central = centralFolder + QStringLiteral("CENTRAL.MDB");
    const QString elsewhere = p.folder.file(QStringLiteral("NOWHERE/"));
    QString expectedSSF = centralFolder;
    const QByteArray othersFile("another program's file");

    switch (scenario) {
    case NoIni:
        // Only the central file is put in place, and there is no INI file.
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), central);
        break;
    case CentralFileMissing:
    case ReportTemplateMissing:
        if (scenario == ReportTemplateMissing) {
            QVERIFY(QFile::remove(p.folder.file(QStringLiteral("LQ_REPRT.MDB"))));
            // With the report template removed, a critical box whose text contains the logged
            // header and the shut-down sentence is expected.
            p.script.expectMsgBoxContaining(
                QStringLiteral("Warning!"),
                logged + QStringLiteral(" The program will now shut down to prevent errors"), vbCritical,
                vbOK);
        }
        break;
    case CentralFolderMissingOK:
    case CentralFolderMissingCancel: {
        // Storing a nonexistent central folder brings the WARNING box and then dlgFileLoc.
        SaveSetting(UserStore, FileOptions, QStringLiteral("SSF Path"), elsewhere);
        expectedSSF = elsewhere;
        const QString prog = p.folder.path();
        p.script.expectMsgBox(
            QStringLiteral("WARNING"),
            QStringLiteral("You need to specify where you want the program to look for your "
                           "data files. Client files are usually in ")
                + prog + QStringLiteral("/DATA/CLIENT and CENTRAL.MDB is usually located in ") + prog
                + QStringLiteral("/DATA/CENTRAL. Please make sure either these folders exist."),
            vbOKOnly + vbCritical, vbOK);
        const bool ok = scenario == CentralFolderMissingOK;
        p.script.expectModal(QStringLiteral("dlgFileLoc"), [&](QObject* dialog) {
            auto* txtSSF = dialog->findChild<QWidget*>(QStringLiteral("txtSSF"));
            if (ok) {
                // On OK the box gets the real central folder. The Notice and one end of the
                // process follow, so the window is never shown.
                txtSSF->setProperty("text", centralFolder);
            }
            QTest::mouseClick(
                dialog->findChild<QWidget*>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel")),
                Qt::LeftButton);
            return ok ? 1 : 0;
        });
        if (ok) {
            expectedSSF = centralFolder;
            p.script.expectMsgBox(
                QStringLiteral("Notice"),
                QStringLiteral(
                    "The program will now close down so the changes can be registered by the system."),
                vbOKOnly + vbInformation, vbOK);
        } else {
            // On Cancel an error box carrying the log header follows. The stored path stays the
            // missing folder (expectedSSF).
            p.script.expectMsgBoxContaining(
                QStringLiteral("Error!"), logged + QStringLiteral(" This is usually due to a directory path"),
                vbCritical, vbOK);
        }
        break;
    }
    case ScratchNameTaken:
        writeFile(p.tempFile(QStringLiteral("~LQ3000.MDB")), othersFile);
        break;
    case UserStoreUnwritable: {
        // Gives the INI settings that a write-back would overwrite. The store is then pointed at
        // an empty ordinary file, and start-up must report the error from SetDBPathsAndNames and
        // end.
        writeFile(p.ini(), "[Prefs]\nBasis YE=12/31/2005\nClient order=2\n");
        const QString blocked = p.store.filePath(QStringLiteral("blocked"));
        writeFile(blocked, "");
        Program::useStore(blocked);
        p.script.expectMsgBoxContaining(QStringLiteral("Error!"), logged, vbCritical, vbOK);
        break;
    }
    }
    // Read before Main, so any write made at shutdown shows as a change.
    const QByteArray iniBefore = readFile(p.ini());

    Main();

    QCOMPARE(p.script.mismatches(), QString());
    QCOMPARE(p.script.endProcessCalls(), ends);
    // The program's own ended flag agrees with the seam's count.
    QCOMPARE(ProcessEnded(), ends > 0);
    QCOMPARE(p.window.shown, shown);
    if (shown) {
        // A completed start leaves no taxpayer file open.
        QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
    }
    // The pointer is back to its default whichever way start-up ended.
    QCOMPARE(p.script.mousePointer(), MousePointer::Default);
    QVERIFY(!shown || !Forms::IsLoaded(QStringLiteral("frmSplash2")));

    // Files.
    const QString scratchPath = scratch.isEmpty() ? QString() : p.tempFile(scratch);
    if (!scratch.isEmpty()) {
        QCOMPARE(QFileInfo::exists(scratchPath), scratchLeft);
        // chopped(4) drops ".MDB", so this is the scratch's .LDB lock file, which must never
        // remain.
        QCOMPARE(QFileInfo::exists(scratchPath.chopped(4) + QStringLiteral(".LDB")), false);
    }
    if (scratchLeft) {
        QCOMPARE(gsReportFile, scratchPath);
        QCOMPARE(gsTempPath, p.temp.path() + QLatin1Char('/'));
        // A kept scratch is a byte copy of the report template, and gsReportFile names it.
        QCOMPARE(readFile(scratchPath), readFile(p.folder.file(QStringLiteral("LQ_REPRT.MDB"))));
    }
    if (scenario == ScratchNameTaken) {
        QCOMPARE(readFile(p.tempFile(QStringLiteral("~LQ3000.MDB"))), othersFile);
    }
    if (shown) {
        QCOMPARE(gsCentralFile, central);
        QVERIFY(gdbCentral.isOpen());
        QCOMPARE(gdbCentral.Name(), central);
        // One start on a fresh central file leaves its usage count at 1.
        QCOMPARE(usageCount(), 1);
        QCOMPARE(p.window.layouts, 1);
        QCOMPARE(p.window.helpFile, p.folder.file(QStringLiteral("quillon.HLP")));
        for (const QString& item : OptionItems) {
            QVERIFY2(p.window.OptionMark(item), qPrintable(item));
        }
    }
    // The central file exists exactly when the window was shown. The dialog, template and store
    // rows end before making it.
    QCOMPARE(QFileInfo::exists(central), shown);
    QCOMPARE(QFileInfo::exists(elsewhere), false);
    // No report file under the default REPORT.MDB name is made in the program folder.
    QCOMPARE(QFileInfo::exists(p.folder.file(QStringLiteral("REPORT.MDB"))), false);

    // The per-user store.
    if (scenario != UserStoreUnwritable) {
        // SSF Path holds the missing folder only in the Cancel row. Taxpayer Path holds the client
        // folder in every row, though no row set it.
        QCOMPARE(GetSetting(UserStore, FileOptions, QStringLiteral("SSF Path")), expectedSSF);
        QCOMPARE(GetSetting(UserStore, FileOptions, QStringLiteral("Taxpayer Path")), clientFolder);
    }

    // The log, and the INI file, which only the shutdown writes.
    const QByteArray log = readFile(p.log());
    // A log exists exactly when the row names a header. It starts with the error banner stamped
    // with the scripted clock.
    QCOMPARE(log.isEmpty(), logged.isEmpty());
    QVERIFY2(log.contains(logged.toUtf8()), log.constData());
    QVERIFY(log.isEmpty() || log.startsWith("07-31-2006 -> An error has occurred in the OTS - Quillon."));
    QCOMPARE(readFile(p.ini()) != iniBefore, iniChanged);
    if (iniChanged) {
        // ToolBar reads -1 because the option marks are on after a default start.
        QCOMPARE(p.iniValue(QStringLiteral("LQ Options"), QStringLiteral("ToolBar")), QStringLiteral("-1"));
    }
}

// The central file as another letter case names it is the central file; no empty one is made beside it.
void TestLq1::centralFileInAnyCase()
{
    Program p;
    const QString folder = p.folder.centralFolder() + QLatin1Char('/');
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), folder + QStringLiteral("central.mdb"));

    Main();

    QCOMPARE(p.script.mismatches(), QString());
    QVERIFY(p.window.shown);
    QCOMPARE(gsCentralFile, folder + QStringLiteral("central.mdb"));
    // Only the lower-case file is in the folder; no CENTRAL.MDB is created beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("central.mdb") });
    QCOMPARE(usageCount(), 1);
}

// What runs that stopped half-way left is put right before anything looks at it: an unfinished
// change in a taxpayer file is rolled back, so the file is checked like any other; the program's own
// hidden files and a super-journal no journal needs go; every other file stays.
void TestLq1::startUpUndoesWhatStoppedRunsLeft()
{
    Program p;
    const QString program = p.folder.path() + QLatin1Char('/');
    const QString central = p.folder.centralFolder() + QLatin1Char('/');
    const QString client = p.folder.clientFolder() + QLatin1Char('/');
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), central + QStringLiteral("CENTRAL.MDB"));
    const QString taxpayer = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"),
                                                             client + QStringLiteral("Doe300.mdb"));
    {
        Workspace ws(QStringLiteral("Setup"));
        Database db = ws.OpenDatabase(taxpayer);
        db.Execute(SqlStatement(QStringLiteral(
            "INSERT INTO Client ([Client Name], [Client Code]) VALUES ('John Doe', 'DOE01')")));
    }
    leaveUnfinishedChange(taxpayer);
    // The program's hidden ".~lq-" temporaries in all three folders, one temporary's journal, and
    // a super-journal beside CENTRAL.MDB: all must be removed.
    const QStringList leftovers = { program + QStringLiteral(".~lq-Ab3xY9.tmp"),
                                    central + QStringLiteral(".~lq-Zz9Zz9.tmp"),
                                    central + QStringLiteral(".~lq-Zz9Zz9.tmp-journal"),
                                    central + QStringLiteral("CENTRAL.MDB-mj0A1B2C9FF"),
                                    client + QStringLiteral(".~lq-Q1w2E3.tmp"),
                                    client + QStringLiteral(".~lq-Old000.mdb.tmp") };
    // Names that look like leftovers but lack the leading dot or the program's pattern: all must
    // stay.
    const QStringList others
        = { program + QStringLiteral("notes.tmp"), central + QStringLiteral("~lq-Zz9Zz9.tmp"),
            client + QStringLiteral("Doe300.mdb.old") };
    for (const QString& path : leftovers + others) {
        // Only the super-journal ends in "9FF". Its content is a NUL-terminated path to a client
        // journal that does not exist, so no journal still needs it.
        writeFile(path,
                  path.endsWith(QLatin1String("9FF"))
                      ? QFile::encodeName(client + QStringLiteral("gone.mdb-journal")) + '\0'
                      : QByteArray("left"));
    }
    QStringList notice;
    // The rolled-back taxpayer file holds a John Doe row that the central file does not list, so
    // dlgChkFiles reports it; Ignore dismisses the dialog.
    p.script.expectModal(QStringLiteral("dlgChkFiles"), [&](QObject* dialog) {
        notice << Forms::Caption(dialog)
               << Forms::Caption(dialog->findChild<QObject*>(QStringLiteral("lblNotice")));
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("btnIgnore")), Qt::LeftButton);
        return 0;
    });

    Main();

    QCOMPARE(p.script.mismatches(), QString());
    QVERIFY(p.window.shown);
    QCOMPARE(notice.value(0), QStringLiteral("Taxpayer Record Missing..."));
    QVERIFY(notice.value(1).startsWith(QStringLiteral("The Taxpayer File for John Doe exists")));
    // No journal remains, and the Change table is empty, as it is after a rollback.
    QVERIFY(!QFileInfo::exists(taxpayer + QStringLiteral("-journal")));
    {
        Workspace ws(QStringLiteral("Check"));
        Database db = ws.OpenDatabase(taxpayer, false, true);
        QCOMPARE(db.OpenRecordset(QStringLiteral("Change"), dbOpenSnapshot).RecordCount(), 0L);
    }
    for (const QString& path : leftovers) {
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }
    for (const QString& path : others) {
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }
}

void TestLq1::startUpRemovesTheNotedOutsideTemp_data()
{
    // "held" is an open SiblingTemp for the whole test; "none" makes nothing at the path.
    QTest::addColumn<QString>("noted"); // the noted file's name in the export folder
    QTest::addColumn<QString>("kind"); // what lies under that name: file, held, fifo, link
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("forgotten");
    // Only an ordinary file under the program's pattern is removed. A held file keeps its note for
    // a later start. A foreign name, a pipe or a link is left alone, and the note is dropped.
    QTest::newRow("a temporary file a kill left") << ".~lq-Ab3xY9.tmp"
                                                  << "file" << true << true;
    QTest::newRow("already gone") << ".~lq-Ab3xY9.tmp"
                                  << "none" << false << true;
    QTest::newRow("held by a running export") << ".~lq-Ab3xY9.tmp"
                                              << "held" << false << false;
    QTest::newRow("a name not the program's") << "Schedule D.csv"
                                              << "file" << false << true;
    QTest::newRow("a pipe of that pattern") << ".~lq-Ab3xY9.tmp"
                                            << "fifo" << false << true;
    QTest::newRow("a link of that pattern") << ".~lq-Ab3xY9.tmp"
                                            << "link" << false << true;
}

// A temporary file made outside the program's folders (the Schedule D export's) was noted before it
// was made; the next start removes it when it is still the program's own, and nothing else there.
void TestLq1::startUpRemovesTheNotedOutsideTemp()
{
    QFETCH(QString, noted);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QFETCH(bool, forgotten);
    Program p;
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"),
                                    p.folder.centralFolder() + QStringLiteral("/CENTRAL.MDB"));
    QTemporaryDir exports;
    const QString path = exports.filePath(noted);
    const QString target = exports.filePath(QStringLiteral("kept.csv"));
    // A second temporary of the same pattern and the link's target must keep their content, so
    // only the noted path is ever touched.
    const QStringList others = { exports.filePath(QStringLiteral(".~lq-Zz9Zz9.tmp")), target };
    for (const QString& other : others) {
        writeFile(other, "other");
    }
    // Lives until the test returns, so start-up runs while the export still holds the file.
    std::optional<FileOps::SiblingTemp> held;
    if (kind == QLatin1String("file")) {
        writeFile(path, "export");
    } else if (kind == QLatin1String("held")) {
        held.emplace(FileOps::SiblingTemp::Exact { path });
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(target, path));
    }
    // Notes the path in the per-user store before Main, as an export does before it makes the
    // file.
    NoteOutsideTemp(path);

    Main();

    QCOMPARE(p.script.mismatches(), QString());
    QVERIFY(p.window.shown);
    // exists() follows links, and isSymLink also counts the link itself. Something is left there
    // exactly when something was made and not removed.
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(),
             kind != QLatin1String("none") && !removed);
    for (const QString& other : others) {
        QCOMPARE(readFile(other), QByteArray("other"));
    }
    // A forgotten note reads back empty; one kept still names the path.
    QCOMPARE(GetSetting(UserStore, FileOptions, QStringLiteral("Outside Temp")),
             forgotten ? QString() : path);
}

// A taxpayer file whose unfinished change cannot be rolled back here is named and left alone; the
// start goes on.
void TestLq1::startUpNamesAFileItCannotRecover()
{
    Program p;
    const QString client = p.folder.clientFolder() + QLatin1Char('/');
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"),
                                    p.folder.centralFolder() + QStringLiteral("/CENTRAL.MDB"));
    const QString taxpayer = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"),
                                                             client + QStringLiteral("Roe300.mdb"));
    QVERIFY(QDir(client).mkdir(QStringLiteral("Roe300.mdb-journal"))); // a journal SQLite cannot read
    // The file's bytes before start-up, compared afterwards to show it was left untouched.
    const QByteArray before = readFile(taxpayer);
    p.script.expectMsgBoxContaining(
        QStringLiteral("Taxpayer File not checked"),
        QStringLiteral("The file Roe300.mdb in the Taxpayer folder holds a change that was "
                       "not finished, and the change cannot be undone now: "),
        vbOKOnly + vbInformation, vbOK);

    Main();

    QCOMPARE(p.script.mismatches(), QString());
    QVERIFY(p.window.shown);
    QCOMPARE(p.script.endProcessCalls(), 0);
    QCOMPARE(readFile(taxpayer), before);
}

void TestLq1::splashWait_data()
{
    QTest::addColumn<int>("startUpMs");
    QTest::addColumn<int>("shownAfterMs");

    // The splash stays at least 2000 ms from the start time, and longer when start-up is slower. 0
    // and 1500 give 2000, 3000 gives 3000, and 61000 gives 61000.
    QTest::newRow("instant") << 0 << 2000;
    QTest::newRow("1.5 s") << 1500 << 2000;
    QTest::newRow("2 s") << 2000 << 2000;
    QTest::newRow("3 s") << 3000 << 3000;
    QTest::newRow("61 s") << 61000 << 61000;
}

void TestLq1::splashWait()
{
    QFETCH(int, startUpMs);
    QFETCH(int, shownAfterMs);

    Program p;
    p.window.startUpMs = startUpMs;
    const QDateTime started = p.script.now();

    Main();

    QCOMPARE(p.script.mismatches(), QString());
    QVERIFY(p.window.shown);
    QVERIFY(p.window.splashShown);
    // Elapsed scripted time covers both TestWindow's advance and the splash's wait, so it equals
    // the larger of startUpMs and 2000.
    QCOMPARE(started.msecsTo(p.script.now()), qint64(shownAfterMs));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("frmSplash2")));
}

void TestLq1::getINISettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("userSSF");
    QTest::addColumn<QString>("userTaxpayer");
    QTest::addColumn<QStringList>("expected"); // name=value; "<prog>" stands for the program folder

    // Defaults: every mark on, client order 1, date masks blank, export path the program folder,
    // and data folders under the program's DATA folder with a slash, also written to the store.
    QTest::newRow("no INI file, empty store") << QByteArray() << QString() << QString()
                                              << QStringList { "mnuShowToolbar=1",
                                                               "mnuShowToolTips=1",
                                                               "mnuHelpBar=1",
                                                               "mnuRecalcShares=1",
                                                               "mnuOpenOnlyPort=1",
                                                               "gbUpdateAll=0",
                                                               "gbRemove0Sec=0",
                                                               "gsBasisYE=" + NoDate,
                                                               "gbAddSchDRpt=0",
                                                               "giClientOrder=1",
                                                               "giSecOrder=0",
                                                               "giXactScope=0",
                                                               "gsXactStart=" + NoDate,
                                                               "gsXactEnd=" + NoDate,
                                                               "gsSchDFye=" + NoDate,
                                                               "gsExpPath=<prog>",
                                                               "gsSSFPath=<prog>/DATA/CENTRAL/",
                                                               "gsTaxpayerPath=<prog>/DATA/CLIENT/",
                                                               "stored SSF Path=<prog>/DATA/CENTRAL/",
                                                               "stored Taxpayer Path=<prog>/DATA/CLIENT/",
                                                               "gsCentralTemplate=LQ_CENT.MDB",
                                                               "gsClientTemplate=LQ_CLNT.MDB",
                                                               "gsReportTemplate=LQ_REPRT.MDB",
                                                               "gsCentralName=CENTRAL.MDB",
                                                               "gsReportFile=REPORT.MDB" };
    // The shutdown writes numbers with a leading space and quotes around them, such as " 0". These
    // still read as numbers, and -1 or 1 read as on.
    QTest::newRow("the forms the shutdown writes")
        << QByteArray("[LQ Options]\nToolBar=\" 0\"\nToolTips=\" 0\"\nHelpBar=\" 0\"\nRecalc Shares=-1\n"
                      "OpenOnlyPort=\" 0\"\n[LQ Update Options]\nUpdate All=\" 1\"\n[Prefs]\n"
                      "Basis YE=12/31/2005\nRemove 0 Sec=-1\nAdd Sch D Rpt=-1\nClient order=\" 2\"\n"
                      "Sec order=\" 1\"\nXact Scope=\" 2\"\nXact Start=01/01/2005\nXact End=12/31/2005\n"
                      "Sch D fye=\"  /  /    \"\nExp Path=/home/u/export\n")
        << QString() << QString()
        << QStringList { "mnuShowToolbar=0",        "mnuShowToolTips=0",    "mnuHelpBar=0",
                         "mnuRecalcShares=1",       "mnuOpenOnlyPort=0",    "gbUpdateAll=1",
                         "gbRemove0Sec=1",          "gsBasisYE=12/31/2005", "gbAddSchDRpt=1",
                         "giClientOrder=2",         "giSecOrder=1",         "giXactScope=2",
                         "gsXactStart=01/01/2005",  "gsXactEnd=12/31/2005", "gsSchDFye=" + NoDate,
                         "gsExpPath=/home/u/export" };
    QTest::newRow("any value but 0 is yes")
        << QByteArray("[LQ Options]\nToolBar=5\nToolTips=-7\n[Prefs]\nRemove 0 Sec=2\n") << QString()
        << QString() << QStringList { "mnuShowToolbar=1", "mnuShowToolTips=1", "gbRemove0Sec=1" };
    // Choices outside the accepted ones fall back to client order 1, security order 0 and scope 0.
    QTest::newRow("choices out of range take their defaults")
        << QByteArray("[Prefs]\nClient order=70000\nSec order=-1\nXact Scope=3\n") << QString() << QString()
        << QStringList { "giClientOrder=1", "giSecOrder=0", "giXactScope=0" };
    QTest::newRow("numbers beyond 32 bits and words take their defaults")
        << QByteArray("[Prefs]\nClient order=99999999999\nSec order=one\nXact Scope=\n") << QString()
        << QString() << QStringList { "giClientOrder=1", "giSecOrder=0", "giXactScope=0" };
    // Per-user folders win over the INI's, and "/user/central" is both used and stored back as
    // "/user/central/".
    QTest::newRow("per-user folders win and get their slash")
        << QByteArray("[File Options]\nSSF Path=/ini/central/\nTaxpayer Path=/ini/client/\n")
        << QStringLiteral("/user/central") << QStringLiteral("/user/client/")
        << QStringList { "gsSSFPath=/user/central/", "gsTaxpayerPath=/user/client/",
                         "stored SSF Path=/user/central/", "stored Taxpayer Path=/user/client/" };
    QTest::newRow("INI folders without slash")
        << QByteArray("[File Options]\nSSF Path=/ini/my central\nTaxpayer Path=/ini/client\n") << QString()
        << QString()
        << QStringList { "gsSSFPath=/ini/my central/", "gsTaxpayerPath=/ini/client/",
                         "stored SSF Path=/ini/my central/", "stored Taxpayer Path=/ini/client/" };
    // Empty or blank folder texts, including a per-user single space, fall back to the default
    // folders.
    QTest::newRow("empty folder texts take the defaults")
        << QByteArray("[File Options]\nSSF Path=\nTaxpayer Path=\"   \"\n") << QString()
        << QStringLiteral(" ")
        << QStringList { "gsSSFPath=<prog>/DATA/CENTRAL/", "gsTaxpayerPath=<prog>/DATA/CLIENT/",
                         "stored Taxpayer Path=<prog>/DATA/CLIENT/" };
}

void TestLq1::getINISettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, userSSF);
    QFETCH(QString, userTaxpayer);
    QFETCH(QStringList, expected);

    Program p;
    // Rows without an INI use a null QByteArray, which is told apart from an empty one here.
    if (!ini.isNull()) {
        writeFile(p.ini(), ini);
    }
    if (!userSSF.isEmpty()) {
        SaveSetting(UserStore, FileOptions, QStringLiteral("SSF Path"), userSSF);
    }
    if (!userTaxpayer.isEmpty()) {
        SaveSetting(UserStore, FileOptions, QStringLiteral("Taxpayer Path"), userTaxpayer);
    }
    // GetINISettings reads through goSettings, so the components must exist first.
    p.makeComponents();

    GetINISettings(gsINIFile);

    QCOMPARE(p.script.mismatches(), QString());
    QCOMPARE(p.script.endProcessCalls(), 0);
    const auto yes = [](bool b) {
        return QString::number(b ? 1 : 0);
    };
    QHash<QString, QString> actual {
        { "gbUpdateAll", yes(gbUpdateAll) },
        { "gbRemove0Sec", yes(gbRemove0Sec) },
        { "gsBasisYE", gsBasisYE },
        { "gbAddSchDRpt", yes(gbAddSchDRpt) },
        { "giClientOrder", QString::number(giClientOrder) },
        { "giSecOrder", QString::number(giSecOrder) },
        { "giXactScope", QString::number(giXactScope) },
        { "gsXactStart", gsXactStart },
        { "gsXactEnd", gsXactEnd },
        { "gsSchDFye", gsSchDFye },
        { "gsExpPath", gsExpPath },
        { "gsSSFPath", gsSSFPath },
        { "gsTaxpayerPath", gsTaxpayerPath },
        { "stored SSF Path", GetSetting(UserStore, FileOptions, QStringLiteral("SSF Path")) },
        { "stored Taxpayer Path", GetSetting(UserStore, FileOptions, QStringLiteral("Taxpayer Path")) },
        { "gsCentralTemplate", gsCentralTemplate },
        { "gsClientTemplate", gsClientTemplate },
        { "gsReportTemplate", gsReportTemplate },
        { "gsCentralName", gsCentralName },
        { "gsReportFile", gsReportFile },
    };
    for (const QString& item : OptionItems) {
        actual.insert(item, yes(p.window.OptionMark(item)));
    }
    // Compared as "name=value", so a failure shows the name and both values. Names a row leaves
    // out are not checked.
    for (QString pair : expected) {
        pair.replace(QStringLiteral("<prog>"), p.folder.path());
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString name = pair.left(eq);
        QVERIFY2(actual.contains(name), qPrintable(name));
        QCOMPARE(name + QLatin1Char('=') + actual.value(name), pair);
    }
}

void TestLq1::getUniqueReportName_data()
{
    QTest::addColumn<int>("second");
    // "~LQ3017.LDB" and "~LQ3017.MDB-journal" also take ~LQ3017.MDB.
    QTest::addColumn<QStringList>("taken"); // "name/": a folder; "@name": a link to nowhere
    QTest::addColumn<QString>("expected"); // empty: every name is taken

    // The name is ~LQ30 plus a two-digit number. The search starts at the clock's second and steps
    // up, wrapping after 59: with 58 and 59 taken from second 58 it returns ~LQ3000.MDB. From
    // second 0 with 3000 taken it returns 3001, even though 3002 is also taken.
    QTest::newRow("free") << 0 << QStringList() << QStringLiteral("~LQ3000.MDB");
    QTest::newRow("file of an earlier run")
        << 0 << QStringList { "~LQ3000.MDB", "~LQ3002.MDB" } << QStringLiteral("~LQ3001.MDB");
    QTest::newRow("lock file left") << 17 << QStringList { "~LQ3017.LDB" } << QStringLiteral("~LQ3018.MDB");
    QTest::newRow("journal left") << 17 << QStringList { "~LQ3017.MDB-journal" }
                                  << QStringLiteral("~LQ3018.MDB");
    QTest::newRow("folder in the way")
        << 0 << QStringList { "~LQ3000.MDB/" } << QStringLiteral("~LQ3001.MDB");
    QTest::newRow("link in the way") << 0 << QStringList { "@~LQ3000.MDB" } << QStringLiteral("~LQ3001.MDB");
    QTest::newRow("past the 59th second")
        << 58 << QStringList { "~LQ3058.MDB", "~LQ3059.MDB" } << QStringLiteral("~LQ3000.MDB");
    // All sixty names taken: no name, a critical box giving the range, and one end of the process.
    QStringList all;
    for (int s = 0; s < 60; ++s) {
        all << QStringLiteral("~LQ30%1.MDB").arg(s, 2, 10, QLatin1Char('0'));
    }
    QTest::newRow("all sixty taken") << 42 << all << QString();
}

void TestLq1::getUniqueReportName()
{
    QFETCH(int, second);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);

    Program p;
    p.makeComponents();
    p.script.setNow(QDateTime(QDate(2006, 7, 31), QTime(9, 30, second)));
    // Target of the dangling link. It must not be created by a write through the link.
    const QString nowhere = p.temp.filePath(QStringLiteral("nowhere"));
    for (const QString& name : taken) {
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(p.temp.path()).mkdir(name.chopped(1)));
        } else if (name.startsWith(QLatin1Char('@'))) {
            QVERIFY(QFile::link(nowhere, p.tempFile(name.mid(1))));
        } else {
            writeFile(p.tempFile(name), "taken");
        }
    }
    if (expected.isEmpty()) {
        p.script.expectMsgBoxContaining(
            QStringLiteral("Warning!"),
            QStringLiteral("Every scratch report file name from %1 to %2 is taken.")
                .arg(p.tempFile(QStringLiteral("~LQ3000.MDB")), p.tempFile(QStringLiteral("~LQ3059.MDB"))),
            vbCritical, vbOK);
    }

    const QString name = GetUniqueReportName();

    QCOMPARE(p.script.mismatches(), QString());
    QCOMPARE(gsTempPath, p.temp.path() + QLatin1Char('/'));
    QCOMPARE(name, expected.isEmpty() ? QString() : p.tempFile(expected));
    QCOMPARE(p.script.endProcessCalls(), expected.isEmpty() ? 1 : 0);
    if (!expected.isEmpty()) {
        // The chosen name is made at once as an empty regular file, which reserves it.
        QVERIFY(QFileInfo(name).isFile());
        QCOMPARE(QFileInfo(name).size(), 0);
    }
    QVERIFY(!QFileInfo::exists(nowhere));
    for (const QString& other : taken) {
        if (!other.endsWith(QLatin1Char('/')) && !other.startsWith(QLatin1Char('@'))) {
            QCOMPARE(readFile(p.tempFile(other)), QByteArray("taken"));
        }
    }
    // QDir::System also counts links that lead nowhere. Exactly one entry is added and none
    // removed.
    QCOMPARE(QDir(p.temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
             taken.size() + (expected.isEmpty() ? 0 : 1));
}

void TestLq1::exitProgram_data()
{
    QTest::addColumn<bool>("marksOn");
    QTest::addColumn<bool>("choicesMade");
    // "Prefs/Client order= 2" means key "Client order" in section Prefs with value " 2".
    QTest::addColumn<QStringList>("written"); // section/key=value; "<prog>" stands for the program folder

    // Marks on are written as -1 and numbers with a leading space. The hand-written Update All and
    // SSF Path entries stay, even though the store holds another SSF Path.
    QTest::newRow("as started") << true << false
                                << QStringList { "LQ Options/HelpBar=-1",
                                                 "LQ Options/OpenOnlyPort=-1",
                                                 "LQ Options/ToolBar=-1",
                                                 "LQ Options/ToolTips=-1",
                                                 "LQ Options/Recalc Shares=-1",
                                                 "Prefs/Basis YE=" + NoDate,
                                                 "Prefs/Remove 0 Sec= 0",
                                                 "Prefs/Add Sch D Rpt= 0",
                                                 "Prefs/Client order= 1",
                                                 "Prefs/Sec order= 0",
                                                 "Prefs/Xact Scope= 0",
                                                 "Prefs/Xact Start=" + NoDate,
                                                 "Prefs/Xact End=" + NoDate,
                                                 "Prefs/Sch D fye=" + NoDate,
                                                 "Prefs/Exp Path=<prog>",
                                                 "LQ Update Options/Update All=1",
                                                 "File Options/SSF Path=/by/hand/" };
    QTest::newRow("marks off, report choices made") << false << true
                                                    << QStringList { "LQ Options/HelpBar= 0",
                                                                     "LQ Options/OpenOnlyPort= 0",
                                                                     "LQ Options/ToolBar= 0",
                                                                     "LQ Options/ToolTips= 0",
                                                                     "LQ Options/Recalc Shares= 0",
                                                                     "Prefs/Basis YE=12/31/2005",
                                                                     "Prefs/Remove 0 Sec=-1",
                                                                     "Prefs/Add Sch D Rpt=-1",
                                                                     "Prefs/Client order= 2",
                                                                     "Prefs/Sec order= 1",
                                                                     "Prefs/Xact Scope= 2",
                                                                     "Prefs/Xact Start=01/01/2005",
                                                                     "Prefs/Xact End=12/31/2005",
                                                                     "Prefs/Sch D fye=12/31/2005",
                                                                     "Prefs/Exp Path=/home/u/tax export",
                                                                     "LQ Update Options/Update All=1" };
}

void TestLq1::exitProgram()
{
    QFETCH(bool, marksOn);
    QFETCH(bool, choicesMade);
    QFETCH(QStringList, written);

    Program p;
    // Sections the program only reads, and a user's comment: all of them stay as they are.
    writeFile(p.ini(),
              "; kept by hand\n[LQ Update Options]\nUpdate All=1\n[File Options]\nSSF Path=/by/hand/\n");
    // The store names the existing central folder, so Main starts without the dialog.
    SaveSetting(UserStore, FileOptions, QStringLiteral("SSF Path"), p.folder.centralFolder());
    Main();
    QVERIFY(p.window.shown);
    const QString scratch = gsReportFile;
    QVERIFY(QFileInfo(scratch).isFile());
    // A lock file and a journal are put beside the scratch, so shutdown is seen removing all three
    // files.
    writeFile(scratch.chopped(4) + QStringLiteral(".LDB"), "lock");
    writeFile(scratch + QStringLiteral("-journal"), "journal");
    // A second handle taken before shutdown, which must also report closed afterwards.
    const Database central = gdbCentral;

    for (const QString& item : OptionItems) {
        p.window.SetOptionMark(item, marksOn);
    }
    if (choicesMade) {
        gbRemove0Sec = gbAddSchDRpt = true;
        giClientOrder = 2;
        giSecOrder = 1;
        giXactScope = 2;
        gsBasisYE = gsXactEnd = gsSchDFye = QStringLiteral("12/31/2005");
        gsXactStart = QStringLiteral("01/01/2005");
        gsExpPath = QStringLiteral("/home/u/tax export");
    }
    // A lambda without captures can reach only a static. It is reset for each row.
    static int listsErased;
    listsErased = 0;
    RegisterRunListEraser([] { ++listsErased; });
    // Shutdown shows the hourglass on the way and leaves the pointer as it found it.
    p.script.setMousePointer(MousePointer::Arrow);

    ExitProgram();

    QCOMPARE(p.script.mismatches(), QString());
    QCOMPARE(p.script.endProcessCalls(), 1);
    QCOMPARE(p.script.mousePointer(), MousePointer::Arrow);
    QVERIFY(p.script.pointerChanges().contains(MousePointer::Hourglass));
    for (QString entry : written) {
        entry.replace(QStringLiteral("<prog>"), p.folder.path());
        const qsizetype slash = entry.indexOf(QLatin1Char('/'));
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Rebuilds "section/key=" plus the value read back, and compares it with the whole entry.
        QCOMPARE(entry.left(eq + 1) + p.iniValue(entry.left(slash), entry.mid(slash + 1, eq - slash - 1)),
                 entry);
    }
    // The user's comment line is still the first line of the file.
    QVERIFY(readFile(p.ini()).startsWith("; kept by hand\n"));
    QVERIFY(!QFileInfo::exists(scratch));
    QVERIFY(!QFileInfo::exists(scratch.chopped(4) + QStringLiteral(".LDB")));
    QVERIFY(!QFileInfo::exists(scratch + QStringLiteral("-journal")));
    QVERIFY(QFileInfo::exists(p.folder.centralFolder() + QStringLiteral("/CENTRAL.MDB")));
    QVERIFY(!central.isOpen());
    QVERIFY(!gdbCentral.isOpen());
    // gwsMain may be null after shutdown. If it is not, it must no longer hold the central file.
    QVERIFY(!gwsMain || !gwsMain->isFileOpen(p.folder.centralFolder() + QStringLiteral("/CENTRAL.MDB")));
    QCOMPARE(listsErased, 1);
    QVERIFY(!QFileInfo::exists(p.log()));
}

// Closing down with a taxpayer file open closes it, as Close Taxpayer File does: nothing holds the
// file afterwards, and it keeps its records.
void TestLq1::exitProgramWithTaxpayerOpen()
{
    Program p;
    SaveSetting(UserStore, FileOptions, QStringLiteral("SSF Path"), p.folder.centralFolder());
    Main();
    QVERIFY(p.window.shown);
    const QString file = gsTaxpayerPath + QStringLiteral("doe.mdb");
    // The taxpayer needs a row in both the central file and its own file for OpenClient to
    // succeed.
    TaxpayerFiles::addCentralRow(QStringLiteral("DOE01"), QStringLiteral("John Doe"),
                                 QStringLiteral("Doe, John"), QStringLiteral("doe.mdb"));
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), file);
    TaxpayerFiles::addClientRow(file, QStringLiteral("DOE01"), QStringLiteral("John Doe"),
                                QStringLiteral("Doe, John"), QDate(2005, 12, 31));
    QVERIFY(OpenClient(QStringLiteral("DOE01")));
    QVERIFY(gdbClient.isOpen());
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);

    ExitProgram();

    QCOMPARE(p.script.mismatches(), QString());
    QCOMPARE(p.script.endProcessCalls(), 1);
    QVERIFY(!gdbClient.isOpen());
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
    QVERIFY(!DBEngine::FileInUse(file));
    Workspace ws(QStringLiteral("Check"));
    // Reopened afterwards: the file is free and still holds its one Client row.
    Database db = ws.OpenDatabase(file, true, true);
    QCOMPARE(db.OpenRecordset(QStringLiteral("Client"), dbOpenSnapshot).RecordCount(), 1L);
}

void TestLq1::stateRefusesAnUnknownCode_data()
{
    // 5, -1 and one past STATE_QUERY.
    QTest::addColumn<int>("code");
    QTest::newRow("5, past the last state") << 5;
    QTest::newRow("-1") << -1;
    QTest::newRow("one off the query code") << int(STATE_QUERY) + 1;
}

// A code that is neither a state nor the query is refused with a message; the state stays, and so
// does the window.
void TestLq1::stateRefusesAnUnknownCode()
{
    QFETCH(int, code);
    // State needs only the globals, the seam and a window, not a program folder.
    ProgramGlobals globals;
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    FakeMainWindow window;
    // Starts in CLIENTOPEN, so an unchanged state is recognisable after the refusal.
    QCOMPARE(State(CLIENTOPEN), CLIENTOPEN);
    const QHash<QString, bool> visible = window.visible;
    const QHash<QString, bool> enabled = window.enabled;
    script.expectMsgBox(QStringLiteral("Incorrect Usage!"),
                        QStringLiteral("Incorrect usage of function State"), vbOKOnly + vbExclamation, vbOK);

    // The refused code returns the current state, after the Incorrect Usage box.
    QCOMPARE(State(std::int16_t(code)), CLIENTOPEN);
    QCOMPARE(script.mismatches(), QString());
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    QCOMPARE(window.visible, visible);
    QCOMPARE(window.enabled, enabled);
    QCOMPARE(script.mousePointer(), MousePointer::Default);
}

QTEST_MAIN(TestLq1)
#include "test_lq1.moc"
