/*
 * Tests the update chain that carries old central and taxpayer files to the current tag LQ2005.20,
 * using files OldFiles builds at a chosen tag and a DataFiles fixture whose script checks the
 * message boxes shown and whose window collects the help bar's texts. The chain tests check how
 * many steps ran, how the first and last are worded, and that the final version and schema equal
 * the program's template. A run with no steps must leave the file's content untouched. Other tests
 * cover a failing step, which must leave the file as it was, and single steps: dlgOpenClient,
 * missing taxpayer queries, the sell method migration, zero-length text fields and the day
 * queries. The globals gdbCentral, gdbClient, gwsMain and gbUpdateAll carry state to the code
 * under test, so they are set before each call that is checked.
 */
#include "core/datafiles/db_cent.h"
#include "core/datafiles/update.h"
#include "core/datafiles/zerolen.h"
#include "datafiles.h"
#include "support/oldfiles.h"

#include <QTest>

#include <optional>

namespace {

// The tag of a current file; every chain ends here, and a file already at it takes no steps unless
// Update All is on.
const QString Current = QStringLiteral("LQ2005.20");
// Stands for a file whose version tag is Null: tagOf turns it into no tag, while the text still
// serves as a data row's value.
const QString NullTag = QStringLiteral("<Null>");
// The style of the box a failed step shows: OK only, with the critical icon.
constexpr int Fatal = vbOKOnly + vbCritical;

// Maps a row's tag text to what OldFiles takes, giving no tag for NullTag so that the file gets a
// Null version.
std::optional<QString> tagOf(const QString& text)
{
    return text == NullTag ? std::nullopt : std::optional<QString>(text);
}

// Reads a file's schema through a workspace of its own, so the program's gwsMain, gdbCentral and
// gdbClient are not touched; used for the templates and for files before the program opens them.
QStringList schemaOfFile(const QString& path)
{
    Workspace ws(QStringLiteral("Inspect"));
    Database db = ws.OpenDatabase(path, false, true);
    return schemaOf(db);
}

// Each tag of the chain with the number of steps a file of that tag passes and the tag its first
// step reaches.
void chainRows()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("updateAll");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("firstReached");
    // Each tag's count is the number of chain steps after it, so LQ2001.12 takes 1 and LQ96.11
    // takes 16; LQ95.10 and LQ96.10, like LQ98.20 and LQ99.10, share a count and a first target.
    const struct
    {
        const char* tag;
        int steps;
        const char* first;
    } rows[] = {
        { "LQ95.10", 17, "LQ96.11" },    { "LQ96.10", 17, "LQ96.11" },    { "LQ96.11", 16, "LQ96.12" },
        { "LQ96.12", 15, "LQ96.13" },    { "LQ96.13", 14, "LQ96.20" },    { "LQ96.20", 13, "LQ96.21" },
        { "LQ96.21", 12, "LQ97.10" },    { "LQ97.10", 11, "LQ98.10" },    { "LQ98.10", 10, "LQ98.20" },
        { "LQ98.20", 9, "LQ1999.10" },   { "LQ99.10", 9, "LQ1999.10" },   { "LQ1999.10", 8, "LQ1999.20" },
        { "LQ1999.20", 7, "LQ1999.21" }, { "LQ1999.21", 6, "LQ2000.10" }, { "LQ2000.10", 5, "LQ2000.20" },
        { "LQ2000.20", 4, "LQ2000.23" }, { "LQ2000.23", 3, "LQ2001.01" }, { "LQ2001.01", 2, "LQ2001.12" },
        { "LQ2001.12", 1, "LQ2005.20" }, { "LQ2005.20", 0, "" },
    };
    for (const auto& r : rows) {
        // Rows named by their tag, without Update All.
        QTest::newRow(r.tag) << QString::fromLatin1(r.tag) << false << r.steps
                             << QString::fromLatin1(r.first);
    }
    // A Null tag runs 18 steps, one more than the oldest tags, and Update All runs the same 18 on
    // a current file or on LQ96.11; a later tag and an empty tag run none.
    QTest::newRow("Null tag") << NullTag << false << 18 << "LQ96.11";
    QTest::newRow("Update All, current file") << Current << true << 18 << "LQ96.11";
    QTest::newRow("Update All, old file") << "LQ96.11" << true << 18 << "LQ96.11";
    QTest::newRow("a later release") << "LQ2010.10" << false << 0 << "";
    QTest::newRow("empty tag") << "" << false << 0 << "";
}

