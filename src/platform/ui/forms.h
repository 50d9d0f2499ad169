#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>

// The program's windows by name, loaded when first referred to and kept until unloaded, as the
// procedures that fill and show them expect. Widget libraries register how each form is made; the
// logic reaches a form's controls by their names through their Qt properties, so it needs no widget
// header. A form is a QObject tree whose children carry the control names as object names.
//
// Each form declares its name and its controls once, in a header of its own that both the dialog
// and its logic include (no widget header in it):
//
//     namespace dlgExampleForm {
//     inline constexpr Forms::Form form { "dlgExample" };
//     inline constexpr Forms::TextBox txtName { form, "txtName" };
//     inline constexpr Forms::Label pnlTotal { form, "pnlTotal" };
//     inline constexpr Forms::Label pnlStatus { form, "pnlStatus" }; // a control array: pnlStatus[1]
//     inline constexpr Forms::ControlName controls[] = { txtName, pnlTotal, pnlStatus[0], pnlStatus[1] };
//     }
//
// The dialog names its widgets with Forms::Named(new QLineEdit(this), dlgExampleForm::txtName) and
// registers its maker under dlgExampleForm::form. The logic writes Forms::SetText(txtName, ...):
// the kind of a control decides what the logic may do with it, so a wrong use does not build, and a
// control or property the form does not have raises "item not found" (3265) instead of creating a
// property nobody reads. Forms::ContractProblems checks a form against its whole list at once.
namespace Forms {

// A form, by the name it is registered and loaded under.
struct Form
{
    const char* name;
    QString str() const { return QString::fromLatin1(name); }
};

// What the logic may do with a control, and the properties that takes.
enum class Kind
{
    Plain, // show or hide, enable or disable: "visible", "enabled"
    Label, // and its caption: "text" or "title" (a label, panel, button, frame or grid)
    TextBox, // and "text", "maxLength", "readOnly" (an edit box)
    CheckBox, // and "checked" (a check box or an option button)
    OptionList, // and "Value", the index of the chosen option
    DataList, // and "Rows" to fill it, "SelectedRow" the row picked, "text" what it shows of it
    Object, // a part of the form that is no control, such as a data source
};

// A control of a form by its name; with an index, the element of a control array that carries
// that "Index".
struct ControlName
{
    Form form;
    const char* name;
    Kind kind = Kind::Plain;
    int index = -1;

    QString str() const { return QString::fromLatin1(name); }
    // "txtName", or "pnlStatus(1)" for an element of an array.
    QString display() const;
};

template <Kind K> struct Typed : ControlName
{
    constexpr Typed(Form f, const char* n, int i = -1)
        : ControlName { f, n, K, i }
    {
    }
    constexpr Typed operator[](int i) const { return Typed(form, name, i); }
};

using Plain = Typed<Kind::Plain>;
using Label = Typed<Kind::Label>;
using TextBox = Typed<Kind::TextBox>;
using CheckBox = Typed<Kind::CheckBox>;
using OptionList = Typed<Kind::OptionList>;
using DataList = Typed<Kind::DataList>;
// An object of the form of class T (a QObject), reached as T& through Get.
template <class T> struct Object : Typed<Kind::Object>
{
    using Typed<Kind::Object>::Typed;
};

using Maker = std::function<std::unique_ptr<QObject>()>;

// Registers (or replaces) how a form is made.
void Register(const Form& form, Maker maker);
void Register(const QString& name, Maker maker);
bool IsRegistered(const QString& name);
// The names of every form registered, in no set order.
QStringList Registered();

// The form, made when it is not loaded. An unregistered name raises "object invalid" (3420).
QObject* Load(const Form& form);
QObject* Load(const QString& name);
bool IsLoaded(const Form& form);
bool IsLoaded(const QString& name);
// Destroys the form; a form shown at the moment goes once its event handling has finished.
void Unload(const Form& form);
void Unload(const QString& name);
void UnloadAll();

// Shows the form modally through the interaction seam and returns its result.
int ShowModal(const Form& form);
int ShowModal(const QString& name);

// The form's caption, and whether it shows.
void SetCaption(const Form& form, const QString& text);
QString Caption(const Form& form);
void SetVisible(const Form& form, bool visible);

// A control of the form (loaded when it is not); raises "item not found" (3265) when the form has
// none of that name, or no element of that index.
QObject* Find(const ControlName& control);
QObject* Control(const QString& form, const QString& control);
template <class T> T& Get(const Object<T>& object);

void SetVisible(const ControlName& control, bool visible);
void SetEnabled(const ControlName& control, bool enabled);
bool IsEnabled(const ControlName& control);
// Whether Tab stops at the control; a click still gives it the focus.
void SetTabStop(const ControlName& control, bool stop);

void SetCaption(const Label& label, const QString& text);
QString Caption(const Label& label);

void SetText(const TextBox& box, const QString& text);
QString Text(const TextBox& box);
void SetMaxLength(const TextBox& box, int length);
int MaxLength(const TextBox& box);
void SetReadOnly(const TextBox& box, bool readOnly);

void SetChecked(const CheckBox& box, bool checked);
bool IsChecked(const CheckBox& box);

void SetValue(const OptionList& list, int value);
int Value(const OptionList& list);

// A list's rows, each a list of texts; the row picked, empty while none is.
void SetRows(const DataList& list, const QVariantList& rows);
QStringList SelectedRow(const DataList& list);
QString Text(const DataList& list);

// A property a control declares beyond its kind's.
void SetProperty(const ControlName& control, const char* property, const QVariant& value);
QVariant Property(const ControlName& control, const char* property);

// For one object: the caption it shows (a form's title, a label's, button's or edit box's text, a
// frame's or grid's title), visibility, enabling, and any property it has. A property the object
// does not have, statically or set when it was made, raises "item not found" (3265); a value of the
// wrong type, "type mismatch" (13).
void SetCaption(QObject* object, const QString& text);
QString Caption(const QObject* object);
void SetEnabled(QObject* object, bool enabled);
void SetVisible(QObject* object, bool visible);
void SetProperty(QObject* object, const char* property, const QVariant& value);
QVariant Property(const QObject* object, const char* property);
bool HasProperty(const QObject* object, const char* property);

// The properties a control of each kind must have.
QStringList PropertiesOf(Kind kind);

// Names a control the way the logic finds it: its object name and, for an element of an array, its
// "Index". Named returns the object, to name it where it is made.
void Name(QObject* object, const ControlName& control);
template <class T> T* Named(T* object, const ControlName& control)
{
    Name(object, control);
    return object;
}

// What a loaded form lacks of its declared controls: one line per missing control or property,
// none when the form keeps its contract.
QStringList ContractProblems(std::span<const ControlName> controls);
QStringList ContractProblems(std::initializer_list<ControlName> controls);

[[noreturn]] void throwWrongObject(const ControlName& control);

template <class T> T& Get(const Object<T>& object)
{
    T* found = qobject_cast<T*>(Find(object));
    if (!found) {
        throwWrongObject(object);
    }
    return *found;
}

} // namespace Forms
