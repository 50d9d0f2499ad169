/*
 * Qt Test cases that open the report option dialogs through the main menu's command handlers and
 * drive them with simulated keys and clicks. They check the preference globals the dialogs read
 * and write, the reports caught by ReportWorld, and the message boxes queued on its script.
 * openFromMenu runs a command and fetches the shown dialog through Forms::Load. key, valueOf and
 * controlOrChoice work on the option lists, which expose the chosen index as an integer "Value"
 * property with a radio button per choice. Each test builds its own ReportWorld. A message box
 * expectation must be queued before the action that raises it, and script.mismatches() is checked
 * afterwards.
 */
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/frmmain.h"
#include "mainwin/maincommands.h"
#include "mainwin/securityforms.h"
#include "platform/ui/forms.h"
#include "reports/dlgbasisreportoptform.h"
#include "reports/dlgclientreportoptform.h"
#include "reports/dlgscheddoptform.h"
#include "reports/dlgsecreportoptform.h"
#include "reports/dlgtranslistingform.h"
#include "reports/registerreports.h"
#include "reportworld.h"
#include "support/fakemainwindow.h"
#include "support/gui.h"
#include "support/taxpayerfiles.h"

#include "platform/settings/settings.h"
#include "platform/ui/app.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

namespace {

// The static_cast assumes frmMain() is a FakeMainWindow; the helpBar and HelpBarCaption checks
// rely on this, and optionWindowsBelongToTheMainWindow, which installs a real FrmMain, never calls
// it.
FakeMainWindow& standIn()
{
    return static_cast<FakeMainWindow&>(frmMain());
}

// Chooses the menu item and gives back the dialog it shows.
QWidget* openFromMenu(const char* item, const char* form)
{
    // An unknown item stops the whole run through qFatal rather than failing one test.
    const MainCommands::Handler* handler = MainCommands::Find(QLatin1String(item));
    if (!handler) {
        qFatal("%s is not connected", item);
    }
    (*handler)();
    // Forms::Load by name returns the dialog the handler already showed
    // (optionWindowsBelongToTheMainWindow checks it is the same window). Activating it lets the
    // simulated keys reach it.
    auto* dialog = qobject_cast<QWidget*>(Forms::Load(QLatin1String(form)));
    Gui::activate(dialog);
    return dialog;
}

// The list's chosen choice as an index; for example, 2 is its third radio button.
int valueOf(QWidget* dialog, const char* list)
{
    return Gui::control<QWidget>(dialog, list)->property("Value").toInt();
}

// Keys go to the list's checked radio button when there is one (the loop keeps the last checked),
// else to its focus proxy or the list itself. Focus is set first so that where Enter moves focus
// can be compared with QApplication::focusWidget.
void key(QWidget* dialog, const char* name, int k)
{
    QWidget* c = Gui::control<QWidget>(dialog, name);
    QWidget* target = c->focusProxy() ? c->focusProxy() : c;
    for (QRadioButton* b : c->findChildren<QRadioButton*>()) {
        if (b->isChecked()) {
            target = b;
        }
    }
    target->setFocus();
    QTest::keyClick(target, Qt::Key(k));
}

// A control by its name, or "list:i" for the i-th choice of an option list.
QWidget* controlOrChoice(QWidget* dialog, const QString& name)
{
    // For example, "CSoptReportOn:2" splits into the list "CSoptReportOn" and index 2, giving its
    // third radio button. value() yields nullptr for an index past the last choice, so a focus
    // comparison against it then fails.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return Gui::control<QWidget>(dialog, name);
    }
    return Gui::control<QWidget>(dialog, name.left(colon))
        ->findChildren<QRadioButton*>()
        .value(name.mid(colon + 1).toInt());
}

} // namespace

// Qt Test runs the private slots in declaration order; the _data slots feed rows to the slot of
// the same name without the suffix.
class TestReportDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, so the dialogs can be loaded by form name.
    void initTestCase() { registerReportForms(); }
    // init runs before each test function and before each data row.
    void init() { failOnQtWarnings(); }
    void taxpayerListingOptions();
    void securityListingOptions();
    void transactionListingOptions();
    void taxReportOptions();
    void closesWhenAnotherWindowIsActivated();
    void hintsGoWithTheDialog_data();
    void hintsGoWithTheDialog();
    void optionListKeys_data();
    void optionListKeys();
    void preferenceOutOfRangeShowsFirstChoice();
    void taxReportAccessKeys_data();
    void taxReportAccessKeys();
    void optionWindowsBelongToTheMainWindow_data();
    void optionWindowsBelongToTheMainWindow();
};

