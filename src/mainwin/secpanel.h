#pragma once

#include "platform/ui/widgetunit.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <utility>

class DataGrid;
class DataSource;
class QLineEdit;
class QToolButton;

// The main window's security panel, pnlSecDisplay: the selected security's name, CUSIP and optional
// line, its blocks and the transactions of the selected block with the filter list over them, its
// total shares, its sell method code, and the row of action buttons. The procedures of the security
// display fill it; its handlers call them. A menu item that one of its controls runs goes through
// the window.
class SecPanel : public QFrame
{
    Q_OBJECT

public:
    using RunItem = std::function<void(const QString& item)>;

    SecPanel(DataSource* blocks, DataSource* transactions, RunItem runItem, QWidget* parent = nullptr);

    // The action buttons, by name, with the menu item each runs.
    static QList<std::pair<QString, QString>> actionButtons();
    // The filter list hangs below its button, its right edge on the transactions grid's.
    void placeFilterList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* createFilterList();
    void connectHandlers();

    void btnTransSelect_Click();
    void SSdgBlocks_Choose(int row);
    void SSdgTransactions_Click();
    void panelBox_LostFocus(QLineEdit* box);
    void pnlTotalShares_Click();
    bool filterListKey(QObject* option, QEvent* event);

    RunItem m_runItem;
    DataGrid* m_blocks = nullptr;
    DataGrid* m_transactions = nullptr;
    QToolButton* m_transSelect = nullptr;
    QWidget* m_totalShares = nullptr;
    QWidget* m_filterList = nullptr;
};
