#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

// The prompt for a number of shares to add to the sale or to remove from it, dlgNumShares. Its
// caption is its mode, "Add Shares" or "Remove Shares". Closing the window is Cancel.
class DlgNumShares : public QDialog
{
    Q_OBJECT

public:
    explicit DlgNumShares(QWidget* parent = nullptr);

    void reject() override;
};
