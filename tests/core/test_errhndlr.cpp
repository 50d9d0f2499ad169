/*
 * Checks HandleError, ErrorExit and ReportError against a scripted interaction seam. Each case
 * queues the exact message box it expects (title, text, style and answer) and calls the handler.
 * It then compares the handler's return value, the seam's recorded mismatches, how often the seam
 * was asked to end the process, and the LQERR.LOG file in a temporary program folder. header and
 * shutdownText rebuild the box text the handler is expected to show, so any change to the
 * handler's wording must be made here too. In every case here a true return leaves no log, while
 * false appends a log line holding only the header, not the advice shown in the box.
 */
#include "core/errhndlr.h"
#include "platform/db/lqerror.h"
#include "platform/ui/app.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <new>

namespace {

// Default location passed to HandleError and expected in the header; the ErrorExit and ReportError
// cases pass AddBuy or LogChange instead.
const QString Location = QStringLiteral("SetDBPathsAndNames");

// Builds the head shared by every box and log entry: number, error text and location, each after
// fixed padding, ending in a blank line. The padding must match the handler's exactly, because
// every QCOMPARE checks whole strings.
QString header(int number, const QString& text, const QString& location = Location)
{
    // The number fills %1 first, then the text and location fill %2 and %3 in one multi-argument
    // arg call, so a percent sign inside the error text is never substituted again.
    return QStringLiteral("An error has occurred in the OTS - Quillon.\n\nError Number:   %1\n"
                          "Error Type:        %2\nLocation:           %3\n\n")
        .arg(number)
        .arg(text, location);
}

// Box for a number the handler does not recognise: the header plus the shutdown sentence. The
// sentence starts with a space because the header already ends in a blank line.
QString shutdownText(int number, const QString& text, const QString& location = Location)
{
    return header(number, text, location)
        + QStringLiteral(" The program will now shut down to prevent errors in your data and calculations.");
}

// Returns an empty array when the log is missing or cannot be opened, so a comparison against
// expected text fails cleanly instead of throwing.
QByteArray readLog(const QString& folder)
{
    QFile log(folder + QStringLiteral("/LQERR.LOG"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// A program folder of its own, the scripted seam, and the clock at 31 July 2006.
struct Fixture
{
    // The temporary folder becomes the program folder, so the handler writes LQERR.LOG inside it;
    // members are built before this body runs, so the folder already exists.
    Fixture() { App::setPathForTesting(dir.path()); }
    // Clears the path so that no later test writes into the folder QTemporaryDir removes when dir
    // is destroyed right after this body.
    ~Fixture() { App::setPathForTesting(QString()); }

    QString logPath() const { return dir.path() + QStringLiteral("/LQERR.LOG"); }

    // installed is declared after script because it holds a reference to it; members are destroyed
    // in reverse order, so the seam is uninstalled before script goes away.
    QTemporaryDir dir;
    ScriptedInteraction script;
    ScopedInteraction installed { script };
};

} // namespace

class TestErrHndlr : public QObject
{
    Q_OBJECT

private slots:
    void handleError_data();
    void handleError();
    void logIsOnlyAppended();
    void unwritableLogEndsProgram();
    void errorExit_data();
    void unreadableRowsAreMarkedByTheLayer_data();
    void unreadableRowsAreMarkedByTheLayer();
    void errorExit();
    void errorExitOnOutOfMemory_data();
    void errorExitOnOutOfMemory();
};

void TestErrHndlr::handleError_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message"); // empty: no box
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    // result is HandleError's return: true lets the caller go on, and false means an entry was
    // appended to the log.
    QTest::addColumn<bool>("result");

    const QString t = QStringLiteral("Some error");
    // h gives the header alone, for rows whose advice text follows directly after it.
    const auto h = [&](int n) {
        return header(n, t);
    };

    // Numbers with no text of their own, negatives included, get the generic shutdown box and
    // return false.
    QTest::newRow("5, not listed") << 5 << t << vbOK << shutdownText(5, t) << 16 << "Warning!" << false;
    QTest::newRow("negative number") << -5 << t << vbOK << shutdownText(-5, t) << 16 << "Warning!" << false;

    const QString outOfMemory = QStringLiteral("There is not enough memory for this program to operate "
                                               "properly. Please close some other programs to "
                                               "free up memory and try the operation you attempted again. ");
    // Error 7 is the one pair here whose return follows the user's answer: OK goes on, Cancel
    // shuts down and is logged. Its box carries no header.
    QTest::newRow("7, OK") << 7 << t << vbOK << outOfMemory << 65 << "Out of Memory" << true;
    QTest::newRow("7, Cancel") << 7 << t << vbCancel << outOfMemory << 65 << "Out of Memory" << false;

    // Known numbers split: 68, 20504, 20513 and 20526 return true, while 75, 76, 3044, 3050, 3052
    // and 3343 return false although each shows advice. The return, not the box, decides whether a
    // log line is written.
    QTest::newRow("68") << 68 << t << vbOK
                        << h(68)
            + QStringLiteral(" The device you are trying to access is currently unavailable.  If you are are "
                             "trying to access a floppy disk drive, make sure there is a disk in the drive.")
                        << 16 << "Error!" << true;
    QTest::newRow("75")
        << 75 << t << vbOK
        << h(75)
            + QStringLiteral(
                " This error usually occurs when a file, needed by Quillon has been opened by another "
                "program, or is missing. Please make sure you have not opened any Quillon files "
                "before starting this program again.")
        << 16 << "Error!" << false;
    // 76 and 3044 share this advice, so a change to the text for one applies to both.
    const QString badPath = QStringLiteral(
        " This is usually due to a directory path in the .ini file being invalid. If you have added any path "
        "information to the .ini file, please verify that it is correct, and the directory exists.");
    QTest::newRow("76") << 76 << t << vbOK << h(76) + badPath << 16 << "Error!" << false;
    QTest::newRow("3044") << 3044 << t << vbOK << h(3044) + badPath << 16 << "Error!" << false;

    const QString locked = QStringLiteral("the file being accessed is currently unavailable. This is "
                                          "probably because either another user is is "
                                          "working with it, or a Taxpayer File needed by the OTS - Quillon "
                                          "has been opened by another program. \n"
                                          "If this is the case, you will need to close the file in any other "
                                          "applications before this operation "
                                          "can be performed successfully.");
    // For 3000 the handler reads the engine codes inside the error text. -8194 anywhere gives the
    // locked-file warning even when -1209 is also present, -1209 alone gives the damaged-file
    // warning, and any other code falls back to the shutdown box. Only the fallback returns false
    // and is logged.
    QTest::newRow("3000, -8194") << 3000 << QStringLiteral("Reserved error (-8194); there is no message.")
                                 << vbOK << locked << 64 << "Warning" << true;
    QTest::newRow("3000, -1209 and -8194")
        << 3000 << QStringLiteral("codes -1209 -8194") << vbOK << locked << 64 << "Warning" << true;
    QTest::newRow("3000, -1209")
        << 3000 << QStringLiteral("Reserved error (-1209)") << vbOK
        << QStringLiteral("the file being accessed has been damaged. You will need to Repair and "
                          "Compress the file before using it. These options are available under "
                          "the File menu.\nIf you are running reports, please follow the "
                          "instructions above, AND restart the Quillon before trying to run "
                          "reports again.")
        << 64 << "Warning!" << true;
    const QString other3000 = QStringLiteral("Reserved error (-1234)");
    QTest::newRow("3000, other code: shut down, and say so")
        << 3000 << other3000 << vbOK << shutdownText(3000, other3000) << 16 << "Warning!" << false;

    QTest::newRow("3050")
        << 3050 << t << vbOK
        << h(3050)
            + QStringLiteral(
                "\n The file SHARE.EXE needs to be loaded for Quillon to work. You need to add the "
                "following line to your AUTOEXEC.BAT file, \n\nC:\\DOS\\SHARE.EXE /L:500. You must "
                "reboot your machine after making this change for it to take effect!\n\nIf you are "
                "unfamiliar with editing your AUTOEXEC.BAT file please contact our technical support "
                "department and we will assist you.")
        << 16 << "Error!" << false;
    QTest::newRow("3052")
        << 3052 << t << vbOK
        << h(3052)
            + QStringLiteral(
                "\n Quillon needs to have 500 file locks available. You will need to increase the "
                "file locks in your AUTOEXEC.BAT file. To do this add the parameter \n\n/L:500\n\nto "
                "the SHARE.EXE call. It should then look similar to the following:\n\n"
                "C:\\DOS\\SHARE.EXE /L:500\n\nIf you are unfamiliar with editing your AUTOEXEC.BAT "
                "file please contact our technical support department and we will assist you.")
        << 16 << "Error!" << false;
    // The advice after the header starts differently per number (a space, a newline, or CR LF
    // pairs), and each row pins its start exactly.
    QTest::newRow("3343")
        << 3343 << t << vbOK
        << h(3343)
            + QStringLiteral(
                "\r\n\r\nThe database file has been damaged. This is very serious. The best solution "
                "is to restore from the last good backup that was created before the file was "
                "damaged. Sometimes data corruption can be fixed. From the File menu use the Repair "
                "routine followed by the Compress routine.")
        << 64 << "Possible Error!" << false;
    QTest::newRow("20504")
        << 20504 << t << vbOK
        << h(20504)
            + QStringLiteral(
                " Report File not located in default directory. This error indicates that a report "
                "file that Quillon needs is missing. Please contact technical support.")
        << 64 << "Report File Missing" << true;
    QTest::newRow("20513")
        << 20513 << t << vbOK
        << h(20513)
            + QStringLiteral(
                " This error can sometimes be generated by clicking the Cancel button on the "
                "Printing screen. If this is the case you can continue your work. If you did not "
                "click the Cancel button on a Printing screen, then you should contact Orvalle Tax "
                "Software. (Please note what you were doing when this error occurred.)")
        << 64 << "Possible Error!" << true;
    QTest::newRow("20526")
        << 20526 << t << vbOK
        << h(20526)
            + QStringLiteral(
                " You have not setup a default printer in Linux. This must be done before you can "
                "generate reports, even if the computer is not connected to a printer. Please setup "
                "a default printer and try again.")
        << 64 << "No Default Printer" << true;
}

void TestErrHndlr::handleError()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(int, style);
    QFETCH(QString, title);
    QFETCH(bool, result);

    // A fresh fixture per row, so each row starts with no log and an empty script.
    Fixture f;
    // Exactly one box is queued; a second box, or any difference in title, text or style, shows up
    // in mismatches().
    f.script.expectMsgBox(title, message, style, answer);
    // The number is narrowed to 16 bits because HandleError takes it that way; every number in the
    // table fits.
    QCOMPARE(HandleError(static_cast<std::int16_t>(number), text, Location), result);
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.script.endProcessCalls(), 0); // the caller ends the program

