#include "taxpayerfixture.h"

#include "core/lq1.h"
#include "core/mainwindow.h"
#include "core/state.h"
#include "mainwin/frmmain.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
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
    Recordset rs = gdbCentral.OpenRecordset(QStringLiteral("Clients"), dbOpenTable);
    rs.AddNew();
    rs[QStringLiteral("Client Name")] = name;
    rs[QStringLiteral("Sort Name")] = sortName;
    rs[QStringLiteral("Client Code")] = code;
    rs[QStringLiteral("File Name")] = fileName;
    rs.Update();
}

void TaxpayerWorld::makeTaxpayerFile(const QString& fileName, const QString& code, const QString& name,
                                     const QString& sortName)
{
    const QString path = taxpayerFile(fileName);
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), path);
    if (code.isEmpty()) {
        return;
    }
    Workspace ws(QStringLiteral("Setup"));
    Database db = ws.OpenDatabase(path);
    Recordset rs = db.OpenRecordset(QStringLiteral("Client"), dbOpenTable);
    rs.AddNew();
    rs[QStringLiteral("Client Name")] = name;
    rs[QStringLiteral("Sort Name")] = sortName.isEmpty() ? name : sortName;
    rs[QStringLiteral("Client Code")] = code;
    rs[QStringLiteral("2nd Line")] = QStringLiteral("line ");
    rs[QStringLiteral("Year End")] = QDate(2005, 12, 31);
    rs.Update();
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
    return QDir(gsTaxpayerPath).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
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
