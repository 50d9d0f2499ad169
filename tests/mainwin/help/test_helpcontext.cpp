/*
 * Checks that F1 opens a help viewer at the topic of the nearest window that carries
 * HelpContextProperty, and at the contents when there is no topic or the file lacks it. Each case
 * builds a Dialog and runs it modally, so the key presses happen inside its event loop. Results
 * are saved in locals and checked only after exec() returns. init points the program at the built
 * folder and installs a ScriptedInteraction scope for message boxes; cleanup fails the test on any
 * unmet expectation before tearing that down.
 */
#include "core/mainwindow.h"
#include "mainwin/frmmain.h"
#include "mainwin/helpcontext.h"
#include "mainwin/helpviewer.h"
#include "platform/ui/app.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

QTextBrowser* browserOf(const QWidget* viewer)
{
    // Looks the browser up by object name, so the viewer must name it txtHelp; a null viewer
    // yields null.
    return viewer ? viewer->findChild<QTextBrowser*>(QStringLiteral("txtHelp")) : nullptr;
}

// Whether the viewer shows the topic's heading in its visible area, scrolled down to it.
bool showsTopic(const QTextBrowser* browser, int topic)
{
    const QString name = QString::number(topic);
    // Topics are found by anchor name, the topic number as text: topic 108 matches the anchor
    // "108".
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(name)) {
                const QRect heading = browser->cursorRect(QTextCursor(block));
                // The scroll value must be above zero, so a heading that is only visible because
                // the page is still at its top does not count; the heading must also lie wholly
                // inside the viewport.
                return browser->verticalScrollBar()->value() > 0 && heading.top() >= 0
                    && heading.bottom() < browser->viewport()->height();
            }
        }
    }
    // No anchor with that number exists in the document.
    return false;
}

bool showsContents(const QTextBrowser* browser)
{
    // The contents is recognised by three things together: no fragment in the source, a scroll
    // value of zero, and the expected title as the first block.
    return browser->source().fragment().isEmpty() && browser->verticalScrollBar()->value() == 0
        && browser->document()->begin().text().trimmed() == QLatin1String("Quillon Help");
}

// A dialog with a text box, as the program's dialogs are, naming a topic when given one.
class Dialog : public QDialog
{
public:
    explicit Dialog(int topic, QWidget* parent = nullptr)
        : QDialog(parent)
        , edit(new QLineEdit(this))
    {
        // Topic 0 leaves the property unset, so the dialog has no topic of its own.
        if (topic != 0) {
            setProperty(HelpContextProperty, topic);
        }
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
    }

    // Runs the dialog modally, as the program shows it, while the test works in it.
    void runModal(const std::function<void()>& work)
    {
        // A zero-delay timer fires only once exec() has started its loop, so the work runs while
        // the dialog is modal. reject() then ends exec() and returns control to the test.
        QTimer::singleShot(0, this, [this, work] {
            // Focus goes to the text box so that key clicks sent to it behave as typing in the
            // dialog.
            edit->setFocus();
            work();
            reject();
        });
        exec();
    }

    QLineEdit* edit;
};

} // namespace

class TestHelpContext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void topicOfModalDialog_data();
    void topicOfModalDialog();
    void dialogWithoutTopic_data();
    void dialogWithoutTopic();
    void nearestWindowWithTopic();
    void mainWindowSharesItsViewer();
    void viewerClosesFromTheKeyboard_data();
    void viewerClosesFromTheKeyboard();
    void missingHelpFile();

private:
    std::unique_ptr<ScriptedInteraction> m_script;
    // Refers to m_script, so cleanup resets it before the script itself.
    std::unique_ptr<ScopedInteraction> m_scope;
};

void TestHelpContext::initTestCase()
{
    // Installed twice, as by two registrations: F1 must still be handled once.
    installHelpContext();
    installHelpContext();
}

void TestHelpContext::init()
{
    // Any unexpected Qt warning fails the test, which is why each F1 that shows a viewer first
    // ignores the raise() warning.
    failOnQtWarnings();
    App::setPathForTesting(TestProgramFolder::builtProgramFolder());
    m_script = std::make_unique<ScriptedInteraction>();
    m_scope = std::make_unique<ScopedInteraction>(*m_script);
}

void TestHelpContext::cleanup()
{
    // An empty string means every scripted message box was met as expected.
    QCOMPARE(m_script->mismatches(), QString());
    m_scope.reset();
    m_script.reset();
    // Clears the main window so a FrmMain destroyed at the end of one test is not seen by the
    // next.
    setMainWindow(nullptr);
    App::setPathForTesting(QString());
}

void TestHelpContext::topicOfModalDialog_data()
{
    QTest::addColumn<int>("topic");
    QTest::newRow("Open Taxpayer File") << 108;
    QTest::newRow("Open Portfolio") << 116;
    QTest::newRow("Repair Files") << 239;
}

void TestHelpContext::topicOfModalDialog()
{
    QFETCH(int, topic);

    Dialog dialog(topic);
    int viewers = 0;
    bool atTopic = false;
    bool typed = false;
    bool closedByClick = false;
    dialog.runModal([&] {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::keyClick(dialog.edit, Qt::Key_F1);
        const QList<HelpViewer*> found = dialog.findChildren<HelpViewer*>();
        viewers = found.size();
        // Returns early, leaving the other flags false, so the count check reports what went
        // wrong.
        if (viewers != 1) {
            return;
        }
        atTopic = found.first()->isVisible() && showsTopic(browserOf(found.first()), topic);
        // Other keys still reach the dialog.
        QTest::keyClicks(dialog.edit, QStringLiteral("ab"));
        typed = dialog.edit->text() == QLatin1String("ab");
        // The modal dialog leaves its own help usable: a click through the window system reaches it.
        HelpViewer* viewer = found.first();
        auto* close = viewer->findChild<QPushButton*>(QStringLiteral("btnClose"));
        // Clicking through the window handle goes through the window system, where modality would
        // block input to a window the dialog does not allow; the button centre is mapped into
        // viewer coordinates.
        QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {},
                          close->mapTo(viewer, close->rect().center()));
        closedByClick = !viewer->isVisible();
    });
    QCOMPARE(viewers, 1);
    QVERIFY(atTopic);
    QVERIFY(typed);
    QVERIFY(closedByClick);
}

