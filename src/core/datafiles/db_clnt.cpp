#include "core/datafiles/db_clnt.h"

#include "core/aux1.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/datafiles/update.h"
#include "core/dlgnewmodclientform.h"
#include "core/errhndlr.h"
#include "core/maintenance/keptcopies.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cerrno>
#include <cstring>

namespace {

const QString ClientTemplate = QStringLiteral("LQ_CLNT.MDB");
constexpr Forms::Form NewModClientForm = dlgNewModClientForm::form;

// Run-time errors of the file copy, numbered as the runtime numbers them.
constexpr int BadFileName = 52;
constexpr int FileAlreadyExists = 58;

Value dateValue(const QDate& date)
{
    return date.isValid() ? Value(date) : Value();
}

bool fileNameIsFree(const QString& name)
{
    QueryDef qd = gdbCentral.QueryDefs(QStringLiteral("File Name"));
    qd.setParameter(QStringLiteral("sFileName"), name);
    if (!qd.OpenRecordset(dbOpenSnapshot).Eof()) {
        return false;
    }
    const QStringList entries
        = QDir(gsTaxpayerPath)
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    // A new taxpayer's file that waits under its hidden name has its name already.
    return !QFileInfo::exists(FileOps::keptPathFor(gsTaxpayerPath + name));
}

void taxpayerCodeInUse(const QString& code)
{
    MsgBox(QStringLiteral("The Taxpayer Code: ") + code + QStringLiteral(" is already ")
               + QStringLiteral("in use. Please enter a new Taxpayer Code."),
           vbOKOnly + vbInformation, QStringLiteral("Taxpayer Code in use!"));
}

bool clientExists(const QString& code)
{
    return !gdbCentral.OpenRecordset(Query_GetClientCDB(code), dbOpenSnapshot).Eof();
}

// Opening a taxpayer that another program deleted after this one listed it: no taxpayer is left
// open, and the user is told. False, for OpenClient.
bool taxpayerDeletedElsewhere(const QString& sClientCode)
{
    CloseClientFile();
    MsgBox(QStringLiteral("The taxpayer with the taxpayer code ") + sClientCode
               + QStringLiteral(" was deleted by another program after this program listed it. ")
               + QStringLiteral("No taxpayer is open."),
           vbOKOnly + vbExclamation, QLatin1String(REMOVED_BY_OTHER_PROGRAM));
    return false;
}

// From now on every write to the open taxpayer file first makes sure that the file still holds this
// taxpayer: another taxpayer's file copied over it in place is refused as a replaced one. A file
// without the taxpayer's row has nothing to tell it by, and goes unchecked.
void holdAsTaxpayerFile(const QString& sClientCode)
{
    if (!gdbClient.TableNames().contains(ClientFile::Table::Client, Qt::CaseInsensitive)
        || gdbClient.OpenRecordset(Query_GetClient(sClientCode), dbOpenSnapshot).Eof()) {
        return;
    }
    gdbClient.RequireOwnerRow(ClientFile::Table::Client, ClientFile::Field::ClientCode, Value(sClientCode));
}

// True while another program holds the taxpayer's file set aside to delete the taxpayer.
bool setAsideElsewhere(const QString& sFileName)
{
    return IsPlainFileName(sFileName) && FileOps::isLive(FileOps::keptPathFor(gsTaxpayerPath + sFileName));
}

// Opening a taxpayer while another program deletes it: no taxpayer is left open, and the user is told.
// False, for OpenClient.
bool taxpayerBeingDeleted(const QString& sClientCode)
{
    CloseClientFile();
    MsgBox(QStringLiteral("The taxpayer with the taxpayer code ") + sClientCode
               + QStringLiteral(" is being deleted by another program. No taxpayer is open."),
           vbOKOnly + vbExclamation, QLatin1String(REMOVED_BY_OTHER_PROGRAM));
    return false;
}

// The central rows' file names, in lower case as the folder matches them.
QSet<QString> clientFileNames(Database& central)
{
    QSet<QString> names;
    for (Recordset rs = central.OpenRecordset(
             SqlStatement(QStringLiteral("SELECT [File Name] FROM [Clients]")), dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext()) {
        names.insert(rs.Fields(0).toStringOrEmpty().toLower());
    }
    return names;
}

// OpenClient's offer to make a missing taxpayer file anew.
bool offerNewClientFile(const QString& sClientCode)
{
    if (MsgBox(QStringLiteral("A File does not exist for this Taxpayer. Would you like to ")
                   + QStringLiteral("create a new one?"),
               vbYesNo + vbExclamation, QStringLiteral("No Taxpayer File"))
        != vbYes) {
        MsgBox(QStringLiteral("Open Taxpayer cancelled"), vbOKOnly + vbInformation,
               QStringLiteral("Cancelled..."));
        return false;
    }
    Recordset rs = gdbCentral.OpenRecordset(Query_GetClientCDB(sClientCode), dbOpenDynaset);
    if (rs.Eof()) {
        return taxpayerDeletedElsewhere(sClientCode);
    }
    rs.MoveFirst();
    OfferClientAnew(gdbCentral, rs);
    return false;
}

// OpenClient's answer to a taxpayer file that is not under its name. True once it is back there and
// open; otherwise the user has been told or asked, and no taxpayer is open.
bool openMissingClientFile(const QString& sClientCode, const QString& sClientName, const QString& sFileName)
{
    // Another program deleting the taxpayer holds its file set aside, then takes its row.
    if (setAsideElsewhere(sFileName)) {
        return taxpayerBeingDeleted(sClientCode);
    }
    if (!clientExists(sClientCode)) {
        return taxpayerDeletedElsewhere(sClientCode);
    }
    // A file a stopped deletion or creation left set aside is the taxpayer's: a new one made in its
    // place would leave it to the next start's sweep.
    const KeptClientFile kept = PutKeptClientFileInPlace(sFileName);
    switch (kept.fate) {
    case KeptClientFile::Fate::PutBack:
        return OpenClientFile(sFileName);
    case KeptClientFile::Fate::BeingDeleted:
        return taxpayerBeingDeleted(sClientCode);
    case KeptClientFile::Fate::Stuck:
        StuckClientFileNotice(sClientName, sFileName, kept);
        return false;
    case KeptClientFile::Fate::None:
        break;
    }
    return offerNewClientFile(sClientCode);
}

// A new taxpayer's file, made whole under a hidden name beside its own: the template's copy with its
// Client row. Nothing shows under the file's name until it is put in place; a stop before that
// leaves only a hidden file that the next start removes, or, once the taxpayer's central row is
// written, puts in place. Errors are reported as the file creation's; nullptr then.
std::unique_ptr<FileOps::SiblingTemp> makeClientFile(const QString& sName, const QString& sSortName,
                                                     const QString& sCode, const QString& s2ndLine,
                                                     const QDate& dtYearEnd, const QString& sFileName)
{
    HourglassGuard hourglass;
    const QString target = gsTaxpayerPath + sFileName;
    std::unique_ptr<FileOps::SiblingTemp> made;
    Database db;
    try {
        if (!IsPlainFileName(sFileName)) {
            throwError(BadFileName, QStringLiteral("Bad file name or number"));
        }
        const QString source = ProgramFolder() + QLatin1Char('/') + ClientTemplate;
        if (!QFile::exists(source)) {
            throwError(Err::FileNotFound, QStringLiteral("File not found: '%1'").arg(source));
        }
        if (QFileInfo::exists(target)) {
            throwError(FileAlreadyExists, QStringLiteral("File already exists: '%1'").arg(target));
        }
        if (!QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
            throwError(Err::PathNotFound,
                       QStringLiteral("Path not found: '%1'").arg(QFileInfo(target).absolutePath()));
        }
        made = std::make_unique<FileOps::SiblingTemp>(target, true);
        made->copyFrom(source);
        // The template may be read-only where the program is installed; its copy is the taxpayer's.
        QFile::setPermissions(made->path(),
                              QFile::permissions(source) | QFile::ReadOwner | QFile::WriteOwner);

        db = gwsMain->OpenDatabase(made->path(), true, false);
        Recordset rs = db.OpenRecordset(ClientFile::Table::Client, dbOpenTable);
        rs.AddNew();
        rs[ClientFile::Field::ClientName] = sName;
        rs[ClientFile::Field::SortName] = sSortName;
        rs[ClientFile::Field::ClientCode] = sCode;
        rs[ClientFile::Field::SecondLine] = storedOptionalLine(s2ndLine);
        rs[ClientFile::Field::YearEnd] = dateValue(dtYearEnd);
        rs.Update();
        rs.Close();
        db.Close();
        return made;
    } catch (const LqError& e) {
        db.Close();
        made.reset();
        ErrorExit(e, "CreateClientFile");
        return nullptr;
    }
}

void deleteCentralRow(const QString& sCode)
{
    QueryDef qd = gdbCentral.QueryDefs(QStringLiteral("DeleteClient"));
    qd.setParameter(QStringLiteral("sClientCode"), sCode);
    qd.Execute();
}

void removeCentralRow(const QString& sCode)
{
    try {
        deleteCentralRow(sCode);
    } catch (const LqError&) {
        // The error that led here is the one reported.
    }
}

// Gives a file made by makeClientFile its name; never over a file that took the name meanwhile.
void putInPlace(FileOps::SiblingTemp& made, const QString& sFileName)
{
    const QString target = gsTaxpayerPath + sFileName;
    if (!made.moveTo(target, false)) {
        if (QFileInfo::exists(target)) {
            throwError(FileAlreadyExists, QStringLiteral("File already exists: '%1'").arg(target));
        }
        throwError(Err::PathFileAccess, QStringLiteral("Path/File access error: '%1'").arg(target));
    }
}

// An older run that stopped between the two commits of a change left the central row and the
// file's Client row disagreeing, or the user took a file of a code no taxpayer has as this
// taxpayer's. The taxpayer was found by its central row, so the file takes its name, sort name and
// code.
void alignClientRow(const QString& sClientCode)
{
    if (!gdbClient.TableNames().contains(ClientFile::Table::Client, Qt::CaseInsensitive)) {
        return; // what reads the file's taxpayer reports that
    }
    Recordset central = gdbCentral.OpenRecordset(Query_GetClientCDB(sClientCode), dbOpenSnapshot);
    Recordset own = gdbClient.OpenRecordset(ClientFile::Table::Client, dbOpenTable);
    if (central.Eof() || own.Eof()) {
        return;
    }
    central.MoveFirst();
    own.MoveFirst();
    const QLatin1StringView fields[]
        = { ClientFile::Field::ClientName, ClientFile::Field::SortName, ClientFile::Field::ClientCode };
    bool same = true;
    for (const QLatin1StringView field : fields) {
        same = same && own[field].toStringOrEmpty() == central[field].toStringOrEmpty();
    }
    if (same) {
        return;
    }
    own.Edit();
    for (const QLatin1StringView field : fields) {
        own[field] = central[field].value();
    }
    own.Update();
}

// Whose records an opened taxpayer file holds, as its Client row's code tells.
struct RecordsHeld
{
    enum class Holder
    {
        Taxpayer, // the taxpayer opened, or no Client row to tell by
        Listed, // another taxpayer of the central file
        Unlisted, // a code no taxpayer of the central file has
    };
    Holder holder = Holder::Taxpayer;
    QString name; // the holder's name: the central row's for a listed one, else the file's own
    QString code;
};

RecordsHeld recordsHeld(const QString& sClientCode)
{
    if (!gdbClient.TableNames().contains(ClientFile::Table::Client, Qt::CaseInsensitive)) {
        return {};
    }
    Recordset own = gdbClient.OpenRecordset(ClientFile::Table::Client, dbOpenSnapshot);
    if (own.Eof()) {
        return {};
    }
    own.MoveFirst();
    const QString code = own[ClientFile::Field::ClientCode].toStringOrEmpty();
    // Codes compare as the central file's key does, without regard to letter case.
    if (code.compare(sClientCode, Qt::CaseInsensitive) == 0) {
        return {};
    }
    Recordset listed = gdbCentral.OpenRecordset(Query_GetClientCDB(code), dbOpenSnapshot);
    if (!listed.Eof()) {
        listed.MoveFirst();
        return { RecordsHeld::Holder::Listed, listed[CentralFile::Field::ClientName].toStringOrEmpty(),
                 code };
    }
    return { RecordsHeld::Holder::Unlisted, own[ClientFile::Field::ClientName].toStringOrEmpty(), code };
}

// The way back to a taxpayer's own records once another file took the place of its file.
QString wayBackTo(const QString& sFileName)
{
    const QString own = QStringLiteral("a copy of the taxpayer's own file from your backups (File > Restore ")
        + QStringLiteral("Taxpayer From Disk names the folder)");
    if (sFileName.size() > 4) {
        const QString backup = BackupName(sFileName);
        if (QFileInfo(gsTaxpayerPath + backup).isFile()) {
            return QStringLiteral("its backup ") + backup
                + QStringLiteral(" in the same folder, which Compress and Repair made, or ") + own;
        }
    }
    return own;
}

// A taxpayer's file found holding another taxpayer's records is never relabelled without the user's
// word: the records of a listed taxpayer are not opened as this one's, and a code no taxpayer has is
// taken as this taxpayer's only when the user says so. True when the file may be opened as the
// taxpayer's.
bool takeAsTaxpayerFile(const QString& sClientCode, const QString& sClientName, const QString& sFileName)
{
    const RecordsHeld held = recordsHeld(sClientCode);
    const QString taxpayer
        = sClientName + QStringLiteral(" (taxpayer code ") + sClientCode + QLatin1Char(')');
    const QString path = gsTaxpayerPath + sFileName;
    switch (held.holder) {
    case RecordsHeld::Holder::Taxpayer:
        return true;
    case RecordsHeld::Holder::Listed:
        MsgBox(QStringLiteral("The file of the taxpayer ") + taxpayer + QStringLiteral(", ") + path
                   + QStringLiteral(", holds the records of the taxpayer ") + held.name
                   + QStringLiteral(" (taxpayer code ") + held.code
                   + QStringLiteral("): that taxpayer's file was copied over it. It was not opened, and ")
                   + QStringLiteral("nothing in it was changed. To get the records of ") + sClientName
                   + QStringLiteral(" back, put in place of ") + sFileName + QStringLiteral(" ")
                   + wayBackTo(sFileName) + QStringLiteral(". No taxpayer is open."),
               vbOKOnly + vbExclamation, QStringLiteral("Another Taxpayer's File"));
        return false;
    case RecordsHeld::Holder::Unlisted:
        return MsgBox(QStringLiteral("The file of the taxpayer ") + taxpayer + QStringLiteral(", ") + path
                          + QStringLiteral(", holds the records of ") + held.name
                          + QStringLiteral(" with the taxpayer code ") + held.code
                          + QStringLiteral(", which no taxpayer in the Security Symbols File has. Are these ")
                          + QStringLiteral("the records of ") + sClientName
                          + QStringLiteral("? Yes gives the file this taxpayer's name, sort name and code; ")
                          + QStringLiteral("No leaves the file as it is and opens no taxpayer."),
                      vbYesNo + vbQuestion + vbDefaultButton2, QStringLiteral("Another Taxpayer's File?"))
            == vbYes;
    }
    return false;
}

} // namespace

bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

QString CalcClientFileName(const QString& sSortName)
{
    HourglassGuard hourglass;
    try {
        for (;;) {
            QString name = sSortName.left(4);
            for (qsizetype i = 0; i < name.size(); ++i) {
                if (!IsAlphaNum(name.at(i).unicode())) {
                    name.truncate(i);
                    break;
                }
            }
            const QDateTime now = Now();
            if (name.isEmpty()) {
                name = QLocale(QLocale::English).toString(now.date(), QStringLiteral("MMM"));
            }
            name += QString::number(now.time().minute()) + QString::number(now.time().second())
                + QStringLiteral(".mdb");
            if (fileNameIsFree(name)) {
                return name;
            }
            // The clock has to move on before another name can come out.
            ui().wait(250);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "CalcClientFileName");
        return QString();
    }
}

bool CreateClientFile(const QString& sName, const QString& sSortName, const QString& sCode,
                      const QString& s2ndLine, const QDate& dtYearEnd, const QString& sFileName)
{
    HourglassGuard hourglass;
    std::unique_ptr<FileOps::SiblingTemp> made
        = makeClientFile(sName, sSortName, sCode, s2ndLine, dtYearEnd, sFileName);
    if (!made) {
        return false;
    }
    try {
        putInPlace(*made, sFileName);
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "CreateClientFile");
        return false;
    }
}

