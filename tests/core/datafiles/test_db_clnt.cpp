/*
 * Tests the taxpayer file procedures: naming a new file, creating a taxpayer in the central file
 * and in a file of its own, changing its details in both, opening it with its upgrade, and logging
 * a change. The fixture opens the central template with DOE01 and ROE02, each having a central
 * Clients row and its own file at the current tag; openDoe makes DOE01 current as opening it
 * would. Tests script the expected message boxes and modal dialogs and fix the clock with setNow
 * so generated file names are predictable. They then read both files through separate workspaces,
 * so results reflect only what was committed. Failure cases check that nothing changed and whether
 * the program-ending handler ran.
 */
#include "core/datafiles/db_clnt.h"
#include "core/dlgnewmodclientform.h"
#include "datafiles.h"
#include "platform/db/fileops.h"
#include "support/oldfiles.h"
#include "support/standinform.h"
#include "support/taxpayerfiles.h"

#include <QDir>
#include <QTest>

#include <optional>

namespace {

// Every taxpayer in these tests gets this year end, which a file's Client row shows as 2005-12-31.
const QDate YearEnd(2005, 12, 31);
// The style of the message the error handler shows before it ends the program.
constexpr int Fatal = vbOKOnly + vbCritical;

// The central file with taxpayer DOE01 (file doe.mdb) and ROE02 (file roe.mdb).
struct Fixture : DataFiles
{
    Fixture()
    {
        openCentral();
        addTaxpayer(QStringLiteral("DOE01"), QStringLiteral("John Doe"), QStringLiteral("Doe, John"),
                    QStringLiteral("doe.mdb"));
        addTaxpayer(QStringLiteral("ROE02"), QStringLiteral("Ann Roe"), QStringLiteral("Roe, Ann"),
                    QStringLiteral("roe.mdb"));
    }

    // A central row and, unless told otherwise, its file at the given version.
    void addTaxpayer(const QString& code, const QString& name, const QString& sortName,
                     const QString& fileName, const std::optional<QString>& tag = QStringLiteral("LQ2005.20"))
    {
        // The central row is always added; a nullopt tag stops here, which leaves a taxpayer whose
        // file does not exist.
        TaxpayerFiles::addCentralRow(code, name, sortName, fileName);
        if (!tag) {
            return;
        }
        // The file is created at the given tag, then given a Client row that matches the central
        // one.
        OldFiles::makeTaxpayer(taxpayerFile(fileName), tag);
        TaxpayerFiles::addClientRow(taxpayerFile(fileName), code, name, sortName, YearEnd);
    }

    // DOE01 as the current taxpayer, as opening it leaves things.
    void openDoe()
    {
        // Opened through the main workspace into gdbClient, where the procedures under test look
        // for the current taxpayer.
        gdbClient = gwsMain->OpenDatabase(taxpayerFile(QStringLiteral("doe.mdb")));
        window.client.insert(QStringLiteral("[Client Code]"), QStringLiteral("DOE01"));
        State(CLIENTOPEN);
    }

    // Read from the file: an error that ends the program closes gdbCentral.
    static QStringList centralRows()
    {
        Workspace ws(QStringLiteral("Inspect"));
        Database db = ws.OpenDatabase(gsCentralFile, false, true);
        return columnOf(
            db,
            SqlStatement(QStringLiteral("SELECT [Client Code] || '|' || [Client Name] || '|' || [Sort "
                                        "Name] || '|' || [File Name] AS r FROM Clients ORDER BY "
                                        "[Client Code]")),
            QStringLiteral("r"));
    }

    // One line per Client row of the file at path, read through a workspace of its own.
    static QStringList clientRowOf(const QString& path)
    {
        Workspace ws(QStringLiteral("Inspect"));
        Database db = ws.OpenDatabase(path, false, true);
        return columnOf(
            db,
            SqlStatement(QStringLiteral("SELECT [Client Code] || '|' || [Client Name] || '|' || [Sort "
                                        "Name] || '|' || [2nd Line] || '|' || [Year End] AS r FROM "
                                        "Client")),
            QStringLiteral("r"));
    }

    QStringList taxpayerFolder() const { return TaxpayerFiles::folderFiles(); }

    // Expects the error handler's warning that names location; the handler shows it before it ends
    // the program.
    void expectFatal(const QString& location)
    {
        script.expectMsgBoxContaining(QStringLiteral("Warning!"), errorLocation(location), Fatal, vbOK);
    }
};

// The taxpayer dialog as its OK (a new taxpayer from what it shows) or its Cancel leave things.
ScriptedInteraction::DialogHandler newTaxpayerDialog(bool ok, QStringList* shown = nullptr)
{
    // The handler's return value is the dialog's result: 1 when NewClient succeeded with the
    // values shown, 0 on Cancel or when NewClient fails.
    return [ok, shown](QObject* dialog) {
        auto text = [dialog](const char* control) {
            return Forms::Caption(dialog->findChild<QObject*>(QLatin1String(control)));
        };
        // Records the caption and the three text boxes so a test can check what the dialog was
        // filled with.
        if (shown) {
            *shown = QStringList { Forms::Caption(dialog), text("txtClientName"), text("txtSortName"),
                                   text("txtClientCode") };
        }
        if (!ok) {
            return 0;
        }
        return NewClient(text("txtClientName"), text("txtSortName"), text("txtClientCode"), QString(),
                         YearEnd)
            ? 1
            : 0;
    };
}

// A file that cannot be opened reads as empty bytes, which still compares against an earlier read.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Asked when a taxpayer's file is missing: No cancels the open, and Yes offers the New Taxpayer
// dialog.
const QString NoFileQuestion
    = QStringLiteral("A File does not exist for this Taxpayer. Would you like to create a new one?");

} // namespace

