/*
 * Builds data files that look the way older releases left them. A copy of the current template is
 * opened, cut back by ShapeAsVersion to one version's schema, and its Version row stamped with a
 * tag, which may differ from the schema's version. useTextDayQueries instead replaces four stored
 * queries in an existing file with older text forms.
 */
#include "oldfiles.h"

#include "testsupport.h"

#include "core/datafiles/querytexts.h"
#include "core/datafiles/versionshapes.h"
#include "platform/db/database.h"
#include "platform/db/workspace.h"

namespace {

void setTag(Database& db, const std::optional<QString>& tag)
{
    // Writes into the first row of the Version table; an absent tag stores Null.
    Recordset rs = db.OpenRecordset(QStringLiteral("Version"), dbOpenTable);
    rs.MoveFirst();
    rs.Edit();
    rs[QStringLiteral("Version")] = tag ? Value(*tag) : Value();
    rs.Update();
}

// A file made from the kind's template, shaped as the schema's version and holding the tag.
void make(const QString& path, DataFileKind kind, const std::optional<QString>& tag,
          const std::optional<QString>& schemaTag)
{
    TestProgramFolder::copyTemplate(
        kind == DataFileKind::Central ? QStringLiteral("LQ_CENT.MDB") : QStringLiteral("LQ_CLNT.MDB"), path);
    // Without a schemaTag, the schema follows the tag, so makeTaxpayer(path, "LQ1999.10") both
    // shapes and stamps the file as that version. Passing a schemaTag gives a file whose stamp and
    // shape disagree.
    const std::optional<QString> schema = schemaTag ? schemaTag : tag;
    Workspace ws(QStringLiteral("OldFiles"));
    Database db = ws.OpenDatabase(path, true);
    ShapeAsVersion(db, kind, schema ? Value(*schema) : Value());
    // The file is stamped after it is shaped, and then closed, so the caller opens it afresh.
    setTag(db, tag);
    db.Close();
}

} // namespace

namespace OldFiles {

const QStringList& chainTags()
{
    return VersionTags();
}

void makeCentral(const QString& path, const std::optional<QString>& tag,
                 const std::optional<QString>& schemaTag)
{
    make(path, DataFileKind::Central, tag, schemaTag);
}

void makeTaxpayer(const QString& path, const std::optional<QString>& tag,
                  const std::optional<QString>& schemaTag)
{
    make(path, DataFileKind::Taxpayer, tag, schemaTag);
}

void useTextDayQueries(const QString& path)
{
    // Each entry gives a query's name, its typed parameters and its SQL. Together they fetch and
    // delete a sale's rows and an event's rows for one security on one day.
    const QueryText forms[] = {
        { "Get Entire Sell", "lSecID Long, dtDate DateTime",
          "SELECT [Sell].[Sale Price], [Sell].[Shares], [Sell].[Fee], [Sell].[Notes], [Blocks].[Block ID], "
          "[Blocks].[Block No], [Sell].[Unique ID], [Sell].[Date] FROM [Blocks] INNER JOIN [Sell] ON "
          "[Blocks].[Block No] = [Sell].[Block No] WHERE [Blocks].[Sec ID] = :lSecID AND [Sell].[Date] = "
          ":dtDate ORDER BY [Blocks].[Date], [Blocks].[Block ID], [Sell].[Unique ID];" },
        { "Delete Entire Sell", "lSecID Long, dtDate DateTime",
          "DELETE FROM [Sell] WHERE [Date] = :dtDate AND [Block No] IN (SELECT [Block No] FROM [Blocks] "
          "WHERE [Sec ID] = :lSecID);" },
        { "Get Entire SplitDiv", "lSecID Long, dtDate DateTime, nType Short",
          "SELECT [Split].[Pre Ratio], [Split].[Post Ratio], [Split].[Notes], [Split].[Shares], "
          "[Blocks].[Block ID], [Blocks].[Block No], [Split].[Unique ID], [Split].[Date], [Split].[Type] "
          "FROM [Blocks] INNER JOIN [Split] ON [Blocks].[Block No] = [Split].[Block No] WHERE "
          "[Blocks].[Sec ID] = :lSecID AND [Split].[Date] = :dtDate AND [Split].[Type] = :nType ORDER BY "
          "[Blocks].[Date], [Blocks].[Block ID], [Split].[Unique ID];" },
        { "Delete Entire SplitDiv", "lSecID Long, dtDate DateTime, nType Short",
          "DELETE FROM [Split] WHERE [Date] = :dtDate AND [Type] = :nType AND [Block No] IN (SELECT [Block "
          "No] FROM [Blocks] WHERE [Sec ID] = :lSecID);" },
    };
    Workspace ws(QStringLiteral("OldFiles"));
    Database db = ws.OpenDatabase(path, true);
    // Every form goes through ReplaceQuery on the same open file, which is closed once all four
    // are done.
    for (const QueryText& q : forms) {
        ReplaceQuery(db, q);
    }
    db.Close();
}

} // namespace OldFiles
