#pragma once

#include "platform/ui/forms.h"

// The pick of shares block by block. Each grid shows one row per entry of its list ("rows": label,
// tab, shares, tab, block number) and tells which row is selected ("row", -1 for none).
namespace dlgSellSpecificForm {

inline constexpr Forms::Form form { "dlgSellSpecific" };
inline constexpr Forms::Label lblSecurity { form, "lblSecurity" };
inline constexpr Forms::Label pnlSecurity { form, "pnlSecurity" };
inline constexpr Forms::Plain SSdgSharesLeft { form, "SSdgSharesLeft" };
inline constexpr Forms::Label pnlSharesLeft { form, "pnlSharesLeft" };
inline constexpr Forms::Plain SSdgSharesSold { form, "SSdgSharesSold" };
inline constexpr Forms::Label pnlSharesSold { form, "pnlSharesSold" };
inline constexpr Forms::Plain btnAdd { form, "btnAdd" };
inline constexpr Forms::Plain btnRemove { form, "btnRemove" };
inline constexpr Forms::Plain btnReset { form, "btnReset" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { lblSecurity, pnlSecurity, SSdgSharesLeft, pnlSharesLeft, SSdgSharesSold, pnlSharesSold,
        btnAdd,      btnRemove,   btnReset,       btnOK,         btnCancel,      pnlMain };

} // namespace dlgSellSpecificForm

// The prompt for a number of shares, in the mode its caption names: "Add Shares" or "Remove Shares".
namespace dlgNumSharesForm {

inline constexpr Forms::Form form { "dlgNumShares" };
inline constexpr Forms::Label lblNote { form, "lblNote" };
inline constexpr Forms::Label lblMaxShares { form, "lblMaxShares" };
inline constexpr Forms::TextBox DblNumShares { form, "DblNumShares" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };

inline constexpr Forms::ControlName controls[]
    = { lblNote, lblMaxShares, DblNumShares, btnOK, btnCancel, pnlMain };

} // namespace dlgNumSharesForm
