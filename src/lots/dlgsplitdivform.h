/*
 * Names each control of the dlgSplitDiv form. Every constant is bound to form and typed by its
 * kind: plain, label, text box or option list. controls lists them all.
 */
#pragma once

#include "platform/ui/forms.h"

// A stock split or stock dividend, new or replacing a whole stored one; the caption is the mode.
namespace dlgSplitDivForm {

inline constexpr Forms::Form form { "dlgSplitDiv" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label lblSecurity { form, "lblSecurity" };
// A label despite its pnl name; the dialog gets it as a QLabel through panel, as it does pnlBlock.
inline constexpr Forms::Label pnlSecurity { form, "pnlSecurity" };
inline constexpr Forms::Label lblBlock { form, "lblBlock" };
inline constexpr Forms::Label pnlBlock { form, "pnlBlock" };
inline constexpr Forms::Label lblBlocks { form, "lblBlocks" };
// 0 this block, 1 all blocks.
inline constexpr Forms::OptionList CSoptBlocks { form, "CSoptBlocks" };
inline constexpr Forms::Label lblDate { form, "lblDate" };
inline constexpr Forms::TextBox dtDate { form, "dtDate" };
inline constexpr Forms::Label lblPreRatio { form, "lblPreRatio" };
inline constexpr Forms::TextBox DblPreRatio { form, "DblPreRatio" };
inline constexpr Forms::Label lblPostRatio { form, "lblPostRatio" };
inline constexpr Forms::TextBox DblPostRatio { form, "DblPostRatio" };
inline constexpr Forms::Label lblExplanation { form, "lblExplanation" };
inline constexpr Forms::Label lblNotes { form, "lblNotes" };
inline constexpr Forms::TextBox txtNotes { form, "txtNotes" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// Holds all eighteen constants declared after form, in declaration order. A control added above
// must be added here too.
inline constexpr Forms::ControlName controls[]
    = { pnlMain,      lblSecurity,    pnlSecurity, lblBlock,    pnlBlock,    lblBlocks,
        CSoptBlocks,  lblDate,        dtDate,      lblPreRatio, DblPreRatio, lblPostRatio,
        DblPostRatio, lblExplanation, lblNotes,    txtNotes,    btnOK,       btnCancel };

} // namespace dlgSplitDivForm
