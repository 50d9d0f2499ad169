/*
 * Drives the portfolio dialogs through menu and tool bar triggers: dlgNewModPort for new and
 * modify, dlgOpenDelPort for open and delete. Scripted answers stand in for each modal dialog and
 * message box. Each test builds a Fixture, which creates taxpayer DOE01 with file doe.mdb and
 * opens it, then adds portfolios with holdings as the case needs. Expectations on f.script are
 * queued before the trigger, in the order the dialogs and boxes should appear, and mismatches()
 * must come back empty. Results are then read straight from doe.mdb by SQL, together with the
 * navigation state, the name panels and the help bar.
 */
#include "../layoutcheck.h"
#include "core/datafiles/db_clnt.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/coreforms.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/db_port.h"
#include "mainwin/registermainwindow.h"
#include "platform/ui/forms.h"
#include "support/otherprogram.h"
#include "taxpayerfixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Gui;

namespace {

// The ampersand and the tags make sure labels and panels show the name as literal text; every
// check expects this exact string back.
const QString Taxpayer = QStringLiteral("John & Jo <b>Doe</b>");
// Title of the message box shown when a typed portfolio name is already taken.
const QString InUse = QStringLiteral("Portfolio Name in use!");

// The rows the portfolio list shows, "name|line" each.
QStringList rows(QObject* dialog)
{
    // Qualified on purpose: an unqualified call here would pick this local rows and recurse.
    return Gui::rows(dialog, "SSdgPortfolios");
}

QString doeFile()
{
    // Path of DOE01's taxpayer file, which every query helper below reads.
    return TaxpayerWorld::taxpayerFile(QStringLiteral("doe.mdb"));
}

// "name|line|code" of every portfolio.
QStringList portfolios()
{
    // Joined with SQL's || and sorted by name, so the list does not depend on the order portfolios
    // were added; the 2nd Line comes back as stored, trailing blank included.
    return TaxpayerWorld::column(doeFile(),
                                 QStringLiteral("SELECT [Port Name] || '|' || [2nd Line] || '|' || "
                                                "[Client Code] FROM [Portfolio] ORDER BY [Port Name]"));
}

// "portfolio|symbol" of every security.
QStringList securities()
{
    // Sorted by Sec ID, so securities appear in the order they were added.
    return TaxpayerWorld::column(doeFile(),
                                 QStringLiteral("SELECT [Port Name] || '|' || [Sec Symbol] FROM "
                                                "[Security] ORDER BY [Sec ID]"));
}

// The rows of the tables under a portfolio, and of the sell methods, which stay.
QString holdings()
{
    // One count per table, joined with blanks in the order listed. For example, "1 1 1 1 1 1 2" is
    // one row in each holding table and two sell methods. value(0) yields an empty string if a
    // query returns no row.
    QStringList counts;
    for (const char* table : { "Security", "Blocks", "Buy", "Sell", "Split", "Adjust", "Sell Method" }) {
        counts << TaxpayerWorld::column(doeFile(),
                                        QStringLiteral("SELECT count(*) FROM [%1]").arg(QLatin1String(table)))
                      .value(0);
    }
    return counts.join(QLatin1Char(' '));
}

QString inUseText(const QString& name)
{
    // The name is spliced in as given, so an empty name box that became one blank gives "The
    // Portfolio Name:   is already in use...".
    return QStringLiteral("The Portfolio Name: ") + name
        + QStringLiteral(" is already in use. Please enter a new Portfolio Name.");
}

// Taxpayer DOE01 open, without a portfolio.
struct Fixture : TaxpayerWorld
{
    // Every test depends on DOE01 being open, so a failed open stops the whole run with qFatal
    // instead of failing one row.
    Fixture()
    {
        addCentralRow(QStringLiteral("DOE01"), Taxpayer, QStringLiteral("Doe"), QStringLiteral("doe.mdb"));
        makeTaxpayerFile(QStringLiteral("doe.mdb"), QStringLiteral("DOE01"), Taxpayer);
        frmMain().SetOptionMark(QStringLiteral("mnuOpenOnlyPort"), false);
        if (!OpenClient(QStringLiteral("DOE01"))) {
            qFatal("DOE01 does not open");
        }
    }
};

// Growth holding ABC and Income holding XYZ, each with a block and a row of each kind.
void addGrowthAndIncome()
{
    // Two portfolios in doe.mdb, each with one security, sorted Growth then Income in the list.
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Growth"),
                                            QStringLiteral("ABC"));
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Income"),
                                            QStringLiteral("XYZ"));
}

} // namespace

