#include "secfixture.h"

#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/frmmain.h"
#include "mainwin/securityforms.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "support/fakemainwindow.h"

#include <QApplication>
#include <QTest>

namespace {

const QString TaxpayerFile = QStringLiteral("SMIT0101.mdb");

void execute(Database& db, const QString& sql, QList<QPair<QString, Value>> values)
{
    db.Execute(SqlStatement(sql, std::move(values)));
}

std::int32_t lastID(Database& db)
{
    Recordset rs
        = db.OpenRecordset(SqlStatement(QStringLiteral("SELECT last_insert_rowid() AS id")), dbOpenSnapshot);
    return rs.Fields(QStringLiteral("id")).toLong();
}

} // namespace

SecWorld::SecWorld(Window window)
{
    App::setPathForTesting(folder.path());
    registerSecurityForms();
    gwsMain = std::make_unique<Workspace>();
    gsTaxpayerPath = folder.clientFolder() + QLatin1Char('/');
    gsSSFPath = folder.centralFolder() + QLatin1Char('/');
    gsCentralFile = gsSSFPath + QStringLiteral("CENTRAL.MDB");
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), gsCentralFile);
    gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), gsTaxpayerPath + TaxpayerFile);
    gdbClient = gwsMain->OpenDatabase(gsTaxpayerPath + TaxpayerFile);
    execute(gdbClient,
            QStringLiteral("INSERT INTO [Client] ([Client Name], [Sort Name], [Client Code], [2nd Line]) "
                           "VALUES ('John Smith', 'Smith, John', 'SMITH', ' ')"),
            {});
    for (const char* port : { "Growth", "Income" }) {
        execute(gdbClient,
                QStringLiteral("INSERT INTO [Portfolio] ([Port Name], [2nd Line], [Client Code]) "
                               "VALUES (:p, ' ', 'SMITH')"),
                { { QStringLiteral("p"), Value(QLatin1String(port)) } });
    }
    if (window == Window::Real) {
        m_frmMain = std::make_unique<FrmMain>();
        setMainWindow(m_frmMain.get());
    } else {
        m_standIn = std::make_unique<FakeMainWindow>();
    }
    State(CLIENTCLOSED);
}

SecWorld::~SecWorld()
{
    Forms::UnloadAll();
    m_frmMain.reset();
    m_standIn.reset();
    gdbClient.Close();
    gdbClient = Database();
    gdbCentral.Close();
    gdbCentral = Database();
    gwsMain.reset();
    App::setPathForTesting(QString());
}

void SecWorld::addCentral(const QString& symbol, const QString& name, const QString& cusip)
{
    execute(
        gdbCentral,
        QStringLiteral("INSERT INTO [Securities] ([Sec Symbol], [Sec Name], [Cusip]) VALUES (:s, :n, :c)"),
        { { QStringLiteral("s"), Value(symbol) },
          { QStringLiteral("n"), Value(name) },
          { QStringLiteral("c"), Value(cusip) } });
}

std::int32_t SecWorld::addSecurity(const QString& portName, const QString& symbol, const Value& line,
                                   const Value& sellMethod)
{
    execute(
        gdbClient,
        QStringLiteral("INSERT INTO [Security] ([Sec Symbol], [Port Name], [2nd Line]) VALUES (:s, :p, :l)"),
        { { QStringLiteral("s"), Value(symbol) },
          { QStringLiteral("p"), Value(portName) },
          { QStringLiteral("l"), line } });
    const std::int32_t id = lastID(gdbClient);
    execute(
        gdbClient,
        QStringLiteral("INSERT OR IGNORE INTO [Sell Method] ([Sec Symbol], [Sell Method]) VALUES (:s, :m)"),
        { { QStringLiteral("s"), Value(symbol) }, { QStringLiteral("m"), sellMethod } });
    return id;
}

std::int32_t SecWorld::addBlock(std::int32_t secID, const QDate& date, int number)
{
    execute(gdbClient,
            QStringLiteral("INSERT INTO [Blocks] ([Sec ID], [Block ID], [Date]) VALUES (:s, :b, :d)"),
            { { QStringLiteral("s"), Value(secID) },
              { QStringLiteral("b"), Value(formatUsDate(date) + QLatin1Char('-') + QString::number(number)) },
              { QStringLiteral("d"), Value(date) } });
    return lastID(gdbClient);
}

