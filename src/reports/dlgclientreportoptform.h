/*
 * Names the Taxpayer Listing options dialog and its controls, each tied to the dlgClientReportOpt
 * form. The dialog code attaches these names to its widgets.
 */
#pragma once

#include "platform/ui/forms.h"

// "Taxpayer Listing Options".
namespace dlgClientReportOptForm {

inline constexpr Forms::Form form { "dlgClientReportOpt" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label fraBlocks { form, "fraBlocks" };
inline constexpr Forms::OptionList CSoptSortBy { form, "CSoptSortBy" };
inline constexpr Forms::Plain btnView { form, "btnView" };
inline constexpr Forms::Plain btnPrint { form, "btnPrint" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// All six controls, everything but the form itself.
inline constexpr Forms::ControlName controls[]
    = { pnlMain, fraBlocks, CSoptSortBy, btnView, btnPrint, btnCancel };

} // namespace dlgClientReportOptForm
