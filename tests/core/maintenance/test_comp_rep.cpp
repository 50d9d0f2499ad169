#include "core/datafiles/repairrules.h"
#include "core/maintenance/comp_rep.h"
#include "maintenance.h"
#include "platform/db/lqerror.h"
#include "platform/db/templatebuilder.h"
#include "support/startupfolder.h"

#include "core/maintenance/dlgcompressrepairform.h"
#include "core/maintenance/dlgcr_reportform.h"
#include "core/shell/frmsplash2form.h"
#include "support/standinform.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>

#include <cstdio>

namespace Options = dlgCompressRepairForm;
namespace Report = dlgCR_ReportForm;

namespace {

enum Scenario
{
    CentralOnly,
    CentralHeldElsewhere,
    AllOneMissingOneHeld,
    OpenTaxpayer,
    RepairOpenTaxpayer,
    NoneChosen,
    RepairCentralAndAll,
};

struct RunReport
{
    QString caption;
    bool closeDuringRun = true;
    bool closeAfterRun = false;
    QStringList rows[2]; // target, status, time
    QString notes;
};

// The choices of the option dialog: the central file, and 0 no, 1 all or 2 one taxpayer file, the
// one at the given row of the list.
struct Choice
{
    bool central = false;
    int taxpayers = 0;
    int pickRow = -1;
};

// What the user does in the option dialog: the choices, then the list's row picked.
void choose(const Choice& choice)
{
    Forms::SetChecked(Options::chkSecFile, choice.central);
    Forms::SetValue(Options::CSoptClientFiles, choice.taxpayers);
    if (choice.pickRow >= 0) {
        QObject* list = Forms::Find(Options::SScboClientFile);
        const QStringList row = list->property("Rows").toList().value(choice.pickRow).toStringList();
        list->setProperty("SelectedRow", row);
        list->setProperty("text", row.value(0));
        Forms::SetValue(Options::CSoptClientFiles, 2);
    }
}

// Runs Compress or Repair through both dialogs, as their buttons and the progress dialog's timer
// do, and returns what the progress dialog showed at the end. expectAtRun queues what the run asks.
RunReport runDialogs(Maintenance& m, bool compress, const Choice& choice,
                     const std::function<void()>& expectAtRun = {})
{
    RunReport report;
    m.script.expectModal(QStringLiteral("dlgCompressRepair"), [&](QObject*) {
        choose(choice);
        compress ? Button_Compress() : Button_Repair();
        return 0;
    });
    m.script.expectModal(QStringLiteral("dlgCR_Report"), [&](QObject*) {
        report.closeDuringRun = Forms::Property(Report::btnClose, "visible").toBool();
        if (expectAtRun) {
            expectAtRun();
        }
        StartCompressRepair();
        report.closeAfterRun = Forms::Property(Report::btnClose, "visible").toBool();
        report.caption = Forms::Caption(Report::form);
        for (int row = 0; row < 2; ++row) {
            for (const Forms::Label& panel : { Report::pnlTarget, Report::pnlStatus, Report::pnlTime }) {
                report.rows[row] << Forms::Caption(panel[row]);
            }
        }
        report.notes = Forms::Caption(Report::CSlblNotes);
        return 1;
    });
    compress ? ShowCompress() : ShowRepair();
    return report;
}

// A file's bytes and rows before a run, to compare after it.
struct Snapshot
{
    explicit Snapshot(const QString& path)
        : bytes(bytesOf(path))
        , rows(rowsOf(path))
    {
    }
    QByteArray bytes;
    QStringList rows;
};

bool failingReplace(const QString&, const QString&)
{
    return false;
}

struct StartUp : StartUpFolder
{
    FakeMainWindow window;
};

QStringList changeRows(const QString& path)
{
    return rowsOf(path).filter(QRegularExpression(QStringLiteral("^Change: ")));
}

// Why a file in use was not done, as the notes say it of the file at path.
QString inUse(const char* path, const char* verb)
{
    return QStringLiteral(
               "Permission denied: the file %1 is in use. Close it first, in this program or in the "
               "other program that has it open, then %2 it again.")
        .arg(QLatin1String(path), QLatin1String(verb));
}

QStringList tableRows(const QString& path, const QString& table)
{
    return rowsOf(path).filter(QRegularExpression(QStringLiteral("^") + table + QStringLiteral(": ")));
}

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestCompRep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void run_data();
    void run();
    void twiceWithinOneMinute();
    void repairDamaged_data();
    void repairDamaged();
    void stepFails_data();
    void stepFails();
    void noDatabase_data();
    void noDatabase();
    void headerFaults_data();
    void headerFaults();
    void heldFileReplaced_data();
    void heldFileReplaced();
    void repairTellsWhatWasLost_data();
    void repairTellsWhatWasLost();
    void repairTellsEachFileOfTheRun();
    void repairReadsRowsThePageHides_data();
    void repairReadsRowsThePageHides();
    void repairKeepsCounters();
    void repairAgainKeepsOneCopy();
    void startUpRepair_data();
    void startUpRepair();
};

void TestCompRep::initTestCase()
{
    for (std::span<const Forms::ControlName> form :
         { std::span<const Forms::ControlName>(Options::controls),
           std::span<const Forms::ControlName>(Report::controls),
           std::span<const Forms::ControlName>(frmSplash2Form::controls) }) {
        registerStandInForm(form);
    }
}

void TestCompRep::init()
{
    failOnQtWarnings();
}

