/*
 * Turns an error into a message box and tells the caller whether it may go on. handleError builds
 * a header from the number, text and location. chooseMessage then picks the text, box style, title
 * and whether work continues, and MsgBox shows it. When work does not continue, the header is
 * appended to a log file. A failure to log, or an exception thrown while handling, ends in
 * failInHandler, which shows a fatal message and exits. ReportError and the ErrorExit family adapt
 * LqError to this path. The ErrText functions fill their out-parameter with the message body.
 */
#include "core/errhndlr.h"

#include "core/aux1.h"
#include "core/datafiles/transrows.h"
#include "core/lockedpost.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/value.h"
#include "platform/ui/app.h"
#include "platform/ui/interaction.h"

#include <QFile>

#include <limits>
#include <new>

namespace {

// Messages break lines with a bare LF, except the damaged-database text, which uses CRLF.
constexpr char16_t LF = u'\n';

QString buildHeader(std::int16_t number, const QString& text, const QString& location)
{
    // The header ends with a blank line, so the ErrText bodies that take it start after it.
    return QStringLiteral("An error has occurred in the ") + App::title() + QStringLiteral(".") + LF + LF
        + QStringLiteral("Error Number:   ") + QString::number(number) + LF
        + QStringLiteral("Error Type:        ") + text + LF + QStringLiteral("Location:           ")
        + location + LF + LF;
}

// The way out of a row that cannot be read, as the open files tell it; none when they cannot.
QString wayOutOf(const RowPlace& place)
{
    // A failure while asking the open files for advice must not escalate. It yields an empty
    // string, which the ErrText functions simply leave out.
    try {
        return UnreadableRowWayOut(place);
    } catch (const std::exception&) {
        return {};
    }
}

QString unreadableRowKinds()
{
    // No closing period: each caller appends its own ending.
    return QStringLiteral("A row of a data file holds a value that cannot be read where a number, a date ")
        + QStringLiteral("or a name belongs, names a block that is not there, or cannot be told apart ")
        + QStringLiteral("from another row");
}

// continues says whether the caller may go on; handleError overrides it for number 7. The default
// style is a critical box with OK only.
struct Message
{
    QString text;
    int style = vbOKOnly + vbCritical;
    QString title;
    bool continues = false;
};

// A replaced file takes precedence over an unreadable row, and both are chosen before the error
// number is looked at. In either case the number does not affect the message.
Message chooseMessage(std::int16_t number, const QString& errorText, const RowPlace* unreadableRow,
                      bool damagedFile, const LqError* replaced, const QString& header)
{
    Message m;
    if (replaced) {
        // Nothing was written, and the file the program holds is whole: the user reopens it.
        const PostBox refusal = ReplacedFileRefusal(*replaced);
        m.text = refusal.text;
        m.style = refusal.style;
        m.title = refusal.title;
        m.continues = true;
        return m;
    }
    if (unreadableRow) {
        ErrTextUnreadableRow(header, wayOutOf(*unreadableRow), m.text);
        m.style = vbOKOnly + vbExclamation;
        m.title = QStringLiteral("Warning!");
        m.continues = true;
        return m;
    }
    switch (number) {
    case 7:
        ErrTextOutOfMemory(header, m.text);
        m.style = vbOKCancel + vbInformation;
        m.title = QStringLiteral("Out of Memory");
        return m; // the answer decides
    case 68:
        ErrTextDeviceUnavailable(header, m.text);
        m.title = QStringLiteral("Error!");
        m.continues = true;
        return m;
    case 75:
        ErrTextFileInUse(header, m.text);
        m.title = QStringLiteral("Error!");
        return m;
    case 76:
    case 3044:
        ErrTextBadPath(header, m.text);
        m.title = QStringLiteral("Error!");
        return m;
    case 3000:
        // These are substring tests on the error's text, so the same number 3000 can give three
        // different messages.
        if (errorText.contains(QLatin1String("-8194"))) {
            ErrTextFileLocked(m.text);
            m.style = vbOKOnly + vbInformation;
            m.title = QStringLiteral("Warning");
            m.continues = true;
            return m;
        }
        if (errorText.contains(QLatin1String("-1209"))) {
            ErrTextFileDamaged(m.text);
            m.style = vbOKOnly + vbInformation;
            m.title = QStringLiteral("Warning!");
            m.continues = true;
            return m;
        }
        break; // any other reserved error shuts down, and the user is told why
    case 3050:
        ErrTextNoShare(header, m.text);
        m.title = QStringLiteral("Error!");
        return m;
    case 3052:
        ErrTextFileLocks(header, m.text);
        m.title = QStringLiteral("Error!");
        return m;
    case 3343:
        ErrTextDBDamaged(header, m.text);
        m.style = vbOKOnly + vbInformation;
        m.title = QStringLiteral("Possible Error!");
        return m;
    // damagedFile alone chooses between the damaged and the missing report text; both let work
    // continue.
    case 20504:
        if (damagedFile) {
            ErrTextReportDamaged(header, m.text);
            m.title = QStringLiteral("Report File Damaged");
        } else {
            ErrTextReportMissing(header, m.text);
            m.title = QStringLiteral("Report File Missing");
        }
        m.style = vbOKOnly + vbInformation;
        m.continues = true;
        return m;
    case 20513:
        ErrTextPrintCancel(header, m.text);
        m.style = vbOKOnly + vbInformation;
        m.title = QStringLiteral("Possible Error!");
        m.continues = true;
        return m;
    case 20526:
        ErrTextNoPrinter(header, m.text);
        m.style = vbOKOnly + vbInformation;
        m.title = QStringLiteral("No Default Printer");
        m.continues = true;
        return m;
    default:
        break;
    }
    // Unlisted numbers, and number 3000 without either marker, get the shutdown text with
    // continues false. The header is then logged and the caller told to stop.
    ErrTextShutdown(header, m.text);
    m.title = QStringLiteral("Warning!");
    return m;
}

bool appendToErrorLog(const QString& header)
{
    // The log sits in the program's directory and is opened for append, so earlier entries stay.
    QFile log(App::path() + QStringLiteral("/LQERR.LOG"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    // Each entry is the date, " -> ", the header and CRLF. The header already carries its own LFs.
    const QByteArray entry = (Today().toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral(" -> ") + header
                              + QStringLiteral("\r\n"))
                                 .toUtf8();
    // Success needs the whole entry written, the flush done, and no error standing after close.
    const bool written = log.write(entry) == entry.size() && log.flush();
    log.close();
    return written && log.error() == QFileDevice::NoError;
}

void failInHandler(std::int16_t number)
{
    // This path does not go back through handleError, so an error here cannot lead to more error
    // handling.
    MsgBox(QStringLiteral("An error occurred in HandleError() while handling error ")
               + QString::number(number) + QStringLiteral(". The program will now shut down to ")
               + QStringLiteral("prevent errors in your data. Please contact ")
               + QStringLiteral("Orvalle Tax Software with this error message."),
           vbOKOnly + vbCritical, QStringLiteral("Fatal Error!"));
    ExitProgram();
}

bool handleError(std::int16_t number, const QString& text, const QString& location,
                 const RowPlace* unreadableRow, bool damagedFile, const LqError* replaced = nullptr)
{
    try {
        const QString header = buildHeader(number, text, location);
        const Message m = chooseMessage(number, text, unreadableRow, damagedFile, replaced, header);
        const int answer = MsgBox(m.text, m.style, m.title);
        // For number 7 the user's answer decides: OK goes on and Cancel stops. Every other number
        // takes continues from the message.
        const bool result = number == 7 ? answer == vbOK : m.continues;
        // Only stopping errors are logged. If the log cannot be written, the program shuts down
        // rather than lose the record.
        if (!result && !appendToErrorLog(header)) {
            failInHandler(number);
        }
        return result;
    } catch (const std::exception&) {
        // Any std::exception while building or showing the message ends the program too.
        failInHandler(number);
        return false;
    }
}

} // namespace

bool HandleError(std::int16_t number, const QString& text, const QString& location)
{
    // No row place, no damaged report and no replaced file, so only the number and text choose the
    // message.
    return handleError(number, text, location, nullptr, false);
}

bool ReportError(const LqError& error, const char* location)
{
    using Limits = std::numeric_limits<std::int16_t>;
    // A number outside the 16-bit range becomes the smallest 16-bit value, and the real number is
    // added to the text. For example, 70000 with text "X" gives -32768 and "X (70000)".
    const bool fits = error.number() >= Limits::min() && error.number() <= Limits::max();
    const auto number = fits ? static_cast<std::int16_t>(error.number()) : Limits::min();
    const QString text
        = fits ? error.text() : QStringLiteral("%1 (%2)").arg(error.text()).arg(error.number());
    // The row place is passed only for an unreadable row, and the error itself only when its file
    // was replaced.
    return handleError(number, text, QString::fromLatin1(location),
                       error.isUnreadableRow() ? &error.rowPlace() : nullptr, error.isDamagedFile(),
                       error.isFileReplaced() ? &error : nullptr);
}

bool ErrorExit(const LqError& error, const char* location)
{
    const bool result = ReportError(error, location);
    // False means the message was one that stops work, or the user cancelled, so the program exits
    // here.
    if (!result) {
        ExitProgram();
    }
    return result;
}

bool ErrorExitAfterPost(const LqError& error, const char* location, const QString& sDone)
{
    // Only an unreadable row met after something was already done gets the softer message. Every
    // other case takes the usual ErrorExit path.
    if (sDone.isEmpty() || !error.isUnreadableRow()) {
        return ErrorExit(error, location);
    }
    try {
        QString text;
        ErrTextUnreadableRowShown(
            sDone, buildHeader(std::int16_t(error.number()), error.text(), QString::fromLatin1(location)),
            wayOutOf(error.rowPlace()), text);
        MsgBox(text, vbOKOnly + vbExclamation, QStringLiteral("Warning!"));
        // The work reported in sDone stands, so the caller is always told to go on.
        return true;
    } catch (const std::exception&) {
        failInHandler(std::int16_t(error.number()));
        return false;
    }
}

bool ErrorExit(const char* location)
{
    try {
        // The bare throw rethrows the exception being handled, so this must be called from inside
        // a catch block. Exceptions other than LqError and bad_alloc propagate out of here
        // unchanged.
        throw;
    } catch (const LqError& e) {
        return ErrorExit(e, location);
    } catch (const std::bad_alloc&) {
        // A failed allocation is reported as the engine's own out-of-memory error, with the
        // engine's text for it.
        return ErrorExit(LqError(Err::OutOfMemory, engineErrorText(Err::OutOfMemory)), location);
    }
}

void ErrTextReportMissing(const QString& header, QString& text)
{
    text = header + QStringLiteral(" Report File not located in default directory. ")
        + QStringLiteral("This error indicates that a report file that ")
        + QStringLiteral("Quillon needs is missing. Please contact ") + QStringLiteral("technical support.");
}

void ErrTextReportDamaged(const QString& header, QString& text)
{
    text = header + QStringLiteral(" A report file that Quillon needs is damaged: ")
        + QStringLiteral("the fault is named above. Please contact technical support.");
}

// No header is taken, so this text appears with no error number or location.
void ErrTextFileDamaged(QString& text)
{
    text = QStringLiteral("the file being accessed has been damaged. You ")
        + QStringLiteral("will need to Repair and Compress the file before ")
        + QStringLiteral("using it. These options are available under the ") + QStringLiteral("File menu.")
        + LF + QStringLiteral("If you are running reports, please follow the ")
        + QStringLiteral("instructions above, AND restart the Quillon ")
        + QStringLiteral("before trying to run reports again.");
}

void ErrTextDeviceUnavailable(const QString& header, QString& text)
{
    text = header + QStringLiteral(" The device you are trying to access is currently ")
        + QStringLiteral("unavailable.  If you are are trying to access a ")
        + QStringLiteral("floppy disk drive, make sure there is a disk in the ") + QStringLiteral("drive.");
}

void ErrTextFileLocked(QString& text)
{
    text = QStringLiteral("the file being accessed is currently unavailable. ")
        + QStringLiteral("This is probably because either another user is ")
        + QStringLiteral("is working with it, or a Taxpayer File needed by the ") + App::title()
        + QStringLiteral(" has been opened by another program. ") + LF
        + QStringLiteral("If this is the case, you will ")
        + QStringLiteral("need to close the file in any other applications before ")
        + QStringLiteral("this operation can be performed successfully.");
}

void ErrTextPrintCancel(const QString& header, QString& text)
{
    text = header + QStringLiteral(" This error can sometimes be generated by clicking the ")
        + QStringLiteral("Cancel button on the Printing screen. If this is the ")
        + QStringLiteral("case you can continue your work. If you did not click ")
        + QStringLiteral("the Cancel button on a Printing screen, then you ")
        + QStringLiteral("should contact Orvalle Tax Software. (Please note ")
        + QStringLiteral("what you were doing when this error occurred.)");
}

void ErrTextNoPrinter(const QString& header, QString& text)
{
    text = header + QStringLiteral(" You have not setup a default printer in Linux. ")
        + QStringLiteral("This must be done before you can generate reports, ")
        + QStringLiteral("even if the computer is not connected to a printer. ")
        + QStringLiteral("Please setup a default printer and try again.");
}

void ErrTextBadPath(const QString& header, QString& text)
{
    text = header + QStringLiteral(" This is usually ")
        + QStringLiteral("due to a directory path in the .ini file being ")
        + QStringLiteral("invalid. If you have added any path information ")
        + QStringLiteral("to the .ini file, please verify that it is correct, ")
        + QStringLiteral("and the directory exists.");
}

void ErrTextNoShare(const QString& header, QString& text)
{
    text = header + LF + QStringLiteral(" The file SHARE.EXE needs to be loaded for Quillon to work. ")
        + QStringLiteral("You need to add the following line to your AUTOEXEC.BAT file, ") + LF + LF
        + QStringLiteral("C:\\DOS\\SHARE.EXE /L:500.")
        + QStringLiteral(" You must reboot your machine after making this change for it to ")
        + QStringLiteral("take effect!") + LF + LF + QStringLiteral("If you are unfamiliar")
        + QStringLiteral(" with editing your AUTOEXEC.BAT file please contact ")
        + QStringLiteral("our technical support department ") + QStringLiteral("and we will assist you.");
}

void ErrTextFileLocks(const QString& header, QString& text)
{
    text = header + LF + QStringLiteral(" Quillon needs to have 500 file locks ")
        + QStringLiteral("available. You will need to increase the file locks in your ")
        + QStringLiteral("AUTOEXEC.BAT file. To do this add the parameter ") + LF + LF
        + QStringLiteral("/L:500") + LF + LF + QStringLiteral("to the SHARE.EXE call. It ")
        + QStringLiteral("should then look similar to the following:") + LF + LF
        + QStringLiteral("C:\\DOS\\SHARE.EXE /L:500") + LF + LF + QStringLiteral("If you are unfamiliar ")
        + QStringLiteral("with editing your AUTOEXEC.BAT file please contact ")
        + QStringLiteral("our technical support department ") + QStringLiteral("and we will assist you.");
}

// The header is ignored, so the out-of-memory box shows neither number nor location.
void ErrTextOutOfMemory(const QString& /*header*/, QString& text)
{
    text = QStringLiteral("There is not enough memory for this program to operate ")
        + QStringLiteral("properly. Please close some other programs to ")
        + QStringLiteral("free up memory and try the operation you attempted ") + QStringLiteral("again. ");
}

void ErrTextFileInUse(const QString& header, QString& text)
{
    text = header + QStringLiteral(" This error usually occurs when a file, needed by Quillon ")
        + QStringLiteral("has been opened by another program, or is missing. Please make ")
        + QStringLiteral("sure you have not opened any Quillon files before starting ")
        + QStringLiteral("this program again.");
}

void ErrTextShutdown(const QString& header, QString& text)
{
    text = header + QStringLiteral(" The program will now shut down to prevent errors in ")
        + QStringLiteral("your data and calculations.");
}

void ErrTextUnreadableRow(const QString& header, const QString& wayOut, QString& text)
{
    // The advice from wayOut follows after a blank line, and only when there is any.
    text = header + unreadableRowKinds() + QStringLiteral(". The file, the table and the row are named ")
        + QStringLiteral("above. What you asked for was not done, and the file was not changed.")
        + (wayOut.isEmpty() ? QString() : QStringLiteral("\n\n") + wayOut);
}

void ErrTextUnreadableRowShown(const QString& done, const QString& header, const QString& wayOut,
                               QString& text)
{
    // What was already done comes first, so the user sees it before the warning.
    text = done + QStringLiteral("\n\n") + header + unreadableRowKinds()
        + QStringLiteral(", so it could not be shown. The file, the table and the row are named above.")
        + (wayOut.isEmpty() ? QString() : QStringLiteral("\n\n") + wayOut);
}

void ErrTextDBDamaged(const QString& header, QString& text)
{
    text = header + QStringLiteral("\r\n\r\n")
        + QStringLiteral("The database file has been damaged. This is very serious. ")
        + QStringLiteral("The best solution is to restore from the last good backup that ")
        + QStringLiteral("was created before the file was damaged. Sometimes ")
        + QStringLiteral("data corruption can be fixed. From the File menu ")
        + QStringLiteral("use the Repair routine followed by the Compress ") + QStringLiteral("routine.");
}

// Checks a transaction date typed by the user. An unreadable date asks for the date again, and a
// date before the limit only warns; nothing is returned either way.
void ChkTransDate(const QString& dateText)
{
    try {
        const std::optional<QDate> date = readDate(dateText);
        if (!date) {
            AskForDate();
            return;
        }
        // For example, "12/31/1912" draws the warning, while "1/1/1913" passes.
        const QDate limit(1913, 1, 1);
        if (*date < limit) {
            MsgBox(QStringLiteral("The date, ") + dateText + QStringLiteral(", should not be earlier than ")
                       + Value(limit).toString() + QStringLiteral("!"),
                   vbOKOnly + vbExclamation, QStringLiteral("WARNING!"));
        }
    } catch (...) {
        // ErrorExit rethrows whatever reached this catch-all to find out what kind of error it is.
        ErrorExit("ChkTransDate");
    }
}
