/*
 * Tests the delete-backups command and the backup/restore notice through a scripted interaction
 * and a fake main window. Each deleteBackups row builds files in a program folder fixture and
 * points the central and taxpayer paths at it. It then scripts the modal delete dialog to press
 * Delete once or twice, and compares the help bar messages and the names left in each folder.
 * notes checks the whole text of the notes message box, and notice checks the captions the
 * backup/restore dialog shows from both menu items. initTestCase registers both dialogs' forms
 * once, and init makes every test function fail on any Qt warning.
 */
#include "core/maintenance/bkuprest.h"
#include "core/maintenance/delbckup.h"
#include "maintenance.h"

#include "core/maintenance/dlgbackuprestoreform.h"
#include "core/maintenance/dlgdelbackupsform.h"
#include "support/programfiles.h"
#include "support/standinform.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Makes the files of a folder fixture: "name/" a folder, "name->target" a link, any other a file.
void makeFiles(const QString& folder, const QStringList& entries)
{
    // The folder is joined to each entry by plain concatenation, so it must end with a separator,
    // as the program paths do.
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1Char('/'))) {
            // mkpath takes the entry with its trailing slash and makes the folder, so "dir.bak/"
            // later lists as "dir.bak".
            QDir(folder).mkpath(entry);
        } else if (entry.contains(QLatin1String("->"))) {
            // parts.at(0) is the link's name inside the folder and parts.at(1) its target, passed
            // unchanged, so a relative target resolves from the link's own folder.
            const QStringList parts = entry.split(QStringLiteral("->"));
            // QVERIFY returns only from this helper; the failure is still recorded, and the test
            // fails when it ends.
            QVERIFY(QFile::link(parts.at(1), folder + parts.at(0)));
        } else {
            QFile f(folder + entry);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Every plain file gets the same nonempty content, so no file is empty.
            f.write("backup");
        }
    }
}

// Turns a brace list of C strings into a QStringList, which keeps the table rows short.
QStringList named(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names) {
        list << QLatin1String(n);
    }
    return list;
}

} // namespace

class TestDelBckup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void deleteBackups_data();
    void deleteBackups();
    void notes();
    void notice_data();
    void notice();
};

void TestDelBckup::initTestCase()
{
    // Both dialogs these tests open must be registered before any test function loads them.
    registerStandInForm(dlgDelBackupsForm::controls);
    registerStandInForm(dlgBackupRestoreForm::controls);
}

void TestDelBckup::init()
{
    // init runs before each test function, so every one fails on any Qt warning.
    failOnQtWarnings();
}

void TestDelBckup::deleteBackups_data()
{
    QTest::addColumn<QStringList>("central"); // the security symbols folder's entries
    QTest::addColumn<QStringList>("taxpayer"); // the taxpayer folder's; "=" for the same folder
    // The names expected in each folder afterwards, as namesIn lists them: folders without their
    // slash.
    QTest::addColumn<QStringList>("centralLeft");
    QTest::addColumn<QStringList>("taxpayerLeft");
    // The help bar messages expected in order, kept to those that begin with "Deleting", "Backups"
    // or "There".
    QTest::addColumn<QStringList>("helpBar");

    // The taxpayer folder has no .bak file; CENTRAL.bak goes and is reported under the security
    // symbols file's title, not its name.
    QTest::newRow("only CENTRAL.bak")
        << named({ "CENTRAL.MDB", "CENTRAL.bak" }) << named({ "ABLE0101.mdb" }) << named({ "CENTRAL.MDB" })
        << named({ "ABLE0101.mdb" })
        << named({ "Deleting Security Symbols File", "Backups deleted successfully" });
    // Nothing qualifies: ".bak.txt" does not end in .bak, and the hidden file and the folder are
    // skipped. The message appears twice because Delete is pressed twice.
    QTest::newRow("no backup file anywhere")
        << named({ "CENTRAL.MDB", "OLD.bak.txt" }) << named({ ".hidden.bak", "ABLE0101.mdb", "dir.bak/" })
        << named({ "CENTRAL.MDB", "OLD.bak.txt" }) << named({ ".hidden.bak", "ABLE0101.mdb", "dir.bak" })
        << named({ "There are no backup files to delete", "There are no backup files to delete" });
    // Any letter case; a ".bak" the program did not make goes too; no hidden file, folder or link.
    QTest::newRow("every kind") << named({ "CENTRAL.MDB", "CENTRAL.bak", "central.BAK", "OTHER.bak" })
                                << named({ "ABLE0101.bak", "ABLE0101.mdb", "Foreign.BAK", ".hidden.bak",
                                           "dir.bak/", "link.bak->../CENTRAL/OTHER.bak" })
                                << named({ "CENTRAL.MDB", "OTHER.bak" })
                                << named({ ".hidden.bak", "ABLE0101.mdb", "dir.bak", "link.bak" })
                                << named({ "Deleting Security Symbols File", "Deleting Security Symbols File",
                                           "Deleting ABLE0101.bak", "Deleting Foreign.BAK",
                                           "Backups deleted successfully" });
    // The damaged files that repairs kept, of the central file and of taxpayers; no other file.
    QTest::newRow("damaged files kept by repairs")
        << named({ "CENTRAL damaged 2006-07-31 (2).bak", "CENTRAL damaged 2006-07-31.bak", "CENTRAL.MDB",
                   "OTHER damaged 2006-07-31.bak" })
        << named({ "ABLE0101 damaged 2006-07-31.bak", "ABLE0101.mdb" })
        << named({ "CENTRAL.MDB", "OTHER damaged 2006-07-31.bak" }) << named({ "ABLE0101.mdb" })
        << named({ "Deleting Security Symbols File", "Deleting Security Symbols File",
                   "Deleting ABLE0101 damaged 2006-07-31.bak", "Backups deleted successfully" });
    // With one folder for both, each .bak file is deleted and reported once, and both folder
    // comparisons read the same list.
    QTest::newRow("one folder for both")
        << named({ "ABLE0101.bak", "ABLE0101.mdb", "CENTRAL.MDB", "CENTRAL.bak" }) << named({ "=" })
        << named({ "ABLE0101.mdb", "CENTRAL.MDB" }) << named({ "ABLE0101.mdb", "CENTRAL.MDB" })
        << named(
               { "Deleting Security Symbols File", "Deleting ABLE0101.bak", "Backups deleted successfully" });
}