void TestReportDialogs::taxpayerListingOptions()
{
    ReportWorld w;
    TaxpayerFiles::addCentralRow(QStringLiteral("SMITH"), QStringLiteral("John Smith"),
                                 QStringLiteral("Smith, John"), QStringLiteral("SMIT0101.mdb"));
    // Read when the dialog opens and shown as the CSoptSortBy value 2.
    giClientOrder = 2;
    QWidget* dialog = openFromMenu("mnuTaxPayerReport", "dlgClientReportOpt");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Taxpayer Listing Options"));
    QCOMPARE(Forms::ContractProblems(dlgClientReportOptForm::controls), QStringList());
    QVERIFY(!dialog->isModal());
    QCOMPARE(valueOf(dialog, "CSoptSortBy"), 2);
    // S chooses choice 1 of the sort list.
    key(dialog, "CSoptSortBy", Qt::Key_S);
    QCOMPARE(valueOf(dialog, "CSoptSortBy"), 1);
    // Enter moves on, as Tab does, and runs nothing.
    key(dialog, "CSoptSortBy", Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), Gui::control<QWidget>(dialog, "btnView"));
    QCOMPARE(standIn().helpBar.last(), QStringLiteral("Click here to view the Report"));
    QVERIFY(w.reports.caught.isEmpty());
    // T chooses choice 0, and Print writes it back, giving the giClientOrder of 0 checked below.
    key(dialog, "CSoptSortBy", Qt::Key_T);
    QTest::mouseClick(Gui::control<QPushButton>(dialog, "btnPrint"), Qt::LeftButton);
    QCOMPARE(giClientOrder, 0);
    QCOMPARE(w.reports.caught.size(), 1);
    QVERIFY(w.reports.caught.first().printed);
    // An empty string from mismatches means the script found no difference from what was queued;
    // no message box was queued here.
    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgClientReportOpt")));
}

void TestReportDialogs::securityListingOptions()
{
    ReportWorld w;
    w.openPortfolio(QStringLiteral("Growth"));
    State(CLIENTOPEN);
    giSecOrder = 1;
    QWidget* dialog = openFromMenu("mnuSecListing", "dlgSecReportOpt");
    QCOMPARE(Forms::ContractProblems(dlgSecReportOptForm::controls), QStringList());
    // ListFrom shows choice 0 and SortBy shows giSecOrder's 1.
    QCOMPARE(valueOf(dialog, "CSoptListFrom"), 0);
    QCOMPARE(valueOf(dialog, "CSoptSortBy"), 1);
    key(dialog, "CSoptListFrom", Qt::Key_P);
    key(dialog, "CSoptSortBy", Qt::Key_N);
    // A portfolio scope without an open portfolio is refused; the dialog stays, the order is kept.
    w.script.expectMsgBoxContaining(QStringLiteral("No Portfolio open"), QStringLiteral("Either select"),
                                    vbOKOnly + vbInformation, vbOK);
    QTest::mouseClick(Gui::control<QPushButton>(dialog, "btnView"), Qt::LeftButton);
    QCOMPARE(w.script.mismatches(), QString());
    // N chose sort choice 0, and it is stored even though the run was refused.
    QCOMPARE(giSecOrder, 0);
    QVERIFY(Forms::IsLoaded(QStringLiteral("dlgSecReportOpt")));
    QVERIFY(w.reports.caught.isEmpty());
    // T changes the scope to one the View accepts, so the second click runs the report as a view,
    // not a print.
    key(dialog, "CSoptListFrom", Qt::Key_T);
    QTest::mouseClick(Gui::control<QPushButton>(dialog, "btnView"), Qt::LeftButton);
    QCOMPARE(w.reports.caught.size(), 1);
    QVERIFY(!w.reports.caught.first().printed);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgSecReportOpt")));
}

