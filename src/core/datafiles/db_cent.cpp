/*
 * Opens and closes the shared central file held in gdbCentral, and adds, changes, deletes and
 * reads its securities and its usage count. Adding runs the same questions, centralTakes, before
 * addCentralRow, either in one call or split in two so that a caller can write the row under its
 * own lock and show a refusal afterwards. The user-facing calls put up an hourglass and report an
 * LqError through ErrorExit. The Read calls and AddSecRowToCDB hand the error back to their caller
 * instead. The security and usage reads need OpenCDB to have set gdbCentral first.
 */
#include "core/datafiles/db_cent.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/update.h"
#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <optional>

namespace {

// The CUSIP placeholder for a security without one. A match on it is never questioned, since many
// securities can carry it.
const QString NoCusip = QStringLiteral("NO CUSIP");

bool askNameExists()
{
    // Any answer but Cancel counts as going ahead with the duplicate name.
    return MsgBox(QStringLiteral("The Security Name you entered already exists in another ")
                      + QStringLiteral("Security. If you still want to use this name ")
                      + QStringLiteral("click OK, otherwise click Cancel."),
                  vbOKCancel + vbQuestion + vbDefaultButton1, QStringLiteral("Name already exists"))
        != vbCancel;
}

bool askCusipExists()
{
    return MsgBox(QStringLiteral("The CUSIP you entered already exists in another ")
                      + QStringLiteral("Security. If you still want to use this CUSIP ")
                      + QStringLiteral("click OK, otherwise click Cancel."),
                  vbOKCancel + vbQuestion + vbDefaultButton1, QStringLiteral("CUSIP already exists"))
        != vbCancel;
}

// A count the file holds as Null counts as none yet.
std::int32_t usageCount(Recordset& rs)
{
    const Value v = rs[CentralFile::Field::UsageCount].value();
    return v.isNull() ? 0 : v.toLong();
}

} // namespace

void OpenCDB(const QString& sPath)
{
    try {
        // The file is opened before its tables are checked, so a path that cannot be opened at all
        // fails with the engine's own error.
        gdbCentral = gwsMain->OpenDatabase(sPath);
        if (!IsCentralFile(gdbCentral)) {
            // Another program's database under the central file's name: said as what it is, not as
            // a missing table deep in the version chain.
            gdbCentral.Close();
            throwError(Err::UnrecognizedFormat,
                       QStringLiteral("Unrecognized database format '%1': it is not a Security Symbols File.")
                           .arg(sPath));
        }
        // The version upgrade runs only on a file that passed the table check.
        UpdateCentralDB(gbUpdateAll);
    } catch (const LqError& e) {
        // A failure of the opening, the format check or the upgrade all end here through the
        // common error exit.
        ErrorExit(e, "OpenCDB");
    }
}

void CloseCDB()
{
    try {
        gdbCentral.Close();
        gdbCentral = Database();
    } catch (const LqError& e) {
        // Shutdown itself calls this, so the error is reported and nothing more.
        ReportError(e, "CloseCDB");
    }
}

