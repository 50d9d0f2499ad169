/*
 * Tests the interaction seam that code reaches through ui(). The default seam answers quietly:
 * message boxes get their default button, prompts and pickers get nothing, and modal objects get
 * 0. A ScriptedInteraction installed with ScopedInteraction instead answers queued expectations in
 * order, and lists every mismatch, unexpected call and unused expectation as text. HourglassGuard
 * and PointerSaver must put the pointer back on both a normal and a thrown exit. The scripted
 * clock moves forward on wait instead of sleeping, and nested ScopedInteractions must restore in
 * reverse order.
 */
#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"
#include "support/scriptedinteraction.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

class TestInteraction : public QObject
{
    Q_OBJECT

private slots:
    void quietDefaultAnswersWithDefaultButton_data();
    void quietDefaultAnswersWithDefaultButton();
    void quietDefaultCancelsPromptsAndPickers();
    void waitSleepsAndLetsTimersRun();
    void pointerComesBackOnEveryWayOut_data();
    void pointerComesBackOnEveryWayOut();
    void scriptAnswersInOrder();
    void scriptReportsMismatches_data();
    void scriptReportsMismatches();
    void scriptReportsUnexpectedAndUnaskedQuestions();
    void scriptClockAndProcessEnd();
    void scopedInteractionRestoresPrevious();
};

// Each row pairs a style with the answer the quiet default gives. A default button number past the
// box's buttons falls back to the first one, so vbYesNo + vbDefaultButton3 answers vbYes.
void TestInteraction::quietDefaultAnswersWithDefaultButton_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("answer");

    QTest::newRow("OK") << vbOKOnly + vbCritical << vbOK;
    QTest::newRow("OK, default 2 beyond the buttons") << vbOKOnly + vbDefaultButton2 << vbOK;
    QTest::newRow("OK/Cancel") << vbOKCancel + vbInformation << vbOK;
    QTest::newRow("OK/Cancel, default 2") << vbOKCancel + vbDefaultButton2 << vbCancel;
    QTest::newRow("Abort/Retry/Ignore, default 3") << vbAbortRetryIgnore + vbDefaultButton3 << vbIgnore;
    QTest::newRow("Yes/No/Cancel") << vbYesNoCancel + vbQuestion << vbYes;
    QTest::newRow("Yes/No/Cancel, default 2") << vbYesNoCancel + vbDefaultButton2 << vbNo;
    QTest::newRow("Yes/No/Cancel, default 3") << vbYesNoCancel + vbExclamation + vbDefaultButton3 << vbCancel;
    QTest::newRow("Yes/No, default 2") << vbYesNo + vbQuestion + vbDefaultButton2 << vbNo;
    QTest::newRow("Yes/No, default 3 beyond the buttons") << vbYesNo + vbDefaultButton3 << vbYes;
    QTest::newRow("Retry/Cancel, default 2") << vbRetryCancel + vbDefaultButton2 << vbCancel;
}

void TestInteraction::quietDefaultAnswersWithDefaultButton()
{
    QFETCH(int, style);
    QFETCH(int, answer);
    // No ScopedInteraction is installed here, so MsgBox goes to the quiet default seam.
    QCOMPARE(MsgBox(QStringLiteral("Go on?"), style, QStringLiteral("Title")), answer);
}

void TestInteraction::quietDefaultCancelsPromptsAndPickers()
{
    // A cancelled prompt or picker is an empty optional. Even a plain QObject that is no dialog
    // comes back from showModal as 0.
    QVERIFY(!ui().inputBox(QStringLiteral("Name"), QStringLiteral("Title"), QStringLiteral("x")));
    QVERIFY(!ui().pickFolder(QStringLiteral("Folder"), QStringLiteral("/tmp")));
    QVERIFY(!ui().pickOpenFile(QStringLiteral("Open"), QStringLiteral("/tmp"), QString()));
    QVERIFY(!ui().pickSaveFile(QStringLiteral("Save"), QStringLiteral("/tmp/a.csv"), QString()));
    QObject dialog;
    QCOMPARE(ui().showModal(&dialog), 0);
}

void TestInteraction::waitSleepsAndLetsTimersRun()
{
    // wait must both block for the full time and keep processing events, so the 5 ms timer fires
    // during the 60 ms wait.
    QuietInteraction quiet;
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    quiet.wait(60);
    QVERIFY(elapsed.elapsed() >= 60);
    QVERIFY(fired);
}

