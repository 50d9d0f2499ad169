/*
 * Test fixture code for the sale tests. SalesGlobals swaps the sale globals for starting values
 * when built and puts them back when destroyed. SaleWorld registers the sale forms, seeds blocks
 * with one buy each, reads and writes the Sell Method table, lists sale rows as text, and drives
 * the scripted sale dialog through its text boxes and buttons.
 */
#include "saleworld.h"

#include "core/shell/lq1.h"
#include "platform/ui/forms.h"
#include "sales/db_meth.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/f_selspc.h"
#include "sales/salesforms.h"
#include "sales/sellmeth.h"

#include <QPushButton>

namespace {

template <class T> void keepIn(std::vector<std::function<void()>>& restore, T& global, T starting = T())
{
    // The old value sits behind a shared_ptr so the closure can be copied, as std::function
    // requires; the global is captured by reference, so it must outlive the restore list.
    auto saved = std::make_shared<T>(std::exchange(global, std::move(starting)));
    restore.push_back([&global, saved] { global = std::move(*saved); });
}

} // namespace

SalesGlobals::SalesGlobals()
{
    keepIn(m_restore, glModSellSecID);
    keepIn(m_restore, gdtModSellDate);
    keepIn(m_restore, giSellMethodChoice, SELL_NOT_SELECTED);
}

SalesGlobals::~SalesGlobals()
{
    // Restoring last-in first-out means a global kept twice ends with its earliest saved value.
    for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it) {
        (*it)();
    }
}

SaleWorld::SaleWorld()
{
    registerSalesForms();
}

SaleWorld::~SaleWorld() = default;

std::int32_t SaleWorld::buy(std::int32_t secID, const QDate& date, double shares, int number) const
{
    const std::int32_t block = addBlock(secID, date, number);
    // The fourth argument is ten times the shares, so 100 shares give 1000.
    addBuy(block, date, 10, shares * 10, shares, 0);
    return block;
}

void SaleWorld::setMethod(const QString& symbol, int code) const
{
    gdbClient.Execute(
        SqlStatement(QStringLiteral("UPDATE [Sell Method] SET [Sell Method] = :m WHERE [Sec Symbol] = :s"),
                     { { QStringLiteral("m"), Value(code) }, { QStringLiteral("s"), Value(symbol) } }));
    // Showing the symbol again makes the panel reload the stored method.
    show(symbol);
}

QStringList SaleWorld::sales()
{
    // Price and fee are divided by 10000 and printed with two decimals, so 1234500 reads 123.45;
    // %.15g prints a share count of 0.1 + 0.2 as 0.3.
    return column(QStringLiteral(
        "SELECT b.[Block ID] || '|' || s.[Date] || '|' || printf('%.2f', s.[Sale Price] / 10000.0) || '|' || "
        "printf('%.2f', s.[Fee] / 10000.0) || '|' || printf('%.15g', s.[Shares]) || '|' || s.[Notes] FROM "
        "[Sell] s "
        "JOIN [Blocks] b ON b.[Block No] = s.[Block No] ORDER BY s.[Unique ID]"));
}

int SaleWorld::storedMethod(const QString& symbol)
{
    const QStringList code = column(
        QStringLiteral("SELECT [Sell Method] FROM [Sell Method] WHERE [Sec Symbol] = '%1'").arg(symbol));
    // -1 means the symbol has no row.
    return code.isEmpty() ? -1 : code.first().toInt();
}

void SaleWorld::expectSaleDialog(std::function<void(QDialog*)> handler)
{
    script.expectModal(QStringLiteral("dlgSellShares"), [handler](QObject* dialog) {
        auto* d = qobject_cast<QDialog*>(dialog);
        handler(d);
        return 0;
    });
}

void SaleWorld::fill(const QString& date, const QString& shares, const QString& price, const QString& fee,
                     const QString& notes)
{
    using namespace dlgSellSharesForm;
    const std::pair<const Forms::TextBox*, QString> fields[] = { { &dtDate, date },
                                                                 { &DblNumShares, shares },
                                                                 { &CurrSalePrice, price },
                                                                 { &CurrFee, fee },
                                                                 { &txtNotes, notes } };
    for (const auto& [box, text] : fields) {
        // An empty text skips its box, so a caller can set some fields and leave the rest.
        if (!text.isEmpty()) {
            Forms::SetText(*box, text);
        }
    }
}

void SaleWorld::click(QObject* dialog, const char* button)
{
    control<QPushButton>(dialog, button)->click();
}
