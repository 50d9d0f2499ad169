#pragma once

// What the data file tests share: the world the start-up leaves behind (a program folder with its
// templates, the workspace, the data folders, the scripted seam, a stand-in main window), and plain
// descriptions of a file to compare.

#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "support/fakemainwindow.h"
#include "support/programfiles.h"
#include "support/programglobals.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QFile>
#include <QStringList>

struct DataFiles
{
    DataFiles()
    {
        ProgramFiles::setUp(folder);
        State(CLIENTCLOSED);
    }
    DataFiles(const DataFiles&) = delete;
    DataFiles& operator=(const DataFiles&) = delete;

    // The central template put in place and opened as the start-up opens it, less the upgrade.
    void openCentral() { ProgramFiles::openCentral(); }
    QString taxpayerFile(const QString& name) const { return gsTaxpayerPath + name; }
    QString templatePath(const char* name) const { return folder.file(QLatin1String(name)); }

    TestProgramFolder folder;
    ProgramGlobals globals { folder.path() };
    ScriptedInteraction script;
    ScopedInteraction installed { script };
    FakeMainWindow window;
};

// The tables with their fields and the stored queries, one line each.
inline QStringList schemaOf(const Database& db)
{
    QStringList lines;
    for (const QString& t : db.TableNames()) {
        for (const FieldDef& f : db.TableDefs(t).fields) {
            lines << QStringLiteral("%1.%2 type %3 size %4 zero-length %5")
                         .arg(t, f.name)
                         .arg(int(f.type))
                         .arg(f.size)
                         .arg(f.allowZeroLength);
        }
    }
    for (const CatalogEntry& e : db.ListObjects()) {
        if (e.tableType == CatalogEntry::Query) {
            const QueryDef q = db.QueryDefs(e.name);
            lines << QStringLiteral("query %1 (%2) %3").arg(q.Name(), q.ParametersText(), q.SQL());
        }
    }
    lines.sort();
    return lines;
}

inline QString cellText(const Value& v)
{
    return v.isNull() ? QStringLiteral("<Null>") : v.toString();
}

// The schema and every row of every table.
inline QStringList contentOf(Database& db)
{
    QStringList lines = schemaOf(db);
    for (const QString& t : db.TableNames()) {
        Recordset rs = db.OpenRecordset(t, dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                cells << cellText(rs.Fields(i));
            }
            lines << t + QStringLiteral(": ") + cells.join(QStringLiteral(" | "));
        }
    }
    return lines;
}

// A file's content, read through a workspace of its own.
inline QStringList contentOfFile(const QString& path)
{
    Workspace ws(QStringLiteral("Inspect"));
    Database db = ws.OpenDatabase(path, false, true);
    return contentOf(db);
}

inline QString versionOf(Database& db)
{
    Recordset rs = db.OpenRecordset(QStringLiteral("Version"), dbOpenTable);
    rs.MoveFirst();
    return cellText(rs[QStringLiteral("Version")].value());
}

// The values of one column of a statement's rows, as text.
inline QStringList columnOf(Database& db, const SqlStatement& statement, const QString& column)
{
    QStringList values;
    Recordset rs = db.OpenRecordset(statement, dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        values << cellText(rs.Fields(column));
    }
    return values;
}

// The header of the common error message, up to and including the location.
inline QString errorLocation(const QString& location)
{
    return QStringLiteral("Location:           ") + location + QLatin1Char('\n');
}