// A taxpayer file's securities as "portfolio symbol method" ("-" for a Null method).
void addOldSecurities(const QString& path, const QStringList& securities)
{
    Workspace ws(QStringLiteral("Setup"));
    Database db = ws.OpenDatabase(path);
    for (const QString& s : securities) {
        // Each entry must hold exactly three space-separated parts, so names with spaces cannot be
        // given: "P1 FUND 1" gives portfolio P1, symbol FUND, method 1.
        const QStringList parts = s.split(QLatin1Char(' '));
        // OR IGNORE lets several securities name one portfolio without failing on the duplicate.
        db.Execute(SqlStatement(QStringLiteral("INSERT OR IGNORE INTO Portfolio ([Port Name]) VALUES (:p)"),
                                { { QStringLiteral("p"), parts[0] } }));
        // A method of "-" is stored as Null, any other text as its integer value, so "300" is
        // stored as 300.
        db.Execute(SqlStatement(
            QStringLiteral(
                "INSERT INTO Security ([Sec Symbol], [Port Name], [Sell Method]) VALUES (:s, :p, :m)"),
            { { QStringLiteral("s"), parts[1] },
              { QStringLiteral("p"), parts[0] },
              { QStringLiteral("m"), parts[2] == QLatin1String("-") ? Value() : Value(parts[2].toInt()) } }));
    }
}

// "symbol method" for the first row that the migration's own query gives for each symbol.
QStringList firstMethodPerSymbol(Database& db)
{
    QStringList firsts;
    QStringList seen;
    Recordset rs = db.OpenRecordset(
        SqlStatement(QStringLiteral(
            "SELECT DISTINCT [Sec Symbol], [Sell Method] FROM Security ORDER BY [Sec Symbol];")),
        dbOpenSnapshot);
    // Rows come sorted by symbol, but the order of methods within one symbol is the engine's; only
    // the first row met for a symbol counts, and symbols match without regard to case, so "fund"
    // after "FUND" is skipped.
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString symbol = rs[QStringLiteral("Sec Symbol")].toString();
        if (!seen.contains(symbol, Qt::CaseInsensitive)) {
            seen << symbol;
            const Value m = rs[QStringLiteral("Sell Method")].value();
            // A Null method is written as 255, the form the migrated table is expected to show:
            // "FUND -" becomes "FUND 255".
            firsts << symbol + QLatin1Char(' ') + (m.isNull() ? QStringLiteral("255") : m.toString());
        }
    }
    return firsts;
}

} // namespace

// Each data-driven test has a _data slot that QTest runs first to fill its rows; since the tests
// share the program's globals, each one builds a fresh DataFiles fixture before setting them.
class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    void centralChain_data();
    void centralChain();
    void taxpayerChain_data();
    void taxpayerChain();
    void failedStepLeavesFileAsItWas_data();
    void failedStepLeavesFileAsItWas();
    void dlgOpenClientKeptOrMade();
    void missingQueriesOnly();
    void sellMethodMigration_data();
    void sellMethodMigration();
    void zeroLengthFields();
    void dayQueriesOfEarlierFiles_data();
    void dayQueriesOfEarlierFiles();
};

void TestUpdate::centralChain_data()
{
    chainRows();
}

