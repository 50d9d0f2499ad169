#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// A report laid out into pages: what each page shows and where, in layout units of 1/720 inch
// from the top left corner of the sheet. It holds no data file and paints onto any device.
namespace report {

struct PageItem
{
    QRectF rect;
    QString text;
    int font = -1; // -1: a filled rectangle, as rules are drawn
    int flags = 0; // Qt alignment and text flags
};

struct Page
{
    std::vector<PageItem> items;
};

class ReportDocument
{
public:
    QString title;
    QSizeF pageSize;
    std::vector<QFont> fonts;
    std::vector<Page> pages;
    // False for the first pages of a long report, shown while the rest is laid out; their page
    // count reads "..." until then.
    bool complete = true;

    int pageCount() const { return int(pages.size()); }
    // Where an item's text stands as it is painted: inside its rect, aligned as its flags say.
    // A rule's box is its rect.
    QRectF textBox(const PageItem& item) const;
    // Paints one page; the painter's coordinates must be layout units (see scaleFor).
    void paintPage(QPainter& painter, int index) const;
    // The scale that takes layout units to a device of the given resolution.
    static double scaleFor(double dotsPerInch);
    // Prints every page from first to last onto a printer or PDF writer, scaled down when the
    // device's sheet is smaller than the report's. False when the device could not be written to.
    bool print(QPagedPaintDevice& device, int fromPage = 1, int toPage = 0) const;
    // Writes the pages to a PDF file; the file is replaced only once it is complete.
    bool writePdf(const QString& path, QString* error = nullptr) const;
};

using DocumentPtr = std::shared_ptr<const ReportDocument>;
// Lays the whole report out; callable from any thread. Raises ReportFileError as the layout does.
using Completion = std::function<DocumentPtr()>;

} // namespace report
