/*
 * Tests the central-file security procedures on a fixture that opens the central template and adds
 * two securities: ALPH with CUSIP 111 and BETA with the placeholder NO CUSIP. Each test scripts
 * the message boxes it expects, calls the procedure, checks that the script found no mismatches,
 * and reads Securities back as one symbol|name|cusip line per row. Table-driven cases answer
 * duplicate-name and duplicate-CUSIP questions with OK or Cancel on add and modify. Other tests
 * cover lookups and deletes of missing symbols and Null CUSIPs, the usage counter, and opening
 * files whose version tag is current, later, empty or missing.
 */
#include "core/datafiles/db_cent.h"
#include "datafiles.h"
#include "support/oldfiles.h"

#include <QTest>

namespace {

// The full question text for a name already held by another security; expect hands it to
// expectMsgBox with the button value the row chooses.
const QString NameQuestion
    = QStringLiteral("The Security Name you entered already exists in another Security. If "
                     "you still want to use this name click OK, otherwise click Cancel.");
const QString CusipQuestion
    = QStringLiteral("The CUSIP you entered already exists in another Security. If you "
                     "still want to use this CUSIP click OK, otherwise click Cancel.");
// The style both questions are asked with: OK and Cancel buttons and a question icon.
constexpr int Question = vbOKCancel + vbQuestion;

// An answer the test gives to a question the procedure must ask; 0 for no question.
struct Answers
{
    // Each field holds the button the script returns, vbOK or vbCancel; zero means the procedure
    // must not ask that question.
    int name = 0;
    int cusip = 0;
};

// The central file holding two securities: ALPH with its own CUSIP, BETA without one.
struct Fixture : DataFiles
{
    Fixture()
    {
        openCentral();
        add("Alpha Fund", "ALPH", "111");
        add("Beta Fund", "BETA", "NO CUSIP");
    }
    void add(const QString& name, const QString& symbol, const QString& cusip)
    {
        // Rows are added straight to the table rather than through AddSecToCDB, so building the
        // fixture raises no questions.
        Recordset rs = gdbCentral.OpenRecordset(QStringLiteral("Securities"), dbOpenTable);
        rs.AddNew();
        rs[QStringLiteral("Sec Name")] = name;
        rs[QStringLiteral("Sec Symbol")] = symbol;
        rs[QStringLiteral("Cusip")] = cusip;
        rs.Update();
    }
    void expect(const Answers& a)
    {
        // Only nonzero answers are scripted, so a question asked when its answer is zero shows up
        // as a mismatch.
        if (a.name) {
            script.expectMsgBox(QStringLiteral("Name already exists"), NameQuestion, Question, a.name);
        }
        if (a.cusip) {
            script.expectMsgBox(QStringLiteral("CUSIP already exists"), CusipQuestion, Question, a.cusip);
        }
    }
    QStringList securities()
    {
        // The concatenation turns each security into one text, so whole tables can be compared as
        // lists.
        return columnOf(
            gdbCentral,
            SqlStatement(QStringLiteral("SELECT [Sec Symbol] || '|' || [Sec Name] || '|' || Cusip AS s "
                                        "FROM Securities ORDER BY [Sec Symbol]")),
            QStringLiteral("s"));
    }
};

} // namespace

// Registers Answers with Qt's meta-type system so it can be a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(Answers)

class TestDbCent : public QObject
{
    Q_OBJECT

private slots:
    void addSecurity_data();
    void addSecurity();
    void noCusipIsNeverAskedAbout();
    void modifySecurity_data();
    void modifySecurity();
    void lookUpAndDelete();
    void usageCount();
    void openingKeepsANewerFile_data();
    void openingKeepsANewerFile();
    void openingAFileWithoutVersion();
};

