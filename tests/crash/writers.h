#pragma once

// The writers the crash test kills: each a post of the program that must leave every file whole and
// be all there or not there at all, whenever the process ends.
//
// To add a writer (a buy, a sale, a split, a report fill), add a row to writers() in writers.cpp:
//  - prepare: makes the files the writer works on, in the world's folders (the central file and
//    the taxpayer DOE01 "John Doe" are there already). Not watched.
//  - open: what the program has open when the user starts the post (gdbCentral, a taxpayer, a
//    portfolio). Not watched.
//  - run: the post itself, as the program calls it. Every write, sync, rename, removal and file
//    creation from here on is a kill point. The questions it asks and the dialogs it works are
//    queued on script() first; anything else it asks is a failure.
// The test then kills the post at a spread of those points, rolls back what SQLite finds
// unfinished, starts the program again and checks every file, the next opening of each taxpayer, the
// leftovers, and that the files equal either their state before the post or after it.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ScriptedInteraction;

struct Writer
{
    const char* name;
    void (*prepare)();
    void (*open)();
    void (*run)();
    // The post's last step is finished by the next start (a new taxpayer's file is put in place):
    // the files before that start are not compared, only after it.
    bool finishedByStart = false;
    // The post runs in the program's own main window rather than the stand-in: it works on the
    // security shown there, its blocks and its transactions.
    bool mainWindow = false;
    // The post is killed before each of its operations, not at a sample of them.
    bool everyPoint = false;
};

const std::vector<Writer>& writers();
const Writer* findWriter(const QString& name);

// The seam the driver installed, on which a writer queues what its post asks.
ScriptedInteraction& script();

// The folder the Schedule D export writes into.
QString exportFolder();

// What the user has open before a sale: the holdings' portfolio, FMAGX shown.
void openSaleHoldings();
// A sale of FMAGX on 12/15/2005 as the user enters it in the sale dialog: `shares` picked by specific
// identification from the block that holds only its purchase ("pick"), or oldest first ("fifo").
// beforeOK runs once the entry is made, before OK. What the sale is expected to meet: "posted", or
// a refusal ("refused": the blocks no longer hold the shares; "removed": the block picked from was
// removed; "replaced": another program removed or replaced the taxpayer file), which is answered, and
// the dialog is then cancelled. True when the sale was posted.
bool sellFmagx(const QString& how, const QString& shares, const QString& expected,
               const std::function<void()>& beforeOK);
// The Delete Block command on the block that holds only its purchase, answered Yes; true when the
// block went.
bool deleteOnlyBuyBlock();

// Posts of FMAGX as the user enters them in their dialogs, for programs side by side. beforeOK runs
// once the entry is made, before OK. True when the post went through and its dialog closed.
// The split of every block on 09/01/2005, 3 for 2.
bool splitFmagx(const std::function<void()>& beforeOK);
// The rollback of every block's purchases after 04/30/2005, its warning and question answered OK and
// Yes; the labels of the blocks it removed.
QStringList rollBackFmagxBuys(const std::function<void()>& beforeOK);
// A purchase of that many shares on the day, in a block of its own.
bool buyFmagx(const QDate& date, double shares);
// An adjustment of the shares of block 06/02/2003-1, selected first, on the day ("mm/dd/yyyy"). The
// boxes it shows, in order: "question" (an adjustment of that day exists) answered Yes, "short" (the
// block would end a day below zero), "before" (the adjustment would come before the block's purchase)
// "removed" (another program removed the block) and "replaced" (another program removed or replaced
// the taxpayer file) answered OK. A refused adjustment's dialog is cancelled; after "removed" the
// program has closed it.
void openAdjustedFmagxBlock();
bool adjustFmagx(const QString& date, const QString& shares, const QStringList& boxes,
                 const std::function<void()>& beforeOK = {});
// The deletion of that block with Delete Block, its question answered Yes.
void deleteAdjustedFmagxBlock();

// Delete Taxpayer Info on John Doe, in the list of taxpayers to delete, its question answered Yes; a
// refusal of a file another program holds is answered OK. True when the file went.
bool deleteDoe();
// The symbol added to the central file alone, as the Security Symbols File dialog adds it.
bool addSymbol(const QString& symbol);
// VFINX added to the portfolio in the Add Security dialog, named as FMAGX is: the name's question is
// answered OK, and atNameQuestion runs while it waits (another program adds VFINX to the central file
// meanwhile). The central file's refusal "Symbol in use!" is answered OK, atRefusal running while it
// waits; the question about the changed name is answered No. True when the portfolio holds VFINX.
bool addVfinx(const std::function<void()>& atNameQuestion, const std::function<void()>& atRefusal);

// A file the prepare damaged on purpose, for a repair or a compress to meet: as long as its bytes
// are as the prepare left them (the file untouched, or a copy of it kept), the check after the next
// start does not require it whole.
void markDamagedOnPurpose(const QString& path);
QStringList damagedOnPurpose(); // the digests of their bytes

// The files every writer starts from: the central file with three securities, and the taxpayer
// DOE01 with a change log of some length, closed again.
void prepareStandardFiles();