void TestCompRep::run_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QStringList>("row0"); // target, status, time
    QTest::addColumn<QStringList>("row1");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>("helpBar"); // the progress texts, in order

    const QStringList idle = { QString(), QString(), QString() };
    QTest::newRow("central only") << CentralOnly << true
                                  << QStringList { "Security Symbols File", "Finished", "00:01:05" } << idle
                                  << QString() << QStringList { "Compressing Security Symbols File" };
    QTest::newRow("central, held by another program: not done, opened again")
        << CentralHeldElsewhere << true << QStringList { "Security Symbols File", "Not Done", "00:01:05" }
        << idle
        << QStringLiteral("Securites Symbol File was not completed: %1\r\n")
               .arg(inUse("%central%", "compress"))
        << QStringList { "Compressing Security Symbols File" };
    QTest::newRow("all taxpayers, one missing, one held by another program")
        << AllOneMissingOneHeld << true << idle
        << QStringList { "All Taxpayer Files", "Not Done", "00:03:15" }
        << QStringLiteral("Baker, Ann was not completed: File not found\r\n"
                          "Cole & Sons was not completed: %1\r\n")
               .arg(inUse("%cole%", "compress"))
        << QStringList { "Compressing Able, Tom", "Compressing Baker, Ann", "Compressing Cole & Sons" };
    QTest::newRow("the open taxpayer, compress")
        << OpenTaxpayer << true << idle << QStringList { "Cole & Sons", "Not Done", "00:01:05" }
        << QStringLiteral("Cole & Sons was not completed: %1\r\n").arg(inUse("%cole%", "compress"))
        << QStringList { "Compressing Cole & Sons" };
    QTest::newRow("the open taxpayer, repair")
        << RepairOpenTaxpayer << false << idle << QStringList { "Cole & Sons", "Not Done", "00:01:05" }
        << QStringLiteral("Cole & Sons was not completed: %1\r\n").arg(inUse("%cole%", "repair"))
        << QStringList { "Repairing Cole & Sons" };
    QTest::newRow("none chosen") << NoneChosen << true << idle << idle << QString() << QStringList();
    QTest::newRow("repair central and all")
        << RepairCentralAndAll << false << QStringList { "Security Symbols File", "Finished", "00:01:05" }
        << QStringList { "All Taxpayer Files", "Finished", "00:02:10" } << QString()
        << QStringList { "Repairing Security Symbols File", "Repairing Able, Tom", "Repairing Cole & Sons" };
}

void TestCompRep::run()
{
    QFETCH(Scenario, scenario);
    QFETCH(bool, compress);
    QFETCH(QStringList, row0);
    QFETCH(QStringList, row1);
    QFETCH(QString, notes);
    QFETCH(QStringList, helpBar);

    Maintenance m;
    const QString able = m.taxpayerFile(QStringLiteral("ABLE0101.mdb"));
    const QString baker = m.taxpayerFile(QStringLiteral("BAKE0202.mdb"));
    const QString cole = m.taxpayerFile(QStringLiteral("COLE0303.mdb"));
    m.addTaxpayer(QStringLiteral("Able, Tom"), QStringLiteral("A1"), QStringLiteral("ABLE0101.mdb"));
    if (scenario == AllOneMissingOneHeld) {
        m.addTaxpayer(QStringLiteral("Baker, Ann"), QStringLiteral("B1"), QStringLiteral("BAKE0202.mdb"),
                      false);
    }
    m.addTaxpayer(QStringLiteral("Cole & Sons"), QStringLiteral("C1"), QStringLiteral("COLE0303.mdb"));
    // Securities added and half removed again, so that compressing the central file gives room back.
    for (int i = 0; i < 300; ++i) {
        AddSecToCDB(QStringLiteral("Fund %1").arg(i), QStringLiteral("F%1").arg(i),
                    QStringLiteral("NO CUSIP"));
    }
    gdbCentral.Execute(
        SqlStatement(QStringLiteral("DELETE FROM [Securities] WHERE [Sec Symbol] LIKE 'F1%'")));

    Workspace otherProgram(QStringLiteral("Other"));
    Database held;
    Choice choice;
    switch (scenario) {
    case CentralOnly:
        choice.central = true;
        break;
    case CentralHeldElsewhere:
        held = otherProgram.OpenDatabase(gsCentralFile);
        choice.central = true;
        break;
    case AllOneMissingOneHeld:
        held = otherProgram.OpenDatabase(cole);
        choice.taxpayers = 1;
        break;
    case OpenTaxpayer:
    case RepairOpenTaxpayer:
        gdbClient = gwsMain->OpenDatabase(cole);
        choice.pickRow = 1; // the list is in sort order: Able, Cole
        break;
    case NoneChosen:
        break;
    case RepairCentralAndAll:
        choice.central = true;
        choice.taxpayers = 1;
        break;
    }
    const Snapshot central(gsCentralFile), ableBefore(able), coleBefore(cole);

    RunReport report;
    if (scenario == NoneChosen) {
        // Nothing chosen: told so, the option dialog stays for another choice, then Cancel.
        m.script.expectModal(QStringLiteral("dlgCompressRepair"), [&](QObject* dialog) {
            m.script.expectMsgBox(
                QStringLiteral("No files selected"),
                QStringLiteral("You have not selected any files to be compressed. First, select "
                               "the files to be compressed, then click on 'Compress'"),
                vbOKOnly + vbInformation, vbOK);
            Forms::SetVisible(dialog, true);
            Button_Compress();
            return Forms::Property(dialog, "visible").toBool() ? 0 : -1;
        });
        ShowCompress();
        QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgCR_Report")));
    } else {
        report = runDialogs(m, compress, choice);
        QVERIFY(!report.closeDuringRun);
        QVERIFY(report.closeAfterRun);
        QCOMPARE(report.caption,
                 compress ? QStringLiteral("Compressing Files...") : QStringLiteral("Repairing Files..."));
        QCOMPARE(report.rows[0], row0);
        QCOMPARE(report.rows[1], row1);
        // The program's own reason for a file in use, with the file's path.
        QCOMPARE(report.notes,
                 QString(notes)
                     .replace(QLatin1String("%central%"), gsCentralFile)
                     .replace(QLatin1String("%cole%"), cole));
    }
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(m.script.endProcessCalls(), 0);
    const QStringList progress
        = m.window.helpBar.filter(QRegularExpression(QStringLiteral("^(Compressing|Repairing) ")));
    QCOMPARE(progress, helpBar);
    QCOMPARE(m.script.beeps(), row0.at(0).isEmpty() ? 0 : 1);
    QCOMPARE(m.script.mousePointer(), MousePointer::Default);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgCompressRepair")));

    // The central file is open again after its own work, and every file holds what it held.
    QVERIFY(gdbCentral.isOpen());
    QCOMPARE(rowsOf(gsCentralFile), central.rows);
    QCOMPARE(rowsOf(able), ableBefore.rows);
    QCOMPARE(rowsOf(cole), coleBefore.rows);

    const QString centralBackup = gsSSFPath + QStringLiteral("CENTRAL.bak");
    const bool centralDone = row0.at(1) == QLatin1String("Finished");
    QCOMPARE(QFileInfo::exists(centralBackup), centralDone);
    if (centralDone) {
        QCOMPARE(bytesOf(centralBackup), central.bytes);
        if (compress) {
            QVERIFY(QFileInfo(gsCentralFile).size() < central.bytes.size());
        }
    }
    const bool ableDone = scenario == AllOneMissingOneHeld || scenario == RepairCentralAndAll;
    QCOMPARE(QFileInfo::exists(m.taxpayerFile(QStringLiteral("ABLE0101.bak"))), ableDone);
    if (ableDone && compress) {
        QVERIFY(QFileInfo(able).size() < ableBefore.bytes.size());
    }
    const bool coleRefused
        = scenario == AllOneMissingOneHeld || scenario == OpenTaxpayer || scenario == RepairOpenTaxpayer;
    if (coleRefused || scenario == NoneChosen || scenario == CentralOnly) {
        // A file in use is neither copied nor touched.
        QCOMPARE(bytesOf(cole), coleBefore.bytes);
        QVERIFY(!QFileInfo::exists(m.taxpayerFile(QStringLiteral("COLE0303.bak"))));
    }
    if (gdbClient.isOpen()) {
        QCOMPARE(gdbClient.OpenRecordset(QStringLiteral("Change"), dbOpenSnapshot).RecordCount(), 200L);
    }
    // No temporary file is left beside the data files.
    for (const QString& name : namesIn(gsTaxpayerPath) + namesIn(gsSSFPath)) {
        QVERIFY2(name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)
                     || name.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive),
                 qPrintable(name));
    }
}