KeptClientFile PutKeptClientFileInPlace(const QString& sFileName)
{
    using Fate = KeptClientFile::Fate;
    if (!IsPlainFileName(sFileName)) {
        return {};
    }
    const QString target = gsTaxpayerPath + sFileName;
    const QString kept = FileOps::keptPathFor(target);
    if (!QFileInfo(kept).isFile()) {
        return {};
    }
    if (FileOps::isLive(kept)) {
        return { Fate::BeingDeleted, kept, QString() };
    }
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        return { Fate::Stuck, kept,
                 QStringLiteral("something else in the Taxpayer folder has the name ") + sFileName };
    }
    try {
        DBEngine::RecoverFile(kept);
    } catch (const LqError& e) {
        return { Fate::Stuck, kept, e.text() };
    }
    if (!FileOps::renameNoReplace(kept, target)) {
        const int error = errno;
        return { Fate::Stuck, kept,
                 QStringLiteral("it could not be renamed (") + QString::fromLocal8Bit(std::strerror(error))
                     + QLatin1Char(')') };
    }
    return { Fate::PutBack, target, QString() };
}

void StuckClientFileNotice(const QString& sClientName, const QString& sFileName, const KeptClientFile& kept)
{
    QString cause = kept.cause;
    while (cause.endsWith(QLatin1Char('.'))) {
        cause.chop(1);
    }
    MsgBox(QStringLiteral("The file of the taxpayer ") + sClientName + QStringLiteral(" was set aside as ")
               + kept.keptPath + QStringLiteral(" by work that did not finish, and it cannot go back under ")
               + QStringLiteral("its name ") + sFileName + QStringLiteral(": ") + cause
               + QStringLiteral(". It holds the taxpayer's records and has been left as it is. Put that ")
               + QStringLiteral("right, then start the program again, which puts the file back."),
           vbOKOnly + vbExclamation, QStringLiteral("Taxpayer File set aside"));
}

