#include "oldfiles.h"

#include "testsupport.h"

#include "platform/db/database.h"
#include "platform/db/workspace.h"

namespace {

// How far along the chain a schema is: the tag's place, today's for a tag outside the chain, the
// oldest for a Null tag.
int schemaAge(const std::optional<QString>& tag, const std::optional<QString>& schemaTag)
{
    const QStringList& tags = OldFiles::chainTags();
    const std::optional<QString> schema = schemaTag ? schemaTag : tag;
    if (!schema) {
        return 0;
    }
    const int at = int(tags.indexOf(*schema));
    return at < 0 ? int(tags.size()) - 1 : at;
}

bool before(int age, const char* tag)
{
    return age < OldFiles::chainTags().indexOf(QLatin1String(tag));
}

void setTag(Database& db, const std::optional<QString>& tag)
{
    Recordset rs = db.OpenRecordset(QStringLiteral("Version"), dbOpenTable);
    rs.MoveFirst();
    rs.Edit();
    rs[QStringLiteral("Version")] = tag ? Value(*tag) : Value();
    rs.Update();
}

// Before LQ2000.23 no field took the zero-length text.
void refuseZeroLength(Database& db)
{
    static const QStringList names
        = { QStringLiteral("Sec Name"), QStringLiteral("Description"), QStringLiteral("Cusip"),
            QStringLiteral("2nd Line"), QStringLiteral("Notes") };
    for (const QString& table : db.TableNames()) {
        for (const FieldDef& f : db.TableDefs(table).fields) {
            if (names.contains(f.name)) {
                db.SetAllowZeroLength(table, f.name, false);
            }
        }
    }
}

void replaceQuery(Database& db, const QString& name, const QString& sql,
                  const QString& parameters = QString())
{
    if (db.hasQueryDef(name)) {
        db.DeleteQueryDef(name);
    }
    db.CreateQueryDef(name, sql, parameters);
}

// Before LQ96.20 each security carried its own sell method and the queries read it from there.
void perSecuritySellMethod(Database& db, bool with96_12Queries)
{
    for (const char* name :
         { "All Secs", "Distinct Secs", "Get a Security", "Secs In Port", "Get Ports For Sec",
           "Get Entire Sell", "Delete Entire Sell", "Get Entire SplitDiv", "Delete Entire SplitDiv" }) {
        db.DeleteQueryDef(QLatin1String(name));
    }
    db.Execute(SqlStatement(QStringLiteral("DROP TABLE \"Sell Method\"")));
    db.Execute(SqlStatement(QStringLiteral("DELETE FROM lq_fields WHERE TableName = :t"),
                            { { QStringLiteral("t"), QStringLiteral("Sell Method") } }));
    db.Execute(SqlStatement(QStringLiteral("ALTER TABLE \"Security\" ADD COLUMN \"Sell Method\" INTEGER")));
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO lq_fields (TableName, FieldName, Type, Size, "
                                           "AllowZeroLength, Counter) VALUES (:t, :f, :ty, 0, 0, 0)"),
                            { { QStringLiteral("t"), QStringLiteral("Security") },
                              { QStringLiteral("f"), QStringLiteral("Sell Method") },
                              { QStringLiteral("ty"), int(FieldType::Integer) } }));
    replaceQuery(db, QStringLiteral("All Secs"),
                 QStringLiteral("SELECT [Port Name], [Sec Symbol], [2nd Line], [Sell Method], [Sec ID] FROM "
                                "[Security] ORDER BY [Sec Symbol];"));
    replaceQuery(db, QStringLiteral("Get a Security"),
                 QStringLiteral("SELECT [2nd Line], [Sell Method], [Sec ID], [Port Name], [Sec Symbol] FROM "
                                "[Security] WHERE [Port Name] = :sPortName AND [Sec Symbol] = :sSecSymbol;"),
                 QStringLiteral("sPortName Text, sSecSymbol Text"));
    replaceQuery(db, QStringLiteral("Secs In Port"),
                 QStringLiteral("SELECT [Port Name], [Sec Symbol], [2nd Line], [Sell Method], [Sec ID] FROM "
                                "[Security] WHERE [Port Name] = :sPortName ORDER BY [Sec Symbol];"),
                 QStringLiteral("sPortName Text"));
    if (with96_12Queries) {
        replaceQuery(db, QStringLiteral("Distinct Secs"),
                     QStringLiteral("SELECT DISTINCT [Sec Symbol], [Sell Method] FROM [Security] ORDER BY "
                                    "[Sec Symbol] ASC;"));
        replaceQuery(db, QStringLiteral("Get Ports For Sec"),
                     QStringLiteral("SELECT [Port Name], [Sec ID] FROM [Security] WHERE [Sec Symbol] = "
                                    ":sSecSymbol ORDER BY [Port Name] ASC;"),
                     QStringLiteral("sSecSymbol Text"));
    } else {
        db.DeleteQueryDef(QStringLiteral("Total Shares Per Table"));
    }
}

} // namespace