void TestUpdate::centralChain()
{
    QFETCH(QString, tag);
    QFETCH(bool, updateAll);
    QFETCH(int, steps);
    QFETCH(QString, firstReached);
    // A fresh fixture per row: its script reports message box mismatches and its window collects
    // the help bar's texts, which the checks below read.
    DataFiles f;
    OldFiles::makeCentral(gsCentralFile, tagOf(tag));
    if (updateAll) {
        // Stale texts, which the steps replace.
        Workspace ws(QStringLiteral("Setup"));
        Database db = ws.OpenDatabase(gsCentralFile);
        // Only under Update All do the steps rewrite queries a current file already has, so
        // overwriting them here makes the final schema check fail unless every step ran; Get a
        // Client is overwritten only where the tag's file has it.
        db.QueryDefs(QStringLiteral("dlgOpenClient")).setSQL(QStringLiteral("SELECT 1;"), QString());
        if (db.hasQueryDef(QStringLiteral("Get a Client"))) {
            db.QueryDefs(QStringLiteral("Get a Client")).setSQL(QStringLiteral("SELECT 2;"), QString());
        }
    }
    // Snapshot for the no-step case, which must leave the file's content as it was.
    const QStringList before = contentOfFile(gsCentralFile);
    // OpenCDB takes only the path, so Update All reaches it through this global.
    gbUpdateAll = updateAll;

    // Opening the central file runs the steps its tag needs; no box is registered, so the
    // mismatches must stay empty.
    OpenCDB(gsCentralFile);
    QCOMPARE(f.script.mismatches(), QString());
    // One help bar text per step, so their count equals the steps the row expects.
    QCOMPARE(f.window.helpBar.size(), steps);
    if (steps == 0) {
        CloseCDB();
        QCOMPARE(contentOfFile(gsCentralFile), before);
        return;
    }
    // The first three targets are announced as "Updating SSF to", later ones as "Updating to SSF":
    // LQ96.10 starts with "Updating SSF to LQ96.11", LQ2000.23 with "Updating to SSF LQ2001.01".
    const bool early = QStringList { "LQ96.11", "LQ96.12", "LQ96.13" }.contains(firstReached);
    QCOMPARE(f.window.helpBar.first(),
             (early ? QStringLiteral("Updating SSF to ") : QStringLiteral("Updating to SSF "))
                 + firstReached);
    QCOMPARE(f.window.helpBar.last(), QStringLiteral("Updating to SSF LQ2005.20"));
    // After the last step the file must carry the current tag and the same schema as the template
    // LQ_CENT.MDB.
    QCOMPARE(versionOf(gdbCentral), Current);
    QCOMPARE(schemaOf(gdbCentral), schemaOfFile(f.templatePath("LQ_CENT.MDB")));
}

void TestUpdate::taxpayerChain_data()
{
    chainRows();
}

void TestUpdate::taxpayerChain()
{
    QFETCH(QString, tag);
    QFETCH(bool, updateAll);
    QFETCH(int, steps);
    QFETCH(QString, firstReached);
    DataFiles f;
    const QString path = f.taxpayerFile(QStringLiteral("t.mdb"));
    OldFiles::makeTaxpayer(path, tagOf(tag));
    if (updateAll) {
        Workspace ws(QStringLiteral("Setup"));
        Database db = ws.OpenDatabase(path);
        // The two queries that Update All rewrites in a taxpayer file, overwritten so the schema
        // check proves they were replaced; either may be absent at older tags.
        for (const char* q : { "All Secs", "Get Entire Sell" }) {
            if (db.hasQueryDef(QLatin1String(q))) {
                db.QueryDefs(QLatin1String(q)).setSQL(QStringLiteral("SELECT 1;"), QString());
            }
        }
    }
    const QStringList before = contentOfFile(path);
    // UpdateCurrClientDB works on gdbClient, opened here through the program's main workspace.
    gdbClient = gwsMain->OpenDatabase(path);

    // Returns true when the chain finishes; Update All is passed as the argument here.
    QVERIFY(UpdateCurrClientDB(updateAll));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.window.helpBar.size(), steps);
    if (steps == 0) {
        gdbClient.Close();
        QCOMPARE(contentOfFile(path), before);
        return;
    }
    // Taxpayer steps are worded "Updating to" plus the target, with no SSF.
    QCOMPARE(f.window.helpBar.first(), QStringLiteral("Updating to ") + firstReached);
    QCOMPARE(f.window.helpBar.last(), QStringLiteral("Updating to LQ2005.20"));
    QCOMPARE(versionOf(gdbClient), Current);
    QCOMPARE(schemaOf(gdbClient), schemaOfFile(f.templatePath("LQ_CLNT.MDB")));
}

