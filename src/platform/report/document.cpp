/*
 * Paints a laid-out report onto paint devices. paintPage draws one page's items in layout units.
 * print opens a QPainter on a printer or PDF writer, scales layout units to the device's
 * resolution, shrinks the page to fit when needed, and paints a range of pages. writePdf sets a
 * QPdfWriter at 720 dpi over a QSaveFile, so the target file changes only when the whole write
 * succeeds. Items with a negative font index are filled black rectangles; the others are text in
 * the document's font of that index.
 */
#include "platform/report/document.h"

#include "platform/report/definition.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace report {

double ReportDocument::scaleFor(double dotsPerInch)
{
    // At 300 dpi this gives 300 / 720 ≈ 0.4167, so a 720-unit inch becomes 300 device pixels.
    return dotsPerInch / UnitsPerInch;
}

QRectF ReportDocument::textBox(const PageItem& item) const
{
    if (item.font < 0) {
        return item.rect;
    }
    // The rect the text occupies when laid out in item.rect with item.flags, which can differ from
    // item.rect itself.
    return QFontMetricsF(fonts[size_t(item.font)]).boundingRect(item.rect, item.flags, item.text);
}

void ReportDocument::paintPage(QPainter& painter, int index) const
{
    if (index < 0 || index >= pageCount()) {
        return;
    }
    // -2 matches no item's font, so the first text item always sets its font.
    int currentFont = -2;
    painter.setPen(Qt::black);
    for (const PageItem& item : pages[size_t(index)].items) {
        if (item.font < 0) {
            painter.fillRect(item.rect, Qt::black);
            continue;
        }
        // The font is set only when it changes between items, not once per item.
        if (item.font != currentFont) {
            painter.setFont(fonts[size_t(item.font)]);
            currentFont = item.font;
        }
        painter.drawText(item.rect, item.flags, item.text);
    }
}

bool ReportDocument::print(QPagedPaintDevice& device, int fromPage, int toPage) const
{
    if (pages.empty()) {
        return true;
    }
    // Pages are numbered from 1, and a toPage of 0 or less means through the last page. With 5
    // pages, print(d, 4, 2) clamps last to first and prints page 4 only.
    const int first = std::clamp(fromPage, 1, pageCount());
    const int last = toPage <= 0 ? pageCount() : std::clamp(toPage, first, pageCount());
    QPainter painter(&device);
    if (!painter.isActive()) {
        return false;
    }
    const double dpi = device.logicalDpiX();
    // fit is at most 1, so a report is shrunk but never enlarged, and the smaller axis ratio keeps
    // the aspect. A 12000-unit page at 600 dpi needs 10000 pixels; on a 6600-pixel-high sheet fit
    // is 0.66 on both axes.
    const double fit = std::min({ 1.0, device.width() / (pageSize.width() * scaleFor(dpi)),
                                  device.height() / (pageSize.height() * scaleFor(device.logicalDpiY())) });
    for (int page = first; page <= last; ++page) {
        // The painter starts on the first page, so only later pages need newPage.
        if (page > first) {
            device.newPage();
        }
        // save and restore stop the scale from compounding from one page to the next.
        painter.save();
        painter.scale(scaleFor(dpi) * fit, scaleFor(device.logicalDpiY()) * fit);
        paintPage(painter, page - 1);
        painter.restore();
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString& path, QString* error) const
{
    // QSaveFile writes to a temporary file and leaves any file already at path as it is until
    // commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    {
        // The writer lives only in this block, so it is gone before the file is committed.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Quillon"));
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(pageSize.width() / UnitsPerInch, pageSize.height() / UnitsPerInch),
                                  QPageSize::Inch),
                        QPageLayout::Portrait, QMarginsF()));
        // At 720 dpi one device unit is one layout unit, so scaleFor gives 1 here.
        writer.setResolution(int(UnitsPerInch));
        bool written = true;
        if (pages.empty()) {
            QPainter blank(&writer); // a report without pages still makes a readable file
        } else {
            written = print(writer);
        }
        if (!written) {
            if (error) {
                *error = QStringLiteral("The PDF could not be written.");
            }
            // Discards the partial output, so the file at path stays as it was.
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

} // namespace report