namespace {

// The questions before a symbol goes into the file: False when it is there already or the user
// declined the name or CUSIP of another security.
bool centralTakes(const QString& sSecName, const QString& sSymbol, const QString& sCusip)
{
    // Opened as a table so that Seek can use its indexes: PrimaryKey for the symbol, then Sec Name
    // and CUSIP on the same recordset.
    Recordset rs = gdbCentral.OpenRecordset(CentralFile::Table::Securities, dbOpenTable);
    rs.setIndex(QStringLiteral("PrimaryKey"));
    rs.Seek(QStringLiteral("="), sSymbol);
    // An existing symbol is refused outright, with no question; a matching name or CUSIP only
    // asks.
    if (!rs.NoMatch()) {
        MsgBox(QStringLiteral("The Symbol: ") + sSymbol + QStringLiteral(" already exists. ")
                   + QStringLiteral("Please enter a new Symbol or use ")
                   + QStringLiteral("the Security that already exists."),
               vbOKOnly + vbInformation, QStringLiteral("Symbol already exists"));
        return false;
    }
    rs.setIndex(QStringLiteral("Sec Name"));
    rs.Seek(QStringLiteral("="), sSecName);
    if (!rs.NoMatch() && !askNameExists()) {
        return false;
    }
    rs.setIndex(QStringLiteral("CUSIP"));
    rs.Seek(QStringLiteral("="), sCusip);
    // Short-circuit order: no match accepts without a question, a match holding NO CUSIP accepts
    // too, and only a real duplicate CUSIP asks. Example: for sCusip "NO CUSIP", the seek finds a
    // row whose CUSIP is NO CUSIP, and the result is true without asking.
    return rs.NoMatch() || rs[CentralFile::Field::Cusip].toStringOrEmpty() == NoCusip || askCusipExists();
}

void addCentralRow(const QString& sSecName, const QString& sSymbol, const QString& sCusip)
{
    Recordset rs = gdbCentral.OpenRecordset(CentralFile::Table::Securities, dbOpenTable);
    // No checks here: callers run centralTakes first. A row that still collides is left to the
    // caller's catch, where symbolInUse tells a duplicate key apart from other errors.
    rs.AddNew();
    rs[CentralFile::Field::SecName] = sSecName;
    rs[CentralFile::Field::SecSymbol] = sSymbol;
    rs[CentralFile::Field::Cusip] = sCusip;
    rs.Update();
}

// The symbol was added by another program meanwhile.
bool symbolInUse(const LqError& e, const QString& sSymbol, const char* location)
{
    // Only a duplicate key is told to the user as a symbol in use; every other error goes to
    // ErrorExit under the given location. Either way the result is false, so callers can return it
    // as their own.
    if (e.number() == Err::DuplicateKey) {
        MsgBox(QStringLiteral("The Symbol: ") + sSymbol + QStringLiteral(" is already ")
                   + QStringLiteral("in use. Please enter a new Symbol or use")
                   + QStringLiteral("the Security that already exits."),
               vbOKOnly + vbInformation, QStringLiteral("Symbol in use!"));
    } else {
        ErrorExit(e, location);
    }
    return false;
}

} // namespace

bool AddSecToCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip)
{
    HourglassGuard hourglass;
    try {
        if (!centralTakes(sSecName, sSymbol, sCusip)) {
            return false;
        }
        addCentralRow(sSecName, sSymbol, sCusip);
        DBEngine::Idle();
        return true;
    } catch (const LqError& e) {
        return symbolInUse(e, sSymbol, "AddSecToCDB");
    }
}

bool CheckSecForCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip)
{
    HourglassGuard hourglass;
    try {
        return centralTakes(sSecName, sSymbol, sCusip);
    } catch (const LqError& e) {
        ErrorExit(e, "AddSecToCDB");
        return false;
    }
}

// The error is copied out of the handler so it outlives the catch; nullopt means the row was
// written.
std::optional<LqError> AddSecRowToCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip)
{
    try {
        addCentralRow(sSecName, sSymbol, sCusip);
        return std::nullopt;
    } catch (const LqError& e) {
        return e;
    }
}

void ShowSecRowRefusal(const LqError& e, const QString& sSymbol)
{
    symbolInUse(e, sSymbol, "AddSecToCDB");
}

bool ModSecInCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip)
{
    // Held in an optional so that the hourglass can be dropped before DoEvents on success; every
    // other exit drops it on return.
    std::optional<HourglassGuard> hourglass;
    hourglass.emplace();
    try {
        Recordset rs = gdbCentral.QueryDefs(QStringLiteral("Get Securities")).OpenRecordset(dbOpenDynaset);
        // Another security's name or CUSIP is only warned about; the symbol compares exactly.
        rs.FindFirst(CentralFile::Field::SecName, sSecName);
        // A name found on the symbol's own row belongs to the row being edited, so it raises no
        // question.
        if (!rs.NoMatch() && rs[CentralFile::Field::SecSymbol].toStringOrEmpty() != sSymbol
            && !askNameExists()) {
            return false;
        }
        rs.FindFirst(CentralFile::Field::Cusip, sCusip);
        if (!rs.NoMatch() && rs[CentralFile::Field::SecSymbol].toStringOrEmpty() != sSymbol
            && rs[CentralFile::Field::Cusip].toStringOrEmpty() != NoCusip && !askCusipExists()) {
            return false;
        }
        // The symbol is looked up last, so the row being edited is the current one when Edit runs.
        // A symbol deleted meanwhile is reported instead of written.
        rs.FindFirst(CentralFile::Field::SecSymbol, sSymbol);
        if (rs.NoMatch()) {
            MsgBox(QStringLiteral("The Security you have specified can't be found. You may ")
                       + QStringLiteral("need to Add it again."),
                   vbOKOnly + vbInformation, QStringLiteral("Security not found"));
            return false;
        }
        rs.Edit();
        rs[CentralFile::Field::SecName] = sSecName;
        // The row was found by this symbol, so writing it back leaves it unchanged.
        rs[CentralFile::Field::SecSymbol] = sSymbol;
        rs[CentralFile::Field::Cusip] = sCusip;
        rs.Update();
        DBEngine::Idle();
        rs.Close();
        hourglass.reset();
        DoEvents();
        return true;
    } catch (const LqError& e) {
        // A duplicate key from Update is shown as a symbol in use and returns false, without the
        // error exit.
        if (e.number() == Err::DuplicateKey) {
            MsgBox(QStringLiteral("The Symbol: ") + sSymbol + QStringLiteral(" already exists.")
                       + QStringLiteral("Please enter a new Symbol, or use")
                       + QStringLiteral("the Security that already exits."),
                   vbOKOnly + vbInformation, QStringLiteral("Symbol in use!"));
            return false;
        }
        ErrorExit(e, "ModSecInCDB");
        return false;
    }
}

