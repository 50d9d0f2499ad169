/*
 * Drives the folder-location dialog run by RunDlgFileLoc, and checks the layout of that dialog and
 * of the start-up splash, through a scripted interaction seam. Each test builds a Fixture and
 * queues what it expects: the modal dialog with a callback that works the real widgets through
 * QTest mouse and key events, and any folder picker or message box with its answer. It then runs
 * the dialog and checks what the seam recorded, what landed in the File Options section of the
 * per-user store, and whether an end of the process was asked for. layoutProblems inspects widget
 * geometry after a form is shown, and again after it is shrunk to its minimum size.
 */
#include "core/shell/coreforms.h"
#include "core/shell/f_fileloc.h"
#include "core/shell/lq1.h"
#include "platform/settings/usersettings.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "support/programglobals.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The store key and section the dialog saves its two folders under; stored() reads them back
// through GetSetting.
const QString UserStore = QStringLiteral("Orvalle Tax\\LQ");
const QString FileOptions = QStringLiteral("File Options");
const QString PickerTitle = QStringLiteral("Designate Folder For Data");
// Cancelled is a marker a data row uses to make the picker answer with no folder (std::nullopt).
// NotStored is what stored() gives for an empty value, so "nothing saved" shows as a visible
// marker and not as an empty string.
const QString Cancelled = QStringLiteral("<cancel>");
const QString NotStored = QStringLiteral("<none>");

// Any empty value maps to NotStored, so the Cancel row can expect NotStored for both keys.
QString stored(const QString& key)
{
    const QString value = GetSetting(UserStore, FileOptions, key);
    return value.isEmpty() ? NotStored : value;
}

// Finds a named child of exactly type T and aborts the whole run with qFatal when it is absent, so
// callers never dereference null. A child with the right name but a different type is not found.
template <typename T> T* child(QObject* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QLatin1String(name));
    if (!widget) {
        qFatal("no control %s", name);
    }
    return widget;
}

// Widgets of one parent must not overlap, and each must lie inside its parent.
QString layoutProblems(const QWidget* top)
{
    // Only visible widgets with a non-empty object name are checked, both as the widget tested and
    // as the siblings it is compared against.
    QStringList problems;
    const QList<QWidget*> widgets = top->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        if (!w->isVisible() || w->objectName().isEmpty()) {
            continue;
        }
        // geometry() is in the parent's coordinates and rect() starts at 0,0, so this asks whether
        // the whole child lies inside the parent. For example, a child at x 90 and 20 wide inside
        // a parent 100 wide is reported.
        if (!w->parentWidget()->rect().contains(w->geometry())) {
            problems << w->objectName() + QStringLiteral(" lies outside its parent");
        }
        // Reports a widget that is narrower or shorter than its minimumSizeHint, with both sizes,
        // for example "txtSSF is squeezed: 80x20 < 120x22".
        if (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height()) {
            problems << w->objectName()
                    + QStringLiteral(" is squeezed: %1x%2 < %3x%4")
                          .arg(w->width())
                          .arg(w->height())
                          .arg(w->minimumSizeHint().width())
                          .arg(w->minimumSizeHint().height());
        }
        // Compares every pair of named, visible siblings, so each overlap is reported twice, once
        // from each side.
        for (const QWidget* other : widgets) {
            if (other != w && other->parentWidget() == w->parentWidget() && other->isVisible()
                && !other->objectName().isEmpty() && w->geometry().intersects(other->geometry())) {
                problems << w->objectName() + QStringLiteral(" overlaps ") + other->objectName();
            }
        }
    }
    // One problem per line. An empty result means no problem, so a QCOMPARE against QString()
    // prints the full list when it fails.
    return problems.join(QLatin1Char('\n'));
}

// The scripted seam and a per-user store of its own; the folders as start-up set them.
struct Fixture
{
    // Members are built in declaration order before this body runs, so store's path is ready for
    // globals. The folder values set here replace any value set during member construction.
    Fixture()
    {
        // Points both native and INI user-scope QSettings at the temporary folder, so whatever the
        // dialog saves lands there and goes away with the fixture.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store.path());
        gsSSFPath = QStringLiteral("/start/central/");
        gsTaxpayerPath = QStringLiteral("/start/client/");
    }