// The same run twice in one minute of the clock: each compacts through a file of its own.
void TestCompRep::twiceWithinOneMinute()
{
    Maintenance m;
    m.addTaxpayer(QStringLiteral("Able, Tom"), QStringLiteral("A1"), QStringLiteral("ABLE0101.mdb"));
    const QStringList rows = rowsOf(m.taxpayerFile(QStringLiteral("ABLE0101.mdb")));
    for (int run = 0; run < 2; ++run) {
        m.script.setNow(QDateTime(QDate(2006, 7, 31), QTime(10, 7, 10 + run)));
        const RunReport report = runDialogs(m, true, Choice { true, 1, -1 });
        QCOMPARE(report.rows[0].value(1), QStringLiteral("Finished"));
        QCOMPARE(report.rows[1].value(1), QStringLiteral("Finished"));
        QCOMPARE(report.notes, QString());
    }
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(rowsOf(m.taxpayerFile(QStringLiteral("ABLE0101.mdb"))), rows);
    QCOMPARE(namesIn(gsSSFPath), (QStringList { "CENTRAL.MDB", "CENTRAL.bak" }));
    QCOMPARE(namesIn(gsTaxpayerPath), (QStringList { "ABLE0101.bak", "ABLE0101.mdb" }));
}

void TestCompRep::repairDamaged_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("minRecovered"); // of the 600 change rows
    QTest::addColumn<int>("maxRecovered");

    // One page holds some 16 rows; the last 8 pages hold rows and index entries.
    QTest::newRow("a page of garbage") << "page" << 0 << 580 << 599;
    QTest::newRow("the last pages cut off") << "truncated" << 0 << 500 << 599;
    QTest::newRow("no database at all") << "header" << int(Err::CannotRepair) << 0 << 0;
}

// What repair brings back of a file damaged on purpose: the whole schema and every row still readable.
void TestCompRep::repairDamaged()
{
    QFETCH(QString, damage);
    QFETCH(int, result);
    QFETCH(int, minRecovered);
    QFETCH(int, maxRecovered);

    Maintenance m;
    const QString path = m.taxpayerFile(QStringLiteral("ABLE0101.mdb"));
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), path);
    Maintenance::fillWithChanges(path, 1200); // 600 rows stay, over many pages
    const QStringList versionRow = rowsOf(path).filter(QStringLiteral("Version: "));
    const QStringList changesBefore = changeRows(path);
    QCOMPARE(changesBefore.size(), 600);
    const qint64 size = QFileInfo(path).size();
    constexpr qint64 page = 4096;
    QCOMPARE(size % page, 0);
    if (damage == QLatin1String("page")) {
        overwriteBytes(path, (size / page / 2) * page, QByteArray(int(page), '\xA5'));
    } else if (damage == QLatin1String("truncated")) {
        truncateFile(path, size - 8 * page);
    } else {
        overwriteBytes(path, 0, QByteArray(100, 'x'));
    }
    const QByteArray damaged = bytesOf(path);

    QCOMPARE(int(RepairFile(path)), result);
    QCOMPARE(m.script.mismatches(), QString());
    // A damaged file never becomes the backup, which may be the last sound copy: it is kept under a
    // name of its own. A file that cannot be repaired is left as it was, and no copy is made of it.
    QVERIFY(!QFileInfo::exists(m.taxpayerFile(QStringLiteral("ABLE0101.bak"))));
    const QString kept = m.taxpayerFile(QStringLiteral("ABLE0101 damaged 2006-07-31.bak"));
    if (result != 0) {
        QCOMPARE(bytesOf(path), damaged);
        QCOMPARE(namesIn(gsTaxpayerPath), QStringList { "ABLE0101.mdb" });
        return;
    }
    QCOMPARE(bytesOf(kept), damaged);
    // The repaired file opens, checks whole, keeps its version and gives back the rows that could be
    // read, each as it was.
    const QStringList changes = changeRows(path);
    QVERIFY2(changes.size() >= minRecovered && changes.size() <= maxRecovered,
             qPrintable(QString::number(changes.size())));
    for (const QString& row : changes) {
        QVERIFY2(changesBefore.contains(row), qPrintable(row));
    }
    QCOMPARE(rowsOf(path).filter(QStringLiteral("Version: ")), versionRow);
    {
        Workspace ws(QStringLiteral("Check"));
        Database db = ws.OpenDatabase(path);
        Recordset check = db.OpenRecordset(
            SqlStatement(QStringLiteral("SELECT quick_check FROM pragma_quick_check")), dbOpenSnapshot);
        QCOMPARE(check.Fields(0).toString(), QStringLiteral("ok"));
    }
    // A repaired file compresses like any other.
    QCOMPARE(int(CompressFile(path)), 0);
    QCOMPARE(changeRows(path), changes);
}