void TestInteraction::pointerComesBackOnEveryWayOut_data()
{
    // saved is the pointer set before the guard, and throws makes the block leave through an
    // LqError.
    QTest::addColumn<bool>("hourglass"); // HourglassGuard, else PointerSaver
    QTest::addColumn<int>("saved");
    QTest::addColumn<bool>("throws");

    QTest::newRow("hourglass, normal way out") << true << int(MousePointer::Default) << false;
    QTest::newRow("hourglass, exception") << true << int(MousePointer::Arrow) << true;
    QTest::newRow("saver, normal way out") << false << int(MousePointer::Hourglass) << false;
    QTest::newRow("saver, exception") << false << int(MousePointer::Default) << true;
}

void TestInteraction::pointerComesBackOnEveryWayOut()
{
    QFETCH(bool, hourglass);
    QFETCH(int, saved);
    QFETCH(bool, throws);

    // The scripted seam keeps the pointer as plain state, so script.mousePointer() after the block
    // shows what the guards put back.
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    script.setMousePointer(MousePointer(saved));
    MousePointer inside = MousePointer::Default;
    try {
        if (hourglass) {
            HourglassGuard guard;
            inside = ui().mousePointer();
            {
                HourglassGuard nested;
            }
            QCOMPARE(ui().mousePointer(), MousePointer::Hourglass);
            if (throws) {
                // The LqError is caught below, so the guard's destructor runs during unwinding.
                throwError(Err::DuplicateKey);
            }
        } else {
            // The saver records the pointer once at construction and restores that value however
            // many changes come after it.
            PointerSaver saver;
            QCOMPARE(saver.saved(), MousePointer(saved));
            ui().setMousePointer(MousePointer::Hourglass);
            ui().setMousePointer(MousePointer::Arrow);
            inside = ui().mousePointer();
            if (throws) {
                throwError(Err::DuplicateKey);
            }
        }
    } catch (const LqError&) {
    }
    // inside is read before the guard ends: Hourglass under the guard, and Arrow, the last value
    // set, under the saver.
    QCOMPARE(inside, hourglass ? MousePointer::Hourglass : MousePointer::Arrow);
    QCOMPARE(script.mousePointer(), MousePointer(saved));
}

// Expectations are queued and each call consumes the next one, so the calls must come in the same
// order as the expect lines.
void TestInteraction::scriptAnswersInOrder()
{
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    script.expectMsgBox(QStringLiteral("Delete?"), QStringLiteral("Delete Smith?"), vbYesNo + vbQuestion,
                        vbNo);
    // The call below has prompt "Your name" and title "Name", so this expectation is checked
    // against the title.
    script.expectInputBox(QStringLiteral("Name"), QStringLiteral("Smith"));
    script.expectPickFolder(QStringLiteral("Designate Folder For Data"), QStringLiteral("/data/"));
    // std::nullopt scripts a cancelled picker.
    script.expectPickSaveFile(QStringLiteral("Export"), std::nullopt);
    // Containing matches a fragment, so "Smith" is found in "Smith was deleted."
    script.expectMsgBoxContaining(QStringLiteral("Done"), QStringLiteral("Smith"), vbOKOnly, vbOK);

    QCOMPARE(MsgBox(QStringLiteral("Delete Smith?"), vbYesNo + vbQuestion, QStringLiteral("Delete?")), vbNo);
    QCOMPARE(ui().inputBox(QStringLiteral("Your name"), QStringLiteral("Name"), QString()),
             QStringLiteral("Smith"));
    QCOMPARE(ui().pickFolder(QStringLiteral("Designate Folder For Data"), QStringLiteral("/")),
             QStringLiteral("/data/"));
    // The suggested path "/tmp/Untitled.csv" plays no part in matching.
    QCOMPARE(ui().pickSaveFile(QStringLiteral("Export"), QStringLiteral("/tmp/Untitled.csv"), QString()),
             std::nullopt);
    QCOMPARE(MsgBox(QStringLiteral("Smith was deleted."), vbOKOnly, QStringLiteral("Done")), vbOK);

    // An empty report means every call matched and no expectation is left over, and asked() has
    // logged all five calls.
    QCOMPARE(script.mismatches(), QString());
    QCOMPARE(script.asked().size(), 5);
}