void TestDbCent::addSecurity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("cusip");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<bool>("added");

    QTest::newRow("new security") << "Gamma Fund"
                                  << "GAMM"
                                  << "222" << Answers {} << true;
    // This name differs from ALPH's only in letter case and is still asked about, so names are
    // compared without regard to case.
    QTest::newRow("same name, OK") << "alpha fund"
                                   << "GAMM"
                                   << "222" << Answers { vbOK, 0 } << true;
    // Cancel to the name question refuses the add before the CUSIP is considered.
    QTest::newRow("same name, Cancel") << "Alpha Fund"
                                       << "GAMM"
                                       << "222" << Answers { vbCancel, 0 } << false;
    QTest::newRow("same CUSIP, OK") << "Gamma Fund"
                                    << "GAMM"
                                    << "111" << Answers { 0, vbOK } << true;
    QTest::newRow("same CUSIP, Cancel") << "Gamma Fund"
                                        << "GAMM"
                                        << "111" << Answers { 0, vbCancel } << false;
    // When both the name and the CUSIP clash, both questions are asked, and OK to each adds the
    // row.
    QTest::newRow("both, OK twice") << "Alpha Fund"
                                    << "GAMM"
                                    << "111" << Answers { vbOK, vbOK } << true;
    // Both kinds of quote in every field check that the texts are stored and read back unchanged.
    QTest::newRow("quotes in every text") << "The \"Best\" Fund's"
                                          << "Q\"'X"
                                          << "1\"2'3" << Answers {} << true;
}

void TestDbCent::addSecurity()
{
    QFETCH(QString, name);
    QFETCH(QString, symbol);
    QFETCH(QString, cusip);
    QFETCH(Answers, answers);
    QFETCH(bool, added);
    Fixture f;
    // Taken before the call so the size check below counts exactly one new row when the add
    // succeeds.
    const QStringList before = f.securities();
    f.expect(answers);

    QCOMPARE(AddSecToCDB(name, symbol, cusip), added);
    // An empty text means each scripted question was asked as given and nothing else was shown.
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.securities().size(), before.size() + (added ? 1 : 0));
    if (added) {
        // Reading the row back by its symbol confirms that the name and CUSIP were stored exactly
        // as passed.
        QCOMPARE(GetSecInfoFromCDB(symbol, QStringLiteral("[Sec Name]")), name);
        QCOMPARE(GetSecInfoFromCDB(symbol, QStringLiteral("CUSIP")), cusip);
    }
    // The hourglass shows while the procedure works and goes on every way out.
    QVERIFY(!f.script.pointerChanges().isEmpty());
    // Whichever answer ended the procedure, the pointer must be back at Default.
    QCOMPARE(f.script.mousePointer(), MousePointer::Default);
}

void TestDbCent::noCusipIsNeverAskedAbout()
{
    Fixture f;
    f.script.expectMsgBox(
        QStringLiteral("Symbol already exists"),
        QStringLiteral("The Symbol: alph already exists. Please enter a new Symbol or use the "
                       "Security that already exists."),
        vbOKOnly + vbInformation, vbOK);
    // An existing symbol is refused before its name or CUSIP is looked at.
    QVERIFY(!AddSecToCDB(QStringLiteral("Alpha Fund"), QStringLiteral("alph"), QStringLiteral("111")));
    // Three further NO CUSIP securities are added without a CUSIP question, although BETA already
    // holds that placeholder, so the placeholder is exempt from the duplicate check.
    for (const char* symbol : { "N1", "N2", "N3" }) {
        QVERIFY(AddSecToCDB(QStringLiteral("Fund ") + QLatin1String(symbol), QLatin1String(symbol),
                            QStringLiteral("NO CUSIP")));
    }
    // Moving ALPH onto the placeholder asks nothing either.
    QVERIFY(ModSecInCDB(QStringLiteral("Alpha Fund"), QStringLiteral("ALPH"), QStringLiteral("NO CUSIP")));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.securities(),
             (QStringList { "ALPH|Alpha Fund|NO CUSIP", "BETA|Beta Fund|NO CUSIP", "N1|Fund N1|NO CUSIP",
                            "N2|Fund N2|NO CUSIP", "N3|Fund N3|NO CUSIP" }));
}

