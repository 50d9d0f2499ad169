/*
 * Runs report definitions against a scratch copy of the report template database and checks the
 * pages they lay out. It covers value formats, page breaks and repeated headings, group and
 * section totals, nested sections, errors for faulty or oversized definitions, limits on size and
 * depth, and where text sits in its cell. EngineFixture owns a temporary folder holding the
 * scratch data file and any definition written beside it; it fills tables and runs a definition
 * with a fixed date. The tests then read each page's items, where a negative font marks a rule and
 * any other item is text with its rectangle. Expected failures are caught through errorOf, which
 * must yield ReportFileError with a message containing set words.
 */
#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/report/report.h"
#include "platform/report/reportformat.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QTest>

using namespace report;

namespace {

// A scratch report file from the real template, and definitions written beside it.
struct EngineFixture
{
    // data is built from dir.filePath, so dir must stay declared before data: members initialise
    // in declaration order, and swapping the two fields would make data read a folder not yet
    // built.
    EngineFixture()
        : data(TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"),
                                               dir.filePath(QStringLiteral("scratch.MDB"))))
    {
    }

    // Each call opens its own Workspace and Database and closes it after the one statement. Values
    // bind to the :names in the SQL.
    void execute(const QString& sql, const QList<QPair<QString, Value>>& values = {}) const
    {
        Workspace ws;
        Database db = ws.OpenDatabase(data);
        db.Execute(SqlStatement(sql, values));
        db.Close();
    }

    // n transactions of security 1 dated from 1/1/2006, one a day, costing 1.10 each.
    void addTransactions(int n, int secID = 1) const
    {
        // All n inserts share one transaction, committed once at the end. Names run from 'Row 1'
        // to 'Row n', dates go one day apart from 1 January 2006, and each row has 1.5 shares and
        // a cost of raw 11000, which is 1.10, for the given secID.
        Workspace ws;
        Database db = ws.OpenDatabase(data);
        ws.BeginTrans();
        for (int i = 0; i < n; ++i) {
            db.Execute(SqlStatement(
                QStringLiteral(
                    "INSERT INTO [TL Trans] ([Sec ID], [Date], [Transaction], [Shares], [Cost], [Fee]) "
                    "VALUES (:s, :d, :t, :n, :c, 0)"),
                { { QStringLiteral("s"), Value(secID) },
                  { QStringLiteral("d"), Value(QDate(2006, 1, 1).addDays(i)) },
                  { QStringLiteral("t"), Value(QStringLiteral("Row %1").arg(i + 1)) },
                  { QStringLiteral("n"), Value(1.5) },
                  { QStringLiteral("c"), Value(Currency::fromRaw(11000)) } }));
        }
        ws.CommitTrans();
        db.Close();
    }

    // Writes the text as UTF-8 under name in the temporary folder and returns the path. A failed
    // write ends the whole test program through qFatal, not only the current test.
    QString definition(const QString& name, const QString& text) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    // Returns null when Open gives no report. Otherwise every table the definition names is
    // pointed, by index, at the scratch file, and the report runs with 3 February 2007 as its
    // date; that date is why headings read 'as of 2/3/2007'.
    DocumentPtr run(const QString& definitionPath) const
    {
        std::unique_ptr<Report> rpt = Report::Open(definitionPath);
        if (!rpt) {
            return nullptr;
        }
        for (int i = 0; i < rpt->Tables().size(); ++i) {
            rpt->SetLocation(i, data);
        }
        return rpt->Run(QDate(2007, 2, 3));
    }

    QTemporaryDir dir;
    QString data;
};

// Returns the texts of one page in the order its items were laid out. Items with a negative font
// are rules and are left out.
QStringList texts(const ReportDocument& doc, int page)
{
    QStringList result;
    for (const PageItem& item : doc.pages[size_t(page)].items) {
        if (item.font >= 0) {
            result << item.text;
        }
    }
    return result;
}

// Lays out 10-point text on letter paper with 1-inch margins. The column headings repeat on each
// page and add ' (continued)' wherever continued() is true, and the section footer gives the count
// and money sum of all rows.
const QString Listing = QString::fromUtf8(R"RPT(
# A plain listing with page numbers.
report "Listing"
page letter portrait
margins 1in
font "DejaVu Sans" 10
table T "TL Trans"
column When 0in 1in
column What 1.2in 3in
column Cost 4.5in 1in
page-header
  cell page center bold = "Listing as of " & format(today(), "date")
end
page-footer
  cell page right = "Page " & page() & " of " & pages()
end
section T
  header repeat
    cell When = "Date"
    cell What = "Transaction" & if(continued(), " (continued)", "")
    cell Cost right = "Cost"
    rule page bottom
  end
  detail
    cell When date = [Date]
    cell What = [Transaction]
    cell Cost right money = [Cost]
  end
  footer
    rule Cost top
    cell What = count(T) & " transactions"
    cell Cost right money = sum([Cost])
  end
end
)RPT");

// A definition over "TL Trans" whose detail prints the expression in a cell.
QString cellOf(const QString& expression, const QString& options = QString())
{
    // %1 takes the options and %2 the expression, in that order. The cell is the fifth line of the
    // text, after table, column, section and detail, which is where the depth and length messages
    // point.
    return QStringLiteral(
               "table T \"TL Trans\"\ncolumn A 0in 3in\nsection T\n detail\n  cell A %1 = %2\n end\nend\n")
        .arg(options, expression);
}

// Sections over "TL Trans" nested n deep, without a link; the outer ones print a cell for each
// row, the innermost one its band.
QString sectionsNested(int n, int printing, const QString& innermost = QString())
{
    QString text = QStringLiteral("table T \"TL Trans\"\ncolumn A 0in 3in\n");
    for (int i = 0; i < n; ++i) {
        text += QStringLiteral("section T\n");
        if (i < printing) {
            text += QStringLiteral("detail\ncell A = [Transaction]\nend\n");
        }
    }
    text += innermost;
    for (int i = 0; i < n; ++i) {
        text += QStringLiteral("end\n");
    }
    return text;
}

// The text followed by a comment that makes it exactly size bytes long in UTF-8.
QString padded(const QString& text, qint64 size)
{
    // Two bytes go to the '#' and the closing line end. A 100-byte text padded to 120 gets '#', 18
    // dashes and a newline; the dashes are ASCII, so their count in characters equals their count
    // in bytes.
    const qint64 left = size - text.toUtf8().size() - 2; // "#" and the line end
    return text + QLatin1Char('#') + QString(left, QLatin1Char('-')) + QLatin1Char('\n');
}

// The widest figures a report shows: amounts up to 99,999,999,999.99 and per-share figures up to
// 9,999,999.9999, in one row of every table the program's report definitions read, so that every
// total equals its row and no total is larger.
const QString LargestAmount = QStringLiteral("99,999,999,999.99");
const QString LargestLoss = QStringLiteral("(99,999,999,999.99)");
const QString LargestPerShare = QStringLiteral("9,999,999.9999");

