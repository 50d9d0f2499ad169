#pragma once

#include "platform/ui/forms.h"

// "Compressing Files..." or "Repairing Files...": the run's progress, one row for the Security
// Symbols File (0) and one for the taxpayer files (1).
namespace dlgCR_ReportForm {

inline constexpr Forms::Form form { "dlgCR_Report" };
inline constexpr Forms::Label pnlMain { form, "pnlMain" };
inline constexpr Forms::Label pnlTarget { form, "pnlTarget" }; // pnlTarget[0] to pnlTarget[1]
inline constexpr Forms::Label pnlStatus { form, "pnlStatus" }; // pnlStatus[0] to pnlStatus[1]
inline constexpr Forms::Label pnlTime { form, "pnlTime" }; // pnlTime[0] to pnlTime[1]
inline constexpr Forms::Label CSlblNotes { form, "CSlblNotes" };
inline constexpr Forms::Plain btnClose { form, "btnClose" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlMain,    pnlTarget[0], pnlTarget[1], pnlStatus[0], pnlStatus[1],
        pnlTime[0], pnlTime[1],   CSlblNotes,   btnClose };

} // namespace dlgCR_ReportForm
