#include "core/dlgnewmodclientform.h"
#include "core/maintenance/dlgbackuprestoreform.h"
#include "core/maintenance/dlgcompressrepairform.h"
#include "core/maintenance/dlgcr_reportform.h"
#include "core/maintenance/dlgdelbackupsform.h"
#include "core/shell/coreforms.h"
#include "core/shell/dlgchkfilesform.h"
#include "core/shell/dlgfilelocform.h"
#include "core/shell/frmsplash2form.h"
#include "mainwin/dlgaboutform.h"
#include "mainwin/dlgaddmodsecform.h"
#include "mainwin/dlgnewmodportform.h"
#include "mainwin/dlgopenclientform.h"
#include "mainwin/dlgopendelportform.h"
#include "mainwin/dlgsecsymbolform.h"
#include "mainwin/registermainwindow.h"
#include "platform/ui/forms.h"
#include "support/testsupport.h"

#include <QTest>

#include <span>

using Contract = std::span<const Forms::ControlName>;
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
    void cleanup() { Forms::UnloadAll(); }
    void formsKeepTheirContracts_data();
    void formsKeepTheirContracts();
};

void TestFormContracts::formsKeepTheirContracts_data()
{
    QTest::addColumn<Contract>("controls");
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
    const QStringList problems = Forms::ContractProblems(controls);
    QCOMPARE(problems, QStringList());
    QCOMPARE(Forms::Load(controls.front().form)->objectName(), QLatin1String(QTest::currentDataTag()));
}

QTEST_MAIN(TestFormContracts)
#include "test_formcontracts.moc"
