#pragma once

// A taxpayer open for a basis run: a program folder with its templates, the workspace, the central
// file, one taxpayer file and this run's scratch report file, the scripted seam, a stand-in main
// window and a scripted method prompt. Portfolios, securities, blocks and transactions are written
// by code, as the program stores them, in one transaction that the first run commits.

#include "platform/db/database.h"
#include "support/fakemainwindow.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"
#include "support/windowglobals.h"

#include <QDate>
#include <QStringList>

#include <cstdint>
#include <memory>

class Transaction;
class Workspace;

// The seam that also records whether a database transaction was open at each message box.
class RecordingInteraction : public ScriptedInteraction
{
public:
    int msgBox(const QString& prompt, int style, const QString& title) override;
    QList<int> levels; // the workspace's transaction level at each box
};

struct BasisWorld
{
    BasisWorld();
    ~BasisWorld();
    BasisWorld(const BasisWorld&) = delete;
    BasisWorld& operator=(const BasisWorld&) = delete;

    void addCentral(const QString& symbol, const QString& name);
    static void addPortfolio(const QString& name);
    // The security and, when its symbol has none yet, its sell method row.
    static std::int32_t addSecurity(const QString& portName, const QString& symbol, int method);
    // A block with its purchase (type 10) or reinvestment (20); its label is the next free one of
    // its day.
    static std::int32_t buy(std::int32_t secID, const QDate& date, double cost, double shares, double fee = 0,
                            int type = 10);
    // A sale of shares (stored negated) from a block.
    static void sell(std::int32_t blockNo, const QDate& date, double shares, double price, double fee = 0);

    void openPortfolio(const QString& portName);
    void selectSecurity(const QString& symbol);

    bool run(std::int16_t scope, const QDate& yearEnd, std::int16_t kind);
    // The rows of a statement on the scratch report file, their fields joined by "|" ("<Null>" for
    // Null; dates mm/dd/yyyy, money and numbers in their shortest form). The file stays open for
    // reading until the next run.
    QStringList report(const QString& sql);
    void closeReader();

    // The sell method prompt answered next, with the method code (255 for Cancel) and its check box.
    // What each prompt showed is kept ("preset|message|check box"), with the transaction level.
    void answerPrompt(std::int16_t method, bool tick);
    QStringList prompts;
    QList<int> promptLevels;

    TestProgramFolder folder;
    WindowGlobals globals { folder.path() };
    RecordingInteraction script;
    ScopedInteraction installed { script };
    FakeMainWindow window;
    std::unique_ptr<Workspace> reader;
    Database readerFile;
    std::unique_ptr<Transaction> rows; // the rows written before the first run
};

// The usual year end of the tests.
inline const QDate YearEnd2005(2005, 12, 31);
