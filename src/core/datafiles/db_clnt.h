#pragma once

// The taxpayer files: their names, their making, opening and closing, the taxpayers' rows in the
// central file and in their own file, and the change log kept in each file.

#include "core/lockedpost.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

class Database;
class Recordset;

// A free name for a new taxpayer file, made of the sort name's first letters and the clock's minute
// and second; empty after an error.
QString CalcClientFileName(const QString& sSortName);
// Copies the taxpayer template to the taxpayer folder under the name and writes the Client row. The
// file shows under its name only whole. False (after telling the user) leaves no file behind.
bool CreateClientFile(const QString& sName, const QString& sSortName, const QString& sCode,
                      const QString& s2ndLine, const QDate& dtYearEnd, const QString& sFileName);
// What became of a taxpayer's file that waited under its kept name (FileOps::keptPathFor).
struct KeptClientFile
{
    enum class Fate
    {
        None, // no file waits under the kept name
        PutBack, // it is under its own name again
        BeingDeleted, // another program holds it set aside while it deletes the taxpayer
        Stuck, // it could not go back, and waits under its kept name still
    };
    Fate fate = Fate::None;
    QString keptPath;
    QString cause; // why a stuck file could not go back
};
// A taxpayer's file that waits under its kept name while the central file lists the taxpayer: a new
// taxpayer's, whose row was written by a run that stopped before the file took its name, or one whose
// deletion stopped before its row went. Puts the file back under its own name, unless another
// program holds it for a deletion under way. A stuck file is the taxpayer's only copy: whoever sweeps
// leftovers must pass it by (FileOps::LiveMark) and the user be told (StuckClientFileNotice).
KeptClientFile PutKeptClientFileInPlace(const QString& sFileName);
// Tells the user of a taxpayer's file that could not go back under its name, and what to do.
void StuckClientFileNotice(const QString& sClientName, const QString& sFileName, const KeptClientFile& kept);
// Closes the open taxpayer file and opens the named one of the taxpayer folder into gdbClient.
// A missing file, or a name that is no plain file name, raises "file not found" (3024) for the
// caller; any other error is reported here and gives False.
bool OpenClientFile(const QString& sFileName);
// Closes the open taxpayer file, if any; the navigation state becomes 1.
void CloseClientFile();

// How a taxpayer's deletion ended.
enum class ClientRemoval
{
    Removed,
    FileInUse, // another program holds the taxpayer's file: nothing was changed
};

// Deletes a taxpayer's central row and its file of the taxpayer folder, both or neither. The file is
// set aside under its kept name while the row's removal commits, and removed after: a stop in between
// leaves it for the next start, which puts it back while the row is there and removes it once the
// row is gone. The row of a file that is not there, or that lies outside the taxpayer folder, goes
// alone. An error raises with the row and the file as they were.
ClientRemoval RemoveClient(const QString& sClientCode, const QString& sFileName);

// The taxpayer dialog in "New Taxpayer" mode, filled from the central row rs is at, for a taxpayer
// whose file is missing. The row goes while the dialog is up, so that its code passes the creation's
// duplicate test. It comes back once the dialog is closed, unless a taxpayer was made meanwhile (by
// the dialog, under any code, or by another program) or another program holds the taxpayer's file set
// aside to delete it: a cancel never brings back what another program deleted.
void OfferClientAnew(Database& central, Recordset& rs);

// Creates a taxpayer: its central row and its file, both or neither. Outside start-up the new file
// is opened as the current taxpayer.
bool NewClient(const QString& sName, const QString& sSortName, const QString& sCode, const QString& s2ndLine,
               const QDate& dtYearEnd);
// Changes the current taxpayer in the central file and in its own file, both or neither: one commit
// over both files, which a stop or a busy file leaves as they were.
bool ModClientInfo(const QString& sName, const QString& sSortName, const QString& sCode,
                   const QString& s2ndLine, const QDate& dtYearEnd);
// Opens a taxpayer's file, brought to the current version, as the current taxpayer. A missing file
// may be made anew through the taxpayer dialog; the result is then False. A file whose Client row
// holds the taxpayer's code with other names, as a change stopped half-way by an older release left
// it, takes the central row's name, sort name and code. A file holding another listed taxpayer's
// code is not opened, and the user is told whose records it holds and how to get this taxpayer's
// back; one holding a code no taxpayer has is taken as this taxpayer's only when the user says so.
// Either way nothing in it changes unless it is taken.
bool OpenClient(const QString& sClientCode);

// Appends a row to the open taxpayer file's change log, in the open database transaction if any, and
// raises what the file raises. A description too long for its field is cut; the notice of that
// ("Description length error ...") comes back for the caller to show once no write lock is held, as
// the post that logs shows its boxes. None when the description fit.
std::optional<PostBox> LogChange(const QString& sPortName, std::int32_t lSecID, const QDate& dtWhen,
                                 const QString& sDescription);

// True for a name that stays inside the folder it is joined to: no separator, no "..".
bool IsPlainFileName(const QString& name);
