// The basis analysis and Schedule D run from its checks to its reports, the definition each report
// runs (written as PDFs into the test build folder), and the Schedule D export file read back with a
// CSV reader.

#include "basisworld.h"
#include "reportworld.h"

#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "platform/db/fileops.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/settings/usersettings.h"
#include "platform/ui/interaction.h"
#include "reports/c_rnrpt.h"
#include "reports/exportschd.h"
#include "reports/rpt_basd.h"
#include "support/holdings.h"
#include "support/startupfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>

namespace {

// The year-end text with its separators and no digits. The "no year end yet" row passes it and
// expects the run to stop at "Invalid Date|Please enter the Year End Date." before anything else
// is asked or shown.
const QString NoDate = QStringLiteral("  /  /    ");

// The questions and the reports of a run, in the order the user meets them: "title|text" for a box,
// "view caption" or "print caption" for a report. Boxes are answered by their title.
class Events : public ScriptedInteraction, public ReportOutput
{
public:
    // Installs itself as the report output and keeps the output it replaced, so every view or
    // print during the object's life lands in caught and log instead of a viewer. The destructor
    // puts the earlier output back, so nested Events objects must end in the reverse order they
    // began.
    Events() { m_previousOutput = setReportOutput(this); }
    ~Events() override { setReportOutput(m_previousOutput); }
    // Copying is forbidden because each copy's destructor would hand back the same earlier output,
    // restoring it twice and out of order.
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    // Logs "title|prompt", records the help bar, then answers from the queue kept under the title,
    // first in first out. Once a title's queue is empty, a box whose low four style bits equal
    // vbYesNo gets vbNo and any other box gets vbOK. For example, runChecks queues warningAnswer
    // under "Warning!", so the portfolio warning gets vbCancel or vbOK as the row says.
    int msgBox(const QString& prompt, int style, const QString& title) override
    {
        log << title + QLatin1Char('|') + prompt;
        noteHelpBar(title);
        // operator[] gives an empty queue for a title never scripted, and an empty queue falls to
        // the default answer below.
        QList<int>& queue = answers[title];
        return !queue.isEmpty() ? queue.takeFirst() : (style & 0xF) == vbYesNo ? vbNo : vbOK;
    }
    // Records the help bar at the Save dialog too, then lets ScriptedInteraction match the title
    // against its expected dialogs and return the scripted name or none.
    std::optional<QString> pickSaveFile(const QString& title, const QString& startPath,
                                        const QString& filter) override
    {
        noteHelpBar(title);
        return ScriptedInteraction::pickSaveFile(title, startPath, filter);
    }
    // A report handed over with a completion is caught as the document that completion returns,
    // not the one passed in, so the checks see the finished document.
    void view(report::DocumentPtr document, report::Completion rest, const QString& caption) override
    {
        log << QStringLiteral("view ") + caption;
        caught << (rest ? rest() : std::move(document));
    }
    // A print stands for the print dialog, which is a wait on the user, so it is noted as a
    // question like a message box; waitTextsGoForQuestions expects "print <caption>|" with an
    // empty help bar there.
    void print(report::DocumentPtr document, const QString& caption) override
    {
        log << QStringLiteral("print ") + caption;
        noteHelpBar(QStringLiteral("print ") + caption); // the print dialog
        caught << std::move(document);
    }

    // Every box and report in order, boxes as "title|prompt" and reports as "view caption" or
    // "print caption"; logMatches compares it by prefix.
    QStringList log;
    // Scripted answers per box title, taken from the front by msgBox.
    QHash<QString, QList<int>> answers;
    // Every viewed or printed document in order; a refused run leaves it empty, which runChecks
    // uses to tell a run that showed its reports.
    QList<report::DocumentPtr> caught;
    // Each question, "title|what the help bar showed meanwhile".
    QStringList helpBarAtQuestions;

private:
    // Reads the main window's help bar caption at the moment of asking. An empty caption yields
    // "question|", which waitTextsGoForQuestions expects at each wait on the user.
    void noteHelpBar(const QString& question)
    {
        helpBarAtQuestions << question + QLatin1Char('|') + frmMain().HelpBarCaption();
    }

    ReportOutput* m_previousOutput = nullptr;
};

// Every entry starts with the expected one, in the same number and order.
bool logMatches(const QStringList& log, const QStringList& expected)
{
    if (log.size() != expected.size()) {
        return false;
    }
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (!log[i].startsWith(expected[i])) {
            return false;
        }
    }
    return true;
}

// Gathers, page by page and in item order, the text of every item whose font is zero or more;
// items with a negative font are left out. definitions joins the result with newlines, so
// "\n12.5060\n" there matches only an item of exactly that text that is neither first nor last.
QStringList textsOf(const report::ReportDocument& document)
{
    QStringList result;
    for (const report::Page& page : document.pages) {
        for (const report::PageItem& item : page.items) {
            if (item.font >= 0) {
                result << item.text;
            }
        }
    }
    return result;
}

// Two portfolios; a security under each sell method, one held in both portfolios, one sold out
// within the year; sales short-term and long-term, at a gain and at a loss.
void buildHoldings(BasisWorld& w)
{
    w.addCentral(QStringLiteral("ALPH"), QStringLiteral("Alpha Fund"));
    w.addCentral(QStringLiteral("BETA"), QStringLiteral("Beta \"Growth\" & Income Fund"));
    w.addCentral(QStringLiteral("GAMA"), QStringLiteral("Gamma Index Trust"));
    w.addCentral(QStringLiteral("DELT"), QStringLiteral("Delta Short-Term Bond"));
    w.addCentral(QStringLiteral("EPSI"), QStringLiteral("Epsilon Value Fund"));
    w.addPortfolio(QStringLiteral("Growth"));
    w.addPortfolio(QStringLiteral("Retirement"));
    const auto alpha = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), 1);
    const auto a1 = w.buy(alpha, QDate(2004, 1, 10), 1000, 100, 9.95);
    const auto a2 = w.buy(alpha, QDate(2005, 3, 15), 625.5, 50);
    w.sell(a1, QDate(2005, 6, 1), 100, 1499.75, 4.5);
    w.sell(a2, QDate(2005, 6, 1), 20, 299.95, 0.9);
    // ALPH is added a second time, under Retirement, so a taxpayer run sees it in both portfolios
    // while a Retirement run sees ALPH, GAMA and DELT.
    const auto alsoAlpha = w.addSecurity(QStringLiteral("Retirement"), QStringLiteral("ALPH"), 1);
    w.buy(alsoAlpha, QDate(2005, 7, 1), 250, 20);
    const auto beta = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("BETA"), 0);
    const auto b1 = w.buy(beta, QDate(2005, 2, 1), 3000, 200);
    w.sell(b1, QDate(2005, 11, 21), 80, 960);
    w.sell(b1, QDate(2005, 12, 1), 20, 250.4, 1.25);
    const auto gamma = w.addSecurity(QStringLiteral("Retirement"), QStringLiteral("GAMA"), 2);
    const auto g1 = w.buy(gamma, QDate(2003, 5, 5), 2000, 40.12345);
    w.buy(gamma, QDate(2005, 4, 4), 500, 9.87655, 0, 20);
    w.sell(g1, QDate(2005, 8, 8), 10, 600);
    const auto delta = w.addSecurity(QStringLiteral("Retirement"), QStringLiteral("DELT"), 1);
    const auto d1 = w.buy(delta, QDate(2004, 9, 1), 5000, 500);
    // DELT's only sale empties its block, so the held-only rows leave out "Delta Short-Term Bond
    // (DELT)" while the other rows still show it.
    w.sell(d1, QDate(2005, 9, 30), 500, 4800, 7);
    const auto epsilon = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("EPSI"), 3);
    const auto e1 = w.buy(epsilon, QDate(2004, 2, 2), 1200, 60);
    w.buy(epsilon, QDate(2005, 5, 5), 800, 40);
    w.sell(e1, QDate(2005, 10, 10), 30, 750, 5);
    // Commits the rows added through w.rows and releases it, so the runs that follow read
    // committed holdings; rowsOverTheExport does the same before overwriting a field.
    w.rows->Commit();
    w.rows.reset();
}