class TestPortfolios : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void newModifyOpenCloseDelete();
    void workTextsGo_data();
    void workTextsGo();
    void rename_data();
    void rename();
    void nameInUse_data();
    void nameInUse();
    void emptyName();
    void focusedButtonActsOnEnter_data();
    void focusedButtonActsOnEnter();
    void verifyNewModPort_data();
    void verifyNewModPort();
    void openDeletedByOtherProgram_data();
    void openDeletedByOtherProgram();
    void deleteFromList_data();
    void deleteFromList();
    void emptyList();
    void listKeys();
    void hints_data();
    void hints();
    void layout_data();
    void layout();
};

void TestPortfolios::initTestCase()
{
    registerCoreForms();
    registerMainWindow();
}

void TestPortfolios::init()
{
    failOnQtWarnings();
}

// A portfolio's life from the menus and the tool bar, through the dialogs' controls, with the
// navigation state and the name panels after each step.
void TestPortfolios::newModifyOpenCloseDelete()
{
    Fixture f;
    // The fixture leaves the taxpayer open and no portfolio open.
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    const QString name = QStringLiteral("Growth & <i>Value</i>");
    QStringList seen;

    // The first pass records the title, the taxpayer panel, the focused box, both boxes (empty, so
    // "|"), and whether a helpContextID property exists ("0": it does not).
    f.script.expectModal(QStringLiteral("dlgNewModPort"), [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        // If the dialog cannot be activated, seen stays short and the comparison below fails.
        if (!activate(d)) {
            return 0;
        }
        seen << d->windowTitle() << control<QLabel>(d, "pnlClientName")->text() << focusedName()
             << edit(d, "txtPortName")->text() + QLatin1Char('|') + edit(d, "txt2ndLine")->text()
             << QString::number(d->property("helpContextID").isValid());
        QTest::keyClicks(edit(d, "txtPortName"), name);
        // Return in the name box moves the focus to txt2ndLine instead of accepting the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        seen << focusedName();
        // Three trailing blanks are typed; the file then holds "IRA " with one, and the Modify
        // dialog later shows "IRA" with none.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("IRA   "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return on the second line only moves the focus to OK, and the dialog is still visible,
        // so OK is clicked explicitly.
        seen << focusedName() << QString::number(d->isVisible());
        click(d, "btnOK");
        return 1;
    });
    trigger("NewPort");
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(seen,
             QStringList({ "New Portfolio", Taxpayer, "txtPortName", "|", "0", "txt2ndLine", "btnOK", "1" }));
    // The name with its ampersand and tags is stored verbatim, and the new portfolio belongs to
    // DOE01.
    QCOMPARE(portfolios(), QStringList { name + "|IRA |DOE01" });
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), Taxpayer);
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), name);
    QCOMPARE(TaxpayerWorld::helpBar(), QString());
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgNewModPort")));
    // A holding under the new name lets the rename below prove that its security follows the
    // portfolio.
    TaxpayerWorld::addHoldings(QStringLiteral("doe.mdb"), name, QStringLiteral("ABC"));

    seen.clear();
    // The title is read through the property, so this callback needs no cast to QDialog.
    f.script.expectModal(QStringLiteral("dlgNewModPort"), [&](QObject* d) {
        seen << d->property("windowTitle").toString() << control<QLabel>(d, "pnlClientName")->text()
             << edit(d, "txtPortName")->text() + QLatin1Char('|') + edit(d, "txt2ndLine")->text();
        edit(d, "txtPortName")->setText(QStringLiteral("Income"));
        click(d, "btnOK");
        return 1;
    });
    // Modify edits the portfolio left open by New.
    trigger("mnuPortfolioModify");
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(seen, QStringList({ "Modify Portfolio Info", Taxpayer, name + "|IRA" }));
    QCOMPARE(portfolios(), QStringList { "Income|IRA |DOE01" });
    QCOMPARE(securities(), QStringList { "Income|ABC" });
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), QStringLiteral("Income"));
    QCOMPARE(TaxpayerWorld::helpBar(), QString());

    trigger("mnuPortfolioClose");
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), QString());
    // After Close the current portfolio's info still reads Income, even though the panel is empty.
    QCOMPARE(frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")), QStringLiteral("Income"));

    seen.clear();
    f.script.expectModal(QStringLiteral("dlgOpenDelPort"), [&](QObject* o) {
        auto* d = qobject_cast<QWidget*>(o);
        if (!activate(d)) {
            return 0;
        }
        // In open mode only btnOpen is visible, and the dialog's help context is 116; delete mode
        // below shows only btnDelete, with 118.
        seen << d->windowTitle() << QString::number(control<QPushButton>(d, "btnOpen")->isVisible())
             << QString::number(control<QPushButton>(d, "btnDelete")->isVisible())
             << d->property("helpContextID").toString() << rows(d);
        // Return on the grid opens the only row and ends the dialog.
        QTest::keyClick(control<QTableView>(d, "SSdgPortfolios"), Qt::Key_Return);
        return 1;
    });
    trigger("OpenPort");
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(seen, QStringList({ "Open Portfolio", "1", "0", "116", "Income|IRA " }));
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), QStringLiteral("Income"));
    QCOMPARE(TaxpayerWorld::helpBar(), QString());
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgOpenDelPort")));

    seen.clear();
    f.script.expectModal(QStringLiteral("dlgOpenDelPort"), [&](QObject* o) {
        auto* d = qobject_cast<QWidget*>(o);
        seen << d->windowTitle() << QString::number(control<QPushButton>(d, "btnOpen")->isVisible())
             << QString::number(control<QPushButton>(d, "btnDelete")->isVisible())
             << d->property("helpContextID").toString();
        // The confirmation queued below answers Yes. The row goes, rows() adds nothing to seen,
        // and the dialog is still visible, so it has to be closed by hand.
        click(d, "btnDelete");
        seen << rows(d) << QString::number(d->isVisible());
        click(d, "btnClose");
        return 0;
    });
    // Although queued after the modal, this box appears while the modal is open, when Delete is
    // clicked.
    f.script.expectMsgBox(
        QStringLiteral("Delete Portfolio?"),
        QStringLiteral("You are about to delete Portfolio: Income. Deleting it will remove the "
                       "Portfolio and all the securities in it. Are you sure you want to do "
                       "this?"),
        vbYesNo + vbQuestion, vbYes);
    trigger("mnuPortfolioDelete");
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(seen, QStringList({ "Delete Portfolio", "0", "1", "118", "1" }));
    QCOMPARE(portfolios(), QStringList());
    // The holding tables are emptied with the portfolio, while the Sell Method row remains.
    QCOMPARE(holdings(), QStringLiteral("0 0 0 0 0 0 1"));
    QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), QString());
    QCOMPARE(TaxpayerWorld::panel("pnlClient"), Taxpayer);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgOpenDelPort")));
}

