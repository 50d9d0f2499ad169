/*
 * Checks the money type and Value conversions: how doubles and raw amounts round to
 * ten-thousandths and to cents, how amounts print and parse, how range checks raise Overflow
 * instead of wrapping, how field types convert, and how dates are written to and read back from
 * storage. Each check is a Qt data-driven pair. The _data slot adds named rows of inputs and
 * expected results, and the slot of the same name fetches one row at a time. A failing row shows
 * either as a mismatch or as an LqError whose number and text the test then checks.
 */
#include "platform/db/currency.h"
#include "platform/db/lqerror.h"
#include "platform/db/value.h"

#include <QTest>

#include <limits>

// Lets Value be a column type for addColumn and QFETCH, which the conversions rows need.
Q_DECLARE_METATYPE(Value)

class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void ccurRoundsHalfToEven_data();
    void ccurRoundsHalfToEven();
    void centsFromDouble_data();
    void centsFromDouble();
    void fromDoubleRange_data();
    void fromDoubleRange();
    void roundedToCents_data();
    void roundedToCents();
    void currencyText_data();
    void currencyText();
    void currencyParse_data();
    void currencyParse();
    void currencyArithmeticOverflow_data();
    void currencyArithmeticOverflow();
    void conversions_data();
    void conversions();
    void dateStorage();
    void storedDateForms_data();
    void storedDateForms();
};

// Each row pairs a double with the raw amount CCur makes of it, counted in ten-thousandths.
// 1.23456 scales to 12345.6 and rounds up to 12346, while the exact halves go to their even
// neighbour.
void TestValues::ccurRoundsHalfToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("exact") << 12.5 << qint64(125000);
    // Halves that a double holds exactly, scaled by 10000.
    QTest::newRow("half down to even") << 0.03125 << qint64(312);
    // 0.09375 scales to 937.5, whose even neighbour is 938, so this half rounds away from zero,
    // unlike the row above.
    QTest::newRow("half up to even") << 0.09375 << qint64(938);
    // -312.5 goes to -312, so negative halves also go to the even neighbour rather than away from
    // zero.
    QTest::newRow("negative half") << -0.03125 << qint64(-312);
    QTest::newRow("fraction") << 1.23456 << qint64(12346);
}

void TestValues::ccurRoundsHalfToEven()
{
    QFETCH(double, value);
    QFETCH(qint64, raw);
    QCOMPARE(CCur(value).raw(), raw);
}

// As doubles, 1.115 and 2.675 are held just below their written halves, so the expected 1.12 and
// 2.68 ask fromDoubleCents to round the decimal as written, not the binary value. 0.125 is held
// exactly, so it is a true half and goes to the even cent, 0.12.
void TestValues::centsFromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.115") << 1.115 << "1.12";
    QTest::newRow("2.675") << 2.675 << "2.68";
    QTest::newRow("0.125") << 0.125 << "0.12";
    QTest::newRow("0.135") << 0.135 << "0.14";
    // -0.125 is an exact half as well, so it goes to -0.12 rather than -0.13.
    QTest::newRow("-0.125") << -0.125 << "-0.12";
}

void TestValues::centsFromDouble()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Currency::fromDoubleCents(value).format(2), text);
}

// Every row is added twice, once for fromDoubleCents and once for fromDouble, with the factory's
// name as a prefix to keep row names unique. raw is only checked when overflows is false.
void TestValues::fromDoubleRange_data()
{
    QTest::addColumn<bool>("cents"); // fromDoubleCents, else fromDouble
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<qint64>("raw");

    const double inf = std::numeric_limits<double>::infinity();
    for (const bool cents : { true, false }) {
        const char* from = cents ? "cents" : "ten-thousandths";
        // 9e14 whole units are 9e18 ten-thousandths, under the qint64 top of about 9.223e18, so
        // both factories must return it.
        QTest::addRow("%s: 900,000,000,000,000", from) << cents << 9e14 << false << qint64(9e18);
        QTest::addRow("%s: -900,000,000,000,000", from) << cents << -9e14 << false << qint64(-9e18);
        // Cents that fit 64 bits when their ten-thousandths do not.
        QTest::addRow("%s: 930,000,000,000,000", from) << cents << 9.3e14 << true << qint64(0);
        QTest::addRow("%s: -930,000,000,000,000", from) << cents << -9.3e14 << true << qint64(0);
        // -1.01e16 passes the bottom by far. The rows after it hold values that no 64-bit integer
        // can take at all, and each must still raise Overflow rather than give some raw.
        QTest::addRow("%s: -10,100,000,000,000,000", from) << cents << -1.01e16 << true << qint64(0);
        QTest::addRow("%s: 1e308", from) << cents << 1e308 << true << qint64(0);
        QTest::addRow("%s: -1e308", from) << cents << -1e308 << true << qint64(0);
        QTest::addRow("%s: infinity", from) << cents << inf << true << qint64(0);
        QTest::addRow("%s: NaN", from)
            << cents << std::numeric_limits<double>::quiet_NaN() << true << qint64(0);
    }
}

