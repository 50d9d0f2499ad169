#pragma once

#include "platform/report/expression.h"
#include "platform/report/reportformat.h"

#include <QHash>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

// A report definition as read from its file: the page, the tables it reads, and its bands and
// sections. Lengths are in layout units of 1/720 inch. The format is described in README.md.
namespace report {

inline constexpr double UnitsPerInch = 720.0;
inline constexpr double UnitsPerPoint = UnitsPerInch / 72.0;

// The error number of a report definition that cannot be opened: missing, unreadable or faulty.
inline constexpr int ReportFileError = 20504;
// A definition that is there but faulty (a wrong word, a bound passed, a value it cannot show) is
// damaged, not missing.
[[noreturn]] void throwDamaged(const QString& text);
// The same, for a fault at a line of the definition file.
[[noreturn]] void throwDamagedAt(const QString& fileName, int line, const QString& message);

// What a definition may ask for, far beyond any real report: a definition over a bound is refused
// as damaged, in moments, before it exhausts the stack, the memory or the user's patience.
inline constexpr qint64 MaxDefinitionBytes = 1'000'000; // the file's size
inline constexpr int MaxTextLength = 10'000; // a "text" written in it, in characters
inline constexpr int MaxTables = 50;
inline constexpr int MaxSections = 100; // in all, nested or not
inline constexpr int MaxSectionDepth = 16;
// The rows a layout may go through, counted over every pass of every section.
inline constexpr long long MaxLayoutRows = 1'000'000;
// The bands, cells and rules a layout may take up, printed or not.
inline constexpr long long MaxLayoutItems = 4'000'000;

struct Cell
{
    double left = 0;
    double width = 0;
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    bool italic = false;
    double size = 0; // points; 0 for the report's font size
    Format format = Format::Text;
    bool blankZero = false;
    bool wrap = true; // text too long for its cell goes on to more lines
    int row = 0; // a band's cells stand in rows, each below the cells of earlier rows above it
    mutable int font = -1; // the laid-out document's font, once known
    ExprPtr value;
    ExprPtr when;
    int line = 0;
};

struct Rule
{
    double left = 0;
    double width = 0;
    bool atTop = false;
    bool isDouble = false;
    double weight = UnitsPerPoint * 0.5;
    ExprPtr when;
    int line = 0;
};

enum class BandKind
{
    PageHeader,
    PageFooter,
    ReportHeader,
    ReportFooter,
    Header,
    Footer,
    Detail,
    Empty,
};

struct Band
{
    BandKind kind = BandKind::Detail;
    bool repeat = false; // printed again, continued, at the top of each page its rows run on to
    bool keep = false; // kept on one page with the band that follows it
    bool pageBefore = false;
    double spaceBefore = 0;
    double spaceAfter = 0;
    double minHeight = 0;
    ExprPtr when;
    std::vector<Cell> cells;
    std::vector<Rule> rules;
    int line = 0;
};
using BandPtr = std::unique_ptr<Band>;

struct SortKey
{
    ExprPtr expr;
    bool descending = false;
};

struct Group
{
    SortKey key;
    bool keepTogether = false; // each group starts on a new page rather than be split, where it fits one
    BandPtr header;
    BandPtr footer;
};

// The rows of a section are those of its table whose field equals the value in the enclosing rows.
struct Link
{
    QString field;
    int column = -1;
    ExprPtr parentValue;
};

struct Section
{
    QString alias;
    int table = -1;
    std::vector<Link> links;
    ExprPtr where;
    std::vector<SortKey> sort;
    std::vector<Group> groups;
    BandPtr header;
    BandPtr detail;
    BandPtr footer;
    BandPtr empty;
    std::vector<std::unique_ptr<Section>> children;
    int line = 0;
};

struct TableDecl
{
    QString alias;
    QString name;
};

struct ReportDefinition
{
    QString fileName;
    QString title;
    QSizeF pageSize { 8.5 * UnitsPerInch, 11 * UnitsPerInch };
    QMarginsF margins { 0.5 * UnitsPerInch, 0.5 * UnitsPerInch, 0.5 * UnitsPerInch, 0.5 * UnitsPerInch };
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9; // points
    std::vector<TableDecl> tables;
    BandPtr pageHeader;
    BandPtr pageFooter;
    BandPtr reportHeader;
    BandPtr reportFooter;
    std::vector<std::unique_ptr<Section>> sections;

    double printableWidth() const { return pageSize.width() - margins.left() - margins.right(); }
    int tableIndex(const QString& alias) const;
    bool isEmpty() const;
};

// Reads a definition. A fault raises ReportFileError with the file's name and the line.
std::unique_ptr<ReportDefinition> parseDefinition(const QString& text, const QString& fileName);
std::unique_ptr<ReportDefinition> loadDefinition(const QString& path);
// The text of a definition file, checked to be text; ReportFileError when it cannot be read.
QString readDefinitionText(const QString& path);

} // namespace report