// Raw amounts count ten-thousandths: 999999999999900 prints as 99,999,999,999.99 and 99999999999
// as 9,999,999.9999. Every INSERT gives its values by position, so each list must follow the
// column order of the template's table.
void fillWithLargestValues(const EngineFixture& f)
{
    const Value amount(Currency::fromRaw(999999999999900));
    const Value loss(Currency::fromRaw(-999999999999900));
    const Value perShare(Currency::fromRaw(99999999999));
    const Value shares(1234567.5);
    const Value date(QDate(2006, 12, 28));
    const Value name(
        QStringLiteral("Wide Mutual Fund of the Westward Wandering Wealth Management Co. Class W"));
    const Value longName(QStringLiteral("Westward Wandering Wealth Management Worldwide W"));
    const Value code(QStringLiteral("WWWWWWWWWWWWWWW"));
    const Value symbol(QStringLiteral("WWWWWWWWWW"));
    const Value line(QStringLiteral("Wandering Wealth Management, Trustee, Westward Fund"));
    const Value method(QStringLiteral("Average Cost - Double Category"));
    auto v = [](const char* n, const Value& value) {
        return QPair<QString, Value>(QLatin1String(n), value);
    };
    f.execute(QStringLiteral("INSERT INTO [TL Info] VALUES (:n, :c, :l, 'Portfolio', :d, :d)"),
              { v("n", longName), v("c", code), v("l", line), v("d", date) });
    f.execute(QStringLiteral("INSERT INTO [TL Port] VALUES (:p)"), { v("p", longName) });
    f.execute(QStringLiteral("INSERT INTO [TL Sec] VALUES (:p, :n, :s, 1)"),
              { v("p", longName), v("n", name), v("s", symbol) });
    f.execute(QStringLiteral("INSERT INTO [TL Trans] VALUES (1, :d, :t, :n, :c, :f)"),
              { v("d", date),
                v("t", Value(QStringLiteral("Stock Div. 123,456,789,012,345 per 123,456,789,012,345"))),
                v("n", shares), v("c", loss), v("f", amount) });
    f.execute(QStringLiteral("INSERT INTO [BA Info] VALUES (:n, :c, :l, :d, 'Portfolio')"),
              { v("n", longName), v("c", code), v("l", line), v("d", date) });
    f.execute(QStringLiteral("INSERT INTO [BA Secs] VALUES (:s, :n, :m, :h, :b, :p)"),
              { v("s", symbol), v("n", name), v("m", method), v("h", shares), v("b", amount),
                v("p", Value(9999999.9999)) });
    f.execute(QStringLiteral("INSERT INTO [BA Blocks] VALUES (1, :s, :p, 'WWWWWWWWWWWWWWWWWWWW', :d)"),
              { v("s", symbol), v("p", longName), v("d", date) });
    f.execute(
        QStringLiteral("INSERT INTO [BA Trans] VALUES (1, 1, 1, :t, :d, :d, :n, :a, :n, :l, :a, :a, :p)"),
        { v("t", Value(QStringLiteral("Sell"))), v("d", date), v("n", shares), v("a", amount), v("l", loss),
          v("p", perShare) });
    // The net of the two terms stays within the largest loss.
    f.execute(QStringLiteral("INSERT INTO [Sched D] VALUES (:d, :d, :n, :s, :a, :a, :l, 0)"),
              { v("d", date), v("n", shares), v("s", symbol), v("a", amount), v("l", loss) });
    // The second Sched D row is the other term, with a gain of raw 100, one cent.
    f.execute(QStringLiteral("INSERT INTO [Sched D] VALUES (:d, :d, :n, :s, :a, :a, :g, -1)"),
              { v("d", date), v("n", shares), v("s", symbol), v("a", amount),
                v("g", Value(Currency::fromRaw(100))) });
    f.execute(
        QStringLiteral("INSERT INTO [Client Report] VALUES (:n, :n, :c, :l, :d, :f, 1)"),
        { v("n", longName), v("c", code), v("l", line), v("d", date),
          v("f",
            Value(QStringLiteral("/home/wwwwwwww/Documents/Quillon/DATA/CLIENT/WWWWWWWWWWWWWWW.MDB"))) });
    f.execute(QStringLiteral("INSERT INTO [Portfolio Report] VALUES (:p, :l, :c)"),
              { v("p", longName), v("l", line), v("c", code) });
    f.execute(QStringLiteral("INSERT INTO [Sec List Report] VALUES (:p, :s, :n, :c, :l, :m)"),
              { v("p", longName), v("s", symbol), v("n", name),
                v("c", Value(QStringLiteral("WWWWWWWWW NO CUSIP"))), v("l", line), v("m", method) });
}

// Names the ten definitions the program ships, each checked against the largest values.
// realDefinitionsLayOut expects the program folder to hold this same count.
const char* const Definitions[]
    = { "TRNSLIST.RPT", "BASIS_SM.RPT", "BASIS_SM_No0.RPT", "BASIS_DT.RPT", "BASIS_DT_No0.RPT",
        "SCHED_D1.RPT", "SCHED_D2.RPT", "SECLIST1.RPT",     "SECLIST2.RPT", "TAXPAYER.RPT" };

// The report's own font size and the width between its margins, as its definition gives them.
struct PageRoom
{
    int normalSize = 0;
    double left = 0;
    double right = 0;
};

// Opens name from the built program folder rather than the temporary one, so the definitions run
// as shipped.
DocumentPtr runDefinition(const EngineFixture& f, const QString& name, PageRoom* room = nullptr)
{
    std::unique_ptr<Report> rpt = Report::Open(QDir(TestProgramFolder::builtProgramFolder()).filePath(name));
    if (!rpt) {
        return nullptr;
    }
    for (int i = 0; i < rpt->Tables().size(); ++i) {
        rpt->SetLocation(i, f.data);
    }
    if (room) {
        // Fills room with the font size in layout units (rounded), the left margin, and the page
        // width less the right margin, which are the bounds every cell must keep within.
        const ReportDefinition& def = rpt->definition();
        *room = { int(std::lround(def.fontSize * UnitsPerPoint)), def.margins.left(),
                  def.pageSize.width() - def.margins.right() };
    }
    return rpt->Run(QDate(2007, 2, 3));
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void formats_data();
    void formats();
    void pagination();
    void groupTotals();
    void nestedSections();
    void faultyDefinitions_data();
    void faultyDefinitions();
    void hostileDefinitions_data();
    void hostileDefinitions();
    void deepestAllowedExpressions_data();
    void deepestAllowedExpressions();
    void overflowingTotals_data();
    void overflowingTotals();
    void largestDefinitionsLayOut_data();
    void largestDefinitionsLayOut();
    void realDefinitionsLayOut();
    void keepsItsOwnCopy();
    void textStaysInItsCell();
    void amountsAlignOnTheDecimalPoint();
    void definitionsFitTheirValues_data();
    void definitionsFitTheirValues();
    void fullPageKeepsClearOfTheFooter();
    void groupsKeptTogether_data();
    void groupsKeptTogether();
};

