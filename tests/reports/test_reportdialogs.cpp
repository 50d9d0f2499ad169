#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/maincommands.h"
#include "platform/ui/forms.h"
#include "reports/dlgclientreportoptform.h"
#include "reports/dlgsecreportoptform.h"
#include "reports/dlgtranslistingform.h"
#include "reports/registerreports.h"
#include "reportworld.h"
#include "support/fakemainwindow.h"
#include "support/gui.h"
#include "support/taxpayerfiles.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

FakeMainWindow& standIn()
{
    return static_cast<FakeMainWindow&>(frmMain());
}

// Chooses the menu item and gives back the dialog it shows.
QWidget* openFromMenu(const char* item, const char* form)
{
    const MainCommands::Handler* handler = MainCommands::Find(QLatin1String(item));
    if (!handler) {
        qFatal("%s is not connected", item);
    }
    (*handler)();
    auto* dialog = qobject_cast<QWidget*>(Forms::Load(QLatin1String(form)));
    Gui::activate(dialog);
    return dialog;
}

int valueOf(QWidget* dialog, const char* list)
{
    return Gui::control<QWidget>(dialog, list)->property("Value").toInt();
}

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

} // namespace

class TestReportDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerReportForms(); }
    void init() { failOnQtWarnings(); }
    void taxpayerListingOptions();
    void securityListingOptions();
    void transactionListingOptions();
    void closesWhenAnotherWindowIsActivated();
};

void TestReportDialogs::taxpayerListingOptions()
{
    ReportWorld w;
    TaxpayerFiles::addCentralRow(QStringLiteral("SMITH"), QStringLiteral("John Smith"),
                                 QStringLiteral("Smith, John"), QStringLiteral("SMIT0101.mdb"));
    giClientOrder = 2;
    QWidget* dialog = openFromMenu("mnuTaxPayerReport", "dlgClientReportOpt");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Taxpayer Listing Options"));
    QCOMPARE(Forms::ContractProblems(dlgClientReportOptForm::controls), QStringList());
    QVERIFY(!dialog->isModal());
    QCOMPARE(valueOf(dialog, "CSoptSortBy"), 2);
    key(dialog, "CSoptSortBy", Qt::Key_S);
    QCOMPARE(valueOf(dialog, "CSoptSortBy"), 1);
    // Enter moves on, as Tab does, and runs nothing.
    key(dialog, "CSoptSortBy", Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), Gui::control<QWidget>(dialog, "btnView"));
    QCOMPARE(standIn().helpBar.last(), QStringLiteral("Click here to view the Report"));
    QVERIFY(w.reports.caught.isEmpty());
    key(dialog, "CSoptSortBy", Qt::Key_T);
    QTest::mouseClick(Gui::control<QPushButton>(dialog, "btnPrint"), Qt::LeftButton);
    QCOMPARE(giClientOrder, 0);
    QCOMPARE(w.reports.caught.size(), 1);
    QVERIFY(w.reports.caught.first().printed);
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
    QCOMPARE(valueOf(dialog, "CSoptListFrom"), 0);
    QCOMPARE(valueOf(dialog, "CSoptSortBy"), 1);
    key(dialog, "CSoptListFrom", Qt::Key_P);
    key(dialog, "CSoptSortBy", Qt::Key_N);
    // A portfolio scope without an open portfolio is refused; the dialog stays, the order is kept.
    w.script.expectMsgBoxContaining(QStringLiteral("No Portfolio open"), QStringLiteral("Either select"),
                                    vbOKOnly + vbInformation, vbOK);
    QTest::mouseClick(Gui::control<QPushButton>(dialog, "btnView"), Qt::LeftButton);
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(giSecOrder, 0);
    QVERIFY(Forms::IsLoaded(QStringLiteral("dlgSecReportOpt")));
    QVERIFY(w.reports.caught.isEmpty());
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
    QTest::keyClicks(end, QStringLiteral("12312005"));
    w.script.expectMsgBoxContaining(QStringLiteral("Please Correct!"),
                                    QStringLiteral("The Ending Date must be after"), vbOKOnly + vbInformation,
                                    vbOK);
    QTest::keyClick(end, Qt::Key_Tab);
    QCOMPARE(w.script.mismatches(), QString());
    end->setFocus();
    end->selectAll();
    QTest::keyClicks(end, QStringLiteral("12312006"));
    key(dialog, "CSoptSelect", Qt::Key_T);
    QTest::mouseClick(Gui::control<QPushButton>(dialog, "btnView"), Qt::LeftButton);
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(giXactScope, 0);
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
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgTransListing")));
}

void TestReportDialogs::closesWhenAnotherWindowIsActivated()
{
    ReportWorld w;
    QWidget other;
    other.setWindowTitle(QStringLiteral("another window of the program"));
    other.show();
    for (const auto& [item, form] : { std::pair { "mnuTaxPayerReport", "dlgClientReportOpt" },
                                      std::pair { "mnuSecListing", "dlgSecReportOpt" },
                                      std::pair { "mnuTransListing", "dlgTransListing" } }) {
        openFromMenu(item, form);
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(!Forms::IsLoaded(QLatin1String(form)));
    }
}

QTEST_MAIN(TestReportDialogs)
#include "test_reportdialogs.moc"
