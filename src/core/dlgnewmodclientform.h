#pragma once

#include "platform/ui/forms.h"

// The taxpayer record dialog, "New Taxpayer" or "Modify Taxpayer" by caption. The start-up
// check and the opening of a taxpayer file show it too, to make a missing taxpayer file anew.
namespace dlgNewModClientForm {

inline constexpr Forms::Form form { "dlgNewModClient" };
inline constexpr Forms::Plain pnlClientInfo { form, "pnlClientInfo" };
inline constexpr Forms::TextBox txtClientName { form, "txtClientName" };
inline constexpr Forms::Plain btnCalcSortName { form, "btnCalcSortName" };
inline constexpr Forms::TextBox txtSortName { form, "txtSortName" };
inline constexpr Forms::TextBox txtClientCode { form, "txtClientCode" };
inline constexpr Forms::TextBox txtOptLine { form, "txtOptLine" };
inline constexpr Forms::TextBox dtYearEnd { form, "dtYearEnd" }; // month/day/year
inline constexpr Forms::Plain btnOK { form, "btnOK" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlClientInfo, txtClientName, btnCalcSortName, txtSortName, txtClientCode,
        txtOptLine,    dtYearEnd,     btnOK,           btnCancel };

} // namespace dlgNewModClientForm
