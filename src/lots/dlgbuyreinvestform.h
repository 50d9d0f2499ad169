/*
 * Names the eighteen controls of the dlgBuyReinvest form as constexpr Forms entries bound to form.
 * The dialog creates each control under one of these names, and its date check reads dtDate back
 * through Forms::Text.
 */
#pragma once

#include "platform/ui/forms.h"

// A purchase or a reinvestment, each in a new block; the caption is the mode.
namespace dlgBuyReinvestForm {

inline constexpr Forms::Form form { "dlgBuyReinvest" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label lblSecurity { form, "lblSecurity" };
inline constexpr Forms::Label pnlSecurity { form, "pnlSecurity" };
inline constexpr Forms::Label lblDate { form, "lblDate" };
inline constexpr Forms::TextBox dtDate { form, "dtDate" };
inline constexpr Forms::Label lblCostOfShares { form, "lblCostOfShares" };
inline constexpr Forms::TextBox CurrCostOfShares { form, "CurrCostOfShares" };
inline constexpr Forms::Label lblNumShares { form, "lblNumShares" };
inline constexpr Forms::TextBox DblNumShares { form, "DblNumShares" };
inline constexpr Forms::Label lblFee { form, "lblFee" };
inline constexpr Forms::TextBox CurrFee { form, "CurrFee" };
inline constexpr Forms::Label lblTotalCost { form, "lblTotalCost" };
// Declared as a TextBox like the other amounts, though the dialog makes it read-only and
// unfocusable.
inline constexpr Forms::TextBox CurrTotalCost { form, "CurrTotalCost" };
inline constexpr Forms::Label lblNotes { form, "lblNotes" };
inline constexpr Forms::TextBox txtNotes { form, "txtNotes" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
// Next enters the transaction like OK, with BuyReinvest_OK given true instead of false.
inline constexpr Forms::Plain btnNext { form, "btnNext" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// All eighteen declared controls, each once; the form entry itself is not among them.
inline constexpr Forms::ControlName controls[]
    = { pnlMain,          lblSecurity,  pnlSecurity,  lblDate, dtDate,  lblCostOfShares,
        CurrCostOfShares, lblNumShares, DblNumShares, lblFee,  CurrFee, lblTotalCost,
        CurrTotalCost,    lblNotes,     txtNotes,     btnOK,   btnNext, btnCancel };

} // namespace dlgBuyReinvestForm
