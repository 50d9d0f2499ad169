/*
 * Drives the taxpayer record dialog and the Open/Delete taxpayer list end to end under Qt Test,
 * through the same menu and tool bar actions a user triggers. Each test builds a TaxpayerWorld and
 * registers with its script the modal dialogs it expects, each with a callback that works the
 * dialog's controls, and the message boxes with the answers to give. It then fires an action with
 * trigger. Afterwards it checks that the script reports no mismatch, then compares the application
 * state, the status panels, the central file's rows, the taxpayer folder and each taxpayer file's
 * Client row. Data functions supply rows that the same-named test reads with QFETCH.
 */
#include "../layoutcheck.h"
#include "core/datafiles/db_clnt.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/coreforms.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/registermainwindow.h"
#include "platform/db/fileops.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "support/otherprogram.h"
#include "taxpayerfixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <optional>

using namespace Gui;

namespace {

// Expected message texts below are built with this, because the program's messages put each of
// their lines after a carriage return and line feed.
const QString CRLF = QStringLiteral("\r\n");

// The record dialog's five fields, "|"-joined.
QString fields(QObject* dialog)
{
    QStringList values;
    // The order here is the one every expected string uses: name, sort name, code, second line,
    // year end. A fresh New Taxpayer dialog reads "||||01/01/1990", with only the year end filled.
    for (const char* name : { "txtClientName", "txtSortName", "txtClientCode", "txtOptLine", "dtYearEnd" }) {
        values << edit(dialog, name)->text();
    }
    return values.join(QLatin1Char('|'));
}

// Reads a taxpayer file's Client table, joining the columns in SQL with "|" in the order code,
// name, sort name, second line, year end. That order differs from fields(). Only the first row
// counts, and QStringList::value(0) gives an empty string when the query returns no row, so a
// missing row compares as empty.
QString clientRowOf(const QString& fileName)
{
    return TaxpayerWorld::column(
               TaxpayerWorld::taxpayerFile(fileName),
               QStringLiteral("SELECT [Client Code] || '|' || [Client Name] || '|' || [Sort "
                              "Name] || '|' || [2nd Line] || '|' || [Year End] FROM [Client]"))
        .value(0);
}

} // namespace

// Qt Test runs these slots in declaration order. A slot with a _data twin runs once per data row,
// and init runs before each run.
class TestTaxpayerDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void newOpenModifyDelete();
    void verify_data();
    void verify();
    void editing();
    void focusedButtonActsOnEnter_data();
    void focusedButtonActsOnEnter();
    void hints_data();
    void hints();
    void openOnlyPortfolio_data();
    void openOnlyPortfolio();
    void openedPortfolioHasTheFocus_data();
    void openedPortfolioHasTheFocus();
    void listKeys();
    void listShowsFieldsWhole();
    void emptyList();
    void deleteTaxpayer_data();
    void deleteTaxpayer();
    void recreateMissingFile();
    void openDeletedByOtherProgram_data();
    void openDeletedByOtherProgram();
    void openWhileSetAside_data();
    void openWhileSetAside();
    void newTaxpayerTextGoes_data();
    void newTaxpayerTextGoes();
    void layout_data();
    void layout();
};

// Runs once before the first test, so the registrations it makes are shared by every test below.
void TestTaxpayerDialogs::initTestCase()
{
    registerCoreForms();
    registerMainWindow();
}

void TestTaxpayerDialogs::init()
{
    // Runs before every test function and before every data row, so each case is set up for
    // warnings on its own.
    failOnQtWarnings();
}

// The whole life of a taxpayer, from the menus and the tool bar, through the dialogs' controls.
void TestTaxpayerDialogs::newOpenModifyDelete()
{
    TaxpayerWorld w;
    // The name mixes an apostrophe, double quotes, an ampersand and HTML tags. The checks below
    // then prove that the central file, the taxpayer file and the client panel all keep it as
    // plain text, with the tags neither rendered nor stripped.
    const QString name = QStringLiteral("O'Neil & \"Sons\" <b>Co</b>");
    QStringList seen;

    // Before typing, the callback records the title, the empty fields and whether a helpContextID
    // property exists at all ("0": it does not for New). The sort-name button then moves the last
    // word "<b>Co</b>" to the front, giving "<b>Co</b>, O'Neil & "Sons"". The code typed as
    // "oneil01" reads back as "ONEIL01".
    w.script.expectModal(QStringLiteral("dlgNewModClient"), [&](QObject* d) {
        seen << d->property("windowTitle").toString() << fields(d)
             << QString::number(d->property("helpContextID").isValid());
        QTest::keyClicks(edit(d, "txtClientName"), name);
        click(d, "btnCalcSortName");
        QTest::keyClicks(edit(d, "txtClientCode"), QStringLiteral("oneil01"));
        seen << fields(d);
        click(d, "btnOK");
        return 1;
    });
    trigger("mnuFileNewClient");
    // Checked first after every action, so that a wrong or missing dialog or message box is
    // reported before the state checks that depend on it.
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen,
             QStringList({ "New Taxpayer", "||||01/01/1990", "0",
                           name + "|<b>Co</b>, O'Neil & \"Sons\"|ONEIL01||01/01/1990" }));
    // A central row is code|name|sort name|file, and the new taxpayer gets the file Jul300.mdb. In
    // that file's Client row, the empty second line is stored as a single blank, and the year end
    // is stored as 1990-01-01 rather than the dialog's 01/01/1990.
    QCOMPARE(TaxpayerWorld::centralRows(),
             QStringList { "ONEIL01|" + name + "|<b>Co</b>, O'Neil & \"Sons\"|Jul300.mdb" });
    QCOMPARE(clientRowOf(QStringLiteral("Jul300.mdb")),
             "ONEIL01|" + name + "|<b>Co</b>, O'Neil & \"Sons\"| |1990-01-01");
    // Making a taxpayer also opens it: the state becomes CLIENTOPEN, the client panel shows the
    // raw name, the portfolio panel stays empty and the dialog is unloaded.
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), name);
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), QString());
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgNewModClient")));

    // Closing clears both the state and the client panel, so the following Open starts with no
    // taxpayer open.
    trigger("mnuFileCloseClient");
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), QString());

    seen.clear();
    // In open mode the list shows each taxpayer as name|code with help context 108. Return on the
    // grid opens its current row, here the only one.
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [&](QObject* d) {
        seen << d->property("windowTitle").toString() << Forms::Caption(control<QPushButton>(d, "btnOpen"))
             << Forms::Caption(control<QPushButton>(d, "btnCancel")) << rows(d, "SSdgClients")
             << d->property("helpContextID").toString();
        QTest::keyClick(control<QTableView>(d, "SSdgClients"), Qt::Key_Return);
        return 1;
    });
    trigger("OpenTP");
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen, QStringList({ "Open Taxpayer File", "Open", "Cancel", name + "|ONEIL01", "108" }));
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), name);
    // GetCurrClientInfo reads the named column of the open taxpayer. ONEIL01 shows that the opened
    // taxpayer is the one just made.
    QCOMPARE(frmMain().GetCurrClientInfo(QStringLiteral("[Client Code]")), QStringLiteral("ONEIL01"));

    seen.clear();
    const QString renamed = QStringLiteral("Pat O'Neil & Co");
    // The Modify dialog opens filled from the open taxpayer, including the stored single blank as
    // its second line. The code is cleared before typing so that "oneil02" does not add to
    // "ONEIL01". The second line gets padding on both sides, and the year end gets a new date.
    w.script.expectModal(QStringLiteral("dlgNewModClient"), [&](QObject* d) {
        seen << d->property("windowTitle").toString() << fields(d);
        edit(d, "txtClientName")->setText(renamed);
        click(d, "btnCalcSortName");
        edit(d, "txtClientCode")->clear();
        QTest::keyClicks(edit(d, "txtClientCode"), QStringLiteral("oneil02"));
        edit(d, "txtOptLine")->setText(QStringLiteral("  Trust   "));
        edit(d, "dtYearEnd")->setText(QStringLiteral("06/30/2006"));
        click(d, "btnOK");
        return 1;
    });
    trigger("mnuFileModifyClient");
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(seen,
             QStringList({ "Modify Taxpayer", name + "|<b>Co</b>, O'Neil & \"Sons\"|ONEIL01| |01/01/1990" }));
    // After the edit the central row takes the new code and the sort name "Co, Pat O'Neil &" (last
    // word first), while the file keeps its name. The Client row keeps the two leading blanks of "
    // Trust   " but ends with one blank, and stores 2006-06-30, which GetCurrClientInfo returns as
    // 06/30/2006.
    QCOMPARE(TaxpayerWorld::centralRows(),
             QStringList { "ONEIL02|" + renamed + "|Co, Pat O'Neil &|Jul300.mdb" });
    QCOMPARE(clientRowOf(QStringLiteral("Jul300.mdb")),
             "ONEIL02|" + renamed + "|Co, Pat O'Neil &|  Trust |2006-06-30");
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), renamed);
    QCOMPARE(frmMain().GetCurrClientInfo(QStringLiteral("[Year End]")), QStringLiteral("06/30/2006"));

    seen.clear();
    // The same list dialog in delete mode: its title, the captions Delete and Close, and help
    // context 233. The callback clicks Delete, then records the rows and whether the dialog is
    // still visible, and closes it with Close.
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [&](QObject* d) {
        seen << d->property("windowTitle").toString() << Forms::Caption(control<QPushButton>(d, "btnOpen"))
             << Forms::Caption(control<QPushButton>(d, "btnCancel"))
             << d->property("helpContextID").toString();
        click(d, "btnOpen");
        seen << rows(d, "SSdgClients") << QString::number(qobject_cast<QWidget*>(d)->isVisible());
        click(d, "btnCancel");
        return 0;
    });
    // The Yes answer to this question is what lets the deletion of ONEIL02 go ahead.
    w.script.expectMsgBox(
        QStringLiteral("Warning"),
        QStringLiteral("Are you sure you want to delete all transactions, files and references "
                       "within this system to the taxpayer that has a taxpayer code of "
                       "ONEIL02?"),
        vbYesNo + vbExclamation, vbYes);
    trigger("mnuTaxpayerDel");
    QCOMPARE(w.script.mismatches(), QString());
    // rows() returned an empty list after the deletion, so it added no entry to seen; the "1"
    // after "233" is the visibility flag, showing that the list stays up after a deletion until
    // Close. Afterwards there are no central rows, the folder is empty, no taxpayer is open and
    // the dialog is unloaded.
    QCOMPARE(seen, QStringList({ "Select Taxpayer to Delete", "Delete", "Close", "233", "1" }));
    QCOMPARE(TaxpayerWorld::centralRows(), QStringList());
    QCOMPARE(TaxpayerWorld::taxpayerFolder(), QStringList());
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), QString());
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgOpenClient")));
}

