#pragma once

// A box's value refused with a warning, when the box is left or on OK: once the warning is answered,
// the focus is back in that box with its text selected (core/entryboxes.h), so that what the user
// types next replaces the value instead of landing in whatever control the focus was going to.

#include "platform/ui/forms.h"

#include <QDate>
#include <QString>

// The warning (OK button), then the focus back in the box.
void RefuseBoxValue(const Forms::TextBox& box, const QString& text, int style, const QString& title);

// For a check that shows its own warning, such as a date check: the focus back in the box when it
// refused the value. Returns whether it accepted it.
bool BoxValueAccepted(const Forms::TextBox& box, bool accepted);

// The date check of what the box holds (core/aux1.h DateValid), the focus back in the box when it
// refused the date.
bool BoxDateValid(const Forms::TextBox& box, const QString& label, QDate& date);