// A "reports" folder beside the test executable, made on demand. mkpath's result is not checked,
// so a folder that cannot be made shows up as writePdf failing in definitions.
QString pdfFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/reports");
    QDir().mkpath(dir);
    return dir;
}

// A small RFC 4180 reader: quoted fields with doubled quotes, CR LF between records.
QList<QStringList> readCsv(const QByteArray& bytes, QString* problem)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    auto fail = [&](const QString& what) {
        *problem = QStringLiteral("%1 at %2").arg(what).arg(i);
        return QList<QStringList>();
    };
    // Empty input never enters the loop and gives no records and no problem.
    while (i < text.size()) {
        if (text[i] != QLatin1Char('"')) {
            return fail(QStringLiteral("an unquoted field"));
        }
        ++i;
        field.clear();
        for (;;) {
            if (i >= text.size()) {
                return fail(QStringLiteral("an open quote"));
            }
            if (text[i] == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            field += text[i++];
        }
        record << field;
        // At the end of the text mid() yields nothing, so a last field without CR LF fails here as
        // "no comma or CR LF". Only text ending in a comma, such as "\"a\",", leaves the loop with
        // a part record for the check below.
        if (text.mid(i, 1) == QLatin1String(",")) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("\r\n")) {
            i += 2;
            records << record;
            record.clear();
        } else {
            return fail(QStringLiteral("no comma or CR LF after a field"));
        }
    }
    if (!record.isEmpty()) {
        return fail(QStringLiteral("a last line without CR LF"));
    }
    return records;
}

// A file that is missing or cannot be opened reads as an empty array, so "no file" and "empty
// file" compare alike; exportChoices checks existence separately.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Setup must not go on half done, so a failed open or a short write ends the run through qFatal,
// naming the path.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// Schedule D lines and security names written straight into the scratch report file.
struct SchedDLine
{
    QDate acquired;
    QDate sold;
    Value shares;
    QString symbol;
    QString price;
    QString cost;
};

// Opens the report file in its own "Scratch" workspace, empties both tables, and writes the given
// rows under one transaction. It then commits and closes, so the export reads exactly these rows.
// An empty Value() as a name, as for NONE in exportLines, gives a symbol whose name is missing;
// GainLoss and Long Term are always written as 0.
void writeScratch(const QList<QPair<QString, Value>>& names, const QList<SchedDLine>& lines)
{
    Workspace ws(QStringLiteral("Scratch"));
    Database db = ws.OpenDatabase(gsReportFile);
    Transaction trans(ws);
    db.Execute(SqlStatement(QStringLiteral("DELETE FROM [BA Secs]")));
    db.Execute(SqlStatement(QStringLiteral("DELETE FROM [Sched D]")));
    for (const auto& [symbol, name] : names) {
        db.Execute(
            SqlStatement(QStringLiteral("INSERT INTO [BA Secs] ([Sec Symbol], [Sec Name]) VALUES (:s, :n)"),
                         { { QStringLiteral("s"), Value(symbol) }, { QStringLiteral("n"), name } }));
    }
    for (const SchedDLine& l : lines) {
        db.Execute(SqlStatement(
            QStringLiteral(
                "INSERT INTO [Sched D] ([Date Acqrd], [Date Sold], Shares, [Sec Symbol], "
                "[Sale Price], Cost, GainLoss, [Long Term]) VALUES (:a, :d, :s, :y, :p, :c, 0, 0)"),
            { { QStringLiteral("a"), Value(l.acquired) },
              { QStringLiteral("d"), Value(l.sold) },
              { QStringLiteral("s"), l.shares },
              { QStringLiteral("y"), Value(l.symbol) },
              { QStringLiteral("p"), Value(*Currency::fromString(l.price)) },
              { QStringLiteral("c"), Value(*Currency::fromString(l.cost)) } }));
    }
    trans.Commit();
    db.Close();
}

// One sale of ten Alpha Fund shares: enough for the export to have something to write.
void writeOneSale()
{
    // The one line exports as "10 Alpha Fund","1/3/2005","2/1/2005","99.5","80", the line that
    // exportChoices and exportThroughALink expect.
    writeScratch({ { QStringLiteral("ALPH"), Value(QStringLiteral("Alpha Fund")) } },
                 { { QDate(2005, 1, 3), QDate(2005, 2, 1), Value(10.0), QStringLiteral("ALPH"),
                     QStringLiteral("99.5"), QStringLiteral("80") } });
}

// What the export's watched file operations found noted in the per-user store, one line each.
QStringList g_notedAtOps;

// Called by FileOps for each watched operation while set as the observer. Only creating or writing
// a name that starts with ".~lq-" counts. Each such step records "noted" if the per-user setting
// then holds exactly that decoded path, or the path otherwise. This lets
// exportNotesItsTemporaryFile require the note to stand before every such step.
void recordNote(FileOps::Op op, const QByteArray& path)
{
    const QString name = QFile::decodeName(path);
    if ((op == FileOps::Op::Create || op == FileOps::Op::Write)
        && QFileInfo(name).fileName().startsWith(QLatin1String(".~lq-"))) {
        const QString noted = GetSetting(QStringLiteral("Orvalle Tax\\LQ"), QStringLiteral("File Options"),
                                         QStringLiteral("Outside Temp"));
        g_notedAtOps << (noted == name ? QStringLiteral("noted") : QStringLiteral("not noted: ") + name);
    }
}

// QDir::Hidden is needed because the names start with a dot; any match is a temporary export file
// left behind.
QStringList leftoversIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral(".~lq-*") }, QDir::Files | QDir::Hidden);
}

} // namespace

// QTest runs each private slot in the order declared; a slot with a _data partner runs once per
// row.
class TestSchedD : public QObject
{
    Q_OBJECT

private slots:
    // Points the per-user store at m_store for the whole run, so settings the code under test
    // reads and writes, such as the Outside Temp note, go to a temporary folder.
    void initTestCase() { StartUpFolder::useStore(m_store.path()); }
    void init() { failOnQtWarnings(); }
    void runChecks_data();
    void runChecks();
    void definitions_data();
    void definitions();
    void portfolioRun_data();
    void portfolioRun();
    void waitTextsGoForQuestions_data();
    void waitTextsGoForQuestions();
    void exportLines();
    void exportRefusesALineItCannotRead_data();
    void exportRefusesALineItCannotRead();
    void rowsOverTheExport_data();
    void rowsOverTheExport();
    void exportChoices_data();
    void exportChoices();
    void exportStartFolder_data();
    void exportStartFolder();
    void exportNotesItsTemporaryFile();
    void exportReplacesOnlyAFile_data();
    void exportReplacesOnlyAFile();
    void exportThroughALink_data();
    void exportThroughALink();
    void exportOnAFullDisk_data();
    void exportOnAFullDisk();

private:
    // Lives as long as the test object, so the store lasts through every row and is removed with
    // the object.
    QTemporaryDir m_store;
};

