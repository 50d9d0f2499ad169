/*
 * Tests the About dialog that the main window's Help menu opens. Each test queues a handler on a
 * scripted interaction; the handler runs when the modal dialog appears, inspects or drives it, and
 * then clicks its close button so the modal call returns. init builds a fresh program folder,
 * window globals, script, main window and a copied central database whose usage count is fixed at
 * 41. cleanup tears these down in order and checks that the dialog is no longer loaded and that
 * the script saw no mismatched expectations. WatchingScript records a label's text at every
 * scripted wait, so timed displays are checked without real delays.
 */
#include "core/shell/lq1.h"
#include "layoutcheck.h"
#include "mainwin/frmmain.h"
#include "mainwin/registermainwindow.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"
#include "support/windowglobals.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Notes what the usage label shows while the About box waits.
class WatchingScript : public ScriptedInteraction
{
public:
    // The code under test calls this in place of a real pause. The watched label is sampled before
    // the base class advances its clock, so the list gains exactly one entry per wait call.
    void wait(int milliseconds) override
    {
        // QPointer reads as null once the label is deleted, so an unset or destroyed label records
        // an empty string rather than dangling.
        shownWhileWaiting << (watched ? watched->text() : QString());
        ScriptedInteraction::wait(milliseconds);
    }

    // Set by a test handler to the label to sample; it stays null until then.
    QPointer<QLabel> watched;
    // One entry per wait call, in call order, compared whole by usageCount.
    QStringList shownWhileWaiting;
};

// Several labels share the name imgWLQ1 and differ only by their "Index" property; index 0 is the
// one pictureSwap presses and index 1 the one it watches. Returns nullptr when no label carries
// the index.
QLabel* logo(QObject* dialog, int index)
{
    for (QLabel* l : dialog->findChildren<QLabel*>(QStringLiteral("imgWLQ1"))) {
        if (l->property("Index").toInt() == index) {
            return l;
        }
    }
    return nullptr;
}

QImage picture(const QLabel* label)
{
    // A QImage is compared by pixel content with ==, so two labels showing the same picture
    // compare equal even if their pixmaps are separate objects.
    return label->pixmap().toImage();
}

} // namespace

class TestDlgAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void contents();
    void usageCount_data();
    void usageCount();
    void pictureSwap_data();
    void pictureSwap();
    void hints_data();
    void hints();

private:
    // Opens the box from the Help menu; the handler drives it and then closes it.
    void openAbout(const std::function<void(QDialog*)>& handler);
    QString helpBar() const
    {
        // The help bar's text is read through its "text" property. The lookup is not checked, so
        // the bar must exist under this name.
        return m_window->findChild<QObject*>(QStringLiteral("pnlHelpBar"))->property("text").toString();
    }

    // cleanup resets these explicitly. The scope refers to the script it installs, so it is reset
    // before the script.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<WindowGlobals> m_globals;
    std::unique_ptr<WatchingScript> m_script;
    std::unique_ptr<ScopedInteraction> m_scope;
    std::unique_ptr<FrmMain> m_window;
};

void TestDlgAbout::initTestCase()
{
    registerMainWindow();
}

void TestDlgAbout::init()
{
    // Any Qt warning during a test fails it, so unexpected runtime messages from the dialog show
    // as failures.
    failOnQtWarnings();
    m_folder = std::make_unique<TestProgramFolder>();
    m_globals = std::make_unique<WindowGlobals>(m_folder->path());
    m_script = std::make_unique<WatchingScript>();
    m_scope = std::make_unique<ScopedInteraction>(*m_script);
    m_window = std::make_unique<FrmMain>();
    setMainWindow(m_window.get());
    // Each test gets its own copy of the template database in the central folder, so the UPDATE
    // below cannot leak between tests.
    const QString central = TestProgramFolder::copyTemplate(
        QStringLiteral("LQ_CENT.MDB"), m_folder->centralFolder() + QStringLiteral("/CENTRAL.MDB"));
    // gwsMain and gdbCentral are the globals the code under test reads the database through.
    gwsMain = std::make_unique<Workspace>();
    gdbCentral = gwsMain->OpenDatabase(central);
    // Every row of the usage table is set to 41; usageCount expects exactly "41" on the label.
    gdbCentral.Execute(SqlStatement(QStringLiteral("UPDATE [Usage] SET [Usage Count] = 41")));
}

