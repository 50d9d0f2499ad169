/*
 * Tests the entry readers with table-driven Qt tests: each _data method lists typed texts with the
 * value and refusal expected, and the matching slot fetches each row and compares it with
 * ReadShares, SharesText, ReadMoney and the range-refusal functions. Share counts come back as
 * optional doubles, and money as an optional Currency compared through its raw ten-thousandths. An
 * empty optional means the text was not accepted. A refusal message is expected only for a
 * well-formed number out of range; malformed text gets neither a value nor a refusal.
 */
#include "lots/entryvalues.h"
#include "platform/db/recordset.h"

#include <QTest>

#include <optional>

// The optional types are declared as metatypes so QTest columns and QFETCH can carry them.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestEntryValues : public QObject
{
    Q_OBJECT

private slots:
    void sharesRead_data();
    void sharesRead();
    void sharesShown_data();
    void sharesShown();
    void moneyRead_data();
    void moneyRead();
};

void TestEntryValues::sharesRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<std::optional<QString>>("refusal"); // of the Number of Shares box

    // none and noRefusal are the empty optionals: a text that gives no value, and a text that gets
    // no range message.
    const std::optional<double> none;
    const std::optional<QString> noRefusal;
    const std::optional<QString> more(
        QStringLiteral("The Number of Shares can not be more than "
                       "999,999,999,999.99999. Please re-enter the Number of Shares"));
    const std::optional<QString> less(
        QStringLiteral("The Number of Shares can not be less than "
                       "-999,999,999,999.99999. Please re-enter the Number of Shares"));
    // Once these gave infinity, and the checks let it through to the files.
    QTest::newRow("1e999") << "1e999" << none << noRefusal;
    QTest::newRow("1e400") << "1e400" << none << noRefusal;
    QTest::newRow("-1e400") << "-1e400" << none << noRefusal;
    // A 401-digit integer is past the largest double, yet it is still refused by the bound with
    // the message, unlike the exponent forms above, which are refused for their form and get no
    // message.
    QTest::newRow("401 digits") << QStringLiteral("1") + QString(400, QLatin1Char('0')) << none << more;
    QTest::newRow("-401 digits") << QStringLiteral("-1") + QString(400, QLatin1Char('0')) << none << less;
    // 308 nines is about 1e308, still a finite double, so only the bound refuses it.
    QTest::newRow("308 digits, as a ratio typed") << QStringLiteral("9").repeated(308) << none << more;
    // The boxes' form: at most five decimals, no exponent.
    QTest::newRow("six decimals") << "1.123456" << none << noRefusal;
    QTest::newRow("small exponent") << "1E-07" << none << noRefusal;
    QTest::newRow("exponent in range") << "2e3" << none << noRefusal;
    QTest::newRow("two points") << "1.2.3" << none << noRefusal;
    QTest::newRow("sign alone") << "-" << none << noRefusal;
    QTest::newRow("point alone") << "." << none << noRefusal;
    QTest::newRow("empty is 0") << "" << std::optional<double>(0) << noRefusal;
    QTest::newRow("five decimals") << "1.12345" << std::optional<double>(1.12345) << noRefusal;
    QTest::newRow("smallest count") << "0.00001" << std::optional<double>(0.00001) << noRefusal;
    QTest::newRow("negative") << "-30" << std::optional<double>(-30) << noRefusal;
    // Spaces around the text and a leading plus are accepted.
    QTest::newRow("plus") << " +2.5 " << std::optional<double>(2.5) << noRefusal;
    QTest::newRow("point first") << ".5" << std::optional<double>(0.5) << noRefusal;
    QTest::newRow("point last") << "7." << std::optional<double>(7) << noRefusal;
    // Leading zeros do not count as digits: sixteen characters here still read as 999,999,999,999.
    QTest::newRow("leading zeros") << "0000999999999999" << std::optional<double>(999'999'999'999.0)
                                   << noRefusal;
    // The bound: a count's magnitude stays below 1,000,000,000,000. The largest typed count reads as
    // the double 1e12 itself, so it is taken as the largest double below.
    QTest::newRow("largest, as typed")
        << "999999999999.99999" << std::optional<double>(MaxShareCount) << noRefusal;
    QTest::newRow("lowest, as typed")
        << "-999999999999.99999" << std::optional<double>(-MaxShareCount) << noRefusal;
    // Doubles near 1e12 are 2^-13, about 0.000122, apart, so 999999999999.9999 is nearest the
    // largest double below 1e12 and reads as MaxShareCount too.
    QTest::newRow("four decimals below")
        << "999999999999.9999" << std::optional<double>(MaxShareCount) << noRefusal;
    QTest::newRow("twelve digits") << "999999999999" << std::optional<double>(999'999'999'999.0) << noRefusal;
    // Exactly 1e12 is the first whole count refused.
    QTest::newRow("1,000,000,000,000") << "1000000000000" << none << more;
    QTest::newRow("-1,000,000,000,000") << "-1000000000000" << none << less;
    QTest::newRow("1,000,000,000,000.00001") << "1000000000000.00001" << none << more;
    QTest::newRow("10,000,000,000,000") << "10000000000000" << none << more;
    QTest::newRow("15 digits") << "123456789012345" << none << more;
}

// A share or ratio box never gives a count a row may not hold, and names the largest when it refuses.
void TestEntryValues::sharesRead()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, value);
    QFETCH(std::optional<QString>, refusal);
    // Value and refusal are checked separately from the same text, and a text may have neither.
    QCOMPARE(ReadShares(text), value);
    QCOMPARE(SharesRangeRefusal(text, QStringLiteral("Number of Shares")), refusal);
}