bool OpenClientFile(const QString& sFileName)
{
    try {
        CloseClientFile();
        if (!IsPlainFileName(sFileName)) {
            // A name that would lead out of the taxpayer folder counts as no file at all.
            throwError(Err::FileNotFoundDb, QStringLiteral("Could not find file '%1'.").arg(sFileName));
        }
        gdbClient = gwsMain->OpenDatabase(gsTaxpayerPath + sFileName);
        return true;
    } catch (const LqError& e) {
        if (e.number() == Err::FileNotFoundDb) {
            throw;
        }
        ErrorExit(e, "OpenClientFile");
        return false;
    }
}

void CloseClientFile()
{
    try {
        gdbClient.Close();
        gdbClient = Database();
        State(CLIENTCLOSED);
    } catch (const LqError& e) {
        ErrorExit(e, "CloseClientFile");
    }
}

ClientRemoval RemoveClient(const QString& sClientCode, const QString& sFileName)
{
    const QString path = gsTaxpayerPath + sFileName;
    std::optional<DBEngine::FileHold> hold;
    if (IsPlainFileName(sFileName) && QFileInfo(path).isFile()) {
        // Held against every other program from the in-use test to the removal: a file another
        // program has open would be lost to it with every post it makes.
        try {
            hold.emplace(path);
        } catch (const LqError& e) {
            if (e.number() == Err::PermissionDenied) {
                return ClientRemoval::FileInUse;
            }
            if (e.number() != Err::FileNotFoundDb) {
                throw;
            }
        }
    }
    if (!hold) {
        deleteCentralRow(sClientCode);
        return ClientRemoval::Removed;
    }
    // Marked live before it takes its kept name, so that no other start puts it back meanwhile.
    const FileOps::LiveMark live(path);
    const QString kept = FileOps::keptPathFor(path);
    if (!FileOps::renameNoReplace(path, kept)) {
        throwError(Err::PathFileAccess, QStringLiteral("Path/File access error: '%1'").arg(path));
    }
    try {
        deleteCentralRow(sClientCode);
    } catch (const LqError&) {
        // Should the file not go back now, the next start puts it back: the row is still there.
        FileOps::renameNoReplace(kept, path);
        throw;
    }
    // Should the removal fail, the next start removes it: the row is gone.
    FileOps::remove(kept);
    return ClientRemoval::Removed;
}

