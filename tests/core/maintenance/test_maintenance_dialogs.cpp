/*
 * Tests the compress/repair, report, delete-backups and backup-notice dialogs as real widgets:
 * hints, help topic, the option list's keys, tab order, label layout, and a whole compress or
 * repair run on a damaged taxpayer file. ShownForm loads a form through Forms, gives it an
 * optional caption and shows it; when it goes out of scope, every form is unloaded. Most tests
 * drive the shown form with QTest key and mouse events and read FakeMainWindow's help bar. Tests
 * that go through the program's Show functions instead script each modal dialog with
 * ScriptedInteraction, whose callbacks act on the dialog while it is up and whose mismatches()
 * must end empty.
 */
#include "core/maintenance/bkuprest.h"
#include "core/maintenance/comp_rep.h"
#include "core/maintenance/dlgcompressrepairform.h"
#include "core/maintenance/dlgcr_reportform.h"
#include "core/shell/coreforms.h"
#include "core/shell/lq1.h"
#include "maintenance.h"
#include "platform/ui/forms.h"
#include "support/fakemainwindow.h"
#include "support/programglobals.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

namespace {

// Means no hint is written at all, unlike "", which expects one empty message (see the comparison
// at the end of hints).
const QString NoHint = QStringLiteral("<none>");

// A form loaded, captioned and shown, taken down again at the end.
struct ShownForm
{
    // The caption is set before show, because the hints and the help topic depend on it; an empty
    // caption keeps the form's own.
    ShownForm(const QString& name, const QString& caption)
        : name(name)
        , dialog(qobject_cast<QDialog*>(Forms::Load(name)))
    {
        if (!caption.isEmpty()) {
            Forms::SetCaption(dialog, caption);
        }
        dialog->show();
    }
    // UnloadAll takes down every loaded form, not only this one, so no form carries into the next
    // test.
    ~ShownForm() { Forms::UnloadAll(); }
    ShownForm(const ShownForm&) = delete;
    ShownForm& operator=(const ShownForm&) = delete;

    // Searches all descendants by object name and gives null when none matches.
    QWidget* control(const QString& controlName) const { return dialog->findChild<QWidget*>(controlName); }

    QString name;
    QDialog* dialog;
};

} // namespace

class TestMaintenanceDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void hints_data();
    void hints();
    void helpTopic_data();
    void helpTopic();
    void optionKeys_data();
    void optionKeys();
    void optionAccessKeys_data();
    void optionAccessKeys();
    void optionValueOutOfRange();
    void tabOrder_data();
    void tabOrder();
    void pickTaxpayerWithKeys();
    void noticeShowsLongFoldersWhole();
    void reportClosesOnlyAfterRun();
    void runOnDamagedFile_data();
    void runOnDamagedFile();
};

void TestMaintenanceDialogs::initTestCase()
{
    registerCoreForms();
}

void TestMaintenanceDialogs::init()
{
    failOnQtWarnings();
}

