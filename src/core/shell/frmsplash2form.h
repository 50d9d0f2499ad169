#pragma once

#include "platform/ui/forms.h"

// The start-up window.
namespace frmSplash2Form {

inline constexpr Forms::Form form { "frmSplash2" };
inline constexpr Forms::Label pnlProgName { form, "pnlProgName" };
inline constexpr Forms::Plain imgLogo { form, "imgLogo" };
inline constexpr Forms::Label lblVersion { form, "lblVersion" };
inline constexpr Forms::Label lblCredits { form, "lblCredits" };
inline constexpr Forms::Label pnlLegal { form, "pnlLegal" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[] = { pnlProgName, imgLogo, lblVersion, lblCredits, pnlLegal };

} // namespace frmSplash2Form
