#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

// The sell method prompt, dlgMethod: the four methods to choose from, a message line, and a check box
// shown when the caller gives it a caption. Closing the window is Cancel.
class DlgMethod : public QDialog
{
    Q_OBJECT

public:
    explicit DlgMethod(QWidget* parent = nullptr);

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
