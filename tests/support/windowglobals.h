#pragma once

// The program's globals with those of the main window's subsystem: for tests that link it.

#include "mainwin/f_amsec.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "support/programglobals.h"

class WindowGlobals : public ProgramGlobals
{
public:
    explicit WindowGlobals(const QString& programFolder = QString())
        : ProgramGlobals(programFolder)
    {
        keep(gsCurrSecSymbol);
        keep(gsSecDispName);
        keep(gsSecDispCusip);
        keep(gsSecDisp2ndLine);
        keep(gsFindSecSymbol);
        keep(gsFindSecName);
        keep(gsFindCusip);
    }
};