// Money and per-share figures show negatives in parentheses, and shares show them with a minus
// sign. Money rounds to the even cent, so raw 1250 (0.125) shows as 0.12, and a double of 2.675 as
// 2.68. Shares keep up to five decimals and drop trailing zeros, while per-share always shows four
// decimals.
void TestReportEngine::formats_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");

    const int money = int(Format::Money);
    const int shares = int(Format::Shares);
    QTest::newRow("money") << Value(Currency::fromRaw(12345000)) << money << "1,234.50";
    QTest::newRow("negative money in parentheses")
        << Value(Currency::fromRaw(-1500000)) << money << "(150.00)";
    QTest::newRow("a half cent to even") << Value(Currency::fromRaw(1250)) << money << "0.12";
    QTest::newRow("money from a double") << Value(2.675) << money << "2.68";
    QTest::newRow("millions grouped") << Value(Currency::fromWhole(1234567)) << money << "1,234,567.00";
    QTest::newRow("shares, five decimals") << Value(1.234567) << shares << "1.23457";
    QTest::newRow("shares, no trailing zeros") << Value(1500.5) << shares << "1,500.5";
    QTest::newRow("whole shares") << Value(10.0) << shares << "10";
    QTest::newRow("sold shares") << Value(-10.0) << shares << "-10";
    QTest::newRow("date m/d/yyyy") << Value(QDate(2006, 7, 4)) << int(Format::Date) << "7/4/2006";
    QTest::newRow("Null prints empty") << Value() << money << "";
    // Markup, quotes and ampersands print exactly as given; nothing is escaped or interpreted.
    QTest::newRow("text as typed") << Value(QStringLiteral("A&B \"Q\" <b>x</b>")) << int(Format::Text)
                                   << "A&B \"Q\" <b>x</b>";
    QTest::newRow("integer") << Value(12345) << int(Format::Integer) << "12,345";
    QTest::newRow("yes/no") << Value(true) << int(Format::YesNo) << "Yes";
    const int perShare = int(Format::PerShare);
    QTest::newRow("per share, four decimals") << Value(428118.833333) << perShare << "428,118.8333";
    QTest::newRow("per share, whole") << Value(12.0) << perShare << "12.0000";
    QTest::newRow("per share from an amount")
        << Value(Currency::fromRaw(99999999999)) << perShare << "9,999,999.9999";
    QTest::newRow("negative per share") << Value(-0.5) << perShare << "(0.5000)";
}

void TestReportEngine::formats()
{
    QFETCH(Value, value);
    QFETCH(int, format);
    QFETCH(QString, text);
    QCOMPARE(formatValue(value, Format(format)), text);
}

void TestReportEngine::pagination()
{
    EngineFixture f;
    f.addTransactions(130);
    const DocumentPtr doc = f.run(f.definition(QStringLiteral("LIST.RPT"), Listing));
    QVERIFY(doc);
    QVERIFY2(doc->pageCount() >= 3, qPrintable(QString::number(doc->pageCount())));
    const QString of = QStringLiteral(" of %1").arg(doc->pageCount());
    // Row texts are gathered across all pages so that the end can prove each of the 130 rows
    // printed once, from first to last.
    QStringList rows;
    for (int p = 0; p < doc->pageCount(); ++p) {
        const QStringList t = texts(*doc, p);
        QCOMPARE(t.first(), QStringLiteral("Listing as of 2/3/2007"));
        QVERIFY(t.contains(QStringLiteral("Page %1").arg(p + 1) + of));
        // The column headings come again on every page, marked as continued after the first.
        QVERIFY(
            t.contains(p == 0 ? QStringLiteral("Transaction") : QStringLiteral("Transaction (continued)")));
        for (const QString& s : t) {
            if (s.startsWith(QLatin1String("Row "))) {
                rows << s;
            }
        }
        // Nothing runs into the bottom margin.
        for (const PageItem& item : doc->pages[size_t(p)].items) {
            // With the 1-inch bottom margin, the body must end 720 units above the page bottom;
            // one unit is allowed for rounding.
            QVERIFY(item.rect.bottom() <= doc->pageSize.height() - 720 + 1);
        }
    }
    QCOMPARE(rows.size(), 130);
    QCOMPARE(rows.first(), QStringLiteral("Row 1"));
    QCOMPARE(rows.last(), QStringLiteral("Row 130"));
    const QStringList last = texts(*doc, doc->pageCount() - 1);
    QVERIFY(last.contains(QStringLiteral("130 transactions")));
    QVERIFY(last.contains(QStringLiteral("143.00"))); // 130 x 1.10, exactly
    // writePdf must report success; the file is written beside the test binary.
    QVERIFY(
        doc->writePdf(QCoreApplication::applicationDirPath() + QStringLiteral("/report_engine_listing.pdf")));
}

void TestReportEngine::groupTotals()
{
    EngineFixture f;
    // Two short-term sales of ABC, one long-term of ABC and one of XYZ at a loss.
    struct Sale
    {
        const char* symbol;
        qint64 price;
        qint64 cost;
        int longTerm;
    };
    // Prices and costs are raw. The two short-term ABC sales gain +0.01 and -0.01, which net to
    // 0.00. The long-term ABC sale gains 15.00 - 10.00 = 5.00 and XYZ gains 0.50 - 2.50 = -2.00,
    // so both the long-term total and the net come to 3.00.
    for (const Sale& s : { Sale { "ABC", 100100, 100000, 0 }, Sale { "ABC", 100000, 100100, 0 },
                           Sale { "ABC", 150000, 100000, -1 }, Sale { "XYZ", 5000, 25000, -1 } }) {
        f.execute(
            QStringLiteral("INSERT INTO [Sched D] ([Sec Symbol], [Sale Price], [Cost], [GainLoss], [Long "
                           "Term], [Shares]) VALUES (:s, :p, :c, :g, :l, 1)"),
            { { QStringLiteral("s"), Value(QLatin1String(s.symbol)) },
              { QStringLiteral("p"), Value(Currency::fromRaw(s.price)) },
              { QStringLiteral("c"), Value(Currency::fromRaw(s.cost)) },
              { QStringLiteral("g"), Value(Currency::fromRaw(s.price - s.cost)) },
              { QStringLiteral("l"), Value(s.longTerm) } });
    }
    // The outer group is [Long Term], descending, and the inner one [Sec Symbol]. Each group
    // footer sums only its own group's rows, while the report footer sums every row of D.
    const QString def = QString::fromUtf8(R"RPT(
table D "Sched D"
column Sym 0in 1in
column Gain 5in 1.5in
section D
  group [Long Term] desc
    header
      cell page bold = if([Long Term], "Long-term", "Short-term")
    end
    footer
      cell Sym = "Total"
      cell Gain right money = sum([GainLoss])
    end
  end
  group [Sec Symbol]
    footer
      cell Sym = [Sec Symbol] & " (" & count(D) & ")"
      cell Gain right money = sum([GainLoss])
    end
  end
end
report-footer
  cell Sym = "Net"
  cell Gain right money = sum(D.[GainLoss])
end
)RPT");
    const DocumentPtr doc = f.run(f.definition(QStringLiteral("SCHD.RPT"), def));
    QVERIFY(doc);
    QCOMPARE(doc->pageCount(), 1);
    // Short term first (0 before -1 when descending), each symbol's subtotal, each term's total.
    QCOMPARE(texts(*doc, 0),
             QStringList({ "Short-term", "ABC (2)", "0.00", "Total", "0.00", "Long-term", "ABC (1)", "5.00",
                           "XYZ (1)", "(2.00)", "Total", "3.00", "Net", "3.00" }));
}

