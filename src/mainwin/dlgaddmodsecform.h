/*
 * Names each control of the dlgAddModSec form as a typed constant that carries its owning form and
 * its control name. The controls array collects all fourteen of them so that a check can confirm
 * the form still keeps every one.
 */
#pragma once

#include "platform/ui/forms.h"

// Adding or changing a security, in the mode its caption names.
namespace dlgAddModSecForm {

// Each constant below is built on this form value, which ties its name to dlgAddModSec.
inline constexpr Forms::Form form { "dlgAddModSec" };
inline constexpr Forms::Plain pnlAddModSec { form, "pnlAddModSec" };
inline constexpr Forms::Label lblSymbol { form, "lblSymbol" };
inline constexpr Forms::TextBox txtSymbol { form, "txtSymbol" };
inline constexpr Forms::Plain btnFind { form, "btnFind" };
inline constexpr Forms::Label lblSecName { form, "lblSecName" };
inline constexpr Forms::TextBox txtSecName { form, "txtSecName" };
inline constexpr Forms::Label lblCusip { form, "lblCusip" };
inline constexpr Forms::TextBox txtCusip { form, "txtCusip" };
inline constexpr Forms::Label lbl2ndLine { form, "lbl2ndLine" };
inline constexpr Forms::TextBox txt2ndLine { form, "txt2ndLine" };
inline constexpr Forms::Label lblPortfolio { form, "lblPortfolio" };
// pnlPortfolio is typed as a Label, not a Plain panel like pnlAddModSec, so it is named as a label
// wherever it is used.
inline constexpr Forms::Label pnlPortfolio { form, "pnlPortfolio" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlAddModSec, lblSymbol,  txtSymbol,  btnFind,      lblSecName,   txtSecName, lblCusip,
        txtCusip,     lbl2ndLine, txt2ndLine, lblPortfolio, pnlPortfolio, btnOK,      btnCancel };

} // namespace dlgAddModSecForm
