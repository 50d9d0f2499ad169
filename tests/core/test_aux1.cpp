/*
 * Checks the helpers from core/aux1.h with Qt Test data-driven slots. Each _data slot builds a
 * table of rows, and its partner slot fetches one row at a time, calls the helper and compares the
 * result. The rounding, sort-name, ampersand, file-name and character checks are plain calls. The
 * overflow and date checks install a ScriptedInteraction for the slot's scope and queue each
 * message box the helper should show, with its answer. They pass only if the script's mismatch
 * report is empty afterwards.
 */
#include "core/aux1.h"
#include "core/errhndlr.h"
#include "support/scriptedinteraction.h"

#include <QLocale>
#include <QTest>

#include <cmath>

class TestAux1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundDouble_data();
    void roundDouble();
    void roundDoubleOverflowTakesErrorExit();
    void calcSortName_data();
    void calcSortName();
    void fixAmpersand_data();
    void fixAmpersand();
    void getFileName_data();
    void getFileName();
    void isAlphaNum_data();
    void isAlphaNum();
    void dateValid_data();
    void dateValid();
    void chkTransDate_data();
    void chkTransDate();
};

// Runs once before any row. German dates put the day first, so any locale-dependent parsing would
// show up as failures in the date rows.
void TestAux1::initTestCase()
{
    // Dates are US month/day/year whatever the machine says.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestAux1::roundDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");

    // With 5 digits the sixth decimal decides: 2.4999949 keeps 2.49999, while 2.499995 and its
    // negative round to a whole half. 1.234565 and -1.234565 further down behave the same way.
    QTest::newRow("2.4999949") << 2.4999949 << 5 << 2.49999;
    QTest::newRow("2.499995, a half held inexactly") << 2.499995 << 5 << 2.5;
    QTest::newRow("-2.499995") << -2.499995 << 5 << -2.5;
    QTest::newRow("-50") << -50.0 << 5 << -50.0;
    QTest::newRow("0.000004") << 0.000004 << 5 << 0.0;
    QTest::newRow("-0.000004, no sign") << -0.000004 << 5 << 0.0;
    QTest::newRow("0.000005") << 0.000005 << 5 << 0.00001;
    QTest::newRow("-49.999996") << -49.999996 << 5 << -50.0;
    QTest::newRow("1.234565") << 1.234565 << 5 << 1.23457;
    QTest::newRow("-1.234565") << -1.234565 << 5 << -1.23457;
    QTest::newRow("1.234564") << 1.234564 << 5 << 1.23456;
    // Halves round away from zero, so -2.5 to 0 digits gives -3 rather than -2.
    QTest::newRow("2.675 to 2 digits") << 2.675 << 2 << 2.68;
    QTest::newRow("2.5 to 0 digits") << 2.5 << 0 << 3.0;
    QTest::newRow("-2.5 to 0 digits") << -2.5 << 0 << -3.0;
    // Negative digits are expected to give 0 rather than rounding to tens.
    QTest::newRow("negative digits") << 1234.5 << -1 << 0.0;
    // Scaled by 10^5, 9999999999.999996 is about 999999999999999.6, just under 10^15, and must
    // round up to 10^10. The next row scales to about 1.2e15 and still keeps its five decimals.
    QTest::newRow("15-digit rounding reaches 10^15") << 9999999999.999996 << 5 << 10000000000.0;
    QTest::newRow("scaled beyond 10^15") << 12345678901.234567 << 5 << 12345678901.23457;
    // -1e300 has no fractional part and comes back unchanged, and NaN comes back as NaN.
    QTest::newRow("no fraction left") << -1e300 << 5 << -1e300;
    QTest::newRow("not a number") << std::nan("") << 5 << std::nan("");
}

void TestAux1::roundDouble()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, expected);

    const double rounded = RoundDouble(value, static_cast<std::int16_t>(digits));
    // Comparing 17-significant-digit text rather than the doubles shows any difference in the last
    // bit. It also lets the NaN row match, since NaN never equals itself as a double.
    QCOMPARE(QString::number(rounded, 'g', 17), QString::number(expected, 'g', 17));
    // No result may be negative zero, so -0.000004 rounded to 0 must lose its sign.
    QVERIFY(!(rounded == 0 && std::signbit(rounded)));
}