void TestReportDialogs::transactionListingOptions()
{
    ReportWorld w;
    w.openPortfolio(QStringLiteral("Growth"));
    giXactScope = 1;
    gsXactStart = QStringLiteral("01/01/2006");
    // The end date starts as an empty masked value.
    gsXactEnd = QStringLiteral("  /  /    ");
    QWidget* dialog = openFromMenu("mnuTransListing", "dlgTransListing");
    QCOMPARE(Forms::ContractProblems(dlgTransListingForm::controls), QStringList());
    QCOMPARE(valueOf(dialog, "CSoptSelect"), 1);
    auto* begin = Gui::control<QLineEdit>(dialog, "CSdtBegDate");
    auto* end = Gui::control<QLineEdit>(dialog, "CSdtEndDate");
    QCOMPARE(begin->text(), QStringLiteral("01/01/2006"));
    // Leaving the Ending Date with a date before the beginning tells at once.
    end->setFocus();
    end->selectAll();
    // Only digits are typed; the stored value "12/31/2006" later shows the slashes come from the
    // box's format.
    QTest::keyClicks(end, QStringLiteral("12312005"));
    w.script.expectMsgBoxContaining(QStringLiteral("Please Correct!"),
                                    QStringLiteral("The Ending Date must be after"), vbOKOnly + vbInformation,
                                    vbOK);
    // The check fires on leaving the box, so the expectation is queued before the Tab.
    QTest::keyClick(end, Qt::Key_Tab);
    QCOMPARE(w.script.mismatches(), QString());
    end->setFocus();
    end->selectAll();
    QTest::keyClicks(end, QStringLiteral("12312006"));
    // T chooses scope 0, which View writes back to giXactScope.
    key(dialog, "CSoptSelect", Qt::Key_T);
    QTest::mouseClick(Gui::control<QPushButton>(dialog, "btnView"), Qt::LeftButton);
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(giXactScope, 0);
    // The typed "12312006" is stored formatted as "12/31/2006".
    QCOMPARE(gsXactEnd, QStringLiteral("12/31/2006"));
    QCOMPARE(w.reports.caught.size(), 1);
    QCOMPARE(w.reports.caught.first().caption, QStringLiteral("Transaction Listing Report"));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgTransListing")));

    // Cancel closes it too.
    dialog = openFromMenu("mnuTransListing", "dlgTransListing");
    QCOMPARE(Gui::control<QLineEdit>(dialog, "CSdtEndDate")->text(), QStringLiteral("12/31/2006"));
    QTest::mouseClick(Gui::control<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgTransListing")));
    // And so does Escape.
    dialog = openFromMenu("mnuTransListing", "dlgTransListing");
    // Escape is sent to the dialog itself, not to one of its controls.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgTransListing")));
}

// The basis analysis's and the Schedule D's options: what each shows from the preferences, the
// keys, a run refused without a taxpayer (the choices are kept all the same), a run that closes
// both, and the choices back after a restart.
void TestReportDialogs::taxReportOptions()
{
    ReportWorld w;
    goSettings = std::make_unique<SettingsComponent>();
    // The INI path is the program folder, a slash, the executable's name and ".INI". The same
    // gsINIFile is read again after ExitProgram, so what is written at exit and read at the
    // restart is one file.
    gsINIFile = ProgramFolder() + QLatin1Char('/') + App::exeName() + QStringLiteral(".INI");
    goSettings->SetINIFile(gsINIFile);
    {
        // The start reads the preferences; the files stay those of the world.
        const QString reportFile = gsReportFile;
        GetINISettings(gsINIFile);
        gsReportFile = reportFile;
    }
    // Set after the INI read, so the dialogs show these values and not the file's.
    gbRemove0Sec = true;
    gsBasisYE = QStringLiteral("12/31/2004");
    gsSchDFye = QStringLiteral("06/30/2005");

    QWidget* basis = openFromMenu("mnuBasisAnalysis", "dlgBasisReportOpt");
    QCOMPARE(basis->windowTitle(), QStringLiteral("Basis Analysis Options"));
    QCOMPARE(Forms::ContractProblems(dlgBasisReportOptForm::controls), QStringList());
    QVERIFY(!basis->isModal());
    QCOMPARE(valueOf(basis, "CSoptReportOn"), 0);
    QCOMPARE(valueOf(basis, "CSoptReportType"), 0);
    auto* exclude = Gui::control<QCheckBox>(basis, "ChkExclude0Position");
    auto* schedD = Gui::control<QCheckBox>(basis, "chkSchedD");
    auto* basisYE = Gui::control<QLineEdit>(basis, "dtYearEnd");
    QVERIFY(exclude->isChecked());
    QVERIFY(!schedD->isChecked());
    QCOMPARE(basisYE->text(), QStringLiteral("12/31/2004"));
    // S chooses Report On choice 2, and D chooses Report Type choice 1.
    key(basis, "CSoptReportOn", Qt::Key_S);
    QCOMPARE(valueOf(basis, "CSoptReportOn"), 2);
    key(basis, "CSoptReportType", Qt::Key_D);
    QCOMPARE(valueOf(basis, "CSoptReportType"), 1);
    // Enter moves on from the date box and from each check box, and runs nothing.
    basisYE->setFocus();
    basisYE->selectAll();
    QTest::keyClicks(basisYE, QStringLiteral("12312005"));
    QTest::keyClick(basisYE, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), exclude);
    // Space unchecks the box that showed gbRemove0Sec's true; the View below stores false.
    QTest::keyClick(exclude, Qt::Key_Space);
    QTest::keyClick(exclude, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), schedD);
    QCOMPARE(standIn().helpBar.last(),
             QStringLiteral("Mark this box if you also want the Schedule D attachment prepared"));
    // Checking chkSchedD makes the later successful run prepare the Schedule D attachment too.
    QTest::keyClick(schedD, Qt::Key_Space);
    QVERIFY(w.reports.caught.isEmpty());

    // No taxpayer open: refused whatever the scope; the choices are kept, the dialog stays.
    State(CLIENTCLOSED);
    w.script.expectMsgBoxContaining(QStringLiteral("Invalid Input"),
                                    QStringLiteral("You must have a taxpayer open"), vbOKOnly + vbInformation,
                                    vbOK);
    QTest::mouseClick(Gui::control<QPushButton>(basis, "btnView"), Qt::LeftButton);
    QCOMPARE(w.script.mismatches(), QString());
    // The choices are written back even though the run is refused: the unchecked box and the
    // retyped year end. The Schedule D year end is untouched.
    QVERIFY(!gbRemove0Sec);
    QCOMPARE(gsBasisYE, QStringLiteral("12/31/2005"));
    QCOMPARE(gsSchDFye, QStringLiteral("06/30/2005"));
    QVERIFY(Forms::IsLoaded(QStringLiteral("dlgBasisReportOpt")));

    // Opened while the basis dialog is still loaded, with its own dtYearEnd.
    QWidget* schedDOpt = openFromMenu("mnuScheduleD", "dlgSchedDOpt");
    QCOMPARE(schedDOpt->windowTitle(), QStringLiteral("Schedule D Options"));
    QCOMPARE(Forms::ContractProblems(dlgSchedDOptForm::controls), QStringList());
    // It shows gsSchDFye, not the basis year end.
    QCOMPARE(Gui::control<QLineEdit>(schedDOpt, "dtYearEnd")->text(), QStringLiteral("06/30/2005"));
    QCOMPARE(valueOf(schedDOpt, "CSoptReportOn"), 0);
    key(schedDOpt, "CSoptReportOn", Qt::Key_P);
    w.script.expectMsgBoxContaining(QStringLiteral("Invalid Input"),
                                    QStringLiteral("You must have a taxpayer open"), vbOKOnly + vbInformation,
                                    vbOK);
    QTest::mouseClick(Gui::control<QPushButton>(schedDOpt, "btnPrint"), Qt::LeftButton);
    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(Forms::IsLoaded(QStringLiteral("dlgSchedDOpt")));

    // With the taxpayer open the run fills once, closes both dialogs and shows both reports.
    SecFiles::addCentral(QStringLiteral("ALPH"), QStringLiteral("Alpha Fund"), QStringLiteral("NO CUSIP"));
    SecFiles::addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), Value(" "), Value(1));
    State(CLIENTOPEN);
    // Reactivated because the Schedule D dialog was the one active last.
    Gui::activate(basis);
    key(basis, "CSoptReportOn", Qt::Key_T);
    // With chkSchedD checked, the run asks about the Schedule D export file, and the script
    // answers No.
    w.script.expectMsgBoxContaining(QStringLiteral("Schedule D Export File"),
                                    QStringLiteral("from Quillon into"), vbYesNo, vbNo);
    QTest::mouseClick(Gui::control<QPushButton>(basis, "btnView"), Qt::LeftButton);
    QCOMPARE(w.script.mismatches(), QString());
    // The attachment is caught first, then the basis report. Its document title shows the Detail
    // type chosen with D.
    QCOMPARE(w.reports.caught.size(), 2);
    QCOMPARE(w.reports.caught[0].caption, QStringLiteral("Schedule D Attachment"));
    QCOMPARE(w.reports.caught[1].caption, QStringLiteral("Basis Analysis Report"));
    QCOMPARE(w.reports.caught[1].document->title, QStringLiteral("Basis Analysis, Detail"));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgBasisReportOpt")));
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgSchedDOpt")));

    // A restart: written at exit, read at the next start.
    ExitProgram();
    QCOMPARE(w.script.endProcessCalls(), 1);
    // The globals are set to differ from the saved values, so the reopened dialogs can show the
    // saved ones only if GetINISettings read them back.
    gbRemove0Sec = true;
    gsBasisYE.clear();
    gsSchDFye.clear();
    GetINISettings(gsINIFile);
    basis = openFromMenu("mnuBasisAnalysis", "dlgBasisReportOpt");
    QVERIFY(!Gui::control<QCheckBox>(basis, "ChkExclude0Position")->isChecked());
    QCOMPARE(Gui::control<QLineEdit>(basis, "dtYearEnd")->text(), QStringLiteral("12/31/2005"));
    schedDOpt = openFromMenu("mnuScheduleD", "dlgSchedDOpt");
    QCOMPARE(Gui::control<QLineEdit>(schedDOpt, "dtYearEnd")->text(), QStringLiteral("06/30/2005"));
    QCOMPARE(w.script.mismatches(), QString());
}