// state is compared with PORTOPEN and SECOPEN in runChecks to decide whether Growth and ALPH are
// opened. scope and kind go unchanged to RunBasisSchedDReport, and destination chooses view or
// print, as the printed rows show.
void TestSchedD::runChecks_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("yearEnd");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("unknownMethod"); // makes the fill fail
    QTest::addColumn<int>("warningAnswer");
    QTest::addColumn<QStringList>("expected");

    // The shared prefix of the "You must have a ... open" refusals; logMatches compares by prefix,
    // so each row adds only what is missing.
    const QString invalid = QStringLiteral("Invalid Input|You must have a ");
    QTest::newRow("no year end yet") << 4 << 0 << 1 << NoDate << 0 << false << vbOK
                                     << QStringList { "Invalid Date|Please enter the Year End Date." };
    QTest::newRow("a day that is no date")
        << 4 << 0 << 2 << "02/30/2005" << 0 << false << vbOK << QStringList { "Invalid Date|" };
    // A missing taxpayer is refused under each of the three scopes.
    for (int scope = 0; scope < 3; ++scope) {
        QTest::addRow("no taxpayer open, scope %d", scope)
            << 1 << scope << 3 << "12/31/2005" << 0 << false << vbOK
            << QStringList { invalid + "taxpayer open" };
    }
    QTest::newRow("security scope without a security")
        << 3 << 2 << 1 << "12/31/2005" << 0 << false << vbOK << QStringList { invalid + "security open" };
    QTest::newRow("portfolio scope without a portfolio")
        << 2 << 1 << 1 << "12/31/2005" << 0 << false << vbOK << QStringList { invalid + "portfolio open" };
    // vbCancel to the portfolio warning ends the run with no report; the accepted row gets the
    // basis analysis view after the same warning.
    QTest::newRow("portfolio warning cancelled") << 3 << 1 << 3 << "12/31/2005" << 0 << false << vbCancel
                                                 << QStringList { "Warning!|Basis for a security" };
    QTest::newRow("portfolio warning accepted")
        << 3 << 1 << 1 << "12/31/2005" << 0 << false << vbOK
        << QStringList { "Warning!|Basis for a security", "view Basis Analysis Report" };
    // The ZETA security that runChecks adds carries sell method 7, and the fill reports it as
    // "Invalid Sell Method(7)" before the run says it cannot create the report.
    QTest::newRow("a failed fill") << 2 << 0 << 3 << "12/31/2005" << 0 << true << vbOK
                                   << QStringList { "Error!|Invalid Sell Method(7)",
                                                    "Can't create Report|The Report can not be generated." };
    // The attachment comes first, then the export question, which has no scripted answer and so
    // takes msgBox's default, then the basis analysis.
    QTest::newRow("both reports, in order")
        << 4 << 2 << 3 << "12/31/2005" << 0 << false << vbOK
        << QStringList { "view Schedule D Attachment", "Schedule D Export File|This program can create",
                         "view Basis Analysis Report" };
    // Destination 1 prints the attachment, and the export question still follows a printed
    // attachment.
    QTest::newRow("schedule D printed")
        << 2 << 0 << 2 << "12/31/2005" << 1 << false << vbOK
        << QStringList { "print Schedule D Attachment", "Schedule D Export File|This program can create" };
}

void TestSchedD::runChecks()
{
    QFETCH(int, state);
    QFETCH(int, scope);
    QFETCH(int, kind);
    QFETCH(QString, yearEnd);
    QFETCH(int, destination);
    QFETCH(bool, unknownMethod);
    QFETCH(int, warningAnswer);
    QFETCH(QStringList, expected);

    BasisWorld w;
    buildHoldings(w);
    // In its own transaction on the main workspace, adds ZETA to Growth under method 7 with one
    // purchase, so the fill meets a method it does not know.
    if (unknownMethod) {
        Transaction more(*gwsMain);
        w.buy(w.addSecurity(QStringLiteral("Growth"), QStringLiteral("ZETA"), 7), QDate(2005, 1, 3), 100, 10);
        more.Commit();
    }
    // Sets the program state from the row. The steps below then open Growth from PORTOPEN up, and
    // ALPH within it from SECOPEN up.
    State(std::int16_t(state));
    if (state >= PORTOPEN) {
        w.openPortfolio(QStringLiteral("Growth"));
    }
    if (state >= SECOPEN) {
        w.selectSecurity(QStringLiteral("ALPH"));
    }
    // A taxpayer basis run for 2004 first leaves "12/31/2004" in BA Info. A run refused before its
    // fill leaves that date, while a shown run or the failed fill writes 12/31/2005, as checked
    // after the run.
    w.run(BASIS_SCOPE_TAXPAYER, QDate(2004, 12, 31), BASIS_REPORT); // rows a refused run must leave
    w.closeReader();
    Events events;
    ScopedInteraction seam(events);
    // Only the portfolio-scope rows meet the Warning! box; in the other rows this answer stays
    // unused.
    events.answers[QStringLiteral("Warning!")] << warningAnswer;
    // Cleared so the help bar checks below see only captions set during this run.
    w.window.helpBar.clear();

    RunBasisSchedDReport(std::int16_t(kind), REPORT_DETAIL, std::int16_t(scope), yearEnd,
                         std::int16_t(destination));

    QVERIFY2(logMatches(events.log, expected), qPrintable(events.log.join(QLatin1Char('\n'))));
    // What the run shows on the help bar goes when it ends, on every way out.
    QCOMPARE(w.window.helpBar.contains(QStringLiteral("Preparing Basis Analysis, please wait...")),
             expected.contains(QStringLiteral("view Basis Analysis Report")));
    QVERIFY(!w.window.helpBar.isEmpty());
    QCOMPARE(w.window.helpBar.last(), QString());
    // No row may end the program or leave the mouse pointer changed, whichever way the run stops.
    QCOMPARE(events.endProcessCalls(), 0);
    QCOMPARE(events.mousePointer(), MousePointer::Default);
    // Only a run that shows its reports has filled the scratch file for the year asked.
    const bool shown = !events.caught.isEmpty();
    // The failed-fill row shows nothing yet still finds 12/31/2005, so the fill wrote the year
    // before it stopped on ZETA.
    QCOMPARE(w.report(QStringLiteral("SELECT [Year End] FROM [BA Info]")),
             QStringList { shown || unknownMethod ? "12/31/2005" : "12/31/2004" });
    // Every caught document has at least one page.
    for (const report::DocumentPtr& d : std::as_const(events.caught)) {
        QVERIFY(d->pageCount() > 0);
    }
}

// file names the report definition: ".RPT" is added for offOneLine and ".pdf" for the written
// copy. shown and notShown are pieces the joined page texts must and must not contain.
void TestSchedD::definitions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("remove0");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");

    // 01/10/2004-1 is a block label, "Delta Short-Term Bond" the security sold out within the year;
    // GAMA is held under average cost in one category, EPSI in two.
    const QStringList methods = { "Average Cost - Single Cat.", "Average Cost - Double Cat." };
    const QStringList transfers
        = { "Xfer to Block:Average Cost", "Xfer to Block:Short Term Cost", "Xfer to Block:Long Term Cost",
            "Xfer from Block:Short Term Cost", "Xfer from Block:02/02/2004-1" };
    // Beta's block is 3000 for 200 shares, 15 a share, so 80 shares sold on 11/21/2005 for 960
    // lose 960 − 1200, shown as (240.00). Summed in the summary row with the 20 sold for 250.4
    // less 1.25, the 100 shares bring 1209.15 against 1500, giving (290.85) over "Various" dates.
    QTest::newRow("schedule D, detail")
        << 2 << 1 << false << "SCHED_D1"
        << "Schedule D Attachment, Detail"
        << QStringList { "80 sh. Beta", "11/21/2005", "(240.00)", "Delta Short-Term Bond" }
        << QStringList { "01/10/2004-1", "Various" };
    QTest::newRow("schedule D, summary, exclusion ignored")
        << 2 << 0 << true << "SCHED_D2"
        << "Schedule D Attachment, Summary"
        << QStringList { "100 sh. Beta", "Various", "(290.85)", "Delta Short-Term Bond" }
        << QStringList { "80 sh. Beta", "01/10/2004-1" };
    // Transfer texts appear only in the basis analysis detail rows; the summary rows show the
    // method names instead.
    QTest::newRow("basis analysis, detail")
        << 1 << 1 << false << "BASIS_DT"
        << "Basis Analysis, Detail"
        << QStringList { "01/10/2004-1", "Delta Short-Term Bond", "\n12.5060\n" } + transfers
        << QStringList();
    QTest::newRow("basis analysis, detail, held only")
        << 1 << 1 << true << "BASIS_DT_No0"
        << "Basis Analysis, Detail, Held Securities" << QStringList { "01/10/2004-1" } + transfers
        << QStringList { "Delta Short-Term Bond (DELT)" };
    // The held count is 4 in both summary rows, so leaving out DELT, which nobody holds, does not
    // change it.
    QTest::newRow("basis analysis, summary")
        << 1 << 0 << false << "BASIS_SM"
        << "Basis Analysis, Summary"
        << QStringList { "Delta Short-Term Bond (DELT)", "Specific Identification",
                         "Basis of all securities held, 4 securities", "\n12.5060\n" }
            + methods
        << QStringList { "01/10/2004-1" };
    QTest::newRow("basis analysis, summary, held only")
        << 1 << 0 << true << "BASIS_SM_No0"
        << "Basis Analysis, Summary, Held Securities"
        << QStringList { "Alpha Fund (ALPH)", "Basis of all securities held, 4 securities", "\n12.5060\n" }
            + methods
        << QStringList { "Delta Short-Term Bond (DELT)", "01/10/2004-1" };
}

