/*
 * Writes taxpayer rows directly. addCentralRow adds a Clients row through gdbCentral, which must
 * already be open. addClientRow opens the taxpayer file in a workspace of its own to add its
 * Client row. folderFiles lists the taxpayer folder.
 */
#include "support/taxpayerfiles.h"

#include "core/shell/lq1.h"
#include "platform/db/database.h"
#include "platform/db/workspace.h"

#include <QDir>

namespace TaxpayerFiles {

void addCentralRow(const QString& code, const QString& name, const QString& sortName, const QString& fileName)
{
    Recordset rs = gdbCentral.OpenRecordset(QStringLiteral("Clients"), dbOpenTable);
    rs.AddNew();
    rs[QStringLiteral("Client Name")] = name;
    rs[QStringLiteral("Sort Name")] = sortName;
    rs[QStringLiteral("Client Code")] = code;
    rs[QStringLiteral("File Name")] = fileName;
    rs.Update();
}

void addClientRow(const QString& path, const QString& code, const QString& name, const QString& sortName,
                  const QDate& yearEnd)
{
    // A separate workspace leaves gwsMain and gdbClient untouched while the row is written.
    Workspace ws(QStringLiteral("Setup"));
    Database db = ws.OpenDatabase(path);
    Recordset rs = db.OpenRecordset(QStringLiteral("Client"), dbOpenTable);
    rs.AddNew();
    rs[QStringLiteral("Client Name")] = name;
    rs[QStringLiteral("Sort Name")] = sortName;
    rs[QStringLiteral("Client Code")] = code;
    rs[QStringLiteral("2nd Line")] = QStringLiteral("line ");
    rs[QStringLiteral("Year End")] = yearEnd;
    rs.Update();
}

QStringList folderFiles()
{
    // Files only, sorted by name ignoring case, so subfolders are left out.
    return QDir(gsTaxpayerPath).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

} // namespace TaxpayerFiles
