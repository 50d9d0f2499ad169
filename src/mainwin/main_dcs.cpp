/*
 * Keeps the open taxpayer's and portfolio's details in one process-wide record and answers lookups
 * on them by bracketed key. Each update queries the client database for the row and clears the
 * fields it owns. It fills them from the row when one is found and puts the name on the main
 * window's matching panel. A database error during an update goes to ErrorExit with the function's
 * name. The getters only read the record, returning whatever the last update left.
 */
#include "mainwin/main_dcs.h"

#include "core/aux1.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/value.h"

namespace {

// Filled only by the two updates; the client code is answered by both getters.
struct Current
{
    QString gsCurrClientDBName;
    QString gsCurrClientName;
    QString gsCurrSortName;
    QString gsCurrClientCode;
    QString gsCurrClient2ndLine;
    QString gsCurrClientYearEnd;
    QString gsCurrPortName;
    QString gsCurrPort2ndLine;
};

Current& current()
{
    // A function-local static, made on first use and shared by every caller.
    static Current c;
    return c;
}

} // namespace

void UpdateCurrClient(const QString& sFileName, const QString& sClientCode)
{
    try {
        Current& c = current();
        // The path is set before the query. No separator is added, so the taxpayer folder path
        // must end with one.
        c.gsCurrClientDBName = gsTaxpayerPath + sFileName;
        Recordset rs = gdbClient.OpenRecordset(Query_GetClient(sClientCode), dbOpenSnapshot);
        // The fields are cleared first, so a code with no matching row leaves empty details and an
        // empty panel instead of the previous taxpayer's.
        c.gsCurrClientName.clear();
        c.gsCurrSortName.clear();
        c.gsCurrClientCode.clear();
        c.gsCurrClient2ndLine.clear();
        c.gsCurrClientYearEnd.clear();
        if (!rs.Eof()) {
            // Read whole before any of it is kept: a row that cannot be read leaves no taxpayer
            // half current.
            QString yearEnd;
            // A null year end stays empty.
            if (!rs.Fields(ClientFile::Field::YearEnd).isNull()) {
                // The form the Modify Taxpayer dialog's date box reads back.
                yearEnd = formatUsDate(rs.Fields(ClientFile::Field::YearEnd).toDate());
            }
            c.gsCurrClientName = rs.Fields(ClientFile::Field::ClientName).toStringOrEmpty();
            c.gsCurrSortName = rs.Fields(ClientFile::Field::SortName).toStringOrEmpty();
            // The code kept is the one that was asked for, not a value read from the row.
            c.gsCurrClientCode = sClientCode;
            c.gsCurrClient2ndLine = rs.Fields(ClientFile::Field::SecondLine).toStringOrEmpty();
            c.gsCurrClientYearEnd = yearEnd;
        }
        // The window's data sources read the taxpayer file from this path; the panel shows plain
        // text, so the name goes as stored.
        frmMain().SetControlCaption(QStringLiteral("pnlClient"), c.gsCurrClientName);
        rs.Close();
    } catch (const LqError& e) {
        ErrorExit(e, "UpdateCurrClient");
    }
}

void UpdateCurrPort(const QString& sPortName)
{
    try {
        Current& c = current();
        Recordset rs = gdbClient.OpenRecordset(Query_GetPort(sPortName), dbOpenSnapshot);
        // As with the taxpayer, a name with no row leaves both fields and the panel empty.
        c.gsCurrPortName.clear();
        c.gsCurrPort2ndLine.clear();
        if (!rs.Eof()) {
            c.gsCurrPortName = rs.Fields(ClientFile::Field::PortName).toStringOrEmpty();
            // Trailing spaces are trimmed from the portfolio's second line only; the taxpayer's
            // second line is kept as stored.
            c.gsCurrPort2ndLine = trimmedRight(rs.Fields(ClientFile::Field::SecondLine).toStringOrEmpty());
        }
        frmMain().SetControlCaption(QStringLiteral("pnlPortfolio"), c.gsCurrPortName);
        rs.Close();
    } catch (const LqError& e) {
        ErrorExit(e, "UpdateCurrPort");
    }
}

QString GetCurrClientInfo(const QString& key)
{
    const Current& c = current();
    // Keys must match exactly, brackets and case included.
    if (key == QLatin1String("[Client Name]")) {
        return c.gsCurrClientName;
    }
    if (key == QLatin1String("[Sort Name]")) {
        return c.gsCurrSortName;
    }
    if (key == QLatin1String("[Client Code]")) {
        return c.gsCurrClientCode;
    }
    if (key == QLatin1String("[2nd Line]")) {
        return c.gsCurrClient2ndLine;
    }
    if (key == QLatin1String("[Year End]")) {
        return c.gsCurrClientYearEnd;
    }
    return QString();
}

QString GetCurrPortInfo(const QString& key)
{
    const Current& c = current();
    if (key == QLatin1String("[Port Name]")) {
        return c.gsCurrPortName;
    }
    if (key == QLatin1String("[2nd Line]")) {
        return c.gsCurrPort2ndLine;
    }
    // The portfolio lookup answers with the taxpayer's code, which the portfolio update never
    // changes.
    if (key == QLatin1String("[Client Code]")) {
        return c.gsCurrClientCode;
    }
    return QString();
}

QString GetCurrClientDBName()
{
    return current().gsCurrClientDBName;
}
