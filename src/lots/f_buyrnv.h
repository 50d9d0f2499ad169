#pragma once

// Buying shares of the selected security, or reinvesting in it: each entry makes a new block with
// its purchase, which the main window then selects. One dialog, dlgBuyReinvest, whose caption is its
// mode; Next stores the entry and clears the dialog for another.

// The main window's Buy and Reinvestment commands. A reinvestment needs a block in the security.
void ShowBuyShares();
void ShowReinvest();

// OK (bNext False) and Next (True).
void BuyReinvest_OK(bool bNext);

// The checks as the user leaves a field: they warn and set a negative amount or count to 0.
void CheckCostSharesBR();
void CheckFeeBR();
void CheckNumSharesBR();
void CheckDateBR();
// Leaving the cost or the fee shows their sum as the total.
void ShowTotalCostBR();

// The dialog's two captions.
inline constexpr const char* BUY_SHARES = "Buy Shares";
inline constexpr const char* REINVESTMENT = "Reinvestment";