void TestTaxpayerDialogs::verify_data()
{
    // Typed into the fields; the messages ("title|text or fragment|style|answer") in order; the fields
    // as OK leaves them; the new taxpayer's central row and Client row, if one is made.
    QTest::addColumn<QStringList>("typed"); // name, sort name, code, year end
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("central");
    QTest::addColumn<QString>("client");

    // Every incomplete-entries message starts with this title and first line. Each missing item
    // follows on its own " - " line, name before code, as the first row shows when both are empty.
    const QString incomplete = QStringLiteral("Incomplete Entries!|The following items:") + CRLF;
    QTest::newRow("name and code empty")
        << QStringList { "", "", "", "01/01/1990" }
        << QStringList { incomplete + " - Taxpayer Name" + CRLF + " - Taxpayer Code" + CRLF
                         + "need to be completed before continuing.|64|1" }
        << "||||01/01/1990" << QString() << QString();
    // The sort name and year end are mended even though the check fails. After OK the sort name
    // reads "Roe, Ann B." and the empty year end reads 01/01/1990, while the dialog stays open
    // waiting for the code.
    QTest::newRow("code empty: the sort name is filled meanwhile, the empty year end mended")
        << QStringList { "Ann B. Roe", "", "", "" }
        << QStringList { incomplete + " - Taxpayer Code" + CRLF
                         + "need to be completed before continuing.|64|1" }
        << "Ann B. Roe|Roe, Ann B.|||01/01/1990" << QString() << QString();
    // A code of one blank is not taken as empty, so the taxpayer is made with " " as its code. The
    // impossible date 13/45/2005 is replaced by 01/01/1990 and stored as 1990-01-01, and no
    // message is shown.
    QTest::newRow("a code of one blank passes; an impossible year end becomes 1/1/1990")
        << QStringList { "Ann Roe", "Roe, Ann", " ", "13/45/2005" } << QStringList {}
        << "Ann Roe|Roe, Ann| ||01/01/1990"
        << " |Ann Roe|Roe, Ann|Roe300.mdb"
        << " |Ann Roe|Roe, Ann| |1990-01-01";
    // DOE01 already has a central row, added by verify() before the action, so OK is refused and
    // the typed values stay in the dialog.
    QTest::newRow("a code in use: the dialog stays with the input")
        << QStringList { "Jane Doe", "Doe, Jane", "DOE01", "12/31/2005" }
        << QStringList { "Taxpayer Code in use!|The Taxpayer Code: DOE01 is already in use. Please enter a "
                         "new Taxpayer Code.|64|1" }
        << "Jane Doe|Doe, Jane|DOE01||12/31/2005" << QString() << QString();
    // "Doe, John" is the sort name of the existing DOE01 row. The answer to the question decides
    // the outcome. In the Cancel row (answer 2), the dialog stays and nothing is made. In the OK
    // row (answer 1), DOE02 is made with the duplicate sort name and the file Doe300.mdb.
    QTest::newRow("a sort name in use, Cancel")
        << QStringList { "Jon Doe", "Doe, John", "DOE02", "12/31/2005" }
        << QStringList { "Sort Name already exists!|The Sort Name for this Client already exists|33|2" }
        << "Jon Doe|Doe, John|DOE02||12/31/2005" << QString() << QString();
    QTest::newRow("a sort name in use, OK")
        << QStringList { "Jon Doe", "Doe, John", "DOE02", "12/31/2005" }
        << QStringList { "Sort Name already exists!|The Sort Name for this Client already exists|33|1" }
        << "Jon Doe|Doe, John|DOE02||12/31/2005"
        << "DOE02|Jon Doe|Doe, John|Doe300.mdb"
        << "DOE02|Jon Doe|Doe, John| |2005-12-31";
}