namespace OldFiles {

const QStringList& chainTags()
{
    static const QStringList tags = {
        QStringLiteral("LQ95.10"),   QStringLiteral("LQ96.10"),   QStringLiteral("LQ96.11"),
        QStringLiteral("LQ96.12"),   QStringLiteral("LQ96.13"),   QStringLiteral("LQ96.20"),
        QStringLiteral("LQ96.21"),   QStringLiteral("LQ97.10"),   QStringLiteral("LQ98.10"),
        QStringLiteral("LQ98.20"),   QStringLiteral("LQ99.10"),   QStringLiteral("LQ1999.10"),
        QStringLiteral("LQ1999.20"), QStringLiteral("LQ1999.21"), QStringLiteral("LQ2000.10"),
        QStringLiteral("LQ2000.20"), QStringLiteral("LQ2000.23"), QStringLiteral("LQ2001.01"),
        QStringLiteral("LQ2001.12"), QStringLiteral("LQ2005.20"),
    };
    return tags;
}

void makeCentral(const QString& path, const std::optional<QString>& tag,
                 const std::optional<QString>& schemaTag)
{
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), path);
    const int age = schemaAge(tag, schemaTag);
    Workspace ws(QStringLiteral("OldFiles"));
    Database db = ws.OpenDatabase(path, true);
    if (before(age, "LQ2000.23")) {
        refuseZeroLength(db);
    }
    if (before(age, "LQ2000.20")) {
        db.DeleteQueryDef(QStringLiteral("Get a Client"));
        db.DeleteQueryDef(QStringLiteral("DeleteClient"));
    }
    if (before(age, "LQ96.20")) {
        db.QueryDefs(QStringLiteral("dlgOpenClient"))
            .setSQL(QStringLiteral("SELECT [Client Name], [Client Code], [File Name] FROM [Clients] ORDER BY "
                                   "[Client Name];"),
                    QString());
    }
    setTag(db, tag);
    db.Close();
}

void makeTaxpayer(const QString& path, const std::optional<QString>& tag,
                  const std::optional<QString>& schemaTag)
{
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), path);
    const int age = schemaAge(tag, schemaTag);
    Workspace ws(QStringLiteral("OldFiles"));
    Database db = ws.OpenDatabase(path, true);
    if (before(age, "LQ96.20")) {
        perSecuritySellMethod(db, !before(age, "LQ96.12"));
    }
    if (before(age, "LQ2000.23")) {
        refuseZeroLength(db);
    }
    setTag(db, tag);
    db.Close();
}

void useTextDayQueries(const QString& path)
{
    const struct
    {
        const char* name;
        const char* parameters;
        const char* sql;
    } forms[] = {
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
    for (const auto& q : forms) {
        replaceQuery(db, QLatin1String(q.name), QLatin1String(q.sql), QLatin1String(q.parameters));
    }
    db.Close();
}

} // namespace OldFiles