    QTemporaryDir store;
    ProgramGlobals globals { store.path() };
    ScriptedInteraction script;
    // Declared after script, so the seam is installed after the script exists and removed before
    // the script is destroyed.
    ScopedInteraction installed { script };
};

} // namespace

class TestFFileLoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dialog_data();
    void dialog();
    void keyboard();
    void enterOnLocatePicksAFolder();
    void layout();
};

void TestFFileLoc::initTestCase()
{
    // Done once for the run, before any test loads a form by name.
    registerCoreForms();
}

void TestFFileLoc::init()
{
    // Runs before each test function, so a Qt warning fails the test that raised it.
    failOnQtWarnings();
}

// Each row names the Locate button pressed (empty: none), the picker's answer, the text typed into
// txtClient, the closing button and the two stored values expected. A picked "/picked/my clients"
// is stored as "/picked/my clients/", but the typed "/typed/client" is stored unchanged, so only a
// picked folder gains its slash. The Cancel row picks and types, yet nothing is stored.
void TestFFileLoc::dialog_data()
{
    QTest::addColumn<QString>("locate"); // the Locate button pressed, if any
    QTest::addColumn<QString>("picked"); // the picker's answer
    QTest::addColumn<QString>("typedClient"); // typed into txtClient, if anything
    QTest::addColumn<QString>("close"); // btnOK or btnCancel
    QTest::addColumn<QString>("storedSSF");
    QTest::addColumn<QString>("storedTaxpayer");

    QTest::newRow("locate the central folder, OK") << "btnSSF"
                                                   << "/picked/central/" << QString() << "btnOK"
                                                   << "/picked/central/"
                                                   << "/start/client/";
    QTest::newRow("picked folder gets its slash") << "btnClient"
                                                  << "/picked/my clients" << QString() << "btnOK"
                                                  << "/start/central/"
                                                  << "/picked/my clients/";
    QTest::newRow("picker cancelled keeps the text") << "btnSSF" << Cancelled << QString() << "btnOK"
                                                     << "/start/central/"
                                                     << "/start/client/";
    QTest::newRow("typed without slash is saved as typed") << QString() << QString() << "/typed/client"
                                                           << "btnOK"
                                                           << "/start/central/"
                                                           << "/typed/client";
    QTest::newRow("Cancel saves nothing") << "btnSSF"
                                          << "/picked/central/"
                                          << "/typed/client"
                                          << "btnCancel" << NotStored << NotStored;
}