void OfferClientAnew(Database& central, Recordset& rs)
{
    const QStringList fields = { CentralFile::Field::ClientName, CentralFile::Field::SortName,
                                 CentralFile::Field::ClientCode, CentralFile::Field::FileName };
    QList<Value> row;
    for (const QString& f : fields) {
        row << rs[f].value();
    }
    const QString code = row[2].toStringOrEmpty();
    Forms::SetCaption(NewModClientForm, QStringLiteral("New Taxpayer"));
    Forms::SetText(dlgNewModClientForm::txtClientName, row[0].toStringOrEmpty());
    Forms::SetText(dlgNewModClientForm::txtSortName, row[1].toStringOrEmpty());
    Forms::SetText(dlgNewModClientForm::txtClientCode, code);
    rs.Delete();
    const QSet<QString> before = clientFileNames(central);
    const auto putBackUnlessMade = [&] {
        if (!central.isOpen()) {
            return; // an error in the dialog's work has ended the program
        }
        // A taxpayer made meanwhile, by the dialog under any code or by another program, has a row
        // with a file name no row had; one being deleted by another program holds its file set aside.
        if (!central.OpenRecordset(Query_GetClientCDB(code), dbOpenSnapshot).Eof()
            || !clientFileNames(central).subtract(before).isEmpty()
            || setAsideElsewhere(row[3].toStringOrEmpty())) {
            return;
        }
        Recordset clients = central.OpenRecordset(CentralFile::Table::Clients, dbOpenTable);
        clients.AddNew();
        for (int i = 0; i < fields.size(); ++i) {
            clients.SetField(fields[i], row[i]);
        }
        clients.Update();
    };
    try {
        Forms::ShowModal(NewModClientForm);
    } catch (const LqError&) {
        putBackUnlessMade();
        throw;
    }
    Forms::Unload(NewModClientForm);
    putBackUnlessMade();
}

