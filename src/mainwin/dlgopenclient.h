#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class DataGrid;
class DataSource;

// The taxpayer list "dlgOpenClient", in the modes "Open Taxpayer File" and "Select Taxpayer to
// Delete" (its caption). Its data source "dcClients" holds the central file's taxpayers.
class DlgOpenClient : public QDialog
{
    Q_OBJECT

public:
    explicit DlgOpenClient(QWidget* parent = nullptr);

    void done(int result) override;

private:
    void openAction();

    DataSource* m_clients = nullptr;
    DataGrid* m_grid = nullptr;
};
