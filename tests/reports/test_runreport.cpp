/*
 * Qt Test cases drive RunReport and PrintSetup the way the program calls them, then check what the
 * user would see. Each test builds a RunFixture, which points the program path at a temporary
 * folder and sends report output to viewer windows. The fixture also installs a
 * ScriptedInteraction, so message boxes and modal dialogs are answered from a script, and adds one
 * row to the data file. Tests then inspect the visible viewer windows, the page texts they show,
 * the mouse pointer changes and the script's mismatches. The printer reached through
 * ReportPrinter() is one object shared by every test, so print tests set its name, file and
 * orientation before relying on them.
 */
#include "platform/db/database.h"
#include "platform/db/workspace.h"
#include "platform/report/definition.h"
#include "platform/report/reportview.h"
#include "platform/ui/app.h"
#include "reports/c_rnrpt.h"
#include "reports/frmviewer.h"
#include "reports/prnsetup.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

namespace {

// A minimal definition: one 3-inch column showing [Transaction] for each row of "TL Trans", plus a
// "Page n of m" footer. Several tests insert a page line by replacing the text "table T", so that
// text must stay in the definition.
const QString Definition = QString::fromUtf8(R"RPT(
report "Test Listing"
table T "TL Trans"
column A 0in 3in
page-footer
  cell page right = "Page " & page() & " of " & pages()
end
section T
  detail
    cell A = [Transaction]
  end
end
)RPT");

struct RunFixture
{
    // The row added here holds an ampersand, quotes and tags, so later exact comparisons show that
    // the text is displayed as it is, not read as markup.
    RunFixture()
    {
        App::setPathForTesting(folder.path());
        // Keeps what setReportOutput returns so the destructor can restore it; until then every
        // report run in the test opens into windows.
        output = setReportOutput(&windows);
        data = folder.file(QStringLiteral("LQ_REPRT.MDB"));
        addRow(QStringLiteral("First & \"only\" <b>row</b>"));
    }
    // Viewers are closed before the output is restored and before the windows member is destroyed,
    // so no open viewer outlives the output it was shown through.
    ~RunFixture()
    {
        CloseAllViewers();
        QApplication::processEvents(); // the closed windows delete themselves
        setReportOutput(output);
        App::setPathForTesting(QString());
    }

    // Opens and closes its own database for each row, so no handle stays open between calls. The
    // text is bound as the :t parameter, so quotes and ampersands reach the table unchanged. Sec
    // ID is always 1.
    void addRow(const QString& text) const
    {
        Workspace ws;
        Database db = ws.OpenDatabase(data);
        db.Execute(
            SqlStatement(QStringLiteral("INSERT INTO [TL Trans] ([Sec ID], [Transaction]) VALUES (1, :t)"),
                         { { QStringLiteral("t"), Value(text) } }));
        db.Close();
    }

    // Writes the text as UTF-8 into the test folder and returns the full path. Repeated calls with
    // the default name overwrite the same TEST.RPT. If the file cannot be written, qFatal stops
    // the whole test program rather than letting a test run against a stale file.
    QString definition(const QString& text, const QString& name = QStringLiteral("TEST.RPT")) const
    {
        QFile f(folder.file(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) {
            qFatal("cannot write the definition");
        }
        return f.fileName();
    }

    // Only visible windows named frmViewer count, so a viewer that has been closed but not yet
    // deleted is already left out. The order follows QApplication::topLevelWidgets(), not the
    // order the viewers were opened in.
    static QList<QWidget*> viewers()
    {
        QList<QWidget*> result;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("frmViewer") && w->isVisible()) {
                result << w;
            }
        }
        return result;
    }
    // Collects the item texts of the first laid-out page in order. The viewer must have a CRViewer
    // whose report source holds at least one page.
    static QStringList shownTexts(QWidget* viewer)
    {
        QStringList texts;
        const auto* view = viewer->findChild<report::ReportView*>(QStringLiteral("CRViewer"));
        for (const report::PageItem& item : view->reportSource()->pages.front().items) {
            texts << item.text;
        }
        return texts;
    }

    // Members are built in declaration order. The script must exist before installed takes it, and
    // installed is destroyed after windows, so scripted answers stay in force while the fixture
    // tears down.
    TestProgramFolder folder;
    ScriptedInteraction script;
    ScopedInteraction installed { script };
    WindowReportOutput windows;
    ReportOutput* output = nullptr;
    QString data;
};

} // namespace

