#pragma once

#include "platform/ui/forms.h"

// "Designate File Locations": the central folder and the taxpayer folder, each with a picker.
namespace dlgFileLocForm {

inline constexpr Forms::Form form { "dlgFileLoc" };
inline constexpr Forms::Label fraSSF { form, "fraSSF" };
inline constexpr Forms::Label lblSSF { form, "lblSSF" };
inline constexpr Forms::TextBox txtSSF { form, "txtSSF" };
inline constexpr Forms::Plain btnSSF { form, "btnSSF" };
inline constexpr Forms::Label fraClient { form, "fraClient" };
inline constexpr Forms::Label lblClient { form, "lblClient" };
inline constexpr Forms::TextBox txtClient { form, "txtClient" };
inline constexpr Forms::Plain btnClient { form, "btnClient" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { fraSSF, lblSSF, txtSSF, btnSSF, fraClient, lblClient, txtClient, btnClient, btnOK, btnCancel };

} // namespace dlgFileLocForm