void TestFFileLoc::dialog()
{
    QFETCH(QString, locate);
    QFETCH(QString, picked);
    QFETCH(QString, typedClient);
    QFETCH(QString, close);
    QFETCH(QString, storedSSF);
    QFETCH(QString, storedTaxpayer);

    Fixture f;
    // The dialog's modal result follows the closing button; the callback returns it too.
    const bool ok = close == QLatin1String("btnOK");
    QString shownSSF;
    QString shownClient;
    QString lblSSF;
    QString lblClient;
    QString title;
    // The callback reads the title, the texts and the labels before touching anything, so shownSSF
    // and shownClient hold the Fixture's start folders.
    f.script.expectModal(QStringLiteral("dlgFileLoc"), [&](QObject* dialog) {
        title = dialog->property("windowTitle").toString();
        shownSSF = child<QLineEdit>(dialog, "txtSSF")->text();
        shownClient = child<QLineEdit>(dialog, "txtClient")->text();
        lblSSF = child<QLabel>(dialog, "lblSSF")->text();
        lblClient = child<QLabel>(dialog, "lblClient")->text();
        if (!locate.isEmpty()) {
            // A Locate click opens the scripted folder picker while the dialog is still open.
            QTest::mouseClick(dialog->findChild<QPushButton*>(locate), Qt::LeftButton);
        }
        if (!typedClient.isEmpty()) {
            auto* edit = child<QLineEdit>(dialog, "txtClient");
            // Cleared first, so the typed text replaces the start folder and is not appended to
            // it.
            edit->clear();
            QTest::keyClicks(edit, typedClient);
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(close), Qt::LeftButton);
        // What the callback returns is the modal result the seam gives back. It matches the button
        // that was clicked.
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // The picker is expected only when a Locate button is pressed. Cancelled becomes std::nullopt,
    // the picker's "no folder" answer.
    if (!locate.isEmpty()) {
        f.script.expectPickFolder(PickerTitle,
                                  picked == Cancelled ? std::nullopt : std::optional<QString>(picked));
    }
    // Only OK brings the close-down notice. A Cancel row queues no message box, so an unexpected
    // one shows up in mismatches().
    if (ok) {
        f.script.expectMsgBox(
            QStringLiteral("Notice"),
            QStringLiteral("The program will now close down so the changes can be registered by the system."),
            vbOKOnly + vbInformation, vbOK);
    }

    RunDlgFileLoc();

    // An empty result means the seam saw nothing that differs from what was queued.
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(title, QStringLiteral("Designate File Locations"));
    QCOMPARE(shownSSF, QStringLiteral("/start/central/"));
    QCOMPARE(shownClient, QStringLiteral("/start/client/"));
    QVERIFY(
        lblSSF.startsWith(QStringLiteral("The Central or Security Symbol File contains the security names "
                                         "associated with the security symbols.")));
    QVERIFY(lblSSF.endsWith(QStringLiteral("For networks, one usually locates this file on the server.")));
    QVERIFY(lblClient.startsWith(QStringLiteral("The taxpayer files contain the taxpayers' transactions. ")));
    if (locate == QLatin1String("btnSSF")) {
        // The picker starts in the folder the SSF box showed, "/start/central/".
        QVERIFY(f.script.asked().contains(
            QStringLiteral("folder picker \"%1\" in /start/central/").arg(PickerTitle)));
    }
    QCOMPARE(stored(QStringLiteral("SSF Path")), storedSSF);
    QCOMPARE(stored(QStringLiteral("Taxpayer Path")), storedTaxpayer);
    // OK asks for exactly one end of the process; Cancel asks for none.
    QCOMPARE(f.script.endProcessCalls(), ok ? 1 : 0);
    if (!ok) {
        // On Cancel the globals keep their start values as well as the store.
        QCOMPARE(gsSSFPath, QStringLiteral("/start/central/"));
        QCOMPARE(gsTaxpayerPath, QStringLiteral("/start/client/"));
    }
    // Objects given to deleteLater are destroyed only when DeferredDelete events are delivered.
    // This flushes them before checking that the dialog is no longer loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgFileLoc")));
}

// Enter in a folder box moves on; the mnemonics reach the boxes and the Locate buttons.
void TestFFileLoc::keyboard()
{
    Fixture f;
    QStringList focusAfter;
    f.script.expectModal(QStringLiteral("dlgFileLoc"), [&](QObject* object) {
        auto* dialog = qobject_cast<QDialog*>(object);
        dialog->activateWindow();
        // Focus and key events need an active window. On timeout the callback returns 0, and the
        // focus list comparison then fails.
        if (!QTest::qWaitForWindowActive(dialog)) {
            return 0;
        }
        // An empty name means no widget has focus.
        const auto focused = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };
        child<QLineEdit>(dialog, "txtSSF")->setFocus();
        focusAfter << focused();
        // Return in the folder box moves focus on to btnSSF, per the expected list; it does not
        // press OK.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        focusAfter << focused();
        // Five Tabs from btnSSF go txtClient, btnClient, btnOK, btnCancel and wrap back to txtSSF.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focusAfter << focused();
        }
        // Alt+T lands in txtClient and Alt+C in txtSSF, as the expected list shows.
        QTest::keyClick(dialog, Qt::Key_T, Qt::AltModifier);
        focusAfter << focused();
        QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
        focusAfter << focused();
        QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier); // Locate the taxpayer folder
        // Waits until the seam has recorded two requests, the second being the picker that Alt+O
        // opened.
        if (!QTest::qWaitFor([&] { return f.script.asked().size() == 2; })) {
            return 0;
        }
        // The picker's "/picked/" is shown in txtClient, and the dialog stays open after it.
        focusAfter << child<QLineEdit>(dialog, "txtClient")->text();
        focusAfter << (dialog->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        // Escape closes the dialog with a rejection, so nothing is stored and no end of the
        // process is asked for.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        focusAfter << (dialog->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        return dialog->result();
    });
    f.script.expectPickFolder(PickerTitle, QStringLiteral("/picked/"));

    RunDlgFileLoc();

    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(focusAfter,
             QStringList({ "txtSSF", "btnSSF", "txtClient", "btnClient", "btnOK", "btnCancel", "txtSSF",
                           "txtClient", "txtSSF", "/picked/", "open", "closed" }));
    QCOMPARE(stored(QStringLiteral("Taxpayer Path")), NotStored);
    QCOMPARE(f.script.endProcessCalls(), 0);
}