void TestMaintenanceDialogs::hints_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");
    // True sends a focus-in event to the control; false moves the mouse over it.
    QTest::addColumn<bool>("focus"); // else the mouse
    QTest::addColumn<QString>("hint");

    const QString cr = QStringLiteral("dlgCompressRepair");
    const QString compress = QStringLiteral("Compress Files");
    const QString repair = QStringLiteral("Repair Files");
    QTest::newRow("Compress, focus") << cr << compress << "btnCompress" << true
                                     << "Click here to Compress the files you have selected.";
    QTest::newRow("Repair, mouse") << cr << repair << "btnRepair" << false
                                   << "Click here to Repair the files you have selected.";
    QTest::newRow("Cancel in compress mode")
        << cr << compress << "btnCancel" << false << "Click here to cancel Compressing any files";
    QTest::newRow("Cancel in repair mode")
        << cr << repair << "btnCancel" << true << "Click here to cancel Repairing any files";
    // The Cancel hint depends on a compress or repair caption; with any other caption, none is
    // written.
    QTest::newRow("Cancel, another caption") << cr << "Files"
                                             << "btnCancel" << true << NoHint;
    QTest::newRow("check box") << cr << repair << "chkSecFile" << true
                               << "Click here if you want to Repair the Security Symbols File";
    QTest::newRow("option frame")
        << cr << compress << "picOptbox" << false
        << "Select which Taxpayer files you want Compressed by clicking on the appropriate "
           "button";
    // "radio:N" is the Nth radio button inside CSoptClientFiles, counted from 0.
    QTest::newRow("a choice gets the focus")
        << cr << repair << "radio:2" << true
        << "Select which Taxpayer files you want Repaired by clicking on the appropriate button";
    // The background writes an empty hint when the mouse comes over it, but nothing on focus (next
    // row).
    QTest::newRow("option background") << cr << compress << "pnlMain" << false << "";
    QTest::newRow("option background, no hint on focus") << cr << compress << "pnlMain" << true << NoHint;

    const QString report = QStringLiteral("dlgCR_Report");
    QTest::newRow("report Close") << report << "Repairing Files..."
                                  << "btnClose" << true << "Click here to close this form";
    QTest::newRow("notes, compress") << report << "Compressing Files..."
                                     << "CSlblNotes" << false
                                     << "Displays any errors or warnings that occurred during Compression";
    QTest::newRow("notes, repair") << report << "Repairing Files..."
                                   << "CSlblNotes" << false
                                   << "Displays any errors or warnings that occurred during Repairs";
    // The report's notes hint also depends on its caption: "Files" gives none.
    QTest::newRow("notes, another caption") << report << "Files"
                                            << "CSlblNotes" << false << NoHint;
    QTest::newRow("report background") << report << "Compressing Files..."
                                       << "pnlMain" << false << "";

    const QString del = QStringLiteral("dlgDelBackups");
    QTest::newRow("Delete") << del << QString() << "btnDelete" << true
                            << "Click here to delete all backup files";
    QTest::newRow("Notes") << del << QString() << "btnNotes" << false
                           << "Click here for more information on backup files and deleting them";
    QTest::newRow("Close") << del << QString() << "btnClose" << true
                           << "Click here to close this form without deleting backup files";
    QTest::newRow("backups background") << del << QString() << "pnlMain" << false << "";
    QTest::newRow("a note writes nothing") << del << QString() << "lblNote2" << false << NoHint;

    QTest::newRow("the notice writes nothing")
        << "dlgBackupRestore" << QString() << "btnClose" << true << NoHint;
}

void TestMaintenanceDialogs::hints()
{
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QString, control);
    QFETCH(bool, focus);
    QFETCH(QString, hint);

    ScriptedInteraction script;
    ScopedInteraction installed(script);
    FakeMainWindow window;
    ShownForm shown(form, caption);
    // mid(6) skips the six characters of "radio:"; value() gives null for an index past the last
    // button, which the QVERIFY then catches.
    QWidget* target = control.startsWith(QLatin1String("radio:"))
        ? shown.control(QStringLiteral("CSoptClientFiles"))
              ->findChildren<QRadioButton*>()
              .value(control.mid(6).toInt())
        : shown.control(control);
    QVERIFY(target);
    // Waiting for activation lets the first control's own focus hint arrive before the help bar is
    // cleared.
    QVERIFY(QTest::qWaitForWindowActive(shown.dialog)); // the first control has had the focus
    // The pointer is first put at the dialog's corner, so the later move is a real move that sends
    // an event.
    QTest::mouseMove(shown.dialog, QPoint(1, 1)); // a move to where the pointer is counts for nothing
    // Cleared so that only what the event under test writes is compared.
    window.helpBar.clear();

    if (focus) {
        // The event is sent straight to the control; the actual focus does not move.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(target, &in);
    } else {
        // Over the control itself, or for a panel over a corner no other control covers.
        const bool panel = control == QLatin1String("pnlMain");
        // Row "option background" expects an empty hint, so the point (3,3) must lie on the panel
        // and not under a child control.
        QTest::mouseMove(target, panel ? QPoint(3, 3) : target->rect().center());
    }
    // NoHint expects an empty list; any other value, "" included, expects exactly that one
    // message.
    QCOMPARE(window.helpBar, hint == NoHint ? QStringList() : QStringList { hint });
}

void TestMaintenanceDialogs::helpTopic_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("topic");
    // Compress Files has topic 235 and Repair Files 239.
    QTest::newRow("Compress Files") << "Compress Files" << 235;
    QTest::newRow("Repair Files") << "Repair Files" << 239;
}