void TestCompRep::stepFails_data()
{
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QString>("step"); // that fails
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("names"); // in the taxpayer folder after it
    QTest::addColumn<QString>("note"); // part of it

    const QStringList withBackup = { "ABLE0101.bak", "ABLE0101.mdb" };
    const QStringList alone = { "ABLE0101.mdb" };
    QTest::newRow("compress, the new file cannot be put in place")
        << true << "replace" << int(Err::PathFileAccess) << withBackup << QString();
    QTest::newRow("compress, no backup copy can be made")
        << true << "backup" << int(Err::PathFileAccess) << withBackup << QString();
    // A template that cannot be read stops the check of the file, not the program.
    QTest::newRow("compress, the template cannot be read")
        << true << "template" << int(Err::UnrecognizedFormat) << alone << "could not be compressed (";
    // A repair never ends the program: each failure is a refusal that says why.
    QTest::newRow("repair, the new file cannot be put in place")
        << false << "replace" << int(Err::CannotRepair) << withBackup
        << "could not be replaced; it is unchanged. It was left as it was. Its backup ";
    QTest::newRow("repair, no backup copy can be made")
        << false << "backup" << int(Err::CannotRepair) << withBackup
        << "the backup copy '%1ABLE0101.bak' could not be made. It was left as it was.";
    QTest::newRow("repair, the template cannot be read")
        << false << "template" << int(Err::CannotRepair) << alone << "It was left as it was.";
}

// A step fails: the original stays as it was and opens. A compress goes to the handler's shut-down
// where the compaction itself did not fail; a repair is refused with its reason, and the program goes
// on.
void TestCompRep::stepFails()
{
    QFETCH(bool, compress);
    QFETCH(QString, step);
    QFETCH(int, result);
    QFETCH(QStringList, names);
    QFETCH(QString, note);

    Maintenance m;
    const QString path = m.taxpayerFile(QStringLiteral("ABLE0101.mdb"));
    m.addTaxpayer(QStringLiteral("Able, Tom"), QStringLiteral("A1"), QStringLiteral("ABLE0101.mdb"));
    if (step == QLatin1String("backup")) {
        QVERIFY(QDir(gsTaxpayerPath).mkdir(QStringLiteral("ABLE0101.bak")));
    } else if (step == QLatin1String("template")) {
        overwriteBytes(ProgramFolder() + QStringLiteral("/LQ_CLNT.MDB"), 0, QByteArray(100, 'x'));
    }
    const Snapshot before(path);
    const bool ends = compress && step != QLatin1String("template");
    if (ends) {
        m.script.expectMsgBoxContaining(QStringLiteral("Error!"),
                                        QStringLiteral("Location:           CompressFile"),
                                        vbOKOnly + vbCritical, vbOK);
    }

    const DBEngine::ReplaceFile replace = step == QLatin1String("replace") ? failingReplace : nullptr;
    QString told;
    const int done
        = compress ? CompressFile(path, replace, &told) : RepairFile(path, replace, nullptr, &told);
    QCOMPARE(done, result);
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(m.script.endProcessCalls(), ends ? 1 : 0);
    QVERIFY2(told.contains(QString(note).replace(QLatin1String("%1"), gsTaxpayerPath)), qPrintable(told));
    QCOMPARE(bytesOf(path), before.bytes);
    QCOMPARE(rowsOf(path), before.rows);
    QCOMPARE(namesIn(gsTaxpayerPath), names);
}

void TestCompRep::noDatabase_data()
{
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("note"); // its start

    const QString noDataFile = QStringLiteral("the file %1 is no data file that the program can read");
    const QString notRepaired
        = QStringLiteral("Couldn't repair the database '%1': %2. It was left as it was.");
    QTest::newRow("compress an empty file")
        << true << QByteArray("") << int(Err::UnrecognizedFormat) << noDataFile;
    QTest::newRow("compress a text") << true << QByteArray("Dear John,\n") << int(Err::UnrecognizedFormat)
                                     << noDataFile;
    QTest::newRow("repair an empty file")
        << false << QByteArray("") << int(Err::CannotRepair) << notRepaired.arg("%1", "the file is empty");
    QTest::newRow("repair a text") << false << QByteArray("Dear John,\n") << int(Err::CannotRepair)
                                   << notRepaired.arg("%1", "its first page is no database's");
    QByteArray header("SQLite format 3\0", 16);
    header += QByteArray(84, '\0');
    header[16] = char(0x03); // 1000 bytes: no power of two
    QTest::newRow("repair a header of no page size")
        << false << header << int(Err::CannotRepair)
        << notRepaired.arg("%1",
                           "its header gives a page size that no "
                           "database has");
}

// A file that is no database is a file the run could not do: its note, no shut-down, and the file as it
// was, with no copy of it made.
void TestCompRep::noDatabase()
{
    QFETCH(bool, compress);
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(QString, note);

    Maintenance m;
    const QString path = m.taxpayerFile(QStringLiteral("JUNK0101.mdb"));
    overwriteBytes(path, 0, content);
    QString told;
    QCOMPARE(int(compress ? CompressFile(path, nullptr, &told) : RepairFile(path, nullptr, nullptr, &told)),
             result);
    QVERIFY2(told.startsWith(note.arg(path)), qPrintable(told));
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(m.script.endProcessCalls(), 0);
    QCOMPARE(bytesOf(path), content);
    QCOMPARE(namesIn(gsTaxpayerPath), QStringList { "JUNK0101.mdb" });
}