void SecWorld::addBuy(std::int32_t blockNo, const QDate& date, int type, double cost, double shares,
                      double fee, const QString& notes)
{
    execute(gdbClient,
            QStringLiteral("INSERT INTO [Buy] ([Block No], [Date], [Type], [Cost], [Shares], [Fee], [Notes], "
                           "[Prec Sort]) VALUES (:b, :d, :t, :c, :s, :f, :n, :p)"),
            { { QStringLiteral("b"), Value(blockNo) },
              { QStringLiteral("d"), Value(date) },
              { QStringLiteral("t"), Value(type) },
              { QStringLiteral("c"), Value(CCur(cost)) },
              { QStringLiteral("s"), Value(shares) },
              { QStringLiteral("f"), Value(CCur(fee)) },
              { QStringLiteral("n"), Value(notes) },
              { QStringLiteral("p"), Value(type == 10 ? 10 : 20) } });
}

void SecWorld::addSell(std::int32_t blockNo, const QDate& date, double price, double shares, double fee,
                       const QString& notes)
{
    execute(gdbClient,
            QStringLiteral("INSERT INTO [Sell] ([Block No], [Date], [Sale Price], [Shares], [Fee], [Notes], "
                           "[Prec Sort]) VALUES (:b, :d, :c, :s, :f, :n, 40)"),
            { { QStringLiteral("b"), Value(blockNo) },
              { QStringLiteral("d"), Value(date) },
              { QStringLiteral("c"), Value(CCur(price)) },
              { QStringLiteral("s"), Value(shares) },
              { QStringLiteral("f"), Value(CCur(fee)) },
              { QStringLiteral("n"), Value(notes) } });
}

void SecWorld::addSplit(std::int32_t blockNo, const QDate& date, int type, double pre, double post,
                        double shares, const QString& notes)
{
    execute(gdbClient,
            QStringLiteral(
                "INSERT INTO [Split] ([Block No], [Date], [Type], [Pre Ratio], [Post Ratio], [Shares], "
                "[Notes], [Prec Sort]) VALUES (:b, :d, :t, :r, :o, :s, :n, :p)"),
            { { QStringLiteral("b"), Value(blockNo) },
              { QStringLiteral("d"), Value(date) },
              { QStringLiteral("t"), Value(type) },
              { QStringLiteral("r"), Value(pre) },
              { QStringLiteral("o"), Value(post) },
              { QStringLiteral("s"), Value(shares) },
              { QStringLiteral("n"), Value(notes) },
              { QStringLiteral("p"), Value(type == 11 ? 60 : 50) } });
}

void SecWorld::addAdjust(std::int32_t blockNo, const QDate& date, double cost, double shares,
                         const QString& notes)
{
    execute(
        gdbClient,
        QStringLiteral("INSERT INTO [Adjust] ([Block No], [Date], [Cost], [Shares], [Notes], [Prec Sort]) "
                       "VALUES (:b, :d, :c, :s, :n, 30)"),
        { { QStringLiteral("b"), Value(blockNo) },
          { QStringLiteral("d"), Value(date) },
          { QStringLiteral("c"), Value(CCur(cost)) },
          { QStringLiteral("s"), Value(shares) },
          { QStringLiteral("n"), Value(notes) } });
}

void SecWorld::openPortfolio(const QString& portName)
{
    frmMain().UpdateCurrClient(TaxpayerFile, QStringLiteral("SMITH"));
    State(CLIENTOPEN);
    frmMain().UpdateCurrPort(portName);
    State(PORTOPEN);
}

QStringList SecWorld::centralRows()
{
    return column(QStringLiteral("SELECT [Sec Symbol] || '|' || ifnull([Sec Name], '<Null>') || '|' || "
                                 "ifnull([Cusip], '<Null>') FROM [Securities] ORDER BY [Sec Symbol]"),
                  true);
}

QStringList SecWorld::column(const QString& sql, bool central)
{
    QStringList values;
    Recordset rs = (central ? gdbCentral : gdbClient).OpenRecordset(SqlStatement(sql), dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const Value v = rs.Fields(0);
        values << (v.isNull() ? QStringLiteral("<Null>") : v.toString());
    }
    return values;
}

QWidget* SecWorld::windowWidget() const
{
    if (!m_frmMain) {
        qFatal("no real main window in this test");
    }
    return m_frmMain.get();
}

QString SecWorld::helpBar() const
{
    return find<QObject>("pnlHelpBar")->property("text").toString();
}

bool activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}