class TestRunReport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function. The print test declares its one expected QPainter warning
    // with ignoreMessage, so that warning is accepted as intended.
    void init() { failOnQtWarnings(); }
    void viewsEachReportInAWindowOfItsOwn();
    void failures_data();
    void failures();
    void longReportShowsItsFirstPageAtOnce();
    void failureAfterTheFirstPage();
    void viewerFollowsItsWindow();
    void viewerShowsTheWholeWidth_data();
    void viewerShowsTheWholeWidth();
    void viewerFitsWidthOrPage();
    void viewerClosesFromTheKeyboard_data();
    void viewerClosesFromTheKeyboard();
    void prints();
    void printsOnTheDefinitionsSheet();
    void printProposesItsOwnName_data();
    void printProposesItsOwnName();
    void printSetup();
};

// Runs the same definition twice, with a row added in between, and checks that the two results
// live in separate top-level windows with their own contents and zoom.
void TestRunReport::viewsEachReportInAWindowOfItsOwn()
{
    RunFixture f;
    const QString rpt = f.definition(Definition);
    RunReport(rpt, f.data, REPORT_VIEW, QStringLiteral("Transaction Listing Report"));
    QCOMPARE(f.viewers().size(), 1);
    QWidget* first = f.viewers().first();
    auto* view = first->findChild<report::ReportView*>(QStringLiteral("CRViewer"));
    // A zoom that is not the default, so the check below proves that the second window does not
    // inherit it.
    view->setZoom(150);

    // A refill of the data file while the window is open leaves the window as it was, and the
    // file is not held: it can be taken for exclusive use.
    f.addRow(QStringLiteral("Second row"));
    {
        Workspace ws;
        // Only the success of this open matters: it shows the file can still be opened for
        // exclusive use after the first run and the row insert.
        Database db = ws.OpenDatabase(f.data, true);
        db.Close();
    }
    RunReport(rpt, f.data, REPORT_VIEW, QStringLiteral("Transaction Listing Report"));
    QCOMPARE(f.viewers().size(), 2);
    // The order of viewers() is not creation order, so the new window is whichever one is not the
    // first.
    QWidget* second = f.viewers().first() == first ? f.viewers().last() : f.viewers().first();
    QCOMPARE(second->windowTitle(), QStringLiteral("Transaction Listing Report"));
    // The new window opens on its own zoom: 100 %, or the page as wide as the window on a screen
    // too narrow for that.
    const auto* secondView = second->findChild<report::ReportView*>(QStringLiteral("CRViewer"));
    if (secondView->fit() == report::ReportView::Fit::None) {
        QCOMPARE(secondView->zoom(), 100);
    } else {
        QCOMPARE(secondView->fit(), report::ReportView::Fit::Width);
        QVERIFY(secondView->zoom() < 100);
    }
    // The first window still shows one row: its pages were laid out before the refill and are not
    // rebuilt.
    QCOMPARE(f.shownTexts(first), QStringList({ "First & \"only\" <b>row</b>", "Page 1 of 1" }));
    QCOMPARE(f.shownTexts(second),
             QStringList({ "First & \"only\" <b>row</b>", "Second row", "Page 1 of 1" }));
    QVERIFY(second->parentWidget() == nullptr);
    // The pointer turns to an hourglass first and is back to default at the end of the run.
    QCOMPARE(f.script.pointerChanges().last(), MousePointer::Default);
    QCOMPARE(f.script.pointerChanges().first(), MousePointer::Hourglass);
    QCOMPARE(f.script.mismatches(), QString());
}