// A double beyond what money holds raises Overflow (6), whatever the scaling, and never wraps.
void TestValues::fromDoubleRange()
{
    QFETCH(bool, cents);
    QFETCH(double, value);
    QFETCH(bool, overflows);
    QFETCH(qint64, raw);
    try {
        // The row's factory either returns, and the row must then fit, or throws LqError, and the
        // row must then overflow. On an unexpected return, the QVERIFY2 message shows the raw that
        // came back.
        const Currency c = cents ? Currency::fromDoubleCents(value) : Currency::fromDouble(value);
        QVERIFY2(!overflows, qPrintable(QStringLiteral("gave %1").arg(c.raw())));
        QCOMPARE(c.raw(), raw);
    } catch (const LqError& e) {
        QVERIFY2(overflows, qPrintable(e.text()));
        QCOMPARE(e.number(), Err::Overflow);
        QCOMPARE(e.text(), QStringLiteral("Overflow"));
    }
}

// raw counts ten-thousandths, so 1250 is 0.125 and 1350 is 0.135. Rounding to cents yields a
// multiple of 100, with halves going to the even cent (1200, 1400) and anything past a half going
// away from zero (1251 to 1300, -1251 to -1300).
void TestValues::roundedToCents_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("half to even, down") << qint64(1250) << qint64(1200);
    QTest::newRow("half to even, up") << qint64(1350) << qint64(1400);
    QTest::newRow("above half") << qint64(1251) << qint64(1300);
    QTest::newRow("negative half") << qint64(-1250) << qint64(-1200);
    QTest::newRow("negative above half") << qint64(-1251) << qint64(-1300);
    QTest::newRow("whole") << qint64(10000) << qint64(10000);
}

void TestValues::roundedToCents()
{
    QFETCH(qint64, raw);
    QFETCH(qint64, expected);
    QCOMPARE(Currency::fromRaw(raw).roundedToCents().raw(), expected);
}

// shortest is what toString gives: trailing zeros dropped, up to four decimals kept. grouped is
// format(2, true): two decimals with thousands separators.
void TestValues::currencyText_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("shortest");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("whole") << qint64(30000) << "3"
                           << "3.00";
    QTest::newRow("half") << qint64(125000) << "12.5"
                          << "12.50";
    // -0.0001 rounds to zero at two decimals and prints as 0.00 with no sign, while the shortest
    // form keeps every digit.
    QTest::newRow("four decimals") << qint64(-1) << "-0.0001"
                                   << "0.00";
    QTest::newRow("thousands") << qint64(12345678900) << "1234567.89"
                               << "1,234,567.89";
    QTest::newRow("negative thousands") << qint64(-12345000) << "-1234.5"
                                        << "-1,234.50";
}

void TestValues::currencyText()
{
    QFETCH(qint64, raw);
    QFETCH(QString, shortest);
    QFETCH(QString, grouped);
    QCOMPARE(Currency::fromRaw(raw).toString(), shortest);
    QCOMPARE(Currency::fromRaw(raw).format(2, true), grouped);
}