class TestDbClnt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void naming_data();
    void naming();
    void namingAvoidsClashes_data();
    void namingAvoidsClashes();
    void newClient_data();
    void newClient();
    void newClientRefused_data();
    void newClientRefused();
    void newClientWithoutFile_data();
    void newClientWithoutFile();
    void newClientInMissingFolder();
    void createClientFileKeepsAnExistingFile();
    void modClientInfo_data();
    void modClientInfo();
    void openClient_data();
    void openClient();
    void disagreeingPairPutRight_data();
    void disagreeingPairPutRight();
    void openClientWithoutItsFile_data();
    void openClientWithoutItsFile();
    void recreateMissingFile_data();
    void recreateMissingFile();
    void recreationPutsBackOnlyItsOwn_data();
    void recreationPutsBackOnlyItsOwn();
    void damagedTaxpayerFiles_data();
    void damagedTaxpayerFiles();
    void fileBusyWhileUpgraded();
    void logChange_data();
    void logChange();
};

void TestDbClnt::initTestCase()
{
    Forms::Register(dlgNewModClientForm::form, [] { return makeStandInForm(dlgNewModClientForm::controls); });
}

void TestDbClnt::naming_data()
{
    QTest::addColumn<QString>("sortName");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("name");
    const QDateTime july(QDate(2006, 7, 31), QTime(10, 5, 17));
    // The name is the sort name's first four characters, then the minute and the second without
    // padding: at 10:05:17 that gives Smit, 5 and 17, so Smit517.mdb.
    QTest::newRow("four letters") << "Smith, Anne" << july << "Smit517.mdb";
    // A shorter sort name is kept whole; at 12:00:09 the minute 0 and the second 9 give Li09.mdb.
    QTest::newRow("shorter than four")
        << "Li" << QDateTime(QDate(2006, 7, 31), QTime(12, 0, 9)) << "Li09.mdb";
    // The prefix stops at the first character that is not a letter or digit, here the apostrophe
    // after O.
    QTest::newRow("cut at an apostrophe") << "O'Brien, Pat" << july << "O517.mdb";
    QTest::newRow("digits count") << "1234 Main" << july << "1234517.mdb";
    // When the cut leaves nothing, the month's abbreviation is used instead: a leading comma at
    // 10:45:03 in December gives Dec453.mdb.
    QTest::newRow("comma first, December")
        << ", Bob" << QDateTime(QDate(2006, 12, 1), QTime(10, 45, 3)) << "Dec453.mdb";
    // No letters, a leading blank, a letter outside a to z and path characters all fall back to
    // the month, so none of them reach the file name.
    QTest::newRow("no letters") << "#$%&!" << july << "Jul517.mdb";
    QTest::newRow("blank first") << " Blank" << july << "Jul517.mdb";
    QTest::newRow("letter outside a-z") << "\u00c9lan" << july << "Jul517.mdb";
    QTest::newRow("path characters") << "../x" << july << "Jul517.mdb";
}

void TestDbClnt::naming()
{
    QFETCH(QString, sortName);
    QFETCH(QDateTime, now);
    QFETCH(QString, name);
    Fixture f;
    f.script.setNow(now);
    QCOMPARE(CalcClientFileName(sortName), name);
    QCOMPARE(f.script.mismatches(), QString());
}

void TestDbClnt::namingAvoidsClashes_data()
{
    QTest::addColumn<QString>("centralName");
    QTest::addColumn<QStringList>("folderFiles");
    QTest::addColumn<QString>("name");
    // A clash moves the time on by one second: Smit517.mdb is taken, so Smit518.mdb is used.
    QTest::newRow("a taxpayer's file name") << "Smit517.mdb" << QStringList {} << "Smit518.mdb";
    // A file already in the folder clashes even when its name differs only in letter case.
    QTest::newRow("a file of the folder, other case") << "" << QStringList { "SMIT517.MDB" } << "Smit518.mdb";
    // Two clashes in a row move two seconds, to 519; the lowercase central name also clashes
    // regardless of case.
    QTest::newRow("both, one second after the other")
        << "smit517.mdb" << QStringList { "Smit518.mdb" } << "Smit519.mdb";
}

void TestDbClnt::namingAvoidsClashes()
{
    QFETCH(QString, centralName);
    QFETCH(QStringList, folderFiles);
    QFETCH(QString, name);
    Fixture f;
    if (!centralName.isEmpty()) {
        // nullopt adds only the central row, so the name is taken in the central file while no
        // file exists.
        f.addTaxpayer(QStringLiteral("X1"), QStringLiteral("X"), QStringLiteral("X"), centralName,
                      std::nullopt);
    }
    for (const QString& file : folderFiles) {
        // Opening for writing creates an empty file, which is enough to occupy the name in the
        // folder.
        QFile touch(f.taxpayerFile(file));
        QVERIFY(touch.open(QIODevice::WriteOnly));
    }
    f.script.setNow(QDateTime(QDate(2006, 7, 31), QTime(10, 5, 17)));
    QCOMPARE(CalcClientFileName(QStringLiteral("Smith, Anne")), name);
}