void TestTaxpayerDialogs::verify()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, after);
    QFETCH(QString, central);
    QFETCH(QString, client);

    TaxpayerWorld w;
    // This existing row gives the code and sort-name rows something to collide with, and it is
    // part of every expected central list.
    TaxpayerWorld::addCentralRow(QStringLiteral("DOE01"), QStringLiteral("John Doe"),
                                 QStringLiteral("Doe, John"), QStringLiteral("doe.mdb"));
    QString shown;
    bool stayed = false;
    w.script.expectModal(QStringLiteral("dlgNewModClient"), [&](QObject* d) {
        // Only four fields are set, with setText and no key events, so the second line stays
        // empty. typed[i] goes into names[i], in the order the data column states.
        const char* names[] = { "txtClientName", "txtSortName", "txtClientCode", "dtYearEnd" };
        for (int i = 0; i < 4; ++i) {
            edit(d, names[i])->setText(typed[i]);
        }
        // After OK, fields() reads the controls whether or not the dialog closed, giving the
        // "after" column. IsLoaded then tells whether OK was refused, and a dialog still loaded is
        // cancelled, so that it is unloaded for the final check.
        click(d, "btnOK");
        shown = fields(d);
        stayed = Forms::IsLoaded(QStringLiteral("dlgNewModClient"));
        if (stayed) {
            click(d, "btnCancel");
        }
        return 0;
    });
    // Each message entry splits at "|" into title, text or fragment, style and answer; none of the
    // texts holds a "|", so p always has four parts.
    for (const QString& m : messages) {
        const QStringList p = m.split(QLatin1Char('|'));
        w.script.expectMsgBoxContaining(p[0], p[1], p[2].toInt(), p[3].toInt());
    }

    trigger("mnuFileNewClient");

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(shown, after);
    // The dialog stays exactly when no taxpayer is expected, so an empty central column also means
    // "refused".
    QCOMPARE(stayed, central.isEmpty());
    // The expected list is sorted because the new row may belong before DOE01: " |Ann Roe|..."
    // begins with a blank, which sorts ahead of "D". The file is the fourth field of the central
    // row: section("|", 3) of "DOE02|Jon Doe|Doe, John|Doe300.mdb" is "Doe300.mdb", and that
    // file's Client row is compared.
    QStringList expected { "DOE01|John Doe|Doe, John|doe.mdb" };
    if (!central.isEmpty()) {
        expected << central;
        expected.sort();
        QCOMPARE(clientRowOf(central.section(QLatin1Char('|'), 3)), client);
    }
    QCOMPARE(TaxpayerWorld::centralRows(), expected);
    QCOMPARE(State(STATE_QUERY), central.isEmpty() ? CLIENTCLOSED : CLIENTOPEN);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgNewModClient")));
}

// Enter moves on and never presses OK; the code turns upper case as typed; leaving the sort name or
// its button with an empty sort name fills it with the name; the button makes a person's sort name.
void TestTaxpayerDialogs::editing()
{
    TaxpayerWorld w;
    QStringList focus;
    QStringList hints;
    QStringList sortNames;
    QString code;
    bool openAfterEnter = false;
    w.script.expectModal(QStringLiteral("dlgNewModClient"), [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        // The keys below go to QApplication::focusWidget, so the dialog must be the active window.
        // When activate fails, the callback sends no keys, and the comparisons of focus and hints
        // below fail instead.
        if (!activate(d)) {
            return 0;
        }
        // step presses a key on whatever has focus, then records where focus went and what the
        // help bar shows, so focus and hints each gain one entry per step. The first entries are
        // taken by hand before any key.
        const auto step = [&](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            focus << focusedName();
            hints << TaxpayerWorld::helpBar();
        };
        focus << focusedName();
        hints << TaxpayerWorld::helpBar();
        QTest::keyClicks(edit(d, "txtClientName"), QStringLiteral("John H. Doe"));
        step(Qt::Key_Return); // to the button
        step(Qt::Key_Tab); // leaving the button fills the empty sort name with the name
        sortNames << edit(d, "txtSortName")->text();
        // Key_Enter is sent here without the keypad modifier and moves on from the sort name to
        // the code, just as Return does elsewhere.
        step(Qt::Key_Enter);
        QTest::keyClicks(edit(d, "txtClientCode"), QStringLiteral("doe01"));
        // The code already reads DOE01 right after "doe01" is typed, before focus leaves the
        // field.
        code = edit(d, "txtClientCode")->text();
        step(Qt::Key_Return);
        step(Qt::Key_Return);
        step(Qt::Key_Return); // to OK, which is not pressed
        // Return has moved focus from the year end onto OK without pressing it, so the dialog must
        // still be visible and loaded. Compare focusedButtonActsOnEnter, where the key is pressed
        // once OK already holds focus.
        openAfterEnter = d->isVisible() && Forms::IsLoaded(QStringLiteral("dlgNewModClient"));
        // Tab from OK reaches Cancel, which gives the eighth and last hint. The three access keys
        // below add focus entries only, so focus ends with eleven names and hints with eight.
        step(Qt::Key_Tab);
        // The labels' access keys lead to their fields.
        for (const Qt::Key key : { Qt::Key_Y, Qt::Key_R, Qt::Key_N }) {
            QTest::keyClick(d, key, Qt::AltModifier);
            focus << focusedName();
        }

        // The sort name is already "John H. Doe", yet the button rebuilds it from the name as
        // "Doe, John H.". A one-word name such as "Cher" comes back unchanged.
        click(d, "btnCalcSortName");
        sortNames << edit(d, "txtSortName")->text();
        edit(d, "txtClientName")->setText(QStringLiteral("Cher"));
        click(d, "btnCalcSortName");
        sortNames << edit(d, "txtSortName")->text();
        // Both empty: the sort name stays empty.
        edit(d, "txtClientName")->clear();
        edit(d, "txtSortName")->clear();
        edit(d, "txtClientName")->setFocus();
        // Three Tabs from the name pass the button and the sort name and leave for the code, so
        // both leaving rules run with an empty name. The appended "<" marks where the text ends,
        // so an empty sort name reads "<".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        sortNames << edit(d, "txtSortName")->text() + QStringLiteral("<");
        // Cancel makes nothing, as the checks below show: no central row and no file in the
        // taxpayer folder.
        click(d, "btnCancel");
        return 0;
    });
    trigger("mnuFileNewClient");

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(focus,
             QStringList({ "txtClientName", "btnCalcSortName", "txtSortName", "txtClientCode", "txtOptLine",
                           "dtYearEnd", "btnOK", "btnCancel", "dtYearEnd", "txtSortName", "txtClientName" }));
    QCOMPARE(hints,
             QStringList({ "Enter the Taxpayer's Name, for example: John H. Doe",
                           "If this Taxpayer is not a business, click here to generate a Sort Name",
                           "Enter the Taxpayer's sort name, for example: Doe, John H.",
                           "Enter the Taxpayer's unique reference code, for example DOE01.",
                           "Enter any additional information about the Taxpayer",
                           "Enter the Year End Date that this Taxpayer uses.",
                           "Click here to create a file for this Taxpayer",
                           "Click here to cancel the creation of this Taxpayer" }));
    QCOMPARE(code, QStringLiteral("DOE01"));
    QVERIFY(openAfterEnter);
    QCOMPARE(sortNames, QStringList({ "John H. Doe", "Doe, John H.", "Cher", "<" }));
    QCOMPARE(TaxpayerWorld::centralRows(), QStringList());
    QCOMPARE(TaxpayerWorld::taxpayerFolder(), QStringList());
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgNewModClient")));
}