// Each row gives the definition text, the expected message-box title and a fragment of its
// message. A null text means no definition file exists. An empty title means a plain OK box;
// otherwise the box also carries the information icon.
void TestRunReport::failures_data()
{
    QTest::addColumn<QString>("text"); // null: no definition file
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fragment");

    // The text is null, so failures() passes the path of GONE.RPT, which is never written.
    QTest::newRow("missing definition") << QString() << "Report File Missing"
                                        << "Location:           RunReport";
    QTest::newRow("damaged definition")
        << "table T \"TL Trans\"\nsection T\n detail\n  cell page = [Nothing]\n end\nend\n"
        << "Report File Damaged"
        << "line 4: no table has the field [Nothing]";
    QTest::newRow("an expression nested 10,000 deep")
        << "table T \"TL Trans\"\nsection T\n detail\n  cell page = " + QStringLiteral("(").repeated(10000)
            + "1" + QStringLiteral(")").repeated(10000) + "\n end\nend\n"
        << "Report File Damaged"
        << "line 4: the expression is nested more than";
    // Multiplying by 1000 leaves the money range, and the run must report Overflow as damage.
    QTest::newRow("an amount out of range")
        << "table T \"TL Trans\"\nsection T\n detail\n  cell page money = 922337203685477.5807 * 1000\n "
           "end\nend\n"
        << "Report File Damaged"
        << "line 3: a value cannot be shown: Overflow";
    // A quoted text exactly one character longer than report::MaxTextLength.
    QTest::newRow("a text over its bound") << "table T \"TL Trans\"\nsection T\n detail\n  cell page = \""
            + QString(report::MaxTextLength + 1, QLatin1Char('x')) + "\"\n end\nend\n"
                                           << "Report File Damaged"
                                           << "line 4: a text is longer than";
    // The header line, a MaxDefinitionBytes-long comment and two newlines make the file larger
    // than the bound.
    QTest::newRow("a file over its bound")
        << "table T \"TL Trans\"\n#" + QString(report::MaxDefinitionBytes, QLatin1Char('-')) + "\n"
        << "Report File Damaged"
        << "is larger than";
    // A control character and a NUL byte make the file count as not text.
    QTest::newRow("not a text file") << QStringLiteral("table\x01") + QChar(0) << "Report File Damaged"
                                     << "is no text file";
    // A definition with only a comment has nothing to lay out. The message names the caption
    // passed to RunReport, and the empty title selects the plain OK box.
    QTest::newRow("nothing to lay out")
        << "# only a comment\n"
        << ""
        << "The report engine found nothing to lay out while trying to run: Caption";
}

// After each scripted failure there must be no viewer, the pointer must be back to default and
// endProcess must not have been called. No LQERR.LOG may appear in the test folder, so these
// failures are only shown, not logged.
void TestRunReport::failures()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, fragment);
    RunFixture f;
    // Null text: a path that was never created; any other text is written out as the definition.
    const QString rpt = text.isNull() ? f.folder.file(QStringLiteral("GONE.RPT")) : f.definition(text);
    f.script.expectMsgBoxContaining(title, fragment, title.isEmpty() ? vbOKOnly : vbOKOnly + vbInformation,
                                    vbOK);
    RunReport(rpt, f.data, REPORT_VIEW, QStringLiteral("Caption"));
    QCOMPARE(f.script.mismatches(), QString());
    QVERIFY(f.viewers().isEmpty());
    QCOMPARE(f.script.pointerChanges().last(), MousePointer::Default);
    QCOMPARE(f.script.endProcessCalls(), 0);
    QVERIFY(!QFile::exists(f.folder.file(QStringLiteral("LQERR.LOG"))));
}

// The fixture's row plus rows 2 to 150 make 150 rows, which the Definition layout spreads over
// three pages.
void TestRunReport::longReportShowsItsFirstPageAtOnce()
{
    RunFixture f;
    for (int i = 2; i <= 150; ++i) {
        f.addRow(QStringLiteral("Row %1").arg(i));
    }
    RunReport(f.definition(Definition), f.data, REPORT_VIEW, QStringLiteral("Long Report"));
    QCOMPARE(f.viewers().size(), 1);
    auto* view = f.viewers().first()->findChild<report::ReportView*>(QStringLiteral("CRViewer"));
    // The first page is up while the others are laid out; its page count follows once known.
    QCOMPARE(view->pageCount(), 1);
    QVERIFY(f.shownTexts(f.viewers().first()).contains(QStringLiteral("Page 1 of ...")));
    // QTRY_VERIFY keeps processing events while it polls, and that is what lets the remaining
    // pages be laid out after the first is shown.
    QTRY_VERIFY(view->reportSource()->complete);
    QCOMPARE(view->pageCount(), 3);
    QCOMPARE(view->currentPage(), 1);
    QVERIFY(f.shownTexts(f.viewers().first()).contains(QStringLiteral("Page 1 of 3")));
    // End on the page scroll area jumps to the last page; the current page stays 1 until then.
    QTest::keyClick(f.viewers().first()->findChild<QWidget*>(QStringLiteral("scrPage")), Qt::Key_End);
    QCOMPARE(view->currentPage(), 3);
    QCOMPARE(f.script.mismatches(), QString());
}