void TestPortfolios::workTextsGo_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused"); // the name typed is in use
    QTest::addColumn<QStringList>("after"); // the portfolios' names

    QTest::newRow("new") << "mnuPortfolioNew"
                         << "Adding new Portfolio" << false << QStringList { "Growth", "Income" };
    // With the name refused, only the portfolio added by the test is left.
    QTest::newRow("new, the name in use") << "mnuPortfolioNew"
                                          << "Adding new Portfolio" << true << QStringList { "Growth" };
    QTest::newRow("modify") << "mnuPortfolioModify"
                            << "Modifying Portfolio" << false << QStringList { "Income" };
    QTest::newRow("open") << "mnuPortfolioOpen"
                          << "Opening Portfolio" << false << QStringList { "Growth" };
    QTest::newRow("delete") << "mnuPortfolioDelete"
                            << "Deleting Portfolio" << false << QStringList();
}

// The text a portfolio's work shows in the help bar goes when the work ends, done or refused, and so
// do the hints of its dialog once the dialog has gone.
void TestPortfolios::workTextsGo()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    QFETCH(QStringList, after);

    Fixture f;
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Growth"),
                                            QStringLiteral("ABC"));
    // Modify needs an open portfolio to work on.
    if (item == QLatin1String("mnuPortfolioModify")) {
        QVERIFY(OpenPort(QStringLiteral("Growth")));
    }
    // The bar ends empty, so the spy collects every text shown along the way to find the work's
    // text among them.
    QSignalSpy spy(TaxpayerWorld::window()->findChild<QObject*>(QStringLiteral("pnlHelpBar")),
                   SIGNAL(textChanged(QString)));
    if (item == QLatin1String("mnuPortfolioOpen")) {
        f.script.expectModal(QStringLiteral("dlgOpenDelPort"), [&](QObject* d) {
            click(d, "btnOpen");
            return 1;
        });
    } else if (item == QLatin1String("mnuPortfolioDelete")) {
        f.script.expectModal(QStringLiteral("dlgOpenDelPort"), [&](QObject* d) {
            click(d, "btnDelete");
            click(d, "btnClose");
            return 0;
        });
        f.script.expectMsgBoxContaining(QStringLiteral("Delete Portfolio?"), QStringLiteral("Growth"),
                                        vbYesNo + vbQuestion, vbYes);
    } else {
        f.script.expectModal(QStringLiteral("dlgNewModPort"), [&](QObject* d) {
            // "growth" differs from Growth only in case and is still refused, since names are
            // compared regardless of case.
            edit(d, "txtPortName")->setText(refused ? QStringLiteral("growth") : QStringLiteral("Income"));
            click(d, "btnOK");
            return 1;
        });
        // When refused, the in-use box comes first and then the dialog again, which is cancelled.
        if (refused) {
            f.script.expectMsgBox(InUse, inUseText(QStringLiteral("growth")), vbOKOnly + vbInformation, vbOK);
            f.script.expectModal(QStringLiteral("dlgNewModPort"), [&](QObject* d) {
                click(d, "btnCancel");
                return 0;
            });
        }
    }
    trigger(qPrintable(item));

    QCOMPARE(f.script.mismatches(), QString());
    QStringList shown;
    for (const QList<QVariant>& signal : std::as_const(spy)) {
        shown << signal.value(0).toString();
    }
    // On failure, the message lists every text the bar showed, joined with '|'.
    QVERIFY2(shown.contains(text), qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(TaxpayerWorld::helpBar(), QString());
    QStringList names;
    // Only the name, the part before the first '|', is compared.
    for (const QString& row : portfolios()) {
        names << row.section(QLatin1Char('|'), 0, 0);
    }
    QCOMPARE(names, after);
}

