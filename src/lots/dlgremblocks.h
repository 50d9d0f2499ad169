#pragma once

#include "lots/lotswidgets.h"

#include <QFont>

// "Removed Blocks": the blocks that went because they held no transaction any more.
class DlgRemBlocks : public LotsDialog
{
    Q_OBJECT

public:
    explicit DlgRemBlocks(QWidget* parent = nullptr);
};

// Prints the removed blocks list, with the taxpayer, portfolio and security, through the print
// dialog; a file is a printer too, so it works without one.
void PrintREmovedBlocks();

// The printed list's font: fixed-pitch, so that the three values line up under one another.
QFont RemovedBlocksFont();
