/*
 * Names the eighteen controls of the dlgModifyTrans form as constexpr Forms entries bound to form.
 * The dialog creates every control under one of them, and its date check reads dtDate back through
 * Forms::Text.
 */
#pragma once

#include "platform/ui/forms.h"

// One stored transaction changed; the caption is the mode, chosen by the kind of transaction.
namespace dlgModifyTransForm {

inline constexpr Forms::Form form { "dlgModifyTrans" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label lblSecurity { form, "lblSecurity" };
inline constexpr Forms::Label pnlSecurity { form, "pnlSecurity" };
inline constexpr Forms::Label lblBlock { form, "lblBlock" };
inline constexpr Forms::Label pnlBlock { form, "pnlBlock" };
// The dialog creates this Label with no text and hides it as soon as it is made.
inline constexpr Forms::Label lblUniqueID { form, "lblUniqueID" };
inline constexpr Forms::Label lblDate { form, "lblDate" };
// Read as text through Forms::Text by the date check, even though the dialog builds a DateBox
// under this name.
inline constexpr Forms::TextBox dtDate { form, "dtDate" };
inline constexpr Forms::Label lblCostOfShares { form, "lblCostOfShares" };
inline constexpr Forms::TextBox CurrCostOfShares { form, "CurrCostOfShares" };
inline constexpr Forms::Label lblNumShares { form, "lblNumShares" };
inline constexpr Forms::TextBox DblNumShares { form, "DblNumShares" };
inline constexpr Forms::Label lblFee { form, "lblFee" };
inline constexpr Forms::TextBox CurrFee { form, "CurrFee" };
inline constexpr Forms::Label lblNotes { form, "lblNotes" };
inline constexpr Forms::TextBox txtNotes { form, "txtNotes" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// All eighteen declared controls once each, including the hidden lblUniqueID; the form entry
// itself is not among them.
inline constexpr Forms::ControlName controls[]
    = { pnlMain, lblSecurity, pnlSecurity,     lblBlock,         pnlBlock,     lblUniqueID,
        lblDate, dtDate,      lblCostOfShares, CurrCostOfShares, lblNumShares, DblNumShares,
        lblFee,  CurrFee,     lblNotes,        txtNotes,         btnOK,        btnCancel };

} // namespace dlgModifyTransForm