// Each report type and exclusion setting runs its own definition; each is written as a PDF. The
// sell methods' names and the pools' transfer texts each lie on one line, at the report's own size,
// on US letter.
void TestSchedD::definitions()
{
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(bool, remove0);
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);

    BasisWorld w;
    buildHoldings(w);
    State(CLIENTOPEN);
    gbRemove0Sec = remove0;
    Events events;
    ScopedInteraction seam(events);
    RunBasisSchedDReport(std::int16_t(kind), std::int16_t(type), BASIS_SCOPE_TAXPAYER,
                         QStringLiteral("12/31/2005"), REPORT_VIEW);
    // Exactly one document is caught; otherwise the log is shown.
    QVERIFY2(events.caught.size() == 1, qPrintable(events.log.join(QLatin1Char('\n'))));
    const report::ReportDocument& d = *events.caught.first();
    QCOMPARE(d.title, title);
    const QString all = textsOf(d).join(QLatin1Char('\n'));
    for (const QString& s : shown) {
        QVERIFY2(all.contains(s), qPrintable(s));
    }
    for (const QString& s : notShown) {
        QVERIFY2(!all.contains(s), qPrintable(s));
    }
    QVERIFY(all.contains(QStringLiteral("John Smith (SMITH)")));
    QVERIFY(all.contains(QStringLiteral("Tax year ending 12/31/2005")));
    QVERIFY(all.contains(QStringLiteral("Page 1 of ")));
    // Against the definition named file plus ".RPT", offOneLine checks each text the filter picks:
    // method names starting "Average Cost - " and transfer texts starting "Xfer ". It returns one
    // line per problem.
    const QStringList problems = offOneLine(d, file + QStringLiteral(".RPT"), [](const QString& text) {
        return text.startsWith(QLatin1String("Average Cost - ")) || text.startsWith(QLatin1String("Xfer "));
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The PDF is written last, and any failed check above ends the row first, so only a document
    // that passed every check is written.
    QVERIFY(d.writePdf(pdfFolder() + QLatin1Char('/') + file + QStringLiteral(".pdf")));
}

// Schedule D has no held-only rows here, since the exclusion is ignored for it.
void TestSchedD::portfolioRun_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("remove0");

    QTest::newRow("schedule D, detail") << 2 << 1 << false;
    QTest::newRow("schedule D, summary") << 2 << 0 << false;
    QTest::newRow("basis analysis, detail") << 1 << 1 << false;
    QTest::newRow("basis analysis, detail, held only") << 1 << 1 << true;
    QTest::newRow("basis analysis, summary") << 1 << 0 << false;
    QTest::newRow("basis analysis, summary, held only") << 1 << 0 << true;
}

// A run on one portfolio names it on every page; Retirement holds ALPH and GAMA and has sold DELT out.
// The foot of each page gives the taxpayer and the tax year on one line beside the page number, also
// for a long name.
void TestSchedD::portfolioRun()
{
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(bool, remove0);

    BasisWorld w;
    buildHoldings(w);
    // A long name in the client record, to push the footer toward the page number.
    const QString name = QStringLiteral("Margaret Elizabeth Worthington-Fairweather III");
    w.window.client.insert(QStringLiteral("[Client Name]"), name);
    State(PORTOPEN);
    w.openPortfolio(QStringLiteral("Retirement"));
    gbRemove0Sec = remove0;
    Events events;
    ScopedInteraction seam(events);
    RunBasisSchedDReport(std::int16_t(kind), std::int16_t(type), BASIS_SCOPE_PORTFOLIO,
                         QStringLiteral("12/31/2005"), REPORT_VIEW);
    QVERIFY2(events.caught.size() == 1, qPrintable(events.log.join(QLatin1Char('\n'))));
    const report::ReportDocument& d = *events.caught.first();
    // The exact texts each page must hold: the header naming the portfolio, and the footer naming
    // the taxpayer and the year.
    const QString header = QStringLiteral("Tax year ending 12/31/2005     Report on: Portfolio Retirement");
    const QString footer = name + QStringLiteral(", tax year ending 12/31/2005");
    for (int p = 0; p < d.pageCount(); ++p) {
        QStringList texts;
        const report::PageItem* named = nullptr;
        const report::PageItem* number = nullptr;
        // Keeps the footer item and the page-number item; if a page holds several of either, the
        // last one met is kept.
        for (const report::PageItem& item : d.pages[size_t(p)].items) {
            texts << item.text;
            if (item.text == footer) {
                named = &item;
            } else if (item.text.startsWith(QStringLiteral("Page "))) {
                number = &item;
            }
        }
        QVERIFY2(texts.contains(header), qPrintable(texts.join(QLatin1Char('\n'))));
        QVERIFY2(named && number, qPrintable(texts.join(QLatin1Char('\n'))));
        const QRectF nameBox = d.textBox(*named);
        const QRectF numberBox = d.textBox(*number);
        // The footer is at most half a unit taller than the page number's line, so it did not wrap
        // onto a second line.
        QVERIFY2(
            nameBox.height() <= numberBox.height() + 0.5,
            qPrintable(QStringLiteral("%1 high, a line %2").arg(nameBox.height()).arg(numberBox.height())));
        // The footer lies left of the page number and overlaps it vertically, so both sit side by
        // side on one line.
        QVERIFY(nameBox.right() < numberBox.left());
        QVERIFY(nameBox.bottom() > numberBox.top() && nameBox.top() < numberBox.bottom());
    }
    // For the basis analysis summary, Retirement holds ALPH and GAMA while DELT was sold out,
    // which gives 2.
    if (kind == 1 && type == 0) {
        QVERIFY(textsOf(d).contains(QStringLiteral("Basis of all securities held, 2 securities")));
    }
}

// questions lists, in order, each point where the help bar is sampled; each is later given "|"
// with an empty caption.
void TestSchedD::waitTextsGoForQuestions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QStringList>("questions");

    // The export asks whether to create the file, shows the Save dialog, asks about replacing the
    // existing file, and then gives the closing notice.
    const QStringList exportQuestions = { "Schedule D Export File", "Select An Export Filename",
                                          "Schedule D Export File", "Export File Information" };
    QTest::newRow("schedule D viewed") << 2 << 0 << exportQuestions;
    QTest::newRow("schedule D printed")
        << 2 << 1 << QStringList { "print Schedule D Attachment" } + exportQuestions;
    // When both reports are printed, the basis analysis print dialog comes after the whole export
    // exchange.
    QTest::newRow("both printed") << 3 << 1
                                  << QStringList { "print Schedule D Attachment" } + exportQuestions
            + QStringList { "print Basis Analysis Report" };
}

// While the program waits for the user (the print dialog, the export question, the Save dialog, the
// question on an existing file and the closing notice) the help bar shows no wait text.
void TestSchedD::waitTextsGoForQuestions()
{
    QFETCH(int, kind);
    QFETCH(int, destination);
    QFETCH(QStringList, questions);

    BasisWorld w;
    buildHoldings(w);
    State(CLIENTOPEN);
    // A file already under the chosen name makes the export ask about replacing it.
    const QString path = w.folder.file(QStringLiteral("Schedule D.csv"));
    writeBytes(path, "kept by the user\n");
    Events events;
    ScopedInteraction seam(events);
    // The first vbYes creates the export and the second replaces the existing file.
    events.answers[QStringLiteral("Schedule D Export File")] << vbYes << vbYes;
    events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), path);
    w.window.helpBar.clear();

    RunBasisSchedDReport(std::int16_t(kind), REPORT_DETAIL, BASIS_SCOPE_TAXPAYER,
                         QStringLiteral("12/31/2005"), std::int16_t(destination));

    // Every expected Save dialog came, with its title and in order.
    QCOMPARE(events.mismatches(), QString());
    QStringList expected;
    for (const QString& question : std::as_const(questions)) {
        expected << question + QLatin1Char('|');
    }
    QCOMPARE(events.helpBarAtQuestions, expected);
    // The wait text showed while the attachment was laid out.
    QVERIFY(w.window.helpBar.contains(QStringLiteral("Preparing Schedule D attachment, please wait...")));
    QCOMPARE(w.window.helpBar.last(), QString());
    // The user's file was replaced by the export, which starts with the header.
    QVERIFY(readBytes(path).startsWith("\"DESC\""));
}

