#pragma once

#include "platform/ui/forms.h"

// "Delete Backup Files".
namespace dlgDelBackupsForm {

inline constexpr Forms::Form form { "dlgDelBackups" };
inline constexpr Forms::Label pnlMain { form, "pnlMain" };
inline constexpr Forms::Label lblNote1 { form, "lblNote1" };
inline constexpr Forms::Label lblNote2 { form, "lblNote2" };
inline constexpr Forms::Label lblNote3 { form, "lblNote3" };
inline constexpr Forms::Plain btnNotes { form, "btnNotes" };
inline constexpr Forms::Plain btnDelete { form, "btnDelete" };
inline constexpr Forms::Plain btnClose { form, "btnClose" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlMain, lblNote1, lblNote2, lblNote3, btnNotes, btnDelete, btnClose };

} // namespace dlgDelBackupsForm
