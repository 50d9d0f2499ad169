#pragma once

// The world a user meets with a taxpayer open: the program folder with its templates, the
// workspace, the central file and one taxpayer file open, the scripted seam, and the real main
// window or a stand-in. Securities, blocks and transactions are written by code.

#include "platform/db/value.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class FrmMain;
class FakeMainWindow;

struct SecWorld
{
    enum class Window
    {
        Real,
        StandIn
    };

    // A taxpayer file "SMIT0101.mdb" of the taxpayer SMITH with the portfolios Growth and Income.
    explicit SecWorld(Window window = Window::Real);
    ~SecWorld();
    SecWorld(const SecWorld&) = delete;
    SecWorld& operator=(const SecWorld&) = delete;

    // Rows of the central file and of the taxpayer file.
    static void addCentral(const QString& symbol, const QString& name, const QString& cusip);
    static std::int32_t addSecurity(const QString& portName, const QString& symbol,
                                    const Value& line = Value(" "), const Value& sellMethod = Value(255));
    static std::int32_t addBlock(std::int32_t secID, const QDate& date, int number);
    // The transaction tables; types 10 buy, 20 reinvestment, 11 split, 21 dividend.
    static void addBuy(std::int32_t blockNo, const QDate& date, int type, double cost, double shares,
                       double fee, const QString& notes = QString());
    static void addSell(std::int32_t blockNo, const QDate& date, double price, double shares, double fee,
                        const QString& notes = QString());
    static void addSplit(std::int32_t blockNo, const QDate& date, int type, double pre, double post,
                         double shares, const QString& notes = QString());
    static void addAdjust(std::int32_t blockNo, const QDate& date, double cost, double shares,
                          const QString& notes = QString());

    // Opens the portfolio as the program does: the current taxpayer and portfolio, then state 3.
    void openPortfolio(const QString& portName);

    // "symbol|name|cusip" of every central row, by symbol.
    static QStringList centralRows();
    // The values of a statement's first column, as text ("<Null>" for Null).
    static QStringList column(const QString& sql, bool central = false);

    FrmMain* mainWindow() const { return m_frmMain.get(); }
    QWidget* windowWidget() const;
    // A control of the main window by name; a missing one ends the test run.
    template <typename T = QWidget> T* find(const char* name) const;
    QString helpBar() const;

    TestProgramFolder folder;
    ScriptedInteraction script;
    ScopedInteraction installed { script };

private:
    std::unique_ptr<FrmMain> m_frmMain;
    std::unique_ptr<FakeMainWindow> m_standIn;
};

template <typename T> T* SecWorld::find(const char* name) const
{
    auto* found = windowWidget()->findChild<T*>(QLatin1String(name));
    if (!found) {
        qFatal("the main window has no control %s", name);
    }
    return found;
}

// A dialog's control by name; a missing one ends the test run.
template <typename T = QWidget> T* control(QObject* dialog, const char* name)
{
    T* found = dialog->findChild<T*>(QLatin1String(name));
    if (!found) {
        qFatal("no control %s", name);
    }
    return found;
}

// Makes the window the active one, so that focus moves as for a user.
bool activate(QWidget* window);