void TestTaxpayerDialogs::focusedButtonActsOnEnter_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("created");
    QTest::newRow("Return on OK") << "btnOK" << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter on OK") << "btnOK" << int(Qt::Key_Enter) << true;
    QTest::newRow("Return on Cancel") << "btnCancel" << int(Qt::Key_Return) << false;
}

// Tab to a button and press Enter: the button acts, as Space would make it.
void TestTaxpayerDialogs::focusedButtonActsOnEnter()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(bool, created);
    TaxpayerWorld w;
    QString focused;
    w.script.expectModal(QStringLiteral("dlgNewModClient"), [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        if (!activate(d)) {
            return 0;
        }
        // Name and code are filled so that OK, if pressed, succeeds and makes a taxpayer. Without
        // them, a refused OK could not be told apart from an ignored key.
        QTest::keyClicks(edit(d, "txtClientName"), QStringLiteral("Jane Doe"));
        QTest::keyClicks(edit(d, "txtClientCode"), QStringLiteral("DOE01"));
        // Focusing the year end with a tab reason and pressing Tab puts focus on OK; for the
        // Cancel row, one more Tab reaches Cancel.
        edit(d, "dtYearEnd")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (button == QLatin1String("btnCancel")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        focused = focusedName();
        // Keypad Enter is sent with KeypadModifier, as a keypad press carries it; Return is sent
        // with no modifier.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        return 0;
    });
    trigger("mnuFileNewClient");
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(focused, button);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgNewModClient")));
    // The OK rows leave one central row and an open taxpayer; the Cancel row leaves no row and the
    // state closed.
    QCOMPARE(TaxpayerWorld::centralRows().size(), created ? 1 : 0);
    QCOMPARE(State(STATE_QUERY), created ? CLIENTOPEN : CLIENTCLOSED);
}

void TestTaxpayerDialogs::hints_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("event"); // "focus" or "move"
    QTest::addColumn<QString>("hint"); // null: the bar is left alone

    // Each row names a dialog and a mode text, which for these dialogs is one of their window
    // titles. "Something else" matches no title, and in that mode OK writes nothing.
    const QString record = QStringLiteral("dlgNewModClient");
    const QString list = QStringLiteral("dlgOpenClient");
    QTest::newRow("OK, modify, mouse") << record << "Modify Taxpayer"
                                       << "btnOK"
                                       << "move"
                                       << "Click here to modify the file for this Taxpayer";
    QTest::newRow("Cancel, modify, focus") << record << "Modify Taxpayer"
                                           << "btnCancel"
                                           << "focus"
                                           << "Click here to cancel modifications to this Taxpayer";
    // A null hint (QString()) and an empty one ("") mean different things. Null expects the bar to
    // be left as it was, while "" expects it cleared, as the background rows do.
    QTest::newRow("Cancel writes nothing on mouse-over") << record << "New Taxpayer"
                                                         << "btnCancel"
                                                         << "move" << QString();
    QTest::newRow("OK in no mode writes nothing") << record << "Something else"
                                                  << "btnOK"
                                                  << "focus" << QString();
    QTest::newRow("year end, mouse") << record << "New Taxpayer"
                                     << "dtYearEnd"
                                     << "move"
                                     << "Enter the Year End Date that this Taxpayer uses.";
    QTest::newRow("background clears") << record << "New Taxpayer"
                                       << "pnlClientInfo"
                                       << "move"
                                       << "";
    // The ":viewport" suffix targets the grid's viewport, the widget that receives mouse moves
    // over its rows.
    QTest::newRow("grid, mouse over its rows")
        << list << "Open Taxpayer File"
        << "SSdgClients:viewport"
        << "move"
        << "Click on the Taxpayer File you wish to open, then click on Open";
    // In delete mode the grid still gives the wording for opening a file.
    QTest::newRow("grid, delete mode, focus")
        << list << "Select Taxpayer to Delete"
        << "SSdgClients"
        << "focus"
        << "Click on the Taxpayer File you wish to open, then click on Open";
    QTest::newRow("Open") << list << "Open Taxpayer File"
                          << "btnOpen"
                          << "move"
                          << "Click here to open the selected Taxpayer file";
    QTest::newRow("Cancel") << list << "Open Taxpayer File"
                            << "btnCancel"
                            << "focus"
                            << "Click here to cancel opening a Taxpayer file";
    QTest::newRow("list background clears") << list << "Open Taxpayer File"
                                            << "pnlOpenClient"
                                            << "move"
                                            << "";
}

void TestTaxpayerDialogs::hints()
{
    QFETCH(QString, dialog);
    QFETCH(QString, mode);
    QFETCH(QString, control);
    QFETCH(QString, event);
    QFETCH(QString, hint);

    TaxpayerWorld w;
    QVERIFY(sendHintEvent(dialog, mode, control, event));
    // A null hint means the bar must still read "before", so the event wrote nothing; any other
    // hint must match exactly, and "" must leave the bar empty.
    QCOMPARE(TaxpayerWorld::helpBar(), hint.isNull() ? QStringLiteral("before") : hint);
}

void TestTaxpayerDialogs::openOnlyPortfolio_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<QStringList>("portfolios");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("portfolioPanel");

    // State 3 comes only with the option on and exactly one portfolio, whose name then fills the
    // portfolio panel as plain text, tags and ampersand included. With no portfolio, two
    // portfolios or the option off, the state stays 2 and the panel stays empty.
    QTest::newRow("on, one portfolio")
        << true << QStringList { "Growth & <i>Income</i>" } << 3 << "Growth & <i>Income</i>";
    QTest::newRow("on, none") << true << QStringList {} << 2 << "";
    QTest::newRow("on, two") << true << QStringList { "Growth", "Income" } << 2 << "";
    QTest::newRow("off, one") << false << QStringList { "Growth" } << 2 << "";
}

void TestTaxpayerDialogs::openOnlyPortfolio()
{
    QFETCH(bool, option);
    QFETCH(QStringList, portfolios);
    QFETCH(int, state);
    QFETCH(QString, portfolioPanel);

    TaxpayerWorld w;
    TaxpayerWorld::addTaxpayer(QStringLiteral("DOE01"), QStringLiteral("John Doe"),
                               QStringLiteral("doe.mdb"));
    // Each portfolio gets a holding ABC in doe.mdb. The option mark is set before the action, so
    // it is in force when the taxpayer opens.
    for (const QString& p : portfolios) {
        TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), p, QStringLiteral("ABC"));
    }
    frmMain().SetOptionMark(QStringLiteral("mnuOpenOnlyPort"), option);
    // Double-clicking row 0 opens DOE01, the only taxpayer.
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [](QObject* d) {
        doubleClickRow(d, "SSdgClients", 0);
        return 1;
    });
    trigger("mnuFileOpenClient");

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(State(STATE_QUERY), std::int16_t(state));
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), QStringLiteral("John Doe"));
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), portfolioPanel);
}

void TestTaxpayerDialogs::openedPortfolioHasTheFocus_data()
{
    QTest::addColumn<bool>("onlyPortfolio"); // opened with its taxpayer, else from the Portfolio menu
    QTest::newRow("Open Only Portfolio") << true;
    QTest::newRow("Portfolio > Open") << false;
}