void TestCompRep::headerFaults_data()
{
    QTest::addColumn<bool>("compress");
    QTest::addColumn<int>("at"); // in the header
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("garbled"); // a cell of its Version row too
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("note"); // its start

    QTest::newRow("repair a page size of 1024 in a file of 4096")
        << false << 16 << QByteArray("\x04\x00", 2) << false << int(Err::CannotRepair)
        << QStringLiteral("Couldn't repair the database '%1': its list of tables cannot be read on the pages "
                          "its header gives (1024 bytes each). It was left as it was.");
    QTest::newRow("compress a damaged file whose header says it keeps a log")
        << true << 18 << QByteArray("\x02\x02", 2) << true << int(Err::UnrecognizedFormat)
        << QStringLiteral("the file %1 is damaged");
}

// A damaged header is a file the run could not do, with its cause, and nothing new beside the file: no
// copy, and none of the files SQLite keeps beside a file whose header says it keeps a log.
void TestCompRep::headerFaults()
{
    QFETCH(bool, compress);
    QFETCH(int, at);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, garbled);
    QFETCH(int, result);
    QFETCH(QString, note);

    Maintenance m;
    m.addTaxpayer(QStringLiteral("Able, Tom"), QStringLiteral("A1"), QStringLiteral("ABLE0101.mdb"));
    const QString path = m.taxpayerFile(QStringLiteral("ABLE0101.mdb"));
    if (garbled) {
        Damage::garbleCell(path, QStringLiteral("Version"), 0);
    }
    overwriteBytes(path, at, bytes);
    const QByteArray damaged = bytesOf(path);
    QString told;
    QCOMPARE(int(compress ? CompressFile(path, nullptr, &told) : RepairFile(path, nullptr, nullptr, &told)),
             result);
    QVERIFY2(told.startsWith(note.arg(path)), qPrintable(told));
    QCOMPARE(m.script.endProcessCalls(), 0);
    QCOMPARE(bytesOf(path), damaged);
    QCOMPARE(namesIn(gsTaxpayerPath), QStringList { "ABLE0101.mdb" });
}

void TestCompRep::heldFileReplaced_data()
{
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QString>("how");
    for (const bool compress : { true, false }) {
        for (const char* how : { "renamed over", "overwritten in place", "emptied" }) {
            QTest::addRow("%s, %s", compress ? "compress" : "repair", how)
                << compress << QString::fromLatin1(how);
        }
    }
}

// Another program puts another file where compress or repair holds one, or writes over it, while the
// work runs: the work raises the layer's "replaced", and neither puts its file in place nor leaves one.
void TestCompRep::heldFileReplaced()
{
    QFETCH(bool, compress);
    QFETCH(QString, how);
    Maintenance m;
    m.addTaxpayer(QStringLiteral("Able, Tom"), QStringLiteral("A1"), QStringLiteral("ABLE0101.mdb"));
    m.addTaxpayer(QStringLiteral("Baker, Ann"), QStringLiteral("B2"), QStringLiteral("BAKE0101.mdb"));
    const QString path = m.taxpayerFile(QStringLiteral("ABLE0101.mdb"));
    const QString other = m.taxpayerFile(QStringLiteral("BAKE0101.mdb"));
    const QByteArray theirs = how == QLatin1String("emptied") ? QByteArray() : bytesOf(other);
    const auto takeOver = [&] {
        if (how == QLatin1String("renamed over")) {
            QVERIFY(QFile::copy(other, path + QStringLiteral(".new")));
            QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                             QFile::encodeName(path).constData())
                    == 0);
        } else {
            overwriteBytes(path, 0, theirs);
            truncateFile(path, theirs.size());
        }
    };

    DBEngine::FileHold hold(path);
    const DataFileRepair rules(path);
    bool refused = false;
    try {
        if (compress) {
            QVERIFY(!hold.Compact(rules.rules(), nullptr, takeOver));
        } else {
            hold.Repair(rules.rules(), nullptr, [&](const DBEngine::RepairReport&) { takeOver(); });
        }
    } catch (const LqError& e) {
        QVERIFY2(e.isFileReplaced(), qPrintable(e.text()));
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(bytesOf(path), theirs);
    QCOMPARE(namesIn(gsTaxpayerPath), (QStringList { "ABLE0101.mdb", "BAKE0101.mdb" }));
}

void TestCompRep::repairTellsWhatWasLost_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("table"); // the damaged one
    QTest::addColumn<int>("rowsAfter"); // of it, at least, after the repair
    QTest::addColumn<QStringList>("told"); // in the note, besides the file and the kept file

    QTest::newRow("a sale's cell overwritten")
        << "sale"
        << "Sell" << 3
        << QStringList { "could not read 1 of the 4 rows of the table Sell;",
                         "Missing: Sell row 2 (block 02/05/2004-1 of FMAGX in Main).",
                         "The totals of FMAGX in Main should be checked." };
    // Some 16 change rows to a page, and every other rowid of the log free: how many the page held is
    // known only within the rowids it can have held.
    QTest::newRow("a page of the change log")
        << "change page"
        << "Change" << 580
        << QStringList { "could not read at least ", " and at most ", " rows of the table Change;" };
}