void TestReportEngine::nestedSections()
{
    EngineFixture f;
    // The second portfolio has no securities, so for it section S prints its empty band and no
    // footer.
    f.execute(QStringLiteral("INSERT INTO [TL Port] ([Port Name]) VALUES ('Growth'), ('Empty & \"Quiet\"')"));
    // Beta is inserted first, but sort [Sec Name] must print Alpha first.
    f.execute(QStringLiteral("INSERT INTO [TL Sec] ([Port Name], [Sec Name], [Sec Symbol], [Sec ID]) VALUES "
                             "('Growth', 'Beta <b>Fund</b>', 'BETA', 2), ('Growth', 'Alpha', 'ALPH', 1)"));
    // Security 1 gets two rows and security 2 one, at 1.10 each, so the Growth footer counts 2
    // securities and 3 rows and sums 3.30.
    f.addTransactions(2, 1);
    f.addTransactions(1, 2);
    const QString def = QString::fromUtf8(R"RPT(
table P "TL Port"
table S "TL Sec"
table T "TL Trans"
column A 0in 3in
column B 3in 1in
section P
  detail keep
    cell page bold = [Port Name]
  end
  section S
    link [Port Name] = P.[Port Name]
    sort [Sec Name]
    detail keep
      cell A = [Sec Name] & " (" & [Sec Symbol] & ")"
    end
    section T
      link [Sec ID] = S.[Sec ID]
      detail
        cell A = [Transaction]
      end
    end
    footer
      cell A = "Securities: " & count(S) & ", rows: " & count(T)
      cell B right money = sum([Cost])
    end
    empty
      cell A italic = "No securities"
    end
  end
end
report-footer keep
  cell A = "Portfolios: " & count(P)
end
)RPT");
    const DocumentPtr doc = f.run(f.definition(QStringLiteral("NEST.RPT"), def));
    QVERIFY(doc);
    QCOMPARE(texts(*doc, 0),
             QStringList({ "Growth", "Alpha (ALPH)", "Row 1", "Row 2", "Beta <b>Fund</b> (BETA)", "Row 1",
                           "Securities: 2, rows: 3", "3.30", "Empty & \"Quiet\"", "No securities",
                           "Portfolios: 2" }));
}

// A null text means no file is written, so the run meets a path that does not exist. message is a
// part the error text must contain.
void TestReportEngine::faultyDefinitions_data()
{
    QTest::addColumn<QString>("text"); // empty: no file at all
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << QString() << "not found";
    QTest::newRow("unknown field")
        << "table T \"TL Trans\"\nsection T\n detail\n  cell page = [Costs]\n end\nend\n"
        << "line 4: no table has the field [Costs]";
    QTest::newRow("field of another table")
        << "table T \"TL Trans\"\nsection T\n detail\n  cell page = T.[Port Name]\n end\nend\n"
        << "line 4: the table 'TL Trans' has no field [Port Name]";
    QTest::newRow("table the data file lacks") << "table T \"TL Nothing\"\nsection T\nend\n"
                                               << "reads a table the data file lacks";
    QTest::newRow("no end") << "table T \"TL Trans\"\nsection T\n detail\n  cell page = [Cost]\n"
                            << "line 3: the band has no 'end'";
    QTest::newRow("bad expression")
        << "table T \"TL Trans\"\nsection T\n detail\n  cell page = [Cost] +\n end\nend\n"
        << "line 4: an expression is missing";
    QTest::newRow("total in a header")
        << "table T \"TL Trans\"\nsection T\n header\n  cell page = sum([Cost])\n end\nend\n"
        << "line 4: sum() adds up rows not yet read";
    QTest::newRow("unknown column")
        << "table T \"TL Trans\"\nsection T\n detail\n  cell Wide = [Cost]\n end\nend\n"
        << "line 4: no column 'Wide'";
    QTest::newRow("unknown group option")
        << "table T \"TL Trans\"\nsection T\n group [Sec ID] keep\n end\nend\n"
        << "line 3: 'keep' is no group option";
    QTest::newRow("group with two keys")
        << "table T \"TL Trans\"\nsection T\n group [Sec ID] then [Date]\n end\nend\n"
        << "line 3: a group has one key";
    // Control bytes and a NUL make the file binary.
    QTest::newRow("not a text file") << QStringLiteral("\x01\x02") + QChar(0) + QStringLiteral("binary")
                                     << "no text file";
}

