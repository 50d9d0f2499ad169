#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class DialogHints;
class MethodBox;
class NumberBox;
class QLineEdit;
class QPushButton;

// The sale dialog, dlgSellShares. Its caption is its mode: "Sell Shares" enters a new sale, any other
// replaces the sale being modified. Leaving a field runs its check; choosing a method in the method
// box, or leaving it, runs the method change; closing the window is Cancel.
class DlgSellShares : public QDialog
{
    Q_OBJECT

public:
    explicit DlgSellShares(QWidget* parent = nullptr);

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createHints();
    void leave(QObject* field);
    void changeMethod();

    QLineEdit* m_date = nullptr;
    MethodBox* m_method = nullptr;
    NumberBox* m_shares = nullptr;
    NumberBox* m_salePrice = nullptr;
    NumberBox* m_fee = nullptr;
    NumberBox* m_totalSale = nullptr;
    QLineEdit* m_notes = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_security = nullptr;
    QWidget* m_dateLabel = nullptr;
    DialogHints* m_hints = nullptr;
    bool m_changingMethod = false;
};