void TestUpdate::failedStepLeavesFileAsItWas_data()
{
    QTest::addColumn<bool>("central");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("removedTemplate");
    QTest::addColumn<QStringList>("securities");
    QTest::addColumn<QStringList>("boxes"); // title and location of each message
    QTest::addColumn<QStringList>("helpBar");

    // From LQ96.12 the step to LQ96.13 succeeds and the step to LQ96.20 fails for want of the
    // central template, showing one fatal box whose text holds the location CentralTo96_20.
    QTest::newRow("central template missing")
        << true << "LQ96.12"
        << "LQ_CENT.MDB" << QStringList {} << QStringList { "Warning!|CentralTo96_20" }
        << QStringList { "Updating SSF to LQ96.13", "Updating to SSF LQ96.20" };
    // The queries that the step to LQ96.12 made in the same run go again.
    QTest::newRow("taxpayer template missing")
        << false << "LQ96.11"
        << "LQ_CLNT.MDB" << QStringList { "P1 FUND 1" } << QStringList { "Warning!|ClientTo96_20" }
        << QStringList { "Updating to LQ96.12", "Updating to LQ96.13", "Updating to LQ96.20" };
    // A sell method of 300 fails AddSellMethodTable on the way to LQ96.20: a fatal box naming that
    // location, then a Please Note box with the add-table text, marked by its empty location.
    QTest::newRow("old sell method out of range")
        << false << "LQ96.13"
        << "" << QStringList { "P1 FUND 1", "P1 BOND 300" }
        << QStringList { "Warning!|AddSellMethodTable", "Please Note!|" }
        << QStringList { "Updating to LQ96.20" };
}

void TestUpdate::failedStepLeavesFileAsItWas()
{
    QFETCH(bool, central);
    QFETCH(QString, tag);
    QFETCH(QString, removedTemplate);
    QFETCH(QStringList, securities);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, helpBar);
    DataFiles f;
    // gsCentralFile for the central case, a taxpayer file in the fixture's folder otherwise.
    const QString path = central ? gsCentralFile : f.taxpayerFile(QStringLiteral("t.mdb"));
    if (central) {
        OldFiles::makeCentral(path, tag);
    } else {
        OldFiles::makeTaxpayer(path, tag);
        // Securities go only into taxpayer files, where the sell method migration reads them.
        addOldSecurities(path, securities);
    }
    if (!removedTemplate.isEmpty()) {
        // The remove must succeed, or the row would not test a missing template at all.
        QVERIFY(QFile::remove(f.folder.file(removedTemplate)));
    }
    // Taken after all setup, so the final check compares with the file just before the update ran.
    const QStringList before = contentOfFile(path);
    // Each entry is "title|location": an empty location stands for the add-table note, expected
    // with its exact text; otherwise the fatal box only has to contain the error location. Each
    // box is answered with OK.
    for (const QString& box : boxes) {
        const QString title = box.section(QLatin1Char('|'), 0, 0);
        const QString location = box.section(QLatin1Char('|'), 1);
        if (location.isEmpty()) {
            f.script.expectMsgBox(
                title,
                QStringLiteral("The Update routine was unable to add a table to the Taxpayer "
                               "database. Please close this Taxpayer file and open it again. If "
                               "this problem persists, please contact Technical Support."),
                vbOKOnly + vbExclamation, vbOK);
        } else {
            f.script.expectMsgBoxContaining(title, errorLocation(location), Fatal, vbOK);
        }
    }

    if (central) {
        // OpenCDB's result is not checked; the help bar and the file's content show what happened.
        OpenCDB(path);
    } else {
        gdbClient = gwsMain->OpenDatabase(path);
        // The taxpayer update must report failure.
        QVERIFY(!UpdateCurrClientDB(false));
    }
    QCOMPARE(f.script.mismatches(), QString());
    // The help bar lists the steps that ran, the failing one included, so earlier steps did run
    // before the failure.
    QCOMPARE(f.window.helpBar, helpBar);
    // The program's handles and workspace are dropped before the file is read for the comparison.
    gdbClient = Database();
    gdbCentral = Database();
    gwsMain.reset();
    // Even the steps that succeeded earlier in the run must be undone: the file must match its
    // state before the update.
    QCOMPARE(contentOfFile(path), before);
}