void TestPortfolios::rename_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after"); // the securities' portfolios

    QTest::newRow("another name") << "Growth"
                                  << "Income" << QStringList { "Income|ABC", "Income|XYZ", "Other|ABC" };
    // A change of letter case alone is accepted, and the securities follow it.
    QTest::newRow("letter case only") << "growth"
                                      << "Growth" << QStringList { "Growth|ABC", "Growth|XYZ", "Other|ABC" };
    // Other|ABC stays unchanged in every row: a rename touches only the securities of its own
    // portfolio.
    QTest::newRow("the same name") << "Growth"
                                   << "Growth" << QStringList { "Growth|ABC", "Growth|XYZ", "Other|ABC" };
}

void TestPortfolios::rename()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);

    Fixture f;
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), stored, QStringLiteral("ABC"));
    // A second security in the same portfolio, so more than one row has to move with the rename.
    TaxpayerWorld::addHoldings(QStringLiteral("doe.mdb"), stored, QStringLiteral("XYZ"));
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Other"),
                                            QStringLiteral("ABC"));
    QVERIFY(OpenPort(stored));
    f.script.expectModal(QStringLiteral("dlgNewModPort"), [&](QObject* d) {
        edit(d, "txtPortName")->setText(typed);
        click(d, "btnOK");
        return 1;
    });
    trigger("mnuPortfolioModify");

    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(securities(), after);
    // A rename moves rows between names but neither adds nor deletes any.
    QCOMPARE(holdings(), QStringLiteral("3 3 3 3 3 3 2"));
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), typed);
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
}

void TestPortfolios::nameInUse_data()
{
    QTest::addColumn<QString>("mode"); // the menu item
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("state"); // afterwards, as before

    // Rows whose state equals PORTOPEN open Income first, so Modify edits Income, and "growth"
    // collides with Growth.
    QTest::newRow("new, same name") << "mnuPortfolioNew"
                                    << "Growth" << 2;
    QTest::newRow("new, other letter case") << "mnuPortfolioNew"
                                            << "GROWTH" << 2;
    QTest::newRow("renamed to another's name in other case") << "mnuPortfolioModify"
                                                             << "growth" << 3;
}

// A name in use is refused; the dialog comes back with what was typed, and Cancel writes nothing.
void TestPortfolios::nameInUse()
{
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(int, state);

    Fixture f;
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Growth"),
                                            QStringLiteral("ABC"));
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Income"),
                                            QStringLiteral("XYZ"));
    if (state == PORTOPEN) {
        QVERIFY(OpenPort(QStringLiteral("Income")));
    }
    const QStringList before = portfolios();
    QString shownAgain;
    f.script.expectModal(QStringLiteral("dlgNewModPort"), [&](QObject* d) {
        edit(d, "txtPortName")->setText(typed);
        edit(d, "txt2ndLine")->setText(QStringLiteral("note"));
        click(d, "btnOK");
        return 0;
    });
    f.script.expectMsgBox(InUse, inUseText(typed), vbOKOnly + vbInformation, vbOK);
    f.script.expectModal(QStringLiteral("dlgNewModPort"), [&](QObject* d) {
        // Read on the dialog's second showing, so both typed values must have been kept.
        shownAgain = edit(d, "txtPortName")->text() + QLatin1Char('|') + edit(d, "txt2ndLine")->text();
        click(d, "btnCancel");
        return 0;
    });
    trigger(qPrintable(mode));

    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(shownAgain, typed + QStringLiteral("|note"));
    // Nothing is written: neither the refused OK nor the Cancel after it.
    QCOMPARE(portfolios(), before);
    QCOMPARE(securities(), QStringList({ "Growth|ABC", "Income|XYZ" }));
    // State returns std::int16_t, and QCOMPARE needs both sides of the same type.
    QCOMPARE(State(STATE_QUERY), std::int16_t(state));
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), state == PORTOPEN ? QStringLiteral("Income") : QString());
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgNewModPort")));
}