// However the portfolio is opened, the user goes on in its security list.
void TestTaxpayerDialogs::openedPortfolioHasTheFocus()
{
    QFETCH(bool, onlyPortfolio);
    TaxpayerWorld w;
    TaxpayerWorld::addTaxpayer(QStringLiteral("DOE01"), QStringLiteral("John Doe"),
                               QStringLiteral("doe.mdb"));
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Growth"),
                                            QStringLiteral("ABC"));
    // The main window is activated first so that the dialogs and the focus check below work on an
    // active window.
    QVERIFY(activate(TaxpayerWorld::window()));
    frmMain().SetOptionMark(QStringLiteral("mnuOpenOnlyPort"), onlyPortfolio);
    // chooseFirstRow builds one callback per grid name. Each callback focuses that grid and
    // presses Return to open its current row. It returns 1 even when activation fails, leaving
    // that failure to the state and focus checks.
    const auto chooseFirstRow = [](const char* grid) {
        return [grid](QObject* o) {
            auto* d = qobject_cast<QDialog*>(o);
            if (activate(d)) {
                control<QTableView>(d, grid)->setFocus();
                press(Qt::Key_Return);
            }
            return 1;
        };
    };
    w.script.expectModal(QStringLiteral("dlgOpenClient"), chooseFirstRow("SSdgClients"));
    trigger("mnuFileOpenClient");
    // With the option off, only the taxpayer opens, so the portfolio is opened through its own
    // list dialog from the Portfolio menu.
    if (!onlyPortfolio) {
        w.script.expectModal(QStringLiteral("dlgOpenDelPort"), chooseFirstRow("SSdgPortfolios"));
        trigger("mnuPortfolioOpen");
    }
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
    // The window's own focus, which it gives back whenever it is active again.
    QWidget* focus = TaxpayerWorld::window()->focusWidget();
    // A null focus widget compares as an empty name instead of being dereferenced.
    QCOMPARE(focus ? focus->objectName() : QString(), QStringLiteral("SSdgSecList"));
}

// A taxpayer's name and code of the most characters their fields take show whole.
void TestTaxpayerDialogs::listShowsFieldsWhole()
{
    TaxpayerWorld w;
    // Fifteen W's and a long capitalised name fill the code and name columns with wide text.
    // cutOffCells lists the cells whose text does not fit, and that list must be empty.
    TaxpayerWorld::addTaxpayer(QStringLiteral("WWWWWWWWWWWWWWW"),
                               QStringLiteral("BARTHOLOMEW JOSEPHINE FEATHERSTONEHAUGH-WOLVERTON"),
                               QStringLiteral("bart.mdb"));
    QStringList cut;
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        if (activate(d)) {
            cut = cutOffCells(d, "SSdgClients");
        }
        return 0;
    });
    trigger("mnuFileOpenClient");
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(cut, QStringList());
}

// Enter and Space in the grid open the selected row; a letter does nothing.
void TestTaxpayerDialogs::listKeys()
{
    TaxpayerWorld w;
    TaxpayerWorld::addTaxpayer(QStringLiteral("A1"), QStringLiteral("Al Ash"), QStringLiteral("a.mdb"));
    TaxpayerWorld::addTaxpayer(QStringLiteral("B2"), QStringLiteral("Bo Birch"), QStringLiteral("b.mdb"));
    bool openAfterLetter = false;
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        // The grid is looked up before activation, so that the letter, Down and Space keys all go
        // straight to it.
        auto* grid = control<QTableView>(d, "SSdgClients");
        if (!activate(d)) {
            return 0;
        }
        grid->setFocus();
        // "B" could match "Bo Birch" by its first letter, but the current row stays 0 and the
        // dialog stays up, so a letter neither moves the selection nor opens a row.
        QTest::keyClick(grid, Qt::Key_B);
        openAfterLetter = d->isVisible() && grid->currentIndex().row() == 0;
        // Down moves to B2, and Space opens it, so the client panel shows Bo Birch.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Space);
        return 1;
    });
    trigger("mnuFileOpenClient");

    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(openAfterLetter);
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), QStringLiteral("Bo Birch"));
}

// With no taxpayers, Open says so and the list stays; Delete does nothing.
void TestTaxpayerDialogs::emptyList()
{
    TaxpayerWorld w;
    bool stayed = false;
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [&](QObject* d) {
        // With no rows, Open raises the "No Taxpayer Files" message and leaves the list visible;
        // the callback records that before cancelling.
        click(d, "btnOpen");
        stayed = qobject_cast<QWidget*>(d)->isVisible();
        click(d, "btnCancel");
        return 0;
    });
    w.script.expectMsgBox(
        QStringLiteral("No Taxpayer Files"),
        QStringLiteral("There are no Taxpayer Files to open. To create a New Taxpayer click on "
                       "the Cancel button, and then click on the Taxpayer menu, followed by the "
                       "New Taxpayer File... menu item."),
        vbOKOnly + vbInformation, vbOK);
    trigger("mnuFileOpenClient");
    QCOMPARE(w.script.mismatches(), QString());
    QVERIFY(stayed);

    // In delete mode, neither the Delete button nor Return on the empty grid should do anything,
    // so no message box is registered for this action.
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [&](QObject* d) {
        click(d, "btnOpen");
        QTest::keyClick(control<QTableView>(d, "SSdgClients"), Qt::Key_Return);
        click(d, "btnCancel");
        return 0;
    });
    trigger("mnuTaxpayerDel");
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
}

void TestTaxpayerDialogs::deleteTaxpayer_data()
{
    QTest::addColumn<QString>("open"); // the taxpayer open before, if any
    QTest::addColumn<int>("row"); // the row chosen: 0 A1, 1 B2
    // "fileGone", "rowGone" (while the list is up), "outside", "held" (open in another program),
    // "centralLocked" (another program writes the central file meanwhile)
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("notice"); // a warning after the question, if any
    QTest::addColumn<QStringList>("central");
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("listAfter");

    // In the column lists, both and files are the starting contents. A row that expects them back
    // is asserting that nothing was deleted.
    const QStringList both { "A1", "B2" };
    const QStringList files { "a.mdb", "b.mdb" };
    // Answering No keeps both taxpayers and both files, and A1 stays open (state 2).
    QTest::newRow("No keeps everything, the taxpayer stays open")
        << "A1" << 1 << "" << vbNo << "" << both << files << 2 << QStringList { "Al Ash|A1", "Bo Birch|B2" };
    // Deleting B2 while A1 is open still closes A1 (state 1), so the client panel ends empty.
    QTest::newRow("B while A is open: A closes, B goes")
        << "A1" << 1 << "" << vbYes << "" << QStringList { "A1" } << QStringList { "a.mdb" } << 1
        << QStringList { "Al Ash|A1" };
    QTest::newRow("the open taxpayer") << "A1" << 0 << "" << vbYes << "" << QStringList { "B2" }
                                       << QStringList { "b.mdb" } << 1 << QStringList { "Bo Birch|B2" };
    // b.mdb is removed before the action, and the deletion then runs without any extra message.
    // deleteTaxpayer drops b.mdb from the expected folder itself, which here already holds a.mdb
    // alone.
    QTest::newRow("its file already gone: no message")
        << "" << 1 << "fileGone" << vbYes << "" << QStringList { "A1" } << QStringList { "a.mdb" } << 1
        << QStringList { "Al Ash|A1" };
    // The test deletes B2's row while the list is up. The central file then holds A1 only, yet
    // b.mdb stays, and the list still shows both rows after the notice.
    QTest::newRow("its row gone meanwhile: nothing is deleted")
        << "" << 1 << "rowGone" << vbYes
        << "One and only one record should be found with this taxpayer code. 0 records were found. Could not "
           "remove from central file."
        << QStringList { "A1" } << files << 1 << QStringList { "Al Ash|A1", "Bo Birch|B2" };
    // The deletion is refused, but A1, open before, is closed anyway (state 1).
    QTest::newRow("its file open in another program: refused, nothing is deleted")
        << "A1" << 1 << "held" << vbYes
        << "The file of the taxpayer Bo Birch (taxpayer code B2) is open in another program, so nothing was "
           "deleted. Close the taxpayer in the other program, then delete it again."
        << both << files << 1 << QStringList { "Al Ash|A1", "Bo Birch|B2" };
    // Another session holds a write on the central file during the deletion, so both rows and both
    // files stay, and a notice containing this fragment follows the question.
    QTest::newRow("the central file locked: the file stays with its row")
        << "A1" << 1 << "centralLocked" << vbYes << "the file being accessed is currently unavailable" << both
        << files << 1 << QStringList { "Al Ash|A1", "Bo Birch|B2" };
    // B2's central row names a path outside the taxpayer folder, so deleting B2 removes only the
    // row. b.mdb is left in place, and the final check that the central file exists covers this
    // row.
    QTest::newRow("a file outside the taxpayer folder is never deleted")
        << "" << 1 << "outside" << vbYes << "" << QStringList { "A1" } << QStringList { "a.mdb", "b.mdb" }
        << 1 << QStringList { "Al Ash|A1" };
}