void TestEntryValues::sharesShown_data()
{
    QTest::addColumn<double>("shares");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 100.0 << "100";
    QTest::newRow("five decimals") << 0.00001 << "0.00001";
    QTest::newRow("negative") << -12.5 << "-12.5";
    // SharesText writes plain decimals even past five places, so a count stored with seven reads
    // 0.0000001.
    QTest::newRow("stored before the form, never an exponent") << 1e-7 << "0.0000001";
    // MaxShareCount shows with four decimals, which by the spacing above reads back as the same
    // double.
    QTest::newRow("the largest a row holds") << MaxShareCount << "999999999999.9999";
    QTest::newRow("beyond it, as an older build stored it") << 1e20 << "100000000000000000000";
}

// What a box shows reads back as the same count, in the boxes' form where it has five decimals or
// fewer; a count beyond the largest does not read back.
void TestEntryValues::sharesShown()
{
    QFETCH(double, shares);
    QFETCH(QString, text);
    QCOMPARE(SharesText(shares), text);
    // Beyond the bound the shown text must fail to read. Below 0.00001 the text has more decimals
    // than the boxes take, so its read-back is not checked.
    if (std::abs(shares) > MaxShareCount) {
        QCOMPARE(ReadShares(text), std::optional<double>());
    } else if (std::abs(shares) >= 0.00001) {
        QCOMPARE(ReadShares(text), std::optional<double>(shares));
    }
}

void TestEntryValues::moneyRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("raw"); // ten-thousandths
    QTest::addColumn<std::optional<QString>>("refusal"); // of the Fee box

    const std::optional<qint64> none;
    const std::optional<QString> noRefusal;
    const QString more
        = QStringLiteral("The Fee can not be more than 999,999,999,999.99. Please re-enter the Fee");
    const QString less
        = QStringLiteral("The Fee can not be less than -999,999,999,999.99. Please re-enter the Fee");
    // Raw values are ten-thousandths, so 999,999,999,999.99 is 9,999,999,999,999,900.
    QTest::newRow("largest") << "999,999,999,999.99" << std::optional<qint64>(9'999'999'999'999'900)
                             << noRefusal;
    // A dollar sign after the minus and thousands separators are both taken.
    QTest::newRow("lowest") << "-$999,999,999,999.99" << std::optional<qint64>(-9'999'999'999'999'900)
                            << noRefusal;
    QTest::newRow("a cent more") << "1,000,000,000,000.00" << none << std::optional<QString>(more);
    QTest::newRow("a cent less") << "-1000000000000" << none << std::optional<QString>(less);
    // Parentheses make the amount negative, so it is refused as below the lowest.
    QTest::newRow("in parentheses") << "($1,000,000,000,000)" << none << std::optional<QString>(less);
    // With the limit at two decimals, .995 rounds past 999,999,999,999.99, so the text is refused
    // although its digits are below the limit.
    QTest::newRow("rounds past the largest") << "999999999999.995" << none << std::optional<QString>(more);
    // Once read as -922,337,203,685,477.1616.
    QTest::newRow("15 digits past Currency") << "922337203685478" << none << std::optional<QString>(more);
    QTest::newRow("20 digits") << "12345678901234567890" << none << std::optional<QString>(more);
    QTest::newRow("20 digits below") << "-12345678901234567890.5" << none << std::optional<QString>(less);
    // Text that is not an amount gets neither a value nor a refusal.
    QTest::newRow("no amount") << "12a" << none << noRefusal;
    QTest::newRow("empty is 0") << "" << std::optional<qint64>(0) << noRefusal;
    // Currency keeps four decimals: 1,234.5678 is raw 12,345,678.
    QTest::newRow("typed form") << "$1,234.5678" << std::optional<qint64>(12'345'678) << noRefusal;
}

// A money box takes at most 999,999,999,999.99 either way, and names the limit when it refuses.
void TestEntryValues::moneyRead()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, raw);
    QFETCH(std::optional<QString>, refusal);
    const std::optional<Currency> read = ReadMoney(text);
    // Presence is compared first, so read is dereferenced only when a value is expected and the
    // presence check has passed.
    QCOMPARE(read.has_value(), raw.has_value());
    if (raw) {
        QCOMPARE(read->raw(), *raw);
    }
    QCOMPARE(MoneyRangeRefusal(text, QStringLiteral("Fee")), refusal);
}

// The tests need no widgets, so only a core application is made.
QTEST_GUILESS_MAIN(TestEntryValues)
#include "test_entryvalues.moc"
