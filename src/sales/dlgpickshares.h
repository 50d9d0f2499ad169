#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

// The pick dialog, dlgSellSpecific: the blocks that still hold shares on the left, the shares picked
// for the sale on the right. Closing the window is Cancel. Each time it shows, also again after the
// sale was refused, it starts on the list of blocks, as a new window does.
class DlgSellSpecific : public QDialog
{
    Q_OBJECT

public:
    explicit DlgSellSpecific(QWidget* parent = nullptr);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_blocks = nullptr;
};