void TestDbClnt::newClient_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("storedLine");
    // The second line is stored with trailing blanks cut to a single blank and leading blanks
    // kept, so an empty line becomes one blank.
    QTest::newRow("no taxpayer open") << int(CLIENTCLOSED) << "  Apt 4   "
                                      << "  Apt 4 ";
    QTest::newRow("another taxpayer open") << int(CLIENTOPEN) << ""
                                           << " ";
    // State 0 is start-up, where the taxpayer is created but not opened.
    QTest::newRow("during start-up") << 0 << "x"
                                     << "x ";
}

void TestDbClnt::newClient()
{
    QFETCH(int, state);
    QFETCH(QString, line);
    QFETCH(QString, storedLine);
    Fixture f;
    if (state == CLIENTOPEN) {
        f.openDoe();
    }
    State(std::int16_t(state));
    // At 9:05:07 this sort name gives Publ plus 5 and 7, hence the Publ57.mdb expected below.
    f.script.setNow(QDateTime(QDate(2006, 7, 31), QTime(9, 5, 7)));

    QVERIFY(NewClient(QStringLiteral("Mary \"Q\" Public"), QStringLiteral("Public, Mary"),
                      QStringLiteral("PUB01"), line, YearEnd));
    QCOMPARE(f.script.mismatches(), QString());
    // The name with double quotes is stored as given in both the central row and the file.
    QVERIFY(f.centralRows().contains(QStringLiteral("PUB01|Mary \"Q\" Public|Public, Mary|Publ57.mdb")));
    QCOMPARE(
        Fixture::clientRowOf(f.taxpayerFile(QStringLiteral("Publ57.mdb"))),
        QStringList { QStringLiteral("PUB01|Mary \"Q\" Public|Public, Mary|") + storedLine + "|2005-12-31" });

    // Any state other than start-up opens the new taxpayer, replacing one already open.
    const bool opens = state != 0;
    QCOMPARE(State(STATE_QUERY), opens ? CLIENTOPEN : 0);
    QCOMPARE(gdbClient.isOpen(), opens);
    // The main window is told once, with the new file name and the code.
    QCOMPARE(f.window.updateCurrClientCalls, opens ? QStringList { "Publ57.mdb|PUB01" } : QStringList());
    if (opens) {
        QCOMPARE(gdbClient.Name(), f.taxpayerFile(QStringLiteral("Publ57.mdb")));
        // A new file keeps its template's version; no upgrade ran.
        QCOMPARE(f.window.helpBar, QStringList());
    }
}

void TestDbClnt::newClientRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("sortName");
    QTest::addColumn<int>("sortAnswer"); // 0: no question
    QTest::addColumn<bool>("created");
    // The code check ignores letter case: doe01 is refused as DOE01, and the message names it in
    // capitals.
    QTest::newRow("code in use, other case") << "doe01"
                                             << "New, Name" << 0 << false;
    // A duplicate sort name, also matched without regard to case, is only a question, and OK
    // creates the taxpayer anyway.
    QTest::newRow("sort name in use, Cancel") << "NEW01"
                                              << "doe, john" << vbCancel << false;
    QTest::newRow("sort name in use, OK") << "NEW01"
                                          << "Doe, John" << vbOK << true;
}

void TestDbClnt::newClientRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, sortName);
    QFETCH(int, sortAnswer);
    QFETCH(bool, created);
    Fixture f;
    if (code == QLatin1String("doe01")) {
        f.script.expectMsgBox(QStringLiteral("Taxpayer Code in use!"),
                              QStringLiteral("The Taxpayer Code: DOE01 is already in use. Please enter a new "
                                             "Taxpayer Code."),
                              vbOKOnly + vbInformation, vbOK);
    }
    if (sortAnswer) {
        f.script.expectMsgBox(
            QStringLiteral("Sort Name already exists!"),
            QStringLiteral("The Sort Name for this Client already exists for another Client. This "
                           "is OK, however you may want to change it if you want unique Sort "
                           "Names.\nIf you want to keep the Sort Name, click OK, otherwise click "
                           "Cancel."),
            vbOKCancel + vbQuestion, sortAnswer);
    }
    // Taken before the call so the check below can count exactly one new file when the taxpayer is
    // created.
    const QStringList folder = f.taxpayerFolder();

    QCOMPARE(NewClient(QStringLiteral("Name"), sortName, code, QString(), YearEnd), created);
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.centralRows().size(), created ? 3 : 2);
    QCOMPARE(f.taxpayerFolder().size(), folder.size() + (created ? 1 : 0));
}

void TestDbClnt::newClientWithoutFile_data()
{
    QTest::addColumn<bool>("templateMissing");
    QTest::addColumn<QString>("name");
    QTest::newRow("template missing") << true << "Name";
    // A name of 51 characters is too long for the file, so creating the file fails just as it does
    // without the template.
    QTest::newRow("name too long for the file") << false << QString(51, QLatin1Char('N'));
}

