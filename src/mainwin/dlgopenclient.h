#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class DataControl;
class ListGrid;

// The taxpayer list "dlgOpenClient", in the modes "Open Taxpayer File" and "Select Taxpayer to
// Delete" (its caption). Its data source "dcClients" holds the central file's taxpayers.
class DlgOpenClient : public QDialog
{
    Q_OBJECT

public:
    explicit DlgOpenClient(QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void openAction();
    void setHelpTopic();

    DataControl* m_clients = nullptr;
    ListGrid* m_grid = nullptr;
};
