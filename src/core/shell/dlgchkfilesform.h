#pragma once

#include "platform/ui/forms.h"

// The start-up check's question about a taxpayer or a taxpayer file.
namespace dlgChkFilesForm {

inline constexpr Forms::Form form { "dlgChkFiles" };
inline constexpr Forms::Label lblNotice { form, "lblNotice" };
inline constexpr Forms::Plain btnDelete { form, "btnDelete" };
inline constexpr Forms::Plain btnCreate { form, "btnCreate" };
inline constexpr Forms::Plain btnIgnore { form, "btnIgnore" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[] = { lblNotice, btnDelete, btnCreate, btnIgnore };

} // namespace dlgChkFilesForm