void TestDbClnt::newClientWithoutFile()
{
    QFETCH(bool, templateMissing);
    QFETCH(QString, name);
    Fixture f;
    if (templateMissing) {
        QVERIFY(QFile::remove(f.templatePath("LQ_CLNT.MDB")));
    }
    const QStringList central = f.centralRows();
    const QStringList folder = f.taxpayerFolder();
    // Both failures reach the handler at CreateClientFile, which ends the program; no central row
    // is kept and no file is left in the folder.
    f.expectFatal(QStringLiteral("CreateClientFile"));

    QVERIFY(!NewClient(name, QStringLiteral("Sort"), QStringLiteral("NEW01"), QString(), YearEnd));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.script.endProcessCalls(), 1);
    QCOMPARE(f.centralRows(), central);
    QCOMPARE(f.taxpayerFolder(), folder);
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
}

// A file of that name in the taxpayer folder is never overwritten: the creation is refused through
// the error handler, which ends the program, and the file stays as it was, whoever it belongs to.
void TestDbClnt::createClientFileKeepsAnExistingFile()
{
    Fixture f;
    const QString path = f.taxpayerFile(QStringLiteral("doe.mdb"));
    const QByteArray before = bytesOf(path);
    f.expectFatal(QStringLiteral("CreateClientFile"));

    // The file name given is that of DOE01's existing file.
    QVERIFY(!CreateClientFile(QStringLiteral("Ann Other"), QStringLiteral("Other, Ann"),
                              QStringLiteral("OTH01"), QString(), YearEnd, QStringLiteral("doe.mdb")));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.script.endProcessCalls(), 1);
    QCOMPARE(bytesOf(path), before);
}

// A taxpayer folder that is gone is the "path not found" error, whose explanation points at the
// folder settings, and nothing is written.
void TestDbClnt::newClientInMissingFolder()
{
    Fixture f;
    const QStringList central = f.centralRows();
    // Removing the whole folder makes the creation fail with error 76.
    QVERIFY(QDir(gsTaxpayerPath).removeRecursively());
    f.script.expectMsgBoxContaining(QStringLiteral("Error!"), QStringLiteral("Error Number:   76"),
                                    vbOKOnly + vbCritical, vbOK);

    QVERIFY(!NewClient(QStringLiteral("Name"), QStringLiteral("Sort"), QStringLiteral("NEW01"), QString(),
                       YearEnd));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.script.endProcessCalls(), 1);
    QCOMPARE(f.centralRows(), central);
    // The failed creation does not make the folder again.
    QVERIFY(!QFileInfo::exists(gsTaxpayerPath));
}

void TestDbClnt::modClientInfo_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("fileHoldsCode"); // a second Client row in the file already has the new code
    QTest::addColumn<QString>("readElsewhere"); // the file another program reads meanwhile
    // The line is stored with trailing blanks cut to one: '  second  ' becomes '  second '.
    QTest::newRow("every value") << "DOE09"
                                 << "  second  " << true << false << "";
    // The taxpayer's own code in another letter case is not a clash, and is stored as typed.
    QTest::newRow("same code, other case") << "doe01"
                                           << "" << true << false << "";
    // Another taxpayer's code in another letter case is refused.
    QTest::newRow("another taxpayer's code") << "roe02"
                                             << "" << false << false << "";
    // Sixty characters are too long for the file's line, so the handler at ModClientInfo ends the
    // program and both rows stay as they were.
    QTest::newRow("line too long for the file")
        << "DOE09" << QString(60, QLatin1Char('x')) << false << false << "";
    // The central row is written first; the file's refusal takes it back.
    QTest::newRow("file refuses the code") << "DOE09"
                                           << "" << false << true << "";
    // The one commit over both files cannot take a file another program reads: neither changes.
    QTest::newRow("taxpayer file read elsewhere") << "DOE09"
                                                  << "" << false << false << "doe.mdb";
    QTest::newRow("central file read elsewhere") << "DOE09"
                                                 << "" << false << false << "CENTRAL.MDB";
}

