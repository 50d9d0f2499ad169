/*
 * Builds the small widgets the main window's panels share: a name panel that elides its own text,
 * a plain-text label, a captioned data grid, and a helper that keeps a hidden panel's space.
 */
#include "mainwin/mainparts.h"

#include <QPainter>

NamePanel::NamePanel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // An ignored horizontal policy lets the layout shrink the panel below its text's width, down
    // to the 120-pixel minimum, which is why painting has to elide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(120);
    setIndent(4);
}

void NamePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawFrame(&p);
    const QRect area = contentsRect().adjusted(indent(), 0, -indent(), 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    // The tool tip is set again on every paint and cleared whenever the whole name fits.
    setToolTip(shown == text() ? QString() : text());
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

QLabel* plainLabel(const QString& name, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* captionedGrid(const QString& name, const QString& caption, DataSource* source,
                       DataGrid::Cursor cursor, DataGrid** grid)
{
    auto* view = new DataGrid;
    view->setObjectName(name);
    view->setDataSource(source, cursor);
    view->setMinimumHeight(80);
    *grid = view;
    return view->captioned(caption);
}

void keepPlaceWhenHidden(QWidget* w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}
