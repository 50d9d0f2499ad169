#pragma once

#include "platform/ui/forms.h"

class DataSource;

// The taxpayer list, "Open Taxpayer File" or "Select Taxpayer to Delete" by caption.
namespace dlgOpenClientForm {

inline constexpr Forms::Form form { "dlgOpenClient" };
inline constexpr Forms::Plain pnlOpenClient { form, "pnlOpenClient" };
inline constexpr Forms::Object<DataSource> dcClients { form, "dcClients" };
inline constexpr Forms::Label SSdgClients { form, "SSdgClients" };
inline constexpr Forms::Label btnOpen { form, "btnOpen" };
inline constexpr Forms::Label btnCancel { form, "btnCancel" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlOpenClient, dcClients, SSdgClients, btnOpen, btnCancel };

} // namespace dlgOpenClientForm