bool DelSecFromCDB(const QString& sSymbol)
{
    HourglassGuard hourglass;
    try {
        // The DeleteSecurity query takes the symbol as its sSecSymbol parameter.
        QueryDef qd = gdbCentral.QueryDefs(QStringLiteral("DeleteSecurity"));
        qd.setParameter(QStringLiteral("sSecSymbol"), sSymbol);
        qd.Execute();
        DBEngine::Idle();
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "DelSecFromCDB");
        return false;
    }
}

QString ReadSecInfoFromCDB(const QString& sSymbol, const QString& sField)
{
    // The symbol's row through its key, rather than finding it in every row of the file: the
    // security panel and the reports look up names one symbol at a time.
    Recordset rs = gdbCentral.OpenRecordset(CentralFile::Table::Securities, dbOpenTable);
    rs.setIndex(QStringLiteral("PrimaryKey"));
    rs.Seek(QStringLiteral("="), sSymbol);
    if (rs.NoMatch()) {
        // This sentinel is distinct from the empty string that a Null field reads as.
        return QString::fromLatin1(SYMBOL_NOT_IN_SSF);
    }
    // A name or CUSIP the file holds as Null reads as empty, not as an error.
    return rs[sField].toStringOrEmpty();
}

QString GetSecInfoFromCDB(const QString& sSymbol, const QString& sField)
{
    HourglassGuard hourglass;
    try {
        // Errors are caught here, not in ReadSecInfoFromCDB, so that the Read call can hand them
        // to its own caller untold.
        return ReadSecInfoFromCDB(sSymbol, sField);
    } catch (const LqError& e) {
        ErrorExit(e, "GetSecInfoFromCDB");
        return QString();
    }
}

void AddUsage(Database& db)
{
    try {
        // Two programs starting at once each count: the count is read under the write lock.
        WriteTransaction count(*gwsMain, db);
        // Opened after the transaction has begun, so the count is read under the lock.
        Recordset rs = db.OpenRecordset(CentralFile::Table::Usage, dbOpenTable);
        // This code adds a row only when the table is empty; otherwise the first row is the one
        // counted.
        if (rs.Eof()) {
            rs.AddNew(); // starts from the field's default, 0
        } else {
            rs.MoveFirst();
            rs.Edit();
        }
        // usageCount reads Null as 0. A new row becomes 1, and a row holding 41 becomes 42.
        rs[CentralFile::Field::UsageCount] = usageCount(rs) + 1;
        rs.Update();
        rs.Close();
        // The commit follows the Update, so the new count is written before the lock ends.
        count.Commit();
        DBEngine::Idle();
    } catch (const LqError& e) {
        ErrorExit(e, "AddUsage");
    }
}

bool IsCentralFile(Database& db)
{
    // Table names compare without regard to case. All four tables must be present, and extra
    // tables do not matter.
    const QStringList tables = db.TableNames();
    using namespace CentralFile;
    for (const QLatin1StringView name : { Table::Clients, Table::Securities, Table::Usage, Table::Version }) {
        if (!tables.contains(name, Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

std::int32_t ReadUsageCount()
{
    Recordset rs = gdbCentral.OpenRecordset(CentralFile::Table::Usage, dbOpenTable);
    // Reads the first row, the one AddUsage counts into.
    rs.MoveFirst();
    return usageCount(rs);
}

std::int32_t GetUsageCount()
{
    HourglassGuard hourglass;
    try {
        // A failed read returns 0 after the error exit, the same value as a Null count.
        return ReadUsageCount();
    } catch (const LqError& e) {
        ErrorExit(e, "GetUsageCount");
        return 0;
    }
}