void TestDlgAbout::cleanup()
{
    // The window is destroyed first, so any About dialog it owned should already be gone when the
    // loaded check runs. The flag and the mismatches are read before the scope and script are
    // reset, and verified only after that, so a failing QVERIFY cannot skip the teardown.
    m_window.reset();
    const bool aboutLoaded = Forms::IsLoaded(QStringLiteral("dlgAbout"));
    const QString mismatches = m_script->mismatches();
    m_scope.reset();
    m_script.reset();
    m_globals.reset();
    QVERIFY(!aboutLoaded);
    QCOMPARE(mismatches, QString());
}

void TestDlgAbout::openAbout(const std::function<void(QDialog*)>& handler)
{
    // The expectation must be registered before the menu action fires, because the trigger blocks
    // inside the modal call until this handler returns. The handler's return value becomes the
    // modal's result.
    m_script->expectModal(QStringLiteral("dlgAbout"), [handler](QObject* form) {
        auto* dialog = qobject_cast<QDialog*>(form);
        handler(dialog);
        // A failed QCOMPARE inside the handler only returns from that lambda, so this close click
        // still runs and the modal call still ends.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
        return dialog->result();
    });
    m_window->findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
}

void TestDlgAbout::contents()
{
    // Stays -1 unless the handler ran to its last line, so the check after openAbout catches
    // failures inside the handler, or a dialog that never appeared.
    int result = -1;
    openAbout([this, &result](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("About..."));
        const auto text = [dialog](const char* name) {
            return dialog->findChild<QLabel*>(QString::fromUtf8(name))->text();
        };
        QCOMPARE(text("pnlWLQ"), QStringLiteral("Orvalle Tax Software - Quillon"));
        QCOMPARE(text("lblVersion"), QStringLiteral("Version: LQ%1.%2").arg(App::major()).arg(App::minor()));
        QCOMPARE(text("lblCopyRight"), App::legalCopyright());
        QVERIFY(!text("lblProgrammer").isEmpty());
        // Its hint names who first wrote the program and who modified it.
        auto* programmer = dialog->findChild<QWidget*>(QStringLiteral("lblProgrammer"));
        // The event is sent straight to the label, so no real cursor or visible window is needed
        // for its hint to be written.
        QMouseEvent move(QEvent::MouseMove, QPoint(1, 1), programmer->mapToGlobal(QPoint(1, 1)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(programmer, &move);
        QVERIFY(helpBar().contains(QLatin1String("written by"))
                && helpBar().contains(QLatin1String("modified by")));
        // Each label must start with its prefix and carry more text after it. The FAX prefix has
        // two spaces, and two labels share "Order Online: ".
        const std::pair<const char*, const char*> contacts[] = {
            { "Label3", "Update Info: " }, { "lblBBS", "Order Online: " }, { "Label1", "Order Online: " },
            { "lblEmail", "E-mail: " },    { "lblPhone", "Voice: " },      { "lblFAX", "FAX:  " },
        };
        for (const auto& [name, start] : contacts) {
            QVERIFY2(text(name).startsWith(QString::fromUtf8(start))
                         && text(name).size() > int(strlen(start)),
                     name);
        }
        QVERIFY(!text("lblPOBox").isEmpty());
        QVERIFY(!text("lblCityState").isEmpty());
        QCOMPARE(text("lblUsage"), QString());
        // Both logos start with the same picture; pictureSwap relies on this when it swaps the
        // right one.
        QVERIFY(picture(logo(dialog, 0)) == picture(logo(dialog, 1)));
        // The cookie picture is hidden and its timer idle, with a one-second interval, until a
        // Shift click starts it.
        QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("imgCookie"))->isVisible());
        auto* timer = dialog->findChild<QTimer*>(QStringLiteral("tmrCookie"));
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        const QStringList problems = layoutProblems(dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Marks that every check above passed.
        result = 1;
    });
    QCOMPARE(result, 1);
}

void TestDlgAbout::usageCount_data()
{
    QTest::addColumn<int>("startMs");
    QTest::addColumn<int>("waitedMs");

    // Both rows end at the same whole second: 0 + 2000 ms and 900 + 1100 ms both reach
    // 9:30:02.000. So the rows expect the count to stay until a second boundary, not for a fixed
    // span.
    QTest::newRow("on a whole second") << 0 << 2000;
    QTest::newRow("late in a second") << 900 << 1100;
}

