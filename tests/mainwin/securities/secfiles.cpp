/*
 * Builds the files the security tests need before any window exists: the program folder, the
 * central and taxpayer files, the taxpayer SMITH with the portfolios Growth and Income, and then
 * the main window, leaving the shell state at CLIENTCLOSED. The static helpers write rows through
 * Holdings and read them back as text lists for comparison. openPortfolio then moves the shell
 * through the states the program passes on its way to an open portfolio.
 */
#include "secfiles.h"

#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "support/fakemainwindow.h"
#include "support/holdings.h"
#include "support/programfiles.h"

namespace {

const QString TaxpayerFile = QStringLiteral("SMIT0101.mdb");

} // namespace

SecFiles::SecFiles(const WindowMaker& makeWindow)
{
    // The folder member is built before this body runs, so the files can be set up in it; the
    // taxpayer file must be open before the Client row and the portfolios are written to
    // gdbClient.
    ProgramFiles::setUp(folder);
    ProgramFiles::openCentral();
    ProgramFiles::openTaxpayer(TaxpayerFile);
    gdbClient.Execute(SqlStatement(
        QStringLiteral("INSERT INTO [Client] ([Client Name], [Sort Name], [Client Code], [2nd Line]) "
                       "VALUES ('John Smith', 'Smith, John', 'SMITH', ' ')")));
    for (const char* port : { "Growth", "Income" }) {
        Holdings::addPortfolio(gdbClient, QLatin1String(port), QStringLiteral("SMITH"));
    }
    window = makeWindow ? makeWindow() : std::make_unique<FakeMainWindow>();
    State(CLIENTCLOSED);
}

void SecFiles::addCentral(const QString& symbol, const QString& name, const QString& cusip)
{
    Holdings::addCentral(gdbCentral, symbol, name, cusip);
}

std::int32_t SecFiles::addSecurity(const QString& portName, const QString& symbol, const Value& line,
                                   const Value& sellMethod)
{
    return Holdings::addSecurity(gdbClient, portName, symbol, line, sellMethod);
}

void SecFiles::openPortfolio(const QString& portName)
{
    // The current taxpayer is recorded before the state becomes CLIENTOPEN, and the portfolio
    // before PORTOPEN, in the order the program uses.
    frmMain().UpdateCurrClient(TaxpayerFile, QStringLiteral("SMITH"));
    State(CLIENTOPEN);
    frmMain().UpdateCurrPort(portName);
    State(PORTOPEN);
}

QStringList SecFiles::centralRows()
{
    // ifnull is needed because concatenating a Null with || makes the whole row Null.
    return column(QStringLiteral("SELECT [Sec Symbol] || '|' || ifnull([Sec Name], '<Null>') || '|' || "
                                 "ifnull([Cusip], '<Null>') FROM [Securities] ORDER BY [Sec Symbol]"),
                  true);
}

QStringList SecFiles::column(const QString& sql, bool central)
{
    QStringList values;
    // A snapshot is read only; central chooses gdbCentral over gdbClient, and only the first field
    // of each row is kept.
    Recordset rs = (central ? gdbCentral : gdbClient).OpenRecordset(SqlStatement(sql), dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const Value v = rs.Fields(0);
        values << (v.isNull() ? QStringLiteral("<Null>") : v.toString());
    }
    return values;
}