void TestAux1::roundDoubleOverflowTakesErrorExit()
{
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                  QStringLiteral("Error Number:   6\nError Type:        Overflow\n"
                                                 "Location:           RoundDouble"),
                                  16, vbOK);
    // 1.5 with 10 digits is the overflow case. The test keeps running after the error box, so the
    // scripted interaction only counts the end-process request, which is checked below as exactly
    // one.
    QCOMPARE(RoundDouble(1.5, 10), 0.0);
    QCOMPARE(script.mismatches(), QString());
    QCOMPARE(script.endProcessCalls(), 1);
}

void TestAux1::calcSortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sortName");

    // The last blank-separated word goes first, followed by a comma and the rest, so "Mary Ann
    // Jones" splits at its last blank into "Jones, Mary Ann".
    QTest::newRow("two words") << "John Smith"
                               << "Smith, John";
    QTest::newRow("three words") << "Mary Ann Jones"
                                 << "Jones, Mary Ann";
    QTest::newRow("one word") << "Smith"
                              << "Smith";
    QTest::newRow("empty") << ""
                           << "";
    // The split is at the last blank even at the edges. "Smith " has an empty last word and gives
    // ", Smith", while " Smith" has an empty first part and gives "Smith, ". A name with no blank,
    // the empty one included, comes back as it is.
    QTest::newRow("trailing blank") << "Smith "
                                    << ", Smith";
    QTest::newRow("leading blank") << " Smith"
                                   << "Smith, ";
}

void TestAux1::calcSortName()
{
    QFETCH(QString, name);
    QFETCH(QString, sortName);
    QCOMPARE(CalcSortName(name), sortName);
}

void TestAux1::fixAmpersand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fixed");

    // Each ampersand is doubled on its own, so an existing pair becomes four rather than being
    // left alone.
    QTest::newRow("one") << "Smith & Jones"
                         << "Smith && Jones";
    QTest::newRow("two become four") << "A&&B"
                                     << "A&&&&B";
    QTest::newRow("none") << "Smith"
                          << "Smith";
    QTest::newRow("alone") << "&"
                           << "&&";
}

void TestAux1::fixAmpersand()
{
    QFETCH(QString, text);
    QFETCH(QString, fixed);
    QCOMPARE(FixAmpersand(text), fixed);
}

void TestAux1::getFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    // The name is whatever follows the last forward slash. A trailing slash leaves an empty name,
    // and a backslash is kept as an ordinary character.
    QTest::newRow("taxpayer folder") << "/opt/quillon/DATA/CLIENT/SMIT1234.mdb"
                                     << "SMIT1234.mdb";
    QTest::newRow("bare name") << "SMIT1234.mdb"
                               << "SMIT1234.mdb";
    QTest::newRow("folder") << "/opt/quillon/DATA/"
                            << "";
    QTest::newRow("backslash belongs to the name") << "/data/a\\b.mdb"
                                                   << "a\\b.mdb";
}

void TestAux1::getFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(GetFileName(path), name);
}

void TestAux1::isAlphaNum_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("alphaNum");

    // Rows sit on each side of the ASCII ranges '0'-'9' (48-57), 'A'-'Z' (65-90) and 'a'-'z'
    // (97-122). The codes above 127 must be false whatever character they are.
    const QList<std::pair<int, bool>> cases
        = { { 0, false },   { 47, false },   { 48, true },    { 57, true },     { 58, false }, { 64, false },
            { 65, true },   { 90, true },    { 91, false },   { 96, false },    { 97, true },  { 122, true },
            { 123, false }, { 0xC9, false }, { 0xE9, false }, { 0xFF10, false } };
    for (const auto& [code, alphaNum] : cases) {
        QTest::addRow("%d", code) << code << alphaNum;
    }
}

