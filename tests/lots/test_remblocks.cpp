#include "lots/dlgremblocks.h"
#include "lots/remblocks.h"
#include "lotsworld.h"
#include "platform/ui/forms.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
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
    // Printed in a fixed-pitch font, the three values start at one place.
    const QFont font = RemovedBlocksFont();
    QVERIFY(QFontInfo(font).fixedPitch());
    const QFontMetricsF metrics(font);
    const double taxpayer = metrics.horizontalAdvance(QStringLiteral("Taxpayer Name: "));
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Portfolio:     ")), taxpayer);
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Security:      ")), taxpayer);
}

// Print goes through the print dialog, where a file is a printer: it works without one, and as
// often as the user presses it; the dialog stays open meanwhile. Cancel prints nothing.
void TestRemBlocks::printToAFile()
{
    LotsWorld w;
    w.show(QStringLiteral("ALPH"));
    QTemporaryDir out;
    gsRemovedBlocks = QStringList { QStringLiteral("03/15/2004-1"), QStringLiteral("04/01/2004-2") };
    QList<MousePointer> pointers; // while the print dialog is up
    const auto printTo = [&](const QString& name) {
        w.script.expectModal(QStringLiteral("dlgPrint"), [&, name](QObject* dialog) {
            pointers << w.script.mousePointer();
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
        w.script.expectModal(QStringLiteral("dlgPrint"), [&](QObject*) {
            pointers << w.script.mousePointer();
            return int(QDialog::Rejected);
        });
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
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.contains("DejaVuSansMono"));
    }
    // The hourglass shows while the list prints, never over the dialog.
    QCOMPARE(pointers.size(), 3);
    QCOMPARE(pointers.count(MousePointer::Default), 3);
    QVERIFY(w.script.pointerChanges().contains(MousePointer::Hourglass));
    QVERIFY(w.script.mousePointer() == MousePointer::Default);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgRemBlocks")));
    QCOMPARE(w.script.mismatches(), QString());
}

QTEST_MAIN(TestRemBlocks)
#include "test_remblocks.moc"
