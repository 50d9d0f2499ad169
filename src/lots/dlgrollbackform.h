/*
 * Names the eighteen controls of the dlgRollback form as constexpr Forms entries bound to form.
 * They cover the panels and captions, the date box, the two group frames, six kind check boxes and
 * the block option list.
 */
#pragma once

#include "platform/ui/forms.h"

// The transactions of chosen kinds after a date, in one block or all, taken back.
namespace dlgRollbackForm {

inline constexpr Forms::Form form { "dlgRollback" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label lblSecurity { form, "lblSecurity" };
inline constexpr Forms::Label pnlSecurity { form, "pnlSecurity" };
inline constexpr Forms::Label lblBlock { form, "lblBlock" };
inline constexpr Forms::Label pnlBlock { form, "pnlBlock" };
inline constexpr Forms::Label lblDate { form, "lblDate" };
inline constexpr Forms::TextBox dtDate { form, "dtDate" };
// Names the group box that holds the six kind check boxes.
inline constexpr Forms::Label fraRollback { form, "fraRollback" };
// The six CheckBox entries, chkBuys through chkAdjusts, come in the same order as the dialog's
// table of boxes and captions.
inline constexpr Forms::CheckBox chkBuys { form, "chkBuys" };
inline constexpr Forms::CheckBox chkReinvests { form, "chkReinvests" };
inline constexpr Forms::CheckBox chkSells { form, "chkSells" };
inline constexpr Forms::CheckBox chkSplits { form, "chkSplits" };
inline constexpr Forms::CheckBox chkDividends { form, "chkDividends" };
inline constexpr Forms::CheckBox chkAdjusts { form, "chkAdjusts" };
inline constexpr Forms::Label fraBlocks { form, "fraBlocks" };
// 0 only this block, 1 all blocks, -1 none chosen.
inline constexpr Forms::OptionList CSoptBlocks { form, "CSoptBlocks" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// All eighteen declared controls once each; the form entry itself is not among them.
inline constexpr Forms::ControlName controls[]
    = { pnlMain,      lblSecurity, pnlSecurity, lblBlock,     pnlBlock, lblDate,
        dtDate,       fraRollback, chkBuys,     chkReinvests, chkSells, chkSplits,
        chkDividends, chkAdjusts,  fraBlocks,   CSoptBlocks,  btnOK,    btnCancel };

} // namespace dlgRollbackForm