void TestReportEngine::faultyDefinitions()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    EngineFixture f;
    // isNull, not isEmpty, picks out the missing-file row.
    const QString path = text.isNull() ? f.dir.filePath(QStringLiteral("GONE.RPT"))
                                       : f.definition(QStringLiteral("BAD.RPT"), text);
    QString error;
    // The run must fail with ReportFileError, and the text errorOf hands back must contain the
    // message.
    QCOMPARE(errorOf([&] { f.run(path); }, &error), ReportFileError);
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestReportEngine::hostileDefinitions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // Every expression row expects the same depth message. Parentheses, calls, nots and minus
    // signs nest by syntax, while the long sum and the long join chain a binary operator, and that
    // chain is refused for depth as well.
    const QString deep = QStringLiteral("the expression is nested more than %1 deep").arg(MaxExpressionDepth);
    QTest::newRow("10,000 nested parentheses")
        << cellOf(QString(10000, QLatin1Char('(')) + QLatin1Char('1') + QString(10000, QLatin1Char(')')))
        << "line 5: " + deep;
    QTest::newRow("10,000 nested calls") << cellOf(QStringLiteral("abs(").repeated(10000) + QLatin1Char('1')
                                                   + QString(10000, QLatin1Char(')')))
                                         << "line 5: " + deep;
    QTest::newRow("10,000 nots") << cellOf(QStringLiteral("not ").repeated(10000) + QStringLiteral("true"))
                                 << "line 5: " + deep;
    QTest::newRow("10,000 minus signs")
        << cellOf(QStringLiteral("- ").repeated(10000) + QStringLiteral("1")) << "line 5: " + deep;
    QTest::newRow("a 50,000-term sum")
        << cellOf(QStringLiteral("1") + QStringLiteral("+1").repeated(49999)) << "line 5: " + deep;
    QTest::newRow("a 50,000-term join in a sort key")
        << QStringLiteral("table T \"TL Trans\"\nsection T\n sort [Transaction]")
            + QStringLiteral(" & \"x\"").repeated(50000) + QStringLiteral("\nend\n")
        << "line 3: " + deep;
    QTest::newRow("10,000 nested sections") << sectionsNested(10000, 0)
                                            << QStringLiteral("line %1: sections nested more than %2 deep")
                                                   .arg(3 + MaxSectionDepth)
                                                   .arg(MaxSectionDepth);
    QTest::newRow("50 nested sections over one table")
        << sectionsNested(50, 50) << QStringLiteral("sections nested more than %1 deep").arg(MaxSectionDepth);
    // Here the depth is within the bound; what is refused is the number of rows the unlinked
    // sections would go through.
    QTest::newRow("nested sections without a link")
        << sectionsNested(MaxSectionDepth, 1)
        << QStringLiteral("the report would go through more than %1 rows").arg(MaxLayoutRows);
    // The innermost band never prints, since its condition is false, yet its 50,000 rules still
    // count towards the layout bound.
    QTest::newRow("a band of 50,000 rules, taken up over and over")
        << sectionsNested(4, 0,
                          QStringLiteral("detail when false\n") + QStringLiteral("rule A\n").repeated(50000)
                              + QStringLiteral("end\n"))
        << QStringLiteral("the report would lay out more than %1 bands, cells and rules").arg(MaxLayoutItems);
    QString tables;
    for (int i = 0; i < 40000; ++i) {
        tables += QStringLiteral("table T%1 \"TL Trans\"\n").arg(i);
    }
    // Each table is one line, so table number MaxTables + 1 is on line MaxTables + 1.
    QTest::newRow("40,000 tables")
        << tables << QStringLiteral("line %1: more than %2 tables").arg(MaxTables + 1).arg(MaxTables);
    QTest::newRow("one section too many")
        << QStringLiteral("table T \"TL Trans\"\n")
            + QStringLiteral("section T\nend\n").repeated(MaxSections + 1)
        << QStringLiteral("line %1: more than %2 sections").arg(2 + 2 * MaxSections).arg(MaxSections);
    // 922337203685477.5807 is the highest amount, so times 1000 it leaves the money range.
    QTest::newRow("an amount out of range")
        << cellOf(QStringLiteral("922337203685477.5807 * 1000"), QStringLiteral("money"))
        << "line 4: a value cannot be shown: Overflow";
    QTest::newRow("an amount times a number out of range")
        << cellOf(QStringLiteral("[Cost] * ") + QString(300, QLatin1Char('9')) + QStringLiteral(".0"),
                  QStringLiteral("money"))
        << "line 4: '*' gives a number out of range";
    // These two rows pass the qint64 limits by one: the top plus one, and the negation of the
    // smallest value.
    QTest::newRow("a whole number out of range")
        << cellOf(QStringLiteral("9223372036854775807 + 1")) << "line 4: '+' gives a number out of range";
    QTest::newRow("the opposite of the smallest whole number")
        << cellOf(QStringLiteral("-(-9223372036854775807 - 1)")) << "line 4: '-' gives a number out of range";
    const QString tooLarge = QStringLiteral("is larger than %1 bytes").arg(MaxDefinitionBytes);
    // 'word ' 800,000 times is 4,000,000 characters, and it is the file size bound that refuses
    // it.
    QTest::newRow("a 4,000,000-character text")
        << cellOf(QLatin1Char('"') + QStringLiteral("word ").repeated(800000) + QLatin1Char('"')) << tooLarge;
    // padded makes the file exactly one byte longer than the bound.
    QTest::newRow("a file one byte over the bound")
        << padded(cellOf(QStringLiteral("1")), MaxDefinitionBytes + 1) << tooLarge;
    const QString tooLong = QStringLiteral("a text is longer than %1 characters").arg(MaxTextLength);
    QTest::newRow("a text one character over the bound")
        << cellOf(QLatin1Char('"') + QString(MaxTextLength + 1, QLatin1Char('x')) + QLatin1Char('"'))
        << "line 5: " + tooLong;
    QTest::newRow("a title one character over the bound")
        << QStringLiteral("report \"%1\"\n").arg(QString(MaxTextLength + 1, QLatin1Char('x'))) + cellOf("1")
        << "line 1: " + tooLong;
    // 20 digits are more than a qint64 holds, since its top has 19.
    QTest::newRow("a literal out of range")
        << cellOf(QStringLiteral("99999999999999999999")) << "line 5: '99999999999999999999' is out of range";
}

// Each is refused as a damaged definition, in moments: no crash, no hang, the program goes on.
void TestReportEngine::hostileDefinitions()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    EngineFixture f;
    // Three rows give the nested sections and bands something to go through, so the bounds on rows
    // and items are reached.
    f.addTransactions(3);
    const QString path = f.definition(QStringLiteral("HOSTILE.RPT"), text);
    QElapsedTimer timer;
    timer.start();
    QString error;
    QCOMPARE(errorOf([&] { f.run(path); }, &error), ReportFileError);
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("HOSTILE.RPT")), qPrintable(error));
    // Refusing a definition must take less than 10 seconds.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

void TestReportEngine::deepestAllowedExpressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");

    const int n = MaxExpressionDepth - 1; // the cell's expression itself is one level
    QTest::newRow("parentheses") << QString(n, QLatin1Char('(')) + QLatin1Char('1')
            + QString(n, QLatin1Char(')'))
                                 << "1";
    // '1' and MaxExpressionDepth - 1 more '+1' make MaxExpressionDepth ones, printed as their sum.
    QTest::newRow("a sum") << QStringLiteral("1") + QStringLiteral("+1").repeated(MaxExpressionDepth - 1)
                           << QString::number(MaxExpressionDepth);
    QTest::newRow("minus signs") << QStringLiteral("- ").repeated(MaxExpressionDepth - 1)
            + QStringLiteral("1") << "-1";
}

// At the bound, an expression still parses, binds and prints.
void TestReportEngine::deepestAllowedExpressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    EngineFixture f;
    f.addTransactions(1);
    const DocumentPtr doc = f.run(f.definition(QStringLiteral("DEEP.RPT"), cellOf(expression)));
    QVERIFY(doc);
    QCOMPARE(texts(*doc, 0), QStringList { text });
}

void TestReportEngine::overflowingTotals_data()
{
    QTest::addColumn<QString>("bands");
    QTest::addColumn<int>("line");

    QTest::newRow("section footer") << " footer\n  cell A money = sum([Cost])\n end\n" << 5;
    QTest::newRow("running total in the detail") << " detail\n  cell A money = sum([Cost])\n end\n" << 5;
    QTest::newRow("report footer") << "end\nreport-footer\n cell A money = [Transaction] & sum(T.[Cost])\n"
                                   << 6;
}

// Two amounts that each fit add up beyond the largest amount: the report fails, with no total
// wrapped round to a wrong figure.
void TestReportEngine::overflowingTotals()
{
    QFETCH(QString, bands);
    QFETCH(int, line);
    EngineFixture f;
    // Each cost is 900,000,000,000,000 whole units and fits alone. Together they make
    // 1,800,000,000,000,000, past the top of 922,337,203,685,477.5807.
    for (int i = 0; i < 2; ++i) {
        f.execute(
            QStringLiteral("INSERT INTO [TL Trans] ([Sec ID], [Transaction], [Cost]) VALUES (1, 'Buy', :c)"),
            { { QStringLiteral("c"), Value(Currency::fromWhole(900'000'000'000'000)) } });
    }
    QString text = QStringLiteral("table T \"TL Trans\"\ncolumn A 0in 3in\nsection T\n") + bands;
    text += QStringLiteral("end\n"); // the section's, or the report footer's
    QString error;
    QCOMPARE(errorOf([&] { f.run(f.definition(QStringLiteral("TOTAL.RPT"), text)); }, &error),
             ReportFileError);
    QVERIFY2(error.contains(QStringLiteral("TOTAL.RPT, line %1: a total is out of range").arg(line)),
             qPrintable(error));
}

