#pragma once

#include "platform/ui/forms.h"

// The portfolio record dialog, "New Portfolio" or "Modify Portfolio Info" by caption.
namespace dlgNewModPortForm {

inline constexpr Forms::Form form { "dlgNewModPort" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label pnlClientName { form, "pnlClientName" };
inline constexpr Forms::TextBox txtPortName { form, "txtPortName" };
inline constexpr Forms::TextBox txt2ndLine { form, "txt2ndLine" };
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlMain, pnlClientName, txtPortName, txt2ndLine, btnOK, btnCancel };

} // namespace dlgNewModPortForm
