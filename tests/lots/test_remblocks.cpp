#include "lots/dlgremblocks.h"
#include "lots/remblocks.h"
#include "lotsworld.h"
#include "platform/ui/forms.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QStandardPaths>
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
    QStringList helpBars; // likewise
    QStringList offered; // the file, the sheet and its margins the dialog opens with
    const auto printTo = [&](const QString& name) {
        w.script.expectModal(QStringLiteral("dlgPrint"), [&, name](QObject* dialog) {
            pointers << w.script.mousePointer();
            helpBars << w.helpBar();
            QPrinter* printer = static_cast<QPrintDialog*>(dialog)->printer();
            const QPageLayout sheet = printer->pageLayout();
            offered << printer->outputFileName() << sheet.pageSize().name()
                    << QString::number(sheet.orientation() == QPageLayout::Portrait)
                    << QString::number(printer->fullPage())
                    << QStringLiteral("%1 %2 %3 %4")
                           .arg(sheet.margins(QPageLayout::Inch).left())
                           .arg(sheet.margins(QPageLayout::Inch).top())
                           .arg(sheet.margins(QPageLayout::Inch).right())
                           .arg(sheet.margins(QPageLayout::Inch).bottom());
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out.filePath(name));
            return int(QDialog::Accepted);
        });
    };
    QStringList shown;
    QString hint;
    QStringList texts; // the help bar's, while the list prints
    w.expect("dlgRemBlocks", [&](QWidget* d) {
        shown
            = Forms::Property(d->findChild<QObject*>(QStringLiteral("SSdgRemBlocks")), "Rows").toStringList();
        printTo(QStringLiteral("first.pdf"));
        QSignalSpy spy(w.find<QObject>("pnlHelpBar"), SIGNAL(textChanged(QString)));
        LotsWorld::click(d, "btnPrint");
        for (const QList<QVariant>& signal : std::as_const(spy)) {
            texts << signal.value(0).toString();
        }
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
    // The printing's text shows while the list prints, never over the dialog, and goes when the
    // printing ends.
    QVERIFY2(texts.contains(QStringLiteral("Printing removed blocks")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(!helpBars.contains(QStringLiteral("Printing removed blocks")),
             qPrintable(helpBars.join(QLatin1Char('|'))));
    QCOMPARE(hint, QString());
    // Its own name in the documents folder, on US letter with the reports' margins.
    QCOMPARE(offered.mid(0, 5),
             (QStringList { QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                .filePath(QStringLiteral("Removed Blocks.pdf")),
                            QPageSize(QPageSize::Letter).name(), "1", "0", "0.6 0.6 0.6 0.6" }));
    for (const char* name : { "first.pdf", "second.pdf" }) {
        QFile pdf(out.filePath(QLatin1String(name)));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.contains("DejaVuSansMono"));
        QCOMPARE(pdfTitle(bytes), QStringLiteral("Removed Blocks"));
        // A letter sheet, in points.
        const qsizetype at = bytes.indexOf("/MediaBox [");
        QVERIFY(at >= 0);
        QList<double> box;
        for (const QByteArray& n :
             bytes.mid(at + 11, bytes.indexOf(']', at) - at - 11).simplified().split(' ')) {
            box << n.toDouble();
        }
        QCOMPARE(box, (QList<double> { 0, 0, 612, 792 }));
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
