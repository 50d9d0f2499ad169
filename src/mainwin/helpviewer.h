#pragma once

#include "platform/ui/widgetunit.h"

#include <QWidget>

class QTextBrowser;

// The help viewer: the program's help file, an HTML document whose topics are anchors named by
// their topic numbers, in a window of its own beside the main window.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // The help file from its beginning, its contents.
    void showContents(const QString& helpFile);
    // How to use the viewer itself.
    void showHelpOnHelp();

private:
    void present();

    QTextBrowser* m_browser;
};
