/*
 * Loads each lots dialog against the control list its header declares. It checks that Forms finds
 * no contract problems and that the loaded form's object name equals the row's tag. It also finds
 * every lots menu command in MainCommands.
 */
#include "lots/dlgadjustblockform.h"
#include "lots/dlgbuyreinvestform.h"
#include "lots/dlgmodifytransform.h"
#include "lots/dlgremblocksform.h"
#include "lots/dlgrollbackform.h"
#include "lots/dlgsplitdivform.h"
#include "lots/lotsforms.h"
#include "mainwin/maincommands.h"
#include "platform/ui/forms.h"
#include "support/testsupport.h"

#include <QTest>

#include <span>

using Contract = std::span<const Forms::ControlName>;
// Declared as a metatype so a span of control names can be a test column.
Q_DECLARE_METATYPE(Contract)

// Every lots dialog keeps the controls its header declares, and the main window's commands for
// them are connected.
class TestLotsForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerLotsForms(); }
    void init() { failOnQtWarnings(); }
    // Each test unloads every form so the next starts with none loaded.
    void cleanup() { Forms::UnloadAll(); }
    void formsKeepTheirContracts_data();
    void formsKeepTheirContracts();
    void commandsConnected();
};

void TestLotsForms::formsKeepTheirContracts_data()
{
    QTest::addColumn<Contract>("controls");
    QTest::newRow("dlgBuyReinvest") << Contract(dlgBuyReinvestForm::controls);
    QTest::newRow("dlgAdjustBlock") << Contract(dlgAdjustBlockForm::controls);
    QTest::newRow("dlgModifyTrans") << Contract(dlgModifyTransForm::controls);
    QTest::newRow("dlgSplitDiv") << Contract(dlgSplitDivForm::controls);
    QTest::newRow("dlgRollback") << Contract(dlgRollbackForm::controls);
    QTest::newRow("dlgRemBlocks") << Contract(dlgRemBlocksForm::controls);
}

void TestLotsForms::formsKeepTheirContracts()
{
    QFETCH(Contract, controls);
    const QStringList problems = Forms::ContractProblems(controls);
    QCOMPARE(problems, QStringList());
    // The row tags are the dialog names, so the form of the first control must load under that
    // object name.
    QCOMPARE(Forms::Load(controls.front().form)->objectName(), QLatin1String(QTest::currentDataTag()));
}

void TestLotsForms::commandsConnected()
{
    for (const char* item : { "mnuBuyShares", "mnuReinvest", "mnuAdjustBlock", "mnuStockSplit",
                              "mnuStockDividend", "mnuModEntSplit", "mnuModEntSDiv", "mnuModifyTrans",
                              "mnuDeleteTrans", "mnuDeleteBlock", "mnuRollback" }) {
        // The item name is the failure message, so a missing command is named.
        QVERIFY2(MainCommands::Find(QLatin1String(item)), item);
    }
}

QTEST_MAIN(TestLotsForms)
#include "test_lotsforms.moc"
