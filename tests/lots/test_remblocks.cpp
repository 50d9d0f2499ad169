#include "lots/remblocks.h"
#include "lotsworld.h"
#include "platform/ui/forms.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

class TestRemBlocks : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void listing();
    void printToAFile();
};

// The three labels line up under the taxpayer, portfolio and security, each block indented.
void TestRemBlocks::listing()
{
    QCOMPARE(RemovedBlocksListing(QStringLiteral("John Smith"), QStringLiteral("Growth"),
                                  QStringLiteral("Alpha & Omega Fund"),
                                  { QStringLiteral("03/15/2004-1"), QStringLiteral("03/15/2004-10") }),
             (QStringList { "Listing of Blocks that have been removed", "Taxpayer Name: John Smith",
                            "Portfolio:     Growth", "Security:      Alpha & Omega Fund",
                            "Blocks:  ", "        03/15/2004-1", "        03/15/2004-10" }));
}

// Print goes through the print dialog, where a file is a printer: it works without one, and as
// often as the user presses it; the dialog stays open meanwhile. Cancel prints nothing.
void TestRemBlocks::printToAFile()
{
    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    QTemporaryDir out;
    gsRemovedBlocks = QStringList { QStringLiteral("03/15/2004-1"), QStringLiteral("04/01/2004-2") };
    const auto printTo = [&](const QString& name) {
        w.script.expectModal(QStringLiteral("dlgPrint"), [&, name](QObject* dialog) {
            QPrinter* printer = static_cast<QPrintDialog*>(dialog)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out.filePath(name));
            return int(QDialog::Accepted);
        });
    };
    QStringList shown;
    QString hint;
    w.expect("dlgRemBlocks", [&](QWidget* d) {
        shown
            = Forms::Property(d->findChild<QObject*>(QStringLiteral("SSdgRemBlocks")), "Rows").toStringList();
        printTo(QStringLiteral("first.pdf"));
        LotsWorld::click(d, "btnPrint");
        hint = w.helpBar();
        printTo(QStringLiteral("second.pdf"));
        LotsWorld::click(d, "btnPrint");
        w.script.expectModal(QStringLiteral("dlgPrint"), [](QObject*) { return int(QDialog::Rejected); });
        LotsWorld::click(d, "btnPrint");
        QVERIFY(d->isVisible());
        LotsWorld::click(d, "btnClose");
    });

    ShowRemovedBlocks();

    QCOMPARE(shown, gsRemovedBlocks);
    QCOMPARE(hint, QStringLiteral("Printing removed blocks"));
    for (const char* name : { "first.pdf", "second.pdf" }) {
        QFile pdf(out.filePath(QLatin1String(name)));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgRemBlocks")));
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestRemBlocks)
#include "test_remblocks.moc"