void TestUpdate::dlgOpenClientKeptOrMade()
{
    // Once with dlgOpenClient present and once with it deleted; either way CentralTo96_20 must
    // leave its SQL equal to the template's, by replacing it or by creating it.
    for (const bool drop : { false, true }) {
        // A fresh fixture and file per round, so the first round's result cannot carry into the
        // second.
        DataFiles f;
        OldFiles::makeCentral(gsCentralFile, QStringLiteral("LQ96.13"));
        gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
        if (drop) {
            gdbCentral.DeleteQueryDef(QStringLiteral("dlgOpenClient"));
        }
        QVERIFY(CentralTo96_20());
        Workspace ws(QStringLiteral("Template"));
        const Database templ = ws.OpenDatabase(f.templatePath("LQ_CENT.MDB"), false, true);
        QCOMPARE(gdbCentral.QueryDefs(QStringLiteral("dlgOpenClient")).SQL(),
                 templ.QueryDefs(QStringLiteral("dlgOpenClient")).SQL());
        QCOMPARE(f.script.mismatches(), QString());
    }
}

void TestUpdate::missingQueriesOnly()
{
    DataFiles f;
    const QString path = f.taxpayerFile(QStringLiteral("t.mdb"));
    OldFiles::makeTaxpayer(path, QStringLiteral("LQ96.11"), QStringLiteral("LQ96.12"));
    gdbClient = gwsMain->OpenDatabase(path);
    gdbClient.DeleteQueryDef(QStringLiteral("Total Shares Per Table"));
    // The expected schema starts as the file's own items without the query.
    QStringList expected = schemaOf(gdbClient);
    gdbClient.CreateQueryDef(QStringLiteral("Total Shares Per Table"), QStringLiteral("SELECT 1;"));
    // The template's line for that query, as schemaOf writes it.
    const QString wanted = schemaOfFile(f.templatePath("LQ_CLNT.MDB"))
                               .filter(QStringLiteral("query Total Shares Per Table"))
                               .first();
    // Leaves the file without the query, so the step has to create it.
    gdbClient.DeleteQueryDef(QStringLiteral("Total Shares Per Table"));
    expected << wanted;
    // Sorted, as the comparison with schemaOf's result needs.
    expected.sort();

    // ClientTo96_12 must add the missing query in the template's form and leave every other item
    // of the schema as it was.
    QVERIFY(ClientTo96_12());
    QCOMPARE(schemaOf(gdbClient), expected);
    QCOMPARE(f.script.mismatches(), QString());
}

void TestUpdate::sellMethodMigration_data()
{
    QTest::addColumn<QStringList>("securities");
    QTest::addColumn<QStringList>("methods"); // "*" for a method that the engine's row order picks
    // Expected rows of the new Sell Method table as "symbol method", sorted by symbol: one row per
    // distinct symbol, however many portfolios hold it.
    QTest::newRow("one per symbol") << QStringList { "P1 FUND 1", "P1 BOND 3", "P1 CASH 0" }
                                    << QStringList { "BOND 3", "CASH 0", "FUND 1" };
    QTest::newRow("same symbol, same method")
        << QStringList { "P1 FUND 2", "P2 FUND 2" } << QStringList { "FUND 2" };
    // Two methods for one symbol: which survives depends on the engine's row order, so the row is
    // checked only against firstMethodPerSymbol.
    QTest::newRow("same symbol, other methods")
        << QStringList { "P1 FUND 2", "P2 FUND 1" } << QStringList { "FUND *" };
    // A Null method becomes 255.
    QTest::newRow("Null method") << QStringList { "P1 FUND -", "P1 BOND 1" }
                                 << QStringList { "BOND 1", "FUND 255" };
    // No securities give an empty table.
    QTest::newRow("no securities") << QStringList {} << QStringList {};
}

