#pragma once

#include "support/programglobals.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QString>
#include <QTemporaryDir>

// A program folder for a whole start-up, with its own temporary folder and per-user store, and the
// scripted seam; what the start-up leaves is taken down again.
struct StartUpFolder
{
    StartUpFolder();
    StartUpFolder(const StartUpFolder&) = delete;
    StartUpFolder& operator=(const StartUpFolder&) = delete;

    // Keeps the per-user store in the folder at path.
    static void useStore(const QString& path);

    TestProgramFolder folder;
    QTemporaryDir temp;
    QTemporaryDir store;
    ProgramGlobals globals { folder.path() };
    ScriptedInteraction script;
    ScopedInteraction installed { script };
};
