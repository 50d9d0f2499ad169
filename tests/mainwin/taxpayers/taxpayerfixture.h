#pragma once

// The world the start-up leaves behind, with a main window of its own: a program folder with its
// templates and data folders, the workspace, the central file open, the scripted seam. Taxpayer files
// and their rows are made by code.

#include "platform/db/database.h"
#include "support/gui.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"
#include "support/windowglobals.h"

#include <QDate>
#include <QStringList>

#include <memory>

class FrmMain;
class QWidget;

struct TaxpayerWorld
{
    TaxpayerWorld();
    ~TaxpayerWorld();
    TaxpayerWorld(const TaxpayerWorld&) = delete;
    TaxpayerWorld& operator=(const TaxpayerWorld&) = delete;

    // A central row, as "code|name|sort name|file name" reads it back.
    static void addCentralRow(const QString& code, const QString& name, const QString& sortName,
                              const QString& fileName);
    // A taxpayer file from the template with its Client row; an empty code leaves the table empty.
    static void makeTaxpayerFile(const QString& fileName, const QString& code, const QString& name,
                                 const QString& sortName = QString());
    // Both: a complete taxpayer.
    static void addTaxpayer(const QString& code, const QString& name, const QString& fileName);
    // A portfolio of a taxpayer file with a security, a block and one row in each transaction table
    // (Holdings::addSecurityWithEveryKind).
    static void addPortfolioWithHoldings(const QString& fileName, const QString& portName,
                                         const QString& symbol);
    // A security in an existing portfolio, with a block and one row in each transaction table.
    static void addHoldings(const QString& fileName, const QString& portName, const QString& symbol);

    // "code|name|sort name|file name", by code; read through a connection of its own.
    static QStringList centralRows();
    // The folder's file names, sorted.
    static QStringList taxpayerFolder();
    // One column of a statement on a file, through a connection of its own.
    static QStringList column(const QString& path, const QString& sql);
    static QString taxpayerFile(const QString& fileName);

    // The main window as a widget, its name panels and help bar.
    static QWidget* window();
    static QString panel(const char* name);
    static QString helpBar();

    TestProgramFolder folder;
    WindowGlobals globals { folder.path() };
    ScriptedInteraction script;
    ScopedInteraction installed { script };
    std::unique_ptr<FrmMain> mainWindow;
};

// A main window of the test's own, installed as frmMain() for its lifetime.
std::unique_ptr<FrmMain> makeMainWindow();

// Shows the dialog in a mode, writes "before" into the help bar, and gives a control a hint event:
// "focus", or "move" of the mouse (on a grid's rows for "name:viewport"). False when the dialog
// does not come up.
bool sendHintEvent(const QString& dialog, const QString& mode, const QString& control, const QString& event);