    // A handled error leaves the folder with no log file at all, not merely an empty one.
    if (result) {
        QVERIFY(!QFile::exists(f.logPath()));
    } else {
        // The log line is a month-day-year stamp from the script's clock, an arrow, the header
        // only (no advice or shutdown sentence) and a CR LF; the header's own line breaks stay LF.
        const QString entry
            = QStringLiteral("07-31-2006 -> ") + header(number, text) + QStringLiteral("\r\n");
        QCOMPARE(QString::fromUtf8(readLog(f.dir.path())), entry);
    }
}

void TestErrHndlr::logIsOnlyAppended()
{
    Fixture f;
    {
        // Seeds the log with an earlier line; the inner block closes the file before the handler
        // opens it.
        QFile old(f.logPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier entry\r\n");
    }
    // The clock set here changes only the stamp of the entries written below.
    f.script.setNow(QDateTime(QDate(2010, 2, 1), QTime(8, 5)));
    // Boxes are matched in call order by substring, so only the three titles, styles and key words
    // are pinned.
    f.script.expectMsgBoxContaining(QStringLiteral("Warning!"), QStringLiteral("shut down"), 16, vbOK);
    f.script.expectMsgBoxContaining(QStringLiteral("Error!"), QStringLiteral("floppy"), 16, vbOK);
    f.script.expectMsgBoxContaining(QStringLiteral("Possible Error!"), QStringLiteral("damaged"), 64, vbOK);

    // 3022 is not a listed number, so it shuts down. Its text carries quotes, a comma and a
    // non-ASCII letter, which must reach the log unchanged as UTF-8.
    QVERIFY(!HandleError(3022, QStringLiteral("Duplicate, \"Smith\" \u00e9"), QStringLiteral("NewClient")));
    // 68 returns true, so it adds nothing between the two logged entries.
    QVERIFY(HandleError(68, QStringLiteral("Device unavailable"), QStringLiteral("GetFileLoc")));
    QVERIFY(
        !HandleError(3343, QStringLiteral("Unrecognized database format."), QStringLiteral("OpenClient")));

    QCOMPARE(f.script.mismatches(), QString());
    // Expected: the seed line kept, then one entry per false return in call order.
    const QString expected = QStringLiteral("earlier entry\r\n02-01-2010 -> ")
        + header(3022, QStringLiteral("Duplicate, \"Smith\" \u00e9"), QStringLiteral("NewClient"))
        + QStringLiteral("\r\n02-01-2010 -> ")
        + header(3343, QStringLiteral("Unrecognized database format."), QStringLiteral("OpenClient"))
        + QStringLiteral("\r\n");
    QCOMPARE(QString::fromUtf8(readLog(f.dir.path())), expected);
}

void TestErrHndlr::unwritableLogEndsProgram()
{
    Fixture f;
    // A directory in the log's place makes opening the log for append fail.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("LQERR.LOG"))); // a folder where the log should be
    f.script.expectMsgBox(QStringLiteral("Warning!"), shutdownText(5, QStringLiteral("Access denied")), 16,
                          vbOK);
    // After the normal box the handler shows a second, fatal box naming the error it was handling,
    // then asks the seam once to end the process.
    f.script.expectMsgBox(
        QStringLiteral("Fatal Error!"),
        QStringLiteral("An error occurred in HandleError() while handling error 5. The program "
                       "will now shut down to prevent errors in your data. Please contact "
                       "Orvalle Tax Software with this error message."),
        16, vbOK);
    // HandleError still returns false; the ending goes through the seam, so the test keeps running
    // and can count it.
    QVERIFY(!HandleError(5, QStringLiteral("Access denied"), Location));
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.script.endProcessCalls(), 1);
}