// ok tells whether fromString yields a value, and raw is compared only then. A text may carry a
// dollar sign, commas between groups, a minus or parentheses for a negative, and more than four
// decimals, which then round half to even.
void TestValues::currencyParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("plain") << "1234.5" << true << qint64(12345000);
    QTest::newRow("grouped dollars") << "$1,234.56" << true << qint64(12345600);
    QTest::newRow("parentheses") << "(12.50)" << true << qint64(-125000);
    QTest::newRow("minus") << "-0.25" << true << qint64(-2500);
    // 0.00005 is half a ten-thousandth and goes to the even 0, while 0.00015 is 1.5
    // ten-thousandths and goes to 2.
    QTest::newRow("five decimals half even") << "0.00005" << true << qint64(0);
    QTest::newRow("five decimals up") << "0.00015" << true << qint64(2);
    QTest::newRow("bad grouping") << "1,23.4" << false << qint64(0);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    // top and bottom are the qint64 limits read as ten-thousandths. The highest amount is
    // therefore 922,337,203,685,477.5807, and the lowest reaches one unit further below zero, to
    // .5808.
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    QTest::newRow("highest amount") << "922,337,203,685,477.5807" << true << top;
    QTest::newRow("lowest amount") << "-922337203685477.5808" << true << bottom;
    QTest::newRow("lowest in parentheses") << "($922,337,203,685,477.5808)" << true << bottom;
    QTest::newRow("one unit above the highest") << "922337203685477.5808" << false << qint64(0);
    QTest::newRow("one unit below the lowest") << "-922337203685477.5809" << false << qint64(0);
    QTest::newRow("15 digits that do not fit") << "922337203685478" << false << qint64(0);
    QTest::newRow("15 nines") << "999999999999999" << false << qint64(0);
    // The fifth decimal makes the last place 5807.5 ten-thousandths, whose even neighbour is 5808,
    // which passes the top.
    QTest::newRow("rounding past the highest") << "922337203685477.58075" << false << qint64(0);
    // 1e15 whole units would be 1e19 raw, past the top. The leading-zeros row below has more
    // characters yet parses, since it is the value that is bounded, not the length of the text.
    QTest::newRow("16 digits") << "1000000000000000" << false << qint64(0);
    QTest::newRow("leading zeros") << "0000000000000012.5" << true << qint64(125000);
}

void TestValues::currencyParse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    const auto c = Currency::fromString(text);
    QCOMPARE(c.has_value(), ok);
    if (ok) {
        QCOMPARE(c->raw(), raw);
    }
}

// left and right are raw amounts, except that for '*' and 'whole' right is a plain number. op
// picks the operation, and any name the test does not list, here only 'whole', means
// fromWhole(right).
void TestValues::currencyArithmeticOverflow_data()
{
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("op");
    QTest::addColumn<qint64>("right");
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<qint64>("result");

    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    // Two buys of $900,000,000,000,000 once added up to a large negative total.
    constexpr qint64 big = 900'000'000'000'000 * Currency::Scale;
    // big fits the raw range, since the constexpr product must compile, but twice big does not, so
    // both + and += must raise.
    QTest::newRow("two large buys") << big << "+" << big << true << qint64(0);
    QTest::newRow("two large buys, +=") << big << "+=" << big << true << qint64(0);
    QTest::newRow("up to the highest") << top - 1 << "+" << qint64(1) << false << top;
    QTest::newRow("past the highest") << top << "+=" << qint64(1) << true << qint64(0);
    QTest::newRow("down to the lowest") << bottom + 1 << "-" << qint64(1) << false << bottom;
    QTest::newRow("past the lowest") << bottom << "-" << qint64(1) << true << qint64(0);
    QTest::newRow("past the lowest, -=") << -big << "-=" << big << true << qint64(0);
    // top - bottom would come to nearly twice the top. Negating bottom has no qint64 result, while
    // negating top gives -top, one unit above bottom.
    QTest::newRow("highest less the lowest") << top << "-" << bottom << true << qint64(0);
    QTest::newRow("negating the lowest") << bottom << "neg" << qint64(0) << true << qint64(0);
    QTest::newRow("negating the highest") << top << "neg" << qint64(0) << false << -top;
    QTest::newRow("times, in range") << qint64(25000) << "*" << qint64(-4) << false << qint64(-100000);
    // Eleven times 900,000,000,000,000 whole units is 9.9e15, far beyond the top of
    // 922,337,203,685,477 whole units.
    QTest::newRow("times, beyond") << big << "*" << qint64(11) << true << qint64(0);
    // 922,337,203,685,478 is the first whole count past the top, whose whole part is ...477. The
    // negative of ...477 still fits, as the next row shows.
    QTest::newRow("whole units beyond")
        << qint64(0) << "whole" << qint64(922'337'203'685'478) << true << qint64(0);
    QTest::newRow("whole units in range") << qint64(0) << "whole" << qint64(-922'337'203'685'477) << false
                                          << qint64(-922'337'203'685'477) * Currency::Scale;
}

