/*
 * Provides shared pieces for the maintenance dialogs. There is a named plain-text label, a raised
 * panel with a caption that is hidden while empty, labels and a text box that show "\r\n" as a
 * line break, and a path label that can wrap after each "/".
 */
#include "core/maintenance/maintenancewidgets.h"

#include <QVBoxLayout>

namespace {

QString shownText(const QString& text)
{
    // Only the "\r\n" pair is turned into "\n"; a lone "\r" or "\n" is left alone.
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

QLabel* plainLabel(const Forms::Label& name, const QString& text, QWidget* parent)
{
    auto* label = Forms::Named(new QLabel(text, parent), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

CaptionPanel::CaptionPanel(QWidget* parent)
    : QFrame(parent)
    , m_caption(new QLabel(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents); // the caption is part of the panel
    m_caption->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
}

QString CaptionPanel::text() const
{
    return m_caption->text();
}

void CaptionPanel::setText(const QString& text)
{
    m_caption->setText(text);
    // A hidden empty caption takes no room in the layout, so the controls below start at the top.
    m_caption->setVisible(!text.isEmpty());
}

PlainPanel::PlainPanel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void PlainPanel::setText(const QString& text)
{
    // The text is kept as given, so text() returns the "\r\n" line ends and not the converted text
    // on screen.
    m_text = text;
    QLabel::setText(shownText(text));
    if (isVisible()) {
        // repaint() paints at once, while update() would wait for an event loop that a running job
        // does not enter.
        repaint();
    }
}

PathPanel::PathPanel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void PathPanel::setText(const QString& path)
{
    m_path = path;
    // A zero-width space after each separator lets a long path wrap between its folders.
    QString shown = path;
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    QLabel::setText(shown);
    // The tooltip shows the path without the zero-width spaces.
    setToolTip(path);
}

TextBox::TextBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // Tab moves focus to the next control instead of typing a tab into the text.
    setTabChangesFocus(true);
}

void TextBox::setText(const QString& text)
{
    setPlainText(shownText(text));
}