// A name box left empty holds one blank once the focus has left it: the portfolio is saved under it,
// and a second one is refused.
void TestPortfolios::emptyName()
{
    Fixture f;
    // Two identical expectations, one for each trigger below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        f.script.expectModal(QStringLiteral("dlgNewModPort"), [](QObject* o) {
            auto* d = qobject_cast<QDialog*>(o);
            if (!activate(d)) {
                return 0;
            }
            // Tab takes the focus out of the empty name box, which then holds one blank and so
            // passes the check for a missing name.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            click(d, "btnOK");
            return 1;
        });
    }
    // Only the second attempt is refused, because the first one saved " ".
    f.script.expectMsgBox(InUse, inUseText(QStringLiteral(" ")), vbOKOnly + vbInformation, vbOK);
    f.script.expectModal(QStringLiteral("dlgNewModPort"), [](QObject* d) {
        click(d, "btnCancel");
        return 0;
    });
    trigger("mnuPortfolioNew");
    trigger("mnuPortfolioNew");

    QCOMPARE(f.script.mismatches(), QString());
    // Both the name and the second line are stored as a single blank.
    QCOMPARE(portfolios(), QStringList { " | |DOE01" });
    // The first new portfolio is open, and the refused second one did not change that.
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
}

void TestPortfolios::focusedButtonActsOnEnter_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("new, Return on OK")
        << "mnuPortfolioNew"
        << "btnOK" << int(Qt::Key_Return) << QStringList { "Growth| |DOE01", "Roth| |DOE01" };
    QTest::newRow("modify, keypad Enter on OK")
        << "mnuPortfolioModify"
        << "btnOK" << int(Qt::Key_Enter) << QStringList { "GrowthRoth| |DOE01" };
    QTest::newRow("new, Return on Cancel")
        << "mnuPortfolioNew"
        << "btnCancel" << int(Qt::Key_Return) << QStringList { "Growth| |DOE01" };
}

// Tab to a button and press Enter: the button acts, as Space would make it.
void TestPortfolios::focusedButtonActsOnEnter()
{
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QStringList, after);
    Fixture f;
    // Growth is created directly; the modify row's box starts with it, as its result GrowthRoth
    // shows.
    NewPort(QStringLiteral("Growth"), QString());
    QString focused;
    f.script.expectModal(QStringLiteral("dlgNewModPort"), [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        if (!activate(d)) {
            return 0;
        }
        edit(d, "txtPortName")->setFocus(Qt::TabFocusReason);
        // end(false) puts the cursor at the end without selecting, so Roth is appended instead of
        // replacing the text.
        edit(d, "txtPortName")->end(false);
        QTest::keyClicks(edit(d, "txtPortName"), QStringLiteral("Roth"));
        // From the name box, two tabs reach OK via txt2ndLine and three reach Cancel, matching the
        // tab order checked in layout.
        for (int tabs = button == QLatin1String("btnOK") ? 2 : 3; tabs > 0; --tabs) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        focused = focusedName();
        // Keypad Enter is sent with KeypadModifier, as it arrives from a real keypad.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The key alone must close the dialog; the test checks it is no longer loaded.
        return 0;
    });
    // The temporary from toLatin1() lives until the end of this statement, long enough for the
    // call.
    trigger(item.toLatin1().constData());
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(focused, button);
    QVERIFY(!Forms::IsLoaded(QStringLiteral("dlgNewModPort")));
    QCOMPARE(portfolios(), after);
}

void TestPortfolios::verifyNewModPort_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("passes");
    // An empty name is refused with the message below; a single blank passes.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("one blank") << " " << true;
    QTest::newRow("a name") << "Growth" << true;
}

void TestPortfolios::verifyNewModPort()
{
    QFETCH(QString, name);
    QFETCH(bool, passes);

    Fixture f;
    // VerifyNewModPort is called directly without showing the dialog; the caption picks the mode,
    // and both modes must behave alike.
    for (const QString& mode : { QStringLiteral("New Portfolio"), QStringLiteral("Modify Portfolio Info") }) {
        Forms::SetCaption(Forms::Load(QStringLiteral("dlgNewModPort")), mode);
        // The name is put in through Forms::SetCaption on the name box.
        Forms::SetCaption(Forms::Control(QStringLiteral("dlgNewModPort"), QStringLiteral("txtPortName")),
                          name);
        if (!passes) {
            f.script.expectMsgBox(
                QStringLiteral("Information Missing!"),
                QStringLiteral("A Portfolio Name must be provided to create a new Portfolio. "
                               "Please enter a Portfolio Name."),
                vbOKOnly + vbInformation, vbOK);
        }
        QCOMPARE(VerifyNewModPort(), passes);
        QCOMPARE(f.script.mismatches(), QString());
    }
}

