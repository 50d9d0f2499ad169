#include "basisworld.h"

#include "core/datafiles/filenames.h"
#include "core/shell/lq1.h"
#include "mainwin/seclist.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "reports/rpt_basd.h"

namespace {

const QString TaxpayerFile = QStringLiteral("SMIT0101.mdb");

void execute(Database& db, const QString& sql, QList<QPair<QString, Value>> values)
{
    db.Execute(SqlStatement(sql, std::move(values)));
}

std::int32_t lastID()
{
    Recordset rs
        = gdbClient.OpenRecordset(SqlStatement(QStringLiteral("SELECT last_insert_rowid()")), dbOpenSnapshot);
    return rs.Fields(0).toLong();
}

Value money(const char* text)
{
    return Value(*Currency::fromString(QString::fromLatin1(text)));
}

QString shown(const Value& v)
{
    if (v.isNull()) {
        return QStringLiteral("<Null>");
    }
    return v.toString();
}

} // namespace

int RecordingInteraction::msgBox(const QString& prompt, int style, const QString& title)
{
    levels << (gwsMain ? gwsMain->transactionLevel() : 0);
    return ScriptedInteraction::msgBox(prompt, style, title);
}

BasisWorld::BasisWorld()
{
    App::setPathForTesting(folder.path());
    gwsMain = std::make_unique<Workspace>();
    gsTaxpayerPath = folder.clientFolder() + QLatin1Char('/');
    gsSSFPath = folder.centralFolder() + QLatin1Char('/');
    gsCentralFile = gsSSFPath + QStringLiteral("CENTRAL.MDB");
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), gsCentralFile);
    gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
    execute(gdbCentral, QStringLiteral("UPDATE [Usage] SET [Usage Count] = 7"), {});
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"), gsTaxpayerPath + TaxpayerFile);
    gdbClient = gwsMain->OpenDatabase(gsTaxpayerPath + TaxpayerFile);
    execute(gdbClient,
            QStringLiteral("INSERT INTO [Client] ([Client Name], [Sort Name], [Client Code], [2nd Line]) "
                           "VALUES ('John Smith', 'Smith, John', 'SMITH', 'IRA ')"),
            {});
    gsReportFile = folder.file(QStringLiteral("~LQ0101.MDB"));
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"), gsReportFile);
    rows = std::make_unique<Transaction>(*gwsMain);

    window.client.insert(QStringLiteral("[Client Name]"), QStringLiteral("John Smith"));
    window.client.insert(QStringLiteral("[Client Code]"), QStringLiteral("SMITH"));
    window.client.insert(QStringLiteral("[2nd Line]"), QStringLiteral("IRA "));

    SetSellMethodPrompt([this](std::int16_t iDefault, const QString& sMessage, const QString& sOptionText,
                               std::int16_t& iOptionValue) {
        prompts << QStringLiteral("%1|%2|%3").arg(iDefault).arg(sMessage, sOptionText);
        promptLevels << gwsMain->transactionLevel();
        if (answers.empty()) {
            iOptionValue = 0;
            return std::int16_t(255);
        }
        const Answer a = answers.front();
        answers.pop_front();
        iOptionValue = a.tick ? 1 : 0;
        return a.method;
    });
}

BasisWorld::~BasisWorld()
{
    rows.reset();
    closeReader();
    SetSellMethodPrompt({});
    gsCurrSecSymbol.clear();
    gdbClient.Close();
    gdbClient = Database();
    gdbCentral.Close();
    gdbCentral = Database();
    gwsMain.reset();
    App::setPathForTesting(QString());
}

void BasisWorld::addCentral(const QString& symbol, const QString& name)
{
    execute(gdbCentral,
            QStringLiteral(
                "INSERT INTO [Securities] ([Sec Symbol], [Sec Name], [Cusip]) VALUES (:s, :n, 'NO CUSIP')"),
            { { QStringLiteral("s"), symbol }, { QStringLiteral("n"), name } });
}

void BasisWorld::addPortfolio(const QString& name)
{
    execute(gdbClient,
            QStringLiteral(
                "INSERT INTO [Portfolio] ([Port Name], [2nd Line], [Client Code]) VALUES (:p, ' ', 'SMITH')"),
            { { QStringLiteral("p"), name } });
}

std::int32_t BasisWorld::addSecurity(const QString& portName, const QString& symbol, int method)
{
    execute(
        gdbClient,
        QStringLiteral("INSERT INTO [Security] ([Sec Symbol], [Port Name], [2nd Line]) VALUES (:s, :p, ' ')"),
        { { QStringLiteral("s"), symbol }, { QStringLiteral("p"), portName } });
    const std::int32_t id = lastID();
    execute(
        gdbClient,
        QStringLiteral("INSERT OR IGNORE INTO [Sell Method] ([Sec Symbol], [Sell Method]) VALUES (:s, :m)"),
        { { QStringLiteral("s"), symbol }, { QStringLiteral("m"), method } });
    return id;
}

