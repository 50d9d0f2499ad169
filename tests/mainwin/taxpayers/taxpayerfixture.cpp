/*
 * Builds a throwaway program world for taxpayer tests and offers helpers that set up taxpayer data
 * and read it back. Construction runs in member order: the program folder, the window globals, the
 * scripted seam and then a main window, after which the body opens the central file. Setup helpers
 * write central rows and taxpayer files, each through a connection of its own. Readers such as
 * centralRows and column query files the same way, so they do not go through the program's open
 * databases. The window helpers read text from the main window that frmMain() returns.
 */
#include "taxpayerfixture.h"

#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/frmmain.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "support/holdings.h"
#include "support/programfiles.h"
#include "support/taxpayerfiles.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWidget>

std::unique_ptr<FrmMain> makeMainWindow()
{
    // The caller owns the window, and setMainWindow only gets its raw pointer, so the returned
    // pointer must outlive every use of frmMain() that reaches this window.
    auto window = std::make_unique<FrmMain>();
    setMainWindow(window.get());
    return window;
}

// Members are built in declaration order, so the folder, the globals and the installed script
// exist before the main window does; the body then fills the folder, makes the file-utility
// component, opens the central file and puts the shell in CLIENTCLOSED.
TaxpayerWorld::TaxpayerWorld()
    : mainWindow(makeMainWindow())
{
    ProgramFiles::setUp(folder);
    goFileUtil = std::make_unique<FileUtilComponent>();
    ProgramFiles::openCentral();
    State(CLIENTCLOSED);
}

TaxpayerWorld::~TaxpayerWorld()
{
    // The window lets go of the taxpayer file before the files close.
    Forms::UnloadAll();
    // Puts the state back to closed; after this the members are destroyed in reverse order: the
    // window, the seam, the script, the globals, then the folder.
    State(CLIENTCLOSED);
}

void TaxpayerWorld::addCentralRow(const QString& code, const QString& name, const QString& sortName,
                                  const QString& fileName)
{
    TaxpayerFiles::addCentralRow(code, name, sortName, fileName);
}

void TaxpayerWorld::makeTaxpayerFile(const QString& fileName, const QString& code, const QString& name,
                                     const QString& sortName)
{
    const QString path = ProgramFiles::makeTaxpayer(fileName);
    // An empty code stops after the template copy, so the file keeps an empty Client table.
    if (code.isEmpty()) {
        return;
    }
    // An empty sort name falls back to the name: makeTaxpayerFile("roe.mdb", "ROE02", "Ann Roe")
    // writes the sort name "Ann Roe".
    TaxpayerFiles::addClientRow(path, code, name, sortName.isEmpty() ? name : sortName, QDate(2005, 12, 31));
}

void TaxpayerWorld::addTaxpayer(const QString& code, const QString& name, const QString& fileName)
{
    addCentralRow(code, name, name, fileName);
    makeTaxpayerFile(fileName, code, name);
}

void TaxpayerWorld::addPortfolioWithHoldings(const QString& fileName, const QString& portName,
                                             const QString& symbol)
{
    // The workspace and database are locals, so this connection lasts only as long as the call.
    Workspace ws(QStringLiteral("Setup"));
    Database db = ws.OpenDatabase(taxpayerFile(fileName));
    Holdings::addPortfolio(db, portName, QStringLiteral("X"));
    Holdings::addSecurityWithEveryKind(db, portName, symbol);
}

void TaxpayerWorld::addHoldings(const QString& fileName, const QString& portName, const QString& symbol)
{
    Workspace ws(QStringLiteral("Setup"));
    Database db = ws.OpenDatabase(taxpayerFile(fileName));
    Holdings::addSecurityWithEveryKind(db, portName, symbol);
}

QStringList TaxpayerWorld::centralRows()
{
    // The statement joins the four columns with '|' itself, so column() only has to read field 0;
    // rows come back ordered by code.
    return column(
        gsCentralFile,
        QStringLiteral("SELECT [Client Code] || '|' || [Client Name] || '|' || [Sort Name] || '|' || "
                       "[File Name] FROM [Clients] ORDER BY [Client Code]"));
}

QStringList TaxpayerWorld::taxpayerFolder()
{
    return TaxpayerFiles::folderFiles();
}

QStringList TaxpayerWorld::column(const QString& path, const QString& sql)
{
    // Each call opens its own workspace and walks the snapshot to its end, taking field 0 of each
    // row as toStringOrEmpty gives it.
    Workspace ws(QStringLiteral("Inspect"));
    Database db = ws.OpenDatabase(path, false, true);
    Recordset rs = db.OpenRecordset(SqlStatement(sql), dbOpenSnapshot);
    QStringList values;
    for (; !rs.Eof(); rs.MoveNext()) {
        values << rs.Fields(0).toStringOrEmpty();
    }
    return values;
}

QString TaxpayerWorld::taxpayerFile(const QString& fileName)
{
    // No separator is added: fileName is appended to gsTaxpayerPath as it stands.
    return gsTaxpayerPath + fileName;
}

QWidget* TaxpayerWorld::window()
{
    return dynamic_cast<FrmMain*>(&frmMain());
}

QString TaxpayerWorld::panel(const char* name)
{
    // The named child must exist; the reader takes its "text" property as a string.
    return window()->findChild<QObject*>(QLatin1String(name))->property("text").toString();
}

QString TaxpayerWorld::helpBar()
{
    return window()->findChild<QObject*>(QStringLiteral("pnlHelpBar"))->property("text").toString();
}

bool sendHintEvent(const QString& dialog, const QString& mode, const QString& control, const QString& event)
{
    // The form is loaded by name and captioned with the mode before it is shown.
    auto* d = qobject_cast<QWidget*>(Forms::Load(dialog));
    Forms::SetCaption(d, mode);
    d->show();
    if (!QTest::qWaitForWindowExposed(d)) {
        return false;
    }
    // For "name:viewport" the part before ':' names the control, and the suffix then swaps in the
    // scroll area's viewport, where a grid's rows get mouse moves.
    QWidget* target = d->findChild<QWidget*>(control.section(QLatin1Char(':'), 0, 0));
    if (control.endsWith(QLatin1String(":viewport"))) {
        target = qobject_cast<QAbstractScrollArea*>(target)->viewport();
    }
    // Writing a known text first lets the caller tell whether the hint event changed the help bar.
    frmMain().SetHelpBar(QStringLiteral("before"));
    if (event == QLatin1String("move")) {
        // The move lands two pixels inside the target's top-left corner, and its global position
        // is mapped from that point.
        const QPoint at(2, 2);
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    } else {
        // Any event other than "move" is sent as a focus-in with a tab reason.
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(target, &focus);
    }
    return true;
}