void TestErrHndlr::errorExit_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("exits"); // ErrorExit; else ReportError, which never ends the program

    const QString text = QStringLiteral("Error text");
    // ErrorExit with an unlisted number shows the shutdown box under the given location and
    // returns false.
    QTest::newRow("fatal") << 3022 << shutdownText(3022, text, QStringLiteral("AddBuy")) << "Warning!"
                           << false << true;
    // An empty message makes errorExit match the box by its location line only; 20504 returns true
    // and so does not end the program.
    QTest::newRow("recoverable") << 20504 << QString() << "Report File Missing" << true << true;
    // 65536 + 7 must not pass as 7, whose OK lets the caller go on.
    QTest::newRow("beyond 16 bits") << 65543
                                    << shutdownText(-32768, QStringLiteral("Error text (65543)"),
                                                    QStringLiteral("AddBuy"))
                                    << "Warning!" << false << true;
    // Numbers outside 16 bits, positive or negative, are shown as -32768 with the full number
    // appended to the text in parentheses, and both rows here shut down.
    QTest::newRow("large negative") << -2147217900
                                    << shutdownText(-32768, QStringLiteral("Error text (-2147217900)"),
                                                    QStringLiteral("AddBuy"))
                                    << "Warning!" << false << true;
    // ReportError turns the out-of-range number into the same box but, per the exits column, must
    // not end the program.
    QTest::newRow("reported only, beyond 16 bits")
        << 65543 << shutdownText(-32768, QStringLiteral("Error text (65543)"), QStringLiteral("AddBuy"))
        << "Warning!" << false << false;
}

