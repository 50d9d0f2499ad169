#pragma once

// What the procedures of the lots dialogs share: the main window's selection they show and the
// modal showing of a dialog that is released on every way out.

#include "platform/ui/forms.h"

#include <QString>

#include <cstdint>

// The selected security's name as the main window's panel shows it, and its Sec ID.
QString SelectedSecName();
std::int32_t SelectedSecID();
// The selected block's label and number.
QString SelectedBlockID();
std::int32_t SelectedBlockNo();

// Shows the loaded dialog modally and releases it once it is closed, also on an error.
void ShowAndRelease(const Forms::Form& form);
// Closes a dialog shown modally and releases it.
void CloseAndRelease(const Forms::Form& form);

// Gives the control the keyboard focus.
void SetFocusTo(const Forms::ControlName& control);