void TestReportDialogs::closesWhenAnotherWindowIsActivated()
{
    ReportWorld w;
    QWidget other;
    other.setWindowTitle(QStringLiteral("another window of the program"));
    other.show();
    // Each pair is a menu item and the form it opens.
    for (const auto& [item, form] : { std::pair { "mnuTaxPayerReport", "dlgClientReportOpt" },
                                      std::pair { "mnuSecListing", "dlgSecReportOpt" },
                                      std::pair { "mnuTransListing", "dlgTransListing" },
                                      std::pair { "mnuScheduleD", "dlgSchedDOpt" } }) {
        openFromMenu(item, form);
        QApplication::setActiveWindow(&other);
        // Activation is handled through the event loop, so QTRY_VERIFY polls until the form is
        // unloaded or the timeout ends.
        QTRY_VERIFY(!Forms::IsLoaded(QLatin1String(form)));
    }
    // The basis analysis's options stay while the user looks elsewhere.
    openFromMenu("mnuBasisAnalysis", "dlgBasisReportOpt");
    QApplication::setActiveWindow(&other);
    // A fixed 50 ms wait gives the deactivation time to be processed; polling cannot prove that
    // something never happens.
    QTest::qWait(50);
    QVERIFY(Forms::IsLoaded(QStringLiteral("dlgBasisReportOpt")));
}