void TestUpdate::sellMethodMigration()
{
    QFETCH(QStringList, securities);
    QFETCH(QStringList, methods);
    DataFiles f;
    const QString path = f.taxpayerFile(QStringLiteral("t.mdb"));
    // From LQ96.13 the step to LQ96.20 builds the Sell Method table from Security.
    OldFiles::makeTaxpayer(path, QStringLiteral("LQ96.13"));
    addOldSecurities(path, securities);
    gdbClient = gwsMain->OpenDatabase(path);
    // Read before the update with the same query, so the expectation follows the engine's own
    // order for symbols with several methods.
    const QStringList firsts = firstMethodPerSymbol(gdbClient);

    QVERIFY(UpdateCurrClientDB(false));
    QCOMPARE(f.script.mismatches(), QString());
    // The concatenation yields one "symbol method" text per row, in symbol order.
    const QStringList got = columnOf(
        gdbClient,
        SqlStatement(QStringLiteral("SELECT [Sec Symbol] || ' ' || [Sell Method] AS r FROM [Sell Method] "
                                    "ORDER BY [Sec Symbol]")),
        QStringLiteral("r"));
    // One row per distinct symbol.
    QCOMPARE(got.size(), methods.size());
    for (int i = 0; i < methods.size(); ++i) {
        // Rows marked "*" are left to the check against the first rows below.
        if (!methods[i].endsWith(QLatin1Char('*'))) {
            QCOMPARE(got[i], methods[i]);
        }
    }
    // The first row the migration read for a symbol is the one that counts.
    QStringList sortedFirsts = firsts;
    sortedFirsts.sort();
    QCOMPARE(got, sortedFirsts);
    // The old column must be gone from Security once the methods live in their own table.
    QVERIFY(!gdbClient.TableDefs(QStringLiteral("Security")).field(QStringLiteral("Sell Method")));
    // Every security has its symbol's row, so the joined lists lose none.
    QCOMPARE(columnOf(gdbClient, SqlStatement(gdbClient.QueryDefs(QStringLiteral("All Secs")).SQL()),
                      QStringLiteral("Sec Symbol"))
                 .size(),
             securities.size());
}

void TestUpdate::zeroLengthFields()
{
    DataFiles f;
    // At LQ2000.20 only Version.Version allows zero length, as the first check confirms.
    OldFiles::makeCentral(gsCentralFile, QStringLiteral("LQ2000.20"));
    gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
    // An extra table of three fields of size 10: CUSIP differs only in case from Securities'
    // Cusip, and of the three only Notes is expected to change.
    TableDef extra;
    extra.name = QStringLiteral("Extra");
    for (const char* name : { "CUSIP", "Notes", "Memo" }) {
        FieldDef field;
        field.name = QLatin1String(name);
        field.size = 10;
        extra.fields << field;
    }
    gdbCentral.CreateTable(extra);
    // Lists "table.field" for every text field that allows zero length, read afresh from
    // gdbCentral on each call.
    const auto allowed = [] {
        QStringList names;
        for (const QString& t : gdbCentral.TableNames()) {
            for (const FieldDef& field : gdbCentral.TableDefs(t).fields) {
                if (field.type == FieldType::Text && field.allowZeroLength) {
                    names << t + QLatin1Char('.') + field.name;
                }
            }
        }
        return names;
    };
    QCOMPARE(allowed(), QStringList { "Version.Version" });

    // Only the five names, spelled exactly; a second run changes nothing.
    const QStringList expected
        = { "Securities.Sec Name", "Securities.Cusip", "Version.Version", "Extra.Notes" };
    // Run twice: the second call must also succeed and leave the same four fields allowed.
    for (int run = 0; run < 2; ++run) {
        QVERIFY(AllowZeroLenField(gdbCentral));
        QStringList got = allowed();
        got.sort();
        QStringList want = expected;
        want.sort();
        QCOMPARE(got, want);
    }
    QCOMPARE(f.script.mismatches(), QString());
}