void TestDbClnt::modClientInfo()
{
    QFETCH(QString, code);
    QFETCH(QString, line);
    QFETCH(bool, saved);
    QFETCH(bool, fileHoldsCode);
    QFETCH(QString, readElsewhere);
    Fixture f;
    std::unique_ptr<Workspace> reader;
    Database held;
    if (!readElsewhere.isEmpty()) {
        // A short busy timeout makes the locked file fail quickly instead of making the test wait.
        gwsMain->setBusyTimeout(100);
        gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
        f.script.expectMsgBoxContaining(QStringLiteral("Warning"),
                                        QStringLiteral("the file being accessed is currently unavailable"),
                                        vbOKOnly + vbInformation, vbOK);
    }
    f.openDoe();
    if (!readElsewhere.isEmpty()) {
        reader = std::make_unique<Workspace>(QStringLiteral("Reader"));
        held = reader->OpenDatabase(readElsewhere == QLatin1String("doe.mdb") ? f.taxpayerFile(readElsewhere)
                                                                              : gsCentralFile,
                                    false, true);
        // An open transaction with a read of Version keeps the file held until the Rollback after
        // the call.
        reader->BeginTrans();
        held.OpenRecordset(QStringLiteral("Version"), dbOpenSnapshot);
    }
    if (fileHoldsCode) {
        // The new code is already in the file's Client table, so the file sees it as in use.
        gdbClient.Execute(SqlStatement(QStringLiteral("INSERT INTO Client ([Client Code]) VALUES (:c)"),
                                       { { QStringLiteral("c"), code } }));
    }
    // Both files are read before the call, so a failure can be shown to have changed neither.
    const QStringList central = f.centralRows();
    const QStringList fileRow = Fixture::clientRowOf(f.taxpayerFile(QStringLiteral("doe.mdb")));
    // Both refusals show the same message, naming the code as typed.
    if (code == QLatin1String("roe02") || fileHoldsCode) {
        f.script.expectMsgBox(QStringLiteral("Taxpayer Code in use!"),
                              QStringLiteral("The Taxpayer Code: %1 is already in use. Please enter a new "
                                             "Taxpayer Code.")
                                  .arg(code),
                              vbOKOnly + vbInformation, vbOK);
    } else if (!saved && readElsewhere.isEmpty()) {
        f.expectFatal(QStringLiteral("ModClientInfo"));
    }

    QCOMPARE(ModClientInfo(QStringLiteral("Jane Doe"), QStringLiteral("Doe, Jane"), code, line,
                           QDate(2006, 6, 30)),
             saved);
    QCOMPARE(f.script.mismatches(), QString());
    // The reader's transaction ends only after the call, so the file stayed held for the whole
    // change.
    if (reader) {
        reader->Rollback();
    }
    if (!saved) {
        // Both rows or neither.
        QCOMPARE(f.centralRows(), central);
        QCOMPARE(Fixture::clientRowOf(f.taxpayerFile(QStringLiteral("doe.mdb"))), fileRow);
        return;
    }
    // The same storage rule for the line: empty becomes one blank, and trailing blanks become one.
    const QString stored = line.isEmpty() ? QStringLiteral(" ") : QStringLiteral("  second ");
    QCOMPARE(f.centralRows(),
             (QStringList { code + "|Jane Doe|Doe, Jane|doe.mdb", "ROE02|Ann Roe|Roe, Ann|roe.mdb" }));
    QCOMPARE(Fixture::clientRowOf(f.taxpayerFile(QStringLiteral("doe.mdb"))),
             QStringList { code + "|Jane Doe|Doe, Jane|" + stored + "|2006-06-30" });
    // The taxpayer stays current, and the window is told its file and its new code.
    QCOMPARE(f.window.updateCurrClientCalls, QStringList { "doe.mdb|" + code });
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
}

void TestDbClnt::disagreeingPairPutRight_data()
{
    QTest::addColumn<QString>("centralCode"); // the code the central row has now
    QTest::addColumn<int>("answer"); // to the question, 0 when none may be asked
    QTest::newRow("same code, other names: put right without a word") << "DOE01" << 0;
    QTest::newRow("a code no taxpayer has, Yes: put right") << "DOE99" << int(vbYes);
    QTest::newRow("a code no taxpayer has, No: left as it is, not opened") << "DOE99" << int(vbNo);
}

// A change that an older release committed to the central file only: the taxpayer opens by its
// central row. A file with the taxpayer's code takes that row's name and sort name; a file whose code
// no taxpayer has takes them and the code only when the user says so, and is left as it is
// otherwise. A change after the file was put right works.
void TestDbClnt::disagreeingPairPutRight()
{
    QFETCH(QString, centralCode);
    QFETCH(int, answer);
    Fixture f;
    // The central row is changed without touching the file, as a commit to the central file alone
    // would leave it.
    gdbCentral.Execute(
        SqlStatement(QStringLiteral("UPDATE Clients SET [Client Code] = :code, [Client Name] = "
                                    "'John Q Doe', [Sort Name] = 'Doe, John Q' WHERE [Client "
                                    "Code] = 'DOE01'"),
                     { { QStringLiteral("code"), Value(centralCode) } }));
    const QString path = f.taxpayerFile(QStringLiteral("doe.mdb"));
    // Raw bytes are kept so that answering No can be shown to leave the file untouched.
    const QByteArray before = bytesOf(path);
    if (answer != 0) {
        // The question's default button is the second one, No.
        f.script.expectMsgBox(
            QStringLiteral("Another Taxpayer's File?"),
            QStringLiteral("The file of the taxpayer John Q Doe (taxpayer code DOE99), ") + path
                + QStringLiteral(", holds the records of John Doe with the taxpayer code "
                                 "DOE01, which no taxpayer in the Security Symbols File has. "
                                 "Are these the records of John Q Doe? Yes gives the file this "
                                 "taxpayer's name, sort name and code; No leaves the file as it "
                                 "is and opens no taxpayer."),
            vbYesNo + vbQuestion + vbDefaultButton2, answer);
    }
    // Only No stops the open; both the silent correction and Yes open the taxpayer.
    const bool taken = answer != vbNo;
    QCOMPARE(OpenClient(centralCode), taken);
    QCOMPARE(f.script.mismatches(), QString());
    if (!taken) {
        QCOMPARE(bytesOf(path), before);
        QVERIFY(!gdbClient.isOpen());
        QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
        QCOMPARE(f.window.updateCurrClientCalls, QStringList());
        return;
    }
    // The file now carries the central row's code, name and sort name.
    QCOMPARE(Fixture::clientRowOf(path),
             QStringList { centralCode + "|John Q Doe|Doe, John Q|line |2005-12-31" });
    // A later change back to DOE01 goes through in both files.
    QVERIFY(ModClientInfo(QStringLiteral("John Doe"), QStringLiteral("Doe, John"), QStringLiteral("DOE01"),
                          QStringLiteral("line"), YearEnd));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(Fixture::clientRowOf(path), QStringList { "DOE01|John Doe|Doe, John|line |2005-12-31" });
    QVERIFY(f.centralRows().contains(QStringLiteral("DOE01|John Doe|Doe, John|doe.mdb")));
}

