/*
 * Exercises the start-up check of taxpayer files against the central file's Clients rows, driving
 * CheckDBFiles through scripted dialogs. Each check row builds central rows and folder entries and
 * queues answers for dlgChkFiles, the New Taxpayer dialog and message boxes in the order they will
 * be asked. It then runs the check and compares what was shown, the central rows and the folder
 * afterwards. setAsideFiles covers a file left under its kept name that cannot go back.
 * startUpAsksBeforeCounting runs Main to place the check before the usage count is raised, and
 * dialogLayout checks the dialog in its Create-enabled and Create-disabled forms.
 */
#include "../layoutcheck.h"
#include "core/shell/coreforms.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/frmmain.h"
#include "mainwin/registermainwindow.h"
#include "platform/db/fileops.h"
#include "platform/db/templatebuilder.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "support/startupfolder.h"
#include "taxpayerfixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Gui;

namespace {

// The notices are compared character for character with the label, so their lines must be joined
// by "\r\n" exactly as the dialog joins them.
const QString CRLF = QStringLiteral("\r\n");

QString noFileNotice(const QString& name)
{
    return QStringLiteral("There is no Taxpayer File for ") + name + QStringLiteral(". You can:") + CRLF
        + QStringLiteral("        'Delete' this Taxpayer.") + CRLF
        + QStringLiteral("        'Create' a Taxpayer File for this Taxpayer.") + CRLF
        + QStringLiteral("        'Ignore' this Taxpayer for now.");
}

QString noClientNotice(const QString& name)
{
    return QStringLiteral("The Taxpayer File for ") + name
        + QStringLiteral(" exists, but there is no Taxpayer record. You can:") + CRLF
        + QStringLiteral("        'Delete' this Taxpayer File.") + CRLF
        + QStringLiteral("        'Create' a Taxpayer for this Taxpayer File.") + CRLF
        + QStringLiteral("        'Ignore' this Taxpayer File for now.");
}

QString emptyNotice(const QString& file)
{
    return QStringLiteral("A Taxpayer File (") + file
        + QStringLiteral(") has been located. Due to missing information in the Taxpayer File it can "
                         "only be 'Deleted' or 'Ignored'.");
}

// What a question showed: its caption, its notice and whether Create could be pressed.
QString question(const QString& caption, const QString& notice, bool create = true)
{
    // With Create disabled, question("Taxpayer Record Missing...", emptyNotice("empty.mdb"),
    // false) yields the caption, " | ", the notice and then " | no Create".
    return caption + QStringLiteral(" | ") + notice + (create ? QString() : QStringLiteral(" | no Create"));
}

QString missing(const QString& name)
{
    return question(QStringLiteral("Taxpayer File Missing..."), noFileNotice(name));
}

QString unindexed(const QString& name)
{
    return question(QStringLiteral("Taxpayer Record Missing..."), noClientNotice(name));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed open or a short write stops the whole test run, since a half-built folder would
    // make every comparison after it meaningless.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// A folder entry of a fixture: "file|CODE|Name|Sort" a taxpayer file; "file|" one whose Client table
// is empty; "file|-" a database without a Client table; "file|junk" bytes that are no database.
void makeFolderFile(const QString& entry)
{
    // Every entry needs a '|', because parts[1] is read without a check; "empty.mdb|" splits into
    // "empty.mdb" and an empty code, and that makes a file with an empty Client table.
    const QStringList parts = entry.split(QLatin1Char('|'));
    const QString path = TaxpayerWorld::taxpayerFile(parts[0]);
    if (parts[1] == QLatin1String("-")) {
        buildDataFile(QStringLiteral("CREATE TABLE \"Other\" (\"x\" TEXT(5));"), path);
    } else if (parts[1] == QLatin1String("junk")) {
        writeFile(path, "not a data file");
    } else {
        // parts.value gives an empty string for a missing name or sort name, so "roe.mdb|ROE02|Ann
        // Roe" gets the sort name "Ann Roe" from makeTaxpayerFile.
        TaxpayerWorld::makeTaxpayerFile(parts[0], parts[1], parts.value(2), parts.value(3));
    }
}

} // namespace

class TestChkFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void check_data();
    void check();
    void setAsideFiles_data();
    void setAsideFiles();
    void startUpAsksBeforeCounting();
    void dialogLayout();
};

