#pragma once

#include "platform/ui/widgetunit.h"

// Registers the Security Symbols File dialog "dlgSecSymbol" and the add-and-modify-security dialog
// "dlgAddModSec" with Forms, and connects the menu items that open them and delete a security.
void registerSecurityForms();