void TestErrHndlr::errorExit()
{
    QFETCH(int, number);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(bool, result);
    QFETCH(bool, exits);

    Fixture f;
    if (message.isEmpty()) {
        f.script.expectMsgBoxContaining(title, QStringLiteral("Location:           AddBuy"), 64, vbOK);
    } else {
        f.script.expectMsgBox(title, message, 16, vbOK);
    }
    // Starts opposite to the expected result, so the check fails if throwError returns without
    // throwing an LqError.
    bool exitResult = !result;
    try {
        throwError(number, QStringLiteral("Error text"));
    } catch (const LqError& e) {
        // Both functions get the caught error and the location AddBuy.
        exitResult = exits ? ErrorExit(e, "AddBuy") : ReportError(e, "AddBuy");
    }
    QCOMPARE(exitResult, result);
    QCOMPARE(f.script.mismatches(), QString());
    // Only ErrorExit with a false result ends the program; ReportError returning false does not,
    // and a true result never does.
    QCOMPARE(f.script.endProcessCalls(), result || !exits ? 0 : 1);
    // For both functions the log exists exactly when the result is false.
    QCOMPARE(QFile::exists(f.logPath()), !result);
}

// A damaged row is told apart by the mark the recordset puts on its error, not by the wording: the
// same text raised otherwise is an error of the program.
void TestErrHndlr::unreadableRowsAreMarkedByTheLayer_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("number");
    // Both marked rows use numbers whose ordinary handling shuts down; the unmarked row reuses the
    // Null number and its wording.
    QTest::newRow("marked Null") << true << int(Err::InvalidUseOfNull);
    QTest::newRow("marked mismatch") << true << int(Err::TypeMismatch);
    QTest::newRow("the same wording, unmarked") << false << int(Err::InvalidUseOfNull);
}

