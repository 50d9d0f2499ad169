#pragma once

#include "platform/ui/widgetunit.h"

#include <QWidget>

class QTextBrowser;

// The help viewer: the program's help file, an HTML document whose topics are anchors named by
// their topic numbers, in a window of its own beside the window it helps with.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // The viewer that belongs to a window, made the first time it is asked for, so that the help
    // commands and F1 share one viewer per window.
    static HelpViewer* of(QWidget* window);

    // The help file from its beginning, its contents.
    void showContents(const QString& helpFile);
    // The help file at a topic; a topic the file does not hold shows the contents.
    void showTopic(const QString& helpFile, int topic);
    // How to use the viewer itself.
    void showHelpOnHelp();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void present();

    QTextBrowser* m_browser;
};

// Whether a help file holds a topic: an anchor named by the topic's number.
bool helpFileHasTopic(const QString& helpFile, int topic);
