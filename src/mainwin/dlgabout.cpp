/*
 * Builds the About box in code. Two drawn logos flank a bold title, a version line made from the
 * application's major and minor numbers, and the legal notice. Below them sit a credit panel, a
 * four-row grid of contact labels, a usage label and the Close button. The dialog filters events
 * on both logo labels: a double-click shows the GetUsageCount value for up to two seconds, and a
 * Shift press starts a one-second timer. That timer puts a hidden picture on the right-hand logo
 * on its first tick and restores it on the second. Each control takes its name from dlgAboutForm.
 */
#include "mainwin/dlgabout.h"

#include "core/datafiles/db_cent.h"
#include "core/dialoghints.h"
#include "mainwin/dlgaboutform.h"
#include "platform/ui/app.h"
#include "platform/ui/interaction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Side of both square pictures in pixels; the logo labels are fixed to the same size.
constexpr int logoSize = 56;

// Draws the logo at run time on a transparent pixmap. It first draws a rounded square inset 2
// pixels on each side, 52 by 52 when logoSize is 56, then a line and a filled path over it.
QPixmap logoPicture()
{
    QPixmap pixmap(logoSize, logoSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(26, 64, 120));
    p.drawRoundedRect(QRectF(2, 2, logoSize - 4, logoSize - 4), 10, 10);
    // A quill across a ledger line.
    p.setPen(QPen(QColor(230, 236, 245), 3, Qt::SolidLine, Qt::RoundCap));
    // With logoSize 56 the line sits at y 42 and runs from x 12 to x 44.
    p.drawLine(QPointF(12, logoSize - 14), QPointF(logoSize - 12, logoSize - 14));
    QPainterPath quill;
    // The quill is one closed shape: two cubic curves leave the start point and return to it, and
    // it is filled with no pen, so only its fill shows.
    quill.moveTo(16, logoSize - 18);
    quill.cubicTo(22, 28, 32, 16, logoSize - 12, 10);
    quill.cubicTo(38, 24, 30, 32, 16, logoSize - 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 200, 66));
    p.drawPath(quill);
    return pixmap;
}

// The hidden picture for the timer is a filled circle inset 4 pixels with seven dots of radius 3
// over it. The dots sit at fixed points that do not scale with logoSize.
QPixmap cookiePicture()
{
    QPixmap pixmap(logoSize, logoSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(140, 90, 40), 2));
    p.setBrush(QColor(214, 160, 90));
    p.drawEllipse(QRectF(4, 4, logoSize - 8, logoSize - 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 45, 20));
    for (const QPointF& chip : { QPointF(18, 18), QPointF(34, 14), QPointF(38, 32), QPointF(22, 36),
                                 QPointF(28, 26), QPointF(14, 28), QPointF(40, 42) }) {
        p.drawEllipse(chip, 3, 3);
    }
    return pixmap;
}

