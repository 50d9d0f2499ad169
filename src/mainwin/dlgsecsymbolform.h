#pragma once

#include "platform/ui/forms.h"

class DataSource;

// The Security Symbols File, managed or searched.
namespace dlgSecSymbolForm {

inline constexpr Forms::Form form { "dlgSecSymbol" };
inline constexpr Forms::Plain pnlSecSymbol { form, "pnlSecSymbol" };
inline constexpr Forms::Object<DataSource> dcSecurities { form, "dcSecurities" };
inline constexpr Forms::Label SSdgSecurities { form, "SSdgSecurities" };
inline constexpr Forms::Plain btnAdd { form, "btnAdd" };
inline constexpr Forms::Plain btnModify { form, "btnModify" };
inline constexpr Forms::Plain btnSelect { form, "btnSelect" };
inline constexpr Forms::Plain btnDelete { form, "btnDelete" };
inline constexpr Forms::Plain btnClose { form, "btnClose" };

// Every control above, for the check that the form keeps them.
inline constexpr Forms::ControlName controls[]
    = { pnlSecSymbol, dcSecurities, SSdgSecurities, btnAdd, btnModify, btnSelect, btnDelete, btnClose };

} // namespace dlgSecSymbolForm