// A repair that cannot read every row keeps what can be read, says in its notes and at the end what it
// lost and where the file as it was is kept, and no later run replaces that copy.
void TestCompRep::repairTellsWhatWasLost()
{
    QFETCH(QString, damage);
    QFETCH(QString, table);
    QFETCH(int, rowsAfter);
    QFETCH(QStringList, told);

    Maintenance m;
    const QString path = m.holdingsTaxpayer();
    if (damage == QLatin1String("change page")) {
        Maintenance::fillWithChanges(path, 1200);
    }
    const QStringList before = tableRows(path, table);
    Damage::apply(path, damage);
    const QByteArray damaged = bytesOf(path);
    const QString kept = m.taxpayerFile(QStringLiteral("ABLE0101 damaged 2006-07-31.bak"));

    const auto repair = [&] {
        return runDialogs(m, false, Choice { false, 1, -1 }, [&] {
            m.script.expectMsgBoxContaining(
                QStringLiteral("Repair Files"),
                QStringLiteral("Some rows could not be read and are missing from the "
                               "repaired files:\r\n\r\nAble, Tom: The repair of ")
                    + path,
                vbOKOnly + vbExclamation, vbOK);
        });
    };
    const RunReport report = repair();
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(report.rows[1].value(1), QStringLiteral("Finished"));

    // What could be read came back, each row as it was.
    const QStringList after = tableRows(path, table);
    qInfo("%s: %lld of %lld rows of %s came back", qPrintable(damage), qint64(after.size()),
          qint64(before.size()), qPrintable(table));
    QVERIFY2(after.size() >= rowsAfter && after.size() < before.size(),
             qPrintable(QString::number(after.size())));
    for (const QString& row : after) {
        QVERIFY2(before.contains(row), qPrintable(row));
    }
    QVERIFY2(report.notes.startsWith(QStringLiteral("Able, Tom: The repair of ") + path
                                     + QStringLiteral(" could not read ")),
             qPrintable(report.notes));
    for (const QString& part : told) {
        QVERIFY2(report.notes.contains(part), qPrintable(report.notes));
    }
    QVERIFY2(report.notes.endsWith(QStringLiteral(" The file as it was before the repair is kept as ") + kept
                                   + QStringLiteral(".\r\n")),
             qPrintable(report.notes));
    QCOMPARE(bytesOf(kept), damaged);

    // The same damage repaired again keeps no second copy: the first is named again. Other damage that
    // day is kept beside it; a compress replaces only the ".bak".
    overwriteBytes(path, 0, damaged);
    truncateFile(path, damaged.size());
    QVERIFY(repair().notes.endsWith(QStringLiteral(" is kept as ") + kept + QStringLiteral(".\r\n")));
    QCOMPARE(namesIn(gsTaxpayerPath), (QStringList { "ABLE0101 damaged 2006-07-31.bak", "ABLE0101.mdb" }));
    QByteArray other = damaged;
    other[27] = char(other[27] ^ 1); // the header's change counter: the same rows, other bytes
    overwriteBytes(path, 0, other);
    truncateFile(path, other.size());
    repair();
    const RunReport compressed = runDialogs(m, true, Choice { false, 1, -1 });
    QCOMPARE(compressed.notes, QString());
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(namesIn(gsTaxpayerPath),
             (QStringList { "ABLE0101 damaged 2006-07-31 (2).bak", "ABLE0101 damaged 2006-07-31.bak",
                            "ABLE0101.bak", "ABLE0101.mdb" }));
    QCOMPARE(bytesOf(kept), damaged);
    QCOMPARE(bytesOf(m.taxpayerFile(QStringLiteral("ABLE0101 damaged 2006-07-31 (2).bak"))), other);
}

// One run over the central file and several taxpayer files, two of them damaged: each damaged file is
// named with what it lost and its own kept copy; the whole ones get no line and no kept copy.
void TestCompRep::repairTellsEachFileOfTheRun()
{
    Maintenance m;
    const QString able = m.holdingsTaxpayer();
    const QString baker = m.taxpayerFile(QStringLiteral("BAKE0202.mdb"));
    m.addTaxpayer(QStringLiteral("Baker, Ann"), QStringLiteral("B2"), QStringLiteral("BAKE0202.mdb"), false);
    QVERIFY(QFile::copy(able, baker));
    m.addTaxpayer(QStringLiteral("Cole, Sam"), QStringLiteral("C3"), QStringLiteral("COLE0303.mdb"));
    Damage::apply(able, QStringLiteral("sale"));
    Damage::apply(baker, QStringLiteral("purchase"));

    const RunReport report = runDialogs(m, false, Choice { true, 1, -1 }, [&] {
        m.script.expectMsgBoxContaining(QStringLiteral("Repair Files"),
                                        QStringLiteral("\r\nBaker, Ann: The repair of ") + baker,
                                        vbOKOnly + vbExclamation, vbOK);
    });
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(report.rows[0].value(1), QStringLiteral("Finished"));
    QCOMPARE(report.rows[1].value(1), QStringLiteral("Finished"));
    const QString told = m.script.asked().join(QLatin1Char('\n'));
    QVERIFY2(told.contains(QStringLiteral("Able, Tom: The repair of ") + able), qPrintable(told));
    const QStringList lines = report.notes.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Able, Tom: The repair of ") + able
                                 + QStringLiteral(" could not read 1 of the 4 rows of the table Sell;")),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("Baker, Ann: The repair of ") + baker
                                 + QStringLiteral(" could not read 1 of the 12 rows of the table Buy;")),
             qPrintable(lines[1]));
    QVERIFY(lines[1].endsWith(m.taxpayerFile(QStringLiteral("BAKE0202 damaged 2006-07-31.bak."))));
    // The damaged files are kept only under their own names; the whole one gets its backup.
    QCOMPARE(
        namesIn(gsTaxpayerPath),
        (QStringList { "ABLE0101 damaged 2006-07-31.bak", "ABLE0101.mdb", "BAKE0202 damaged 2006-07-31.bak",
                       "BAKE0202.mdb", "COLE0303.bak", "COLE0303.mdb" }));
    QCOMPARE(namesIn(gsSSFPath), (QStringList { "CENTRAL.MDB", "CENTRAL.bak" }));
}

void TestCompRep::repairReadsRowsThePageHides_data()
{
    QTest::addColumn<QString>("damage");
    // Nothing reading the table sees an error; the row's bytes are still on its page.
    QTest::newRow("a leaf's count of cells one short") << "sale count";
    QTest::newRow("a cell pointer of a sale out of range") << "sale pointer";
}

