/*
 * Makes a copy of a data file's current template look like an older version of its kind.
 * VersionTags gives the chain's order, schemaAge maps a stored tag to its place in that order, and
 * before() tests that place against a named tag. ShapeAsVersion then takes away, for each schema
 * step the tag comes before, what that step adds: the taxpayer file's Sell Method table and its
 * query forms, the zero-length permission, the central file's client queries and the dialog
 * query's form. MakeTemplateOfVersion copies the template into the given file, shapes it, and only
 * then writes the tag into its Version row.
 */
#include "core/datafiles/versionshapes.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/querytexts.h"
#include "core/datafiles/zerolen.h"
#include "core/shell/lq1.h"
#include "platform/db/fileops.h"
#include "platform/db/workspace.h"

namespace {

// How far along the chain a schema is: the tag's place, today's for a tag outside the chain, the
// oldest for a Null tag.
int schemaAge(const Value& tag)
{
    const QStringList& tags = VersionTags();
    if (tag.isNull()) {
        // Place 0 is "LQ95.10", so every before() test holds and a Null tag gets the oldest shape.
        return 0;
    }
    const int at = int(tags.indexOf(tag.toString()));
    // A tag outside the list counts as the last place, 19 for "LQ2005.20"; no before() test can
    // hold then, and the template keeps today's shape.
    return at < 0 ? int(tags.size()) - 1 : at;
}

bool before(int age, const char* tag)
{
    // For example, "LQ96.13" has age 4 and "LQ96.20" sits at 5, so 4 < 5 holds. A tag argument
    // missing from the list gives -1, and the test never holds.
    return age < VersionTags().indexOf(QLatin1String(tag));
}

// The forms of the queries that read the Security table's own Sell Method column.
constexpr QueryText olderSecurityQueries[] = {
    { "All Secs", "",
      "SELECT [Port Name], [Sec Symbol], [2nd Line], [Sell Method], [Sec ID] FROM [Security] ORDER BY [Sec "
      "Symbol];" },
    { "Get a Security", "sPortName Text, sSecSymbol Text",
      "SELECT [2nd Line], [Sell Method], [Sec ID], [Port Name], [Sec Symbol] FROM [Security] WHERE [Port "
      "Name] "
      "= :sPortName AND [Sec Symbol] = :sSecSymbol;" },
    { "Secs In Port", "sPortName Text",
      "SELECT [Port Name], [Sec Symbol], [2nd Line], [Sell Method], [Sec ID] FROM [Security] WHERE [Port "
      "Name] "
      "= :sPortName ORDER BY [Sec Symbol];" },
};

// Before LQ96.20 each security carried its own sell method and the queries read it from there; before
// LQ96.12 two of them were not there yet.
void perSecuritySellMethod(Database& db, bool with96_12Queries)
{
    // These are deleted before the table is dropped; only some are written back below in their
    // older forms, and the Sell and SplitDiv ones are not.
    for (const char* name :
         { "All Secs", "Distinct Secs", "Get a Security", "Secs In Port", "Get Ports For Sec",
           "Get Entire Sell", "Delete Entire Sell", "Get Entire SplitDiv", "Delete Entire SplitDiv" }) {
        db.DeleteQueryDef(QLatin1String(name));
    }
    db.Execute(SqlStatement(QStringLiteral("DROP TABLE \"Sell Method\"")));
    // lq_fields keeps a row per table field: the dropped table's rows are removed, and the column
    // added next gets one row, with size 0 and neither the zero-length flag nor the counter flag
    // set.
    db.Execute(SqlStatement(QStringLiteral("DELETE FROM lq_fields WHERE TableName = :t"),
                            { { QStringLiteral("t"), Value(ClientFile::Table::SellMethod) } }));
    db.Execute(SqlStatement(QStringLiteral("ALTER TABLE \"Security\" ADD COLUMN \"Sell Method\" INTEGER")));
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO lq_fields (TableName, FieldName, Type, Size, "
                                           "AllowZeroLength, Counter) VALUES (:t, :f, :ty, 0, 0, 0)"),
                            { { QStringLiteral("t"), Value(ClientFile::Table::Security) },
                              { QStringLiteral("f"), Value(ClientFile::Field::SellMethod) },
                              { QStringLiteral("ty"), int(FieldType::Integer) } }));
    for (const QueryText& q : olderSecurityQueries) {
        ReplaceQuery(db, q);
    }
    // For example, "LQ96.11" has age 2, which is before "LQ96.12" at 3, so it takes the else
    // branch. That branch removes the Total Shares Per Table query, which the step to LQ96.12
    // adds.
    if (with96_12Queries) {
        ReplaceQuery(db, OlderDistinctSecs);
        ReplaceQuery(db, OlderPortsForSec);
    } else {
        db.DeleteQueryDef(QStringLiteral("Total Shares Per Table"));
    }
}

void setVersion(Database& db, const Value& tag)
{
    // Writes the first row of the Version table. A Null tag is written as Null, which the chain
    // reads as its oldest start with every step run.
    Recordset rs = db.OpenRecordset(ClientFile::Table::Version, dbOpenTable);
    rs.MoveFirst();
    rs.Edit();
    rs[ClientFile::Field::Version] = tag;
    rs.Update();
}

} // namespace

const QStringList& VersionTags()
{
    // The chain's order, as its steps run. "LQ98.20" and "LQ99.10" both step to "LQ1999.10".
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

void ShapeAsVersion(Database& db, DataFileKind kind, const Value& schemaTag)
{
    const int age = schemaAge(schemaTag);
    // Runs for taxpayer files of "LQ96.13" or older; the flag holds from "LQ96.12" on.
    if (kind == DataFileKind::Taxpayer && before(age, "LQ96.20")) {
        perSecuritySellMethod(db, !before(age, "LQ96.12"));
    }
    if (before(age, "LQ2000.23")) {
        SetZeroLengthFields(db, false); // no field took the zero-length text yet
    }
    // Removes the two queries that the step to LQ2000.20 adds, so that the step can create them
    // again.
    if (kind == DataFileKind::Central && before(age, "LQ2000.20")) {
        db.DeleteQueryDef(QStringLiteral("Get a Client"));
        db.DeleteQueryDef(QStringLiteral("DeleteClient"));
    }
    if (kind == DataFileKind::Central && before(age, "LQ96.20")) {
        // Before LQ96.20 the query had this plain form with no parameters; the step to LQ96.20
        // copies the template's form over it.
        db.QueryDefs(QStringLiteral("dlgOpenClient"))
            .setSQL(QStringLiteral("SELECT [Client Name], [Client Code], [File Name] FROM [Clients] ORDER BY "
                                   "[Client Name];"),
                    QString());
    }
}

QString CurrentTemplate(DataFileKind kind)
{
    return ProgramFolder() + QLatin1Char('/')
        + (kind == DataFileKind::Central ? TemplateFile::Central : TemplateFile::Client);
}

void MakeTemplateOfVersion(FileOps::SiblingTemp& file, DataFileKind kind, const Value& tag)
{
    // The file is closed before the function returns. Any raise from the layer leaves the shaping
    // partly done in the file.
    file.copyFrom(CurrentTemplate(kind));
    Workspace ws(QStringLiteral("Versions"));
    Database db = ws.OpenDatabase(file.path(), true);
    ShapeAsVersion(db, kind, tag);
    setVersion(db, tag);
    db.Close();
}