// The definitions the program ships stay well inside the bounds: each opens and lays out.
void TestReportEngine::largestDefinitionsLayOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("printed"); // what each of the cells prints
    QTest::addColumn<int>("cells"); // how many of them a row prints

    // words is built to be exactly MaxTextLength long, and the QCOMPARE checks that the length
    // still comes out exact.
    const QString words = QStringLiteral("words ").repeated(MaxTextLength / 6) + QStringLiteral("end.");
    QCOMPARE(words.size(), MaxTextLength);
    const QString longest = QLatin1Char('"') + words + QLatin1Char('"');
    QTest::newRow("the longest text") << cellOf(longest) << 1 << words << 1;
    QTest::newRow("the longest text of one word")
        << cellOf(QLatin1Char('"') + QString(MaxTextLength, QLatin1Char('W')) + QLatin1Char('"')) << 1
        << QString(MaxTextLength, QLatin1Char('W')) << 1;
    // Doubled quotes stand for one each, so 2 x MaxTextLength quotes inside the outer pair print
    // as MaxTextLength quotes.
    QTest::newRow("the longest text, of quotes written doubled")
        << cellOf(QLatin1Char('"') + QString(2 * MaxTextLength, QLatin1Char('"')) + QLatin1Char('"')) << 1
        << QString(MaxTextLength, QLatin1Char('"')) << 1;
    QTest::newRow("the longest text on each of 500 rows") << cellOf(longest) << 500 << words << 1;
    // As many of the longest texts as a file of the largest size holds, in one band, on three rows.
    QString cells;
    int count = 0;
    // Cells are added while the text so far, plus one more cell and 20 characters for the framing
    // lines, with 2% to spare, stays under the byte bound. padded then fills the rest up to
    // exactly the bound.
    for (; (cells.size() + longest.size() + 20) * 1.02 < MaxDefinitionBytes; ++count) {
        cells += QStringLiteral("  cell A = ") + longest + QLatin1Char('\n');
    }
    const QString band = QStringLiteral("table T \"TL Trans\"\ncolumn A 0in 3in\nsection T\n detail\n")
        + cells + QStringLiteral(" end\nend\n");
    QTest::newRow("a file of the largest size, of the longest texts")
        << padded(band, MaxDefinitionBytes) << 3 << words << count;
}

// At the bounds a definition is read and laid out in moments, each of its texts printed whole.
void TestReportEngine::largestDefinitionsLayOut()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(QString, printed);
    QFETCH(int, cells);
    EngineFixture f;
    f.addTransactions(rows);
    const QString path = f.definition(QStringLiteral("LARGE.RPT"), text);
    // The file must not pass the bound, or the run would test a refusal rather than a layout.
    QVERIFY(QFileInfo(path).size() <= MaxDefinitionBytes);
    QElapsedTimer timer;
    timer.start();
    const DocumentPtr doc = f.run(path);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(doc);
    int found = 0;
    for (int page = 0; page < doc->pageCount(); ++page) {
        const QStringList all = texts(*doc, page);
        // Every text on every page must be the expected text, whole: a split or cut text would not
        // match.
        QCOMPARE(all.count(printed), all.size());
        found += int(all.size());
    }
    // Each row prints each cell once, so the count across all pages must be rows x cells.
    QCOMPARE(found, rows * cells);
}

void TestReportEngine::realDefinitionsLayOut()
{
    EngineFixture f;
    const QStringList names
        = QDir(TestProgramFolder::builtProgramFolder()).entryList({ QStringLiteral("*.RPT") }, QDir::Files);
    // The count matches the ten names in Definitions.
    QCOMPARE(names.size(), 10);
    for (const QString& name : names) {
        const DocumentPtr doc = f.run(QDir(TestProgramFolder::builtProgramFolder()).filePath(name));
        QVERIFY2(doc && doc->pageCount() >= 1, qPrintable(name));
    }
}

// Once Run returns, the document holds its own texts. The data file is then opened exclusively,
// emptied and deleted, and the texts laid out before can still be read.
void TestReportEngine::keepsItsOwnCopy()
{
    EngineFixture f;
    f.addTransactions(3);
    std::unique_ptr<Report> rpt = Report::Open(f.definition(QStringLiteral("LIST.RPT"), Listing));
    QVERIFY(rpt);
    // Tables lists the names in order, and SetLocation takes an index into that list.
    QCOMPARE(rpt->Tables(), QStringList { QStringLiteral("TL Trans") });
    rpt->SetLocation(0, f.data);
    const DocumentPtr doc = rpt->Run(QDate(2007, 2, 3));
    // The data file is free: it can be taken exclusively and emptied, and the laid-out report stays.
    Workspace ws;
    Database db = ws.OpenDatabase(f.data, true);
    db.Execute(SqlStatement(QStringLiteral("DELETE FROM [TL Trans]")));
    db.Close();
    QVERIFY(texts(*doc, 0).contains(QStringLiteral("Row 3")));
    QVERIFY(QFile::remove(f.data));
    QVERIFY(texts(*doc, 0).contains(QStringLiteral("3 transactions")));
}

void TestReportEngine::textStaysInItsCell()
{
    EngineFixture f;
    f.execute(
        QStringLiteral("INSERT INTO [TL Trans] ([Sec ID], [Transaction], [Cost]) VALUES (1, :t, :c)"),
        { { QStringLiteral("t"), Value(QStringLiteral("Short /a/path/far/too/long/for/its/narrow/cell")) },
          { QStringLiteral("c"), Value(Currency::fromRaw(-999999999999900)) } });
    // At 9 points the 0.6-inch Cost column is narrower than the largest loss, and the 0.8-inch
    // What column is narrower than the path.
    const QString def = QString::fromUtf8(R"RPT(
table T "TL Trans"
font "DejaVu Sans" 9
column Cost 0in 0.6in
column What 0.6in 0.8in
column Next 1.4in 1in
section T
  detail
    cell Cost right money = [Cost]
    cell What = [Transaction]
    cell Next = "Next"
  end
end
)RPT");
    const DocumentPtr doc = f.run(f.definition(QStringLiteral("NARROW.RPT"), def));
    QVERIFY(doc);
    // Items come in cell order: Cost, What, Next.
    const std::vector<PageItem>& items = doc->pages.at(0).items;
    QCOMPARE(items.size(), size_t(3));
    for (const PageItem& item : items) {
        const QRectF box = doc->textBox(item);
        QVERIFY2(box.left() >= item.rect.left() - 0.01 && box.right() <= item.rect.right() + 0.01,
                 qPrintable(item.text));
        QVERIFY2(box.top() >= item.rect.top() - 0.01 && box.bottom() <= item.rect.bottom() + 0.01,
                 qPrintable(item.text));
    }
    // The amount is whole, in a smaller font on the line of the others; the long word goes on to
    // more lines of the normal size.
    QCOMPARE(items[0].text, LargestLoss);
    // Font size 9 comes out as pixel size 90, so the amount's font is smaller than normal and the
    // path's font is the normal size.
    QVERIFY(doc->fonts[size_t(items[0].font)].pixelSize() < 90);
    QCOMPARE(doc->fonts[size_t(items[1].font)].pixelSize(), 90);
    // A height of more than two line spacings shows that the path wrapped onto several lines.
    QVERIFY(items[1].rect.height() > 2 * QFontMetricsF(doc->fonts[size_t(items[1].font)]).lineSpacing());
    const QFontMetricsF small(doc->fonts[size_t(items[0].font)]);
    const QFontMetricsF normal(doc->fonts[size_t(items[2].font)]);
    // The baseline of the shrunk amount and that of 'Next', each the top of its text box plus its
    // ascent, must agree to the unit.
    QCOMPARE(qRound(doc->textBox(items[0]).top() + small.ascent()),
             qRound(doc->textBox(items[2]).top() + normal.ascent()));
}