// Money arithmetic raises Overflow (6) rather than wrapping, and leaves the operand it would change
// as it was.
void TestValues::currencyArithmeticOverflow()
{
    QFETCH(qint64, left);
    QFETCH(QString, op);
    QFETCH(qint64, right);
    QFETCH(bool, overflows);
    QFETCH(qint64, result);

    // a stays non-const because the compound operators change it; the catch reads it back to see
    // that a failed operation left it as it was.
    Currency a = Currency::fromRaw(left);
    const Currency b = Currency::fromRaw(right);
    try {
        Currency r;
        if (op == QLatin1String("+")) {
            r = a + b;
        } else if (op == QLatin1String("-")) {
            r = a - b;
        } else if (op == QLatin1String("+=")) {
            // On success r holds a's new value. On a throw, r is never assigned.
            r = a += b;
        } else if (op == QLatin1String("-=")) {
            r = a -= b;
        } else if (op == QLatin1String("*")) {
            // right multiplies here as a plain qint64, not as a raw amount, so 25000 (2.5) times
            // -4 gives -100000 (-10).
            r = a * right;
        } else if (op == QLatin1String("neg")) {
            r = -a;
        } else {
            // Every op not matched above, here only 'whole', builds from a whole count and ignores
            // a.
            r = Currency::fromWhole(right);
        }
        QVERIFY2(!overflows, qPrintable(QStringLiteral("gave %1").arg(r.raw())));
        QCOMPARE(r.raw(), result);
    } catch (const LqError& e) {
        QVERIFY2(overflows, qPrintable(e.text()));
        QCOMPARE(e.number(), Err::Overflow);
        QCOMPARE(e.text(), QStringLiteral("Overflow"));
        QCOMPARE(a.raw(), left);
    }
}

// type is a FieldType held as int for the column. An error of 0 means the conversion must succeed
// and print text; any other value is the LqError number it must raise.
void TestValues::conversions_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");
    QTest::newRow("null to long") << Value() << int(FieldType::Long) << QString() << Err::InvalidUseOfNull;
    QTest::newRow("text to long") << Value("42") << int(FieldType::Long) << "42" << 0;
    QTest::newRow("bad text to long")
        << Value("4x") << int(FieldType::Long) << QString() << Err::TypeMismatch;
    // 2.5 goes to the even 2 rather than 3.
    QTest::newRow("double rounds half even") << Value(2.5) << int(FieldType::Long) << "2" << 0;
    // 256 is beyond what a Byte holds, and 40000 beyond an Integer, so each raises Overflow rather
    // than being cut down.
    QTest::newRow("byte overflow") << Value(256) << int(FieldType::Byte) << QString() << Err::Overflow;
    QTest::newRow("integer overflow")
        << Value(40000) << int(FieldType::Integer) << QString() << Err::Overflow;
    QTest::newRow("yes is -1") << Value(true) << int(FieldType::Long) << "-1" << 0;
    QTest::newRow("text to date") << Value("01/05/2005") << int(FieldType::Date) << "01/05/2005" << 0;
    QTest::newRow("bad date") << Value("13/45/2005") << int(FieldType::Date) << QString()
                              << Err::TypeMismatch;
    // 0.1 prints as written rather than as its longer binary expansion, and a whole double prints
    // with no decimal point.
    QTest::newRow("double to text") << Value(0.1) << int(FieldType::Text) << "0.1" << 0;
    QTest::newRow("whole double to text") << Value(2.0) << int(FieldType::Text) << "2" << 0;
    // Converted to Currency, 12.345 keeps its three decimals.
    QTest::newRow("text to currency") << Value("12.345") << int(FieldType::Currency) << "12.345" << 0;
}

void TestValues::conversions()
{
    QFETCH(Value, value);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, error);
    try {
        // If the conversion returns, error must be 0, so a row that expects a failure but converts
        // fails at the first compare. If it throws, only the number is compared.
        const QString converted = value.convertedTo(FieldType(type)).toString();
        QCOMPARE(error, 0);
        QCOMPARE(converted, text);
    } catch (const LqError& e) {
        QCOMPARE(e.number(), error);
    }
}

