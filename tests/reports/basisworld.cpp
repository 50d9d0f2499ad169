/*
 * Builds and drives the world of a basis report run. The constructor sets up a program folder,
 * opens the central and taxpayer files and seeds a client. It copies the report template into a
 * scratch file and opens a transaction on the main workspace that gathers the test's rows. run
 * commits that transaction once, closes any reader and calls the calculation. report then reads
 * the scratch file through a separate "Reader" workspace and renders each row as text. Sell method
 * prompts are answered by queued modal callbacks that record what each prompt showed.
 */
#include "basisworld.h"

#include "support/holdings.h"
#include "support/programfiles.h"
#include "support/standinform.h"

#include "core/shell/lq1.h"
#include "mainwin/seclist.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "reports/rpt_basd.h"
#include "sales/dlgmethodform.h"
#include "sales/sellmeth.h"

namespace {

const QString TaxpayerFile = QStringLiteral("SMIT0101.mdb");

void execute(Database& db, const QString& sql, QList<QPair<QString, Value>> values)
{
    db.Execute(SqlStatement(sql, std::move(values)));
}

// Null is spelled out so that it differs from an empty string in the joined rows.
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
    // The level is taken before the box is answered, and is 0 when no main workspace exists.
    levels << (gwsMain ? gwsMain->transactionLevel() : 0);
    return ScriptedInteraction::msgBox(prompt, style, title);
}

BasisWorld::BasisWorld()
{
    ProgramFiles::setUp(folder);
    ProgramFiles::openCentral();
    execute(gdbCentral, QStringLiteral("UPDATE [Usage] SET [Usage Count] = 7"), {});
    ProgramFiles::openTaxpayer(TaxpayerFile);
    execute(gdbClient,
            QStringLiteral("INSERT INTO [Client] ([Client Name], [Sort Name], [Client Code], [2nd Line]) "
                           "VALUES ('John Smith', 'Smith, John', 'SMITH', 'IRA ')"),
            {});
    gsReportFile = folder.file(QStringLiteral("~LQ0101.MDB"));
    TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"), gsReportFile);
    // The transaction opens after the setup writes, so only rows the test adds fall inside it.
    rows = std::make_unique<Transaction>(*gwsMain);

    window.client.insert(QStringLiteral("[Client Name]"), QStringLiteral("John Smith"));
    window.client.insert(QStringLiteral("[Client Code]"), QStringLiteral("SMITH"));
    window.client.insert(QStringLiteral("[2nd Line]"), QStringLiteral("IRA "));

    // The logic's own prompt, over a stand-in of its dialog.
    Forms::Register(dlgMethodForm::form, [] {
        std::unique_ptr<QObject> form = makeStandInForm(dlgMethodForm::controls);
        // The check box shows the caption the prompt gives it.
        form->findChild<QObject*>(QLatin1String(dlgMethodForm::chkOption1.name))
            ->setProperty("text", QString());
        return form;
    });
}

BasisWorld::~BasisWorld()
{
    // An uncommitted batch is destroyed first, then the reader's database and workspace.
    rows.reset();
    closeReader();
}

void BasisWorld::answerPrompt(std::int16_t method, bool tick)
{
    using namespace dlgMethodForm;
    // Each call queues one expectation for the form's name. The callback records the preset
    // method, the message and the check box caption joined by "|", along with the transaction
    // level at prompt time.
    script.expectModal(QString::fromLatin1(form.name), [this, method, tick](QObject*) {
        prompts << QStringLiteral("%1|%2|%3")
                       .arg(Forms::Value(CSoptMethod))
                       .arg(Forms::Caption(lblMessageLine), Forms::Caption(Forms::Find(chkOption1)));
        promptLevels << gwsMain->transactionLevel();
        // 255 takes the Cancel path; any other code is set as the method before OK.
        if (method == 255) {
            Method_Cancel();
        } else {
            Forms::SetValue(CSoptMethod, method);
            Forms::SetChecked(chkOption1, tick);
            Method_OK();
        }
        return 0;
    });
}

void BasisWorld::addCentral(const QString& symbol, const QString& name)
{
    // A statement's text reaches one file per transaction: the central row goes in on its own.
    const bool batching = rows != nullptr;
    // The batch is committed, the central row is written outside any transaction, and a new batch
    // is opened only if one was open before.
    if (batching) {
        rows->Commit();
        rows.reset();
    }
    Holdings::addCentral(gdbCentral, symbol, name, QStringLiteral("NO CUSIP"));
    if (batching) {
        rows = std::make_unique<Transaction>(*gwsMain);
    }
}

void BasisWorld::addPortfolio(const QString& name)
{
    Holdings::addPortfolio(gdbClient, name, QStringLiteral("SMITH"));
}

std::int32_t BasisWorld::addSecurity(const QString& portName, const QString& symbol, int method)
{
    return Holdings::addSecurity(gdbClient, portName, symbol, Value(" "), Value(method));
}

std::int32_t BasisWorld::buy(std::int32_t secID, const QDate& date, double cost, double shares, double fee,
                             int type)
{
    // The new block's label is one past the count of the security's blocks on that day, so two
    // earlier buys that day give label 3.
    Recordset same = gdbClient.OpenRecordset(
        SqlStatement(QStringLiteral("SELECT count(*) FROM [Blocks] WHERE [Sec ID] = :s AND [Date] = :d"),
                     { { QStringLiteral("s"), secID }, { QStringLiteral("d"), date } }),
        dbOpenSnapshot);
    const std::int32_t block = Holdings::addBlock(gdbClient, secID, date, same.Fields(0).toLong() + 1);
    Holdings::addBuy(gdbClient, block, date, type, cost, shares, fee);
    return block;
}

void BasisWorld::sell(std::int32_t blockNo, const QDate& date, double shares, double price, double fee)
{
    // Shares are stored negated.
    Holdings::addSell(gdbClient, blockNo, date, price, -shares, fee);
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
    // Only the first run commits, since the batch is reset and never reopened here.
    if (rows) {
        rows->Commit();
        rows.reset();
    }
    // The scratch file is released by the reader before the calculation runs.
    closeReader();
    return CalcBasisSchedDRpt(scope, yearEnd, kind);
}

void BasisWorld::closeReader()
{
    readerFile.Close();
    // After Close, an empty Database replaces the handle, so the old one is gone before its
    // workspace is reset below.
    readerFile = Database();
    reader.reset();
}

QStringList BasisWorld::report(const QString& sql)
{
    // The reader is opened lazily on the first report after a run and kept until closeReader.
    if (!reader) {
        reader = std::make_unique<Workspace>(QStringLiteral("Reader"));
        readerFile = reader->OpenDatabase(gsReportFile, false, true);
    }
    Recordset rs = readerFile.OpenRecordset(SqlStatement(sql), dbOpenSnapshot);
    // This local list hides the member rows.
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