void TestReportDialogs::hintsGoWithTheDialog_data()
{
    QTest::addColumn<QString>("item"); // of the Reports menu
    QTest::addColumn<QString>("form");
    // The captions differ in case between dialogs ("Report" and "report"), and each row compares
    // its dialog's exact text.
    QTest::addColumn<QString>("button"); // pressed with the keyboard, "" for another window activated
    QTest::addColumn<QString>("hint"); // shown before

    QTest::newRow("taxpayer listing, viewed") << "mnuTaxPayerReport"
                                              << "dlgClientReportOpt"
                                              << "btnView"
                                              << "Click here to view the Report";
    QTest::newRow("security listing, printed") << "mnuSecListing"
                                               << "dlgSecReportOpt"
                                               << "btnPrint"
                                               << "Click here to print the Report";
    QTest::newRow("transaction listing, viewed") << "mnuTransListing"
                                                 << "dlgTransListing"
                                                 << "btnView"
                                                 << "Click here to view the report";
    QTest::newRow("transaction listing, cancelled") << "mnuTransListing"
                                                    << "dlgTransListing"
                                                    << "btnCancel"
                                                    << "Click here to cancel the report";
    // With no button, btnCancel is focused only to put its hint on the bar before another window
    // is activated.
    QTest::newRow("taxpayer listing, left") << "mnuTaxPayerReport"
                                            << "dlgClientReportOpt"
                                            << ""
                                            << "Click here to cancel the Report";
}

// A listing's hints go from the help bar with its dialog, whether a report ran, the dialog was
// cancelled or the user went to another window.
void TestReportDialogs::hintsGoWithTheDialog()
{
    QFETCH(QString, item);
    QFETCH(QString, form);
    QFETCH(QString, button);
    QFETCH(QString, hint);

    ReportWorld w;
    w.openPortfolio(QStringLiteral("Growth"));
    // End after start, so the transaction rows raise no Ending Date message, which the script has
    // not queued.
    gsXactStart = QStringLiteral("01/01/2005");
    gsXactEnd = QStringLiteral("12/31/2005");
    // The qPrintable pointers live until the end of this full expression, and openFromMenu uses
    // them only inside the call.
    QWidget* dialog = openFromMenu(qPrintable(item), qPrintable(form));
    auto* pressed
        = Gui::control<QPushButton>(dialog, button.isEmpty() ? QStringLiteral("btnCancel") : button);
    pressed->setFocus();
    // Focusing the button puts its hint on the help bar.
    QCOMPARE(standIn().HelpBarCaption(), hint);
    QWidget other;
    if (button.isEmpty()) {
        other.show();
        QApplication::setActiveWindow(&other);
    } else {
        QTest::keyClick(pressed, Qt::Key_Return);
    }
    // Polled because closing on activation of another window goes through the event loop.
    QTRY_VERIFY(!Forms::IsLoaded(form));
    QTRY_COMPARE(standIn().HelpBarCaption(), QString());
    // Only View and Print run a report; Cancel, or leaving for another window, runs none.
    const bool ran = button == QLatin1String("btnView") || button == QLatin1String("btnPrint");
    QCOMPARE(w.reports.caught.size(), qsizetype(ran ? 1 : 0));
    QCOMPARE(w.script.mismatches(), QString());
}