// The topic follows the caption each time the dialog comes up.
void TestMaintenanceDialogs::helpTopic()
{
    QFETCH(QString, caption);
    QFETCH(int, topic);

    FakeMainWindow window;
    ShownForm shown(QStringLiteral("dlgCompressRepair"), caption);
    QCOMPARE(shown.dialog->property("helpContextID").toInt(), topic);
    // Hidden before the caption changes and shown again, so the topic must be worked out again on
    // show.
    shown.dialog->hide();
    Forms::SetCaption(shown.dialog,
                      caption == QLatin1String("Compress Files") ? QStringLiteral("Repair Files")
                                                                 : QStringLiteral("Compress Files"));
    shown.dialog->show();
    // Gives the other caption's topic: for topic 235 it expects 235 + 239 − 235 = 239.
    QCOMPARE(shown.dialog->property("helpContextID").toInt(), 235 + 239 - topic);
}

void TestMaintenanceDialogs::optionKeys_data()
{
    QTest::addColumn<QString>("start"); // the control with the focus
    QTest::addColumn<int>("key");
    // An empty text lets keyClick send the key's own letter; a nonempty one is sent as the typed
    // text.
    QTest::addColumn<QString>("text"); // what the key types, when not its own letter
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focusAfter"); // the control with the focus afterwards
    QTest::addColumn<int>("value"); // of the option list afterwards
    QTest::addColumn<bool>("checked"); // the check box afterwards

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    // Enter moves the focus on as Tab would, and the value stays put.
    QTest::newRow("Enter in the check box moves on")
        << "chkSecFile" << int(Qt::Key_Return) << QString() << none << "radio:0" << 0 << false;
    QTest::newRow("Enter in a choice moves on")
        << "radio:0" << int(Qt::Key_Enter) << QString() << none << "SScboClientFile" << 0 << false;
    // Keypad Enter on the third choice moves on and keeps the value at 2.
    QTest::newRow("keypad Enter in a choice moves on")
        << "radio:2" << int(Qt::Key_Enter) << QString() << int(Qt::KeypadModifier) << "SScboClientFile" << 2
        << false;
    QTest::newRow("Enter in the list moves on")
        << "SScboClientFile" << int(Qt::Key_Return) << QString() << none << "btnCompress" << 0 << false;
    // The letters map to choices: N to 0, A to 1, S to 2. The focus follows to that choice's
    // button.
    QTest::newRow("A") << "radio:0" << int(Qt::Key_A) << QString() << none << "radio:1" << 1 << false;
    QTest::newRow("S") << "radio:0" << int(Qt::Key_S) << QString() << none << "radio:2" << 2 << false;
    QTest::newRow("N") << "radio:2" << int(Qt::Key_N) << QString() << none << "radio:0" << 0 << false;
    QTest::newRow("Shift+A") << "radio:0" << int(Qt::Key_A) << QString() << shift << "radio:1" << 1 << false;
    QTest::newRow("Shift+S") << "radio:0" << int(Qt::Key_S) << QString() << shift << "radio:2" << 2 << false;
    QTest::newRow("Shift+N") << "radio:2" << int(Qt::Key_N) << QString() << shift << "radio:0" << 0 << false;
    // Uppercase text with no Shift, as Caps Lock gives, still picks choice 1.
    QTest::newRow("A with Caps Lock")
        << "radio:0" << int(Qt::Key_A) << QStringLiteral("A") << none << "radio:1" << 1 << false;
    // The list goes by the key, not by what a keyboard layout types with it.
    QTest::newRow("the S key of another layout")
        << "radio:0" << int(Qt::Key_S) << QStringLiteral("\u044B") << none << "radio:2" << 2 << false;
    QTest::newRow("the N key of another layout")
        << "radio:2" << int(Qt::Key_N) << QStringLiteral("\u0442") << none << "radio:0" << 0 << false;
    // A letter no choice uses leaves both the focus and the value as they were.
    QTest::newRow("a letter of no choice")
        << "radio:2" << int(Qt::Key_T) << QString() << none << "radio:2" << 2 << false;
    // With Ctrl held, the letter picks nothing.
    QTest::newRow("Ctrl+A") << "radio:2" << int(Qt::Key_A) << QString() << int(Qt::ControlModifier)
                            << "radio:2" << 2 << false;
    // Space toggles the check box and leaves the option list at 0.
    QTest::newRow("space in the check box")
        << "chkSecFile" << int(Qt::Key_Space) << QString() << none << "chkSecFile" << 0 << true;
}