// Labels show their text as plain text, so no text passed here is read as rich text.
QLabel* label(const Forms::ControlName& name, const QString& text, QWidget* parent)
{
    auto* l = Forms::Named(new QLabel(text, parent), name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Each panel is a sunken styled frame, created under the form's name for it.
QFrame* panel(const Forms::Plain& name, QWidget* parent)
{
    auto* f = Forms::Named(new QFrame(parent), name);
    f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return f;
}

// The credit shown under the title, and the hint shown when the mouse is over it.
const QString credit = QStringLiteral("Programmed by the Orvalle Tax Software development team");
const QString creditHint = QStringLiteral(
    "Quillon was first written by Martin Orvalle and modified by the Orvalle Tax Software team");

} // namespace

DlgAbout::DlgAbout(QWidget* parent)
    : QDialog(parent)
{
    namespace F = dlgAboutForm;
    setObjectName(F::form.str());
    setWindowTitle(QStringLiteral("About..."));

    // Top panel: one logo on each side and the three title labels between them, which take all the
    // stretch.
    QFrame* pnlAbout = panel(F::pnlAbout, this);
    const QPixmap logo = logoPicture();
    // Both logo labels get the same pixmap. tmrCookie_Timer restores the right one from the left
    // one's pixmap, so the left label must keep showing the logo.
    for (int i = 0; i < 2; ++i) {
        m_logos[i] = label(F::imgWLQ1[i], QString(), pnlAbout);
        m_logos[i]->setPixmap(logo);
        m_logos[i]->setFixedSize(logoSize, logoSize);
    }
    QLabel* pnlWLQ = label(F::pnlWLQ, QStringLiteral("Orvalle Tax Software - Quillon"), pnlAbout);
    QFont title = pnlWLQ->font();
    title.setBold(true);
    // The title font is 35% larger than the label's default; for example, 9 points becomes 12.15.
    title.setPointSizeF(title.pointSizeF() * 1.35);
    pnlWLQ->setFont(title);
    pnlWLQ->setAlignment(Qt::AlignCenter);
    QLabel* lblVersion = label(
        F::lblVersion, QStringLiteral("Version: LQ%1.%2").arg(App::major()).arg(App::minor()), pnlAbout);
    lblVersion->setAlignment(Qt::AlignCenter);
    m_copyRight = label(F::lblCopyRight, App::legalCopyright(), pnlAbout);
    m_copyRight->setAlignment(Qt::AlignCenter);
    m_copyRight->setWordWrap(true);
    auto* titles = new QVBoxLayout;
    titles->addWidget(pnlWLQ);
    titles->addWidget(lblVersion);
    titles->addWidget(m_copyRight);
    auto* top = new QHBoxLayout(pnlAbout);
    top->setContentsMargins(12, 12, 12, 12);
    top->setSpacing(16);
    top->addWidget(m_logos[0], 0, Qt::AlignTop);
    top->addLayout(titles, 1);
    top->addWidget(m_logos[1], 0, Qt::AlignTop);

    QFrame* pnlAbout2 = panel(F::pnlAbout2, this);
    QLabel* lblProgrammer = label(F::lblProgrammer, credit, pnlAbout2);
    lblProgrammer->setAlignment(Qt::AlignCenter);
    lblProgrammer->setWordWrap(true);
    auto* creditLayout = new QVBoxLayout(pnlAbout2);
    creditLayout->setContentsMargins(12, 8, 12, 8);
    creditLayout->addWidget(lblProgrammer);

    QFrame* pnlAbout3 = panel(F::pnlAbout3, this);
    auto* contacts = new QGridLayout(pnlAbout3);
    contacts->setContentsMargins(12, 8, 12, 8);
    contacts->setHorizontalSpacing(24);
    // Contacts go in two columns of four rows. The loop below reads rows 0 to 3 of both arrays, so
    // each array must keep exactly four entries.
    const std::pair<Forms::Label, const char*> left[] = {
        { F::Label3, "Update Info: www.orvalletax.example" },
        { F::lblBBS, "Order Online: www.orvalletax.example" },
        { F::Label1, "Order Online: orders.orvalletax.example" },
        { F::lblEmail, "E-mail: support@orvalletax.example" },
    };
    const std::pair<Forms::Label, const char*> right[] = {
        { F::lblPhone, "Voice: (555) 010-4400, (800) 555-0144" },
        { F::lblFAX, "FAX:  (555) 010-4401" },
        { F::lblPOBox, "P.O. Box 1040" },
        { F::lblCityState, "Orvalle, OR 97999-1040" },
    };
    for (int row = 0; row < 4; ++row) {
        contacts->addWidget(label(left[row].first, QString::fromUtf8(left[row].second), pnlAbout3), row, 0);
        contacts->addWidget(label(right[row].first, QString::fromUtf8(right[row].second), pnlAbout3), row, 1);
    }

    // This label is never shown; it only holds the pixmap the timer copies onto the right logo.
    m_cookie = label(F::imgCookie, QString(), this);
    m_cookie->setPixmap(cookiePicture());
    m_cookie->hide();
    m_usage = label(F::lblUsage, QString(), this);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrCookie"));
    // Ticks come one second apart. The first tick shows the hidden picture, and the second
    // restores the logo and stops the timer.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { tmrCookie_Timer(); });

    auto* btnClose = Forms::Named(new QPushButton(QStringLiteral("Close"), this), F::btnClose);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_usage, 1);
    bottom->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(pnlAbout);
    layout->addWidget(pnlAbout2);
    layout->addWidget(pnlAbout3);
    layout->addLayout(bottom);
    // The dialog is held at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QLabel* logo : m_logos) {
        logo->installEventFilter(this);
    }
    auto* hints = new DialogHints(this);
    for (QLabel* logo : m_logos) {
        hints->set(
            logo,
            [this]() -> std::optional<QString> { return QStringLiteral("Quillon. ") + m_copyRight->text(); },
            DialogHints::MouseOnly);
    }
    hints->set(btnClose, QStringLiteral("Click here to close the About box"), DialogHints::MouseOnly);
    hints->set(lblProgrammer, creditHint, DialogHints::MouseOnly);
    for (QWidget* neutral : std::initializer_list<QWidget*> { lblVersion, m_copyRight, pnlAbout, pnlAbout2,
                                                              pnlAbout3, pnlWLQ }) {
        hints->set(neutral, QString(), DialogHints::MouseOnly);
    }
}

bool DlgAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two logo labels are watched. A double-click is consumed. A press starts the timer
    // and still goes on to the default handling.
    const bool logo = watched == m_logos[0] || watched == m_logos[1];
    if (logo && event->type() == QEvent::MouseButtonDblClick) {
        imgWLQ1_DblClick();
        return true;
    }
    if (logo && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->modifiers() == Qt::ShiftModifier) {
        m_timer->start();
    }
    return QDialog::eventFilter(watched, event);
}

void DlgAbout::imgWLQ1_DblClick()
{
    // DoEvents lets the label repaint with the count before the wait loop starts.
    m_usage->setText(QString::number(GetUsageCount()));
    DoEvents();
    // The count stays for one to two seconds, the program taking no input meanwhile.
    const qint64 noted = Now().toSecsSinceEpoch();
    // The start time is kept in whole seconds. If the clock shows 10.9 seconds at the start, the
    // loop ends when it reads 12, 1.1 seconds later; if it shows 10.0 seconds, the loop waits the
    // full 2 seconds.
    while (Now().toSecsSinceEpoch() < noted + 2) {
        ui().wait(100);
    }
    m_usage->clear();
}

void DlgAbout::tmrCookie_Timer()
{
    // m_swapStep alternates between 0 and 1. Step 1 copies the left logo back and stops the timer,
    // which leaves step 0 ready for the next Shift press.
    if (m_swapStep == 0) {
        m_logos[1]->setPixmap(m_cookie->pixmap());
        m_swapStep = 1;
    } else {
        m_logos[1]->setPixmap(m_logos[0]->pixmap());
        m_swapStep = 0;
        m_timer->stop();
    }
}
