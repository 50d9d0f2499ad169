/*
 * Names each control of the About box once, as typed constants tied to the form, so code refers to
 * a control through its constant. The controls array lists them all, with both entries of the
 * indexed logo name.
 */
#pragma once

#include "platform/ui/forms.h"

// The About box.
namespace dlgAboutForm {

// The form's name, which DlgAbout sets as its object name. Each control below is declared with it.
inline constexpr Forms::Form form { "dlgAbout" };
inline constexpr Forms::Plain pnlAbout { form, "pnlAbout" };
// An indexed name: the dialog builds its two logo labels from imgWLQ1[0] and imgWLQ1[1].
inline constexpr Forms::Plain imgWLQ1 { form, "imgWLQ1" }; // imgWLQ1[0] to imgWLQ1[1]
inline constexpr Forms::Label pnlWLQ { form, "pnlWLQ" };
inline constexpr Forms::Label lblVersion { form, "lblVersion" };
inline constexpr Forms::Label lblCopyRight { form, "lblCopyRight" };
inline constexpr Forms::Plain pnlAbout2 { form, "pnlAbout2" };
inline constexpr Forms::Label lblProgrammer { form, "lblProgrammer" };
inline constexpr Forms::Plain pnlAbout3 { form, "pnlAbout3" };
inline constexpr Forms::Label Label3 { form, "Label3" };
inline constexpr Forms::Label lblBBS { form, "lblBBS" };
inline constexpr Forms::Label Label1 { form, "Label1" };
inline constexpr Forms::Label lblEmail { form, "lblEmail" };
inline constexpr Forms::Label lblPhone { form, "lblPhone" };
inline constexpr Forms::Label lblFAX { form, "lblFAX" };
inline constexpr Forms::Label lblPOBox { form, "lblPOBox" };
inline constexpr Forms::Label lblCityState { form, "lblCityState" };
inline constexpr Forms::Plain imgCookie { form, "imgCookie" };
inline constexpr Forms::Label lblUsage { form, "lblUsage" };
inline constexpr Forms::Plain btnClose { form, "btnClose" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlAbout,      imgWLQ1[0], imgWLQ1[1],   pnlWLQ,    lblVersion, lblCopyRight, pnlAbout2,
        lblProgrammer, pnlAbout3,  Label3,       lblBBS,    Label1,     lblEmail,     lblPhone,
        lblFAX,        lblPOBox,   lblCityState, imgCookie, lblUsage,   btnClose };

} // namespace dlgAboutForm