void TestChkFiles::initTestCase()
{
    // The forms are registered once for the whole run, before any test loads dlgChkFiles,
    // dlgNewModClient or the main window.
    registerCoreForms();
    registerMainWindow();
}

void TestChkFiles::init()
{
    // Runs before each test function, so each test is set up for Qt warnings on its own.
    failOnQtWarnings();
}

void TestChkFiles::check_data()
{
    // Central rows "CODE|Name|Sort|file"; folder entries as makeFolderFile reads them; the answers in
    // order: a button of dlgChkFiles, "close" for closing it without one, "new:btnOK"/"new:btnCancel"
    // for the New Taxpayer dialog, "msg:<title>" for a message; then what was asked, and the central
    // rows ("CODE|Name|Sort|file") and folder afterwards.
    QTest::addColumn<QStringList>("central");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("centralAfter");
    QTest::addColumn<QStringList>("folderAfter");

    const QString doe = QStringLiteral("DOE01|John Doe|Doe, John|doe.mdb");
    QTest::newRow("missing file, Delete")
        << QStringList { doe } << QStringList {} << QStringList { "btnDelete" }
        << QStringList { missing("John Doe") } << QStringList {} << QStringList {};
    // Create followed by OK files the taxpayer under a file name the program chooses, and the row
    // and folder must show that exact name.
    QTest::newRow("missing file, Create then OK")
        << QStringList { doe } << QStringList {} << QStringList { "btnCreate", "new:btnOK" }
        << QStringList { missing("John Doe"), "New Taxpayer: John Doe|Doe, John|DOE01" }
        << QStringList { "DOE01|John Doe|Doe, John|Doe300.mdb" } << QStringList { "Doe300.mdb" };
    QTest::newRow("missing file, Create then Cancel keeps the row")
        << QStringList { doe } << QStringList {} << QStringList { "btnCreate", "new:btnCancel" }
        << QStringList { missing("John Doe"), "New Taxpayer: John Doe|Doe, John|DOE01" }
        << QStringList { doe } << QStringList {};
    QTest::newRow("missing file, Ignore")
        << QStringList { doe } << QStringList {} << QStringList { "btnIgnore" }
        << QStringList { missing("John Doe") } << QStringList { doe } << QStringList {};
    QTest::newRow("missing file, closed without an answer")
        << QStringList { doe } << QStringList {} << QStringList { "close" }
        << QStringList { missing("John Doe") } << QStringList { doe } << QStringList {};
    // The answers are used up in order: Al Ash's question gets Delete and Bo Birch's gets "close",
    // so only Bo's row stays.
    QTest::newRow("each answer for its own taxpayer")
        << QStringList { "A1|Al Ash|Ash, Al|a.mdb", "B2|Bo Birch|Birch, Bo|b.mdb" } << QStringList {}
        << QStringList { "btnDelete", "close" } << QStringList { missing("Al Ash"), missing("Bo Birch") }
        << QStringList { "B2|Bo Birch|Birch, Bo|b.mdb" } << QStringList {};
    // A file name that climbs out of the folder is still reported as missing and deleted as a row
    // only; the central file itself must still exist afterwards.
    QTest::newRow("a row naming a file outside the folder")
        << QStringList { "X9|Out Side|Side, Out|../CENTRAL/CENTRAL.MDB" } << QStringList {}
        << QStringList { "btnDelete" } << QStringList { missing("Out Side") } << QStringList {}
        << QStringList {};
    QTest::newRow("names with quotes, ampersands and markup show as typed")
        << QStringList { "Q1|O'Neil & \"Sons\" <b>Ltd</b>|Ltd|q.mdb" } << QStringList {}
        << QStringList { "btnIgnore" } << QStringList { missing("O'Neil & \"Sons\" <b>Ltd</b>") }
        << QStringList { "Q1|O'Neil & \"Sons\" <b>Ltd</b>|Ltd|q.mdb" } << QStringList {};

    // The sort name written for the new row is derived from the name, "Ann Roe" becoming "Roe,
    // Ann", not taken from the file's own "zzz".
    QTest::newRow("file without its taxpayer, Create: the sort name comes from the name")
        << QStringList {} << QStringList { "roe.mdb|ROE02|Ann Roe|zzz" } << QStringList { "btnCreate" }
        << QStringList { unindexed("Ann Roe") } << QStringList { "ROE02|Ann Roe|Roe, Ann|roe.mdb" }
        << QStringList { "roe.mdb" };
    QTest::newRow("file without its taxpayer, Delete")
        << QStringList {} << QStringList { "roe.mdb|ROE02|Ann Roe" } << QStringList { "btnDelete" }
        << QStringList { unindexed("Ann Roe") } << QStringList {} << QStringList {};
    QTest::newRow("file without its taxpayer, Ignore")
        << QStringList {} << QStringList { "roe.mdb|ROE02|Ann Roe" } << QStringList { "btnIgnore" }
        << QStringList { unindexed("Ann Roe") } << QStringList {} << QStringList { "roe.mdb" };
    // "doe01" differs from DOE01 only in case, and Create is refused with a message; both files
    // stay.
    QTest::newRow("file whose code another taxpayer has: told, left alone")
        << QStringList { doe } << QStringList { "doe.mdb|DOE01|John Doe", "jane.mdb|doe01|Jane Doe" }
        << QStringList { "btnCreate", "msg:Taxpayer Code in use!" } << QStringList { unindexed("Jane Doe") }
        << QStringList { doe } << QStringList { "doe.mdb", "jane.mdb" };
    QTest::newRow("empty Client table: Delete or Ignore only")
        << QStringList {} << QStringList { "empty.mdb|" } << QStringList { "btnDelete" }
        << QStringList { question("Taxpayer Record Missing...", emptyNotice("empty.mdb"), false) }
        << QStringList {} << QStringList {};
    QTest::newRow("no Client table: no taxpayer file, nothing asked")
        << QStringList {} << QStringList { "other.mdb|-" } << QStringList {} << QStringList {}
        << QStringList {} << QStringList { "other.mdb" };
    QTest::newRow("several taxpayers with their files: nothing asked")
        << QStringList { "A1|Al Ash|Ash, Al|a.mdb", doe, "Z9|Zed Zee|Zee, Zed|z.mdb" }
        << QStringList { "a.mdb|A1|Al Ash", "doe.mdb|DOE01|John Doe", "z.mdb|Z9|Zed Zee" } << QStringList {}
        << QStringList {} << QStringList { "A1|Al Ash|Ash, Al|a.mdb", doe, "Z9|Zed Zee|Zee, Zed|z.mdb" }
        << QStringList { "a.mdb", "doe.mdb", "z.mdb" };
    QTest::newRow("a file that is no database: told, left alone, start-up goes on")
        << QStringList { doe } << QStringList { "doe.mdb|DOE01|John Doe", "bad.mdb|junk" }
        << QStringList { "msg:Taxpayer File not checked" } << QStringList {} << QStringList { doe }
        << QStringList { "bad.mdb", "doe.mdb" };
    // The row's file name is rewritten to the case found on disk, doe.mdb becoming DOE.MDB.
    QTest::newRow("file name differing only in case: matched")
        << QStringList { doe } << QStringList { "DOE.MDB|DOE01|John Doe" } << QStringList {} << QStringList {}
        << QStringList { "DOE01|John Doe|Doe, John|DOE.MDB" } << QStringList { "DOE.MDB" };
    // Names starting with '~' are removed without a question, even when their bytes are no
    // database.
    QTest::newRow("leftovers go without a question")
        << QStringList { doe } << QStringList { "doe.mdb|DOE01|John Doe", "~a.mdb|junk", "~B.MDB|junk" }
        << QStringList {} << QStringList {} << QStringList { doe } << QStringList { "doe.mdb" };
    // What a deletion set aside under its kept name: put back while its row is there, gone with it.
    QTest::newRow("a deletion stopped before its row went: the file is put back")
        << QStringList { doe } << QStringList { ".~lq-doe.mdb.tmp|DOE01|John Doe" } << QStringList {}
        << QStringList {} << QStringList { doe } << QStringList { "doe.mdb" };
    QTest::newRow("a deletion stopped once its row went: the file goes")
        << QStringList {} << QStringList { ".~lq-doe.mdb.tmp|DOE01|John Doe" } << QStringList {}
        << QStringList {} << QStringList {} << QStringList {};
    // A file name containing CENTRAL.MDB is neither opened nor removed, so its junk bytes draw no
    // message.
    QTest::newRow("a name holding CENTRAL.MDB is skipped")
        << QStringList {} << QStringList { "OLDCENTRAL.MDB|junk" } << QStringList {} << QStringList {}
        << QStringList {} << QStringList { "OLDCENTRAL.MDB" };
}

