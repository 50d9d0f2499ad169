#pragma once

#include "lots/lotswidgets.h"

// A stock split or dividend, new or replacing a whole stored one; its caption is its mode.
class DlgSplitDiv : public LotsDialog
{
    Q_OBJECT

public:
    explicit DlgSplitDiv(QWidget* parent = nullptr);

private:
    bool splitMode() const;
};
