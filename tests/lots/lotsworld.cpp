/*
 * Builds the lots test world on the securities fixture and gives the tests their tools.
 * LotsGlobals puts the lots' run-long globals aside for one test and puts them back after it.
 * LotsWorld registers the lots forms, puts ALPH and BETA in the central file and in portfolio
 * Growth, and opens it. The add* members write rows into the open taxpayer file gdbClient through
 * Holdings. The readers return that file's rows as "|"-joined strings through column(). The dialog
 * helpers work modal dialogs queued on script as a user would, with QTest keys and Gui clicks.
 */
#include "lotsworld.h"

#include "lots/f_sptdiv.h"
#include "lots/remblocks.h"
#include "sales/f_selspc.h"
#include "support/holdings.h"

#include "core/shell/lq1.h"
#include "lots/lotsforms.h"
#include "mainwin/datasource.h"
#include "mainwin/frmmain.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace {

// Swaps the global for its starting value and queues a closure that swaps the old value back. The
// old value sits in a shared_ptr so the closure stays copyable, as std::function needs. The
// closure holds the global by reference, so the global must outlive the restore.
template <class T> void keepIn(std::vector<std::function<void()>>& restore, T& global, T starting = T())
{
    auto saved = std::make_shared<T>(std::exchange(global, std::move(starting)));
    restore.push_back([&global, saved] { global = std::move(*saved); });
}

} // namespace

LotsGlobals::LotsGlobals()
{
    keepIn(m_restore, gaSharesLeft);
    // The shares-left and shares-sold lists start empty, so their Empty flags start true to match
    // them.
    keepIn(m_restore, gbSharesLeftEmpty, true);
    keepIn(m_restore, gaSharesSold);
    keepIn(m_restore, gbSharesSoldEmpty, true);
    keepIn(m_restore, gsRemovedBlocks);
    keepIn(m_restore, glModSplitSecID);
    keepIn(m_restore, gdtModSplitDate);
}

LotsGlobals::~LotsGlobals()
{
    // Runs the restores last-first, undoing the constructor's steps in the opposite order.
    for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it) {
        (*it)();
    }
}

std::int32_t LotsWorld::addBlock(std::int32_t secID, const QDate& date, int number)
{
    // Writes into gdbClient, the taxpayer file open at the time; the Holdings call gives the block
    // number it returns.
    return Holdings::addBlock(gdbClient, secID, date, number);
}

void LotsWorld::addBuy(std::int32_t blockNo, const QDate& date, int type, double cost, double shares,
                       double fee, const QString& notes)
{
    Holdings::addBuy(gdbClient, blockNo, date, type, cost, shares, fee, notes);
}

void LotsWorld::addSell(std::int32_t blockNo, const QDate& date, double price, double shares, double fee,
                        const QString& notes)
{
    Holdings::addSell(gdbClient, blockNo, date, price, shares, fee, notes);
}

void LotsWorld::addSplit(std::int32_t blockNo, const QDate& date, int type, double pre, double post,
                         double shares, const QString& notes)
{
    Holdings::addSplit(gdbClient, blockNo, date, type, pre, post, shares, notes);
}

void LotsWorld::addAdjust(std::int32_t blockNo, const QDate& date, double cost, double shares,
                          const QString& notes)
{
    Holdings::addAdjust(gdbClient, blockNo, date, cost, shares, notes);
}

LotsWorld::LotsWorld()
{
    // The forms are registered and the commands refreshed before any security is added or the
    // portfolio opened.
    registerLotsForms();
    mainWindow()->refreshCommands();
    addCentral(QStringLiteral("ALPH"), QStringLiteral("Alpha & Omega Fund"), QStringLiteral("111"));
    addCentral(QStringLiteral("BETA"), QStringLiteral("Beta Fund"), QStringLiteral("222"));
    alph = addSecurity(QStringLiteral("Growth"), QStringLiteral("ALPH"), Value(" "), Value(1));
    beta = addSecurity(QStringLiteral("Growth"), QStringLiteral("BETA"), Value(" "), Value(1));
    openPortfolio(QStringLiteral("Growth"));
}

void LotsWorld::setUp(const std::function<void()>& rows)
{
    // Every row the callback writes goes into one transaction on gwsMain, committed only once the
    // callback returns.
    Transaction trans(*gwsMain);
    rows();
    trans.Commit();
}

void LotsWorld::show(const QString& symbol) const
{
    DisplaySecurity(symbol);
}

void LotsWorld::selectBlock(const QString& blockID) const
{
    DataSource& blocks = dcBlocks();
    // Looks for the first grid row whose column 0 equals the label. It makes that row current and
    // reloads its transactions under the filter already chosen.
    for (int row = 0; row < blocks.RecordCount(); ++row) {
        if (blocks.cell(row, 0).toStringOrEmpty() == blockID) {
            blocks.setCurrentRow(row);
            UpdateTransInBlock(DisplayTransIndex());
            return;
        }
    }
    // QFAIL fails the running test and returns from this function.
    QFAIL(qPrintable(QStringLiteral("no block ") + blockID));
}

void LotsWorld::selectFilter(int kind) const
{
    SetDisplayTransIndex(std::int16_t(kind));
    SetDisplayTrans();
}

QString LotsWorld::selectedBlock()
{
    // Gives an empty string when the grid has no current row.
    return dcBlocks().hasCurrent() ? dcBlocks().Columns(0).toStringOrEmpty() : QString();
}

int LotsWorld::filter()
{
    return DisplayTransIndex();
}