void TestDbClnt::openClient_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("helpBar");
    QTest::newRow("current") << "LQ2005.20" << QStringList {};
    // From LQ2001.01 the open upgrades in two steps, each shown on the help bar, and the file ends
    // at LQ2005.20.
    QTest::newRow("an older release")
        << "LQ2001.01" << QStringList { "Updating to LQ2001.12", "Updating to LQ2005.20" };
}

void TestDbClnt::openClient()
{
    QFETCH(QString, tag);
    QFETCH(QStringList, helpBar);
    Fixture f;
    f.addTaxpayer(QStringLiteral("OLD01"), QStringLiteral("Old"), QStringLiteral("Old"),
                  QStringLiteral("old.mdb"), tag);
    f.openDoe();

    // The code is matched without regard to case, and the window receives it as typed.
    QVERIFY(OpenClient(QStringLiteral("old01")));
    QCOMPARE(f.script.mismatches(), QString());
    QVERIFY(gdbClient.isOpen());
    QCOMPARE(gdbClient.Name(), f.taxpayerFile(QStringLiteral("old.mdb")));
    QCOMPARE(f.window.updateCurrClientCalls, QStringList { "old.mdb|old01" });
    QCOMPARE(f.window.helpBar, helpBar);
    QCOMPARE(versionOf(gdbClient), QStringLiteral("LQ2005.20"));
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
}

void TestDbClnt::openClientWithoutItsFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("elsewhere"); // a real taxpayer file the name could reach
    // Each name is treated as missing even when a valid taxpayer file sits where it points: a
    // parent folder, an absolute path or a sub folder.
    QTest::newRow("file deleted") << "gone.mdb" << QString();
    QTest::newRow("parent folder") << "../outside.mdb"
                                   << "../outside.mdb";
    QTest::newRow("absolute path") << "ABSOLUTE"
                                   << "../abs.mdb";
    QTest::newRow("sub folder") << "sub/in.mdb"
                                << "sub/in.mdb";
}

void TestDbClnt::openClientWithoutItsFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, elsewhere);
    Fixture f;
    if (!elsewhere.isEmpty()) {
        QDir(gsTaxpayerPath).mkpath(QStringLiteral("sub"));
        // A real file at the current tag is put where the name would lead.
        OldFiles::makeTaxpayer(f.taxpayerFile(elsewhere), QStringLiteral("LQ2005.20"));
    }
    if (fileName == QLatin1String("ABSOLUTE")) {
        // The absolute case points at ../abs.mdb by its full path.
        fileName = QFileInfo(f.taxpayerFile(elsewhere)).absoluteFilePath();
    }
    f.addTaxpayer(QStringLiteral("MIS01"), QStringLiteral("Miss"), QStringLiteral("Miss"), fileName,
                  std::nullopt);
    f.openDoe();
    const QStringList central = f.centralRows();
    // No to the question, then a notice that the open was cancelled.
    f.script.expectMsgBox(QStringLiteral("No Taxpayer File"), NoFileQuestion, vbYesNo + vbExclamation, vbNo);
    f.script.expectMsgBox(QStringLiteral("Cancelled..."), QStringLiteral("Open Taxpayer cancelled"),
                          vbOKOnly + vbInformation, vbOK);

    QVERIFY(!OpenClient(QStringLiteral("MIS01")));
    QCOMPARE(f.script.mismatches(), QString());
    // The taxpayer opened before is closed as well: a refused open leaves no taxpayer current.
    QVERIFY(!gdbClient.isOpen());
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
    QCOMPARE(f.centralRows(), central);
    QCOMPARE(f.window.updateCurrClientCalls, QStringList());
}

void TestDbClnt::recreateMissingFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK makes it anew") << "gone.mdb" << true;
    QTest::newRow("Cancel keeps the taxpayer") << "gone.mdb" << false;
    // A name outside the folder is not made again there; the parent folder is checked below to be
    // unchanged.
    QTest::newRow("outside name, OK") << "../gone.mdb" << true;
    QTest::newRow("outside name, Cancel") << "../gone.mdb" << false;
}