bool NewClient(const QString& sName, const QString& sSortName, const QString& sCode, const QString& s2ndLine,
               const QDate& dtYearEnd)
{
    HourglassGuard hourglass;
    bool centralWritten = false;
    try {
        Recordset rs = gdbCentral.OpenRecordset(CentralFile::Table::Clients, dbOpenTable);
        const QString fileName = CalcClientFileName(sSortName);
        if (fileName.isEmpty()) {
            return false; // already reported
        }
        rs.setIndex(QStringLiteral("PrimaryKey"));
        rs.Seek(QStringLiteral("="), sCode);
        if (!rs.NoMatch()) {
            taxpayerCodeInUse(rs[CentralFile::Field::ClientCode].toStringOrEmpty());
            return false;
        }
        rs.setIndex(QStringLiteral("Sort Name"));
        rs.Seek(QStringLiteral("="), sSortName);
        if (!rs.NoMatch()
            && MsgBox(QStringLiteral("The Sort Name for this Client already exists for another ")
                          + QStringLiteral("Client. This is OK, however you may want to change it ")
                          + QStringLiteral("if you want unique Sort Names.") + QLatin1Char('\n')
                          + QStringLiteral("If you want to keep the Sort Name, click OK, otherwise ")
                          + QStringLiteral("click Cancel."),
                      vbOKCancel + vbQuestion + vbDefaultButton1, QStringLiteral("Sort Name already exists!"))
                == vbCancel) {
            return false;
        }
        // The file first, whole under a hidden name, so that no central row ever names a file that
        // could not be made. The central row then makes the taxpayer, and the file takes its name; a
        // stop in between leaves the file for the next start to put in place.
        std::unique_ptr<FileOps::SiblingTemp> made
            = makeClientFile(sName, sSortName, sCode, s2ndLine, dtYearEnd, fileName);
        if (!made) {
            return false;
        }
        rs.AddNew();
        rs[CentralFile::Field::ClientName] = sName;
        rs[CentralFile::Field::SortName] = sSortName;
        rs[CentralFile::Field::ClientCode] = sCode;
        rs[CentralFile::Field::FileName] = fileName;
        rs.Update();
        rs.Close();
        centralWritten = true;
        putInPlace(*made, fileName);
        centralWritten = false; // the taxpayer is complete

        if (State(STATE_QUERY) == 0) {
            return true; // the start-up check makes taxpayers without opening them
        }
        if (OpenClientFile(fileName)) {
            frmMain().UpdateCurrClient(fileName, sCode);
            holdAsTaxpayerFile(sCode);
            State(CLIENTOPEN);
        }
        return true;
    } catch (const LqError& e) {
        if (centralWritten) {
            // The file could not take its name: the taxpayer is not made after all.
            removeCentralRow(sCode);
        }
        if (e.number() == Err::DuplicateKey) {
            taxpayerCodeInUse(sCode);
            return false;
        }
        ErrorExit(e, "NewClient");
        return false;
    }
}

