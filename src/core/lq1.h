#pragma once

// The start-up unit: the program's spine and the process-wide state it sets up and tears down.

#include "platform/db/database.h"
#include "platform/db/workspace.h"
#include "platform/settings/fileutil.h"
#include "platform/settings/settings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// One block's label, number and share count, as the sale and split posts pass them around.
struct BlockShares
{
    QString BlockID;
    std::int32_t BlockNo = 0;
    double Shares = 0;
};

// Components and the workspace, made by Main and released by ExitProgram.
extern std::unique_ptr<SettingsComponent> goSettings;
extern std::unique_ptr<FileUtilComponent> goFileUtil;
extern std::unique_ptr<Workspace> gwsMain;

// Files and folders. Folders end in "/".
extern QString gsINIFile;
extern QString gsTempPath;
extern QString gsReportFile;
extern QString gsCentralFile;
extern QString gsCentralTemplate;
extern QString gsClientTemplate;
extern QString gsReportTemplate;
extern QString gsCentralName;
extern QString gsSSFPath;
extern QString gsTaxpayerPath;

// The open central file, for the whole run, and the one open taxpayer file, or none.
extern Database gdbCentral;
extern Database gdbClient;

// Settings read from the INI file.
extern bool gbUpdateAll;
extern bool gbRemove0Sec;
extern QString gsBasisYE;
extern bool gbAddSchDRpt;
extern std::int16_t giClientOrder;
extern std::int16_t giSecOrder;
extern std::int16_t giXactScope;
extern QString gsXactStart;
extern QString gsXactEnd;
extern QString gsSchDFye;
extern QString gsExpPath;

// Lists that live for the whole run: the shares left and sold per block during a sale, and the
// labels of blocks removed because they became empty.
extern QList<BlockShares> gaSharesLeft;
extern QList<BlockShares> gaSharesSold;
extern QStringList gsRemovedBlocks;

// The answer of the start-up check's question: 100 Delete, 101 Create, 102 Ignore, 0 none.
extern std::int16_t giChkFilesChoice;

// The program folder, with the templates beside the program.
QString ProgramFolder();

// Closes down the program and ends the process. Under a test the process end is only recorded,
// so callers return at once after it.
void ExitProgram();