void TestMaintenanceDialogs::optionKeys()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, focusAfter);
    QFETCH(int, value);
    QFETCH(bool, checked);

    FakeMainWindow window;
    ShownForm shown(QStringLiteral("dlgCompressRepair"), QStringLiteral("Compress Files"));
    // With Repair hidden, Compress is the next control after the taxpayer list.
    shown.control(QStringLiteral("btnRepair"))->hide();
    QVERIFY(QTest::qWaitForWindowActive(shown.dialog));
    QObject* options = shown.control(QStringLiteral("CSoptClientFiles"));
    const auto find = [&](const QString& name) -> QWidget* {
        return name.startsWith(QLatin1String("radio:"))
            ? options->findChildren<QRadioButton*>().value(name.mid(6).toInt())
            : shown.control(name);
    };
    // The third choice can only start with the focus if the value is 2 first; e.g. "N" must then
    // take it from 2 to 0.
    if (start == QLatin1String("radio:2")) {
        options->setProperty("Value", 2);
    }
    find(start)->setFocus(Qt::OtherFocusReason);
    // Confirms that setFocus took effect before any key is sent.
    QCOMPARE(QApplication::focusWidget(), find(start));

    if (text.isEmpty()) {
        QTest::keyClick(find(start), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    } else {
        // sendKeyEvent sends the given text with the key, to stand for a layout whose letter
        // differs.
        QTest::sendKeyEvent(QTest::Click, find(start), Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(QApplication::focusWidget(), find(focusAfter));
    QCOMPARE(options->property("Value").toInt(), value);
    QCOMPARE(shown.control(QStringLiteral("chkSecFile"))->property("checked").toBool(), checked);
    // Enter moved the focus and pressed no default button, so the dialog is still open.
    QVERIFY(shown.dialog->isVisible()); // Enter pressed no button
}

// Alt and a choice's underlined letter choose it from anywhere in the dialog.
void TestMaintenanceDialogs::optionAccessKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");

    QTest::newRow("Alt+N") << int(Qt::Key_N) << 0;
    QTest::newRow("Alt+A") << int(Qt::Key_A) << 1;
    QTest::newRow("Alt+S") << int(Qt::Key_S) << 2;
}

void TestMaintenanceDialogs::optionAccessKeys()
{
    QFETCH(int, key);
    QFETCH(int, value);

    FakeMainWindow window;
    ShownForm shown(QStringLiteral("dlgCompressRepair"), QStringLiteral("Compress Files"));
    shown.control(QStringLiteral("btnRepair"))->hide();
    QVERIFY(QTest::qWaitForWindowActive(shown.dialog));
    QObject* options = shown.control(QStringLiteral("CSoptClientFiles"));
    // Starts from another choice so the change can be seen: Alt+N, for value 0, starts from 1 and
    // every other row from 0.
    options->setProperty("Value", value == 0 ? 1 : 0);
    // The focus starts in the check box, outside the option list.
    shown.control(QStringLiteral("chkSecFile"))->setFocus(Qt::OtherFocusReason);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    // QTRY_COMPARE polls until its timeout, in case the shortcut is handled after keyClick
    // returns.
    QTRY_COMPARE(options->property("Value").toInt(), value);
    QCOMPARE(QApplication::focusWidget(), options->findChildren<QRadioButton*>().value(value));
    // The Alt key must not also toggle the check box, which has the focus.
    QVERIFY(!shown.control(QStringLiteral("chkSecFile"))->property("checked").toBool());
}

// A value no choice has leaves the choice as it was.
void TestMaintenanceDialogs::optionValueOutOfRange()
{
    FakeMainWindow window;
    ShownForm shown(QStringLiteral("dlgCompressRepair"), QStringLiteral("Compress Files"));
    QObject* options = shown.control(QStringLiteral("CSoptClientFiles"));
    // The list starts at the first choice.
    QCOMPARE(options->property("Value").toInt(), 0);
    options->setProperty("Value", 1);
    for (const int unknown : { 3, -1, 99 }) {
        // Each unknown value is set on its own, and after each the value still reads 1.
        options->setProperty("Value", unknown);
        QCOMPARE(options->property("Value").toInt(), 1);
    }
    const QList<QRadioButton*> choices = options->findChildren<QRadioButton*>();
    // Exactly three choices, and only the second is checked.
    QCOMPARE(choices.size(), 3);
    QVERIFY(!choices[0]->isChecked() && choices[1]->isChecked() && !choices[2]->isChecked());
}

void TestMaintenanceDialogs::tabOrder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QStringList>("order");

    // The first choice has no object name, so it is identified by its text, mnemonic ampersand
    // included.
    QTest::newRow("Compress Files") << "dlgCompressRepair"
                                    << "Compress Files"
                                    << "btnRepair"
                                    << QStringList { "chkSecFile", "&No Taxpayer Files", "SScboClientFile",
                                                     "btnCompress", "btnCancel" };
    QTest::newRow("Repair Files") << "dlgCompressRepair"
                                  << "Repair Files"
                                  << "btnCompress"
                                  << QStringList { "chkSecFile", "&No Taxpayer Files", "SScboClientFile",
                                                   "btnRepair", "btnCancel" };
    QTest::newRow("Delete Backup Files")
        << "dlgDelBackups" << QString() << QString() << QStringList { "btnNotes", "btnDelete", "btnClose" };
    // The notice's text box is in the order, so Tab must leave it rather than be typed into it.
    QTest::newRow("Backup - Restore")
        << "dlgBackupRestore" << QString() << QString() << QStringList { "btnClose", "txtBakInfo" };
}