// One expectation is varied against a fixed call: title "Title", text "The whole text.", style
// vbYesNo + vbQuestion. problem is a fragment the mismatch report must contain.
void TestInteraction::scriptReportsMismatches_data()
{
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<bool>("fragment");
    QTest::addColumn<int>("expectedStyle");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("problem"); // empty: none

    const QString t = QStringLiteral("Title");
    const QString text = QStringLiteral("The whole text.");
    const int style = vbYesNo + vbQuestion;
    QTest::newRow("exact text") << t << text << false << style << vbYes << QString();
    QTest::newRow("fragment") << t << QStringLiteral("whole") << true << style << vbNo << QString();
    // "The whole" is only a prefix, so as an exact text it does not match.
    QTest::newRow("other text") << t << QStringLiteral("The whole") << false << style << vbYes
                                << QStringLiteral("expected message box");
    QTest::newRow("fragment not in text")
        << t << QStringLiteral("part") << true << style << vbYes << QStringLiteral("expected message box");
    // vbYesNo alone lacks vbQuestion, so the style differs even though the buttons are the same.
    QTest::newRow("other style") << t << text << false << vbYesNo << vbYes
                                 << QStringLiteral("expected message box");
    QTest::newRow("other title") << QStringLiteral("Other") << text << false << style << vbYes
                                 << QStringLiteral("expected message box \"Other\"");
    // Everything else matches, but vbOK is not one of the Yes/No buttons, and the script reports
    // that.
    QTest::newRow("answer no button")
        << t << text << false << style << vbOK << QStringLiteral("is no button");
}

void TestInteraction::scriptReportsMismatches()
{
    QFETCH(QString, expectedTitle);
    QFETCH(QString, expectedText);
    QFETCH(bool, fragment);
    QFETCH(int, expectedStyle);
    QFETCH(int, answer);
    QFETCH(QString, problem);

    ScriptedInteraction script;
    ScopedInteraction installed(script);
    if (fragment) {
        script.expectMsgBoxContaining(expectedTitle, expectedText, expectedStyle, answer);
    } else {
        script.expectMsgBox(expectedTitle, expectedText, expectedStyle, answer);
    }
    const int given
        = MsgBox(QStringLiteral("The whole text."), vbYesNo + vbQuestion, QStringLiteral("Title"));
    // The returned answer is only checked when the call matched.
    if (problem.isEmpty()) {
        QCOMPARE(script.mismatches(), QString());
        QCOMPARE(given, answer);
    } else {
        QVERIFY2(script.mismatches().contains(problem), qPrintable(script.mismatches()));
    }
}

void TestInteraction::scriptReportsUnexpectedAndUnaskedQuestions()
{
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    // With nothing queued, the call is still answered with the default button (vbNo from default
    // 2) and logged as unexpected.
    QCOMPARE(MsgBox(QStringLiteral("Sure?"), vbYesNo + vbDefaultButton2, QStringLiteral("Q")), vbNo);
    QVERIFY2(script.mismatches().startsWith(QStringLiteral("unexpected: message box")),
             qPrintable(script.mismatches()));

    // An expectation that is never used is reported without any call being made, even though this
    // script is never installed.
    ScriptedInteraction unasked;
    unasked.expectPickFolder(QStringLiteral("Designate Folder For Data"), QStringLiteral("/data/"));
    QVERIFY2(unasked.mismatches().startsWith(QStringLiteral("never asked: folder picker")),
             qPrintable(unasked.mismatches()));
}

void TestInteraction::scriptClockAndProcessEnd()
{
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    // On the scripted clock, wait adds its milliseconds to Now. 23:59:59 plus 2500 ms gives
    // 00:00:01.500 of the next day and year, and Today follows it.
    script.setNow(QDateTime(QDate(2006, 12, 31), QTime(23, 59, 59)));
    ui().wait(2500);
    QCOMPARE(Now(), QDateTime(QDate(2007, 1, 1), QTime(0, 0, 1, 500)));
    QCOMPARE(Today(), QDate(2007, 1, 1));

    // Beep and endProcess are only counted, and the test process keeps running.
    Beep();
    ui().endProcess(0);
    QCOMPARE(script.beeps(), 1);
    QCOMPARE(script.endProcessCalls(), 1);
}

void TestInteraction::scopedInteractionRestoresPrevious()
{
    // Each ScopedInteraction stores whatever ui() returned when it was made and puts it back on
    // destruction, so the seams unwind inner, then outer, then quiet.
    Interaction* const quiet = &ui();
    ScriptedInteraction outer;
    ScriptedInteraction inner;
    {
        ScopedInteraction a(outer);
        {
            ScopedInteraction b(inner);
            QCOMPARE(&ui(), &inner);
        }
        QCOMPARE(&ui(), &outer);
    }
    QCOMPARE(&ui(), quiet);
}

QTEST_GUILESS_MAIN(TestInteraction)
#include "test_interaction.moc"