// A definition that asks for too many rows shows its first page, then fails as a damaged one: the
// window closes, the user is told, and the program goes on.
void TestRunReport::failureAfterTheFirstPage()
{
    // Three rows, each with a 9-inch detail, give one page per row, so the first page can be shown
    // before the failure.
    RunFixture f;
    f.addRow(QStringLiteral("Second row"));
    f.addRow(QStringLiteral("Third row"));
    // A page for each row, then sections without a link nested as deep as they may.
    QString text = QStringLiteral("table T \"TL Trans\"\ncolumn A 0in 3in\nsection T\ndetail height "
                                  "9in\ncell A = [Transaction]\nend\nend\n");
    // The opening lines and the closing lines balance, so the nesting itself is valid and only the
    // size of the run breaks the limit.
    text += QStringLiteral("section T\n").repeated(report::MaxSectionDepth);
    text += QStringLiteral("end\n").repeated(report::MaxSectionDepth);
    f.script.expectMsgBoxContaining(QStringLiteral("Report File Damaged"),
                                    QStringLiteral("the report would go through more than"),
                                    vbOKOnly + vbInformation, vbOK);
    // The viewer is up with its first page, then must close within 10 seconds once the scripted
    // box has been answered.
    RunReport(f.definition(text), f.data, REPORT_VIEW, QStringLiteral("Endless Report"));
    QCOMPARE(f.viewers().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(f.viewers().isEmpty(), 10000);
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.script.endProcessCalls(), 0);
}

// At a small size and at a large one, the report view must cover the window's whole client
// rectangle.
void TestRunReport::viewerFollowsItsWindow()
{
    RunFixture f;
    RunReport(f.definition(Definition), f.data, REPORT_VIEW, QStringLiteral("Report"));
    QWidget* window = f.viewers().value(0);
    QVERIFY(window);
    auto* view = window->findChild<QWidget*>(QStringLiteral("CRViewer"));
    for (const QSize& size : { QSize(200, 150), QSize(900, 700) }) {
        window->resize(size);
        // Delivers the resize and relayout events before the geometries are compared.
        QApplication::processEvents();
        QCOMPARE(view->geometry(), window->rect());
    }
}

void TestRunReport::viewerShowsTheWholeWidth_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("portrait") << "page letter portrait";
    QTest::newRow("landscape") << "page letter landscape";
}

// At 100 % when the screen has room for the page's width; otherwise the page is made as wide as the
// window. Either way no part of the page is out of sight at the right.
void TestRunReport::viewerShowsTheWholeWidth()
{
    QFETCH(QString, page);
    RunFixture f;
    QString text = Definition;
    text.replace(QStringLiteral("table T"), page + QStringLiteral("\ntable T"));
    RunReport(f.definition(text), f.data, REPORT_VIEW, QStringLiteral("Report"));
    QWidget* window = f.viewers().value(0);
    QVERIFY(window);
    // Waits until the window is shown, so its screen and size are the real ones before they are
    // measured.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* view = window->findChild<report::ReportView*>(QStringLiteral("CRViewer"));
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("scrPage"));
    const QSize atFull = view->pageSizeAt100();
    const int screenWidth = window->screen()->availableGeometry().width();
    if (atFull.width() + scroll->verticalScrollBar()->sizeHint().width() + 8 <= screenWidth) {
        QCOMPARE(view->zoom(), 100);
        QVERIFY(window->width() >= atFull.width());
    } else {
        QVERIFY(view->zoom() < 100);
        QCOMPARE(view->fit(), report::ReportView::Fit::Width);
    }
    QApplication::processEvents();
    // A horizontal maximum of 0 means nothing can scroll sideways, so no part of the page is
    // hidden at the right.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
}