void TestDbCent::modifySecurity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("cusip");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("alph"); // the ALPH row afterwards

    // Keeping its own name and CUSIP asks nothing, so the row being changed is not compared with
    // itself.
    QTest::newRow("own name and CUSIP") << "Alpha Fund"
                                        << "ALPH"
                                        << "111" << Answers {} << "ALPH|Alpha Fund|111";
    // The symbol compares exactly, so its own CUSIP under another letter case is asked about.
    QTest::newRow("new name, case of the symbol") << "Alpha Growth"
                                                  << "alph"
                                                  << "111" << Answers { 0, vbOK } << "alph|Alpha Growth|111";
    // Taking BETA's name is asked about; OK stores the name and keeps ALPH's CUSIP.
    QTest::newRow("another's name, OK") << "Beta Fund"
                                        << "ALPH"
                                        << "111" << Answers { vbOK, 0 } << "ALPH|Beta Fund|111";
    // Cancel to the name question leaves ALPH unchanged, so the new CUSIP 999 is not written
    // either.
    QTest::newRow("another's name, Cancel") << "Beta Fund"
                                            << "ALPH"
                                            << "999" << Answers { vbCancel, 0 } << "ALPH|Alpha Fund|111";
    QTest::newRow("quotes") << "A \"quoted\" 'fund'"
                            << "ALPH"
                            << "1\"1" << Answers {} << "ALPH|A \"quoted\" 'fund'|1\"1";
}

void TestDbCent::modifySecurity()
{
    QFETCH(QString, name);
    QFETCH(QString, symbol);
    QFETCH(QString, cusip);
    QFETCH(Answers, answers);
    QFETCH(QString, alph);
    Fixture f;
    // The extra GAMM row leaves three rows in every case, since a modify never adds one.
    f.add("Gamma Fund", "GAMM", "333");
    f.expect(answers);

    // Among these rows, only a Cancel to the name question makes the procedure return false.
    QCOMPARE(ModSecInCDB(name, symbol, cusip), answers.name != vbCancel);
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.securities().first(), alph);
    QCOMPARE(f.securities().size(), 3);

    // Taking another security's CUSIP is asked about too; a symbol that has no row is refused.
    f.expect({ 0, vbOK });
    // alph.section('|', 2) is ALPH's CUSIP after the change, for example 111, which GAMM now takes
    // after the scripted OK.
    QVERIFY(ModSecInCDB(QStringLiteral("Gamma Fund"), QStringLiteral("GAMM"), alph.section('|', 2)));
    f.script.expectMsgBox(
        QStringLiteral("Security not found"),
        QStringLiteral("The Security you have specified can't be found. You may need to Add it "
                       "again."),
        vbOKOnly + vbInformation, vbOK);
    QVERIFY(!ModSecInCDB(QStringLiteral("Delta"), QStringLiteral("DELT"), QStringLiteral("444")));
    QCOMPARE(f.script.mismatches(), QString());
}

void TestDbCent::lookUpAndDelete()
{
    Fixture f;
    // A CUSIP held as Null reads as empty, not as an error that ends the program.
    gdbCentral.Execute(
        SqlStatement(QStringLiteral("UPDATE Securities SET Cusip = NULL WHERE [Sec Symbol] = 'BETA'")));
    // The lookup finds BETA from the lowercase symbol beta.
    QCOMPARE(GetSecInfoFromCDB(QStringLiteral("beta"), QStringLiteral("[Sec Name]")),
             QStringLiteral("Beta Fund"));
    QCOMPARE(GetSecInfoFromCDB(QStringLiteral("BETA"), QStringLiteral("CUSIP")), QString());
    // A symbol with no row returns this fixed text for either field instead of raising an error.
    for (const char* field : { "[Sec Name]", "CUSIP" }) {
        QCOMPARE(GetSecInfoFromCDB(QStringLiteral("NONE"), QLatin1String(field)),
                 QStringLiteral("SYMBOL DOES NOT EXIST IN SECURITY SYMBOLS FILE"));
    }
    // Deleting a symbol that has no row still reports success.
    QVERIFY(DelSecFromCDB(QStringLiteral("NONE")));
    // The lowercase alph deletes ALPH, which leaves only BETA and a count of 1.
    QVERIFY(DelSecFromCDB(QStringLiteral("alph")));
    QCOMPARE(columnOf(gdbCentral, SqlStatement(QStringLiteral("SELECT count(*) AS n FROM Securities")),
                      QStringLiteral("n")),
             QStringList { "1" });
    QCOMPARE(f.script.mismatches(), QString());
    // None of these lookups or deletes reached the handler that ends the program.
    QCOMPARE(f.script.endProcessCalls(), 0);
}