void TestAux1::isAlphaNum()
{
    QFETCH(int, code);
    QFETCH(bool, alphaNum);
    QCOMPARE(IsAlphaNum(static_cast<char16_t>(code)), alphaNum);
}

void TestAux1::dateValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: no date

    // The month comes first, so "31/07/2006" has month 31 and is refused, and 02/30 fails as a
    // calendar date. 1912 is accepted here because the 1913 floor belongs to ChkTransDate.
    QTest::newRow("mm/dd/yyyy") << "07/31/2006" << QDate(2006, 7, 31);
    QTest::newRow("m/d/yyyy") << "7/4/2006" << QDate(2006, 7, 4);
    QTest::newRow("before 1913 is still a date") << "12/31/1912" << QDate(1912, 12, 31);
    QTest::newRow("day first") << "31/07/2006" << QDate();
    QTest::newRow("30 February") << "02/30/2006" << QDate();
    QTest::newRow("empty mask") << "  /  /    " << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("slashes only") << "//" << QDate();
    QTest::newRow("day missing") << "12/  /2024" << QDate();
    QTest::newRow("words") << "yesterday" << QDate();
}

void TestAux1::dateValid()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);

    ScriptedInteraction script;
    ScopedInteraction installed(script);
    if (!date.isValid() && NoDateTyped(text)) {
        // An empty box is asked for, never quoted as if its blanks and slashes were typed.
        script.expectMsgBox(QStringLiteral("Invalid Date"), QStringLiteral("Please enter the Year End Date."),
                            48, vbOK);
    } else if (!date.isValid()) {
        // Any other failure quotes the text exactly as given, for example "02/30/2006".
        script.expectMsgBox(
            QStringLiteral("Invalid Date"),
            QStringLiteral("The Year End Date entered as ") + text
                + QStringLiteral(" is not valid.  Please re-enter the Year End Date. If you are "
                                 "cancelling, click OK, and then click Cancel again."),
            48, vbOK);
    }
    // out starts on a date no row expects, so the check below shows that it was overwritten. It
    // gets the parsed date on success and 30 December 1899 on failure.
    QDate out(2000, 1, 1);
    QCOMPARE(DateValid(text, QStringLiteral("Year End Date"), out), date.isValid());
    QCOMPARE(out, date.isValid() ? date : QDate(1899, 12, 30));
    QCOMPARE(script.mismatches(), QString());
}

void TestAux1::chkTransDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title"); // empty: no box
    QTest::addColumn<QString>("message");

    // Dates before 01/01/1913 draw "WARNING!" with the text quoted as typed, so "7/4/1850" stays
    // unpadded. 01/01/1913 itself passes with no box.
    QTest::newRow("1912") << "12/31/1912"
                          << "WARNING!"
                          << "The date, 12/31/1912, should not be earlier than 01/01/1913!";
    QTest::newRow("typed short") << "7/4/1850"
                                 << "WARNING!"
                                 << "The date, 7/4/1850, should not be earlier than 01/01/1913!";
    QTest::newRow("1 January 1913") << "01/01/1913"
                                    << ""
                                    << "";
    QTest::newRow("today") << "07/31/2006"
                           << ""
                           << "";
    // Text that is no date, such as month 13 or the empty mask, draws a different box whose title
    // has no exclamation mark.
    QTest::newRow("no date") << "13/45/2006"
                             << "WARNING"
                             << "Please enter a date.";
    QTest::newRow("empty mask") << "  /  /    "
                                << "WARNING"
                                << "Please enter a date.";
}

void TestAux1::chkTransDate()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, message);

    ScriptedInteraction script;
    ScopedInteraction installed(script);
    // Rows with an empty title queue nothing, so any box the helper showed would be unexpected.
    if (!title.isEmpty()) {
        script.expectMsgBox(title, message, 48, vbOK);
    }
    ChkTransDate(text);
    QCOMPARE(script.mismatches(), QString());
}

// Runs without a GUI application, since message boxes go through the scripted interaction and no
// widget is shown.
QTEST_GUILESS_MAIN(TestAux1)
#include "test_aux1.moc"