void TestHelpContext::dialogWithoutTopic_data()
{
    QTest::addColumn<int>("topic");
    QTest::newRow("no topic") << 0;
    // An unknown topic falls back to the contents rather than leaving the viewer unscrolled at
    // some anchor.
    QTest::newRow("topic the file does not hold") << 4242;
}

void TestHelpContext::dialogWithoutTopic()
{
    QFETCH(int, topic);

    Dialog dialog(topic);
    bool atContents = false;
    dialog.runModal([&] {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::keyClick(dialog.edit, Qt::Key_F1);
        auto* viewer = dialog.findChild<HelpViewer*>();
        atContents = viewer && viewer->isVisible() && showsContents(browserOf(viewer));
    });
    QVERIFY(atContents);
}

void TestHelpContext::nearestWindowWithTopic()
{
    // A window opened over a dialog, as a pick list or a prompt is, helps with the dialog's topic
    // until it names one of its own.
    Dialog outer(235);
    Dialog inner(0, &outer);
    bool outerTopic = false;
    bool ownTopic = false;
    inner.runModal([&] {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::keyClick(inner.edit, Qt::Key_F1);
        auto* viewer = inner.findChild<HelpViewer*>();
        // The inner dialog has no property, so the topic 235 comes from its parent.
        outerTopic = viewer && showsTopic(browserOf(viewer), 235);

        inner.setProperty(HelpContextProperty, 118);
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::keyClick(inner.edit, Qt::Key_F1);
        // After the inner dialog names topic 118, the same viewer must move to it; the count of
        // one shows no second viewer was made.
        ownTopic
            = viewer && showsTopic(browserOf(viewer), 118) && inner.findChildren<HelpViewer*>().size() == 1;
    });
    QVERIFY(outerTopic);
    QVERIFY(ownTopic);
}

void TestHelpContext::mainWindowSharesItsViewer()
{
    FrmMain window;
    setMainWindow(&window);
    window.show();

    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    QTest::keyClick(&window, Qt::Key_F1);
    QList<HelpViewer*> viewers = window.findChildren<HelpViewer*>();
    QCOMPARE(viewers.size(), 1);
    QVERIFY(viewers.first()->isVisible());
    QVERIFY(showsContents(browserOf(viewers.first())));

    // A modeless window without a topic, such as a report's options, uses the main window's viewer.
    Dialog options(0);
    options.show();
    // Scrolling away first means the next check proves that F1 brought the viewer back to the
    // contents.
    browserOf(viewers.first())->scrollToAnchor(QStringLiteral("116"));
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    QTest::keyClick(options.edit, Qt::Key_F1);
    // No viewer is created under the modeless window; the main window's viewer is reused.
    QVERIFY(!options.findChild<HelpViewer*>());
    QVERIFY(showsContents(browserOf(viewers.first())));

    // Help > Contents goes on in the same viewer.
    viewers.first()->close();
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    window.findChild<QAction*>(QStringLiteral("mnuHelpContents"))->trigger();
    // Closing the viewer only hides it, and the menu command shows that same one again.
    viewers = window.findChildren<HelpViewer*>();
    QCOMPARE(viewers.size(), 1);
    QVERIFY(viewers.first()->isVisible());
}

void TestHelpContext::viewerClosesFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    // Alt+C matches the button text "&Close", which the test checks below.
    QTest::newRow("Close by its letter") << int(Qt::Key_C) << int(Qt::AltModifier);
}

// The help window goes away from the keyboard alone: Escape, or Close by its access letter.
void TestHelpContext::viewerClosesFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QWidget owner;
    HelpViewer* viewer = HelpViewer::of(&owner);
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    viewer->showContents(TestProgramFolder::builtProgramFolder() + QStringLiteral("/quillon.HLP"));
    // Waits until the viewer is active so that QApplication::focusWidget() lies inside it.
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QCOMPARE(viewer->findChild<QPushButton*>(QStringLiteral("btnClose"))->text(), QStringLiteral("&Close"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!viewer->isVisible()); // a button's access letter presses it a moment later
}

void TestHelpContext::missingHelpFile()
{
    QTemporaryDir folder;
    App::setPathForTesting(folder.path());
    // The message box must show the OK button with the exclamation icon; the script answers OK.
    m_script->expectMsgBox(QStringLiteral("Help"),
                           QStringLiteral("The help file ") + folder.filePath(QStringLiteral("quillon.HLP"))
                               + QStringLiteral(" could not be found."),
                           vbOKOnly + vbExclamation, vbOK);
    Dialog dialog(108);
    bool noViewer = false;
    dialog.runModal([&] {
        // No raise() warning is ignored here, since a missing file must show no viewer.
        QTest::keyClick(dialog.edit, Qt::Key_F1);
        noViewer = !dialog.findChild<HelpViewer*>();
    });
    QVERIFY(noViewer);
}

QTEST_MAIN(TestHelpContext)
#include "test_helpcontext.moc"
