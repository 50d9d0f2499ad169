#pragma once

#include "platform/ui/forms.h"

// "Compress Files" or "Repair Files": which files the run takes.
namespace dlgCompressRepairForm {

inline constexpr Forms::Form form { "dlgCompressRepair" };
inline constexpr Forms::Label pnlMain { form, "pnlMain" };
inline constexpr Forms::CheckBox chkSecFile { form, "chkSecFile" };
inline constexpr Forms::Plain picOptbox { form, "picOptbox" };
inline constexpr Forms::OptionList CSoptClientFiles { form, "CSoptClientFiles" };
inline constexpr Forms::DataList SScboClientFile { form, "SScboClientFile" }; // the taxpayers
inline constexpr Forms::Plain btnCompress { form, "btnCompress" };
inline constexpr Forms::Plain btnRepair { form, "btnRepair" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[] = { pnlMain,         chkSecFile,  picOptbox, CSoptClientFiles,
                                                   SScboClientFile, btnCompress, btnRepair, btnCancel };

} // namespace dlgCompressRepairForm