// The focus goes round the controls in reading order; a text box gives Tab on.
void TestMaintenanceDialogs::tabOrder()
{
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QString, hidden);
    QFETCH(QStringList, order);

    FakeMainWindow window;
    ShownForm shown(form, caption);
    if (!hidden.isEmpty()) {
        shown.control(hidden)->hide();
    }
    QVERIFY(QTest::qWaitForWindowActive(shown.dialog));
    QStringList visited;
    // One Tab more than there are controls, so the last one must wrap to the first: 5 controls
    // give 6 visits.
    for (int i = 0; i <= order.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // A control without an object name is recorded by its text property.
        visited << (focus->objectName().isEmpty() ? focus->property("text").toString() : focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, order + QStringList { order.first() });
}

// Space opens the taxpayer list, Down moves in it, Space takes the row: the third choice is made,
// with the whole row.
void TestMaintenanceDialogs::pickTaxpayerWithKeys()
{
    FakeMainWindow window;
    ShownForm shown(QStringLiteral("dlgCompressRepair"), QStringLiteral("Compress Files"));
    QVERIFY(QTest::qWaitForWindowActive(shown.dialog));
    using namespace dlgCompressRepairForm;
    // Each row has four columns; the first is what the list shows as its text (see the last
    // comparison).
    const QVariantList taxpayers { QStringList { "Able, Tom", "A1", "Able, Tom", "ABLE0101.mdb" },
                                   QStringList { "Cole & Sons", "C1", "Cole & Sons", "COLE0303.mdb" } };
    Forms::SetRows(SScboClientFile, taxpayers);
    // Setting rows selects none.
    QCOMPARE(Forms::SelectedRow(SScboClientFile), QStringList());

    // The offscreen platform says so when a drop-down list opens.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    auto* list = qobject_cast<QComboBox*>(shown.control(QStringLiteral("SScboClientFile")));
    list->setFocus();
    // Space opens the popup, whose view must then be visible.
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(list->view()->isVisible());
    // The current row is set to the first, so Down reaches the second.
    list->view()->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Space);
    // Space in the view takes the row and closes the popup.
    QVERIFY(!list->view()->isVisible());

    // Taking a taxpayer also selects the third choice.
    QCOMPARE(Forms::Value(CSoptClientFiles), 2);
    QCOMPARE(Forms::SelectedRow(SScboClientFile), taxpayers.at(1).toStringList());
    QCOMPARE(Forms::Text(SScboClientFile), QStringLiteral("Cole & Sons"));
}

// Folders of any length show whole in the backup notice, broken after a "/" where they must be.
void TestMaintenanceDialogs::noticeShowsLongFoldersWhole()
{
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    FakeMainWindow window;
    ProgramGlobals globals;
    // Long enough that it cannot fit on one line of the label.
    gsSSFPath = QStringLiteral("/srv/office/shared/tax-records/quillon-data/central-security-symbols/"
                               "a-folder-with-a-rather-long-name-indeed/CENTRAL/");
    gsTaxpayerPath = QStringLiteral("/home/ann/Documents/Taxes/Clients/2006/");
    QStringList cut;
    script.expectModal(QStringLiteral("dlgBackupRestore"), [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        // Shown inside the callback so the labels have their laid-out size before they are
        // measured.
        d->show();
        if (!QTest::qWaitForWindowExposed(d)) {
            return 0;
        }
        for (const char* name : { "lblSSFfolder", "lblTaxpayerFolder" }) {
            auto* label = d->findChild<QLabel*>(QLatin1String(name));
            const QRect room = label->contentsRect();
            // The rectangle that word-wrapped text needs inside the label's content area; if it is
            // wider or taller than that area, the label is cut off.
            const QRect needed
                = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->QLabel::text());
            if (needed.width() > room.width() || needed.height() > room.height()) {
                cut << QLatin1String(name);
            }
        }
        return 0;
    });
    BackupToDisk();
    QCOMPARE(script.mismatches(), QString());
    QCOMPARE(cut, QStringList());
}