// The option lists of the report dialogs: a choice's letter in either case, as typed, selects it
// and takes the focus; Enter moves on past the list's other choices.
void TestReportDialogs::optionListKeys_data()
{
    QTest::addColumn<QString>("item"); // of the Reports menu
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("before"); // the list's value
    QTest::addColumn<int>("key");
    // An empty text means the key's own letter, produced by QTest::keyClick from the key and
    // modifiers.
    QTest::addColumn<QString>("text"); // what the key types, when not its own letter
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("focusAfter");

    const int none = Qt::NoModifier;
    // Starts a basis-dialog row with its menu item and form, so each call appends only the
    // list-specific columns.
    const auto basis = [](const char* row) -> QTestData& {
        return QTest::newRow(row) << "mnuBasisAnalysis"
                                  << "dlgBasisReportOpt";
    };
    // For example, s moves Report On from 0 to 2, and focus goes to its third choice.
    basis("Report On: s") << "CSoptReportOn" << 0 << int(Qt::Key_S) << QString() << none << 2
                          << "CSoptReportOn:2";
    basis("Report On: Shift+P") << "CSoptReportOn" << 0 << int(Qt::Key_P) << QString()
                                << int(Qt::ShiftModifier) << 1 << "CSoptReportOn:1";
    // The explicit text "T" with no modifier stands for a capital typed without Shift.
    basis("Report On: T with Caps Lock")
        << "CSoptReportOn" << 2 << int(Qt::Key_T) << QStringLiteral("T") << none << 0 << "CSoptReportOn:0";
    basis("Report Type: d") << "CSoptReportType" << 0 << int(Qt::Key_D) << QString() << none << 1
                            << "CSoptReportType:1";
    basis("Report Type: Shift+S") << "CSoptReportType" << 1 << int(Qt::Key_S) << QString()
                                  << int(Qt::ShiftModifier) << 0 << "CSoptReportType:0";
    // Summary's underlined letter chooses it as well as its S.
    basis("Report Type: u") << "CSoptReportType" << 1 << int(Qt::Key_U) << QString() << none << 0
                            << "CSoptReportType:0";
    QTest::newRow("Schedule D, Report Type: u")
        << "mnuScheduleD"
        << "dlgSchedDOpt"
        << "CSoptReportType" << 1 << int(Qt::Key_U) << QString() << none << 0 << "CSoptReportType:0";
    // These lists go by what is typed.
    basis("Report On: the S key of another layout")
        << "CSoptReportOn" << 0 << int(Qt::Key_S) << QStringLiteral("\u044B") << none << 0
        << "CSoptReportOn:0";
    // D names no Report On choice: value and focus stay on choice 1.
    basis("Report On: a letter of no choice")
        << "CSoptReportOn" << 1 << int(Qt::Key_D) << QString() << none << 1 << "CSoptReportOn:1";
    // With Ctrl held the letter chooses nothing.
    basis("Report On: Ctrl+S") << "CSoptReportOn" << 0 << int(Qt::Key_S) << QString()
                               << int(Qt::ControlModifier) << 0 << "CSoptReportOn:0";
    // Enter keeps the value and moves focus past Report On's other choices to Report Type's first
    // choice.
    basis("Report On: Enter") << "CSoptReportOn" << 1 << int(Qt::Key_Return) << QString() << none << 1
                              << "CSoptReportType:0";
    basis("Report On: keypad Enter") << "CSoptReportOn" << 2 << int(Qt::Key_Enter) << QString()
                                     << int(Qt::KeypadModifier) << 2 << "CSoptReportType:0";
    // From the last list, Enter moves focus to the year end box.
    basis("Report Type: Enter") << "CSoptReportType" << 1 << int(Qt::Key_Return) << QString() << none << 1
                                << "dtYearEnd";
    QTest::newRow("Taxpayer Listing: the letter of Taxpayer Code")
        << "mnuTaxPayerReport"
        << "dlgClientReportOpt"
        << "CSoptSortBy" << 0 << int(Qt::Key_C) << QString() << none << 2 << "CSoptSortBy:2";
    // In the security dialog, Enter moves from the ListFrom list to the SortBy list's first
    // choice.
    QTest::newRow("Security Listing: Enter")
        << "mnuSecListing"
        << "dlgSecReportOpt"
        << "CSoptListFrom" << 0 << int(Qt::Key_Return) << QString() << none << 0 << "CSoptSortBy:0";
}