// "Fit width" and "Fit page" are on the zoom list, chosen from the keyboard; they follow the window.
void TestRunReport::viewerFitsWidthOrPage()
{
    RunFixture f;
    RunReport(f.definition(Definition), f.data, REPORT_VIEW, QStringLiteral("Report"));
    QWidget* window = f.viewers().value(0);
    QVERIFY(window);
    window->resize(700, 500);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* view = window->findChild<report::ReportView*>(QStringLiteral("CRViewer"));
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("scrPage"));
    auto* zoom = window->findChild<QComboBox*>(QStringLiteral("cboZoom"));
    QVERIFY(zoom->findText(QStringLiteral("Fit width")) >= 0);
    QVERIFY(zoom->findText(QStringLiteral("Fit page")) >= 0);
    // Steps down until the item is found or the list ends, then up until found or at the top, so
    // the item is reached from any starting index using key presses only. Events are processed
    // afterwards so the choice takes effect before the checks.
    auto choose = [&](const QString& item) {
        zoom->setFocus();
        while (zoom->currentText() != item && zoom->currentIndex() < zoom->count() - 1) {
            QTest::keyClick(zoom, Qt::Key_Down);
        }
        while (zoom->currentText() != item && zoom->currentIndex() > 0) {
            QTest::keyClick(zoom, Qt::Key_Up);
        }
        QApplication::processEvents();
    };
    choose(QStringLiteral("Fit page"));
    QCOMPARE(view->fit(), report::ReportView::Fit::Page);
    // Fit page must keep the whole page inside the viewport, so there is nothing to scroll either
    // way.
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    QVERIFY(scroll->widget()->height() <= scroll->viewport()->height());
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);

    choose(QStringLiteral("Fit width"));
    QCOMPARE(view->fit(), report::ReportView::Fit::Width);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // Fit width must use more than nine tenths of the viewport. For example, a 680-pixel viewport
    // needs a page wider than 612 pixels.
    QVERIFY(scroll->widget()->width() > scroll->viewport()->width() * 9 / 10);
    // A wider window makes the page wider.
    const int before = view->zoom();
    window->resize(900, 500);
    QApplication::processEvents();
    // In fit-width mode, going from 700 to 900 pixels wide must raise the zoom without bringing
    // back sideways scrolling.
    QVERIFY(view->zoom() > before);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);

    // Choosing a fixed zoom ends fitting.
    choose(QStringLiteral("100%"));
    QCOMPARE(view->fit(), report::ReportView::Fit::None);
    QCOMPARE(view->zoom(), 100);
}

void TestRunReport::viewerClosesFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

// The key is sent to the page scroll area with the focus on it. After the close, the window must
// drop out of viewers() at once. It must be deleted after deferred deletions run, which the
// QPointer shows by turning null.
void TestRunReport::viewerClosesFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    RunFixture f;
    RunReport(f.definition(Definition), f.data, REPORT_VIEW, QStringLiteral("Report"));
    QWidget* window = f.viewers().value(0);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QPointer<QWidget> alive(window);
    QWidget* focused = window->findChild<QWidget*>(QStringLiteral("scrPage"));
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QApplication::processEvents();
    QVERIFY(f.viewers().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
}

