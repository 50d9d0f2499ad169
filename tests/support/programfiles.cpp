/*
 * Sets up the program's data files in a test program folder. setUp makes the workspace gwsMain and
 * sets the global data paths. The make functions copy the central and taxpayer templates into
 * place. The open functions open those copies through gwsMain as gdbCentral and gdbClient, so
 * setUp must run first.
 */
#include "support/programfiles.h"

#include "core/shell/lq1.h"
#include "platform/db/workspace.h"
#include "support/testsupport.h"

namespace ProgramFiles {

void setPaths(const TestProgramFolder& folder)
{
    // The trailing slash lets a file name be appended directly, as gsCentralFile and makeTaxpayer
    // do.
    gsTaxpayerPath = folder.clientFolder() + QLatin1Char('/');
    gsSSFPath = folder.centralFolder() + QLatin1Char('/');
    gsCentralFile = gsSSFPath + QStringLiteral("CENTRAL.MDB");
}

void setUp(const TestProgramFolder& folder)
{
    gwsMain = std::make_unique<Workspace>();
    setPaths(folder);
}

QString makeCentral()
{
    return TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), gsCentralFile);
}

void openCentral()
{
    gdbCentral = gwsMain->OpenDatabase(makeCentral());
}

QString makeTaxpayer(const QString& fileName)
{
    return TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), gsTaxpayerPath + fileName);
}

void openTaxpayer(const QString& fileName)
{
    gdbClient = gwsMain->OpenDatabase(makeTaxpayer(fileName));
}

} // namespace ProgramFiles