bool ModClientInfo(const QString& sName, const QString& sSortName, const QString& sCode,
                   const QString& s2ndLine, const QDate& dtYearEnd)
{
    HourglassGuard hourglass;
    try {
        const QString currentCode = frmMain().GetCurrClientInfo(QStringLiteral("[Client Code]"));
        QString fileName;
        {
            // The taxpayer file's lock first: the row read from it is then the one written, in the
            // taxpayer's own file, and the central file's change is committed with it.
            WriteTransaction both(*gwsMain, gdbClient);
            Recordset central = gdbCentral.OpenRecordset(Query_GetClientCDB(currentCode), dbOpenDynaset);
            Recordset own = gdbClient.OpenRecordset(Query_GetClient(currentCode), dbOpenDynaset);
            central.Edit();
            central[CentralFile::Field::ClientName] = sName;
            central[CentralFile::Field::SortName] = sSortName;
            central[CentralFile::Field::ClientCode] = sCode;
            fileName = central[CentralFile::Field::FileName].toStringOrEmpty();
            own.Edit();
            own[ClientFile::Field::ClientName] = sName;
            own[ClientFile::Field::SortName] = sSortName;
            own[ClientFile::Field::ClientCode] = sCode;
            own[ClientFile::Field::SecondLine] = storedOptionalLine(s2ndLine);
            own[ClientFile::Field::YearEnd] = dateValue(dtYearEnd);
            central.Update();
            own.Update();
            both.Commit();
            // The file is known by the code it now holds, before anything reads it again.
            gdbClient.RequireOwnerRow(ClientFile::Table::Client, ClientFile::Field::ClientCode, Value(sCode));
        }
        // The taxpayer changed is the one whose file is open.
        if (!IsPlainFileName(fileName)) {
            fileName = GetFileName(gdbClient.Name());
        }
        frmMain().UpdateCurrClient(fileName, sCode);
        return true;
    } catch (const LqError& e) {
        if (e.number() == Err::DuplicateKey) {
            taxpayerCodeInUse(sCode);
            return false;
        }
        ErrorExit(e, "ModClientInfo");
        return false;
    }
}

