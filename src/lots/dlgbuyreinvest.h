#pragma once

#include "lots/lotswidgets.h"

// A purchase or a reinvestment; its caption is its mode, set by the procedure that opens it.
class DlgBuyReinvest : public LotsDialog
{
    Q_OBJECT

public:
    explicit DlgBuyReinvest(QWidget* parent = nullptr);
};
