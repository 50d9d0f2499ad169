#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The add-and-modify-security dialog. Its caption is its mode, set by the procedure that opens it:
// "Add a Security", "Add a Security (SSF)", "Modify a Security (SSF)" or "Re-enter a Security (SSF)".
class DlgAddModSec : public QDialog
{
    Q_OBJECT

public:
    explicit DlgAddModSec(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_symbol = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_cusip = nullptr;
    QLineEdit* m_line = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_find = nullptr;
};