// Quoting, dates, amounts, equal lines and a missing name, under a locale that writes neither dates
// nor amounts that way.
void TestSchedD::exportLines()
{
    BasisWorld w;
    const QLocale before;
    // Germany's locale writes day-first dates and a decimal comma, so any locale-led formatting
    // would show in the lines. The earlier default is restored right after the export, before any
    // check can end the row.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString folder = w.folder.file(QStringLiteral("exports"));
    QDir().mkpath(folder);
    // The Alpha name has quotes, a comma and two trailing spaces, the Café name a non-ASCII
    // letter, and NONE no name at all.
    writeScratch({ { QStringLiteral("ALPH"), Value(QStringLiteral("Alpha \"Prime\", Class A  ")) },
                   { QStringLiteral("CAFE"), Value(QStringLiteral("Café Holdings")) },
                   { QStringLiteral("NONE"), Value() } },
                 { { QDate(2004, 3, 15), QDate(2005, 6, 1), Value(100.0), QStringLiteral("ALPH"),
                     QStringLiteral("150"), QStringLiteral("120.5") },
                   { QDate(2004, 3, 15), QDate(2005, 6, 1), Value(100.0), QStringLiteral("ALPH"),
                     QStringLiteral("150"), QStringLiteral("120.5") },
                   { QDate(2005, 11, 2), QDate(2005, 12, 30), Value(1234.56789), QStringLiteral("CAFE"),
                     QStringLiteral("12345.6789"), QStringLiteral("-0.0625") },
                   { QDate(2005, 1, 1), QDate(2005, 2, 1), Value(3.0), QStringLiteral("NONE"),
                     QStringLiteral("1"), QStringLiteral("2") },
                   { QDate(2005, 1, 1), QDate(2005, 2, 1), Value(5.0), QStringLiteral("GONE"),
                     QStringLiteral("1"), QStringLiteral("2") } });
    Events events;
    ScopedInteraction seam(events);
    events.answers[QStringLiteral("Schedule D Export File")] << vbYes;
    const QString path = folder + QStringLiteral("/sched d 2005.csv");
    events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), path);
    // The Save dialog starts from the world's folder; afterwards gsExpPath holds the chosen folder
    // with a trailing slash.
    gsExpPath = w.folder.path();

    CreateSchDExportFile();
    QLocale::setDefault(before);

    QCOMPARE(events.mismatches(), QString());
    QCOMPARE(gsExpPath, folder + QLatin1Char('/'));
    QCOMPARE(events.log.size(), 2);
    QVERIFY2(events.log[0].contains(QStringLiteral("from Quillon into the better tax software")),
             qPrintable(events.log[0]));
    QVERIFY(events.log[1].startsWith(QStringLiteral("Export File Information|The export file, ") + path));
    const QByteArray bytes = readBytes(path);
    // No blank lines appear, and every line feed is part of a CR LF.
    QVERIFY(!bytes.contains("\n\n") && bytes.count('\n') == bytes.count("\r\n"));
    QString problem;
    const QList<QStringList> records = readCsv(bytes, &problem);
    QCOMPARE(problem, QString());
    // A line whose symbol has no name row is not a line of the attachment; its symbol stands for a
    // missing name.
    const QList<QStringList> expected {
        { "DESC", "DATE ACQUIRED", "DATE SOLD", "SALES PRICE", "COST" },
        { "100 Alpha \"Prime\", Class A", "3/15/2004", "6/1/2005", "150", "120.5" },
        { "100 Alpha \"Prime\", Class A", "3/15/2004", "6/1/2005", "150", "120.5" },
        { "1234.56789 Café Holdings", "11/2/2005", "12/30/2005", "12345.6789", "-0.0625" },
        { "3 NONE", "1/1/2005", "2/1/2005", "1", "2" },
    };
    // Both equal lines are kept. The Alpha name loses its trailing spaces, 100.0 shares prints as
    // 100, and dates carry no leading zeros. Amounts keep a point and their digits, so -0.0625
    // stays -0.0625 and 12345.6789 is not rounded.
    QCOMPARE(records, expected);
    // No temporary file is left in the export folder.
    QCOMPARE(leftoversIn(folder), QStringList());
}

// stored is written over the one sale's field. error is the number the warning must give: 94 for a
// null and 13 for a value of the wrong kind, matching the texts in rowsOverTheExport_data.
void TestSchedD::exportRefusesALineItCannotRead_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // SQL for the value written over the field
    QTest::addColumn<int>("error");
    QTest::newRow("Shares Null") << "Shares"
                                 << "NULL" << 94;
    QTest::newRow("Date Sold Null") << "Date Sold"
                                    << "NULL" << 94;
    QTest::newRow("Date Acqrd of no day") << "Date Acqrd"
                                          << "'2005-02-30'" << 13;
    QTest::newRow("Cost text") << "Cost"
                               << "'lots'" << 13;
}

// A line of the attachment that another tool left without a figure: the export is not written,
// rather than give the line without it, and names where it lies; the file the user chose stays.
void TestSchedD::exportRefusesALineItCannotRead()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(int, error);
    BasisWorld w;
    writeOneSale();
    // The change is written through another connection to the report file; an empty string back
    // means the update went through.
    QCOMPARE(executeAsOtherProgram(gsReportFile,
                                   QStringLiteral("UPDATE [Sched D] SET [%1] = %2").arg(field, stored)),
             QString());
    const QString path = w.folder.file(QStringLiteral("sched d.csv"));
    writeBytes(path, "kept by the user\n");
    gsExpPath = w.folder.path();
    Events events;
    ScopedInteraction seam(events);
    // Yes to creating and yes to replacing, so the unchanged bytes checked below show that the
    // refusal, not the user, left the file alone.
    events.answers[QStringLiteral("Schedule D Export File")] << vbYes << vbYes;
    events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), path);

    CreateSchDExportFile();

    QCOMPARE(events.mismatches(), QString());
    QCOMPARE(events.endProcessCalls(), 0);
    const QStringList warnings = events.log.filter(QStringLiteral("Warning!|"));
    QCOMPARE(warnings.size(), 1);
    // The warning gives the error number in this exact layout, names the report file, the table
    // and the field, and asks in its last paragraph to run the report again.
    const QString told = QStringLiteral("Error Number:   %1\n").arg(error);
    QVERIFY2(warnings[0].contains(told), qPrintable(warnings[0]));
    const QString place = QStringLiteral("(file %1, table Sched D, ").arg(QFileInfo(gsReportFile).fileName());
    QVERIFY2(warnings[0].contains(place) && warnings[0].contains(QStringLiteral(", field %1)").arg(field)),
             qPrintable(warnings[0]));
    QVERIFY2(warnings[0].section(QStringLiteral("\n\n"), -1).contains(QStringLiteral("run the report again")),
             qPrintable(warnings[0]));
    // A refused export gives no closing notice.
    QVERIFY(events.log.filter(QStringLiteral("Export File Information|")).isEmpty());
    QCOMPARE(readBytes(path), QByteArray("kept by the user\n"));
    QCOMPARE(leftoversIn(w.folder.path()), QStringList());
}

