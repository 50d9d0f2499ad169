#pragma once

#include "lots/lotswidgets.h"

// "Rollback Transactions": the kinds, the date and the blocks of a rollback.
class DlgRollback : public LotsDialog
{
    Q_OBJECT

public:
    explicit DlgRollback(QWidget* parent = nullptr);
};