void TestDbCent::usageCount()
{
    Fixture f;
    // Emptying Usage first makes the counts exact: after two AddUsage calls the count is 2 and the
    // table still holds a single row.
    gdbCentral.Execute(SqlStatement(QStringLiteral("DELETE FROM Usage")));
    for (int expected : { 1, 2 }) {
        AddUsage(gdbCentral);
        QCOMPARE(GetUsageCount(), expected);
    }
    QCOMPARE(columnOf(gdbCentral, SqlStatement(QStringLiteral("SELECT count(*) AS n FROM Usage")),
                      QStringLiteral("n")),
             QStringList { "1" });
    QCOMPARE(f.script.mismatches(), QString());
}

void TestDbCent::openingKeepsANewerFile_data()
{
    QTest::addColumn<QString>("tag");
    // Each tag, whether current, later or empty, must be opened as it is, with no upgrade step and
    // no write.
    QTest::newRow("current") << "LQ2005.20";
    QTest::newRow("a later release") << "LQ2010.10";
    QTest::newRow("empty") << "";
}

void TestDbCent::openingKeepsANewerFile()
{
    QFETCH(QString, tag);
    Fixture f;
    // The fixture's open central file is closed so makeCentral can write a fresh file at the same
    // path.
    gdbCentral.Close();
    OldFiles::makeCentral(gsCentralFile, tag);
    // Read through a separate workspace before opening, so the comparison after CloseCDB would
    // catch any write.
    const QStringList before = contentOfFile(gsCentralFile);

    OpenCDB(gsCentralFile);
    QVERIFY(gdbCentral.isOpen());
    QCOMPARE(versionOf(gdbCentral), tag);
    // An empty help bar shows that no upgrade step ran.
    QCOMPARE(f.window.helpBar, QStringList());
    CloseCDB();
    QVERIFY(!gdbCentral.isOpen());
    QCOMPARE(contentOfFile(gsCentralFile), before);
    QCOMPARE(f.script.mismatches(), QString());
}

void TestDbCent::openingAFileWithoutVersion()
{
    Fixture f;
    // With no Version row the file has no tag, and the upgrade run by the open fails on it.
    gdbCentral.Execute(SqlStatement(QStringLiteral("DELETE FROM Version")));
    gdbCentral.Close();
    const QStringList before = contentOfFile(gsCentralFile);
    // The upgrade's own error is the opening's.
    f.script.expectMsgBoxContaining(QStringLiteral("Warning!"), errorLocation(QStringLiteral("OpenCDB")),
                                    vbOKOnly + vbCritical, vbOK);

    OpenCDB(gsCentralFile);
    QCOMPARE(f.script.mismatches(), QString());
    // The error ended the program exactly once.
    QCOMPARE(f.script.endProcessCalls(), 1);
    // Drops the handles the failed open left in gdbCentral and the main workspace before the file
    // is read again.
    gdbCentral = Database();
    gwsMain.reset();
    QCOMPARE(contentOfFile(gsCentralFile), before);
}

QTEST_GUILESS_MAIN(TestDbCent)
#include "test_db_cent.moc"
