/*
 * Checks every registered form against the list of controls its header declares, and checks that
 * each window's title fits. Each data row pairs a form name with that form's control span. The
 * test runs Forms::ContractProblems on the span, then loads the form named by the first entry and
 * requires its object name to equal the row's tag. titlesShowWhole registers the forms of every
 * part, shows each one in turn, and collects every title problem before failing once with the
 * whole list.
 */
#include "core/dialogkit.h"
#include "core/dlgnewmodclientform.h"
#include "core/maintenance/dlgbackuprestoreform.h"
#include "core/maintenance/dlgcompressrepairform.h"
#include "core/maintenance/dlgcr_reportform.h"
#include "core/maintenance/dlgdelbackupsform.h"
#include "core/shell/coreforms.h"
#include "core/shell/dlgchkfilesform.h"
#include "core/shell/dlgfilelocform.h"
#include "core/shell/frmsplash2form.h"
#include "layoutcheck.h"
#include "lots/lotsforms.h"
#include "mainwin/dlgaboutform.h"
#include "mainwin/dlgaddmodsecform.h"
#include "mainwin/dlgnewmodportform.h"
#include "mainwin/dlgopenclientform.h"
#include "mainwin/dlgopendelportform.h"
#include "mainwin/dlgsecsymbolform.h"
#include "mainwin/frmmain.h"
#include "mainwin/registermainwindow.h"
#include "platform/ui/forms.h"
#include "reports/registerreports.h"
#include "sales/salesforms.h"
#include "support/fakemainwindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QWidget>

#include <span>

using Contract = std::span<const Forms::ControlName>;
// Lets a span of control names travel through a QTest data column.
Q_DECLARE_METATYPE(Contract)

// Every form the program registers keeps the controls its header declares, with the properties
// their kinds take: a name misspelt on either side shows here, without driving the dialog.
class TestFormContracts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerCoreForms();
        registerMainWindow();
    }
    void init() { failOnQtWarnings(); }
    // Every form is unloaded after each row, so the next row loads its form fresh.
    void cleanup() { Forms::UnloadAll(); }
    void formsKeepTheirContracts_data();
    void formsKeepTheirContracts();
    void titlesShowWhole();
};

void TestFormContracts::formsKeepTheirContracts_data()
{
    QTest::addColumn<Contract>("controls");
    // Each row's tag must be the form's own name, since the test compares the loaded object's name
    // with it.
    QTest::newRow("dlgFileLoc") << Contract(dlgFileLocForm::controls);
    QTest::newRow("dlgChkFiles") << Contract(dlgChkFilesForm::controls);
    QTest::newRow("frmSplash2") << Contract(frmSplash2Form::controls);
    QTest::newRow("dlgCompressRepair") << Contract(dlgCompressRepairForm::controls);
    QTest::newRow("dlgCR_Report") << Contract(dlgCR_ReportForm::controls);
    QTest::newRow("dlgDelBackups") << Contract(dlgDelBackupsForm::controls);
    QTest::newRow("dlgBackupRestore") << Contract(dlgBackupRestoreForm::controls);
    QTest::newRow("dlgNewModClient") << Contract(dlgNewModClientForm::controls);
    QTest::newRow("dlgOpenClient") << Contract(dlgOpenClientForm::controls);
    QTest::newRow("dlgNewModPort") << Contract(dlgNewModPortForm::controls);
    QTest::newRow("dlgOpenDelPort") << Contract(dlgOpenDelPortForm::controls);
    QTest::newRow("dlgSecSymbol") << Contract(dlgSecSymbolForm::controls);
    QTest::newRow("dlgAddModSec") << Contract(dlgAddModSecForm::controls);
    QTest::newRow("dlgAbout") << Contract(dlgAboutForm::controls);
}

void TestFormContracts::formsKeepTheirContracts()
{
    QFETCH(Contract, controls);
    // An empty list means every declared control exists on the form with the properties its kind
    // takes.
    const QStringList problems = Forms::ContractProblems(controls);
    QCOMPARE(problems, QStringList());
    // The first entry's form names the form to load.
    QCOMPARE(Forms::Load(controls.front().form)->objectName(), QLatin1String(QTest::currentDataTag()));
}

// Every window of the program, as it is shown, is wide enough for its whole title beside the title
// bar's icon and buttons: each form of every part of the program, and the main window.
void TestFormContracts::titlesShowWhole()
{
    // The measurement is checked first: even an empty title needs at least four heights of the
    // bold title-bar font, so a titleBarWidth that measured nothing could not let every title
    // pass.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    QVERIFY(titleBarWidth(QString()) >= 4 * QFontMetrics(font).height());

    // Stands in as the main window while the forms load; setMainWindow(nullptr) clears it before
    // the real main window is built below.
    FakeMainWindow standIn;
    registerLotsForms();
    registerSalesForms();
    registerReportForms();
    QStringList forms = Forms::Registered();
    // Sorted so the problem list comes out in a stable order.
    forms.sort();
    // Confirms that the extra registrations above took effect.
    QVERIFY(forms.contains(QStringLiteral("dlgClientReportOpt"))
            && forms.contains(QStringLiteral("dlgSellShares")));
    QStringList problems;
    for (const QString& name : std::as_const(forms)) {
        auto* window = qobject_cast<QWidget*>(Forms::Load(name));
        QVERIFY2(window, qPrintable(name));
        // Titles are judged as shown, so each window is shown before it is measured.
        window->show();
        if (const QString problem = titleProblem(window); !problem.isEmpty()) {
            problems << problem;
        }
        window->hide();
        // Unloaded before the next one, so only one form is loaded at a time.
        Forms::Unload(name);
    }
    // A title given later, longer than the first, widens the window too.
    auto* options = qobject_cast<QWidget*>(Forms::Load(QStringLiteral("dlgClientReportOpt")));
    options->show();
    // A caption longer than the first is set after the window is shown.
    Forms::SetCaption(options,
                      QStringLiteral("Taxpayer Listing Options for the Whole Household of Taxpayers"));
    // QTRY retries while events run, since the widening may follow the caption change only after
    // event processing.
    QTRY_VERIFY2(titleProblem(options).isEmpty(), qPrintable(titleProblem(options)));
    Forms::Unload(QStringLiteral("dlgClientReportOpt"));

    setMainWindow(nullptr);
    FrmMain main;
    main.show();
    if (const QString problem = titleProblem(&main); !problem.isEmpty()) {
        problems << problem;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestFormContracts)
#include "test_formcontracts.moc"