void TestTaxpayerDialogs::deleteTaxpayer()
{
    QFETCH(QString, open);
    QFETCH(int, row);
    QFETCH(QString, fixture);
    QFETCH(int, answer);
    QFETCH(QString, notice);
    QFETCH(QStringList, central);
    QFETCH(QStringList, folder);
    QFETCH(int, state);
    QFETCH(QStringList, listAfter);

    TaxpayerWorld w;
    TaxpayerWorld::addTaxpayer(QStringLiteral("A1"), QStringLiteral("Al Ash"), QStringLiteral("a.mdb"));
    if (fixture == QLatin1String("outside")) {
        TaxpayerWorld::addCentralRow(QStringLiteral("B2"), QStringLiteral("Bo Birch"),
                                     QStringLiteral("Bo Birch"), QStringLiteral("../CENTRAL/CENTRAL.MDB"));
        TaxpayerWorld::makeTaxpayerFile(QStringLiteral("b.mdb"), QStringLiteral("B2"),
                                        QStringLiteral("Bo Birch"));
    } else {
        TaxpayerWorld::addTaxpayer(QStringLiteral("B2"), QStringLiteral("Bo Birch"), QStringLiteral("b.mdb"));
    }
    if (fixture == QLatin1String("fileGone")) {
        QVERIFY(QFile::remove(TaxpayerWorld::taxpayerFile(QStringLiteral("b.mdb"))));
        folder.removeAll(QStringLiteral("b.mdb"));
    }
    // OpenClient opens the "open" column's taxpayer before the menu action, giving the state the
    // row starts from.
    if (!open.isEmpty()) {
        QVERIFY(OpenClient(open));
    }
    // other stands for a second program's session. held keeps a database open in it for the rest
    // of the test in the held and centralLocked rows.
    Workspace other(QStringLiteral("Other program"));
    Database held;
    if (fixture == QLatin1String("held")) {
        held = other.OpenDatabase(TaxpayerWorld::taxpayerFile(QStringLiteral("b.mdb")));
    }
    // The write transaction lasts from here until after the action, so the central file is being
    // written by the other session while the deletion runs. It is reset right after trigger so the
    // checks below can read the central file.
    std::optional<WriteTransaction> centralWritten;
    if (fixture == QLatin1String("centralLocked")) {
        held = other.OpenDatabase(gsCentralFile);
        centralWritten.emplace(other, held);
    }
    const QString code = row == 0 ? QStringLiteral("A1") : QStringLiteral("B2");

    QStringList shown;
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [&](QObject* d) {
        auto* grid = control<QTableView>(d, "SSdgClients");
        // The tester watches the grid's model while a row is selected, the row is deleted under it
        // and Delete is clicked, and it reports any inconsistency as a Qt Test failure. It lives
        // only while the callback runs.
        const QAbstractItemModelTester tester(grid->model(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid->selectRow(row);
        // B2's central row is removed after the list was read and before Delete is clicked.
        if (fixture == QLatin1String("rowGone")) {
            gdbCentral.Execute(
                SqlStatement(QStringLiteral("DELETE FROM [Clients] WHERE [Client Code] = 'B2'")));
        }
        click(d, "btnOpen");
        shown = rows(d, "SSdgClients");
        click(d, "btnCancel");
        return 0;
    });
    // The question names the code of the chosen row, and the answer comes from the row.
    w.script.expectMsgBox(
        QStringLiteral("Warning"),
        QStringLiteral("Are you sure you want to delete all transactions, files and references "
                       "within this system to the taxpayer that has a taxpayer code of ")
            + code + QLatin1Char('?'),
        vbYesNo + vbExclamation, answer);
    // The locked case is matched by a fragment with the information style. The other notices are
    // matched by their whole text with the exclamation style, under the title "Taxpayer in use"
    // for the held row.
    if (fixture == QLatin1String("centralLocked")) {
        w.script.expectMsgBoxContaining(QStringLiteral("Warning"), notice, vbOKOnly + vbInformation, vbOK);
    } else if (!notice.isEmpty()) {
        w.script.expectMsgBox(fixture == QLatin1String("held") ? QStringLiteral("Taxpayer in use")
                                                               : QStringLiteral("Warning"),
                              notice, vbOKOnly + vbExclamation, vbOK);
    }
    trigger("mnuTaxpayerDel");
    centralWritten.reset();

    QCOMPARE(w.script.mismatches(), QString());
    // No row may lead to an end-process call.
    QCOMPARE(w.script.endProcessCalls(), 0);
    QCOMPARE(shown, listAfter);
    // Only the codes are compared, taken as the first field of each central row.
    QStringList codes;
    for (const QString& r : TaxpayerWorld::centralRows()) {
        codes << r.section(QLatin1Char('|'), 0, 0);
    }
    QCOMPARE(codes, central);
    QCOMPARE(TaxpayerWorld::taxpayerFolder(), folder);
    // No hidden file matching ".~lq-*" may be left in the taxpayer folder by any row.
    QCOMPARE(QDir(gsTaxpayerPath).entryList({ QStringLiteral(".~lq-*") }, QDir::Files | QDir::Hidden),
             QStringList());
    QVERIFY(QFile::exists(gsCentralFile));
    QCOMPARE(State(STATE_QUERY), std::int16_t(state));
    // State 1 means no taxpayer is open and the client panel is empty. Otherwise A1 is still open
    // and the panel shows Al Ash.
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), state == 1 ? QString() : QStringLiteral("Al Ash"));
}

