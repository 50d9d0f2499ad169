/*
 * Builds a QObject tree that stands in for a form. The root gets an empty caption and starts
 * hidden. Each control becomes a named child, and every property of its kind is set to the
 * starting value from initialValue. registerStandInForm registers that builder under the controls'
 * form.
 */
#include "standinform.h"

namespace {

QVariant initialValue(const QByteArray& property)
{
    if (property == "visible" || property == "enabled") {
        return true;
    }
    if (property == "readOnly" || property == "checked") {
        return false;
    }
    if (property == "maxLength") {
        return 32767;
    }
    if (property == "Value") {
        return 0;
    }
    if (property == "Rows") {
        return QVariantList();
    }
    if (property == "SelectedRow") {
        return QStringList();
    }
    // Any property not listed above starts as an empty string.
    return QString();
}

} // namespace

std::unique_ptr<QObject> makeStandInForm(std::span<const Forms::ControlName> controls)
{
    auto form = std::make_unique<QObject>();
    form->setProperty("text", QString()); // the caption
    form->setProperty("visible", false);
    for (const Forms::ControlName& c : controls) {
        auto* control = new QObject(form.get());
        Forms::Name(control, c);
        for (const QString& alternatives : Forms::PropertiesOf(c.kind)) {
            // A property listed as alternatives separated by '|' is set under its first name only:
            // "a|b" sets a.
            const QByteArray property = alternatives.section(QLatin1Char('|'), 0, 0).toLatin1();
            control->setProperty(property.constData(), initialValue(property));
        }
    }
    return form;
}

void registerStandInForm(std::span<const Forms::ControlName> controls)
{
    // The lambda copies the span, not the controls, so the list must outlive the registration. The
    // list must also not be empty, since front() names the form.
    Forms::Register(controls.front().form, [controls] { return makeStandInForm(controls); });
}
