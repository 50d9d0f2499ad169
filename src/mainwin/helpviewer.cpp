/*
 * Builds the help window, a text browser with Back and Close buttons, and loads the HTML help file
 * into it, either from its start or at a topic anchor. Each owner window keeps one viewer as its
 * direct child, which of() finds again. Each show call loads the content and then brings the
 * window to the front. helpFileHasTopic parses the file separately, to confirm that an anchor
 * exists before it is used as the URL fragment.
 */
#include "mainwin/helpviewer.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

HelpViewer::HelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Quillon Help"));
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenExternalLinks(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* back = buttons->addButton(QStringLiteral("&Back"), QDialogButtonBox::ActionRole);
    back->setObjectName(QStringLiteral("btnBack"));
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    // Back starts disabled and then follows the browser's history, turning on and off as earlier
    // topics become available.
    back->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    resize(640, 520);
}

// Escape puts the window away, as Close does.
void HelpViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

HelpViewer* HelpViewer::of(QWidget* window)
{
    // Only direct children are searched, so a viewer made for one window is not reused for
    // another. The window passed must not be null.
    auto* viewer = window->findChild<HelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
    return viewer ? viewer : new HelpViewer(window);
}

void HelpViewer::showContents(const QString& helpFile)
{
    m_browser->setSource(QUrl::fromLocalFile(helpFile), QTextDocument::HtmlResource);
    present();
}

void HelpViewer::showTopic(const QString& helpFile, int topic)
{
    QUrl url = QUrl::fromLocalFile(helpFile);
    // The fragment is added only when the anchor exists, so topic 0, or a number the file lacks
    // such as 9999, loads the file from its beginning.
    if (helpFileHasTopic(helpFile, topic)) {
        url.setFragment(QString::number(topic));
    }
    m_browser->setSource(url, QTextDocument::HtmlResource);
    present();
}

void HelpViewer::showHelpOnHelp()
{
    m_browser->setHtml(QStringLiteral(
        "<h2>Using Help</h2>"
        "<p>Click an underlined topic to read it. <b>Back</b> returns to the topic you read before; "
        "the mouse wheel or the Page Up and Page Down keys move through a long topic.</p>"
        "<p>Choose <b>Contents</b> from the Help menu of Quillon to see the list of topics, and "
        "<b>Close</b> to put the help window away.</p>"));
    present();
}

void HelpViewer::present()
{
    // show makes the window visible, raise puts it above its siblings, and activateWindow gives it
    // focus, so a viewer left open behind other windows comes forward.
    show();
    raise();
    activateWindow();
}

bool helpFileHasTopic(const QString& helpFile, int topic)
{
    if (topic <= 0) {
        return false;
    }
    QFile file(helpFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QTextDocument document;
    // The whole file is read and parsed as UTF-8 HTML on every call.
    document.setHtml(QString::fromUtf8(file.readAll()));
    const QString name = QString::number(topic);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Anchors are matched by the topic in decimal, so topic 42 matches an anchor named 42.
            if (it.fragment().charFormat().anchorNames().contains(name)) {
                return true;
            }
        }
    }
    return false;
}