// Escape does nothing while the run has not ended; once Close shows, it closes the dialog.
void TestMaintenanceDialogs::reportClosesOnlyAfterRun()
{
    ScriptedInteraction script;
    ScopedInteraction installed(script);
    FakeMainWindow window;
    ShownForm shown(QStringLiteral("dlgCR_Report"), QStringLiteral("Compressing Files..."));
    QWidget* close = shown.control(QStringLiteral("btnClose"));
    // Close is hidden so the report looks as it does during a run.
    close->hide();
    // Escape is ignored while Close is hidden.
    QTest::keyClick(shown.dialog, Qt::Key_Escape);
    QVERIFY(shown.dialog->isVisible());
    // The report shows Close again itself within five seconds; after that, Escape closes it.
    QVERIFY(QTest::qWaitFor([close] { return !close->isHidden(); }, 5000));
    QTest::keyClick(shown.dialog, Qt::Key_Escape);
    QVERIFY(!shown.dialog->isVisible());
}

void TestMaintenanceDialogs::runOnDamagedFile_data()
{
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QString>("damage");
    // The caption of the taxpayer files' status row once the run ends.
    QTest::addColumn<QString>("status"); // of the taxpayer files' row at the end
    // Fragments that must each appear in the notes; an empty list expects no notes, except a
    // repair of a damaged file that kept every row.
    QTest::addColumn<QStringList>("told"); // in the notes

    // The start of the sentence that names the kept copy of the damaged file.
    const QString kept = QStringLiteral(" The file as it was before the repair is kept as ");
    QTest::newRow("Repair, a sale's cell overwritten")
        << false << "sale"
        << "Finished"
        << QStringList { "could not read 1 of the 4 rows of the table Sell;",
                         "The totals of FMAGX in Main should be checked.", kept };
    QTest::newRow("Repair, one bit flipped in a purchase")
        << false << "purchase"
        << "Finished"
        << QStringList { "could not read 1 of the 12 rows of the table Buy;",
                         "The totals of FMAGX in Main should be checked.", kept };
    // Every row reads: nothing to tell, nothing kept besides the backup.
    QTest::newRow("Repair, an index that lost a row") << false << "index"
                                                      << "Finished" << QStringList();
    QTest::newRow("Compress, an index that lost a row") << true << "index"
                                                        << "Finished" << QStringList();
    QTest::newRow("Compress, an index of the sales that lost a row") << true << "sale index"
                                                                     << "Finished" << QStringList();
    // Only the index still knows of the hidden sale: rebuilding it would lose the sale without a word.
    QTest::newRow("Compress, a leaf that hides a sale")
        << true << "sale count"
        << "Not Done"
        << QStringList { "Able, Tom was not completed: the file ",
                         " is damaged, and compressing it would keep the damage." };
    QTest::newRow("Compress, a sale's cell overwritten")
        << true << "sale"
        << "Not Done"
        << QStringList { "Able, Tom was not completed: the file ",
                         " is damaged, and compressing it would keep the damage. It was left as it was. "
                         "Repair it with Repair Files on the File menu, then compress it again." };
    // The schema's word on a table's name is outvoted by its other two; its text is never run.
    QTest::newRow("Repair, a table's name changed in the schema") << false << "table name"
                                                                  << "Finished" << QStringList();
    QTest::newRow("Repair, a header that claims UTF-16") << false << "encoding"
                                                         << "Finished" << QStringList();
    // The sales' rows are no purchases: none lands in the purchases, which lost all theirs.
    QTest::newRow("Repair, the purchases' root set to the sales'")
        << false << "root"
        << "Finished"
        << QStringList { "could not read 12 of the 12 rows of the table Buy;",
                         "The totals of FMAGX in Main should be checked.", kept };
    // The pointer the raised count adds leads to no row.
    QTest::newRow("Repair, a leaf's cell count raised by one") << false << "count raised"
                                                               << "Finished" << QStringList();
    QTest::newRow("Repair, the counters' table damaged") << false << "sequence"
                                                         << "Finished" << QStringList();
    // A log another program left is read with the file and goes with it; a garbage one changes
    // nothing, and ends nothing.
    QTest::newRow("Repair, a garbage log beside") << false << "log"
                                                  << "Finished" << QStringList();
    QTest::newRow("Compress, a garbage log beside") << true << "log"
                                                    << "Finished" << QStringList();
    // Two sell methods for FMAGX: the first is kept, the repair ends nothing, and VFINX's lost method
    // is told with the command that sets it again.
    QTest::newRow("Repair, a sell method's symbol read as another's")
        << false << "sell method key"
        << "Finished"
        << QStringList { "could not read 1 of the 2 rows of the table Sell Method;",
                         "The sell method of VFINX was lost; Change Sell Method on the Security menu sets it "
                         "again.",
                         kept };
    // SQLite's check passes a page of the central file's taxpayers over the taxpayer's own: its rows
    // are not the table's.
    QTest::newRow("Compress, the central file's taxpayers over the taxpayer's row")
        << true << "central clients"
        << "Not Done"
        << QStringList { "Able, Tom was not completed: the file ",
                         " is damaged, and compressing it would keep the damage." };
    // A change left unfinished is rolled back when the file is taken, and the refusal says so.
    QTest::newRow("Compress, a damaged sale and a change left unfinished")
        << true << "unfinished change"
        << "Not Done"
        << QStringList { "Able, Tom was not completed: the file ",
                         " is damaged, and compressing it would keep the damage. A change that a program "
                         "left unfinished in it was rolled back first, as every opening of the file does; "
                         "otherwise it was left as it was." };
}

