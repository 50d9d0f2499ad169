#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>

// Where a value that cannot be read lies: the file and table, the fields that name its row with
// their values as text ("Unique ID", "17"), and the field. The table is empty where the statement
// does not tell it.
struct RowPlace
{
    QString file;
    QString table;
    QList<QPair<QString, QString>> row;
    QString field;

    // The value of the field of that name among those that name the row; empty when none is there.
    QString rowValue(const QString& name) const;
};

// An error of the database engine or of the runtime, carrying the number the program's error
// handler and its callers test for.
class LqError : public std::exception
{
public:
    LqError(int number, QString text);

    // A field's value that could not be converted (94, 13), with the place of the field in the
    // text, as a recordset's field reads raise it: a damaged row, not a fault of the program.
    static LqError unreadableRow(int number, QString text, RowPlace place = {});
    // A file that is there but cannot be used as it is (a faulty report definition), told apart
    // from a missing one that raises the same number.
    static LqError damagedFile(int number, QString text);
    // A write refused (3051) because the file at path is no longer the one opened: another program
    // removed it, renamed another file over it, or copied another's contents over it. The path is
    // empty where the engine did not tell which file.
    static LqError fileReplaced(QString path, QString text);

    int number() const noexcept { return m_number; }
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }
    bool isUnreadableRow() const noexcept { return m_unreadableRow; }
    bool isDamagedFile() const noexcept { return m_damagedFile; }
    bool isFileReplaced() const noexcept { return m_fileReplaced; }
    const QString& replacedPath() const noexcept { return m_replacedPath; }
    // The place of an unreadable row, as far as the reading that met it knew it.
    const RowPlace& rowPlace() const noexcept { return m_place; }

private:
    int m_number;
    QString m_text;
    QByteArray m_what;
    bool m_unreadableRow = false;
    bool m_damagedFile = false;
    bool m_fileReplaced = false;
    QString m_replacedPath;
    RowPlace m_place;
};

// The numbers the engine and the runtime report, and the texts that go with them.
namespace Err {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int PermissionDenied = 70; // also "file in use"
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidUseOfNull = 94;
constexpr int ReservedError = 3000; // busy or locked: the text holds "-8194"
constexpr int InvalidArgument = 3001;
constexpr int ObjectNotFound = 3011;
constexpr int ObjectExists = 3012;
constexpr int UpdateWithoutAddNew = 3020;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFoundDb = 3024;
constexpr int ReadOnlyObject = 3027;
constexpr int NoPermission = 3033;
constexpr int NoTransaction = 3034;
constexpr int ResourceExceeded = 3035; // database full
constexpr int DiskError = 3043;
constexpr int InvalidPath = 3044;
constexpr int CannotOpen = 3051; // read-only or opened exclusively elsewhere
constexpr int CannotRepair = 3056;
constexpr int TooFewParameters = 3061;
constexpr int SyntaxError = 3075;
constexpr int InputTableNotFound = 3078;
constexpr int UndefinedFunction = 3085;
constexpr int CharactersAfterEnd = 3142;
constexpr int TooSmall = 3163;
constexpr int RecordDeleted = 3167;
constexpr int RecordIsReferenced = 3200;
constexpr int RelatedRecordRequired = 3201;
constexpr int NotSupported = 3251;
constexpr int ItemNotFound = 3265;
constexpr int Required = 3314;
constexpr int ZeroLength = 3315;
constexpr int ValidationRule = 3317;
constexpr int UnrecognizedFormat = 3343;
constexpr int NumericOverflow = 3349;
constexpr int ObjectInvalid = 3420;
} // namespace Err

// The engine's own wording for a number, for errors raised by the layer itself.
QString engineErrorText(int number);

[[noreturn]] void throwError(int number);
[[noreturn]] void throwError(int number, const QString& text);
