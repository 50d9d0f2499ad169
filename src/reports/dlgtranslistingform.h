/*
 * Names the Transaction Listing options dialog and its controls, each tied to the dlgTransListing
 * form. The dialog code attaches these names to its widgets.
 */
#pragma once

#include "platform/ui/forms.h"

// "Transaction Listing Options".
namespace dlgTransListingForm {

inline constexpr Forms::Form form { "dlgTransListing" };
inline constexpr Forms::Plain pnlMain { form, "pnlMain" };
inline constexpr Forms::Label fraSelect { form, "fraSelect" };
inline constexpr Forms::OptionList CSoptSelect { form, "CSoptSelect" };
inline constexpr Forms::Label lblBegDate { form, "lblBegDate" };
// Both dates are declared as text boxes; the dialog builds DateBox widgets under these names and
// works with their shown text.
inline constexpr Forms::TextBox CSdtBegDate { form, "CSdtBegDate" };
inline constexpr Forms::Label lblEndDate { form, "lblEndDate" };
inline constexpr Forms::TextBox CSdtEndDate { form, "CSdtEndDate" };
inline constexpr Forms::Plain btnView { form, "btnView" };
inline constexpr Forms::Plain btnPrint { form, "btnPrint" };
inline constexpr Forms::Plain btnCancel { form, "btnCancel" };

// All ten controls, everything but the form itself.
inline constexpr Forms::ControlName controls[]
    = { pnlMain,    fraSelect,   CSoptSelect, lblBegDate, CSdtBegDate,
        lblEndDate, CSdtEndDate, btnView,     btnPrint,   btnCancel };

} // namespace dlgTransListingForm
