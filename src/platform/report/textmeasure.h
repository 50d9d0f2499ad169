#pragma once

// The fonts a report's cells ask for, by style and size, and the widths of texts in them. Internal
// to the report layout.

#include "platform/report/definition.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <vector>

namespace report {

// A text broken into lines in a cell: the flags it is drawn with and its height.
struct Wrapped
{
    int flags = 0;
    double height = 0;
};

class TextMeasure
{
public:
    // The fonts made go into the document's list, shared by every page.
    TextMeasure(const ReportDefinition& def, std::vector<QFont>& fonts);

    // The cell's font: its own style and size, or the report's size.
    int fontIndex(const Cell& c);
    // The cell's font made small enough for one line of text to fit the width; never drawn over
    // the next cell.
    int shrunkFont(const Cell& c, int font, const QString& text, double width);
    // Texts repeat ("Buy", "Sell", a name on every page): each is measured once per font.
    double widthOf(int font, const QString& text);
    // A text too wide for its cell, broken into lines at its words, or anywhere when a word is longer
    // than the cell. Measured once per font and width, as widthOf measures.
    Wrapped wrapped(int font, double width, int flags, const QString& text);

    const QFontMetricsF& metrics(int font) const { return m_metrics[size_t(font)]; }
    // The width of the font's widest glyph.
    double maxWidth(int font) const { return m_maxWidths[size_t(font)]; }

private:
    struct WrapKey
    {
        int font = 0;
        double width = 0;
        int flags = 0;
        QString text;
        bool operator==(const WrapKey&) const = default;
        friend size_t qHash(const WrapKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.font, key.width, key.flags, key.text);
        }
    };

    int fontIndex(bool bold, bool italic, int pixelSize);
    bool keep(const QString& text);

    const ReportDefinition& m_def;
    std::vector<QFont>& m_fonts;
    std::vector<QFontMetricsF> m_metrics;
    std::vector<double> m_maxWidths;
    std::vector<QHash<QString, double>> m_widths;
    QHash<WrapKey, Wrapped> m_wrapped;
    qsizetype m_measuredCharsKept = 0;
    QHash<QString, int> m_fontIndex;
};

} // namespace report
