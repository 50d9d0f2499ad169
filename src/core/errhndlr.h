#pragma once

#include <QString>

#include <cstdint>

class LqError;

// Reports an error to the user and, when it is fatal, in the error log "LQERR.LOG" of the program
// folder. True: the caller may go on; False: the caller must call ExitProgram.
bool HandleError(std::int16_t number, const QString& text, const QString& location);

// A procedure's error exit: HandleError with the procedure's name as location, then ExitProgram
// when it returns False. A write refused because another program removed or replaced its file
// (LqError::isFileReplaced) is told as the posts tell it, and the program goes on. Returns HandleError's
// result. A number that does not fit 16 bits is not one the handler knows: it goes as -32768, which shuts
// down, with the full number in the text.
bool ErrorExit(const LqError& error, const char* location);
// The error exit of what shows the files again once a post is stored: a row that cannot be read is
// told after what the post did (sDone), as a row that could not be shown; anything else, and any
// row when sDone is empty, as ErrorExit tells it.
bool ErrorExitAfterPost(const LqError& error, const char* location, const QString& sDone);
// HandleError for an error, by the same rule for its number, without ending the program: for the
// procedures that shutdown itself calls.
bool ReportError(const LqError& error, const char* location);
// The same for the exception being handled, for `catch (...) { ErrorExit("Proc"); }`: an LqError,
// or running out of memory as error 7. Any other exception goes on unhandled. Call it only from
// inside a catch block.
bool ErrorExit(const char* location);

// The explanations HandleError shows. Most start with the header they are given.
void ErrTextReportMissing(const QString& header, QString& text);
// A report file that is there but faulty; the header's error text names the fault.
void ErrTextReportDamaged(const QString& header, QString& text);
void ErrTextFileDamaged(QString& text);
void ErrTextDeviceUnavailable(const QString& header, QString& text);
void ErrTextFileLocked(QString& text);
void ErrTextPrintCancel(const QString& header, QString& text);
void ErrTextNoPrinter(const QString& header, QString& text);
void ErrTextBadPath(const QString& header, QString& text);
void ErrTextNoShare(const QString& header, QString& text);
void ErrTextFileLocks(const QString& header, QString& text);
void ErrTextOutOfMemory(const QString& header, QString& text); // the header is not used
void ErrTextFileInUse(const QString& header, QString& text);
void ErrTextShutdown(const QString& header, QString& text);
void ErrTextDBDamaged(const QString& header, QString& text);
// A field's value that could not be read, its place in the header's error text; the way out the
// program offers for that row follows, when one is known (UnreadableRowWayOut).
void ErrTextUnreadableRow(const QString& header, const QString& wayOut, QString& text);
// The same row met by the display after a post, told after what the post did.
void ErrTextUnreadableRowShown(const QString& done, const QString& header, const QString& wayOut,
                               QString& text);

// Warns, without changing anything, about a transaction date that is no date or lies before 1913.
void ChkTransDate(const QString& dateText);