void TestReportDialogs::optionListKeys()
{
    QFETCH(QString, item);
    QFETCH(QString, form);
    QFETCH(QString, list);
    QFETCH(int, before);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(int, after);
    QFETCH(QString, focusAfter);

    ReportWorld w;
    giClientOrder = 0;
    giSecOrder = 0;
    QWidget* dialog = openFromMenu(qPrintable(item), qPrintable(form));
    auto* options = Gui::control<QWidget>(dialog, list);
    // The starting value is set directly through Value. The radio button at that index is then
    // focused, and value() would give nullptr for an index beyond the choices.
    options->setProperty("Value", before);
    QWidget* start = options->findChildren<QRadioButton*>().value(before);
    start->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);

    // Rows with text use sendKeyEvent so the typed text can differ from what the key code and
    // modifiers would give.
    if (text.isEmpty()) {
        QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    } else {
        QTest::sendKeyEvent(QTest::Click, start, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(options->property("Value").toInt(), after);
    QCOMPARE(QApplication::focusWidget(), controlOrChoice(dialog, focusAfter));
    // Keys in an option list only choose or move focus; no report runs.
    QVERIFY(w.reports.caught.isEmpty());
    QVERIFY(Forms::IsLoaded(form));
    // Nothing closed the dialog, so it is unloaded here and the next row opens a fresh one.
    Forms::Unload(form);
}

// A preference that names no choice shows the first.
void TestReportDialogs::preferenceOutOfRangeShowsFirstChoice()
{
    ReportWorld w;
    // 7 is past the taxpayer sort list's choices and -1 is below the transaction scope's, so both
    // dialogs show choice 0.
    giClientOrder = 7;
    giXactScope = -1;
    QWidget* dialog = openFromMenu("mnuTaxPayerReport", "dlgClientReportOpt");
    QCOMPARE(valueOf(dialog, "CSoptSortBy"), 0);
    Forms::Unload(QStringLiteral("dlgClientReportOpt"));
    dialog = openFromMenu("mnuTransListing", "dlgTransListing");
    QCOMPARE(valueOf(dialog, "CSoptSelect"), 0);
    // The value is set to 2 first, so reading 0 after 5 proves an out-of-range value resets to the
    // first choice rather than keeping the previous one.
    Gui::control<QWidget>(dialog, "CSoptSelect")->setProperty("Value", 2);
    Gui::control<QWidget>(dialog, "CSoptSelect")->setProperty("Value", 5);
    QCOMPARE(valueOf(dialog, "CSoptSelect"), 0);
    Forms::Unload(QStringLiteral("dlgTransListing"));
}

void TestReportDialogs::taxReportAccessKeys_data()
{
    QTest::addColumn<QString>("item"); // of the Reports menu
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("key"); // with Alt
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("value"); // chosen by the key

    for (const auto& [item, form] : { std::pair { "mnuBasisAnalysis", "dlgBasisReportOpt" },
                                      std::pair { "mnuScheduleD", "dlgSchedDOpt" } }) {
        // The lambda captures item and form by reference and is used only inside this loop
        // iteration, while they are valid. Row names look like "dlgBasisReportOpt: Alt+T".
        const auto row = [&](const char* key) -> QTestData& {
            return QTest::addRow("%s: Alt+%s", form, key) << item << form;
        };
        // With Alt, S belongs to Report On, so Summary is reached with U; the non-Alt rows accept
        // S for Summary too.
        row("T") << int(Qt::Key_T) << "CSoptReportOn" << 0;
        row("P") << int(Qt::Key_P) << "CSoptReportOn" << 1;
        row("S") << int(Qt::Key_S) << "CSoptReportOn" << 2;
        row("U") << int(Qt::Key_U) << "CSoptReportType" << 0;
        row("D") << int(Qt::Key_D) << "CSoptReportType" << 1;
    }
}

// In the tax reports' dialogs no two controls share an access key, and Alt with a choice's
// underlined letter chooses it from anywhere in the dialog, leaving the other list as it was.
void TestReportDialogs::taxReportAccessKeys()
{
    QFETCH(QString, item);
    QFETCH(QString, form);
    QFETCH(int, key);
    QFETCH(QString, list);
    QFETCH(int, value);

    ReportWorld w;
    QWidget* dialog = openFromMenu(qPrintable(item), qPrintable(form));
    // Collects each mnemonic as a key sequence string, such as "Alt+P" for "&Print". Texts without
    // an access key give an empty string, which is removed below.
    QStringList keys;
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        keys << QKeySequence::mnemonic(b->text()).toString();
    }
    for (const QGroupBox* g : dialog->findChildren<QGroupBox*>()) {
        keys << QKeySequence::mnemonic(g->title()).toString();
    }
    for (const QLabel* l : dialog->findChildren<QLabel*>()) {
        // A label's access key only acts when it has a buddy, so labels without one are left out.
        if (l->buddy()) {
            keys << QKeySequence::mnemonic(l->text()).toString();
        }
    }
    keys.removeAll(QString());
    QStringList shared;
    // Each repeated key is listed once. For example, "&Print" and "&Portfolio" both give "Alt+P",
    // so shared becomes ["Alt+P"].
    for (const QString& k : keys) {
        if (keys.count(k) > 1 && !shared.contains(k)) {
            shared << k;
        }
    }
    QCOMPARE(shared, QStringList());

    auto* options = Gui::control<QWidget>(dialog, list);
    QWidget* other
        = Gui::control<QWidget>(dialog,
                                list == QLatin1String("CSoptReportOn") ? QStringLiteral("CSoptReportType")
                                                                       : QStringLiteral("CSoptReportOn"));
    // The list starts on a choice other than the target (1 when the target is 0, else 0), so the
    // key must change it. The other list is set to 1 to show it stays.
    options->setProperty("Value", value == 0 ? 1 : 0);
    other->setProperty("Value", 1);
    // Focus starts in the year end box, outside both lists, to prove the key works from anywhere
    // in the dialog.
    Gui::control<QWidget>(dialog, "dtYearEnd")->setFocus(Qt::OtherFocusReason);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(options->property("Value").toInt(), value);
    // The chosen radio button also takes the focus.
    QCOMPARE(QApplication::focusWidget(), options->findChildren<QRadioButton*>().value(value));
    QCOMPARE(other->property("Value").toInt(), 1);
    QVERIFY(w.reports.caught.isEmpty());
    Forms::Unload(form);
}

