#pragma once

#include "platform/ui/forms.h"

// "Backup - Restore": the notice and the two data folders.
namespace dlgBackupRestoreForm {

inline constexpr Forms::Form form { "dlgBackupRestore" };
inline constexpr Forms::Label lblSSFTitle { form, "lblSSFTitle" };
inline constexpr Forms::Label lblSSFfolder { form, "lblSSFfolder" };
inline constexpr Forms::Label lblTaxpayerTitle { form, "lblTaxpayerTitle" };
inline constexpr Forms::Label lblTaxpayerFolder { form, "lblTaxpayerFolder" };
inline constexpr Forms::Label txtBakInfo { form, "txtBakInfo" };
inline constexpr Forms::Plain btnClose { form, "btnClose" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { lblSSFTitle, lblSSFfolder, lblTaxpayerTitle, lblTaxpayerFolder, txtBakInfo, btnClose };

} // namespace dlgBackupRestoreForm