void TestPortfolios::deleteFromList_data()
{
    QTest::addColumn<QString>("open"); // the portfolio open before, if any
    QTest::addColumn<int>("row"); // 0 Growth, 1 Income
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("listAfter");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("portfolioPanel");

    // vbNo leaves the list with both rows and the holdings at two of each.
    QTest::newRow("No changes nothing")
        << "Income" << 1 << vbNo << QStringList { "Growth| ", "Income| " } << 3 << "Income";
    QTest::newRow("another than the open one: the open one stays")
        << "Income" << 0 << vbYes << QStringList { "Income| " } << 3 << "Income";
    QTest::newRow("the open one: back to the taxpayer")
        << "Income" << 1 << vbYes << QStringList { "Growth| " } << 2 << "";
    QTest::newRow("none open") << "" << 1 << vbYes << QStringList { "Growth| " } << 2 << "";
}

void TestPortfolios::deleteFromList()
{
    QFETCH(QString, open);
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, listAfter);
    QFETCH(int, state);
    QFETCH(QString, portfolioPanel);

    Fixture f;
    addGrowthAndIncome();
    if (!open.isEmpty()) {
        QVERIFY(OpenPort(open));
    }
    const QString target = row == 0 ? QStringLiteral("Growth") : QStringLiteral("Income");
    QStringList shown;
    f.script.expectModal(QStringLiteral("dlgOpenDelPort"), [&](QObject* d) {
        auto* grid = control<QTableView>(d, "SSdgPortfolios");
        // Checks that the grid's model keeps consistent while a row is removed; it lives only for
        // this callback.
        const QAbstractItemModelTester tester(grid->model(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        // In delete mode a double-click on a row asks to delete that row.
        doubleClickRow(d, "SSdgPortfolios", row);
        shown = rows(d);
        click(d, "btnClose");
        return 0;
    });
    f.script.expectMsgBoxContaining(QStringLiteral("Delete Portfolio?"),
                                    QStringLiteral("You are about to delete Portfolio: ") + target
                                        + QLatin1Char('.'),
                                    vbYesNo + vbQuestion, answer);
    trigger("mnuPortfolioDelete");

    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(shown, listAfter);
    QCOMPARE(State(STATE_QUERY), std::int16_t(state));
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), portfolioPanel);
    // With Yes, one portfolio's holdings go and the other's stay, so one of each remains, while
    // both sell methods stay either way.
    QCOMPARE(holdings(), answer == vbYes ? QStringLiteral("1 1 1 1 1 1 2") : QStringLiteral("2 2 2 2 2 2 2"));
}

void TestPortfolios::openDeletedByOtherProgram_data()
{
    QTest::addColumn<QString>("open"); // the portfolio open before, if any
    QTest::newRow("none open") << "";
    QTest::newRow("Growth open") << "Growth";
}

// Another program deletes the portfolio chosen in the Open Portfolio list: the user is told, the
// portfolio open before stays so, and the list comes back read again without it.
void TestPortfolios::openDeletedByOtherProgram()
{
    QFETCH(QString, open);
    Fixture f;
    addGrowthAndIncome();
    if (!open.isEmpty()) {
        QVERIFY(OpenPort(open));
    }
    const std::int16_t state = State(STATE_QUERY);
    QStringList shown;
    f.script.expectModal(QStringLiteral("dlgOpenDelPort"), [&](QObject* d) {
        // Deletes Income in the file while the list still shows it. QCOMPARE cannot be used in a
        // lambda that returns int, hence CHECK_COMPARE.
        OtherProgram other(doeFile());
        CHECK_COMPARE(other.write([](Database& file) {
            file.Execute(
                SqlStatement(QStringLiteral("DELETE FROM [Portfolio] WHERE [Port Name] = 'Income'")));
        }),
                      0);
        // Row 1 is Income, since the list is sorted Growth then Income.
        clickRow(d, "SSdgPortfolios", 1);
        click(d, "btnOpen");
        return 0;
    });
    f.script.expectMsgBox(
        QLatin1String(REMOVED_BY_OTHER_PROGRAM),
        QStringLiteral("The portfolio Income was deleted by another program after this program "
                       "listed it, so it was not opened."),
        vbOKOnly + vbExclamation, vbOK);
    // After the warning the dialog shows again, with its list read anew.
    f.script.expectModal(QStringLiteral("dlgOpenDelPort"), [&](QObject* d) {
        shown = rows(d);
        click(d, "btnClose");
        return 0;
    });
    trigger("mnuPortfolioOpen");

    QCOMPARE(f.script.mismatches(), QString());
    // The vanished portfolio is reported but does not end the program.
    QCOMPARE(f.script.endProcessCalls(), 0);
    QCOMPARE(shown, QStringList { "Growth| " });
    // Whatever was open before, the state stays as it was.
    QCOMPARE(State(STATE_QUERY), state);
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), open);
}