void TestSchedD::rowsOverTheExport_data()
{
    QTest::addColumn<QString>("table"); // of the sale's block
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // SQL for the value written over the field
    QTest::addColumn<QString>("told"); // when refused: the error, its number and its text
    QTest::addColumn<QByteArray>("line"); // the export's line of the sale, or null when refused
    QTest::addColumn<QString>("laidOut"); // the attachment's line of the sale, if checked
    // refused builds a row with a null line, meaning the run must stop. told joins the error
    // number and its type text as the warning shows them, and the row name joins table, field and
    // stored value.
    const auto refused
        = [](const char* table, const char* field, const char* stored, int error, const char* text) {
              QTest::addRow("%s %s %s", table, field, stored)
                  << table << field << stored
                  << QStringLiteral("Error Number:   %1\nError Type:        %2").arg(error).arg(text)
                  << QByteArray() << QString();
          };
    // Share counts this large stop the run as an Overflow, error 6, whether stored as -1e20,
    // ±1e308 or -1e15.
    for (const char* stored : { "-1e20", "-1e308", "1e308", "-1e15" }) {
        refused("Sell", "Shares", stored, 6, "Overflow");
    }
    refused("Sell", "Fee", "NULL", 94, "Invalid use of Null");
    refused("Sell", "Date", "NULL", 94, "Invalid use of Null");
    refused("Sell", "Sale Price", "'lots'", 13, "Type mismatch");
    refused("Buy", "Cost", "NULL", 94, "Invalid use of Null");
    // X'00FF' is a two-byte blob, not a number.
    refused("Buy", "Shares", "X'00FF'", 13, "Type mismatch");
    refused("Buy", "Date", "'2005-01-32'", 13, "Type mismatch");
    // A Type value that no kind of transaction has.
    refused("Buy", "Type", "15", 13, "No kind of transaction has this Type.");
    // The largest count that passes. The block is 1000 for 100 shares, 10 a share, so
    // 999999999999.99 shares cost 9999999999999.9, exported to the cent with the trailing zero
    // dropped. The count itself is exported without its sign.
    QTest::newRow("Sell Shares -999999999999.99")
        << "Sell"
        << "Shares"
        << "-999999999999.99" << QString()
        << QByteArray(
               "\"999999999999.99 Alpha Fund\",\"1/3/2005\",\"6/1/2005\",\"50\",\"9999999999999.9\"\r\n")
        << QString();
    // A date with a time of day in a common form reads as its day.
    const QByteArray sale = "\"25 Alpha Fund\",\"1/3/2005\",\"6/1/2005\",\"50\",\"250\"\r\n";
    // The sale as stored: 25 shares at 10 a share cost 250 and sold for 50, so the attachment
    // shows (200.00). A time of day on either date leaves both dates and the amounts as they were.
    QTest::newRow("Buy Date with a time") << "Buy"
                                          << "Date"
                                          << "'2005-01-03T10:15:00'" << QString() << sale
                                          << "25 sh. Alpha Fund|1/3/2005|6/1/2005|50.00|250.00|(200.00)";
    QTest::newRow("Sell Date with a time") << "Sell"
                                           << "Date"
                                           << "'2005-06-01 16:00'" << QString() << sale
                                           << "25 sh. Alpha Fund|1/3/2005|6/1/2005|50.00|250.00|(200.00)";
}

// A Schedule D attachment over a sale or a purchase that cannot be read stops at the run, with the row
// named: no report, no export, the program goes on and the taxpayer file is as it was. A row that
// reads is laid out and exported; the largest count a row may hold is exported with its cost to the
// cent.
void TestSchedD::rowsOverTheExport()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, told);
    QFETCH(QByteArray, line);
    QFETCH(QString, laidOut);

    BasisWorld w;
    w.addCentral(QStringLiteral("ALPH"), QStringLiteral("Alpha Fund"));
    w.addPortfolio(QStringLiteral("Growth"));
    const auto alpha = w.addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), 1);
    const auto block = w.buy(alpha, QDate(2005, 1, 3), 1000, 100);
    w.sell(block, QDate(2005, 6, 1), 25, 50);
    w.rows->Commit();
    w.rows.reset();
    // Writes stored over the field of the block's Buy or Sell row and returns that row's Unique
    // ID, which the warning must name.
    const std::int32_t id = Holdings::overwrite(gdbClient, table, field, stored, block);
    // The taxpayer file's bytes before the run; they must be the same after it, whether the run is
    // refused or not.
    const QByteArray before = readBytes(gdbClient.Name());
    State(CLIENTOPEN);
    gsExpPath = w.folder.path();
    const QString path = w.folder.file(QStringLiteral("sched d.csv"));
    Events events;
    ScopedInteraction seam(events);
    events.answers[QStringLiteral("Schedule D Export File")] << vbYes;
    // Only a run that reads its rows reaches the Save dialog, so a refused row expects none.
    if (!line.isNull()) {
        events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), path);
    }

    RunBasisSchedDReport(SCHEDD_REPORT, REPORT_DETAIL, BASIS_SCOPE_TAXPAYER, QStringLiteral("12/31/2005"),
                         REPORT_VIEW);

    QCOMPARE(events.mismatches(), QString());
    QCOMPARE(events.endProcessCalls(), 0);
    QCOMPARE(readBytes(gdbClient.Name()), before);
    if (line.isNull()) {
        const QStringList expected { QStringLiteral("Warning!|"), QStringLiteral("Can't create Report|") };
        QVERIFY2(logMatches(events.log, expected), qPrintable(events.log.join(QLatin1Char('\n'))));
        // The warning names the taxpayer file, the table, the row's Unique ID and the field.
        const QString place = QStringLiteral(" (file SMIT0101.mdb, table %1, row Unique ID %2, field %3)")
                                  .arg(table)
                                  .arg(id)
                                  .arg(field);
        QVERIFY2(events.log[0].contains(told + place), qPrintable(events.log[0]));
        // It also names the way out: a bad sale is removed with Delete Transaction, a bad block
        // with Delete Block.
        QVERIFY2(events.log[0].contains(table == QLatin1String("Sell")
                                            ? QLatin1String("with Delete Transaction")
                                            : QLatin1String("with Delete Block")),
                 qPrintable(events.log[0]));
        QVERIFY(events.caught.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    QVERIFY2(events.caught.size() == 1, qPrintable(events.log.join(QLatin1Char('\n'))));
    QCOMPARE(readBytes(path),
             QByteArray("\"DESC\",\"DATE ACQUIRED\",\"DATE SOLD\",\"SALES PRICE\",\"COST\"\r\n") + line);
    // The attachment lays the sale out on its days.
    const QStringList lines = CaughtReport { events.caught.last(), {} }.lines();
    QVERIFY2(laidOut.isEmpty() || lines.contains(laidOut), qPrintable(lines.join(QLatin1Char('\n'))));
}

void TestSchedD::exportChoices_data()
{
    QTest::addColumn<int>("question"); // the answer to "Do you want to create ..."
    QTest::addColumn<bool>("chosen"); // a file is chosen in the Save dialog
    QTest::addColumn<bool>("lines"); // the attachment has lines
    QTest::addColumn<QByteArray>("existing"); // the chosen file's bytes before, or null
    QTest::addColumn<int>("replace"); // the answer to the question on an existing file
    QTest::addColumn<QByteArray>("after"); // the file's bytes after, or null
    QTest::addColumn<QString>("told"); // the closing notice, "" for none

    const QByteArray header = "\"DESC\",\"DATE ACQUIRED\",\"DATE SOLD\",\"SALES PRICE\",\"COST\"\r\n";
    const QByteArray line = "\"10 Alpha Fund\",\"1/3/2005\",\"2/1/2005\",\"99.5\",\"80\"\r\n";
    const QByteArray old = "kept by the user\n";
    // vbNo ends the export at the first question: no dialog, no file, no notice.
    QTest::newRow("no export") << vbNo << false << true << QByteArray() << 0 << QByteArray() << "";
    QTest::newRow("Save cancelled") << vbYes << false << true << QByteArray() << 0 << QByteArray() << "";
    QTest::newRow("a new file") << vbYes << true << true << QByteArray() << 0 << header + line
                                << "The export file, ";
    // An attachment with no lines still writes the header, then says it was empty.
    QTest::newRow("an empty attachment")
        << vbYes << true << false << QByteArray() << 0 << header << "The Schedule D information was empty.";
    // Yes, then No to replacing: the Save dialog comes again and is cancelled, so the user's text
    // stays and no notice follows.
    QTest::newRow("an existing file kept") << vbYes << true << true << old << vbNo << old << "";
    QTest::newRow("an existing file replaced")
        << vbYes << true << true << old << vbYes << header + line << "The export file, ";
}

void TestSchedD::exportChoices()
{
    QFETCH(int, question);
    QFETCH(bool, chosen);
    QFETCH(bool, lines);
    QFETCH(QByteArray, existing);
    QFETCH(int, replace);
    QFETCH(QByteArray, after);
    QFETCH(QString, told);

    BasisWorld w;
    writeScratch(
        { { QStringLiteral("ALPH"), Value(QStringLiteral("Alpha Fund")) } },
        lines ? QList<SchedDLine> { { QDate(2005, 1, 3), QDate(2005, 2, 1), Value(10.0),
                                      QStringLiteral("ALPH"), QStringLiteral("99.5"), QStringLiteral("80") } }
              : QList<SchedDLine>());
    const QString path = w.folder.file(QStringLiteral("Untitled.csv"));
    if (!existing.isNull()) {
        writeBytes(path, existing);
    }
    gsExpPath = w.folder.path();
    const QString startFolder = gsExpPath;
    Events events;
    ScopedInteraction seam(events);
    // Queued for the create question and then the replace question; a row without an existing file
    // leaves the second answer unused.
    events.answers[QStringLiteral("Schedule D Export File")] << question << replace;
    if (question == vbYes) {
        events.expectPickSaveFile(QStringLiteral("Select An Export Filename"),
                                  chosen ? std::optional<QString>(path) : std::nullopt);
    }
    if (replace == vbNo) {
        // Declined, the Save dialog comes again; cancelled there, nothing is written.
        events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), std::nullopt);
    }

    CreateSchDExportFile();

    QCOMPARE(events.mismatches(), QString());
    QCOMPARE(events.endProcessCalls(), 0);
    // readBytes gives an empty array both for a missing file and for an empty one, so existence is
    // compared as well.
    QCOMPARE(readBytes(path), after);
    QCOMPARE(QFileInfo::exists(path), !after.isNull());
    QCOMPARE(leftoversIn(w.folder.path()), QStringList());
    const QString last = events.log.last();
    if (told.isEmpty()) {
        QVERIFY2(!last.startsWith(QStringLiteral("Export File Information")), qPrintable(last));
    } else {
        QVERIFY2(last.startsWith(QStringLiteral("Export File Information|") + told), qPrintable(last));
    }
    // With an existing file, the second box is the replace question naming the path.
    if (!existing.isNull()) {
        QVERIFY(events.log[1].startsWith(QStringLiteral("Schedule D Export File|") + path
                                         + QStringLiteral(" already exists.")));
    }
    // Choosing a name moves gsExpPath to that name's folder with a trailing slash, even in the
    // kept-file row where nothing is written; a cancelled Save leaves it unchanged.
    QCOMPARE(gsExpPath, chosen ? w.folder.path() + QLatin1Char('/') : startFolder);
}