void TestDelBckup::deleteBackups()
{
    QFETCH(QStringList, central);
    QFETCH(QStringList, taxpayer);
    QFETCH(QStringList, centralLeft);
    QFETCH(QStringList, taxpayerLeft);
    QFETCH(QStringList, helpBar);

    // A fixture folder; ProgramGlobals is built on its path.
    TestProgramFolder folder;
    ProgramGlobals globals(folder.path());
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    FakeMainWindow window;
    // The central file's name is set before the paths, and before ShowDelBackups looks for that
    // name's backups.
    gsCentralName = QStringLiteral("CENTRAL.MDB");
    ProgramFiles::setPaths(folder);
    // The "=" override has to come after setPaths, which sets gsTaxpayerPath itself.
    if (taxpayer == QStringList { QStringLiteral("=") }) {
        gsTaxpayerPath = gsSSFPath;
    }
    makeFiles(gsSSFPath, central);
    // Skipped for one folder, or the "=" entry would be made as a file named "=".
    if (gsTaxpayerPath != gsSSFPath) {
        makeFiles(gsTaxpayerPath, taxpayer);
    }
    // A row deletes exactly when its messages end in success; "no backup file anywhere" ends in
    // "There are…" and gives false.
    const bool deletes = helpBar.last() == QLatin1String("Backups deleted successfully");

    bool closedAfterDelete = false;
    // The callback runs while the delete dialog is up. Each message box expectation is queued
    // before the DelBackups_Delete call that shows it.
    script.expectModal(QStringLiteral("dlgDelBackups"), [&](QObject*) {
        if (deletes) {
            script.expectMsgBox(QStringLiteral("Backups Deleted"),
                                QStringLiteral("Backup Files were deleted successfully"),
                                vbOKOnly + vbInformation, vbOK);
            DelBackups_Delete();
        } else {
            // Nothing to delete: the dialog stays, and Delete can be pressed again.
            for (int i = 0; i < 2; ++i) {
                script.expectMsgBox(QStringLiteral("No Backups"),
                                    QStringLiteral("There are no Backup Files to delete"),
                                    vbOKOnly + vbInformation, vbOK);
                DelBackups_Delete();
            }
        }
        // Read inside the callback: a successful delete must unload the dialog itself, while a
        // press with nothing to delete leaves it loaded.
        closedAfterDelete = !Forms::IsLoaded(dlgDelBackupsForm::form);
        return 0;
    });
    ShowDelBackups();

    // An empty string means every scripted expectation was met, in order.
    QCOMPARE(script.mismatches(), QString());
    QCOMPARE(closedAfterDelete, deletes);
    QCOMPARE(window.helpBar.filter(QRegularExpression(QStringLiteral("^(Deleting|Backups|There)"))), helpBar);
    QCOMPARE(namesIn(gsSSFPath), centralLeft);
    QCOMPARE(namesIn(gsTaxpayerPath), taxpayerLeft);
    // The pointer must have been the hourglass at some point and must be back to the default at
    // the end.
    QVERIFY(script.pointerChanges().contains(MousePointer::Hourglass));
    QCOMPARE(script.mousePointer(), MousePointer::Default);
    // Whichever branch ran, the dialog is unloaded once ShowDelBackups returns.
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgDelBackups")));
}

