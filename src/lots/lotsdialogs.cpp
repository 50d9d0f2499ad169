/*
 * Reads the main window's current selection for the lots dialogs, and shows, closes and focuses
 * their forms through Forms.
 */
#include "lots/lotsdialogs.h"

#include "core/modaldialog.h"
#include "mainwin/datasource.h"

#include <QMetaObject>

QString SelectedSecName()
{
    return Forms::Caption(mainWindowControl(QStringLiteral("txtSecName")));
}

std::int32_t SelectedSecID()
{
    return dcSecList().Columns(2).toLong();
}

QString SelectedBlockID()
{
    return dcBlocks().Columns(0).toStringOrEmpty();
}

std::int32_t SelectedBlockNo()
{
    return dcBlocks().Columns(1).toLong();
}

void ShowAndRelease(const Forms::Form& form)
{
    // The guard's destructor unloads the form, so the form is released whether ShowModal returns
    // normally or throws.
    struct Release
    {
        const Forms::Form& form;
        ~Release() { Forms::Unload(form); }
    } release { form };
    Forms::ShowModal(form);
}

void CloseAndRelease(const Forms::Form& form)
{
    closeDialog(form);
}

void SetFocusTo(const Forms::ControlName& control)
{
    QMetaObject::invokeMethod(Forms::Find(control), "setFocus");
}