void TestChkFiles::check()
{
    QFETCH(QStringList, central);
    QFETCH(QStringList, files);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, centralAfter);
    QFETCH(QStringList, folderAfter);

    // The world leaves the state CLIENTCLOSED, and State(0) then puts it back to the start-up
    // value that CheckDBFiles sees.
    TaxpayerWorld w;
    State(0); // start-up
    for (const QString& row : central) {
        const QStringList p = row.split(QLatin1Char('|'));
        TaxpayerWorld::addCentralRow(p[0], p[1], p[2], p[3]);
    }
    for (const QString& entry : files) {
        makeFolderFile(entry);
    }

    QStringList shown;
    // All answers are queued before the check runs, and each callback fires when its dialog is
    // shown modally, in this order.
    for (const QString& answer : answers) {
        if (answer.startsWith(QLatin1String("msg:"))) {
            w.script.expectMsgBoxContaining(answer.mid(4), QStringLiteral("The file has been left as it is."),
                                            vbOKOnly + vbInformation, vbOK);
        } else if (answer.startsWith(QLatin1String("new:"))) {
            // The callback captures answer by value because the loop variable is gone by the time
            // it runs; shown is captured by reference so the test can read it afterwards.
            w.script.expectModal(QStringLiteral("dlgNewModClient"), [&shown, answer](QObject* dialog) {
                const auto text = [dialog](const char* name) {
                    return control<QLineEdit>(dialog, name)->text();
                };
                // Records the title and the three prefilled fields as "title: name|sort|code"
                // before pressing the button named after "new:".
                shown << dialog->property("windowTitle").toString() + QStringLiteral(": ")
                        + text("txtClientName") + QLatin1Char('|') + text("txtSortName") + QLatin1Char('|')
                        + text("txtClientCode");
                QTest::mouseClick(control<QPushButton>(dialog, qPrintable(answer.mid(4))), Qt::LeftButton);
                return 0;
            });
        } else {
            w.script.expectModal(QStringLiteral("dlgChkFiles"), [&shown, answer](QObject* dialog) {
                // Records the caption, the notice and whether Create was enabled, in the same form
                // question() builds for the expected list.
                shown << question(dialog->property("windowTitle").toString(),
                                  control<QLabel>(dialog, "lblNotice")->text(),
                                  control<QPushButton>(dialog, "btnCreate")->isEnabled());
                if (answer == QLatin1String("close")) {
                    // "close" shuts the dialog without pressing any button, which the rows expect
                    // to change nothing.
                    qobject_cast<QDialog*>(dialog)->close();
                } else {
                    QTest::mouseClick(control<QPushButton>(dialog, qPrintable(answer)), Qt::LeftButton);
                }
                return 0;
            });
        }
    }

    CheckDBFiles(gdbCentral);

    // An empty mismatch report and no end-process calls mean the check ran every scripted step
    // without stopping the program.
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(shown, asked);
    QCOMPARE(TaxpayerWorld::centralRows(), centralAfter);
    QCOMPARE(TaxpayerWorld::taxpayerFolder(), folderAfter);
    // No ".~lq-" file may remain, hidden ones included, whether it was put back or deleted.
    QCOMPARE(QDir(gsTaxpayerPath).entryList({ QStringLiteral(".~lq-*") }, QDir::Files | QDir::Hidden),
             QStringList());
    QVERIFY(QFile::exists(gsCentralFile));
    // Start-up goes on: nothing opened, the pointer as it was.
    QCOMPARE(State(STATE_QUERY), std::int16_t(0));
    QVERIFY(!gdbClient.isOpen());
    QCOMPARE(w.script.mousePointer(), MousePointer::Default);
}