// Opening a taxpayer whose file is gone offers the record dialog, filled from its row.
void TestTaxpayerDialogs::recreateMissingFile()
{
    TaxpayerWorld w;
    // Only a central row is added. Its file doe.mdb is never made, so opening DOE01 finds no file.
    TaxpayerWorld::addCentralRow(QStringLiteral("DOE01"), QStringLiteral("John & Jo Doe"),
                                 QStringLiteral("Doe, John & Jo"), QStringLiteral("doe.mdb"));
    QString shown;
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [](QObject* d) {
        click(d, "btnOpen");
        return 1;
    });
    w.script.expectMsgBox(
        QStringLiteral("No Taxpayer File"),
        QStringLiteral("A File does not exist for this Taxpayer. Would you like to create a new one?"),
        vbYesNo + vbExclamation, vbYes);
    // Yes leads to the record dialog titled New Taxpayer, filled from the row with name, sort name
    // and code, an empty second line and the default year end.
    w.script.expectModal(QStringLiteral("dlgNewModClient"), [&](QObject* d) {
        shown = d->property("windowTitle").toString() + QStringLiteral(": ") + fields(d);
        click(d, "btnOK");
        return 1;
    });
    trigger("mnuFileOpenClient");

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(shown, QStringLiteral("New Taxpayer: John & Jo Doe|Doe, John & Jo|DOE01||01/01/1990"));
    // The new file replaces doe.mdb in the central row as Doe300.mdb, and the taxpayer is open.
    QCOMPARE(TaxpayerWorld::centralRows(), QStringList { "DOE01|John & Jo Doe|Doe, John & Jo|Doe300.mdb" });
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), QStringLiteral("John & Jo Doe"));
}

void TestTaxpayerDialogs::openDeletedByOtherProgram_data()
{
    QTest::addColumn<QString>("open"); // the taxpayer open before, if any
    // What another program deletes of B2 after the list was read: "taxpayer" (its file, then its
    // row), "row" (its file still there), "row at the offer" (its file gone, its row while the new
    // file is offered)
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QStringList>("folder");

    const QStringList aOnly { "a.mdb" };
    QTest::newRow("the taxpayer") << ""
                                  << "taxpayer" << aOnly;
    QTest::newRow("the taxpayer, another one open: it closes") << "A1"
                                                               << "taxpayer" << aOnly;
    QTest::newRow("its row, its file still there") << ""
                                                   << "row" << QStringList { "a.mdb", "b.mdb" };
    QTest::newRow("its file, then its row while a new file is offered") << "A1"
                                                                        << "row at the offer" << aOnly;
}

// Another program deletes the taxpayer chosen in the Open Taxpayer list, at each step of its opening:
// the user is told, no taxpayer is left open, nothing is made for it, and the program goes on.
void TestTaxpayerDialogs::openDeletedByOtherProgram()
{
    QFETCH(QString, open);
    QFETCH(QString, deleted);
    QFETCH(QStringList, folder);

    TaxpayerWorld w;
    TaxpayerWorld::addTaxpayer(QStringLiteral("A1"), QStringLiteral("Al Ash"), QStringLiteral("a.mdb"));
    TaxpayerWorld::addTaxpayer(QStringLiteral("B2"), QStringLiteral("Bo Birch"), QStringLiteral("b.mdb"));
    if (!open.isEmpty()) {
        QVERIFY(OpenClient(open));
    }
    const QString file = TaxpayerWorld::taxpayerFile(QStringLiteral("b.mdb"));
    // deleteRow plays the other program removing B2's central row through its own connection;
    // write must return 0.
    const auto deleteRow = [] {
        OtherProgram other(gsCentralFile);
        QCOMPARE(other.write([](Database& central) {
            central.Execute(SqlStatement(QStringLiteral("DELETE FROM [Clients] WHERE [Client Code] = 'B2'")));
        }),
                 0);
    };
    // B2 is row 1. The removals happen after the list was read and before Open is clicked, except
    // in the "row at the offer" case.
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [&](QObject* d) {
        control<QTableView>(d, "SSdgClients")->selectRow(1);
        // The callback returns an int, and QVERIFY would return without a value on failure, so a
        // different check macro is used inside it.
        if (deleted != QLatin1String("row")) {
            CHECK_VERIFY(QFile::remove(file));
        }
        // In the "row at the offer" case the row is kept here and deleted later, from the question
        // hook.
        if (deleted != QLatin1String("row at the offer")) {
            deleteRow();
        }
        click(d, "btnOpen");
        return 1;
    });
    // The hook runs while a message box is asked, and deletes the row only when that box is the
    // "No Taxpayer File" offer, so the row vanishes between the offer and the Yes answer.
    if (deleted == QLatin1String("row at the offer")) {
        w.script.setWhileAsked([&](const QString& asked) {
            if (asked.contains(QLatin1String("No Taxpayer File"))) {
                deleteRow();
            }
        });
        w.script.expectMsgBox(
            QStringLiteral("No Taxpayer File"),
            QStringLiteral("A File does not exist for this Taxpayer. Would you like to create a new one?"),
            vbYesNo + vbExclamation, vbYes);
    }
    // Every row ends with this message, which states that B2 was deleted and that no taxpayer is
    // open.
    w.script.expectMsgBox(
        QLatin1String(REMOVED_BY_OTHER_PROGRAM),
        QStringLiteral("The taxpayer with the taxpayer code B2 was deleted by another program "
                       "after this program listed it. No taxpayer is open."),
        vbOKOnly + vbExclamation, vbOK);
    trigger("mnuFileOpenClient");

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    // No taxpayer is left open, including A1 from the "open" column, and the taxpayer database
    // connection is closed.
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
    QVERIFY(!gdbClient.isOpen());
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), QString());
    // Only A1's row remains and nothing new is made for B2: b.mdb stays in the "row" case, and the
    // other cases leave only a.mdb.
    QCOMPARE(TaxpayerWorld::centralRows(), QStringList { "A1|Al Ash|Al Ash|a.mdb" });
    QCOMPARE(TaxpayerWorld::taxpayerFolder(), folder);
}

void TestTaxpayerDialogs::openWhileSetAside_data()
{
    QTest::addColumn<bool>("live"); // another program holds the set-aside file while it deletes B2
    QTest::newRow("another program deletes the taxpayer: told, nothing offered") << true;
    QTest::newRow("a deletion that stopped: the file goes back and opens") << false;
}