void TestDbClnt::recreateMissingFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, ok);
    Fixture f;
    f.addTaxpayer(QStringLiteral("MIS01"), QStringLiteral("Mia Miss"), QStringLiteral("Miss, Mia"), fileName,
                  std::nullopt);
    const QStringList central = f.centralRows();
    const QStringList parentFolder = QDir(gsTaxpayerPath + QStringLiteral("..")).entryList(QDir::Files);
    // At 9:01:02 this sort name gives Miss12.mdb.
    f.script.setNow(QDateTime(QDate(2006, 7, 31), QTime(9, 1, 2)));
    f.script.expectMsgBox(QStringLiteral("No Taxpayer File"), NoFileQuestion, vbYesNo + vbExclamation, vbYes);
    QStringList shown;
    // The dialog is filled from the central row and titled New Taxpayer.
    f.script.expectModal(QStringLiteral("dlgNewModClient"), newTaxpayerDialog(ok, &shown));

    // OpenClient returns false even when the taxpayer was made anew; the new file is opened by
    // NewClient inside the dialog.
    QVERIFY(!OpenClient(QStringLiteral("MIS01")));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(shown, (QStringList { "New Taxpayer", "Mia Miss", "Miss, Mia", "MIS01" }));
    QCOMPARE(QDir(gsTaxpayerPath + QStringLiteral("..")).entryList(QDir::Files), parentFolder);
    if (!ok) {
        QCOMPARE(f.centralRows(), central);
        QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
        QVERIFY(!gdbClient.isOpen());
        return;
    }
    // The row is replaced rather than added: the count and the code stay the same, and the file
    // name is the new one.
    QVERIFY(f.centralRows().contains(QStringLiteral("MIS01|Mia Miss|Miss, Mia|Miss12.mdb")));
    QCOMPARE(f.centralRows().size(), central.size());
    QCOMPARE(gdbClient.Name(), f.taxpayerFile(QStringLiteral("Miss12.mdb")));
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
}

void TestDbClnt::recreationPutsBackOnlyItsOwn_data()
{
    QTest::addColumn<QString>("meanwhile"); // while the New Taxpayer dialog is up
    QTest::newRow("Cancel while another program sets the taxpayer's file aside to delete it") << "deleting";
    QTest::newRow("OK under another code while another program deletes another taxpayer") << "other code";
}

// The taxpayer whose file is missing is offered anew; its row goes while the dialog is up. The row
// comes back only when no taxpayer was made meanwhile and no other program is deleting the taxpayer:
// a row count that came out as before proves neither.
void TestDbClnt::recreationPutsBackOnlyItsOwn()
{
    QFETCH(QString, meanwhile);
    Fixture f;
    f.addTaxpayer(QStringLiteral("MIS01"), QStringLiteral("Mia Miss"), QStringLiteral("Miss, Mia"),
                  QStringLiteral("gone.mdb"), std::nullopt);
    f.script.setNow(QDateTime(QDate(2006, 7, 31), QTime(9, 1, 2)));
    f.script.expectMsgBox(QStringLiteral("No Taxpayer File"), NoFileQuestion, vbYesNo + vbExclamation, vbYes);
    const QString gone = f.taxpayerFile(QStringLiteral("gone.mdb"));
    // Kept until the test ends, so the other program's deletion is still under way when OpenClient
    // decides.
    std::optional<FileOps::LiveMark> deleting;
    f.script.expectModal(QStringLiteral("dlgNewModClient"), [&](QObject*) {
        if (meanwhile == QLatin1String("deleting")) {
            // The file came back, and another program's deletion took it aside.
            OldFiles::makeTaxpayer(gone, QStringLiteral("LQ2005.20"));
            deleting.emplace(gone);
            CHECK_VERIFY(FileOps::renameNoReplace(gone, FileOps::keptPathFor(gone)));
            return 0;
        }
        // A second workspace acts as another program that deletes ROE02 while NEW01 is being made.
        Workspace other(QStringLiteral("Other program"));
        Database central = other.OpenDatabase(gsCentralFile);
        central.Execute(SqlStatement(QStringLiteral("DELETE FROM [Clients] WHERE [Client Code] = 'ROE02'")));
        return NewClient(QStringLiteral("Mia Miss"), QStringLiteral("Miss, Mia"), QStringLiteral("NEW01"),
                         QString(), YearEnd)
            ? 1
            : 0;
    });

    QVERIFY(!OpenClient(QStringLiteral("MIS01")));
    QCOMPARE(f.script.mismatches(), QString());
    QStringList codes;
    for (const QString& row : f.centralRows()) {
        codes << row.section(QLatin1Char('|'), 0, 0);
    }
    // Neither case puts MIS01 back: in one the deletion holds its file, in the other NEW01 was
    // made meanwhile.
    const QStringList left = meanwhile == QLatin1String("deleting") ? QStringList { "DOE01", "ROE02" }
                                                                    : QStringList { "DOE01", "NEW01" };
    QCOMPARE(codes, left);
}

void TestDbClnt::damagedTaxpayerFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("location");
    // Unreadable bytes give a notice at OpenClientFile; a missing Version table fails in the
    // upgrade; a missing Client table fails only when the taxpayer is changed.
    QTest::newRow("not a database") << "garbage"
                                    << "Possible Error!"
                                    << "OpenClientFile";
    QTest::newRow("no Version table") << "Version"
                                      << "Warning!"
                                      << "UpdateCurrClientDB";
    QTest::newRow("no Client table") << "Client"
                                     << "Warning!"
                                     << "ModClientInfo";
}

