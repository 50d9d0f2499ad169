/*
 * Keeps the program's forms in one process-wide registry: a maker per registered name, and each
 * loaded instance held through a QPointer, so a form destroyed elsewhere reads as not loaded and
 * the next Load makes it anew. Every control call resolves its ControlName through Find. Find
 * loads the form, looks up the child by object name and, for an array element, by its "Index"
 * property. The call then reads or writes one Qt property through SetProperty or Property, which
 * raise LqError rather than quietly adding a dynamic property. ContractProblems runs the same
 * lookups over a declared list and collects each failure as a line of text.
 */
#include "platform/ui/forms.h"

#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"

#include <QHash>
#include <QMetaProperty>
#include <QPointer>

namespace {

struct Registry
{
    // One maker per form name; a later Register under the same name replaces it.
    QHash<QString, Forms::Maker> makers;
    // The QPointer turns null once the form object is destroyed, whoever deletes it, so a stale
    // entry reads as null.
    QHash<QString, QPointer<QObject>> loaded;
};

Registry& registry()
{
    // Built on first call, so any registration, however early, finds it constructed.
    static Registry r;
    return r;
}

bool hasStatic(const QObject* o, const char* name)
{
    // Sees only properties declared to the meta-object; dynamic ones are checked separately.
    return o->metaObject()->indexOfProperty(name) >= 0;
}

QString nameOf(const QObject* o)
{
    // Falls back to the class name so that an error can name an unnamed object too.
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

[[noreturn]] void noProperty(const QObject* o, const char* property)
{
    throwError(Err::ItemNotFound,
               QStringLiteral("'%1' has no property '%2'.").arg(nameOf(o), QLatin1String(property)));
}

// A loaded form bears the name it is registered under.
bool isLoadedForm(const QObject* o)
{
    // A destroyed entry gives null and another object gives a different pointer, so only the very
    // object registered counts.
    return registry().loaded.value(o->objectName()) == o;
}

// The property that holds what a control shows as its caption. A form is a window of its own,
// also when another window owns it.
const char* captionProperty(const QObject* o)
{
    if (o->isWidgetType() && (!o->parent() || isLoadedForm(o))) {
        return "windowTitle";
    }
    // The order settles objects that have both properties: such an object gets its "text".
    for (const char* p : { "text", "title" }) {
        if (Forms::HasProperty(o, p)) {
            return p;
        }
    }
    return nullptr;
}

} // namespace

namespace Forms {

QString ControlName::display() const
{
    return index < 0 ? str() : QStringLiteral("%1(%2)").arg(str()).arg(index);
}

void Register(const Form& form, Maker maker)
{
    Register(form.str(), std::move(maker));
}

void Register(const QString& name, Maker maker)
{
    registry().makers.insert(name, std::move(maker));
}

bool IsRegistered(const QString& name)
{
    return registry().makers.contains(name);
}

QStringList Registered()
{
    return registry().makers.keys();
}

QObject* Load(const Form& form)
{
    return Load(form.str());
}

QObject* Load(const QString& name)
{
    Registry& r = registry();
    // An entry whose QPointer went null falls through, and a new form is made under the same name.
    const auto it = r.loaded.find(name);
    if (it != r.loaded.end() && it.value()) {
        return it.value();
    }
    const auto maker = r.makers.find(name);
    if (maker == r.makers.end()) {
        throwError(Err::ObjectInvalid, QStringLiteral("The form '%1' is not available.").arg(name));
    }
    // The maker runs only here, once per load; naming the result after its key lets isLoadedForm
    // recognise it.
    std::unique_ptr<QObject> form = maker.value()();
    form->setObjectName(name);
    QObject* raw = form.release(); // owned by the registry until unloaded
    r.loaded.insert(name, raw);
    return raw;
}

bool IsLoaded(const Form& form)
{
    return IsLoaded(form.str());
}

bool IsLoaded(const QString& name)
{
    const auto it = registry().loaded.constFind(name);
    return it != registry().loaded.constEnd() && it.value();
}

void Unload(const Form& form)
{
    Unload(form.str());
}

void Unload(const QString& name)
{
    // The entry is taken out first, so IsLoaded is false at once, even while the object still
    // waits for deleteLater.
    const QPointer<QObject> form = registry().loaded.take(name);
    if (form) {
        form->deleteLater();
    }
}

void UnloadAll()
{
    // The keys are copied first because take changes the hash during the loop.
    const QStringList names = registry().loaded.keys();
    for (const QString& name : names) {
        const QPointer<QObject> form = registry().loaded.take(name);
        // Deletes at once rather than later; a QPointer already null yields nullptr, and deleting
        // that does nothing.
        delete form.data();
    }
}

int ShowModal(const Form& form)
{
    return ShowModal(form.str());
}

int ShowModal(const QString& name)
{
    // Load makes the form when needed, so showing an unloaded form creates it first.
    return ui().showModal(Load(name));
}

void SetCaption(const Form& form, const QString& text)
{
    SetCaption(Load(form), text);
}

QString Caption(const Form& form)
{
    return Caption(Load(form));
}

void SetVisible(const Form& form, bool visible)
{
    SetVisible(Load(form), visible);
}

QObject* Control(const QString& form, const QString& control)
{
    // Searches the whole tree below the form by object name and takes the first match, so nested
    // controls are found.
    QObject* c = Load(form)->findChild<QObject*>(control);
    if (!c) {
        throwError(Err::ItemNotFound,
                   QStringLiteral("The form '%1' has no control '%2'.").arg(form, control));
    }
    return c;
}

QObject* Find(const ControlName& control)
{
    // Without an index, this takes the first child of that name, whatever its "Index".
    if (control.index < 0) {
        return Control(control.form.str(), control.str());
    }
    const QList<QObject*> elements = Load(control.form)->findChildren<QObject*>(control.str());
    for (QObject* element : elements) {
        // An element without an "Index" property gives an invalid QVariant and never matches.
        if (element->property("Index") == QVariant(control.index)) {
            return element;
        }
    }
    // Reached when no child of that name carries the index, including when no child has that name
    // at all.
    throwError(
        Err::ItemNotFound,
        QStringLiteral("The form '%1' has no control '%2'.").arg(control.form.str(), control.display()));
}

void throwWrongObject(const ControlName& control)
{
    throwError(Err::ObjectInvalid,
               QStringLiteral("'%1' of the form '%2' is not what the program expects there.")
                   .arg(control.display(), control.form.str()));
}

void SetVisible(const ControlName& control, bool visible)
{
    SetVisible(Find(control), visible);
}

void SetEnabled(const ControlName& control, bool enabled)
{
    SetEnabled(Find(control), enabled);
}

bool IsEnabled(const ControlName& control)
{
    return Property(Find(control), "enabled").toBool();
}

void SetTabStop(const ControlName& control, bool stop)
{
    QObject* c = Find(control);
    // Widgets take Tab behaviour through focusPolicy: StrongFocus accepts Tab and clicks,
    // ClickFocus only clicks. Other objects need a "TabStop" property or raise 3265.
    if (c->isWidgetType()) {
        SetProperty(c, "focusPolicy", QVariant::fromValue(stop ? Qt::StrongFocus : Qt::ClickFocus));
    } else {
        SetProperty(c, "TabStop", stop);
    }
}

void SetCaption(const Label& label, const QString& text)
{
    SetCaption(Find(label), text);
}

QString Caption(const Label& label)
{
    return Caption(Find(label));
}

void SetText(const TextBox& box, const QString& text)
{
    SetProperty(Find(box), "text", text);
}

QString Text(const TextBox& box)
{
    return Property(Find(box), "text").toString();
}

void SetMaxLength(const TextBox& box, int length)
{
    SetProperty(Find(box), "maxLength", length);
}

int MaxLength(const TextBox& box)
{
    return Property(Find(box), "maxLength").toInt();
}

void SetReadOnly(const TextBox& box, bool readOnly)
{
    SetProperty(Find(box), "readOnly", readOnly);
}

void SetChecked(const CheckBox& box, bool checked)
{
    SetProperty(Find(box), "checked", checked);
}

bool IsChecked(const CheckBox& box)
{
    return Property(Find(box), "checked").toBool();
}

void SetValue(const OptionList& list, int value)
{
    SetProperty(Find(list), "Value", value);
}

int Value(const OptionList& list)
{
    return Property(Find(list), "Value").toInt();
}

void SetRows(const DataList& list, const QVariantList& rows)
{
    SetProperty(Find(list), "Rows", rows);
}

QStringList SelectedRow(const DataList& list)
{
    return Property(Find(list), "SelectedRow").toStringList();
}

QString Text(const DataList& list)
{
    return Property(Find(list), "text").toString();
}

void SetProperty(const ControlName& control, const char* property, const QVariant& value)
{
    SetProperty(Find(control), property, value);
}

QVariant Property(const ControlName& control, const char* property)
{
    return Property(Find(control), property);
}

void SetCaption(QObject* object, const QString& text)
{
    // Without a caption property, the error names "text" as the missing property.
    const char* p = captionProperty(object);
    if (!p) {
        noProperty(object, "text");
    }
    SetProperty(object, p, text);
}

QString Caption(const QObject* object)
{
    const char* p = captionProperty(object);
    if (!p) {
        noProperty(object, "text");
    }
    return Property(object, p).toString();
}

void SetEnabled(QObject* object, bool enabled)
{
    SetProperty(object, "enabled", enabled);
}

void SetVisible(QObject* object, bool visible)
{
    SetProperty(object, "visible", visible);
}

bool HasProperty(const QObject* object, const char* property)
{
    // True for a declared property or for one set dynamically earlier, such as the "Index" that
    // Name sets.
    return hasStatic(object, property) || object->dynamicPropertyNames().contains(QByteArray(property));
}

void SetProperty(QObject* object, const char* property, const QVariant& value)
{
    // A declared property that refuses the value, for instance one it cannot convert to its type,
    // raises type mismatch.
    if (hasStatic(object, property)) {
        if (!object->setProperty(property, value)) {
            throwError(Err::TypeMismatch,
                       QStringLiteral("'%1' does not take %2 as its '%3'.")
                           .arg(nameOf(object), value.toString(), QLatin1String(property)));
        }
    } else if (object->dynamicPropertyNames().contains(QByteArray(property))) {
        // Qt's setProperty returns false for a dynamic property even when it stores the value, so
        // the result is not checked here.
        object->setProperty(property, value);
    } else {
        noProperty(object, property);
    }
}

QVariant Property(const QObject* object, const char* property)
{
    // Checked first because asking for an unknown name gives an invalid QVariant, which would read
    // as empty or zero.
    if (!HasProperty(object, property)) {
        noProperty(object, property);
    }
    return object->property(property);
}

QStringList PropertiesOf(Kind kind)
{
    // Every kind but Object needs "visible" and "enabled"; an entry with "|" is met by any one of
    // its alternatives.
    QStringList properties { QStringLiteral("visible"), QStringLiteral("enabled") };
    switch (kind) {
    case Kind::Plain:
        break;
    case Kind::Label:
        properties << QStringLiteral("text|title");
        break;
    case Kind::TextBox:
        properties << QStringLiteral("text") << QStringLiteral("maxLength") << QStringLiteral("readOnly");
        break;
    case Kind::CheckBox:
        properties << QStringLiteral("checked");
        break;
    case Kind::OptionList:
        properties << QStringLiteral("Value");
        break;
    case Kind::DataList:
        properties << QStringLiteral("text") << QStringLiteral("Rows") << QStringLiteral("SelectedRow");
        break;
    case Kind::Object:
        // Object lists nothing: such parts are checked by class in Get, not by property.
        return {};
    }
    return properties;
}

void Name(QObject* object, const ControlName& control)
{
    // Every element of an array shares the object name; only "Index", set for an index of 0 or
    // more, tells them apart.
    object->setObjectName(control.str());
    if (control.index >= 0) {
        object->setProperty("Index", control.index);
    }
}

QStringList ContractProblems(std::span<const ControlName> controls)
{
    QStringList problems;
    for (const ControlName& c : controls) {
        const QString where = c.form.str() + QLatin1Char('.') + c.display();
        QObject* found = nullptr;
        try {
            // Find loads the form, so checking a contract creates any form not yet loaded.
            found = Find(c);
        } catch (const LqError& e) {
            problems << where + QStringLiteral(": ") + e.text();
            continue;
        }
        for (const QString& alternatives : PropertiesOf(c.kind)) {
            bool any = false;
            for (const QString& p : alternatives.split(QLatin1Char('|'))) {
                // For a Label entry "text|title", either property on the element found is enough.
                any = any || HasProperty(found, p.toLatin1().constData());
            }
            if (!any) {
                problems << where + QStringLiteral(": no property '%1'").arg(alternatives);
            }
        }
    }
    return problems;
}

QStringList ContractProblems(std::initializer_list<ControlName> controls)
{
    // The span views the list's own array and is used only within this call, while the list still
    // exists.
    return ContractProblems(std::span<const ControlName>(controls.begin(), controls.size()));
}

} // namespace Forms
