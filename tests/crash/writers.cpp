#include "writers.h"

#include "core/datafiles/db_cent.h"
#include "core/datafiles/db_clnt.h"
#include "core/maintenance/comp_rep.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "platform/db/workspace.h"
#include "reports/exportschd.h"
#include "support/oldfiles.h"
#include "support/scriptedinteraction.h"
#include "support/taxpayerfiles.h"
#include "support/testsupport.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

const QDate YearEnd(2005, 12, 31);

// More rows for a longer sweep (LQ_CRASH_ROWS): bigger files, more pages written.
int extraRows()
{
    return qEnvironmentVariableIntValue("LQ_CRASH_ROWS");
}

QString doeFile()
{
    return gsTaxpayerPath + QStringLiteral("Doe300.mdb");
}

void openCentral()
{
    OpenCDB(gsCentralFile);
}

void openCentralAndDoe()
{
    OpenCDB(gsCentralFile);
    OpenClient(QStringLiteral("DOE01"));
}

void nothingOpen()
{
}

void nothingMore()
{
}

// A central file of the oldest release, to be brought up to date when it is opened; John Doe's row
// is in it.
void prepareOldCentral()
{
    QFile::remove(gsCentralFile);
    OldFiles::makeCentral(gsCentralFile, std::nullopt);
    Workspace ws(QStringLiteral("Old"));
    Database db = ws.OpenDatabase(gsCentralFile);
    Recordset rs = db.OpenRecordset(QStringLiteral("Clients"), dbOpenTable);
    rs.AddNew();
    rs[QStringLiteral("Client Name")] = QStringLiteral("John Doe");
    rs[QStringLiteral("Sort Name")] = QStringLiteral("Doe, John");
    rs[QStringLiteral("Client Code")] = QStringLiteral("DOE01");
    rs[QStringLiteral("File Name")] = QStringLiteral("Doe300.mdb");
    rs.Update();
}

// A taxpayer of the oldest release beside John Doe.
void prepareOldTaxpayer()
{
    const QString path = gsTaxpayerPath + QStringLiteral("Old000.mdb");
    OldFiles::makeTaxpayer(path, std::nullopt);
    OpenCDB(gsCentralFile);
    TaxpayerFiles::addCentralRow(QStringLiteral("OLD01"), QStringLiteral("Olga Old"),
                                 QStringLiteral("Old, Olga"), QStringLiteral("Old000.mdb"));
    CloseCDB();
    TaxpayerFiles::addClientRow(path, QStringLiteral("OLD01"), QStringLiteral("Olga Old"),
                                QStringLiteral("Old, Olga"), YearEnd);
    // Securities whose sell methods the chain moves into a table of their own.
    Workspace ws(QStringLiteral("Old"));
    Database db = ws.OpenDatabase(path);
    Transaction fill(ws);
    db.Execute(SqlStatement(QStringLiteral("INSERT INTO [Portfolio] ([Port Name]) VALUES ('Main')")));
    for (int i = 0; i < extraRows() / 2; ++i) {
        db.Execute(
            SqlStatement(QStringLiteral("INSERT INTO [Security] ([Sec Symbol], [Port Name], [Sell Method]) "
                                        "VALUES (:s, 'Main', :m)"),
                         { { QStringLiteral("s"), Value(QStringLiteral("S%1").arg(i)) },
                           { QStringLiteral("m"), Value(std::int32_t(i % 3)) } }));
    }
    fill.Commit();
}

// A scratch report file beside the program with Schedule D lines, and last year's export file in
// the place the new one goes.
QString exportReportFile()
{
    return ProgramFolder() + QStringLiteral("/SCHEDD.MDB");
}

QString exportFile()
{
    return ProgramFolder() + QStringLiteral("/Schedule D.csv");
}

void prepareSchedDExport()
{
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"), exportReportFile());
    Workspace ws(QStringLiteral("Scratch"));
    Database db = ws.OpenDatabase(exportReportFile());
    Transaction fill(ws);
    db.Execute(SqlStatement(QStringLiteral(
        "INSERT INTO [BA Secs] ([Sec Symbol], [Sec Name]) VALUES ('FMAGX', 'Fidelity Magellan')")));
    for (int i = 0; i < 200 + extraRows(); ++i) {
        db.Execute(SqlStatement(
            QStringLiteral(
                "INSERT INTO [Sched D] ([Date Acqrd], [Date Sold], Shares, [Sec Symbol], [Sale Price], "
                "Cost, GainLoss, [Long Term]) VALUES (:a, :d, :s, 'FMAGX', :p, :c, :g, -1)"),
            { { QStringLiteral("a"), Value(QDate(2004, 1, 5)) },
              { QStringLiteral("d"), Value(QDate(2005, 6, 1)) },
              { QStringLiteral("s"), Value(double(i + 1)) },
              { QStringLiteral("p"), Value(Currency::fromWhole(150)) },
              { QStringLiteral("c"), Value(*Currency::fromString(u"120.5")) },
              { QStringLiteral("g"), Value(*Currency::fromString(u"29.5")) } }));
    }
    fill.Commit();
    db.Close();
    QFile old(exportFile());
    old.open(QIODevice::WriteOnly);
    old.write("\"DESC\"\r\n\"last year\"\r\n");
}

