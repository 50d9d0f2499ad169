#include "mainwin/secdisp.h"

#include "core/aux1.h"
#include "core/datafiles/db_cent.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/datafiles/transrows.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "mainwin/datasource.h"
#include "mainwin/f_amsec.h"
#include "mainwin/seclist.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "sales/db_meth.h"

#include <algorithm>
#include <optional>

QString gsSecDispName;
QString gsSecDispCusip;
QString gsSecDisp2ndLine;

namespace {

const char* const filterLabels[]
    = { "All", "Buy", "Reinvestment", "Sell", "Stock Split", "Dividend", "Adjustment" };

void setCaption(const char* control, const QString& text)
{
    frmMain().SetControlCaption(QString::fromLatin1(control), text);
}

// Shows a name or CUSIP from the central file in its box of the panel, and returns what the box
// holds, which is what leaving it compares with. The box takes no more than the central field
// holds; a text longer than that (the one that stands for a symbol missing from the central file)
// shows whole, in a box that takes no typing until the security is shown again.
QString showInPanelBox(const char* box, QLatin1StringView field, const QString& text)
{
    QObject* control = mainWindowControl(QLatin1String(box));
    const int size = gdbCentral.FieldDefOf(CentralFile::Table::Securities, field).size;
    const bool fits = size <= 0 || text.size() <= size;
    Forms::SetProperty(control, "readOnly", !fits);
    Forms::SetProperty(control, "maxLength", fits ? (size > 0 ? size : 32767) : int(text.size()));
    setCaption(box, text);
    return Forms::Caption(control);
}

Recordset getASecurity(const QString& sSymbol)
{
    QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Get a Security"));
    qd.setParameter(QStringLiteral("sPortName"), frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")));
    qd.setParameter(QStringLiteral("sSecSymbol"), sSymbol);
    return qd.OpenRecordset(dbOpenSnapshot);
}

// The radio buttons of the filter list carry their index.
QList<QObject*> filterItems()
{
    QList<QObject*> items;
    for (QObject* child : mainWindowControl(QStringLiteral("CSoptDisplayTrans"))->children()) {
        if (child->property("Index").isValid()) {
            items << child;
        }
    }
    return items;
}

} // namespace

std::int16_t DisplayTransIndex()
{
    for (QObject* item : filterItems()) {
        if (item->property("checked").toBool()) {
            return std::int16_t(item->property("Index").toInt());
        }
    }
    return -1;
}

void SetDisplayTransIndex(std::int16_t index)
{
    for (QObject* item : filterItems()) {
        if (item->property("Index").toInt() == index) {
            item->setProperty("checked", true);
        }
    }
}

void ShowSecDisplay(const QString& sSymbol, const QString& sDone)
{
    HourglassGuard hourglass;
    try {
        frmMain().SetHelpBar(QStringLiteral("Loading Security"));
        const QString missing = QString::fromLatin1(SYMBOL_NOT_IN_SSF);
        QString name = GetSecInfoFromCDB(sSymbol, QStringLiteral("[Sec Name]"));
        QString cusip = GetSecInfoFromCDB(sSymbol, QStringLiteral("CUSIP"));
        if (name == missing) {
            const int answer
                = MsgBox(QStringLiteral("The Security (Symbol:") + sSymbol + QStringLiteral(") ")
                             + QStringLiteral("has been deleted from the Security Symbols File. ")
                             + QLatin1Char('\n') + QStringLiteral("This means that the Symbol and Name ")
                             + QStringLiteral("will be missing, however any Transactions in the ")
                             + QStringLiteral("Security should be intact.") + QStringLiteral("\n\n")
                             + QStringLiteral("Would you like to Add the Security to the ")
                             + QStringLiteral("Security Symbols File again?"),
                         vbYesNo + vbQuestion, QStringLiteral("Please Note!"));
            if (answer == vbYes) {
                ShowReplaceSecInCDB(sSymbol);
                name = GetSecInfoFromCDB(sSymbol, QStringLiteral("[Sec Name]"));
                cusip = GetSecInfoFromCDB(sSymbol, QStringLiteral("CUSIP"));
            } else {
                name.clear();
                cusip.clear();
            }
        }

        Recordset rs = getASecurity(sSymbol);
        if (rs.Eof()) {
            // The symbol lost its sell method row; it gets one, and the security can be read again.
            AddSellMethod(sSymbol, SELL_NOT_SELECTED);
            rs = getASecurity(sSymbol);
        }
        gsSecDispName = showInPanelBox("txtSecName", CentralFile::Field::SecName, name);
        gsSecDispCusip = showInPanelBox("txtSecCusip", CentralFile::Field::Cusip, cusip);

        // Read through the recordset, so that a value that cannot be read names its row.
        Value line;
        std::optional<std::int16_t> method;
        Value secID;
        if (!rs.Eof()) {
            line = rs.Fields(ClientFile::Field::SecondLine);
            if (!rs.Fields(ClientFile::Field::SellMethod).isNull()) {
                method = rs.Fields(ClientFile::Field::SellMethod).toInteger();
            }
            secID = Value(rs.Fields(ClientFile::Field::SecID).toLong());
        }
        gsSecDisp2ndLine = line.isNull() ? QStringLiteral(" ") : line.toString();
        setCaption("txt2ndLine", gsSecDisp2ndLine);
        if (!method) {
            setCaption("lblSellMethod", QString::number(SELL_NOT_SELECTED));
            AddSellMethod(sSymbol, SELL_NOT_SELECTED);
        } else {
            setCaption("lblSellMethod", QString::number(*method));
        }

        DataSource& blocks = dcBlocks();
        blocks.setDatabase(&gdbClient);
        if (secID.isNull()) {
            blocks.clearRecordSource();
        } else {
            blocks.setRecordSource(Query_GetBlocksInSec(secID.toLong()));
        }
        DoEvents();
        blocks.Refresh();

        setCaption("lblDisplayTrans", QStringLiteral("All"));
        SetDisplayTransIndex(0);
        UpdateTransInBlock(DisplayTransIndex());
        UpdateSharesInSec(sDone);

        rs.Close();
        frmMain().SetControlVisible(QStringLiteral("pnlSecDisplay"), true);
        DoEvents();
    } catch (const LqError& e) {
        ErrorExitAfterPost(e, "ShowSecDisplay", sDone);
    }
}

void HideSecDisplay()
{
    try {
        frmMain().SetControlVisible(QStringLiteral("pnlSecDisplay"), false);
    } catch (const LqError& e) {
        ErrorExit(e, "HideSecDisplay");
    }
}

void DisplaySecurity(const QString& sSymbol, const QString& sDone)
{
    try {
        frmMain().SetHelpBar(QStringLiteral("Please Wait"));
        DataSource& list = dcSecList();
        // The list's current row moves only to the symbol's row: when the symbol is not listed, it
        // stays on the security the panel shows.
        for (int row = 0; row < list.RecordCount(); ++row) {
            if (list.cell(row, 0).toStringOrEmpty() == sSymbol) {
                list.setCurrentRow(row);
                SecList_Select(sDone);
                return;
            }
        }
    } catch (const LqError& e) {
        ErrorExit(e, "DisplaySecurity");
    }
}

void ModifySecDisplay(const QString& sSymbol, const QString& sSecName, const QString& sCusip)
{
    HourglassGuard hourglass;
    try {
        const DataSource& list = dcSecList();
        if (list.hasCurrent() && list.Columns(0).toStringOrEmpty() == sSymbol) {
            gsSecDispName = showInPanelBox("txtSecName", CentralFile::Field::SecName, sSecName);
            gsSecDispCusip = showInPanelBox("txtSecCusip", CentralFile::Field::Cusip, sCusip);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "ModifySecDisplay");
    }
}

void SetDisplayTrans()
{
    try {
        const std::int16_t index = DisplayTransIndex();
        if (index >= 0 && index <= 6) {
            UpdateTransInBlock(index);
            setCaption("lblDisplayTrans", QString::fromLatin1(filterLabels[index]));
        }
        frmMain().SetControlVisible(QStringLiteral("CSoptDisplayTrans"), false);
    } catch (const LqError& e) {
        ErrorExit(e, "SetDisplayTrans");
    }
}

void UpdateTransInBlock(std::int16_t iKind)
{
    HourglassGuard hourglass;
    try {
        const DataSource& blocks = dcBlocks();
        DataSource& transactions = dcTransactions();
        transactions.setDatabase(&gdbClient);
        if (blocks.hasCurrent()) {
            transactions.setRecordSource(
                Query_TransInBlock(blocks.Fields(ClientFile::Field::BlockNo).toLong(), iKind));
            DoEvents();
            transactions.Refresh();
            setCaption("SSdgTransactions",
                       QStringLiteral("Transaction List for Block - ")
                           + blocks.Fields(ClientFile::Field::BlockID).toStringOrEmpty());
        } else {
            transactions.clearRecordSource();
            DoEvents();
            transactions.Refresh();
            setCaption("SSdgTransactions", QStringLiteral("Transaction List"));
        }
        DoEvents();
    } catch (const LqError& e) {
        ErrorExit(e, "UpdateTransInBlock");
    }
}

void DisplayBlock(const QString& sBlockID)
{
    try {
        frmMain().SetHelpBar(QStringLiteral("Please Wait"));
        DoEvents();
        DataSource& blocks = dcBlocks();
        const Value shownBlock = blocks.hasCurrent() ? blocks.Fields(ClientFile::Field::BlockNo) : Value();
        blocks.Refresh();
        for (int row = 0; row < blocks.RecordCount(); ++row) {
            if (blocks.cell(row, 0).toStringOrEmpty() == sBlockID) {
                blocks.setCurrentRow(row);
                UpdateTransInBlock(DisplayTransIndex());
                return;
            }
        }
        // The label is not listed: the block whose transactions are on screen stays selected, and
        // when it is gone, the selected block's transactions are shown.
        for (int row = 0; row < blocks.RecordCount(); ++row) {
            if (blocks.cell(row, 1) == shownBlock) {
                blocks.setCurrentRow(row);
                return;
            }
        }
        UpdateTransInBlock(DisplayTransIndex());
    } catch (const LqError& e) {
        ErrorExit(e, "DisplayBlock");
    }
}

void UpdateSharesInSec(const QString& sDone)
{
    try {
        if (!frmMain().OptionMark(QStringLiteral("mnuRecalcShares"))) {
            setCaption("pnlTotalShares", QStringLiteral("Recalculate"));
            return;
        }
        HourglassGuard hourglass;
        const HelpBarText helpBar(QStringLiteral("Calculating Total Shares"));
        const Value secID = dcSecList().Columns(2);
        // The sum passes over what is no number, and no row counts that names no block, nor a block
        // without its purchase: such rows fail the total rather than change it.
        RequireRowsInBlocks();
        RequirePurchases(secID.toLong());
        RequireShareCounts(secID.toLong());
        QueryDef qd = gdbClient.QueryDefs(QStringLiteral("Total Shares Per Table"));
        qd.setParameter(QStringLiteral("lSecID"), secID);
        Recordset rs = qd.OpenRecordset(dbOpenSnapshot);
        double sum = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            const Value total = rs.Fields(QStringLiteral("Total Shares"));
            if (!total.isNull()) {
                sum += total.toDouble();
            }
        }
        rs.Close();
        setCaption("pnlTotalShares", plainDecimal(RoundDouble(sum, 5)));
    } catch (const LqError& e) {
        if (e.isUnreadableRow()) {
            // No total stays on show that is not this security's; a click counts again.
            try {
                setCaption("pnlTotalShares", QStringLiteral("Recalculate"));
            } catch (const LqError&) {
                // The row's error is the one to tell.
            }
        }
        ErrorExitAfterPost(e, "UpdateSharesInSec", sDone);
    }
}
