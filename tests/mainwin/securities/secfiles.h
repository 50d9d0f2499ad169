#pragma once

// The files a user meets with a taxpayer open, for the security procedures: the program folder with
// its templates, the workspace, the central file and one taxpayer file open, the scripted seam and a
// main window, the stand-in unless a window is given. Securities, blocks and transactions are
// written by code (support/holdings.h).

#include "core/mainwindow.h"
#include "platform/db/value.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"
#include "support/windowglobals.h"

#include <QDate>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

struct SecFiles
{
    using WindowMaker = std::function<std::unique_ptr<MainWindow>()>;

    // A taxpayer file "SMIT0101.mdb" of the taxpayer SMITH with the portfolios Growth and Income.
    explicit SecFiles(const WindowMaker& makeWindow = WindowMaker());
    SecFiles(const SecFiles&) = delete;
    SecFiles& operator=(const SecFiles&) = delete;

    // Rows of the central file and of the taxpayer file.
    static void addCentral(const QString& symbol, const QString& name, const QString& cusip);
    static std::int32_t addSecurity(const QString& portName, const QString& symbol,
                                    const Value& line = Value(" "), const Value& sellMethod = Value(255));

    // Opens the portfolio as the program does: the current taxpayer and portfolio, then state 3.
    void openPortfolio(const QString& portName);

    // "symbol|name|cusip" of every central row, by symbol.
    static QStringList centralRows();
    // The values of a statement's first column, as text ("<Null>" for Null).
    static QStringList column(const QString& sql, bool central = false);

    TestProgramFolder folder;
    WindowGlobals globals { folder.path() };
    ScriptedInteraction script;
    ScopedInteraction installed { script };
    std::unique_ptr<MainWindow> window;
};
