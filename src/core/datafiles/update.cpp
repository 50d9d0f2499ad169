#include "core/datafiles/update.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/querytexts.h"
#include "core/datafiles/zerolen.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <QSet>

#include <iterator>

namespace {

enum class Work
{
    None,
    CentralTo96_20,
    CentralTo2000_20,
    ClientTo96_12,
    ClientTo96_20,
    ZeroLen
};

struct Step
{
    const char* from;
    const char* alsoFrom;
    const char* to;
    Work central;
    Work client;
};

// Every step tests the tag the steps before it left, so one run goes from any tag to the last.
constexpr Step steps[] = {
    { "LQ95.10", "LQ96.10", "LQ96.11", Work::None, Work::None },
    { "LQ96.11", nullptr, "LQ96.12", Work::None, Work::ClientTo96_12 },
    { "LQ96.12", nullptr, "LQ96.13", Work::None, Work::None },
    { "LQ96.13", nullptr, "LQ96.20", Work::CentralTo96_20, Work::ClientTo96_20 },
    { "LQ96.20", nullptr, "LQ96.21", Work::None, Work::None },
    { "LQ96.21", nullptr, "LQ97.10", Work::None, Work::None },
    { "LQ97.10", nullptr, "LQ98.10", Work::None, Work::None },
    { "LQ98.10", nullptr, "LQ98.20", Work::None, Work::None },
    { "LQ98.20", nullptr, "LQ1999.10", Work::None, Work::None },
    { "LQ99.10", nullptr, "LQ1999.10", Work::None, Work::None },
    { "LQ1999.10", nullptr, "LQ1999.20", Work::None, Work::None },
    { "LQ1999.20", nullptr, "LQ1999.21", Work::None, Work::None },
    { "LQ1999.21", nullptr, "LQ2000.10", Work::None, Work::None },
    { "LQ2000.10", nullptr, "LQ2000.20", Work::CentralTo2000_20, Work::None },
    { "LQ2000.20", nullptr, "LQ2000.23", Work::ZeroLen, Work::ZeroLen },
    { "LQ2000.23", nullptr, "LQ2001.01", Work::None, Work::None },
    { "LQ2001.01", nullptr, "LQ2001.12", Work::None, Work::None },
    { "LQ2001.12", nullptr, "LQ2005.20", Work::None, Work::None },
};

enum class Chain
{
    Central,
    Client
};

QString progressText(Chain chain, int stepIndex, const QString& reached)
{
    if (chain == Chain::Client) {
        return QStringLiteral("Updating to ") + reached;
    }
    return (stepIndex < 3 ? QStringLiteral("Updating SSF to ") : QStringLiteral("Updating to SSF "))
        + reached;
}

bool runWork(Work work, Database& db)
{
    switch (work) {
    case Work::None:
        return true;
    case Work::CentralTo96_20:
        return CentralTo96_20();
    case Work::CentralTo2000_20:
        return CentralTo2000_20();
    case Work::ClientTo96_12:
        return ClientTo96_12();
    case Work::ClientTo96_20:
        return ClientTo96_20();
    case Work::ZeroLen:
        return AllowZeroLenField(db);
    }
    return false;
}

// The names of the file's stored queries, as its listing gives them.
QSet<QString> storedQueryNames(const Database& db)
{
    QSet<QString> names;
    for (const CatalogEntry& e : db.ListObjects()) {
        if (e.tableType == CatalogEntry::Query) {
            names.insert(e.name);
        }
    }
    return names;
}

constexpr QueryText totalSharesPerTable = {
    "Total Shares Per Table", "lSecID Long",
    "SELECT 'Sell' AS Type, Sum(Shares) AS [Total Shares] FROM (Security INNER JOIN Blocks ON Security.[Sec "
    "ID] "
    "= Blocks.[Sec ID]) INNER JOIN Sell ON Blocks.[Block No] = Sell.[Block No] WHERE Security.[Sec ID] = "
    ":lSecID "
    "UNION SELECT 'Buy' AS Type, Sum(Shares) AS [Total Shares] FROM (Security INNER JOIN Blocks ON "
    "Security.[Sec ID] = Blocks.[Sec ID]) INNER JOIN Buy ON Blocks.[Block No] = Buy.[Block No] WHERE "
    "Security.[Sec ID] = :lSecID UNION SELECT 'Adjust' AS Type, Sum(Shares) AS [Total Shares] FROM (Security "
    "INNER JOIN Blocks ON Security.[Sec ID] = Blocks.[Sec ID]) INNER JOIN Adjust ON Blocks.[Block No] = "
    "Adjust.[Block No] WHERE Security.[Sec ID] = :lSecID UNION SELECT 'Split' AS Type, Sum(Shares) AS [Total "
    "Shares] FROM (Security INNER JOIN Blocks ON Security.[Sec ID] = Blocks.[Sec ID]) INNER JOIN Split ON "
    "Blocks.[Block No] = Split.[Block No] WHERE Security.[Sec ID] = :lSecID;"
};

// The forms that join each security to its symbol's row of the Sell Method table. Pattern parameters
// take "*" for all; any other value matches that one name.
constexpr QueryText sellMethodQueries[] = {
    { "All Secs", "",
      "SELECT [Security].[Port Name], [Security].[Sec Symbol], [Security].[2nd Line], [Sell Method].[Sell "
      "Method], [Security].[Sec ID] FROM [Security] INNER JOIN [Sell Method] ON [Security].[Sec Symbol] = "
      "[Sell "
      "Method].[Sec Symbol] ORDER BY [Security].[Sec Symbol];" },
    { "Distinct Secs", "sSymbol Text",
      "SELECT DISTINCT Security.[Sec Symbol], [Sell Method].[Sell Method] FROM Security INNER JOIN [Sell "
      "Method] "
      "ON Security.[Sec Symbol] = [Sell Method].[Sec Symbol] WHERE (:sSymbol = '*' OR Security.[Sec Symbol] "
      "= "
      ":sSymbol) ORDER BY Security.[Sec Symbol];" },
    { "Get a Security", "sPortName Text, sSecSymbol Text",
      "SELECT Security.[2nd Line], [Sell Method].[Sell Method], Security.[Sec ID], Security.[Port Name], "
      "Security.[Sec Symbol] FROM Security INNER JOIN [Sell Method] ON Security.[Sec Symbol] = [Sell "
      "Method].[Sec Symbol] WHERE ((Security.[Port Name] = :sPortName) AND (Security.[Sec Symbol] = "
      ":sSecSymbol));" },
    { "Secs In Port", "sPortName Text",
      "SELECT Security.[Port Name], Security.[Sec Symbol], Security.[2nd Line], [Sell Method].[Sell Method], "
      "Security.[Sec ID] FROM Security INNER JOIN [Sell Method] ON Security.[Sec Symbol] = [Sell "
      "Method].[Sec "
      "Symbol] WHERE ((Security.[Port Name] = :sPortName)) ORDER BY Security.[Sec Symbol];" },
    { "Get Ports For Sec", "sSecSymbol Text, sPortName Text",
      "SELECT [Port Name], [Sec ID] FROM Security WHERE [Sec Symbol] = :sSecSymbol AND (:sPortName = '*' OR "
      "[Port Name] = :sPortName) ORDER BY [Port Name];" },
};

const char* const templateQueries[]
    = { "Get Entire Sell", "Delete Entire Sell", "Get Entire SplitDiv", "Delete Entire SplitDiv" };

// The taxpayer template's forms of the stored queries that find a sale's or an event's rows by their
// day: they take the rows of the day whatever time of day a stored date holds. Files of the current
// tag written before hold forms that compared the stored text, so every file that reaches the current
// tag is given these; a file that holds them already is left as it is.
constexpr QueryText dayQueries[] = {
    { "Get Entire Sell", "lSecID Long, dtDate DateTime",
      "SELECT [Sell].[Sale Price], [Sell].[Shares], [Sell].[Fee], [Sell].[Notes], [Blocks].[Block ID], "
      "[Blocks].[Block No], [Sell].[Unique ID], [Sell].[Date] FROM [Blocks] INNER JOIN [Sell] ON "
      "[Blocks].[Block No] = [Sell].[Block No] WHERE [Blocks].[Sec ID] = :lSecID AND [Sell].[Date] >= "
      "date(:dtDate) AND [Sell].[Date] < date(:dtDate, '+1 day') ORDER BY substr([Blocks].[Date], 1, 10), "
      "[Blocks].[Block ID], [Sell].[Unique ID];" },
    { "Delete Entire Sell", "lSecID Long, dtDate DateTime",
      "DELETE FROM [Sell] WHERE [Date] >= date(:dtDate) AND [Date] < date(:dtDate, '+1 day') AND [Block "
      "No] IN (SELECT [Block No] FROM [Blocks] WHERE [Sec ID] = :lSecID);" },
    { "Get Entire SplitDiv", "lSecID Long, dtDate DateTime, nType Short",
      "SELECT [Split].[Pre Ratio], [Split].[Post Ratio], [Split].[Notes], [Split].[Shares], [Blocks].[Block "
      "ID], [Blocks].[Block No], [Split].[Unique ID], [Split].[Date], [Split].[Type] FROM [Blocks] INNER "
      "JOIN [Split] ON [Blocks].[Block No] = [Split].[Block No] WHERE [Blocks].[Sec ID] = :lSecID AND "
      "[Split].[Date] >= date(:dtDate) AND [Split].[Date] < date(:dtDate, '+1 day') AND [Split].[Type] = "
      ":nType ORDER BY substr([Blocks].[Date], 1, 10), [Blocks].[Block ID], [Split].[Unique ID];" },
    { "Delete Entire SplitDiv", "lSecID Long, dtDate DateTime, nType Short",
      "DELETE FROM [Split] WHERE [Date] >= date(:dtDate) AND [Date] < date(:dtDate, '+1 day') AND [Type] = "
      ":nType AND [Block No] IN (SELECT [Block No] FROM [Blocks] WHERE [Sec ID] = :lSecID);" },
};

constexpr QueryText centralClientQueries[] = {
    { "Get a Client", "sClientCode Text",
      "SELECT Clients.[Client Code] FROM Clients WHERE Clients.[Client Code] = :sClientCode;" },
    { "DeleteClient", "sClientCode Text", "DELETE FROM Clients WHERE Clients.[Client Code] = :sClientCode;" },
};

// Within the chain's transaction, so a kill leaves the old forms or the new ones, never some of each.
void giveDayQueries(Database& db)
{
    for (const QueryText& q : dayQueries) {
        const QString name = QString::fromLatin1(q.name);
        const QString sql = QString::fromLatin1(q.sql);
        const QString parameters = QString::fromLatin1(q.parameters);
        if (!db.hasQueryDef(name)) {
            db.CreateQueryDef(name, sql, parameters);
            continue;
        }
        QueryDef stored = db.QueryDefs(name);
        if (stored.SQL() != sql || stored.ParametersText() != parameters) {
            stored.setSQL(sql, parameters);
        }
    }
}

Database openTemplate(const char* name)
{
    return gwsMain->OpenDatabase(ProgramFolder() + QLatin1Char('/') + QLatin1String(name), true, true);
}

// The chain on one open file. A failed step leaves the transaction to roll back on the way out.
bool runChain(Chain chain, Database& db, bool bUpdateAll)
{
    if (!gwsMain) {
        throwError(Err::ObjectInvalid);
    }
    // Rolled back on every way out but the commit. The version tag is read under the write lock, so
    // that two programs opening an old file at once upgrade it once.
    WriteTransaction transaction(*gwsMain, db);
    Recordset version = db.OpenRecordset(QStringLiteral("Version"), dbOpenTable);
    version.MoveFirst();
    const Value stored = version[QStringLiteral("Version")].value();
    bool updateAll = bUpdateAll;
    QString tag;
    if (stored.isNull()) {
        tag = QStringLiteral("LQ96.10");
        updateAll = true;
    } else {
        tag = stored.toString();
    }
    for (int i = 0; i < int(std::size(steps)); ++i) {
        const Step& step = steps[i];
        const bool runs = updateAll || tag == QLatin1String(step.from)
            || (step.alsoFrom && tag == QLatin1String(step.alsoFrom));
        if (!runs) {
            continue;
        }
        const QString reached = QString::fromLatin1(step.to);
        frmMain().SetHelpBar(progressText(chain, i, reached));
        DoEvents();
        if (!runWork(chain == Chain::Central ? step.central : step.client, db)) {
            return false;
        }
        tag = reached;
    }
    if (chain == Chain::Client && tag == QLatin1String(steps[std::size(steps) - 1].to)) {
        giveDayQueries(db);
    }
    version.Edit();
    version[QStringLiteral("Version")] = tag;
    version.Update();
    version.Close();
    transaction.Commit();
    return true;
}

} // namespace

