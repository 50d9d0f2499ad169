#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class DataGrid;
class QPushButton;

// "Security Symbols": the central file's symbols in a grid, with the buttons of the manage mode
// (Add, Modify, Delete) or of the find mode (Select). ShowSecSymbol and ShowFindSecSymbol set it
// up; its buttons run their procedures.
class DlgSecSymbol : public QDialog
{
    Q_OBJECT

public:
    explicit DlgSecSymbol(QWidget* parent = nullptr);

private:
    void selectInFindMode();

    DataGrid* m_grid = nullptr;
    QPushButton* m_select = nullptr;
};
