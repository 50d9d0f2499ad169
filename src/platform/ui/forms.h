#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The program's windows by name, loaded when first referred to and kept until unloaded, as the
// procedures that fill and show them expect. Widget libraries register how each form is made; the
// logic reaches a form's controls by their names through their Qt properties, so it needs no widget
// header. A form is a QObject tree whose children carry the control names as object names.
namespace Forms {

using Maker = std::function<std::unique_ptr<QObject>()>;

// Registers (or replaces) how a form is made.
void Register(const QString& name, Maker maker);
bool IsRegistered(const QString& name);

// The form, made when it is not loaded. An unregistered name raises "object invalid" (3420).
QObject* Load(const QString& name);
bool IsLoaded(const QString& name);
// Destroys the form; a form shown at the moment goes once its event handling has finished.
void Unload(const QString& name);
void UnloadAll();

// A control of a loaded form by its name; raises "item not found" (3265) when it has none.
QObject* Control(const QString& form, const QString& control);

// Shows the form modally through the interaction seam and returns its result.
int ShowModal(const QString& name);

// The text a control shows: a form's caption, a label's, a button's, a frame's title or an edit
// box's text, whichever the control has.
void SetCaption(QObject* control, const QString& text);
QString Caption(const QObject* control);
void SetEnabled(QObject* control, bool enabled);
void SetVisible(QObject* control, bool visible);

} // namespace Forms