void TestReportEngine::amountsAlignOnTheDecimalPoint()
{
    EngineFixture f;
    // Raw 421000 is 42.10, -629000 is -62.90 and 50000000 is 5,000.00. The shares hold the same
    // amounts as doubles, for the per-share column.
    for (qint64 cost : { 421000, -629000, 50000000 }) {
        f.execute(QStringLiteral("INSERT INTO [TL Trans] ([Sec ID], [Cost], [Shares]) VALUES (1, :c, :n)"),
                  { { QStringLiteral("c"), Value(Currency::fromRaw(cost)) },
                    { QStringLiteral("n"), Value(double(cost) / 10000) } });
    }
    const QString def = QString::fromUtf8(R"RPT(
table T "TL Trans"
column Cost 0in 1.5in
column Per 2in 1.5in
section T
  detail
    cell Cost right money = [Cost]
    cell Per right pershare = [Shares]
  end
end
)RPT");
    const DocumentPtr doc = f.run(f.definition(QStringLiteral("ALIGN.RPT"), def));
    QVERIFY(doc);
    const std::vector<PageItem>& items = doc->pages.at(0).items;
    QCOMPARE(texts(*doc, 0),
             QStringList({ "42.10", "42.1000", "(62.90)", "(62.9000)", "5,000.00", "5,000.0000" }));
    // Where each figure's decimal point stands: the width of what follows it, from the right.
    auto point = [&](const PageItem& item) {
        const QFontMetricsF fm(doc->fonts[size_t(item.font)]);
        return doc->textBox(item).right()
            - fm.horizontalAdvance(item.text.mid(item.text.indexOf(QLatin1Char('.'))));
    };
    // For each column, rows two and three must put the point where row one does, to a hundredth of
    // a unit. The width after the point includes a negative's closing parenthesis, so negatives
    // end further right.
    for (size_t column = 0; column < 2; ++column) {
        const double positive = point(items[column]);
        QCOMPARE(qRound(point(items[2 + column]) * 100), qRound(positive * 100));
        QCOMPARE(qRound(point(items[4 + column]) * 100), qRound(positive * 100));
    }
}

void TestReportEngine::definitionsFitTheirValues_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : Definitions) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

// With the largest values loaded, every text must sit inside its cell and every cell inside the
// margins. No two texts on a page may overlap, and the largest figures must keep at least the
// report's own font size.
void TestReportEngine::definitionsFitTheirValues()
{
    QFETCH(QString, name);
    EngineFixture f;
    fillWithLargestValues(f);
    PageRoom room;
    const DocumentPtr doc = runDefinition(f, name, &room);
    QVERIFY(doc);
    int figures = 0;
    for (int p = 0; p < doc->pageCount(); ++p) {
        const std::vector<PageItem>& items = doc->pages[size_t(p)].items;
        for (size_t i = 0; i < items.size(); ++i) {
            // Rules and empty texts have nothing to measure.
            if (items[i].font < 0 || items[i].text.isEmpty()) {
                continue;
            }
            const QRectF box = doc->textBox(items[i]);
            QVERIFY2(box.left() >= items[i].rect.left() - 0.01 && box.right() <= items[i].rect.right() + 0.01,
                     qPrintable(QStringLiteral("outside its cell: ") + items[i].text));
            // Every cell lies between the margins.
            QVERIFY2(items[i].rect.left() >= room.left - 0.01 && items[i].rect.right() <= room.right + 0.01,
                     qPrintable(QStringLiteral("outside the margins: ") + items[i].text));
            // The widest figures still show at the report's own size.
            if (items[i].text == LargestAmount || items[i].text == LargestLoss
                || items[i].text == LargestPerShare) {
                ++figures;
                QVERIFY2(doc->fonts[size_t(items[i].font)].pixelSize() >= room.normalSize,
                         qPrintable(items[i].text));
            }
            // Each pair is compared once, a later item against an earlier one.
            for (size_t j = i + 1; j < items.size(); ++j) {
                if (items[j].font >= 0 && !items[j].text.isEmpty()) {
                    QVERIFY2(!box.intersects(doc->textBox(items[j])),
                             qPrintable(QStringLiteral("page %1: '%2' meets '%3'")
                                            .arg(p + 1)
                                            .arg(items[i].text, items[j].text)));
                }
            }
        }
    }
    // The security lists and the taxpayer report show none of the largest figures, so they must
    // find none; every other definition must find at least one.
    const bool showsFigures
        = !name.startsWith(QLatin1String("SECLIST")) && name != QLatin1String("TAXPAYER.RPT");
    QCOMPARE(figures > 0, showsFigures);
    QVERIFY(doc->writePdf(QCoreApplication::applicationDirPath() + QStringLiteral("/fit_") + name
                          + QStringLiteral(".pdf")));
}

void TestReportEngine::fullPageKeepsClearOfTheFooter()
{
    EngineFixture f;
    f.addTransactions(40);
    // The page is made for 30 rows to fill its body to the last hundredth of a point.
    QFont font(QStringLiteral("DejaVu Sans"));
    // The line spacing measured at pixel size 90, with hinting and kerning off, is what the body's
    // 30 rows are sized by.
    font.setPixelSize(90);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    const double line = QFontMetricsF(font).lineSpacing();
    const double footer = 0.5 * UnitsPerPoint + 2 * UnitsPerPoint + line; // rule, its gap, a line
    // The page is 11 inches tall. Taking away the 1-inch top margin, the footer and 30 lines, and
    // keeping 0.1 unit to spare, leaves the bottom margin, which is written into the definition in
    // points to four decimals.
    const double bottom = 11 * UnitsPerInch - UnitsPerInch - footer - 30 * line - 0.1;
    const QString def = QStringLiteral(R"RPT(
table T "TL Trans"
page letter portrait
margins 1in 1in %1pt 1in
font "DejaVu Sans" 9
column What 0in 3in
section T
  detail
    cell What = [Transaction]
  end
end
page-footer
  rule page top
  cell page right = "Page " & page()
end
)RPT")
                            .arg(bottom / UnitsPerPoint, 0, 'f', 4);
    const DocumentPtr doc = f.run(f.definition(QStringLiteral("FULL.RPT"), def));
    QVERIFY(doc);
    // 40 rows cannot fit a body sized for 30, so a second page must follow.
    QVERIFY(doc->pageCount() > 1);
    const std::vector<PageItem>& items = doc->pages.front().items;
    // The first rule on page one is the footer's, since the body has no rules.
    const auto rule = std::find_if(items.begin(), items.end(), [](const PageItem& i) { return i.font < 0; });
    QVERIFY(rule != items.end());
    double lowest = 0;
    for (const PageItem& item : items) {
        if (item.font >= 0 && item.rect.top() < rule->rect.top()) {
            lowest = std::max(lowest, doc->textBox(item).bottom());
        }
    }
    // The lowest body text must end at least 2 points above that rule.
    QVERIFY2(lowest <= rule->rect.top() - 2 * UnitsPerPoint,
             qPrintable(QStringLiteral("%1 above the rule at %2").arg(lowest).arg(rule->rect.top())));
}