// Without portfolios, Open and Delete say so and the list stays.
void TestPortfolios::emptyList()
{
    Fixture f;
    // Both cases run one after the other on the same fixture, each with its own expectations.
    const struct
    {
        const char* item;
        const char* button;
        QString title;
        QString text;
    } cases[] = {
        { "mnuPortfolioOpen", "btnOpen", QStringLiteral("Can't Open a Portfolio"),
          QStringLiteral("There are no Portfolios to Open. If you would like to create a Portfolio, click on "
                         "the Portfolio menu, and then the New Portfolio menu item.") },
        { "mnuPortfolioDelete", "btnDelete", QStringLiteral("Can't Delete a Portfolio"),
          QStringLiteral("Sorry, there are no Portfolios to Delete.") },
    };
    for (const auto& c : cases) {
        bool stayed = false;
        f.script.expectModal(QStringLiteral("dlgOpenDelPort"), [&](QObject* d) {
            click(d, c.button);
            // Read after the message box, so it shows that the dialog survives the refusal.
            stayed = qobject_cast<QWidget*>(d)->isVisible();
            click(d, "btnClose");
            return 0;
        });
        f.script.expectMsgBox(c.title, c.text, vbOKOnly + vbInformation, vbOK);
        trigger(c.item);
        QCOMPARE(f.script.mismatches(), QString());
        QVERIFY(stayed);
        QCOMPARE(State(STATE_QUERY), CLIENTOPEN);
    }
}

// Space opens the selected row; a letter typed into the grid does nothing.
void TestPortfolios::listKeys()
{
    Fixture f;
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Growth"),
                                            QStringLiteral("ABC"));
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Income"),
                                            QStringLiteral("XYZ"));
    bool openAfterLetter = false;
    f.script.expectModal(QStringLiteral("dlgOpenDelPort"), [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        auto* grid = control<QTableView>(d, "SSdgPortfolios");
        if (!activate(d)) {
            return 0;
        }
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_I);
        openAfterLetter = d->isVisible() && grid->currentIndex().row() == 0;
        QTest::keyClick(grid, Qt::Key_Down);
        // Down moves to Income, and Space opens it.
        QTest::keyClick(grid, Qt::Key_Space);
        return 1;
    });
    trigger("mnuPortfolioOpen");

    QCOMPARE(f.script.mismatches(), QString());
    QVERIFY(openAfterLetter);
    QCOMPARE(State(STATE_QUERY), PORTOPEN);
    QCOMPARE(TaxpayerWorld::panel("pnlPortfolio"), QStringLiteral("Income"));
}

void TestPortfolios::hints_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("event"); // "focus" or "move"
    QTest::addColumn<QString>("hint"); // null: the bar is left alone

    const QString record = QStringLiteral("dlgNewModPort");
    const QString list = QStringLiteral("dlgOpenDelPort");
    QTest::newRow("name") << record << "New Portfolio"
                          << "txtPortName"
                          << "focus"
                          << "Enter a name to identify this Portfolio by";
    QTest::newRow("line, mouse") << record << "New Portfolio"
                                 << "txt2ndLine"
                                 << "move"
                                 << "Enter any additional information about this Portfolio here";
    QTest::newRow("OK, new") << record << "New Portfolio"
                             << "btnOK"
                             << "focus"
                             << "Click here to create this Portfolio";
    QTest::newRow("OK, modify") << record << "Modify Portfolio Info"
                                << "btnOK"
                                << "move"
                                << "Click here to save these modifications";
    QTest::newRow("Cancel, new") << record << "New Portfolio"
                                 << "btnCancel"
                                 << "move"
                                 << "Click here to cancel creating this Portfolio";
    QTest::newRow("Cancel, modify") << record << "Modify Portfolio Info"
                                    << "btnCancel"
                                    << "focus"
                                    << "Click here to cancel these modifications";
    // A caption that names neither mode gives Cancel no hint, so the bar is left alone.
    QTest::newRow("Cancel in no mode") << record << "New or Modify Portfolio"
                                       << "btnCancel"
                                       << "focus" << QString();
    QTest::newRow("taxpayer panel, new") << record << "New Portfolio"
                                         << "pnlClientName"
                                         << "move"
                                         << "This is the Taxpayer File you are adding a Portfolio to";
    QTest::newRow("taxpayer panel, modify") << record << "Modify Portfolio Info"
                                            << "pnlClientName"
                                            << "move"
                                            << "This is the Taxpayer File the Portfolio is in";
    QTest::newRow("background clears") << record << "New Portfolio"
                                       << "pnlMain"
                                       << "move"
                                       << "";
    // Names the grid's viewport, where the mouse move is sent.
    QTest::newRow("grid, open") << list << "Open Portfolio"
                                << "SSdgPortfolios:viewport"
                                << "move"
                                << "Click on the Portfolio you want to open, then click on the Open button";
    QTest::newRow("grid, delete")
        << list << "Delete Portfolio"
        << "SSdgPortfolios"
        << "focus"
        << "Click on the Portfolio you want to delete, then click on the Delete button";
    QTest::newRow("grid, no mode") << list << "Open or Delete Portfolio"
                                   << "SSdgPortfolios"
                                   << "focus" << QString();
    QTest::newRow("Open") << list << "Open Portfolio"
                          << "btnOpen"
                          << "move"
                          << "Click here to Open the Portfolio that is selected above.";
    QTest::newRow("Delete") << list << "Delete Portfolio"
                            << "btnDelete"
                            << "focus"
                            << "Click here to Delete the Portfolio that is selected above.";
    QTest::newRow("Close") << list << "Delete Portfolio"
                           << "btnClose"
                           << "move"
                           << "Click here to close this form";
    QTest::newRow("list background clears") << list << "Open Portfolio"
                                            << "pnlMain"
                                            << "move"
                                            << "";
}