bool UpdateCentralDB(bool bUpdateAll)
{
    return runChain(Chain::Central, gdbCentral, bUpdateAll);
}

bool UpdateCurrClientDB(bool bUpdateAll)
{
    try {
        return runChain(Chain::Client, gdbClient, bUpdateAll);
    } catch (const LqError& e) {
        ErrorExit(e, "UpdateCurrClientDB");
        return false;
    }
}

bool CentralTo96_20()
{
    Database templ;
    try {
        templ = openTemplate("LQ_CENT.MDB");
        const QString name = QStringLiteral("dlgOpenClient");
        const bool exists = storedQueryNames(gdbCentral).contains(name);
        const QueryDef source = templ.QueryDefs(name);
        if (exists) {
            gdbCentral.QueryDefs(name).setSQL(source.SQL(), source.ParametersText());
        } else {
            gdbCentral.CreateQueryDef(name, source.SQL(), source.ParametersText());
        }
        templ.Close();
        return true;
    } catch (const LqError& e) {
        templ.Close();
        ErrorExit(e, "CentralTo96_20");
        return false;
    }
}

bool CentralTo2000_20()
{
    try {
        // Replaced when present, so that running the step again (Update All, a Null tag) does no harm.
        for (const QueryText& q : centralClientQueries) {
            ReplaceQuery(gdbCentral, q);
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "CentralTo2000_20");
        return false;
    }
}