void TestDelBckup::notes()
{
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    FakeMainWindow window;
    script.expectModal(QStringLiteral("dlgDelBackups"), [&](QObject*) {
        DelBackups_Notes();
        return 0;
    });
    // Queued after the dialog's expectation, because DelBackups_Notes shows the box while the
    // dialog is up. The text is compared whole, with its leading spaces and \r\n breaks.
    script.expectMsgBox(
        QStringLiteral("Delete Backups Notes"),
        QStringLiteral(
            "     Because there is always the possibility of files being damaged and lost, it is important "
            "to keep 'backup' copies of important files. Often this is done by backing up the entire hard "
            "disk or simply by copying files to floppy disks. Either way you are protecting your "
            "information and work time.\r\n"
            "     When the Quillon Compresses or Repairs files it creates backups of the files in case the "
            "process damages the files (this is unlikely, but possible.) In the event that this does "
            "occur, the backups can be copied over the damaged files to restore them.\r\n"
            "     Because the Quillon Taxpayer Files can get very large, these backup files can consume "
            "large amounts of Hard Drive space. To get this space back, these files can be deleted. \r\n"
            "\r\n"
            "For more information on this, please see the manual"),
        vbOKOnly + vbInformation, vbOK);
    ShowDelBackups();
    QCOMPARE(script.mismatches(), QString());
}

void TestDelBckup::notice_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("Backup Taxpayer To Disk") << false;
    QTest::newRow("Restore Taxpayer From Disk") << true;
}

// Both menu items show the one notice with the folders as they are at that moment.
void TestDelBckup::notice()
{
    QFETCH(bool, restore);

    // Default globals: the paths are set by hand below, and no folder is read.
    ProgramGlobals globals;
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    FakeMainWindow window;
    // The paths hold "&" and angle brackets, and the captions must equal them unchanged.
    gsSSFPath = QStringLiteral("/srv/quillon & co/central/");
    // Each row uses a different taxpayer folder, so a caption left from an earlier showing would
    // fail.
    gsTaxpayerPath = restore ? QStringLiteral("/home/ann/<taxpayers>/") : QStringLiteral("/srv/taxpayers/");
    QStringList shown;
    script.expectModal(QStringLiteral("dlgBackupRestore"), [&](QObject*) {
        using namespace dlgBackupRestoreForm;
        // The captions are read in this order, so indexes 0, 1 and 2 below are the central folder,
        // the taxpayer folder and the notice text.
        for (const Forms::Label& label : { lblSSFfolder, lblTaxpayerFolder, txtBakInfo }) {
            shown << Forms::Caption(label);
        }
        return 0;
    });
    restore ? RestoreFromDisk() : BackupToDisk();

    QCOMPARE(script.mismatches(), QString());
    // value() gives an empty string if the callback never ran, so the comparison fails instead of
    // reading out of range.
    QCOMPARE(shown.value(0), gsSSFPath);
    QCOMPARE(shown.value(1), gsTaxpayerPath);
    // Paragraphs are separated by a blank line, \r\n\r\n; exactly four are expected.
    const QStringList paragraphs = shown.value(2).split(QStringLiteral("\r\n\r\n"));
    QCOMPARE(paragraphs.size(), 4);
    QVERIFY(paragraphs.at(0).startsWith(
        QLatin1String("As of version LQ2000.20, this program does not have a backup or restore function.")));
    QVERIFY(paragraphs.at(1).contains(QLatin1String(";  - ")));
    QCOMPARE(
        paragraphs.at(2),
        QStringLiteral("Furthermore, if you feel that you have very important data on your system, consider "
                       "professional backup software like Backup Executive or Arcserve."));
    QVERIFY(paragraphs.at(3).endsWith(QLatin1String("If that old file has an extension of .BAK change that "
                                                    "extension .MDB.")));
    // It speaks of this desktop, not of another system's files and diskettes.
    for (const char* word : { "Windows", "DOS", "diskette" }) {
        // The word itself is the failure message, so a failure names the word that was found.
        QVERIFY2(!shown.value(2).contains(QLatin1String(word)), word);
    }
    // The notice writes nothing to the help bar.
    QCOMPARE(window.helpBar, QStringList());
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgBackupRestore")));
}

// QTEST_GUILESS_MAIN makes only a QCoreApplication, so nothing here shows real widgets.
QTEST_GUILESS_MAIN(TestDelBckup)
#include "test_delbckup.moc"