void TestChkFiles::setAsideFiles_data()
{
    // What keeps the taxpayer's file, set aside under its kept name, from going back: "live" another
    // program deleting the taxpayer holds it, "folder" a folder has its name, "journal" its unfinished
    // change cannot be undone.
    QTest::addColumn<QString>("holds");
    QTest::newRow("another program deletes the taxpayer: left to it") << "live";
    QTest::newRow("a folder has its name: named, kept") << "folder";
    QTest::newRow("its unfinished change cannot be undone: named, kept") << "journal";
}

// A taxpayer whose file waits set aside is asked nothing about at start: the file is another
// program's while it deletes the taxpayer, and otherwise it is the taxpayer's only copy, which the
// leftover sweep passes by and the user is told of, with what to do.
void TestChkFiles::setAsideFiles()
{
    QFETCH(QString, holds);
    TaxpayerWorld w;
    State(0); // start-up
    const QString doe = QStringLiteral("DOE01|John Doe|Doe, John|doe.mdb");
    TaxpayerWorld::addCentralRow(QStringLiteral("DOE01"), QStringLiteral("John Doe"),
                                 QStringLiteral("Doe, John"), QStringLiteral("doe.mdb"));
    const QString target = TaxpayerWorld::taxpayerFile(QStringLiteral("doe.mdb"));
    // The kept path is computed by FileOps, and the folder entry below must create a file at that
    // same path for the test to mean anything.
    const QString kept = FileOps::keptPathFor(target);
    makeFolderFile(QStringLiteral(".~lq-doe.mdb.tmp|DOE01|John Doe"));
    // The bytes are read before the check so the kept file can be shown unchanged afterwards; an
    // unreadable file leaves them empty and fails the open further down.
    const QByteArray bytes = [&] {
        QFile f(kept);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    std::optional<FileOps::LiveMark> otherProgram;
    if (holds == QLatin1String("live")) {
        // The mark is held in the optional until the test returns, so it is in place for the whole
        // of CheckDBFiles.
        otherProgram.emplace(kept);
    } else if (holds == QLatin1String("folder")) {
        // A directory named doe.mdb occupies the name the file would go back to.
        QVERIFY(QDir().mkdir(target));
    } else {
        // A journal SQLite cannot read, beside the file.
        QVERIFY(QDir().mkdir(kept + QStringLiteral("-journal")));
    }
    // Only the two cases that are not live tell the user; in the live case no message is queued,
    // so an unexpected one would show up as a mismatch.
    if (holds != QLatin1String("live")) {
        w.script.expectMsgBoxContaining(QStringLiteral("Taxpayer File set aside"),
                                        QStringLiteral("The file of the taxpayer John Doe was set aside as ")
                                            + kept
                                            + QStringLiteral(" by work that did not finish, and it cannot go "
                                                             "back under its name doe.mdb: "),
                                        vbOKOnly + vbExclamation, vbOK);
    }

    CheckDBFiles(gdbCentral);

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    // Nothing is asked and nothing is removed: the row stays and the kept file keeps its exact
    // bytes.
    QCOMPARE(TaxpayerWorld::centralRows(), QStringList { doe });
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(State(STATE_QUERY), std::int16_t(0));
}

// Start-up runs the check between opening the central file and counting the start.
void TestChkFiles::startUpAsksBeforeCounting()
{
    StartUpFolder world;
    ScriptedInteraction& script = world.script;
    const QString central = world.folder.centralFolder() + QStringLiteral("/CENTRAL.MDB");
    // The central file comes from the template, and its Clients row is added directly so that Main
    // finds a taxpayer without a file.
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), central);
    {
        Workspace ws(QStringLiteral("Setup"));
        Database db = ws.OpenDatabase(central);
        db.Execute(SqlStatement(QStringLiteral("INSERT INTO [Clients] ([Client Name], [Sort Name], "
                                               "[Client Code], [File Name]) VALUES ('John Doe', 'Doe, "
                                               "John', 'DOE01', 'doe.mdb')")));
    }
    const std::unique_ptr<FrmMain> window = makeMainWindow();
    int usageWhenAsked = -1;
    script.expectModal(QStringLiteral("dlgChkFiles"), [&](QObject* dialog) {
        // The usage count is read while the question is on screen, so it shows whether counting
        // has happened yet.
        Recordset rs = gdbCentral.OpenRecordset(QStringLiteral("Usage"), dbOpenSnapshot);
        usageWhenAsked = rs[QStringLiteral("Usage Count")].toLong();
        QTest::mouseClick(control<QPushButton>(dialog, "btnDelete"), Qt::LeftButton);
        return 0;
    });

    // The expected message is registered so that it does not count as a warning.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    Main();

    QCOMPARE(script.mismatches(), QString());
    QCOMPARE(script.endProcessCalls(), 0);
    // Zero while asked and "1" afterwards shows that the count rises only after the check, and
    // Delete has emptied Clients.
    QCOMPARE(usageWhenAsked, 0);
    QCOMPARE(TaxpayerWorld::column(central, QStringLiteral("SELECT [Client Code] FROM [Clients]")),
             QStringList {});
    QCOMPARE(TaxpayerWorld::column(central, QStringLiteral("SELECT [Usage Count] FROM [Usage]")),
             QStringList { "1" });
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
}