void TestSchedD::exportStartFolder_data()
{
    QTest::addColumn<QString>("kept"); // the last export folder the settings hold
    QTest::addColumn<bool>("documents"); // whether the dialog starts in the documents folder

    QTest::newRow("none") << "" << true;
    QTest::newRow("the program folder, as the settings have it at first") << "program" << true;
    QTest::newRow("the program folder with its separator") << "program/" << true;
    QTest::newRow("the folder of an earlier export") << "exports/" << false;
}

// The first export is proposed in the documents folder, never beside the program; a later one in
// the folder of the last.
void TestSchedD::exportStartFolder()
{
    QFETCH(QString, kept);
    QFETCH(bool, documents);

    BasisWorld w;
    const QString exports = w.folder.file(QStringLiteral("exports"));
    QDir().mkpath(exports);
    QString start = kept;
    // Turns kept into a path: "program" becomes ProgramFolder() and "exports" the folder made
    // above, while an empty kept stays empty.
    start.replace(QStringLiteral("program"), ProgramFolder());
    start.replace(QStringLiteral("exports"), exports);
    gsExpPath = start;
    // A home without a documents folder, as a new user's may be (the test program's own home).
    QDir documentsFolder(DocumentsFolder());
    // The documents folder must lie under the home folder before it is removed recursively, so the
    // removal stays within home.
    QVERIFY(documentsFolder.path().startsWith(QDir::homePath() + QLatin1Char('/')));
    QVERIFY(documentsFolder.removeRecursively());
    ScriptedInteraction script;
    ScopedInteraction seam(script);
    script.expectPickSaveFile(QStringLiteral("Select An Export Filename"), std::nullopt);
    bool folderThere = false;
    const QString folder = documents ? DocumentsFolder() : exports;
    // Runs while the dialog shows and records whether the proposed folder exists at that moment;
    // since the documents folder was removed above, the code must make it before asking.
    script.setWhileAsked([&](const QString&) { folderThere = QFileInfo(folder).isDir(); });

    // A cancelled dialog gives an empty name.
    QCOMPARE(GetSchDExportFilename(gsExpPath), QString());

    QCOMPARE(script.mismatches(), QString());
    QVERIFY2(folderThere, "the proposed file's folder is missing while the dialog shows");
    // The first question asked must propose Untitled.csv in the expected folder.
    QVERIFY2(
        script.asked().value(0).contains(QStringLiteral(" at ") + folder + QStringLiteral("/Untitled.csv [")),
        qPrintable(script.asked().value(0)));
    // A cancelled dialog leaves gsExpPath as it was set.
    QCOMPARE(gsExpPath, start);
}

// The temporary file beside the chosen name is noted before it is made or written, so that the
// next start can remove it after a kill, and forgotten once the export is in place.
void TestSchedD::exportNotesItsTemporaryFile()
{
    BasisWorld w;
    // The export goes to its own temporary folder, so any leftovers there can only come from the
    // export.
    QTemporaryDir exports;
    writeOneSale();
    const QString path = exports.filePath(QStringLiteral("Schedule D.csv"));
    Events events;
    ScopedInteraction seam(events);
    events.answers[QStringLiteral("Schedule D Export File")] << vbYes;
    events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), path);
    g_notedAtOps.clear();
    // The observer is set only around the export, so file operations in later rows are not
    // recorded.
    FileOps::setObserver(recordNote);

    CreateSchDExportFile();
    FileOps::setObserver(nullptr);

    QCOMPARE(events.mismatches(), QString());
    QVERIFY(events.log.last().startsWith(QStringLiteral("Export File Information|The export file, ")));
    QVERIFY(readBytes(path).startsWith("\"DESC\""));
    // At least a create and a write of the temporary file were seen, and each one found the note
    // already in place.
    QVERIFY(g_notedAtOps.size() >= 2); // made, then written
    QCOMPARE(g_notedAtOps, QStringList(g_notedAtOps.size(), QStringLiteral("noted")));
    // Once the export is in place, the note is cleared.
    QCOMPARE(GetSetting(QStringLiteral("Orvalle Tax\\LQ"), QStringLiteral("File Options"),
                        QStringLiteral("Outside Temp")),
             QString());
    QCOMPARE(leftoversIn(exports.path()), QStringList());
}

void TestSchedD::exportReplacesOnlyAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // after the name; "" for a name that is no regular file

    QTest::newRow("a folder") << "folder"
                              << "";
    QTest::newRow("a pipe") << "fifo"
                            << "";
    QTest::newRow("a device") << "device"
                              << "";
    QTest::newRow("a link to a pipe") << "link to fifo"
                                      << "";
    QTest::newRow("a link to a device") << "link to device"
                                        << "";
    QTest::newRow("a link to a folder") << "link to folder"
                                        << "";
    QTest::newRow("a link to nothing") << "dangling link"
                                       << " is a link to %1/gone.csv, which does not exist.";
    QTest::newRow("a name too long") << "too long"
                                     << " cannot be used: the name is too long.";
    QTest::newRow("a name under a file") << "under a file"
                                         << " cannot be used: %1/file.txt is a file, not a folder.";
    QTest::newRow("a folder that is not there") << "no folder"
                                                << " cannot be used: the folder %1/missing does not exist.";
}

