#pragma once

// The portfolio Growth of the lots fixture, with the sale windows registered: ALPH and BETA (both
// FIFO) shown in the real main window. Blocks are bought by code; the sale dialog is driven through
// its controls by the handlers the tests give the scripted seam.

#include "../lots/lotsworld.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// The sales' own globals, put aside while a test runs and put back after it.
class SalesGlobals
{
public:
    SalesGlobals();
    ~SalesGlobals();
    SalesGlobals(const SalesGlobals&) = delete;
    SalesGlobals& operator=(const SalesGlobals&) = delete;

private:
    std::vector<std::function<void()>> m_restore;
};

struct SaleWorld : LotsWorld
{
    SaleWorld();
    ~SaleWorld();

    // A block of the security bought on the day, labelled with the number, holding the shares.
    std::int32_t buy(std::int32_t secID, const QDate& date, double shares, int number = 1) const;
    // Stores the method code for the symbol and shows the security again, as the panel loads it.
    void setMethod(const QString& symbol, int code) const;

    // "Block ID|date|price|fee|shares|notes" of every sale row, by Unique ID.
    static QStringList sales();
    // The stored method code of the symbol.
    static int storedMethod(const QString& symbol);

    // Expects the sale dialog (any mode) and lets the handler drive it; the handler's result is the
    // dialog's.
    void expectSaleDialog(std::function<void(QDialog*)> handler);
    // Fills the sale dialog's fields as a user would leave them; an empty text leaves a field as it is.
    static void fill(const QString& date, const QString& shares, const QString& price, const QString& fee,
                     const QString& notes = QString());
    // Clicks a button of a dialog by its name.
    static void click(QObject* dialog, const char* button);

    SalesGlobals salesGlobals;
};
