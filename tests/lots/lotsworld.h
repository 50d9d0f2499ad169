#pragma once

// The portfolio Growth of the securities fixture, holding ALPH and BETA, shown in the real main
// window, with the lots dialogs and commands, and the readers the lots tests compare the taxpayer
// file with.

#include "../mainwin/securities/secfixture.h"
#include "platform/db/value.h"
#include "platform/db/workspace.h"
#include "support/otherprogram.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <functional>

struct BlockShares;

using Gui::activate;
using Gui::control;

// The run-long lists and globals of the lots and of the shares per block, put aside while a test
// runs and put back after it.
class LotsGlobals
{
public:
    LotsGlobals();
    ~LotsGlobals();
    LotsGlobals(const LotsGlobals&) = delete;
    LotsGlobals& operator=(const LotsGlobals&) = delete;

private:
    std::vector<std::function<void()>> m_restore;
};

struct LotsWorld : SecWorld
{
    // The lots dialogs registered and the main window's commands connected.
    LotsWorld();

    // Queues a dialog the program will show; the driver works it as a user would, the dialog being
    // the active window meanwhile.
    using Driver = std::function<void(QWidget* dialog)>;
    void expect(const char* dialog, Driver driver);
    // Replaces what a box holds by typed keys, and leaves it with Tab.
    static void type(QWidget* dialog, const char* box, const QString& text);
    static void click(QWidget* dialog, const char* button);
    static QString text(QWidget* dialog, const char* box);

    // Writes the rows that make a test's world in one database transaction, which is quicker.
    static void setUp(const std::function<void()>& rows);
    // Rows of the open taxpayer file (support/holdings.h); types 10 buy, 20 reinvestment, 11 split,
    // 21 dividend.
    static std::int32_t addBlock(std::int32_t secID, const QDate& date, int number);
    static void addBuy(std::int32_t blockNo, const QDate& date, int type, double cost, double shares,
                       double fee, const QString& notes = QString());
    static void addSell(std::int32_t blockNo, const QDate& date, double price, double shares, double fee,
                        const QString& notes = QString());
    static void addSplit(std::int32_t blockNo, const QDate& date, int type, double pre, double post,
                         double shares, const QString& notes = QString());
    static void addAdjust(std::int32_t blockNo, const QDate& date, double cost, double shares,
                          const QString& notes = QString());

    // Shows the security in the main window's panel, as a click on its row of the list does.
    void show(const QString& symbol) const;
    // Selects the block of that label in the block grid, with its transactions under the filter.
    void selectBlock(const QString& blockID) const;
    void selectFilter(int kind) const;
    // The selected block's label, the filter's kind.
    static QString selectedBlock();
    static int filter();
    // Makes the first transaction listed under the selected block whose text begins so the current
    // one, as a click on it does.
    static void selectTransaction(const QString& text);

    // "label|yyyy-MM-dd" of a security's blocks, by number.
    static QStringList blocks(std::int32_t secID);
    static std::int32_t blockNo(const QString& blockID);
    // The rows of a transaction table as "Block ID|date|fields...", by Unique ID: Buy type, cost,
    // shares, fee, notes, prec sort; Sell price, fee, shares, notes; Split type, pre, post, shares,
    // notes, prec sort; Adjust shares, cost, notes, prec sort.
    static QStringList rows(const QString& table);
    // "Description" of the change log rows, in order, and their "date|port|sec ID".
    static QStringList changes();
    static QStringList changeKeys();
    // The notice that a new or moved purchase lacks these splits and dividends ("09/01/2005 3:2 split").
    static QString missingSplitsNotice(const QString& blockID, const QString& bought,
                                       const QStringList& events);

    LotsGlobals lotsGlobals;
    std::int32_t alph = 0;
    std::int32_t beta = 0;
};
