#pragma once

// What the maintenance tests share: a program folder with an open central file, the scripted seam,
// a stand-in main window whose clock moves on with each file worked on, and files to fill and read.

#include "core/datafiles/db_cent.h"
#include "core/shell/lq1.h"
#include "platform/db/database.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "support/fakemainwindow.h"
#include "support/programfiles.h"
#include "support/programglobals.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Each file that compress or repair takes up puts the clock on by 65 seconds.
class ClockWindow : public FakeMainWindow
{
public:
    explicit ClockWindow(ScriptedInteraction& script)
        : m_script(script)
    {
    }
    void SetHelpBar(const QString& text) override
    {
        FakeMainWindow::SetHelpBar(text);
        if (text.startsWith(QLatin1String("Compressing ")) || text.startsWith(QLatin1String("Repairing "))) {
            m_script.setNow(m_script.now().addSecs(65));
        }
    }

private:
    ScriptedInteraction& m_script;
};

struct Maintenance
{
    Maintenance()
    {
        ProgramFiles::setUp(folder);
        gsCentralName = QStringLiteral("CENTRAL.MDB");
        OpenCDB(ProgramFiles::makeCentral());
        window.helpBar.clear();
    }
    Maintenance(const Maintenance&) = delete;
    Maintenance& operator=(const Maintenance&) = delete;

    // A taxpayer's row in the central file and, unless told otherwise, its file with some records.
    void addTaxpayer(const QString& name, const QString& code, const QString& fileName, bool withFile = true)
    {
        gdbCentral.Execute(SqlStatement(
            QStringLiteral("INSERT INTO [Clients] ([Client Name], [Sort Name], [Client Code], [File Name]) "
                           "VALUES (:n, :n, :c, :f)"),
            { { QStringLiteral("n"), Value(name) },
              { QStringLiteral("c"), Value(code) },
              { QStringLiteral("f"), Value(fileName) } }));
        if (withFile) {
            fillWithChanges(ProgramFiles::makeTaxpayer(fileName), 400);
        }
    }

    // Change log rows, half of them deleted again, so that the file has room to give back.
    static void fillWithChanges(const QString& path, int rows)
    {
        Workspace ws(QStringLiteral("Fill"));
        Database db = ws.OpenDatabase(path);
        Transaction t(ws);
        for (int i = 0; i < rows; ++i) {
            db.Execute(SqlStatement(
                QStringLiteral("INSERT INTO [Change] ([Date], [Port Name], [Sec ID], [Description]) "
                               "VALUES (:d, :p, :i, :s)"),
                { { QStringLiteral("d"), Value(QDate(2006, 1, 1).addDays(i)) },
                  { QStringLiteral("p"), Value(QStringLiteral("Portfolio %1").arg(i % 7)) },
                  { QStringLiteral("i"), Value(static_cast<std::int32_t>(i)) },
                  { QStringLiteral("s"), Value(QStringLiteral("Change number %1 ").arg(i).repeated(8)) } }));
        }
        db.Execute(SqlStatement(QStringLiteral("DELETE FROM [Change] WHERE [Sec ID] % 2 = 1")));
        t.Commit();
    }

    QString taxpayerFile(const QString& name) const { return gsTaxpayerPath + name; }

    TestProgramFolder folder;
    ProgramGlobals globals { folder.path() };
    ScriptedInteraction script;
    ScopedInteraction installed { script };
    ClockWindow window { script };
};

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of every table, read through a workspace of its own; empty when the file does not open.
inline QStringList rowsOf(const QString& path)
{
    QStringList lines;
    Workspace ws(QStringLiteral("Inspect"));
    Database db = ws.OpenDatabase(path, false, true);
    for (const QString& table : db.TableNames()) {
        Recordset rs = db.OpenRecordset(table, dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const Value v = rs.Fields(i);
                cells << (v.isNull() ? QStringLiteral("<Null>") : v.toString());
            }
            lines << table + QStringLiteral(": ") + cells.join(QStringLiteral(" | "));
        }
    }
    return lines;
}

// The names in a folder, hidden ones too.
inline QStringList namesIn(const QString& folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