// A midnight moment is stored as the day alone, and one with a time of day gets hh:mm:ss after a
// blank. Reading back with ok gives the same moment, and a month of 13 clears ok.
void TestValues::dateStorage()
{
    const QDateTime day = makeDateTime(QDate(2005, 1, 5));
    QCOMPARE(dateToStorage(day), QStringLiteral("2005-01-05"));
    const QDateTime moment = makeDateTime(QDate(2005, 1, 5), QTime(13, 4, 5));
    QCOMPARE(dateToStorage(moment), QStringLiteral("2005-01-05 13:04:05"));
    bool ok = false;
    QCOMPARE(dateFromStorage(QStringLiteral("2005-01-05 13:04:05"), &ok), moment);
    QVERIFY(ok);
    dateFromStorage(QStringLiteral("2005-13-05"), &ok);
    QVERIFY(!ok);
    // Dates count from 30 December 1899, as numbers.
    QCOMPARE(Value(QDate(1900, 1, 1)).toDouble(), 2.0);
    // 1 January 1900 is day 2 from the start, and half a day is noon, so 2.5 reads as noon on that
    // day.
    QCOMPARE(Value(2.5).toDateTime(), makeDateTime(QDate(1900, 1, 1), QTime(12, 0)));
}

// Each accepted form maps to the moment it names. The nine-digit fraction .999999999 still reads
// as 12:00:00, so fractions of a second are dropped rather than rounded.
void TestValues::storedDateForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDateTime>("read"); // invalid: no date
    const QDate day(2004, 5, 1);
    const QDateTime noon = makeDateTime(day, QTime(12, 0));
    QTest::newRow("the day") << "2004-05-01" << makeDateTime(day);
    QTest::newRow("a blank and seconds") << "2004-05-01 12:00:00" << noon;
    QTest::newRow("a T and seconds") << "2004-05-01T12:00:00" << noon;
    QTest::newRow("a T and milliseconds") << "2004-05-01T12:00:00.000" << noon;
    QTest::newRow("a T and nine digits of a second") << "2004-05-01T12:00:00.999999999" << noon;
    QTest::newRow("a blank and minutes") << "2004-05-01 12:00" << noon;
    QTest::newRow("a T and minutes") << "2004-05-01T23:59" << makeDateTime(day, QTime(23, 59));
    // A time zone would move the day; anything else is no date the files hold.
    for (const char* none :
         { "2004-05-01T12:00:00Z", "2004-05-01T12:00:00+02:00", "2004-05-01T12", "2004-05-01T",
           "2004-05-01 12:00:00.", "2004-05-01T12:00:00.1234567890", "2004-05-01t12:00", "2004-05-01T24:00",
           "2004-05-01T12:60", "2004-05-01T12:00:60", "2004-05-01  12:00", "2004-05-01T12:0",
           "2004-02-30T12:00", "2004/05/01 12:00", " 2004-05-01", "2004-05-01 ", "5/1/2004", "" }) {
        // Each refused form is its own row, named by its own text, and must read as no date. The
        // refused forms are a Z or an offset, a lone hour, a bare T, a trailing dot, ten fraction
        // digits, a lower-case t, hour 24, minute or second 60, two blanks, a one-digit minute, 30
        // February, slashes, blanks around the text, and the empty text.
        QTest::addRow("%s", none) << none << QDateTime();
    }
}

// What the files may hold as a date, as the one reader of stored dates reads it: the day, with a time
// of day in the common forms other tools write.
void TestValues::storedDateForms()
{
    QFETCH(QString, stored);
    QFETCH(QDateTime, read);
    // The reader takes a byte pointer and a length, so the UTF-8 copy is held in a named array
    // that stays valid through the call.
    const QByteArray utf8 = stored.toUtf8();
    // ok starts true, so a refusal is seen to clear it rather than leave it as it was.
    bool ok = true;
    const Value v = Value::fromStorageDate(utf8.constData(), utf8.size(), &ok);
    QCOMPARE(ok, read.isValid());
    // A refused text yields a null Value as well as a cleared ok.
    QCOMPARE(v.isNull(), !read.isValid());
    if (read.isValid()) {
        QCOMPARE(v.toDateTime(), read);
        // The other reader, dateFromStorage without ok, must agree on every accepted form.
        QCOMPARE(dateFromStorage(stored), read);
    }
}

// Runs the slots under a QCoreApplication; nothing here draws or measures text.
QTEST_GUILESS_MAIN(TestValues)
#include "test_values.moc"
