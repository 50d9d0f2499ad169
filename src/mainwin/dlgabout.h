#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QTimer;

// The About box: title, version, legal notice, credits and the maker's contact details. A
// double-click on a logo shows for a moment how often the program has been started; Shift and a
// mouse button on a logo show a hidden picture on the right-hand logo for a second.
class DlgAbout : public QDialog
{
    Q_OBJECT

public:
    explicit DlgAbout(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void imgWLQ1_DblClick();
    void tmrCookie_Timer();

    QLabel* m_logos[2] = {};
    QLabel* m_cookie = nullptr;
    QLabel* m_usage = nullptr;
    QLabel* m_copyRight = nullptr;
    QTimer* m_timer = nullptr;
    int m_swapStep = 0;
};
