/*
 * Creates fonts on demand, keyed by bold, italic and pixel size. Each new QFont goes at the end of
 * the document's shared font list, with its metrics, widest glyph and width cache at the same
 * index in parallel vectors, so one font index is valid in all of them. widthOf and wrapped store
 * their measurements for reuse. keep sets one character budget across both stores.
 */
#include "platform/report/textmeasure.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// The measured texts kept, in characters: a few long texts repeat on every row; a report whose
// texts all differ must not keep a copy of each.
constexpr qsizetype MaxMeasuredCharsKept = 8'000'000;

} // namespace

TextMeasure::TextMeasure(const ReportDefinition& def, std::vector<QFont>& fonts)
    : m_def(def)
    , m_fonts(fonts)
{
}

int TextMeasure::fontIndex(const Cell& c)
{
    // A negative font means the cell has not been resolved yet. The result is stored in the cell,
    // so each cell is resolved only once.
    if (c.font < 0) {
        const double size = c.size > 0 ? c.size : m_def.fontSize;
        c.font = fontIndex(c.bold, c.italic, std::max(1, int(std::lround(size * UnitsPerPoint))));
    }
    return c.font;
}

int TextMeasure::fontIndex(bool bold, bool italic, int pixelSize)
{
    // Fonts are shared by every cell that asks for the same style and pixel size.
    const QString key = QStringLiteral("%1|%2|%3").arg(bold).arg(italic).arg(pixelSize);
    const auto it = m_fontIndex.constFind(key);
    if (it != m_fontIndex.constEnd()) {
        return it.value();
    }
    QFont font(m_def.fontFamily);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false); // figures line up in their columns
    m_fonts.push_back(font);
    m_metrics.emplace_back(font);
    const int index = int(m_fonts.size()) - 1;
    m_fontIndex.insert(key, index);
    m_maxWidths.push_back(m_metrics.back().maxWidth());
    m_widths.emplace_back();
    return index;
}

int TextMeasure::shrunkFont(const Cell& c, int font, const QString& text, double width)
{
    const int normal = m_fonts[size_t(font)].pixelSize();
    const double natural = widthOf(font, text);
    // The first guess scales the size in proportion: 20 pixels, a natural width of 300 and a room
    // of 240 give 16. The loop then steps down one pixel at a time while the text is still too
    // wide, stopping at 1. Each size tried becomes a cached font.
    int pixels = std::max(1, int(std::floor(normal * width / natural)));
    int smaller = fontIndex(c.bold, c.italic, pixels);
    while (pixels > 1 && widthOf(smaller, text) > width) {
        smaller = fontIndex(c.bold, c.italic, --pixels);
    }
    return smaller;
}

double TextMeasure::widthOf(int font, const QString& text)
{
    QHash<QString, double>& cache = m_widths[size_t(font)];
    const auto it = cache.constFind(text);
    if (it != cache.constEnd()) {
        return it.value();
    }
    const double width = m_metrics[size_t(font)].horizontalAdvance(text);
    // Each font's cache stops growing at 100,000 texts, or when the shared character budget runs
    // out; texts past either limit are measured afresh on each call.
    if (cache.size() < 100000 && keep(text)) {
        cache.insert(text, width);
    }
    return width;
}

Wrapped TextMeasure::wrapped(int font, double width, int flags, const QString& text)
{
    WrapKey key { font, width, flags, text };
    const auto it = m_wrapped.constFind(key);
    if (it != m_wrapped.constEnd()) {
        return it.value();
    }
    const QFontMetricsF& fm = m_metrics[size_t(font)];
    Wrapped w { flags | Qt::TextWordWrap, 0 };
    // The very tall rectangle leaves the height unconstrained. If word wrapping still comes out
    // wider than the cell, a single word is too long, so the text is measured again wrapping
    // anywhere.
    QRectF bounds = fm.boundingRect(QRectF(0, 0, width, 1e9), w.flags, text);
    if (bounds.width() > width) {
        w.flags = (w.flags & ~Qt::TextWordWrap) | Qt::TextWrapAnywhere;
        bounds = fm.boundingRect(QRectF(0, 0, width, 1e9), w.flags, text);
    }
    w.height = bounds.height();
    if (keep(text)) {
        m_wrapped.insert(std::move(key), w);
    }
    return w;
}

bool TextMeasure::keep(const QString& text)
{
    // Characters are counted only for texts that are stored; once the budget is full, no further
    // text is stored.
    if (m_measuredCharsKept + text.size() > MaxMeasuredCharsKept) {
        return false;
    }
    m_measuredCharsKept += text.size();
    return true;
}

} // namespace report
