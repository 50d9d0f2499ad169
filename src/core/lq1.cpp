/*
 * Defines the process-wide state that lq1.h declares, plus two helpers. Settings start empty,
 * false or zero, except giClientOrder at 1, until the INI file is read.
 */
#include "core/lq1.h"

#include "platform/ui/app.h"
#include "platform/ui/interaction.h"

std::unique_ptr<SettingsComponent> goSettings;
std::unique_ptr<FileUtilComponent> goFileUtil;
std::unique_ptr<Workspace> gwsMain;

QString gsINIFile;
QString gsTempPath;
QString gsReportFile;
QString gsCentralFile;
QString gsCentralTemplate;
QString gsClientTemplate;
QString gsReportTemplate;
QString gsCentralName;
QString gsSSFPath;
QString gsTaxpayerPath;

Database gdbCentral;
Database gdbClient;

bool gbUpdateAll = false;
bool gbRemove0Sec = false;
QString gsBasisYE;
bool gbAddSchDRpt = false;
std::int16_t giClientOrder = 1;
std::int16_t giSecOrder = 0;
std::int16_t giXactScope = 0;
QString gsXactStart;
QString gsXactEnd;
QString gsSchDFye;
QString gsExpPath;

QList<BlockShares> gaSharesLeft;
QList<BlockShares> gaSharesSold;
QStringList gsRemovedBlocks;

std::int16_t giChkFilesChoice = 0;

QString ProgramFolder()
{
    return App::path();
}

void ExitProgram()
{
    // Exit code 0 goes through the UI seam, not straight to the process.
    ui().endProcess(0);
}