QStringList LotsWorld::blocks(std::int32_t secID)
{
    return column(QStringLiteral("SELECT [Block ID] || '|' || [Date] FROM [Blocks] WHERE [Sec ID] = %1 "
                                 "ORDER BY [Block No]")
                      .arg(secID));
}

std::int32_t LotsWorld::blockNo(const QString& blockID)
{
    // Only blocks of the lowest Sec ID in Security count. The first match's number is returned, or
    // -1 when none is found.
    const QStringList found = column(QStringLiteral("SELECT [Block No] FROM [Blocks] WHERE [Block ID] = '%1' "
                                                    "AND [Sec ID] = (SELECT min([Sec ID]) FROM [Security])")
                                         .arg(blockID));
    return found.isEmpty() ? -1 : found.first().toInt();
}

QStringList LotsWorld::rows(const QString& table)
{
    // Money is held in ten-thousandths; shares print with up to 15 digits.
    const QString money = QStringLiteral("printf('%.4f', t.[%1] / 10000.0)");
    const QString shares = QStringLiteral("printf('%.15g', t.[%1])");
    QStringList fields;
    if (table == QLatin1String("Buy")) {
        fields << QStringLiteral("t.Type") << money.arg(QStringLiteral("Cost"))
               << shares.arg(QStringLiteral("Shares")) << money.arg(QStringLiteral("Fee"))
               << QStringLiteral("t.Notes") << QStringLiteral("t.[Prec Sort]");
    } else if (table == QLatin1String("Sell")) {
        fields << money.arg(QStringLiteral("Sale Price")) << money.arg(QStringLiteral("Fee"))
               << shares.arg(QStringLiteral("Shares")) << QStringLiteral("t.Notes")
               << QStringLiteral("t.[Prec Sort]");
    } else if (table == QLatin1String("Split")) {
        fields << QStringLiteral("t.Type") << shares.arg(QStringLiteral("Pre Ratio"))
               << shares.arg(QStringLiteral("Post Ratio")) << shares.arg(QStringLiteral("Shares"))
               << QStringLiteral("t.Notes") << QStringLiteral("t.[Prec Sort]");
    } else {
        fields << shares.arg(QStringLiteral("Shares")) << money.arg(QStringLiteral("Cost"))
               << QStringLiteral("t.Notes") << QStringLiteral("t.[Prec Sort]");
    }
    QString select = QStringLiteral("b.[Block ID] || '|' || t.[Date]");
    for (const QString& f : fields) {
        // In SQLite, || with NULL gives NULL, so each field is wrapped in ifnull. A null Notes
        // then shows as "<Null>" instead of blanking the whole row.
        select += QStringLiteral(" || '|' || ifnull(") + f + QStringLiteral(", '<Null>')");
    }
    return column(
        QStringLiteral("SELECT ") + select + QStringLiteral(" FROM [") + table
        + QStringLiteral("] t JOIN [Blocks] b ON b.[Block No] = t.[Block No] ORDER BY t.[Unique ID]"));
}

QStringList LotsWorld::changes()
{
    // Rows come back by rowid, the order in which they were inserted.
    return column(QStringLiteral("SELECT [Description] FROM [Change] ORDER BY rowid"));
}

QStringList LotsWorld::changeKeys()
{
    return column(QStringLiteral("SELECT [Date] || '|' || [Port Name] || '|' || [Sec ID] FROM [Change] "
                                 "ORDER BY rowid"));
}

void LotsWorld::expect(const char* dialog, Driver driver)
{
    // When the dialog does not become active, this only warns, then works the dialog anyway and
    // answers 0.
    script.expectModal(QLatin1String(dialog), [driver](QObject* shown) {
        auto* w = static_cast<QWidget*>(shown);
        if (!Gui::activate(w)) {
            qWarning("the dialog does not become active");
        }
        driver(w);
        return 0;
    });
}

void LotsWorld::type(QWidget* dialog, const char* box, const QString& text)
{
    // Clears the box with select-all and Delete, then types from the start. Tab leaves the box so
    // that its leave handling runs, as it does for a user.
    auto* edit = Gui::control<QLineEdit>(dialog, QLatin1String(box));
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

void LotsWorld::click(QWidget* dialog, const char* button)
{
    Gui::click(dialog, QLatin1String(button));
}

QString LotsWorld::text(QWidget* dialog, const char* box)
{
    return Gui::control<QLineEdit>(dialog, QLatin1String(box))->displayText();
}

void LotsWorld::selectTransaction(const QString& text)
{
    DataSource& list = dcTransactions();
    for (int row = 0; row < list.RecordCount(); ++row) {
        // Compares the start of column 1's text, and the first match wins.
        if (list.cell(row, 1).toString().startsWith(text)) {
            list.setCurrentRow(row);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no transaction listed as ") + text));
}

QString LotsWorld::missingSplitsNotice(const QString& blockID, const QString& bought,
                                       const QStringList& events)
{
    // The events are joined one per line into the notice's middle paragraph.
    return QStringLiteral(
               "Block %1 was bought on %2, before these stock splits and stock dividends that other "
               "blocks of this security hold and this block does not:\n\n%3\n\n"
               "If they apply to this block, its number of shares after them is wrong until it has "
               "them. For each one, select this block, choose Stock Split (or Stock Dividend) from "
               "the Actions menu, enter its date and ratio, and choose This Block.")
        .arg(blockID, bought, events.join(QLatin1Char('\n')));
}
