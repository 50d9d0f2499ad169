#pragma once

#include "platform/ui/forms.h"

// The blocks just removed because they held no transaction any more, with a printed list on request.
namespace dlgRemBlocksForm {

inline constexpr Forms::Form form { "dlgRemBlocks" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label lblNotes { form, "lblNotes" };
// Its "Rows", a list of texts, one row each.
inline constexpr Forms::Label SSdgRemBlocks { form, "SSdgRemBlocks" };
inline constexpr Forms::Plain btnPrint { form, "btnPrint" };
inline constexpr Forms::Plain btnClose { form, "btnClose" };

inline constexpr Forms::ControlName controls[] = { pnlMain, lblNotes, SSdgRemBlocks, btnPrint, btnClose };

} // namespace dlgRemBlocksForm