void TestDbClnt::damagedTaxpayerFiles()
{
    QFETCH(QString, damage);
    QFETCH(QString, title);
    QFETCH(QString, location);
    Fixture f;
    const QString path = f.taxpayerFile(QStringLiteral("roe.mdb"));
    if (damage == QLatin1String("garbage")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of x replace the file, so it no longer opens as a database.
        file.write(QByteArray(4096, 'x'));
    } else {
        Workspace ws(QStringLiteral("Damage"));
        Database db = ws.OpenDatabase(path);
        db.Execute(SqlStatement(QStringLiteral("DROP TABLE \"%1\"").arg(damage)));
    }
    const QStringList central = f.centralRows();
    // A file the layer can read is compared by content: opening it writes its version tag back.
    const bool readable = damage != QLatin1String("garbage");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Only the readable files can be read back through the layer; the garbage file is compared by
    // its bytes.
    const QStringList content = readable ? contentOfFile(path) : QStringList();
    f.script.expectMsgBoxContaining(title, errorLocation(location),
                                    title == QLatin1String("Warning!") ? Fatal : vbOKOnly + vbInformation,
                                    vbOK);

    if (location == QLatin1String("ModClientInfo")) {
        QVERIFY(OpenClient(QStringLiteral("ROE02")));
        QVERIFY(!ModClientInfo(QStringLiteral("New"), QStringLiteral("New"), QStringLiteral("NEW01"),
                               QString(), YearEnd));
    } else {
        // The file is not left open at a version the program cannot work with.
        QVERIFY(!OpenClient(QStringLiteral("ROE02")));
        QVERIFY(!gdbClient.isOpen());
        QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
    }
    QCOMPARE(f.script.mismatches(), QString());
    // Each kind of damage ends the program exactly once, including the one shown as an information
    // notice.
    QCOMPARE(f.script.endProcessCalls(), 1);
    QCOMPARE(f.centralRows(), central);
    if (readable) {
        QCOMPARE(contentOfFile(path), content);
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
}

void TestDbClnt::fileBusyWhileUpgraded()
{
    Fixture f;
    const QString path = f.taxpayerFile(QStringLiteral("roe.mdb"));
    const QStringList content = contentOfFile(path);
    // 50 ms, so the held file is reported quickly.
    gwsMain->setBusyTimeout(50);
    // Another user is writing to the file while it is opened and upgraded.
    Workspace other(QStringLiteral("Other"));
    Database held = other.OpenDatabase(path);
    // An uncommitted write keeps the file held, so the upgrade's write cannot go through.
    other.BeginTrans();
    held.Execute(SqlStatement(QStringLiteral("UPDATE Version SET Version = Version")));
    f.script.expectMsgBoxContaining(QStringLiteral("Warning"),
                                    QStringLiteral("the file being accessed is currently unavailable."),
                                    vbOKOnly + vbInformation, vbOK);

    // Told, and not left open at a version the program cannot work with.
    QVERIFY(!OpenClient(QStringLiteral("ROE02")));
    QCOMPARE(f.script.mismatches(), QString());
    // A busy file gives a notice only; the program is not ended.
    QCOMPARE(f.script.endProcessCalls(), 0);
    QVERIFY(!gdbClient.isOpen());
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
    // The other write is rolled back before the file is read again, so the content matches what it
    // was at the start.
    other.Rollback();
    held.Close();
    QCOMPARE(contentOfFile(path), content);
}

void TestDbClnt::logChange_data()
{
    QTest::addColumn<int>("extra");
    QTest::newRow("as long as the field") << 0;
    QTest::newRow("one character more") << 1;
}

void TestDbClnt::logChange()
{
    QFETCH(int, extra);
    Fixture f;
    f.openDoe();
    // The Description field's declared size in the file sets the lengths tested.
    const int size = gdbClient.FieldDefOf(QStringLiteral("Change"), QStringLiteral("Description")).size;
    QVERIFY(size > 0);
    QString description;
    // Builds text cycling through a to z, exactly size characters long or one longer.
    for (int i = 0; i < size + extra; ++i) {
        description += QLatin1Char(char('a' + i % 26));
    }
    // Nothing is shown while the row is written, maybe under a post's write lock: the notice comes
    // back for the caller to show once the lock is let go.
    const std::optional<PostBox> notice
        = LogChange(QStringLiteral("R&D \"Growth\""), 42, QDate(2006, 7, 31), description);
    // Nothing was shown during the call.
    QCOMPARE(f.script.asked(), QStringList());
    // Only the description that is one character too long returns a notice.
    QCOMPARE(notice.has_value(), extra != 0);
    if (notice) {
        QCOMPARE(notice->title, QStringLiteral("Non-Fatal Error"));
        QCOMPARE(notice->text,
                 QStringLiteral("Description length error in LogChange(). This error will not affect "
                                "any of your data, and you may continue with your work. Please report "
                                "the error to Orvalle Tax Software, Inc."));
        QCOMPARE(notice->style, vbOKOnly + vbInformation);
    }
    QCOMPARE(f.script.mismatches(), QString());
    // The day alone, without a time of day.
    QCOMPARE(columnOf(gdbClient,
                      SqlStatement(
                          QStringLiteral("SELECT [Date] || '|' || [Port Name] || '|' || [Sec ID] || '|' || "
                                         "Description AS r FROM Change")),
                      QStringLiteral("r")),
             QStringList { "2006-07-31|R&D \"Growth\"|42|" + description.left(size) });
}

QTEST_GUILESS_MAIN(TestDbClnt)
#include "test_db_clnt.moc"
