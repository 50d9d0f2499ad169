#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class DataGrid;
class DataSource;

// The portfolio list "dlgOpenDelPort", in the modes "Open Portfolio" and "Delete Portfolio" (its
// caption). Its data source "dcPortfolios" holds the open taxpayer's portfolios.
class DlgOpenDelPort : public QDialog
{
    Q_OBJECT

public:
    explicit DlgOpenDelPort(QWidget* parent = nullptr);

    void done(int result) override;

private:
    DataSource* m_portfolios = nullptr;
    DataGrid* m_grid = nullptr;
};
