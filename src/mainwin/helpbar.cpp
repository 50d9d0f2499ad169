/*
 * Draws the help bar as a sunken frame holding one line of text and, while the flood type is
 * nonzero, a blue fill in proportion to the stored whole percentage. Each setter stores its value
 * and schedules a repaint. setText also emits textChanged, but only when the text really differs.
 * The paint event draws the fill first, then the optional centred percentage, then the text,
 * elided into whatever room is left to the left of the percentage.
 */
#include "mainwin/helpbar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int padding = 6;

} // namespace

HelpBar::HelpBar(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAutoFillBackground(true);
}

void HelpBar::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    update();
    emit textChanged(text);
}

void HelpBar::setFloodPercent(float percent)
{
    // Clamping comes before rounding so the gauge never leaves the bar: 120.0 gives 100, -3.0
    // gives 0, and 42.6 gives 43.
    m_percent = static_cast<int>(std::nearbyint(std::clamp(percent, 0.0f, 100.0f)));
    update();
}

void HelpBar::setFloodType(int type)
{
    m_floodType = type;
    update();
}

void HelpBar::setFloodShowPct(bool show)
{
    m_showPct = show;
    update();
}

void HelpBar::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

QSize HelpBar::sizeHint() const
{
    // The height fits one text line, the frame on both sides and 8 pixels of spacing; the width of
    // 400 is only a preference.
    return QSize(400, fontMetrics().height() + 2 * frameWidth() + 8);
}

QSize HelpBar::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void HelpBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect area = contentsRect();
    const bool flooding = m_floodType != 0;
    if (flooding && m_percent > 0) {
        // A mid blue on which both the black text and the yellow it takes from 49% read.
        QRect flood = area;
        // The fill width uses integer arithmetic: a 300-pixel area at 42% fills 300*42/100 = 126
        // pixels.
        flood.setWidth(area.width() * m_percent / 100);
        p.fillRect(flood, QColor(60, 127, 200));
    }
    p.setPen(flooding ? m_textColor : palette().color(QPalette::WindowText));
    QRect textArea = area.adjusted(padding, 0, -padding, 0);
    if (flooding && m_showPct) {
        const QString pct = QString::number(m_percent) + QLatin1Char('%');
        p.drawText(area, Qt::AlignCenter, pct);
        // The text stops two paddings short of the centred percentage's left edge, so it never
        // runs under the label. On a narrow bar this can leave no width at all, which the check
        // below guards.
        const int pctLeft = area.center().x() - fontMetrics().horizontalAdvance(pct) / 2;
        textArea.setRight(pctLeft - 2 * padding);
    }
    if (textArea.width() > 0) {
        const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, textArea.width());
        p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    }
}