std::int32_t BasisWorld::buy(std::int32_t secID, const QDate& date, const char* cost, double shares,
                             const char* fee, int type)
{
    Recordset same = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT count(*) FROM [Blocks] WHERE [Sec ID] = :s AND [Date] = :d"),
                     { { QStringLiteral("s"), secID }, { QStringLiteral("d"), date } }),
        dbOpenSnapshot);
    const QString label
        = formatUsDate(date) + QLatin1Char('-') + QString::number(same.Fields(0).toLong() + 1);
    execute(
        gdbClient, QStringLiteral("INSERT INTO [Blocks] ([Sec ID], [Block ID], [Date]) VALUES (:s, :b, :d)"),
        { { QStringLiteral("s"), secID }, { QStringLiteral("b"), label }, { QStringLiteral("d"), date } });
    const std::int32_t block = lastID();
    execute(gdbClient,
            QStringLiteral("INSERT INTO [Buy] ([Block No], [Date], [Type], [Cost], [Shares], [Fee], [Notes], "
                           "[Prec Sort]) VALUES (:b, :d, :t, :c, :s, :f, '', :p)"),
            { { QStringLiteral("b"), block },
              { QStringLiteral("d"), date },
              { QStringLiteral("t"), type },
              { QStringLiteral("c"), money(cost) },
              { QStringLiteral("s"), shares },
              { QStringLiteral("f"), money(fee) },
              { QStringLiteral("p"), type == 10 ? 10 : 20 } });
    return block;
}

void BasisWorld::sell(std::int32_t blockNo, const QDate& date, double shares, const char* price,
                      const char* fee)
{
    execute(gdbClient,
            QStringLiteral("INSERT INTO [Sell] ([Block No], [Date], [Sale Price], [Fee], [Shares], [Notes], "
                           "[Prec Sort]) VALUES (:b, :d, :c, :f, :s, '', 40)"),
            { { QStringLiteral("b"), blockNo },
              { QStringLiteral("d"), date },
              { QStringLiteral("c"), money(price) },
              { QStringLiteral("f"), money(fee) },
              { QStringLiteral("s"), -shares } });
}

void BasisWorld::adjust(std::int32_t blockNo, const QDate& date, double shares, const char* cost)
{
    execute(
        gdbClient,
        QStringLiteral("INSERT INTO [Adjust] ([Block No], [Date], [Shares], [Cost], [Notes], [Prec Sort]) "
                       "VALUES (:b, :d, :s, :c, '', 30)"),
        { { QStringLiteral("b"), blockNo },
          { QStringLiteral("d"), date },
          { QStringLiteral("s"), shares },
          { QStringLiteral("c"), money(cost) } });
}

void BasisWorld::split(std::int32_t blockNo, const QDate& date, int type, double pre, double post,
                       double shares)
{
    execute(gdbClient,
            QStringLiteral(
                "INSERT INTO [Split] ([Block No], [Date], [Type], [Pre Ratio], [Post Ratio], [Shares], "
                "[Notes], [Prec Sort]) VALUES (:b, :d, :t, :r, :o, :s, '', :p)"),
            { { QStringLiteral("b"), blockNo },
              { QStringLiteral("d"), date },
              { QStringLiteral("t"), type },
              { QStringLiteral("r"), pre },
              { QStringLiteral("o"), post },
              { QStringLiteral("s"), shares },
              { QStringLiteral("p"), type == 11 ? 60 : 50 } });
}

void BasisWorld::openPortfolio(const QString& portName)
{
    window.UpdateCurrPort(portName);
}

void BasisWorld::selectSecurity(const QString& symbol)
{
    gsCurrSecSymbol = symbol;
}

bool BasisWorld::run(std::int16_t scope, const QDate& yearEnd, std::int16_t kind)
{
    if (rows) {
        rows->Commit();
        rows.reset();
    }
    closeReader();
    return CalcBasisSchedDRpt(scope, yearEnd, kind);
}

void BasisWorld::closeReader()
{
    readerFile.Close();
    readerFile = Database();
    reader.reset();
}

QStringList BasisWorld::report(const QString& sql)
{
    if (!reader) {
        reader = std::make_unique<Workspace>(QStringLiteral("Reader"));
        readerFile = reader->OpenDatabase(gsReportFile, false, true);
    }
    Recordset rs = readerFile.OpenRecordset(SqlStatement(sql), dbOpenSnapshot);
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            fields << shown(rs.Fields(i));
        }
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}
