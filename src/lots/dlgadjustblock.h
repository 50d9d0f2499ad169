#pragma once

#include "lots/lotswidgets.h"

// "Adjust Block": a signed change of the selected block's shares and cost basis.
class DlgAdjustBlock : public LotsDialog
{
    Q_OBJECT

public:
    explicit DlgAdjustBlock(QWidget* parent = nullptr);
};