bool OpenClient(const QString& sClientCode)
{
    HourglassGuard hourglass;
    try {
        QString fileName;
        QString clientName;
        {
            Recordset rs = gdbCentral.OpenRecordset(Query_GetClientCDB(sClientCode), dbOpenDynaset);
            if (rs.Eof()) {
                return taxpayerDeletedElsewhere(sClientCode);
            }
            rs.MoveFirst();
            fileName = rs[CentralFile::Field::FileName].toStringOrEmpty();
            clientName = rs[CentralFile::Field::ClientName].toStringOrEmpty();
        }
        bool opened = false;
        try {
            opened = OpenClientFile(fileName);
        } catch (const LqError& e) {
            if (e.number() != Err::FileNotFoundDb) {
                throw;
            }
            opened = openMissingClientFile(sClientCode, clientName, fileName);
        }
        if (!opened) {
            return false;
        }
        // Before the upgrade, which writes: a file holding another's records is left as it is.
        if (!takeAsTaxpayerFile(sClientCode, clientName, fileName)) {
            CloseClientFile();
            return false;
        }
        if (!UpdateCurrClientDB(gbUpdateAll)) {
            // Not left open at a version the program cannot work with; the user has been told.
            CloseClientFile();
            return false;
        }
        // The taxpayer is read for the window once its row agrees with the central row.
        alignClientRow(sClientCode);
        frmMain().UpdateCurrClient(fileName, sClientCode);
        holdAsTaxpayerFile(sClientCode);
        State(CLIENTOPEN);
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "OpenClient");
        return false;
    }
}

