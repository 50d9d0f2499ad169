#pragma once

// The sale dialog: entering a sale of the selected security and posting it, and replacing a whole
// sale ("Modify Entire Sell").

#include <QDate>
#include <QString>

#include <cstdint>

// The sale being replaced in the dialog's modify mode: its security and the date it was selected by.
extern std::int32_t glModSellSecID;
extern QDate gdtModSellDate;

// The dialog's two captions; any caption but the first makes OK replace the sale being modified.
inline constexpr char SELL_SHARES[] = "Sell Shares";
inline constexpr char MODIFY_ENTIRE_SELL[] = "Modify Entire Sell";

// Actions > Sell Shares: opens the dialog for a new sale of the selected security.
void ShowSellShares();
// Security > Modify Entire Sell: opens the dialog with every sale row of the security on that date,
// taken as one sale, to be replaced as a whole.
void ShowModEntireSell(std::int32_t lSecID, const QDate& dtDate);

// The checks of the date, fee, share count and sale price as each field is left.
void CheckDateSS();
void CheckFeeSS();
void CheckNumSharesSS();
void CheckSalePriceSS();
// A click in the share count opens the pick under the methods that pick by hand.
void NumSharesSS_Click();
// OK: the entries are checked again and the sale is posted, in modify mode in place of the old one,
// all in one database transaction. The dialog closes when it went through.
void SellShares_OK(bool bModify);
// Cancel: nothing is written; the share lists stay as they are.
void SellShares_Cancel();

// The selected security's stored method code, as the security panel's hidden field holds it (255
// when it holds no code), and writing a newly stored code there.
std::int16_t StoredSellMethod();
void SetStoredSellMethod(std::int16_t iMethod);

// Sets the dialog up for a method: its name in the method box, and the Select button and the share
// count for picking by hand (0, 3) or typing the count (1, 2, 255).
void SetUpSellMethod(std::int16_t iMethod);
