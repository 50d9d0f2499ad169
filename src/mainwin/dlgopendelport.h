#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class DataControl;
class ListGrid;

// The portfolio list "dlgOpenDelPort", in the modes "Open Portfolio" and "Delete Portfolio" (its
// caption). Its data source "dcPortfolios" holds the open taxpayer's portfolios.
class DlgOpenDelPort : public QDialog
{
    Q_OBJECT

public:
    explicit DlgOpenDelPort(QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setHelpTopic();

    DataControl* m_portfolios = nullptr;
    ListGrid* m_grid = nullptr;
};