// A name that cannot take the export is refused with its reason before anything is asked about
// replacing it, and the Save dialog comes again; what lies under the name stays as it was.
void TestSchedD::exportReplacesOnlyAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    BasisWorld w;
    QTemporaryDir exports;
    writeOneSale();
    // /dev/null is a character device on the usual Unix systems.
    const QString device = QStringLiteral("/dev/null");
    QString path = exports.filePath(QStringLiteral("Schedule D.csv"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("fifo")) {
        // Makes a named pipe with owner-only access; 0 means success.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        path = device;
    } else if (kind == QLatin1String("link to fifo")) {
        const QString fifo = exports.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == QLatin1String("link to device")) {
        QVERIFY(QFile::link(device, path));
    } else if (kind == QLatin1String("link to folder")) {
        QVERIFY(QFile::link(exports.path(), path));
    } else if (kind == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(exports.filePath(QStringLiteral("gone.csv")), path));
    } else if (kind == QLatin1String("too long")) {
        // A 300-character name is longer than the 255-byte limit that common Linux file systems
        // put on a single name.
        path = exports.filePath(QString(300, QLatin1Char('x')) + QStringLiteral(".csv"));
    } else if (kind == QLatin1String("under a file")) {
        writeBytes(exports.filePath(QStringLiteral("file.txt")), "kept by the user\n");
        // The chosen path puts a regular file where a folder should be.
        path = exports.filePath(QStringLiteral("file.txt/Schedule D.csv"));
    } else {
        path = exports.filePath(QStringLiteral("missing/Schedule D.csv"));
    }
    // The folder's names and an lstat of the path itself, not of what a link leads to, are taken
    // beforehand to show afterwards that nothing was made, removed or replaced. found is -1 when
    // nothing lies at the path.
    const QStringList namesBefore = QDir(exports.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    struct stat before = {};
    const int found = ::lstat(QFile::encodeName(path).constData(), &before);
    Events events;
    ScopedInteraction seam(events);
    // vbYes to creating; vbOK answers the refusal box.
    events.answers[QStringLiteral("Schedule D Export File")] << vbYes << vbOK;
    events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), path);
    // After the refusal the Save dialog comes again and is cancelled.
    events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), std::nullopt);

    CreateSchDExportFile();

    QCOMPARE(events.mismatches(), QString());
    QCOMPARE(events.endProcessCalls(), 0);
    // Only the create question and the refusal appear, so no replace question was asked.
    QCOMPARE(events.log.size(), 2);
    const QString told = reason.isEmpty()
        ? QStringLiteral(" is not a file that can be replaced: it is a folder, a device, a pipe or a "
                         "link to one.")
        : QString(reason).replace(QStringLiteral("%1"), exports.path());
    QCOMPARE(events.log[1],
             QStringLiteral("Schedule D Export File|") + path + told
                 + QStringLiteral("\r\nPlease choose another name."));
    struct stat after = {};
    // The lstat result is the same, and where an entry existed, the same mode and inode show it
    // was not swapped for a new one.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &after), found);
    if (found == 0) {
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
    }
    QCOMPARE(QDir(exports.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), namesBefore);
    QCOMPARE(leftoversIn(exports.path()), QStringList());
}

void TestSchedD::exportThroughALink_data()
{
    QTest::addColumn<QString>("linkTo"); // as the link holds it, "%1" the other folder

    QTest::newRow("a link to a file in another folder") << "%1/real.csv";
    QTest::newRow("a link to a file, relative") << "../other/real.csv";
    QTest::newRow("a link to a link to a file") << "%1/next.csv";
}

// A link under the chosen name is followed: the file it leads to takes the export, replaced in its
// own folder as any file is, and the link stays the link it was.
void TestSchedD::exportThroughALink()
{
    QFETCH(QString, linkTo);
    BasisWorld w;
    QTemporaryDir root;
    const QString exports = root.filePath(QStringLiteral("exports"));
    const QString other = root.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(exports) && QDir().mkpath(other));
    const QString real = other + QStringLiteral("/real.csv");
    writeBytes(real, "kept by the user\n");
    QVERIFY(QFile::link(real, other + QStringLiteral("/next.csv")));
    const QString path = exports + QStringLiteral("/Schedule D.csv");
    // %1 becomes the other folder. The relative row resolves from exports up to root and into
    // other/real.csv; the link-to-link row goes through next.csv.
    const QByteArray held = QString(linkTo).replace(QStringLiteral("%1"), other).toUtf8();
    QCOMPARE(::symlink(held.constData(), QFile::encodeName(path).constData()), 0);
    // Permissions are set to owner read and write plus group read, so the check afterwards shows
    // that the replacement kept them.
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFile::permissions(real);
    writeOneSale();
    Events events;
    ScopedInteraction seam(events);
    events.answers[QStringLiteral("Schedule D Export File")] << vbYes << vbYes;
    events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), path);

    CreateSchDExportFile();

    QCOMPARE(events.mismatches(), QString());
    QCOMPARE(events.log.size(), 3);
    QVERIFY(events.log[1].startsWith(QStringLiteral("Schedule D Export File|") + path
                                     + QStringLiteral(" already exists.")));
    QVERIFY(events.log[2].startsWith(QStringLiteral("Export File Information|The export file, ") + path));
    QVERIFY(QFileInfo(path).isSymLink());
    char target[4096] = {};
    // One byte is held back so target stays NUL-terminated.
    QVERIFY(::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1) > 0);
    QCOMPARE(QByteArray(target), held);
    QVERIFY(QFileInfo(other + QStringLiteral("/next.csv")).isSymLink());
    QVERIFY(!QFileInfo(real).isSymLink());
    QCOMPARE(readBytes(real),
             QByteArray("\"DESC\",\"DATE ACQUIRED\",\"DATE SOLD\",\"SALES PRICE\",\"COST\"\r\n"
                        "\"10 Alpha Fund\",\"1/3/2005\",\"2/1/2005\",\"99.5\",\"80\"\r\n"));
    QCOMPARE(QFile::permissions(real), permissions);
    // exports holds only the link and other only its two names, so no temporary file is left
    // beside the link or beside real.csv.
    QCOMPARE(QDir(exports).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { "Schedule D.csv" });
    QCOMPARE(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList { "next.csv", "real.csv" }));
}

void TestSchedD::exportOnAFullDisk_data()
{
    QTest::addColumn<QByteArray>("existing"); // null: no file of the chosen name
    QTest::addColumn<int>("error");

    // ENOSPC is the standard "no space left on device" error, and EDQUOT the "disk quota exceeded"
    // error.
    QTest::newRow("a new file, the disk full") << QByteArray() << ENOSPC;
    QTest::newRow("a file replaced, the disk full") << QByteArray("kept by the user\n") << ENOSPC;
    QTest::newRow("a file replaced, over the quota") << QByteArray("kept by the user\n") << EDQUOT;
}

// No room for the export: the user is told the disk is full and which file could not be written,
// never the name of its temporary file; a file of the chosen name stays as it was.
void TestSchedD::exportOnAFullDisk()
{
    QFETCH(QByteArray, existing);
    QFETCH(int, error);
    BasisWorld w;
    QTemporaryDir exports;
    writeOneSale();
    const QString path = exports.filePath(QStringLiteral("Schedule D.csv"));
    if (!existing.isNull()) {
        writeBytes(path, existing);
    }
    Events events;
    ScopedInteraction seam(events);
    // Yes to creating, yes to replacing when a file exists, and OK to the failure box. The
    // new-file row meets no replace question, so its failure box takes the second vbYes.
    events.answers[QStringLiteral("Schedule D Export File")] << vbYes << vbYes << vbOK;
    events.expectPickSaveFile(QStringLiteral("Select An Export Filename"), path);
    // FileOps writes fail with the given errno until it is reset to 0 right after the export.
    FileOps::setWriteFailure(error);

    CreateSchDExportFile();
    FileOps::setWriteFailure(0);

    QCOMPARE(events.mismatches(), QString());
    QCOMPARE(events.endProcessCalls(), 0);
    // The message names the chosen path, not the temporary file, and says the existing file stayed
    // as it was.
    QCOMPARE(
        events.log.last(),
        QStringLiteral("Schedule D Export File|The Schedule D export file could not be written: the disk "
                       "that holds ")
            + path + QStringLiteral(" is full. A file of the name you chose was left as it was."));
    QCOMPARE(readBytes(path), existing);
    QCOMPARE(QFileInfo::exists(path), !existing.isNull());
    QCOMPARE(leftoversIn(exports.path()), QStringList());
}

// Builds main to run every private slot of TestSchedD.
QTEST_MAIN(TestSchedD)
#include "test_schedd.moc"
