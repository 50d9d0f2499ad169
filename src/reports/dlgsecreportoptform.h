#pragma once

#include "platform/ui/forms.h"

// "Security Listing Options".
namespace dlgSecReportOptForm {

inline constexpr Forms::Form form { "dlgSecReportOpt" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label fraListFrom { form, "fraListFrom" };
inline constexpr Forms::OptionList CSoptListFrom { form, "CSoptListFrom" };
inline constexpr Forms::Label fraBlocks { form, "fraBlocks" };
inline constexpr Forms::OptionList CSoptSortBy { form, "CSoptSortBy" };
inline constexpr Forms::Plain btnView { form, "btnView" };
inline constexpr Forms::Plain btnPrint { form, "btnPrint" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

inline constexpr Forms::ControlName controls[]
    = { pnlMain, fraListFrom, CSoptListFrom, fraBlocks, CSoptSortBy, btnView, btnPrint, btnCancel };

} // namespace dlgSecReportOptForm
