/*
 * Declares the control names of the dlgAdjustBlock form as constexpr Forms entries, each bound to
 * form. The dialog's constructor creates its controls under these names, and its date check reads
 * dtDate back through Forms::Text.
 */
#pragma once

#include "platform/ui/forms.h"

// An adjustment of the selected block's shares and cost basis.
namespace dlgAdjustBlockForm {

inline constexpr Forms::Form form { "dlgAdjustBlock" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label lblSecurity { form, "lblSecurity" };
// A Label rather than a TextBox: the security is displayed, not entered.
inline constexpr Forms::Label pnlSecurity { form, "pnlSecurity" };
inline constexpr Forms::Label lblBlock { form, "lblBlock" };
inline constexpr Forms::Label pnlBlock { form, "pnlBlock" };
inline constexpr Forms::Label lblDate { form, "lblDate" };
// Declared as a TextBox, so its content is read as text by Forms::Text even though the dialog
// builds a DateBox under this name.
inline constexpr Forms::TextBox dtDate { form, "dtDate" };
inline constexpr Forms::Label lblNumShares { form, "lblNumShares" };
inline constexpr Forms::TextBox DblNumShares { form, "DblNumShares" };
inline constexpr Forms::Label lblCostBasis { form, "lblCostBasis" };
inline constexpr Forms::TextBox CurrCostBasis { form, "CurrCostBasis" };
inline constexpr Forms::Label lblNotes { form, "lblNotes" };
inline constexpr Forms::TextBox txtNotes { form, "txtNotes" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// Lists all fifteen declared controls, each once; the form entry itself is not among them.
inline constexpr Forms::ControlName controls[]
    = { pnlMain,      lblSecurity,  pnlSecurity,   lblBlock, pnlBlock, lblDate, dtDate,   lblNumShares,
        DblNumShares, lblCostBasis, CurrCostBasis, lblNotes, txtNotes, btnOK,   btnCancel };

} // namespace dlgAdjustBlockForm