bool ClientTo96_12()
{
    try {
        const QSet<QString> existing = storedQueryNames(gdbClient);
        // The older forms need the Security table's own Sell Method column; a file that has lost it
        // already gets the forms that the step to LQ96.20 writes anyway.
        const bool oldSecurity
            = gdbClient.TableDefs(ClientFile::Table::Security).field(ClientFile::Field::SellMethod)
            != nullptr;
        const QueryText wanted[] = {
            oldSecurity ? OlderDistinctSecs : sellMethodQueries[1],
            oldSecurity ? OlderPortsForSec : sellMethodQueries[4],
            totalSharesPerTable,
        };
        for (const QueryText& q : wanted) {
            if (!existing.contains(QString::fromLatin1(q.name))) {
                CreateQuery(gdbClient, q);
            }
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "ClientTo96_12");
        return false;
    }
}

bool ClientTo96_20()
{
    bool result = true;
    Database templ;
    try {
        templ = openTemplate("LQ_CLNT.MDB");
        const QSet<QString> existing = storedQueryNames(gdbClient);
        bool sellMethodTable = false;
        for (const CatalogEntry& e : gdbClient.ListObjects()) {
            sellMethodTable = sellMethodTable
                || (e.tableType == CatalogEntry::Table && e.name == QLatin1String("Sell Method"));
        }
        if (!sellMethodTable && !AddSellMethodTable()) {
            MsgBox(QStringLiteral(
                       "The Update routine was unable to add a table to the Taxpayer database. Please "
                       "close this Taxpayer file and open it again. If this problem persists, please "
                       "contact Technical Support."),
                   vbOKOnly + vbExclamation, QStringLiteral("Please Note!"));
            result = false;
        }
        // The rebuilt queries join the Sell Method table, and a failed migration is undone with the
        // whole run anyway, so they are only rebuilt over a table that stands.
        if (result) {
            for (const QueryText& q : sellMethodQueries) {
                const QString name = QString::fromLatin1(q.name);
                if (existing.contains(name)) {
                    gdbClient.DeleteQueryDef(name);
                }
                CreateQuery(gdbClient, q);
            }
            for (const char* n : templateQueries) {
                const QString name = QString::fromLatin1(n);
                const QueryDef source = templ.QueryDefs(name);
                if (existing.contains(name)) {
                    gdbClient.DeleteQueryDef(name);
                }
                gdbClient.CreateQueryDef(name, source.SQL(), source.ParametersText());
            }
        }
        templ.Close();
        return result;
    } catch (const LqError& e) {
        templ.Close();
        ErrorExit(e, "ClientTo96_20");
        return false;
    }
}
