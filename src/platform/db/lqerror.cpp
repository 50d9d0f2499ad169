/*
 * Builds the engine's error objects and throws them. Each error keeps its number and text and
 * renders both into a single what() string when it is constructed. Factory functions set one
 * marker flag each (unreadable row, damaged file, replaced file), so callers can tell apart errors
 * that share a number. engineErrorText supplies the engine's standard wording for a number, and
 * the throwError overloads throw with either that wording or a caller's own text.
 */
#include "platform/db/lqerror.h"

// The what() text is built once, here, from the stored number and text: 3021 with "No current
// record." gives "3021: No current record.". It is kept as UTF-8 bytes so the pointer what()
// returns stays valid for as long as the error lives.
LqError::LqError(int number, QString text)
    : m_number(number)
    , m_text(std::move(text))
    , m_what(QStringLiteral("%1: %2").arg(m_number).arg(m_text).toUtf8())
{
}

// The number is passed through unchecked; only the flag and the place separate this error from a
// plain one with the same number and text.
LqError LqError::unreadableRow(int number, QString text, RowPlace place)
{
    LqError error(number, std::move(text));
    error.m_unreadableRow = true;
    error.m_place = std::move(place);
    return error;
}

QString RowPlace::rowValue(const QString& name) const
{
    // Names match without regard to case, so "unique id" finds "Unique ID". If a name appears
    // twice, the first pair wins.
    for (const auto& [field, value] : row) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    // An empty string here looks the same as a field whose value is empty text.
    return {};
}

LqError LqError::damagedFile(int number, QString text)
{
    // Only the marker flag is set, so a damaged file carries whatever number the caller gives, for
    // example the same one as a missing file.
    LqError error(number, std::move(text));
    error.m_damagedFile = true;
    return error;
}

LqError LqError::fileReplaced(QString path, QString text)
{
    // The number is always CannotOpen, whatever the path, so only isFileReplaced separates this
    // from the engine's own 3051 refusal. An empty path is stored as it is.
    LqError error(Err::CannotOpen, std::move(text));
    error.m_fileReplaced = true;
    error.m_replacedPath = std::move(path);
    return error;
}

QString engineErrorText(int number)
{
    // Each listed number returns a fixed text, and the lookup holds no state, so the same number
    // always yields the same words.
    switch (number) {
    case Err::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case Err::Overflow:
        return QStringLiteral("Overflow");
    case Err::OutOfMemory:
        return QStringLiteral("Out of memory");
    case Err::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case Err::FileNotFound:
        return QStringLiteral("File not found");
    case Err::PermissionDenied:
        return QStringLiteral("Permission denied");
    case Err::PathFileAccess:
        return QStringLiteral("Path/File access error");
    case Err::PathNotFound:
        return QStringLiteral("Path not found");
    case Err::InvalidUseOfNull:
        return QStringLiteral("Invalid use of Null");
    case Err::ReservedError:
        return QStringLiteral("Reserved error (-8194); there is no message for this error.");
    case Err::InvalidArgument:
        return QStringLiteral("Invalid argument.");
    case Err::ObjectNotFound:
        return QStringLiteral("The database engine could not find the object.");
    case Err::ObjectExists:
        return QStringLiteral("Object already exists.");
    case Err::UpdateWithoutAddNew:
        return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
    case Err::NoCurrentRecord:
        return QStringLiteral("No current record.");
    case Err::DuplicateKey:
        return QStringLiteral("The changes you requested to the table were not successful because they would "
                              "create duplicate values in the index, primary key, or relationship.");
    case Err::FileNotFoundDb:
        return QStringLiteral("Could not find file.");
    case Err::ReadOnlyObject:
        return QStringLiteral("Cannot update. Database or object is read-only.");
    case Err::NoPermission:
        return QStringLiteral("You don't have the necessary permissions to use this object.");
    case Err::NoTransaction:
        return QStringLiteral("You tried to commit or rollback a transaction without first beginning a "
                              "transaction.");
    case Err::ResourceExceeded:
        return QStringLiteral("System resource exceeded: the disk or the database is full.");
    case Err::DiskError:
        return QStringLiteral("Disk or network error.");
    case Err::InvalidPath:
        return QStringLiteral("Not a valid path.");
    case Err::CannotOpen:
        return QStringLiteral("The database engine could not open the file. It is read-only, already opened "
                              "exclusively by another user, or you need permission to view its data.");
    case Err::CannotRepair:
        return QStringLiteral("Couldn't repair this database.");
    case Err::TooFewParameters:
        return QStringLiteral("Too few parameters.");
    case Err::SyntaxError:
        return QStringLiteral("Syntax error in query expression.");
    case Err::InputTableNotFound:
        return QStringLiteral("The input table or query could not be found.");
    case Err::UndefinedFunction:
        return QStringLiteral("Undefined function in expression.");
    case Err::CharactersAfterEnd:
        return QStringLiteral("Characters found after end of SQL statement.");
    case Err::TooSmall:
        return QStringLiteral("The field is too small to accept the amount of data you attempted to add.  "
                              "Try inserting or pasting less data.");
    case Err::RecordDeleted:
        return QStringLiteral("Record is deleted.");
    case Err::RecordIsReferenced:
        return QStringLiteral("The record cannot be deleted or changed because another table includes "
                              "related records.");
    case Err::RelatedRecordRequired:
        return QStringLiteral("You cannot add or change a record because a related record is required.");
    case Err::NotSupported:
        return QStringLiteral("Operation is not supported for this type of object.");
    case Err::ItemNotFound:
        return QStringLiteral("Item not found in this collection.");
    case Err::Required:
        return QStringLiteral("The field can't contain a Null value because its Required property is set to "
                              "True.");
    case Err::ZeroLength:
        return QStringLiteral("The field cannot be a zero-length string.");
    case Err::ValidationRule:
        return QStringLiteral("One or more values are prohibited by the validation rule set for the table.");
    case Err::UnrecognizedFormat:
        return QStringLiteral("Unrecognized database format.");
    case Err::NumericOverflow:
        return QStringLiteral("Numeric field overflow.");
    case Err::ObjectInvalid:
        return QStringLiteral("Object invalid or no longer set.");
    // Any number not listed above, including zero and negative numbers, gets this generic runtime
    // text.
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

void throwError(int number)
{
    // An unlisted number still throws, with the generic text, so what() reads for example "9999:
    // Application-defined or object-defined error".
    throw LqError(number, engineErrorText(number));
}

void throwError(int number, const QString& text)
{
    // The caller's text is stored unchanged, and what() still puts the number in front of it.
    throw LqError(number, text);
}