// B2's file waits under its kept name: another program deleting B2 set it aside and waits for the
// central file's lock, or a deletion stopped there. Opening B2 says that another program deletes it
// and leaves it to that program, which then removes the row and the file; a file a stopped deletion
// left goes back under its name and opens. No new file is offered for either: the taxpayer's row
// would come back without a file, or the taxpayer's only copy be left to the next start's sweep.
void TestTaxpayerDialogs::openWhileSetAside()
{
    QFETCH(bool, live);
    TaxpayerWorld w;
    TaxpayerWorld::addTaxpayer(QStringLiteral("A1"), QStringLiteral("Al Ash"), QStringLiteral("a.mdb"));
    TaxpayerWorld::addTaxpayer(QStringLiteral("B2"), QStringLiteral("Bo Birch"), QStringLiteral("b.mdb"));
    const QString file = TaxpayerWorld::taxpayerFile(QStringLiteral("b.mdb"));
    // kept is the name a deletion sets the file aside under, and renaming b.mdb to it without
    // replacing anything reproduces that state.
    const QString kept = FileOps::keptPathFor(file);
    std::optional<FileOps::LiveMark> deleting;
    // In the live row, a LiveMark on the file stands for the deleting program still running. It is
    // held until the test finishes that program's work below.
    if (live) {
        deleting.emplace(file);
    }
    QVERIFY(FileOps::renameNoReplace(file, kept));

    // B2 is row 1, and opening it finds only the set-aside file.
    w.script.expectModal(QStringLiteral("dlgOpenClient"), [](QObject* d) {
        control<QTableView>(d, "SSdgClients")->selectRow(1);
        click(d, "btnOpen");
        return 1;
    });
    // Only the live row shows a message. The stopped row opens B2 with none, after the file is put
    // back under its name.
    if (live) {
        w.script.expectMsgBox(
            QLatin1String(REMOVED_BY_OTHER_PROGRAM),
            QStringLiteral("The taxpayer with the taxpayer code B2 is being deleted by another "
                           "program. No taxpayer is open."),
            vbOKOnly + vbExclamation, vbOK);
    }
    trigger("mnuFileOpenClient");
    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(w.script.endProcessCalls(), 0);
    if (!live) {
        QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
        QCOMPARE(TaxpayerWorld::panel("pnlClient"), QStringLiteral("Bo Birch"));
        QCOMPARE(TaxpayerWorld::taxpayerFolder(), (QStringList { "a.mdb", "b.mdb" }));
        return;
    }
    QCOMPARE(State(STATE_QUERY), CLIENTCLOSED);
    QVERIFY(!gdbClient.isOpen());

    // The other program goes on: the row, then the file.
    OtherProgram other(gsCentralFile);
    // The test now finishes the other program's work: delete the row, remove the kept file,
    // release the mark. Only A1 and a.mdb remain, showing the open left nothing behind for B2.
    QCOMPARE(other.write([](Database& central) {
        central.Execute(SqlStatement(QStringLiteral("DELETE FROM [Clients] WHERE [Client Code] = 'B2'")));
    }),
             0);
    QVERIFY(FileOps::remove(kept));
    deleting.reset();
    QCOMPARE(TaxpayerWorld::centralRows(), QStringList { "A1|Al Ash|Al Ash|a.mdb" });
    QCOMPARE(TaxpayerWorld::taxpayerFolder(), QStringList { "a.mdb" });
}

void TestTaxpayerDialogs::newTaxpayerTextGoes_data()
{
    QTest::addColumn<bool>("codeInUse");
    QTest::newRow("made") << false;
    QTest::newRow("refused: the code is in use") << true;
}

// "Creating new Client" shows while the taxpayer is made and goes when that ends, made or not.
void TestTaxpayerDialogs::newTaxpayerTextGoes()
{
    QFETCH(bool, codeInUse);
    TaxpayerWorld w;
    if (codeInUse) {
        TaxpayerWorld::addCentralRow(QStringLiteral("DOE01"), QStringLiteral("Jane Roe"),
                                     QStringLiteral("Roe, Jane"), QStringLiteral("roe.mdb"));
    }
    // The spy records every text the help bar takes, so a text shown and cleared within the OK
    // click is still caught.
    QSignalSpy texts(TaxpayerWorld::window()->findChild<QObject*>(QStringLiteral("pnlHelpBar")),
                     SIGNAL(textChanged(QString)));
    QStringList shown;
    QString afterOK;
    w.script.expectModal(QStringLiteral("dlgNewModClient"), [&](QObject* d) {
        QTest::keyClicks(edit(d, "txtClientName"), QStringLiteral("John Doe"));
        click(d, "btnCalcSortName");
        QTest::keyClicks(edit(d, "txtClientCode"), QStringLiteral("DOE01"));
        // The refusal comes up during the OK click below, so it is registered here inside the
        // callback, just before that click.
        if (codeInUse) {
            w.script.expectMsgBoxContaining(QStringLiteral("Taxpayer Code in use!"), QStringLiteral("DOE01"),
                                            vbOKOnly + vbInformation, vbOK);
        }
        // Cleared just before OK so that only the texts set during the click are counted.
        texts.clear();
        click(d, "btnOK");
        for (const QList<QVariant>& signal : std::as_const(texts)) {
            shown << signal.value(0).toString();
        }
        // Whether the taxpayer was made or refused, the bar must be empty after OK.
        afterOK = TaxpayerWorld::helpBar();
        if (codeInUse) {
            click(d, "btnCancel");
        }
        return 1;
    });
    trigger("mnuFileNewClient");

    QCOMPARE(w.script.mismatches(), QString());
    // On failure, the message lists every text the bar took, joined by "/".
    QVERIFY2(shown.contains(QStringLiteral("Creating new Client")), qPrintable(shown.join(u'/')));
    QCOMPARE(afterOK, QString());
    QCOMPARE(State(STATE_QUERY), codeInUse ? CLIENTCLOSED : CLIENTOPEN);
}

void TestTaxpayerDialogs::layout_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("tabs");

    // The record dialog's tab order is the same focus walk that editing() follows with Return and
    // Tab.
    const QStringList record { "txtClientName", "btnCalcSortName", "txtSortName", "txtClientCode",
                               "txtOptLine",    "dtYearEnd",       "btnOK",       "btnCancel" };
    const QStringList list { "SSdgClients", "btnOpen", "btnCancel" };
    QTest::newRow("New Taxpayer") << "mnuFileNewClient"
                                  << "dlgNewModClient" << record;
    QTest::newRow("Modify Taxpayer") << "mnuFileModifyClient"
                                     << "dlgNewModClient" << record;
    QTest::newRow("Open Taxpayer File") << "mnuFileOpenClient"
                                        << "dlgOpenClient" << list;
    QTest::newRow("Select Taxpayer to Delete") << "mnuTaxpayerDel"
                                               << "dlgOpenClient" << list;
}

void TestTaxpayerDialogs::layout()
{
    QFETCH(QString, item);
    QFETCH(QString, dialog);
    QFETCH(QStringList, tabs);

    TaxpayerWorld w;
    // A long name and a second taxpayer give both dialogs real content. FEATHER01 is opened first,
    // so the Modify row has an open taxpayer to fill the record dialog.
    const QString longName = QStringLiteral("Bartholomew & Josephine Featherstonehaugh Jr.");
    TaxpayerWorld::addTaxpayer(QStringLiteral("FEATHER01"), longName, QStringLiteral("f.mdb"));
    TaxpayerWorld::addTaxpayer(QStringLiteral("ROE02"), QStringLiteral("Ann Roe"), QStringLiteral("r.mdb"));
    QVERIFY(OpenClient(QStringLiteral("FEATHER01")));
    QStringList problems;
    QStringList order;
    w.script.expectModal(dialog, [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        if (!activate(d)) {
            return 0;
        }
        // layoutProblems must find nothing, and the tab order walked from the focused widget must
        // equal the tabs column.
        problems = layoutProblems(d);
        order = tabOrder(d, QApplication::focusWidget());
        // The screenshot is named by dialog and the first word of the title. For example,
        // "dlgOpenClient-Open" and "dlgOpenClient-Select" keep the two rows that share a dialog
        // apart.
        saveShot(d, dialog + QLatin1Char('-') + d->windowTitle().section(QLatin1Char(' '), 0, 0));
        // Rejecting closes the dialog without acting, so no message box follows.
        d->reject();
        return 0;
    });
    // qPrintable turns the QString from the data row into a char string, the form the literal
    // names take in the other trigger calls.
    trigger(qPrintable(item));

    QCOMPARE(w.script.mismatches(), QString());
    QCOMPARE(problems, QStringList());
    QCOMPARE(order, tabs);
}

// QTEST_MAIN supplies main, creates the application object and runs the slots of this class.
QTEST_MAIN(TestTaxpayerDialogs)
#include "test_taxpayerdialogs.moc"