void TestReportDialogs::optionWindowsBelongToTheMainWindow_data()
{
    QTest::addColumn<QString>("item"); // of the Reports menu
    QTest::addColumn<QString>("form");
    QTest::newRow("taxpayer listing") << "mnuTaxPayerReport"
                                      << "dlgClientReportOpt";
    QTest::newRow("security listing") << "mnuSecListing"
                                      << "dlgSecReportOpt";
    QTest::newRow("transaction listing") << "mnuTransListing"
                                         << "dlgTransListing";
    QTest::newRow("basis analysis") << "mnuBasisAnalysis"
                                    << "dlgBasisReportOpt";
    QTest::newRow("schedule D") << "mnuScheduleD"
                                << "dlgSchedDOpt";
}

// An option window opened from the main window's menu belongs to the main window, so that a window
// manager keeps it above the main window while the user works there; it stays a window of its own,
// goes when the main window goes, and stays through the taxpayer's closing as before.
void TestReportDialogs::optionWindowsBelongToTheMainWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, form);
    // The destructor body runs before the members are destroyed, so the main-window pointer is
    // cleared before files destroys the FrmMain. The factory registers the security forms,
    // installs a real FrmMain as the main window and hands ownership to SecFiles.
    struct RealMainWindow
    {
        ~RealMainWindow() { setMainWindow(nullptr); }
        SecFiles files { [] {
            registerSecurityForms();
            auto window = std::make_unique<FrmMain>();
            setMainWindow(window.get());
            return window;
        } };
        // The cast holds because the factory stored a FrmMain in files.window.
        FrmMain* window() const { return static_cast<FrmMain*>(files.window.get()); }
    } world;
    FrmMain* main = world.window();
    // Called before the action's enabled state is checked below.
    main->refreshCommands();
    world.files.openPortfolio(QStringLiteral("Growth"));
    main->show();
    // Waits until the main window is exposed, so it has a native window handle for the dialog's
    // transient parent.
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // The action is found by its object name, which is the menu item's name.
    auto* action = main->findChild<QAction*>(item);
    QVERIFY(action && action->isEnabled());
    action->trigger();
    QVERIFY(Forms::IsLoaded(form));
    auto* dialog = qobject_cast<QWidget*>(Forms::Load(form));
    QVERIFY(dialog->isVisible() && dialog->isWindow());
    // The main window is the parent widget, yet isWindow holds: the dialog is a child with window
    // flags, not embedded in the main window.
    QCOMPARE(dialog->parentWidget(), main);
    QVERIFY(dialog->windowHandle());
    // The transient parent is set on the QWindow handles, which is the level a window manager
    // works with.
    QCOMPARE(dialog->windowHandle()->transientParent(), main->windowHandle());
    QVERIFY(!dialog->isModal());
    // Its caption is its window title, as for a window of no owner.
    QCOMPARE(Forms::Caption(dialog), dialog->windowTitle());
    // A second choice of the item brings the same window to the front.
    action->trigger();
    QCOMPARE(Forms::Load(form), dialog);

    // Closing the taxpayer leaves the dialog loaded.
    State(CLIENTCLOSED);
    QVERIFY(Forms::IsLoaded(form));
    // A QPointer becomes null when its widget is deleted, so the check after the reset shows the
    // dialog was deleted with its parent.
    const QPointer<QWidget> watched(dialog);
    // The main-window pointer is cleared before the window is destroyed; the struct's destructor
    // clears it once more at scope end.
    setMainWindow(nullptr);
    world.files.window.reset();
    QVERIFY(!watched);
    QVERIFY(!Forms::IsLoaded(form));
}

// QTEST_MAIN supplies main, which creates the application object and runs the slots. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReportDialogs)
#include "test_reportdialogs.moc"
