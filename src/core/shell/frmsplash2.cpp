/*
 * Builds the start-up splash as a fixed-size window centred on the primary screen. It stacks a
 * title panel, a painted emblem beside the version and credits, and a legal panel. The window has
 * a title bar but none of the usual buttons, because only Window, CustomizeWindowHint and
 * WindowTitleHint are set.
 */
#include "core/shell/frmsplash2.h"

#include "core/shell/frmsplash2form.h"
#include "platform/ui/app.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

namespace {

// Plain text, so captions containing "&" or "<" are shown as given and never read as rich text.
QLabel* makeLabel(QWidget* parent, const Forms::Label& name, const QString& text)
{
    auto* label = Forms::Named(new QLabel(text, parent), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Rising bars over a ledger: holdings that grow, kept on paper.
QPixmap emblem(int size, qreal ratio)
{
    // The pixmap is painted at the screen's pixel ratio and keeps 96 logical pixels. At a ratio of
    // 2 that is 192 by 192 device pixels, so it stays sharp. The page is inset 8% on each side.
    // Five ruled lines split it into sixths. Four bars of 25%, 40%, 55% and 75% of the page height
    // stand 6% of the size above its bottom edge.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF page(size * 0.08, size * 0.08, size * 0.84, size * 0.84);
    p.setPen(QPen(QColor(0x2f, 0x4f, 0x6f), size / 48.0));
    p.setBrush(QColor(0xf4, 0xf1, 0xe6));
    p.drawRoundedRect(page, size * 0.08, size * 0.08);
    p.setPen(QPen(QColor(0xc9, 0xc2, 0xa8), size / 96.0));
    for (int i = 1; i < 6; ++i) {
        const qreal y = page.top() + page.height() * i / 6.0;
        p.drawLine(QPointF(page.left() + size * 0.06, y), QPointF(page.right() - size * 0.06, y));
    }
    p.setPen(Qt::NoPen);
    const qreal heights[] = { 0.25, 0.4, 0.55, 0.75 };
    // Bars one-seventh of the page wide, placed at 1, 2.4, 3.8 and 5.2 bar widths from the left,
    // so the last one ends at 6.2 widths, inside the page.
    const qreal barWidth = page.width() / 7.0;
    for (int i = 0; i < 4; ++i) {
        const qreal h = page.height() * heights[i];
        // The last and tallest bar gets its own color.
        p.setBrush(i == 3 ? QColor(0x2e, 0x7d, 0x32) : QColor(0x2f, 0x4f, 0x6f));
        p.drawRect(
            QRectF(page.left() + barWidth * (1 + 1.4 * i), page.bottom() - size * 0.06 - h, barWidth, h));
    }
    return pixmap;
}

} // namespace

FrmSplash2::FrmSplash2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Startup"));

    using namespace frmSplash2Form;
    auto* title = makeLabel(this, pnlProgName, QStringLiteral("MUTUAL FUND & STOCK QUILLON"));
    title->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    title->setAlignment(Qt::AlignCenter);
    title->setMargin(12);
    QFont titleFont = title->font();
    // The title's font is 1.6 times the default and bold.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto* picture = Forms::Named(new QLabel(this), imgLogo);
    picture->setPixmap(emblem(96, devicePixelRatioF()));

    auto* version
        = makeLabel(this, lblVersion, QStringLiteral("Version: LQ%1.%2").arg(App::major()).arg(App::minor()));
    QFont versionFont = version->font();
    versionFont.setBold(true);
    version->setFont(versionFont);
    auto* credits = makeLabel(this, lblCredits,
                              QStringLiteral("Cost basis records of mutual fund and stock holdings\n"
                                             "for United States income tax.\n\n"
                                             "Orvalle Tax Software"));
    credits->setWordWrap(true);

    auto* legal = makeLabel(this, pnlLegal, App::legalCopyright());
    legal->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    legal->setWordWrap(true);
    legal->setMargin(6);

    auto* text = new QVBoxLayout;
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(credits);
    text->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(picture, 0, Qt::AlignTop);
    middle->addSpacing(16);
    middle->addLayout(text, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);
    layout->addWidget(title);
    layout->addLayout(middle);
    layout->addWidget(legal);
    // A fixed size constraint keeps the window at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The size must be final before centring, because the move uses rect().
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window in the primary screen's available area, leaving out task bars. With
        // no primary screen it stays where the system puts it.
        move(screen->availableGeometry().center() - rect().center());
    }
}
