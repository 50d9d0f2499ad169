// The table appender over the real report template.

#include "platform/db/appender.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "support/testsupport.h"

#include <QTest>

namespace {

// The four BA Blocks columns that every appender in these tests writes, in the order AddRow takes
// its values.
const QStringList BlockFields = { "Sec Symbol", "Port Name", "Block ID", "Date Acqrd" };

} // namespace

class TestAppender : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsWithConvertedValuesAndTheirCounters();
    void refusedRows_data();
    void refusedRows();
    void openingChecks();

private:
    QStringList rows(const QString& sql);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Workspace> m_ws;
    Database m_db;
};

void TestAppender::init()
{
    // Each test gets a fresh folder and a fresh copy of the report template, so rows added by one
    // test never show up in the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_ws = std::make_unique<Workspace>();
    m_db = m_ws->OpenDatabase(
        TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"), m_dir->filePath("r.mdb")));
}

void TestAppender::cleanup()
{
    // Closes the database before the workspace and the folder are released, undoing init in
    // reverse order.
    m_db.Close();
    m_ws.reset();
    m_dir.reset();
}

QStringList TestAppender::rows(const QString& sql)
{
    // Each row comes back as its fields joined by '|', as the expected lists below show, for
    // example "ALPH|Growth|01/03/2005-1|01/03/2005".
    return joinedRows(m_db, sql);
}

void TestAppender::rowsWithConvertedValuesAndTheirCounters()
{
    TableAppender blocks(m_db, QStringLiteral("BA Blocks"), BlockFields);
    blocks.AddRow({ "ALPH", "Growth", "01/03/2005-1", QDate(2005, 1, 3) });
    // LastModified counts the rows this appender has added: 1 after the first AddRow, and 2 after
    // the second below.
    QCOMPARE(blocks.LastModified(), 1);
    // A date with its time of day, a text beyond plain ASCII and a date given as text.
    blocks.AddRow(
        { "BETA", QStringLiteral("Épargne"), "Average Cost", QDateTime(QDate(1900, 1, 1), QTime(9, 30)) });
    QCOMPARE(blocks.LastModified(), 2);

    TableAppender trans(m_db, QStringLiteral("BA Trans"),
                        { "Block No", "TransNo", "Shares", "Cost", "Basis Per Share", "Date" });
    // Numbers given as other kinds take the fields' types: money kept to 4 decimals, half to even.
    trans.AddRow({ 2, 0.0, 3, 10.00005, Currency::fromRaw(33333), "2005-01-03" });
    // Dates read back as month/day/year. A time of day is kept and shown with AM/PM, and a date
    // with no time shows no time.
    QCOMPARE(
        rows(QStringLiteral("SELECT [Sec Symbol], [Port Name], [Block ID], [Date Acqrd] FROM [BA Blocks]")),
        QStringList(
            { "ALPH|Growth|01/03/2005-1|01/03/2005", "BETA|Épargne|Average Cost|01/01/1900 09:30:00 AM" }));
    QCOMPARE(rows(QStringLiteral(
                 "SELECT [Block No], TransNo, Shares, Cost, [Basis Per Share], Date FROM [BA Trans]")),
             QStringList { "2|0|3|10|3.3333|01/03/2005" });
}

void TestAppender::refusedRows_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("error");
    // An eleven-character symbol is longer than Sec Symbol allows, so the row is refused with
    // TooSmall. A date that cannot be parsed is refused with TypeMismatch.
    QTest::newRow("text longer than its field") << "ELEVENCHARS"
                                                << "2005-01-03" << Err::TooSmall;
    QTest::newRow("no date") << "ALPH"
                             << "not a date" << Err::TypeMismatch;
}

void TestAppender::refusedRows()
{
    QFETCH(QString, symbol);
    QFETCH(QString, date);
    QFETCH(int, error);
    TableAppender blocks(m_db, QStringLiteral("BA Blocks"), BlockFields);
    // errorOf runs the lambda and gives the error number it threw. The refused row must raise
    // exactly the error named in the data row.
    QCOMPARE(errorOf([&] { blocks.AddRow({ symbol, "Growth", "b", date }); }), error);
    // Nothing of the refused row is written, and the next row goes in.
    blocks.AddRow({ "GOOD", "Growth", "b", QDate(2005, 1, 3) });
    // Only GOOD is in the table, so the refused row left no partial row, and the appender still
    // works after a refusal.
    QCOMPARE(rows(QStringLiteral("SELECT [Sec Symbol] FROM [BA Blocks]")), QStringList { "GOOD" });
    // Two values for four fields is refused as InvalidArgument instead of filling the other
    // fields.
    QCOMPARE(errorOf([&] { blocks.AddRow({ "ONE", "TWO" }); }), Err::InvalidArgument);
}

void TestAppender::openingChecks()
{
    // An unknown table or field fails in the constructor, before any row is attempted.
    QCOMPARE(errorOf([&] { TableAppender(m_db, QStringLiteral("No Such Table"), { "x" }); }),
             Err::ObjectNotFound);
    QCOMPARE(errorOf([&] { TableAppender(m_db, QStringLiteral("BA Blocks"), { "No Such Field" }); }),
             Err::ItemNotFound);
    // A default-constructed appender is bound to no table, so AddRow on it fails with
    // ObjectInvalid.
    TableAppender closed;
    QCOMPARE(errorOf([&] { closed.AddRow({ 1 }); }), Err::ObjectInvalid);
    // A second, read-only open of the same file, with the third argument set as in
    // readOnlyOpenRefusesWrites. The appender refuses it when constructed, not at its first
    // AddRow.
    Database readOnly = m_ws->OpenDatabase(m_db.Name(), false, true);
    QCOMPARE(errorOf([&] { TableAppender(readOnly, QStringLiteral("BA Blocks"), BlockFields); }),
             Err::ReadOnlyObject);
}

QTEST_GUILESS_MAIN(TestAppender)
#include "test_appender.moc"
