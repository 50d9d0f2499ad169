#pragma once

// Another program with a data file open too, through a workspace of its own. It waits for no lock: a
// write while the file is locked fails at once, as "locked" (3000).

#include "platform/db/workspace.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>

struct OtherProgram
{
    // The open taxpayer file.
    OtherProgram();
    explicit OtherProgram(const QString& path);
    // One post of its own, through the support/holdings.h writers; the error number it met, 0 for none.
    int write(const std::function<void(Database& file)>& rows);
    // The same for a purchase of the shares in a block of its own, labelled with the day and 1.
    int buy(std::int32_t secID, const QDate& date, double shares);

    Workspace ws;
    Database file;
};
