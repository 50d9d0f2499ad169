#pragma once

#include <QString>

class TestProgramFolder;

// The program's data files in a test program folder, as the start-up leaves them: the data folders'
// paths, the workspace, and the central and taxpayer files made from the templates.
namespace ProgramFiles {

// gsSSFPath and gsTaxpayerPath, each with its trailing "/", and gsCentralFile, named CENTRAL.MDB.
void setPaths(const TestProgramFolder& folder);
// The workspace gwsMain and the paths.
void setUp(const TestProgramFolder& folder);
// The central file made from its template; its path.
QString makeCentral();
// ... and opened as gdbCentral.
void openCentral();
// A taxpayer file made from its template in the taxpayer folder; its path.
QString makeTaxpayer(const QString& fileName);
// ... and opened as gdbClient.
void openTaxpayer(const QString& fileName);

} // namespace ProgramFiles
