#pragma once

#include "platform/ui/forms.h"

// The sale dialog, in the mode its caption names: "Sell Shares" or "Modify Entire Sell".
namespace dlgSellSharesForm {

inline constexpr Forms::Form form { "dlgSellShares" };
inline constexpr Forms::Label pnlSecurity { form, "pnlSecurity" };
inline constexpr Forms::Label lblDate { form, "lblDate" };
inline constexpr Forms::TextBox dtDate { form, "dtDate" };
// Its text is the chosen method's name, or the text set when it names none ("NOT SELECTED"); its
// "items" the names to choose from.
inline constexpr Forms::Label SScboSellMethod { form, "SScboSellMethod" };
inline constexpr Forms::TextBox DblNumShares { form, "DblNumShares" };
inline constexpr Forms::TextBox CurrSalePrice { form, "CurrSalePrice" };
inline constexpr Forms::TextBox CurrFee { form, "CurrFee" };
inline constexpr Forms::TextBox CurrTotalSale { form, "CurrTotalSale" };
inline constexpr Forms::TextBox txtNotes { form, "txtNotes" };
inline constexpr Forms::Plain btnSelect { form, "btnSelect" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlSecurity, lblDate,       dtDate,   SScboSellMethod, DblNumShares, CurrSalePrice,
        CurrFee,     CurrTotalSale, txtNotes, btnSelect,       btnOK,        btnCancel };

} // namespace dlgSellSharesForm