// Enter moves from a folder box to its Locate button; Enter there locates, it never presses OK (which
// would save the folders and end the program).
void TestFFileLoc::enterOnLocatePicksAFolder()
{
    Fixture f;
    QStringList seen;
    f.script.expectModal(QStringLiteral("dlgFileLoc"), [&](QObject* object) {
        auto* dialog = qobject_cast<QDialog*>(object);
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog)) {
            return 0;
        }
        child<QLineEdit>(dialog, "txtSSF")->setFocus();
        // The first Return moves focus to btnSSF.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        seen << QApplication::focusWidget()->objectName();
        // The second Return presses btnSSF and opens the picker, whose answer lands in txtSSF.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        seen << child<QLineEdit>(dialog, "txtSSF")->text();
        seen << (dialog->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        // Escape rejects, so the SSF path picked here is never stored.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return dialog->result();
    });
    f.script.expectPickFolder(PickerTitle, QStringLiteral("/picked/"));

    RunDlgFileLoc();

    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(seen, QStringList({ "btnSSF", "/picked/", "open" }));
    QCOMPARE(stored(QStringLiteral("SSF Path")), NotStored);
    QCOMPARE(f.script.endProcessCalls(), 0);
}

void TestFFileLoc::layout()
{
    Fixture f;
    // Each form is checked at the size it is shown with, then again at its minimum size.
    for (const char* form : { "dlgFileLoc", "frmSplash2" }) {
        auto* window = qobject_cast<QWidget*>(Forms::Load(QLatin1String(form)));
        QVERIFY(window);
        if (QLatin1String(form) == QLatin1String("dlgFileLoc")) {
            // A long folder text and the full label caption are set before showing, so the layout
            // is checked against long content.
            gsSSFPath = QStringLiteral("/a/rather/long/path/to/the/central/folder/of/a/network/share/");
            Forms::SetCaption(
                Forms::Control(QLatin1String(form), QStringLiteral("lblSSF")),
                QStringLiteral("The Central or Security Symbol File contains the security names "
                               "associated with the security symbols. This file also contains an "
                               "index of what data files go with what clients."));
        }
        window->show();
        // Geometry is settled only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(layoutProblems(window), QString());
        window->resize(window->minimumSize());
        // Lets the relayout caused by the resize run before the second check.
        QCoreApplication::processEvents();
        QCOMPARE(layoutProblems(window), QString());
    }
    auto* splash = qobject_cast<QWidget*>(Forms::Load(QStringLiteral("frmSplash2")));
    QCOMPARE(splash->windowTitle(), QStringLiteral("Startup"));
    QCOMPARE(child<QLabel>(splash, "pnlProgName")->text(), QStringLiteral("MUTUAL FUND & STOCK QUILLON"));
    QCOMPARE(child<QLabel>(splash, "lblVersion")->text(),
             QStringLiteral("Version: LQ%1.%2").arg(App::major()).arg(App::minor()));
    QCOMPARE(child<QLabel>(splash, "pnlLegal")->text(), App::legalCopyright());
}

QTEST_MAIN(TestFFileLoc)
#include "test_f_fileloc.moc"
