#pragma once

// The labels of the blocks that were removed because they held no transaction any more, shown to
// the user in the Removed Blocks dialog and printed on request. Nothing here writes a data file.

#include <QString>
#include <QStringList>

// In the order the blocks were removed; kept until the next removal refills it.
extern QStringList gsRemovedBlocks;

// Shows the list in the Removed Blocks dialog and returns once the user has closed it.
void ShowRemovedBlocks();

// The printed list, line by line: a heading, the taxpayer, portfolio and security, then each block
// indented by eight blanks.
QStringList RemovedBlocksListing(const QString& sClientName, const QString& sPortName,
                                 const QString& sSecName, const QStringList& blocks);