// Compress and Repair through their own dialogs on a taxpayer file damaged here: all taxpayer files
// chosen with Alt+A, the button pressed from the keyboard, the run started by the progress dialog's
// timer; what it tells is read from the dialog, and the file is whole after it or as it was.
void TestMaintenanceDialogs::runOnDamagedFile()
{
    QFETCH(bool, compress);
    QFETCH(QString, damage);
    QFETCH(QString, status);
    QFETCH(QStringList, told);

    Maintenance m;
    // The taxpayer file the run works on; its rows are read before it is damaged, for the
    // comparisons at the end.
    const QString path = m.holdingsTaxpayer();
    const QStringList rows = rowsOf(path);
    const bool unfinished = damage == QLatin1String("unfinished change");
    // The unfinished-change row damages a sale first; the unfinished change is added only after
    // the bytes are read.
    Damage::apply(path, unfinished ? QStringLiteral("sale") : damage);
    // The file as it is taken: an unfinished change is rolled back then.
    const QByteArray damaged = bytesOf(path);
    // An index that lost a row leaves the file's pages whole: only such a file becomes a backup. A key
    // held twice passes SQLite's quick check too, but no index can be rebuilt over it: it is damaged.
    const bool whole = Damage::sql(path, QStringLiteral("PRAGMA quick_check")) == QLatin1String("ok")
        && damage != QLatin1String("sell method key");
    if (unfinished) {
        leaveUnfinishedChange(path);
    }
    // For a repair, any expected notes mean rows were lost and the warning box appears.
    const bool lost = !compress && !told.isEmpty();
    // A damaged file whose every row was kept is told too, with where it is kept.
    const bool keptAll = !compress && told.isEmpty() && !whole;
    const int rowsLost = damage == QLatin1String("root") ? 12 : 1;
    const QString backup = m.taxpayerFile(QStringLiteral("ABLE0101.bak"));
    const QByteArray earlierBackup("the backup of an earlier run");
    // Known bytes in the backup show afterwards whether the run replaced it.
    overwriteBytes(backup, 0, earlierBackup);

    QString endStatus;
    QString notes;
    m.script.expectModal(QStringLiteral("dlgCompressRepair"), [&](QObject* o) {
        auto* dialog = qobject_cast<QDialog*>(o);
        dialog->show();
        if (!QTest::qWaitForWindowActive(dialog)) {
            return 0;
        }
        // Alt+A, sent from wherever the focus is, chooses all taxpayer files, which is value 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        // Waits for the choice to take effect; if it never does, the callback returns and the
        // comparisons below fail.
        if (!QTest::qWaitFor([] { return Forms::Value(dlgCompressRepairForm::CSoptClientFiles) == 1; })) {
            return 0;
        }
        QWidget* button = dialog->findChild<QWidget*>(compress ? QStringLiteral("btnCompress")
                                                               : QStringLiteral("btnRepair"));
        button->setFocus(Qt::TabFocusReason);
        // The report dialog's expectation is queued before the button is pressed, because the
        // press opens it.
        m.script.expectModal(QStringLiteral("dlgCR_Report"), [&](QObject* r) {
            if (lost) {
                // Queued only when rows are lost: the warning box comes up during the run and must
                // be matched.
                m.script.expectMsgBoxContaining(QStringLiteral("Repair Files"),
                                                QStringLiteral("Some rows could not be read and are missing "
                                                               "from the repaired files:\r\n\r\nAble, Tom: "),
                                                vbOKOnly + vbExclamation, vbOK);
            }
            auto* report = qobject_cast<QDialog*>(r);
            report->show();
            QWidget* close = report->findChild<QWidget*>(QStringLiteral("btnClose"));
            // Close shows once the run ends; the wait allows up to twenty seconds.
            if (!QTest::qWaitFor([close] { return !close->isHidden(); }, 20000)) {
                return 0;
            }
            // Read before Close is pressed, while the report is still loaded.
            endStatus = Forms::Caption(dlgCR_ReportForm::pnlStatus[1]);
            notes = Forms::Caption(dlgCR_ReportForm::CSlblNotes);
            QTest::keyClick(close, Qt::Key_Return);
            return 1;
        });
        // Space presses the focused button from the keyboard; the run starts from the progress
        // dialog's timer.
        QTest::keyClick(button, Qt::Key_Space);
        return 0;
    });
    compress ? ShowCompress() : ShowRepair();

    QCOMPARE(m.script.mismatches(), QString());
    QCOMPARE(endStatus, status);
    for (const QString& part : told) {
        QVERIFY2(notes.contains(part), qPrintable(notes));
    }
    const QString kept = m.taxpayerFile(QStringLiteral("ABLE0101 damaged 2006-07-31.bak"));
    // Notes appear exactly when fragments are expected or when a damaged file kept every row.
    QCOMPARE(notes.isEmpty(), told.isEmpty() && !keptAll);
    if (keptAll) {
        // Here the whole text is known: one line naming the file and its kept copy, ending in
        // \r\n.
        QCOMPARE(notes,
                 QStringLiteral("Able, Tom: The file %1 was damaged; the repair kept every row of it. The "
                                "damaged file is kept as %2.\r\n")
                     .arg(path, kept));
    }
    // The damaged file is kept only by a repair that lost rows or found the file not whole.
    // Otherwise the expected content is empty, as for a file that is not there.
    QCOMPARE(bytesOf(kept), !compress && (lost || !whole) ? damaged : QByteArray());
    if (status == QLatin1String("Not Done")) {
        // A compress refused: the file and the earlier backup, perhaps the last sound copy, as they were.
        QCOMPARE(bytesOf(path), damaged);
        QCOMPARE(bytesOf(backup), earlierBackup);
        return;
    }
    // The backup takes the damaged bytes only if the file was whole; e.g. compressing "index"
    // replaces it, while repairing "sale" keeps the earlier one.
    QCOMPARE(bytesOf(backup), whole ? damaged : earlierBackup);
    // The full integrity check, not the quick one, must pass on the result.
    QCOMPARE(Damage::sql(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const QStringList after = rowsOf(path);
    // The file keeps all its rows unless the repair lost some: 12 for "root", otherwise 1.
    QCOMPARE(after.size(), rows.size() - (lost ? rowsLost : 0));
    // No write-ahead log, shared memory or journal file is left beside the file.
    for (const char* suffix : { "-wal", "-shm", "-journal" }) {
        QVERIFY2(!QFileInfo::exists(path + QLatin1String(suffix)), suffix);
    }
    // Every row left was there before the damage, so no row was made up.
    for (const QString& row : after) {
        QVERIFY2(rows.contains(row), qPrintable(row));
    }
}

// QTEST_MAIN makes a full QApplication, which the widgets shown here need.
QTEST_MAIN(TestMaintenanceDialogs)
#include "test_maintenance_dialogs.moc"
