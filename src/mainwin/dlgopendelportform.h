#pragma once

#include "platform/ui/forms.h"

class DataSource;

// The portfolio list, "Open Portfolio" or "Delete Portfolio" by caption.
namespace dlgOpenDelPortForm {

inline constexpr Forms::Form form { "dlgOpenDelPort" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Object<DataSource> dcPortfolios { form, "dcPortfolios" };
inline constexpr Forms::Label SSdgPortfolios { form, "SSdgPortfolios" };
inline constexpr Forms::Plain btnOpen { form, "btnOpen" };
inline constexpr Forms::Plain btnDelete { form, "btnDelete" };
inline constexpr Forms::Plain btnClose { form, "btnClose" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlMain, dcPortfolios, SSdgPortfolios, btnOpen, btnDelete, btnClose };

} // namespace dlgOpenDelPortForm