void TestUpdate::dayQueriesOfEarlierFiles_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("updateAll");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("replaced");
    // Even a current file, which takes no step, must get the template's day queries; replaced
    // marks the rows where that happens.
    QTest::newRow("current file") << Current << false << 0 << true;
    QTest::newRow("one step behind") << "LQ2001.12" << false << 1 << true;
    QTest::newRow("Update All") << Current << true << 18 << true;
    // A later release takes no step and keeps both its tag and its own day queries, so its sale
    // stays hidden.
    QTest::newRow("a later release keeps its own") << "LQ2010.10" << false << 0 << false;
}

// A file written before the stored queries compared the day gets the template's forms when it is
// opened, and a stored time of day no longer hides a sale's or an event's rows.
void TestUpdate::dayQueriesOfEarlierFiles()
{
    QFETCH(QString, tag);
    QFETCH(bool, updateAll);
    QFETCH(int, steps);
    QFETCH(bool, replaced);
    DataFiles f;
    const QString path = f.taxpayerFile(QStringLiteral("t.mdb"));
    OldFiles::makeTaxpayer(path, tag);
    // Gives the file day queries that compare as text, which the test expects to differ from the
    // template's.
    OldFiles::useTextDayQueries(path);
    // Picks the schema lines of the four day queries, matched by "query <name> (" so a name is
    // matched whole.
    const auto dayQueries = [](const QStringList& schema) {
        QStringList lines;
        for (const char* name :
             { "Get Entire Sell", "Delete Entire Sell", "Get Entire SplitDiv", "Delete Entire SplitDiv" }) {
            lines << schema.filter(QStringLiteral("query ") + QLatin1String(name) + QStringLiteral(" ("));
        }
        return lines;
    };
    const QStringList before = dayQueries(schemaOfFile(path));
    const QStringList wanted = dayQueries(schemaOfFile(f.templatePath("LQ_CLNT.MDB")));
    // All four must exist in the template, and the file must start with different forms, or the
    // test would prove nothing.
    QCOMPARE(wanted.size(), 4);
    QVERIFY(before != wanted);
    {
        Workspace ws(QStringLiteral("Setup"));
        Database db = ws.OpenDatabase(path);
        for (const char* row :
             { "INSERT INTO Portfolio ([Port Name]) VALUES ('P1')",
               "INSERT INTO Security ([Sec ID], [Sec Symbol], [Port Name]) VALUES (7, 'FUND', 'P1')",
               "INSERT INTO Blocks ([Block No], [Sec ID], [Block ID], [Date]) VALUES (3, 7, '04/10/2005-1', "
               "'2005-04-10')",
               // Another program stored the sale with its time of day.
               "INSERT INTO Sell ([Block No], [Date], [Shares], [Sale Price], [Fee]) VALUES (3, "
               "'2005-09-01 10:30:00', -5, 100, 0)" }) {
            db.Execute(SqlStatement(QLatin1String(row)));
        }
    }
    gdbClient = gwsMain->OpenDatabase(path);
    // Read by the code under test, alongside the argument below.
    gbUpdateAll = updateAll;

    QVERIFY(UpdateCurrClientDB(updateAll));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.window.helpBar.size(), steps);
    // Only a replaced file carries the current tag; the later release keeps its own.
    QCOMPARE(versionOf(gdbClient), replaced ? Current : tag);
    QCOMPARE(dayQueries(schemaOf(gdbClient)), replaced ? wanted : before);
    // Asks for security 7's sale on 2005-09-01: rows must come back exactly when the queries were
    // replaced, since only then does the 10:30 sale match the day.
    QueryDef sale = gdbClient.QueryDefs(QStringLiteral("Get Entire Sell"));
    sale.setParameter(QStringLiteral("lSecID"), Value(std::int32_t(7)));
    sale.setParameter(QStringLiteral("dtDate"), Value(QDate(2005, 9, 1)));
    Recordset rows = sale.OpenRecordset(dbOpenSnapshot);
    QCOMPARE(!rows.Eof(), replaced);
}

QTEST_GUILESS_MAIN(TestUpdate)
#include "test_update.moc"