void TestChkFiles::dialogLayout()
{
    // When this variable is set, each form of the dialog is saved as an image under that folder.
    const QString shots = qEnvironmentVariable("QUILLON_SCREENSHOTS");
    // First pass: the missing-file notice with a long name and Create enabled; second pass: the
    // empty-file notice with Create disabled.
    for (const bool create : { true, false }) {
        QObject* form = Forms::Load(QStringLiteral("dlgChkFiles"));
        auto* dialog = qobject_cast<QDialog*>(form);
        Forms::SetCaption(form, QStringLiteral("Taxpayer File Missing..."));
        Forms::SetCaption(control<QLabel>(dialog, "lblNotice"),
                          create ? noFileNotice(QStringLiteral("Bartholomew & Josephine Featherstonehaugh"))
                                 : emptyNotice(QStringLiteral("Feat3059.mdb")));
        control<QPushButton>(dialog, "btnCreate")->setEnabled(create);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(layoutProblems(dialog), QStringList());
        // Enter right away answers Ignore, which changes nothing.
        QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("btnIgnore"));
        if (!shots.isEmpty()) {
            dialog->grab().save(shots
                                + (create ? QStringLiteral("/dlgChkFiles-missing.png")
                                          : QStringLiteral("/dlgChkFiles-empty.png")));
        }
        Forms::Unload(QStringLiteral("dlgChkFiles"));
        // Processes the deferred deletions the unload left, so the dialog object is gone before
        // the next pass loads it again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QTEST_MAIN(TestChkFiles)
#include "test_chkfiles.moc"
