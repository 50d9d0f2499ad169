#include "mainwin/blockwalk.h"

#include "core/mainwindow.h"
#include "platform/db/lqerror.h"

GaugeGuard::GaugeGuard()
{
    frmMain().StartHelpBarGauge();
}

GaugeGuard::~GaugeGuard()
{
    try {
        frmMain().StopHelpBarGauge();
    } catch (const LqError&) {
        // A main window that cannot say so keeps no gauge either.
    }
}