void TestPortfolios::hints()
{
    QFETCH(QString, dialog);
    QFETCH(QString, mode);
    QFETCH(QString, control);
    QFETCH(QString, event);
    QFETCH(QString, hint);

    Fixture f;
    QVERIFY(sendHintEvent(dialog, mode, control, event));
    // An empty but non-null hint expects the bar cleared; only a null one expects it to still read
    // "before".
    QCOMPARE(TaxpayerWorld::helpBar(), hint.isNull() ? QStringLiteral("before") : hint);
}

void TestPortfolios::layout_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("tabs");

    const QStringList record { "txtPortName", "txt2ndLine", "btnOK", "btnCancel" };
    QTest::newRow("New Portfolio") << "mnuPortfolioNew"
                                   << "dlgNewModPort" << record;
    QTest::newRow("Modify Portfolio Info") << "mnuPortfolioModify"
                                           << "dlgNewModPort" << record;
    QTest::newRow("Open Portfolio") << "mnuPortfolioOpen"
                                    << "dlgOpenDelPort"
                                    << QStringList { "SSdgPortfolios", "btnOpen", "btnClose" };
    QTest::newRow("Delete Portfolio")
        << "mnuPortfolioDelete"
        << "dlgOpenDelPort" << QStringList { "SSdgPortfolios", "btnDelete", "btnClose" };
}

void TestPortfolios::layout()
{
    QFETCH(QString, item);
    QFETCH(QString, dialog);
    QFETCH(QStringList, tabs);

    Fixture f;
    // A long name with an ampersand and tags tests the widths of the panels and the grid.
    const QString longName = QStringLiteral("Retirement & College <b>Savings</b> Account 2006");
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), longName, QStringLiteral("ABC"));
    TaxpayerWorld::addPortfolioWithHoldings(QStringLiteral("doe.mdb"), QStringLiteral("Growth"),
                                            QStringLiteral("XYZ"));
    // Open, so the Modify row has a portfolio to show.
    QVERIFY(OpenPort(longName));
    QStringList problems;
    QStringList order;
    int actionLeft = -1;
    f.script.expectModal(dialog, [&](QObject* o) {
        auto* d = qobject_cast<QDialog*>(o);
        if (!activate(d)) {
            return 0;
        }
        problems = layoutProblems(d);
        order = tabOrder(d, QApplication::focusWidget());
        // Only one of the two buttons is visible in each mode; its left edge goes into actionLeft.
        for (const char* button : { "btnOpen", "btnDelete" }) {
            auto* b = d->findChild<QPushButton*>(QLatin1String(button));
            if (b && b->isVisibleTo(d)) {
                actionLeft = b->x();
            }
        }
        // The shot is named by the dialog and the first word of its title, such as
        // dlgOpenDelPort-Open.
        saveShot(d, dialog + QLatin1Char('-') + d->windowTitle().section(QLatin1Char(' '), 0, 0));
        // Rejecting closes the dialog without any button acting, so nothing is written.
        d->reject();
        return 0;
    });
    trigger(qPrintable(item));

    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(problems, QStringList());
    QCOMPARE(order, tabs);
    if (dialog == QLatin1String("dlgOpenDelPort")) {
        // Delete stands where Open stands in the other mode.
        static int openLeft = -1;
        if (item == QLatin1String("mnuPortfolioOpen")) {
            openLeft = actionLeft;
        } else {
            QVERIFY(openLeft > 0);
            QCOMPARE(actionLeft, openLeft);
        }
    }
}

QTEST_MAIN(TestPortfolios)
#include "test_portfolios.moc"
