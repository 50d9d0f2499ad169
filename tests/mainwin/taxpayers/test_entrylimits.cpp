// The taxpayer and portfolio boxes refuse what the files would refuse, so that a long name is a typing
// limit and not an error that ends the program.

#include "core/datafiles/db_clnt.h"
#include "core/shell/coreforms.h"
#include "core/shell/lq1.h"
#include "mainwin/registermainwindow.h"
#include "platform/ui/forms.h"
#include "taxpayerfixture.h"

#include <QLineEdit>
#include <QTest>

using namespace Gui;

// Each data row names a form, one of its line edits, and the table and field whose defined size
// that edit must hold to.
class TestEntryLimits : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any row, so the registrations are in place when rows load forms by name.
    void initTestCase()
    {
        registerCoreForms();
        registerMainWindow();
    }
    void init() { failOnQtWarnings(); }
    void boxesTakeWhatTheFilesHold_data();
    void boxesTakeWhatTheFilesHold();
};

void TestEntryLimits::boxesTakeWhatTheFilesHold_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("stored"); // characters the box adds when the value is stored
    QTest::newRow("taxpayer name") << "dlgNewModClient"
                                   << "txtClientName"
                                   << "Client"
                                   << "Client Name" << 0;
    QTest::newRow("sort name") << "dlgNewModClient"
                               << "txtSortName"
                               << "Client"
                               << "Sort Name" << 0;
    QTest::newRow("taxpayer code") << "dlgNewModClient"
                                   << "txtClientCode"
                                   << "Client"
                                   << "Client Code" << 0;
    // A stored value of 1 means the box takes one character fewer than the field's size: for a
    // field of 30, 29 characters stay in the box.
    QTest::newRow("taxpayer optional line") << "dlgNewModClient"
                                            << "txtOptLine"
                                            << "Client"
                                            << "2nd Line" << 1;
    QTest::newRow("portfolio name") << "dlgNewModPort"
                                    << "txtPortName"
                                    << "Portfolio"
                                    << "Port Name" << 0;
    QTest::newRow("portfolio optional line") << "dlgNewModPort"
                                             << "txt2ndLine"
                                             << "Portfolio"
                                             << "2nd Line" << 1;
}

void TestEntryLimits::boxesTakeWhatTheFilesHold()
{
    QFETCH(QString, form);
    QFETCH(QString, box);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(int, stored);
    // The fixture lives for the whole row; adding the taxpayer and opening its file come after it.
    TaxpayerWorld w;
    TaxpayerWorld::addTaxpayer(QStringLiteral("LIM1"), QStringLiteral("Lim Its"), QStringLiteral("lim.mdb"));
    QVERIFY(OpenClientFile(QStringLiteral("lim.mdb")));
    // The limit is read from the file's own field definition, so the test follows any change to
    // the field's size.
    const int size = gdbClient.FieldDefOf(table, field).size;
    // Keeps the expected length positive: with a stored value of 1, a size of 1 would expect an
    // empty box.
    QVERIFY(size > 1);

    auto* edit = Forms::Load(form)->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    edit->setFocus();
    // Five characters more than the field holds are typed. For a size of 50 and a stored value of
    // 0, 55 are typed and 50 must remain; a box without a limit would keep all 55 and fail.
    QTest::keyClicks(edit, QString(size + 5, QLatin1Char('W')));
    QCOMPARE(edit->text().size(), size - stored);
    // Unloads and closes, so the next row loads the form and opens lim.mdb afresh.
    Forms::UnloadAll();
    CloseClientFile();
}

QTEST_MAIN(TestEntryLimits)
#include "test_entrylimits.moc"
