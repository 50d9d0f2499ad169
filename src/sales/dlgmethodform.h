#pragma once

#include "platform/ui/forms.h"

// The sell method prompt.
namespace dlgMethodForm {

inline constexpr Forms::Form form { "dlgMethod" };
inline constexpr Forms::Label lblMessageLine { form, "lblMessageLine" };
inline constexpr Forms::Label fraMethod { form, "fraMethod" };
// Its value is the chosen method's code, 0 to 3.
inline constexpr Forms::OptionList CSoptMethod { form, "CSoptMethod" };
// Hidden unless given a caption.
inline constexpr Forms::CheckBox chkOption1 { form, "chkOption1" };
inline constexpr Forms::Plain CSbtnOK { form, "CSbtnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };

inline constexpr Forms::ControlName controls[]
    = { lblMessageLine, fraMethod, CSoptMethod, chkOption1, CSbtnOK, btnCancel, pnlMain };

} // namespace dlgMethodForm