// REPORT_PRINT must open no viewer. The scripted print dialog sends output to a PDF beside the
// test program, and the checks cover the PDF header, its title and the shared printer's document
// name.
void TestRunReport::prints()
{
    RunFixture f;
    const QString pdf = QCoreApplication::applicationDirPath() + QStringLiteral("/runreport_print.pdf");
    // Removes the earlier output, so the checks read only this run's file.
    QFile::remove(pdf);
    f.script.expectModal(QStringLiteral("dlgPrint"), [&](QObject* dialog) {
        auto* print = qobject_cast<QPrintDialog*>(dialog);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    RunReport(f.definition(Definition), f.data, REPORT_PRINT, QStringLiteral("Printed Report"));
    QCOMPARE(f.script.mismatches(), QString());
    QVERIFY(f.viewers().isEmpty());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QCOMPARE(pdfTitle(bytes), QStringLiteral("Printed Report"));
    QCOMPARE(ReportPrinter().docName(), QStringLiteral("Printed Report"));

    // A file that cannot be written is said plainly, not taken for printed.
    f.script.expectModal(QStringLiteral("dlgPrint"), [&](QObject* dialog) {
        qobject_cast<QPrintDialog*>(dialog)->printer()->setOutputFileName(
            f.folder.file(QStringLiteral("no/such/folder/x.pdf")));
        return int(QDialog::Accepted);
    });
    // A file in a missing folder makes QPainter fail to begin; this warning is expected, and the
    // user must get a message box instead of a silent success.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    f.script.expectMsgBoxContaining(QStringLiteral("Print Printed Report"),
                                    QStringLiteral("could not be printed"), vbOKOnly + vbExclamation, vbOK);
    RunReport(f.definition(Definition), f.data, REPORT_PRINT, QStringLiteral("Printed Report"));
    QCOMPARE(f.script.mismatches(), QString());

    // Cancelling the print dialog prints nothing.
    QFile::remove(pdf);
    // A rejected dialog must leave no PDF behind; the earlier one was removed just before.
    f.script.expectModal(QStringLiteral("dlgPrint"), [](QObject*) { return int(QDialog::Rejected); });
    RunReport(f.definition(Definition), f.data, REPORT_PRINT, QStringLiteral("Printed Report"));
    QCOMPARE(f.script.mismatches(), QString());
    QVERIFY(!QFile::exists(pdf));
}

void TestRunReport::printsOnTheDefinitionsSheet()
{
    RunFixture f;
    QString landscape = Definition;
    landscape.replace(QStringLiteral("table T"), QStringLiteral("page letter landscape\ntable T"));
    const QString rpt = f.definition(landscape);
    const QString pdf = QCoreApplication::applicationDirPath() + QStringLiteral("/runreport_sheet.pdf");
    // Clears the shared printer's file, name and orientation, so the sheet the dialog offers can
    // only come from the definition.
    ReportPrinter().setOutputFileName(QString()); // as a new run has it
    ReportPrinter().setPrinterName(QString());
    ReportPrinter().setPageOrientation(QPageLayout::Portrait);

    // The dialog opens on the definition's sheet, and proposes a file in the documents folder.
    QPageLayout offered;
    QString proposed;
    MousePointer pointer = MousePointer::Hourglass;
    // Records, while the dialog is up, the pointer shape, the offered page layout and the proposed
    // file, then redirects output to the test PDF.
    f.script.expectModal(QStringLiteral("dlgPrint"), [&](QObject* dialog) {
        QPrinter* printer = qobject_cast<QPrintDialog*>(dialog)->printer();
        pointer = f.script.mousePointer();
        offered = printer->pageLayout();
        proposed = printer->outputFileName();
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    RunReport(rpt, f.data, REPORT_PRINT, QStringLiteral("Sheet Report"));
    QCOMPARE(f.script.mismatches(), QString());
    QVERIFY(pointer == MousePointer::Default); // no hourglass over the dialog
    QCOMPARE(offered.pageSize().id(), QPageSize::Letter);
    QCOMPARE(offered.orientation(), QPageLayout::Landscape);
    QCOMPARE(proposed,
             QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                 .filePath(QStringLiteral("Sheet Report.pdf")));
    // Reads the first "/MediaBox [" entry of the PDF; the 11 skipped bytes are the length of that
    // marker. It returns width and height from the third and fourth numbers, rounded to points, or
    // an empty size if the file or the entry is missing.
    auto mediaBox = [&] {
        QFile file(pdf);
        if (!file.open(QIODevice::ReadOnly)) {
            return QSize();
        }
        const QByteArray bytes = file.readAll();
        const qsizetype at = bytes.indexOf("/MediaBox [");
        if (at < 0) {
            return QSize();
        }
        const QList<QByteArray> numbers
            = bytes.mid(at + 11, bytes.indexOf(']', at) - at - 11).simplified().split(' ');
        return numbers.size() == 4 ? QSize(qRound(numbers[2].toDouble()), qRound(numbers[3].toDouble()))
                                   : QSize();
    };
    // Letter in landscape is 11 × 72 = 792 points wide and 8.5 × 72 = 612 points high.
    QCOMPARE(mediaBox(), QSize(792, 612)); // points

    // A portrait sheet chosen in the dialog wins; the report's own name is proposed again, not the
    // file the last print went to.
    f.script.expectModal(QStringLiteral("dlgPrint"), [&](QObject* dialog) {
        QPrinter* printer = qobject_cast<QPrintDialog*>(dialog)->printer();
        proposed = printer->outputFileName();
        printer->setOutputFileName(pdf);
        printer->setPageOrientation(QPageLayout::Portrait);
        return int(QDialog::Accepted);
    });
    RunReport(rpt, f.data, REPORT_PRINT, QStringLiteral("Sheet Report"));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(proposed,
             QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                 .filePath(QStringLiteral("Sheet Report.pdf")));
    // The portrait orientation set in the dialog overrides the definition's landscape: 612 × 792.
    QCOMPARE(mediaBox(), QSize(612, 792));

    // A file name in the program folder is not proposed again.
    ReportPrinter().setOutputFileName(f.folder.file(QStringLiteral("Sheet Report.pdf")));
    f.script.expectModal(QStringLiteral("dlgPrint"), [&](QObject* dialog) {
        proposed = qobject_cast<QPrintDialog*>(dialog)->printer()->outputFileName();
        return int(QDialog::Rejected);
    });
    RunReport(rpt, f.data, REPORT_PRINT, QStringLiteral("Sheet Report"));
    QCOMPARE(f.script.mismatches(), QString());
    QVERIFY2(proposed.startsWith(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
             qPrintable(proposed));
}

// In the kept column, "documents/" and "elsewhere/" are replaced by the test with the real
// documents folder and a folder inside the test folder. An empty kept value stands for a run in
// which nothing was printed yet.
void TestRunReport::printProposesItsOwnName_data()
{
    QTest::addColumn<QString>("kept"); // the file the last print went to
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("proposed"); // in the documents folder

    QTest::newRow("the run's first print") << ""
                                           << "Taxpayer Listing Report"
                                           << "Taxpayer Listing Report.pdf";
    QTest::newRow("after another report") << "documents/Taxpayer Listing Report.pdf"
                                          << "Security Listing Report"
                                          << "Security Listing Report.pdf";
    QTest::newRow("after a file of another folder") << "elsewhere/Basis.pdf"
                                                    << "Transaction Listing Report"
                                                    << "Transaction Listing Report.pdf";
    QTest::newRow("after the same report") << "documents/Schedule D Attachment.pdf"
                                           << "Schedule D Attachment"
                                           << "Schedule D Attachment.pdf";
    // A slash in the caption becomes a dash in the proposed file name.
    QTest::newRow("a slash in the name") << ""
                                         << "Gains 2004/2005"
                                         << "Gains 2004-2005.pdf";
}

// Each report proposes a PDF of its own name in the documents folder, whichever file the last print
// went to, so that no earlier printout is offered for overwriting.
void TestRunReport::printProposesItsOwnName()
{
    QFETCH(QString, kept);
    QFETCH(QString, caption);
    QFETCH(QString, proposed);

    RunFixture f;
    // The documents folder is deleted so the test can show that it is created before the dialog
    // appears.
    QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    kept.replace(QStringLiteral("documents/"), documents.path() + QLatin1Char('/'));
    kept.replace(QStringLiteral("elsewhere/"), f.folder.file(QStringLiteral("out/")));
    // A home without a documents folder, as a new user's may be (the test program's own home).
    QVERIFY(documents.path().startsWith(QDir::homePath() + QLatin1Char('/')));
    QVERIFY(documents.removeRecursively());
    ReportPrinter().setPrinterName(QString());
    ReportPrinter().setOutputFileName(kept);
    QString offered;
    bool folderThere = false;
    f.script.expectModal(QStringLiteral("dlgPrint"), [&](QObject* dialog) {
        offered = qobject_cast<QPrintDialog*>(dialog)->printer()->outputFileName();
        folderThere = QFileInfo(documents.path()).isDir();
        return int(QDialog::Rejected);
    });
    RunReport(f.definition(Definition), f.data, REPORT_PRINT, caption);
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(offered, documents.filePath(proposed));
    QVERIFY2(folderThere, "the proposed file's folder is missing while the dialog shows");
}

// The setup dialog must offer neither a selection nor print-to-file, must collate copies and must
// work on the shared printer itself. A copy count of 3 is set beforehand to show that cancelling
// leaves it unchanged.
void TestRunReport::printSetup()
{
    RunFixture f;
    ReportPrinter().setCopyCount(3);
    bool checked = false;
    f.script.expectModal(QStringLiteral("dlgPrintSetup"), [&](QObject* dialog) {
        auto* setup = qobject_cast<QPrintDialog*>(dialog);
        checked = !setup->testOption(QAbstractPrintDialog::PrintSelection)
            && !setup->testOption(QAbstractPrintDialog::PrintToFile) && setup->printer()->collateCopies()
            && setup->printer() == &ReportPrinter();
        return int(QDialog::Rejected);
    });
    PrintSetup();
    QCOMPARE(f.script.mismatches(), QString());
    QVERIFY(checked);
    // Cancel changes nothing, and shows nothing more.
    QCOMPARE(ReportPrinter().copyCount(), 3);
    // Exactly one scripted question, the setup dialog, so cancelling shows nothing further.
    QCOMPARE(f.script.asked().size(), 1);
}

// QTEST_MAIN supplies main and the QApplication that the widgets need. The moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRunReport)
#include "test_runreport.moc"
