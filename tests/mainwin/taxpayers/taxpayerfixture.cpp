#include "taxpayerfixture.h"

#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/frmmain.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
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
    auto window = std::make_unique<FrmMain>();
    setMainWindow(window.get());
    return window;
}

TaxpayerWorld::TaxpayerWorld()
    : mainWindow(makeMainWindow())
{
    App::setPathForTesting(folder.path());
    gwsMain = std::make_unique<Workspace>();
    goFileUtil = std::make_unique<FileUtilComponent>();
    gsTaxpayerPath = folder.clientFolder() + QLatin1Char('/');
    gsSSFPath = folder.centralFolder() + QLatin1Char('/');
    gsCentralFile = gsSSFPath + QStringLiteral("CENTRAL.MDB");
    gbUpdateAll = false;
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), gsCentralFile);
    gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
    State(CLIENTCLOSED);
}

TaxpayerWorld::~TaxpayerWorld()
{
    Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    gdbClient.Close();
    gdbClient = Database();
    State(CLIENTCLOSED);
    gdbCentral.Close();
    gdbCentral = Database();
    gwsMain.reset();
    goFileUtil.reset();
    mainWindow.reset();
    App::setPathForTesting(QString());
}

void TaxpayerWorld::addCentralRow(const QString& code, const QString& name, const QString& sortName,
                                  const QString& fileName)
{
    TaxpayerFiles::addCentralRow(code, name, sortName, fileName);
}

void TaxpayerWorld::makeTaxpayerFile(const QString& fileName, const QString& code, const QString& name,
                                     const QString& sortName)
{
    const QString path = taxpayerFile(fileName);
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), path);
    if (code.isEmpty()) {
        return;
    }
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
    Workspace ws(QStringLiteral("Setup"));
    Database db = ws.OpenDatabase(taxpayerFile(fileName));
    const auto run = [&db](const QString& sql, QList<QPair<QString, Value>> values) {
        db.Execute(SqlStatement(sql, std::move(values)));
    };
    run(QStringLiteral(
            "INSERT INTO [Portfolio] ([Port Name], [2nd Line], [Client Code]) VALUES (:p, ' ', 'X')"),
        { { QStringLiteral("p"), portName } });
    db.Close();
    addHoldings(fileName, portName, symbol);
}

void TaxpayerWorld::addHoldings(const QString& fileName, const QString& portName, const QString& symbol)
{
    Workspace ws(QStringLiteral("Setup"));
    Database db = ws.OpenDatabase(taxpayerFile(fileName));
    const auto run = [&db](const QString& sql, QList<QPair<QString, Value>> values) {
        db.Execute(SqlStatement(sql, std::move(values)));
    };
    run(QStringLiteral("INSERT OR IGNORE INTO [Sell Method] ([Sec Symbol], [Sell Method]) VALUES (:s, 1)"),
        { { QStringLiteral("s"), symbol } });
    run(QStringLiteral("INSERT INTO [Security] ([Sec Symbol], [Port Name], [2nd Line]) VALUES (:s, :p, ' ')"),
        { { QStringLiteral("s"), symbol }, { QStringLiteral("p"), portName } });
    run(QStringLiteral("INSERT INTO [Blocks] ([Sec ID], [Block ID], [Date]) SELECT max([Sec ID]), "
                       "'01/02/2004-1', '2004-01-02' FROM [Security]"),
        {});
    const QString block = QStringLiteral("(SELECT max([Block No]) FROM [Blocks])");
    run(QStringLiteral("INSERT INTO [Buy] ([Block No], [Date], [Type], [Cost], [Shares], [Fee], [Notes], "
                       "[Prec Sort]) VALUES (%1, '2004-01-02', 10, 10000000, 100, 0, '', 1)")
            .arg(block),
        {});
    run(QStringLiteral("INSERT INTO [Sell] ([Block No], [Date], [Sale Price], [Fee], [Shares], [Notes], "
                       "[Prec Sort]) VALUES (%1, '2005-01-02', 500000, 0, 10, '', 3)")
            .arg(block),
        {});
    run(QStringLiteral("INSERT INTO [Split] ([Block No], [Date], [Type], [Pre Ratio], [Post Ratio], "
                       "[Shares], [Notes], [Prec Sort]) VALUES (%1, '2005-02-02', 11, 1, 2, 90, '', 4)")
            .arg(block),
        {});
    run(QStringLiteral("INSERT INTO [Adjust] ([Block No], [Date], [Shares], [Cost], [Notes], [Prec Sort]) "
                       "VALUES (%1, '2005-03-02', 0, 10000, '', 6)")
            .arg(block),
        {});
}

QStringList TaxpayerWorld::centralRows()
{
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
    return gsTaxpayerPath + fileName;
}

QWidget* TaxpayerWorld::window()
{
    return dynamic_cast<FrmMain*>(&frmMain());
}

QString TaxpayerWorld::panel(const char* name)
{
    return window()->findChild<QObject*>(QLatin1String(name))->property("text").toString();
}

QString TaxpayerWorld::helpBar()
{
    return window()->findChild<QObject*>(QStringLiteral("pnlHelpBar"))->property("text").toString();
}

bool activate(QWidget* dialog)
{
    dialog->activateWindow();
    return QTest::qWaitForWindowActive(dialog);
}

QString focusedName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

void doubleClickRow(QTableView* grid, int row)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void trigger(const char* item)
{
    TaxpayerWorld::window()->findChild<QAction*>(QLatin1String(item))->trigger();
}

void click(QObject* dialog, const char* name)
{
    QTest::mouseClick(control<QPushButton>(dialog, name), Qt::LeftButton);
}

QLineEdit* edit(QObject* dialog, const char* name)
{
    return control<QLineEdit>(dialog, name);
}

QStringList rows(QObject* dialog, const char* grid)
{
    const QAbstractItemModel* model = control<QTableView>(dialog, grid)->model();
    QStringList lines;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            cells << model->index(r, c).data().toString();
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

QStringList tabOrder(QWidget* dialog, QWidget* first)
{
    QStringList names { first->objectName() };
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog) && w->isEnabled()
            && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
            names << w->objectName();
        }
    }
    return names;
}

void saveShot(QWidget* dialog, const QString& name)
{
    const QString shots = qEnvironmentVariable("QUILLON_SCREENSHOTS");
    if (!shots.isEmpty()) {
        dialog->grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

bool sendHintEvent(const QString& dialog, const QString& mode, const QString& control, const QString& event)
{
    auto* d = qobject_cast<QWidget*>(Forms::Load(dialog));
    Forms::SetCaption(d, mode);
    d->show();
    if (!QTest::qWaitForWindowExposed(d)) {
        return false;
    }
    QWidget* target = d->findChild<QWidget*>(control.section(QLatin1Char(':'), 0, 0));
    if (control.endsWith(QLatin1String(":viewport"))) {
        target = qobject_cast<QAbstractScrollArea*>(target)->viewport();
    }
    frmMain().SetHelpBar(QStringLiteral("before"));
    if (event == QLatin1String("move")) {
        const QPoint at(2, 2);
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    } else {
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(target, &focus);
    }
    return true;
}