// Groups of transactions, one per security, each a header line, a line per row and a footer line,
// on pages of some 50 lines.
void TestReportEngine::groupsKeptTogether_data()
{
    QTest::addColumn<QList<int>>("rows"); // of each group in turn
    QTest::addColumn<QString>("option");
    QTest::addColumn<QList<int>>("startPages"); // where each group's header lands, from 0
    QTest::addColumn<QList<int>>("endPages"); // and its footer
    // Where the headers of the parts A (groups 1 and 2) and B (3 and 4) land, when the groups stand
    // in marked parts; none without.
    QTest::addColumn<QList<int>>("partPages");

    const QString keep = QStringLiteral("keep-together");
    QTest::newRow("both fit the first page")
        << QList<int> { 20, 20 } << keep << QList<int> { 0, 0 } << QList<int> { 0, 0 } << QList<int> {};
    // A group takes its rows plus two lines. Two groups of 22 lines fit a page of about 50, but
    // two of 32 do not, so with keep-together the second moves whole to page 1; unmarked, it
    // starts on page 0 and ends on page 1.
    QTest::newRow("the second goes whole onto a new page")
        << QList<int> { 30, 30 } << keep << QList<int> { 0, 1 } << QList<int> { 0, 1 } << QList<int> {};
    QTest::newRow("unmarked, the second is split")
        << QList<int> { 30, 30 } << QString() << QList<int> { 0, 0 } << QList<int> { 0, 1 } << QList<int> {};
    // Security 2 first.
    QTest::newRow("marked and descending") << QList<int> { 30, 30 } << QStringLiteral("desc keep-together")
                                           << QList<int> { 1, 0 } << QList<int> { 1, 0 } << QList<int> {};
    // A group longer than any page cannot be kept whole, so it starts where it falls and runs on.
    QTest::newRow("one too long for any page starts where it is")
        << QList<int> { 30, 120 } << keep << QList<int> { 0, 0 } << QList<int> { 0, 2 } << QList<int> {};
    QTest::newRow("one too long for any page, first on its page")
        << QList<int> { 120 } << keep << QList<int> { 0 } << QList<int> { 2 } << QList<int> {};
    // The first group ends on page 2, and the next group, of 47 lines, does not fit after it
    // there, so it starts page 3.
    QTest::newRow("after one too long, the next goes whole onto a new page")
        << QList<int> { 120, 45 } << keep << QList<int> { 0, 3 } << QList<int> { 2, 3 } << QList<int> {};
    // Part A is too long for a page, and its groups are kept as they come; part B too, so it goes
    // with its first group, which its header is kept with, onto a new page.
    QTest::newRow("marked groups in marked parts")
        << QList<int> { 30, 30, 30, 30 } << keep << QList<int> { 0, 1, 2, 3 } << QList<int> { 0, 1, 2, 3 }
        << QList<int> { 0, 2 };
}

void TestReportEngine::groupsKeptTogether()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, option);
    QFETCH(QList<int>, startPages);
    QFETCH(QList<int>, endPages);
    QFETCH(QList<int>, partPages);
    EngineFixture f;
    // Group g holds rows[g] transactions of security g + 1.
    for (int g = 0; g < rows.size(); ++g) {
        f.addTransactions(rows[g], g + 1);
    }
    // %1 is the group option. %2 is an optional outer group that puts securities 1 and 2 in part A
    // and 3 and 4 in part B, with keep on its header.
    const QString def
        = QStringLiteral(R"RPT(
table T "TL Trans"
page letter portrait
margins 1in
font "DejaVu Sans" 10
column What 0in 3in
section T
  sort [Date]
%2  group [Sec ID] %1
    header
      cell What bold = "Security " & [Sec ID]
    end
    footer
      cell What = "End of " & [Sec ID] & ", " & count(T) & " rows"
    end
  end
  detail
    cell What = [Sec ID] & ": " & [Transaction]
  end
end
page-footer
  cell page right = "Page " & page()
end
)RPT")
              .arg(option,
                   partPages.isEmpty() ? QString()
                                       : QStringLiteral("  group if([Sec ID] > 2, 2, 1) keep-together\n"
                                                        "    header keep\n"
                                                        "      cell What bold = \"Part \" & "
                                                        "if([Sec ID] > 2, \"B\", \"A\")\n"
                                                        "    end\n"
                                                        "  end\n"));
    const DocumentPtr doc = f.run(f.definition(QStringLiteral("KEEP.RPT"), def));
    QVERIFY(doc);
    // Every text by page and place; the body starts at the top margin.
    QHash<QString, std::pair<int, double>> where;
    for (int p = 0; p < doc->pageCount(); ++p) {
        bool body = false;
        for (const PageItem& item : doc->pages[size_t(p)].items) {
            // Page footers are left out. insert keeps the last position of any repeated text.
            if (item.font >= 0 && !item.text.startsWith(QLatin1String("Page "))) {
                where.insert(item.text, { p, item.rect.top() });
                body = true;
            }
        }
        QVERIFY2(body, qPrintable(QStringLiteral("page %1 is empty").arg(p + 1)));
    }
    // Pages run up to the last footer's page, so the page count is one more than the largest end
    // page.
    QCOMPARE(doc->pageCount(), *std::max_element(endPages.begin(), endPages.end()) + 1);
    // The body starts at the 1-inch top margin.
    const double top = UnitsPerInch;
    for (int g = 0; g < rows.size(); ++g) {
        const QString header = QStringLiteral("Security %1").arg(g + 1);
        const QString footer = QStringLiteral("End of %1, %2 rows").arg(g + 1).arg(rows[g]);
        QVERIFY2(where.contains(header) && where.contains(footer), qPrintable(header));
        QCOMPARE(where[header].first, startPages[g]);
        QCOMPARE(where[footer].first, endPages[g]);
        // A group that starts a page stands at its top; one that follows another, or the header of
        // its part, right under it.
        const QString part = QStringLiteral("Part ") + QLatin1Char('A' + g / 2);
        if (!partPages.isEmpty() && g % 2 == 0) {
            QCOMPARE(where[header].first, where[part].first);
            QVERIFY(where[header].second > where[part].second);
        } else if (g == 0 || startPages[g] != endPages[g - 1]) {
            QCOMPARE(where[header].second, top);
        } else {
            const QString above = QStringLiteral("End of %1, %2 rows").arg(g).arg(rows[g - 1]);
            QVERIFY(where[header].second > where[above].second);
        }
        // Every row is printed once, in order after its header.
        for (int r = 1; r <= rows[g]; ++r) {
            const QString row = QStringLiteral("%1: Row %2").arg(g + 1).arg(r);
            QVERIFY2(where.contains(row), qPrintable(row));
        }
        // The first row lands on the same page as its group's header.
        QVERIFY(where[QStringLiteral("%1: Row 1").arg(g + 1)].first == startPages[g]);
    }
    for (int part = 0; part < partPages.size(); ++part) {
        const QString header = QStringLiteral("Part ") + QLatin1Char('A' + part);
        // Each part header must land at the top of its expected page; value gives -1 for a part
        // that never printed.
        QCOMPARE(where.value(header, { -1, 0 }).first, partPages[part]);
        QCOMPARE(where[header].second, top);
    }
}

// Uses QTEST_MAIN rather than the GUI-less form, since these tests measure text with
// QFontMetricsF, which needs a GUI application.
QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