void TestDlgAbout::usageCount()
{
    QFETCH(int, startMs);
    QFETCH(int, waitedMs);
    // The day is irrelevant; only the millisecond within the second differs between rows.
    const QDateTime start(QDate(2006, 7, 31), QTime(9, 30, 0, startMs));
    // The script's clock starts here, and each scripted wait advances it, so the elapsed time is
    // exact.
    m_script->setNow(start);

    openAbout([this, start, waitedMs](QDialog* dialog) {
        auto* usage = dialog->findChild<QLabel*>(QStringLiteral("lblUsage"));
        m_script->watched = usage;
        // Double-clicking the right logo shows the usage count for the timed span.
        QTest::mouseDClick(logo(dialog, 1), Qt::LeftButton);
        // One "41" per 100 ms of waiting: 2000 ms gives 20 entries and 1100 ms gives 11.
        QCOMPARE(m_script->shownWhileWaiting, QStringList(waitedMs / 100, QStringLiteral("41")));
        // The total of the scripted waits equals the row's expected span.
        QCOMPARE(start.msecsTo(m_script->now()), qint64(waitedMs));
        // Once the waits end, the label is cleared again.
        QCOMPARE(usage->text(), QString());
    });
}

void TestDlgAbout::pictureSwap_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("swaps");

    // Only Shift alone swaps, with either button; adding Ctrl or leaving out Shift does not.
    QTest::newRow("Shift, left button") << int(Qt::ShiftModifier) << int(Qt::LeftButton) << true;
    QTest::newRow("Shift, right button") << int(Qt::ShiftModifier) << int(Qt::RightButton) << true;
    QTest::newRow("Ctrl and Shift") << int(Qt::ShiftModifier | Qt::ControlModifier) << int(Qt::LeftButton)
                                    << false;
    QTest::newRow("no Shift") << 0 << int(Qt::LeftButton) << false;
}

void TestDlgAbout::pictureSwap()
{
    QFETCH(int, modifiers);
    QFETCH(int, button);
    QFETCH(bool, swaps);

    // Captured by value because the handler runs inside the modal call, after the data values were
    // fetched.
    openAbout([=](QDialog* dialog) {
        QLabel* right = logo(dialog, 1);
        const QImage logoPicture = picture(right);
        const QImage hidden = picture(dialog->findChild<QLabel*>(QStringLiteral("imgCookie")));
        auto* timer = dialog->findChild<QTimer*>(QStringLiteral("tmrCookie"));
        QTest::mousePress(logo(dialog, 0), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        QTest::mouseRelease(logo(dialog, 0), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        // The timer starts only for the swapping rows, and nothing else is checked for the others.
        QCOMPARE(timer->isActive(), swaps);
        if (!swaps) {
            return;
        }
        // The press alone leaves the right logo unchanged; the change waits for the first tick.
        QVERIFY(picture(right) == logoPicture);
        // Invoking the timeout signal emits it at once, in place of the one-second timer firing.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        // The first tick shows the hidden cookie picture on the right logo.
        QVERIFY(picture(right) == hidden);
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        // The second tick restores the logo and stops the timer.
        QVERIFY(picture(right) == logoPicture);
        QVERIFY(!timer->isActive());
    });
}

void TestDlgAbout::hints_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint"); // null: the bar keeps its text

    QTest::newRow("close") << "btnClose"
                           << "Click here to close the About box";
    QTest::newRow("logo") << "imgWLQ1" << QStringLiteral("Quillon. ") + App::legalCopyright();
    // An empty but non-null hint means the bar is cleared. The null QString in the last row means
    // the bar keeps its text.
    QTest::newRow("version") << "lblVersion"
                             << "";
    QTest::newRow("frame") << "pnlAbout3"
                           << "";
    QTest::newRow("contact label") << "lblEmail" << QString();
}

void TestDlgAbout::hints()
{
    QFETCH(QString, control);
    QFETCH(QString, hint);

    openAbout([this, control, hint](QDialog* dialog) {
        auto* target = dialog->findChild<QWidget*>(control);
        const QString before = QStringLiteral("Welcome to Quillon!");
        m_window->SetHelpBar(before);
        // A frame's own area, clear of its labels.
        const QPoint at = target->inherits("QFrame") && !target->inherits("QLabel") ? QPoint(2, 2)
                                                                                    : target->rect().center();
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QCOMPARE(helpBar(), hint.isNull() ? before : hint);
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        // The bar is reset before the focus event, so any text written by focus would show as a
        // difference.
        m_window->SetHelpBar(before);
        QApplication::sendEvent(target, &focus);
        QCOMPARE(helpBar(), before); // the box writes on mouse movement only
    });
}

QTEST_MAIN(TestDlgAbout)
#include "test_dlgabout.moc"
