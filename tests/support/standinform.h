#pragma once

#include "platform/ui/forms.h"

#include <QObject>

#include <memory>
#include <span>

// A form for tests of the logic alone: a plain object tree with one child per declared control,
// each carrying its kind's properties, so that the logic fills and reads it as it would the dialog.
// Pass a form header's controls list.
std::unique_ptr<QObject> makeStandInForm(std::span<const Forms::ControlName> controls);

// Registers a stand-in for the form the controls belong to (a form header's controls list), in place
// of its dialog.
void registerStandInForm(std::span<const Forms::ControlName> controls);