void TestErrHndlr::unreadableRowsAreMarkedByTheLayer()
{
    QFETCH(bool, marked);
    QFETCH(int, number);
    // The text names a file, table, row and field; without the mark, that detail alone must not
    // change the handling.
    const QString text = engineErrorText(number)
        + QStringLiteral(" (file SMIT0101.mdb, table Buy, row Unique ID 7, field Shares)");
    Fixture f;
    if (marked) {
        // A marked error gets a warning box matched by its opening phrase rather than the shutdown
        // box.
        f.script.expectMsgBoxContaining(QStringLiteral("Warning!"),
                                        QStringLiteral("A row of a data file holds a value"),
                                        vbOKOnly + vbExclamation, vbOK);
    } else {
        f.script.expectMsgBox(QStringLiteral("Warning!"),
                              shutdownText(number, text, QStringLiteral("AddBuy")), 16, vbOK);
    }
    // unreadableRow builds the error with the mark; the plain constructor gives the same number
    // and text without it.
    const LqError error = marked ? LqError::unreadableRow(number, text) : LqError(number, text);
    // Marked: true, no ending, no log. Unmarked: shutdown box, one ending, one log entry.
    QCOMPARE(ErrorExit(error, "AddBuy"), marked);
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.script.endProcessCalls(), marked ? 0 : 1);
    QCOMPARE(QFile::exists(f.logPath()), !marked);
}

void TestErrHndlr::errorExitOnOutOfMemory_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");

    QTest::newRow("OK: go on") << vbOK << true;
    QTest::newRow("Cancel: shut down") << vbCancel << false;
}

void TestErrHndlr::errorExitOnOutOfMemory()
{
    QFETCH(int, answer);
    QFETCH(bool, result);

    Fixture f;
    // Same title and style as error 7 in handleError_data, because ErrorExit turns the allocation
    // failure into that number.
    f.script.expectMsgBoxContaining(QStringLiteral("Out of Memory"), QStringLiteral("not enough memory"), 65,
                                    answer);
    bool exitResult = !result;
    try {
        // ErrorExit gets only a location inside catch(...), so it must work out the error from the
        // exception in flight; std::bad_alloc becomes number 7 with the text Out of memory, as the
        // log check shows.
        throw std::bad_alloc();
    } catch (...) {
        exitResult = ErrorExit("LogChange");
    }
    QCOMPARE(exitResult, result);
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.script.endProcessCalls(), result ? 0 : 1);
    // Only the Cancel row logs; the entry ends with the header's blank line followed by the CR LF
    // that closes each log line.
    if (!result) {
        QVERIFY(QString::fromUtf8(readLog(f.dir.path()))
                    .contains(QStringLiteral("Error Number:   7\nError Type:        Out of memory\n"
                                             "Location:           LogChange\n\n\r\n")));
    }
}

// Generates a main without a GUI application; the moc include is needed because the Q_OBJECT test
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestErrHndlr)
#include "test_errhndlr.moc"