// A row whose page no longer points at it is still read where it lies: nothing is lost, nothing is
// told, and the damaged file is kept under its own name beside an earlier backup left as it was.
void TestCompRep::repairReadsRowsThePageHides()
{
    QFETCH(QString, damage);

    Maintenance m;
    const QString path = m.holdingsTaxpayer();
    const QStringList before = rowsOf(path);
    Damage::apply(path, damage);
    const QByteArray damaged = bytesOf(path);
    const QString backup = m.taxpayerFile(QStringLiteral("ABLE0101.bak"));
    overwriteBytes(backup, 0, QByteArray("the backup of an earlier run"));

    QString loss;
    QCOMPARE(int(RepairFile(path, nullptr, &loss)), 0);
    QCOMPARE(loss, QString());
    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(rowsOf(path), before);
    QCOMPARE(bytesOf(backup), QByteArray("the backup of an earlier run"));
    QCOMPARE(bytesOf(m.taxpayerFile(QStringLiteral("ABLE0101 damaged 2006-07-31.bak"))), damaged);
    QCOMPARE(Damage::sql(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// A row lost at the end of its table keeps its number: the next row gets a new one, so that nothing
// left of the lost row (a sale of a lost block) is taken for the new row's.
void TestCompRep::repairKeepsCounters()
{
    Maintenance m;
    const QString path = m.holdingsTaxpayer();
    Damage::garbleCell(path, QStringLiteral("Sell"), 3); // the last sale, number 4
    QCOMPARE(int(RepairFile(path)), 0);
    QCOMPARE(tableRows(path, QStringLiteral("Sell")).size(), 3);
    Workspace ws(QStringLiteral("Next"));
    Database db = ws.OpenDatabase(path);
    Recordset rs = db.OpenRecordset(QStringLiteral("Sell"), dbOpenTable);
    rs.AddNew();
    rs[QStringLiteral("Block No")] = 2;
    const Value number = rs[QStringLiteral("Unique ID")];
    rs.Update();
    QCOMPARE(number.toLong(), 5L);
}

// A damaged file whose every row was kept is told so, with where it is kept; the same damaged file
// repaired again, another day, keeps no second copy of it.
void TestCompRep::repairAgainKeepsOneCopy()
{
    Maintenance m;
    const QString path = m.holdingsTaxpayer();
    Damage::apply(path, QStringLiteral("sale pointer"));
    const QByteArray damaged = bytesOf(path);
    const QString kept = m.taxpayerFile(QStringLiteral("ABLE0101 damaged 2006-07-31.bak"));
    const QString told
        = QStringLiteral("The file %1 was damaged; the repair kept every row of it. The damaged "
                         "file is kept as %2.")
              .arg(path, kept);
    for (int day = 0; day < 2; ++day) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        m.script.setNow(m.script.now().addDays(day));
        QString loss;
        QString note;
        QCOMPARE(int(RepairFile(path, nullptr, &loss, &note)), 0);
        QCOMPARE(loss, QString());
        QCOMPARE(note, told);
        QCOMPARE(bytesOf(kept), damaged);
        QCOMPARE(namesIn(gsTaxpayerPath),
                 (QStringList { "ABLE0101 damaged 2006-07-31.bak", "ABLE0101.mdb" }));
    }
}

void TestCompRep::startUpRepair_data()
{
    QTest::addColumn<QString>("file"); // whole, cut short, one bad page, cell, cell pointer, one symbol
                                       // twice, empty, foreign
    QTest::addColumn<int>("answer"); // to the repair question; 0: not asked
    QTest::addColumn<int>("newFile"); // to the offer of a new central file; 0: not made
    QTest::addColumn<bool>("goesOn");

    QTest::newRow("whole: no question") << "whole" << 0 << 0 << true;
    QTest::newRow("damaged, Yes: repaired, start-up goes on") << "cut short" << int(vbYes) << 0 << true;
    QTest::newRow("damaged, No, no new file: the damage is reported, the program ends")
        << "cut short" << int(vbNo) << int(vbNo) << false;
    QTest::newRow("damaged, No, a new file: the damaged one kept aside, start-up goes on")
        << "cut short" << int(vbNo) << int(vbYes) << true;
    QTest::newRow("one page of garbage, Yes: repaired, start-up goes on")
        << "one bad page" << int(vbYes) << 0 << true;
    QTest::newRow("a cell overwritten, Yes: repaired, start-up goes on") << "cell" << int(vbYes) << 0 << true;
    QTest::newRow("a cell pointer out of range, Yes: repaired with every row, told, start-up goes on")
        << "cell pointer" << int(vbYes) << 0 << true;
    // One changed byte leaves two securities with one symbol: the first is kept, the other told.
    QTest::newRow("one symbol twice, Yes: repaired, start-up goes on")
        << "one symbol twice" << int(vbYes) << 0 << true;
    QTest::newRow("one page of garbage, No, no new file: nothing written, the program ends")
        << "one bad page" << int(vbNo) << int(vbNo) << false;
    QTest::newRow("empty, Yes, no new file: the repair says it failed, at every start")
        << "empty" << int(vbYes) << int(vbNo) << false;
    QTest::newRow("empty, Yes, a new file: start-up goes on") << "empty" << int(vbYes) << int(vbYes) << true;
    QTest::newRow("another program's database, Yes, no new file: the same")
        << "foreign" << int(vbYes) << int(vbNo) << false;
    QTest::newRow("another program's database, No, a new file: start-up goes on")
        << "foreign" << int(vbNo) << int(vbYes) << true;
}

// The start-up's repair of a damaged central file, and its way out when the repair is declined or
// cannot make the file usable: the program is always left startable.
void TestCompRep::startUpRepair()
{
    QFETCH(QString, file);
    QFETCH(int, answer);
    QFETCH(int, newFile);
    QFETCH(bool, goesOn);

    StartUp world;
    const TestProgramFolder& folder = world.folder;
    ScriptedInteraction& script = world.script;
    const FakeMainWindow& window = world.window;

    // A central file with enough securities to span many pages; its last pages are cut off.
    const QString central = folder.centralFolder() + QStringLiteral("/CENTRAL.MDB");
    // Twenty fit in one page, whose cells can be damaged one by one.
    const bool onePage = file == QLatin1String("cell pointer") || file == QLatin1String("cell")
        || file == QLatin1String("one symbol twice");
    if (file == QLatin1String("empty")) {
        overwriteBytes(central, 0, QByteArray());
    } else if (file == QLatin1String("foreign")) {
        buildDataFile(QStringLiteral("CREATE TABLE \"Letters\" (\"Text\" TEXT(50));"), central);
    } else {
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), central);
        Workspace ws(QStringLiteral("Fill"));
        Database db = ws.OpenDatabase(central);
        Transaction t(ws);
        const int securities = onePage ? 20 : 2000;
        for (int i = 0; i < securities; ++i) {
            db.Execute(SqlStatement(
                QStringLiteral("INSERT INTO [Securities] ([Sec Symbol], [Sec Name], [Cusip]) "
                               "VALUES (:s, :n, 'NO CUSIP')"),
                { { QStringLiteral("s"), Value(QStringLiteral("S%1").arg(i)) },
                  { QStringLiteral("n"), Value(QStringLiteral("Security number %1").arg(i)) } }));
        }
        t.Commit();
    }
    if (file == QLatin1String("cut short")) {
        truncateFile(central, QFileInfo(central).size() - 4 * 4096);
    } else if (file == QLatin1String("one bad page")) {
        // The file still opens and its usage count can still be written: only a check finds it.
        constexpr qint64 page = 4096;
        overwriteBytes(central, QFileInfo(central).size() / page / 2 * page, QByteArray(int(page), '\xA5'));
    } else if (file == QLatin1String("cell pointer")) {
        Damage::cellPointerOutOfRange(central, QStringLiteral("Securities"), 3);
    } else if (file == QLatin1String("cell")) {
        Damage::garbleCell(central, QStringLiteral("Securities"), 3);
    } else if (file == QLatin1String("one symbol twice")) {
        // SQLite's quick check passes a changed key: another cell garbled makes the damage show.
        overwriteBytes(central, bytesOf(central).indexOf("S3Security number 3"), QByteArray("S2"));
        Damage::garbleCell(central, QStringLiteral("Securities"), 10);
    }
    const int lostRows = file == QLatin1String("one symbol twice") ? 2 : 1;
    const QByteArray before = bytesOf(central);
    const int securitiesBefore = onePage
        ? Damage::sql(
              central,
              QStringLiteral("SELECT count(*) FROM \"Securities\" INDEXED BY \"Securities.PrimaryKey\""))
              .toInt()
        : 0;
    const QString kept = folder.centralFolder() + QStringLiteral("/CENTRAL damaged 2006-07-31.bak");
    const bool repaired = answer == vbYes && newFile == 0;
    // A file no repair can make usable, or whose repair was declined, is explained at each start,
    // never as a missing object.
    const int starts = goesOn ? 1 : 2;
    for (int start = 1; start <= starts; ++start) {
        if (answer != 0) {
            script.expectMsgBoxContaining(QStringLiteral("Repair Security Symbols File"),
                                          QStringLiteral("The Security Symbols File ") + central
                                              + QStringLiteral(" has been damaged."),
                                          vbYesNo + vbQuestion, answer);
        }
        if (repaired && file == QLatin1String("cell pointer")) {
            // Every row was kept: the damage is told, and where the damaged file is kept.
            script.expectMsgBox(
                QStringLiteral("Repair Security Symbols File"),
                QStringLiteral("The Security Symbols File %1 was repaired. The file %1 was "
                               "damaged; the repair kept every row of it. The damaged file is "
                               "kept as %2.")
                    .arg(central, kept),
                vbOKOnly + vbInformation, vbOK);
        } else if (repaired) {
            // What could not be read is told, and the file as it was kept under a name of its own.
            script.expectMsgBoxContaining(
                QStringLiteral("Repair Security Symbols File"),
                QStringLiteral("The Security Symbols File ") + central
                    + QStringLiteral(" was repaired. The repair of ") + central
                    + QStringLiteral(" could not read ")
                    + (onePage ? QStringLiteral("%1 of the %2 rows of the table Securities;")
                                     .arg(lostRows)
                                     .arg(securitiesBefore)
                               : QString()),
                vbOKOnly + vbExclamation, vbOK);
        }
        if (newFile != 0) {
            // The ways out are told, and the program offers the one it can take.
            script.expectMsgBoxContaining(
                QStringLiteral("Repair Security Symbols File"),
                QStringLiteral("The Security Symbols File ") + central
                    + (answer == vbYes
                           ? QStringLiteral(" could not be repaired: ")
                           : QStringLiteral(" was not repaired. The program cannot start with it as "
                                            "it is.\r\n\r\nYou can put a copy of it from a backup "
                                            "in its place, then start the program again. Or the "
                                            "program can start now with a new, empty Security "
                                            "Symbols File, keeping the damaged file as ")
                               + kept),
                vbYesNo + vbExclamation, newFile);
        }
        if (!goesOn) {
            script.expectMsgBoxContaining(QStringLiteral("Possible Error!"),
                                          QStringLiteral("The database file has been damaged."),
                                          vbOKOnly + vbInformation, vbOK);
        }

        Main();

        QCOMPARE(script.mismatches(), QString());
        QCOMPARE(window.shown, goesOn);
        QCOMPARE(script.endProcessCalls(), goesOn ? 0 : start);
        QVERIFY(!script.asked().join(QLatin1Char('\n')).contains(QLatin1String("3011")));
    }
    // A damaged file never becomes the backup: it is kept under a name of its own when it was repaired
    // or set aside, and left as it was when it was not.
    QVERIFY(!QFileInfo::exists(folder.centralFolder() + QStringLiteral("/CENTRAL.bak")));
    if (repaired) {
        QVERIFY(gdbCentral.isOpen());
        Recordset usage = gdbCentral.OpenRecordset(QStringLiteral("Usage"));
        QVERIFY(!usage.Eof());
        const long securities
            = gdbCentral.OpenRecordset(QStringLiteral("Securities"), dbOpenSnapshot).RecordCount();
        const int expected = file == QLatin1String("cell pointer") ? securitiesBefore
            : onePage                                              ? securitiesBefore - lostRows
                                                                   : 1500;
        QVERIFY2(onePage ? securities == expected : securities > expected,
                 qPrintable(QString::number(securities)));
        QCOMPARE(bytesOf(kept), before);
    } else if (goesOn && newFile == vbYes) {
        // A new central file from the template, the damaged one kept aside as it was.
        QVERIFY(gdbCentral.isOpen());
        QCOMPARE(gdbCentral.OpenRecordset(QStringLiteral("Securities"), dbOpenSnapshot).RecordCount(), 0L);
        QCOMPARE(bytesOf(kept), before);
    } else if (!goesOn) {
        // Declined, or not repairable, the file is not written to at all: neither its rows nor its header.
        QCOMPARE(bytesOf(central), before);
        QVERIFY(!QFileInfo::exists(kept));
    }
}

QTEST_GUILESS_MAIN(TestCompRep)
#include "test_comp_rep.moc"
