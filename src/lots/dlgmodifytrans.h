#pragma once

#include "lots/lotswidgets.h"

// One stored transaction changed; its caption is its mode, set by the procedure that opens it.
class DlgModifyTrans : public LotsDialog
{
    Q_OBJECT

public:
    explicit DlgModifyTrans(QWidget* parent = nullptr);
};
