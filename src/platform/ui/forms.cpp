#include "platform/ui/forms.h"

#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"

#include <QHash>
#include <QMetaProperty>
#include <QPointer>

namespace {

struct Registry
{
    QHash<QString, Forms::Maker> makers;
    QHash<QString, QPointer<QObject>> loaded;
};

Registry& registry()
{
    static Registry r;
    return r;
}

bool hasProperty(const QObject* o, const char* name)
{
    return o->metaObject()->indexOfProperty(name) >= 0;
}

} // namespace

namespace Forms {

void Register(const QString& name, Maker maker)
{
    registry().makers.insert(name, std::move(maker));
}

bool IsRegistered(const QString& name)
{
    return registry().makers.contains(name);
}

QObject* Load(const QString& name)
{
    Registry& r = registry();
    const auto it = r.loaded.find(name);
    if (it != r.loaded.end() && it.value()) {
        return it.value();
    }
    const auto maker = r.makers.find(name);
    if (maker == r.makers.end()) {
        throwError(Err::ObjectInvalid, QStringLiteral("The form '%1' is not available.").arg(name));
    }
    std::unique_ptr<QObject> form = maker.value()();
    form->setObjectName(name);
    QObject* raw = form.release(); // owned by the registry until unloaded
    r.loaded.insert(name, raw);
    return raw;
}

bool IsLoaded(const QString& name)
{
    const auto it = registry().loaded.constFind(name);
    return it != registry().loaded.constEnd() && it.value();
}

void Unload(const QString& name)
{
    const QPointer<QObject> form = registry().loaded.take(name);
    if (form) {
        form->deleteLater();
    }
}

void UnloadAll()
{
    const QStringList names = registry().loaded.keys();
    for (const QString& name : names) {
        const QPointer<QObject> form = registry().loaded.take(name);
        delete form.data();
    }
}

QObject* Control(const QString& form, const QString& control)
{
    QObject* f = Load(form);
    QObject* c = f->findChild<QObject*>(control);
    if (!c) {
        throwError(Err::ItemNotFound,
                   QStringLiteral("The form '%1' has no control '%2'.").arg(form, control));
    }
    return c;
}

int ShowModal(const QString& name)
{
    return ui().showModal(Load(name));
}

void SetCaption(QObject* control, const QString& text)
{
    if (control->isWidgetType() && !control->parent()) {
        control->setProperty("windowTitle", text);
    } else if (hasProperty(control, "text")) {
        control->setProperty("text", text);
    } else if (hasProperty(control, "title")) {
        control->setProperty("title", text);
    } else if (control->isWidgetType()) {
        control->setProperty("windowTitle", text);
    } else {
        control->setProperty("text", text); // a plain object standing in for a control
    }
}

QString Caption(const QObject* control)
{
    if (control->isWidgetType() && !control->parent()) {
        return control->property("windowTitle").toString();
    }
    for (const char* p : { "text", "title", "windowTitle" }) {
        if (hasProperty(control, p)) {
            return control->property(p).toString();
        }
    }
    return control->property("text").toString();
}

void SetEnabled(QObject* control, bool enabled)
{
    control->setProperty("enabled", enabled);
}

void SetVisible(QObject* control, bool visible)
{
    control->setProperty("visible", visible);
}

} // namespace Forms
