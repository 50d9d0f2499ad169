/*
 * Names the Schedule D options dialog and its controls. They carry the same names the basis dialog
 * hands to taxReportChoices, so both dialogs build the shared scope, type and year-end controls
 * from matching sets.
 */
#pragma once

#include "platform/ui/forms.h"

// "Schedule D Options".
namespace dlgSchedDOptForm {

inline constexpr Forms::Form form { "dlgSchedDOpt" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label fraReportOn { form, "fraReportOn" };
inline constexpr Forms::OptionList CSoptReportOn { form, "CSoptReportOn" };
inline constexpr Forms::Label fraReportType { form, "fraReportType" };
inline constexpr Forms::OptionList CSoptReportType { form, "CSoptReportType" };
inline constexpr Forms::Label lblYearEnd { form, "lblYearEnd" };
// The year end is declared as a text box, and the dialog reads it as shown text.
inline constexpr Forms::TextBox dtYearEnd { form, "dtYearEnd" };
inline constexpr Forms::Plain btnView { form, "btnView" };
inline constexpr Forms::Plain btnPrint { form, "btnPrint" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// All ten controls, everything but the form, in the order they are declared above.
inline constexpr Forms::ControlName controls[]
    = { pnlMain,    fraReportOn, CSoptReportOn, fraReportType, CSoptReportType,
        lblYearEnd, dtYearEnd,   btnView,       btnPrint,      btnCancel };

} // namespace dlgSchedDOptForm