std::optional<PostBox> LogChange(const QString& sPortName, std::int32_t lSecID, const QDate& dtWhen,
                                 const QString& sDescription)
{
    Recordset rs = gdbClient.OpenRecordset(ClientFile::Table::Change, dbOpenTable);
    const int size = rs.fieldDef(QStringLiteral("Description")).size;
    QString description = sDescription;
    std::optional<PostBox> notice;
    if (size > 0 && description.size() > size) {
        qsizetype keep = size;
        if (description.at(keep - 1).isHighSurrogate()) {
            --keep; // never half a character
        }
        description.truncate(keep);
        notice = PostBox { QStringLiteral("Description length error in LogChange(). This error will ")
                               + QStringLiteral("not affect any of your data, and you may continue ")
                               + QStringLiteral("with your work. Please report the error to Orvalle ")
                               + QStringLiteral("Tax Software, Inc."),
                           vbOKOnly + vbInformation, QStringLiteral("Non-Fatal Error"), QString() };
    }
    rs.AddNew();
    rs[ClientFile::Field::Date] = dateValue(dtWhen);
    rs[ClientFile::Field::PortName] = sPortName;
    rs[ClientFile::Field::SecID] = Value(lSecID);
    rs[ClientFile::Field::Description] = description;
    rs.Update();
    return notice;
}