void openSchedDReport()
{
    gsReportFile = exportReportFile();
}

// The user asks for the export over last year's file and agrees to replace it.
void exportSchedD()
{
    ScriptedInteraction user;
    ScopedInteraction seam(user);
    user.expectMsgBoxContaining(QStringLiteral("Schedule D Export File"),
                                QStringLiteral("Do you want to create"), vbYesNo, vbYes);
    user.expectPickSaveFile(QStringLiteral("Select An Export Filename"), exportFile());
    user.expectMsgBoxContaining(QStringLiteral("Schedule D Export File"), QStringLiteral("already exists"),
                                vbYesNo + vbExclamation + vbDefaultButton2, vbYes);
    user.expectMsgBoxContaining(QStringLiteral("Export File Information"),
                                QStringLiteral("The export file, "), vbOKOnly + vbInformation, vbOK);
    CreateSchDExportFile();
    if (!user.mismatches().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(user.mismatches()));
        std::_Exit(1);
    }
}

} // namespace

void prepareStandardFiles()
{
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_CENT.MDB"), gsCentralFile);
    OpenCDB(gsCentralFile);
    AddSecToCDB(QStringLiteral("Fidelity Magellan"), QStringLiteral("FMAGX"), QStringLiteral("316184100"));
    AddSecToCDB(QStringLiteral("Janus Fund"), QStringLiteral("JANSX"), QStringLiteral("NO CUSIP"));
    AddSecToCDB(QStringLiteral("Acme Corp"), QStringLiteral("ACME"), QStringLiteral("000360206"));
    {
        Transaction fill(*gwsMain);
        for (int i = 0; i < extraRows() / 2; ++i) {
            AddSecToCDB(QStringLiteral("Fund number %1").arg(i), QStringLiteral("F%1").arg(i),
                        QStringLiteral("NO CUSIP"));
        }
        fill.Commit();
    }
    State(CLIENTCLOSED);
    NewClient(QStringLiteral("John Doe"), QStringLiteral("Doe, John"), QStringLiteral("DOE01"),
              QStringLiteral("Apt 4"), YearEnd);
    {
        Transaction fill(*gwsMain);
        for (int i = 0; i < 120 + extraRows(); ++i) {
            LogChange(QStringLiteral("Portfolio %1").arg(i % 5), i, YearEnd.addDays(i),
                      QStringLiteral("Change number %1 of the log").arg(i));
        }
        gdbClient.Execute(SqlStatement(QStringLiteral("DELETE FROM [Change] WHERE [Sec ID] % 2 = 1")));
        fill.Commit();
    }
    CloseClientFile();
    CloseCDB();
    goSettings->WriteINIString(QStringLiteral("Prefs"), QStringLiteral("Exp Path"), QStringLiteral("/tmp"));
}

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> table = {
        { "new-taxpayer", nothingMore, openCentral,
          [] {
              NewClient(QStringLiteral("Mary Public"), QStringLiteral("Public, Mary"),
                        QStringLiteral("PUB01"), QStringLiteral(" "), YearEnd);
          },
          true },
        { "modify-taxpayer", nothingMore, openCentralAndDoe,
          [] {
              ModClientInfo(QStringLiteral("John Q Doe"), QStringLiteral("Doe, John Q"),
                            QStringLiteral("DOE99"), QStringLiteral("Suite 9"), QDate(2006, 6, 30));
          } },
        { "add-security", nothingMore, openCentral,
          [] {
              AddSecToCDB(QStringLiteral("Vanguard 500"), QStringLiteral("VFINX"),
                          QStringLiteral("922908108"));
          } },
        { "delete-security", nothingMore, openCentral,
          [] {
              DelSecFromCDB(QStringLiteral("FMAGX"));
          } },
        { "central-chain", prepareOldCentral, nothingOpen, openCentral },
        { "taxpayer-chain", prepareOldTaxpayer, openCentral,
          [] {
              OpenClient(QStringLiteral("OLD01"));
          } },
        { "compress-central", nothingMore, nothingOpen,
          [] {
              CompressFile(gsCentralFile);
          } },
        { "repair-central", nothingMore, nothingOpen,
          [] {
              RepairFile(gsCentralFile);
          } },
        { "compress-taxpayer", nothingMore, nothingOpen,
          [] {
              CompressFile(doeFile());
          } },
        { "repair-taxpayer", nothingMore, nothingOpen,
          [] {
              RepairFile(doeFile());
          } },
        { "usage-count", nothingMore, openCentral,
          [] {
              AddUsage(gdbCentral);
          } },
        { "ini-save", nothingMore, nothingOpen,
          [] {
              goSettings->WriteINIString(QStringLiteral("Prefs"), QStringLiteral("Exp Path"),
                                         QStringLiteral("/srv/exports"));
          } },
        { "schedule-d-export", prepareSchedDExport, openSchedDReport, exportSchedD },
    };
    return table;
}

const Writer* findWriter(const QString& name)
{
    for (const Writer& w : writers()) {
        if (name == QLatin1String(w.name)) {
            return &w;
        }
    }
    return nullptr;
}
