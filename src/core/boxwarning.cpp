#include "core/boxwarning.h"

#include "core/aux1.h"
#include "platform/ui/interaction.h"

#include <QMetaObject>

void RefuseBoxValue(const Forms::TextBox& box, const QString& text, int style, const QString& title)
{
    MsgBox(text, style, title);
    BoxValueAccepted(box, false);
}

bool BoxValueAccepted(const Forms::TextBox& box, bool accepted)
{
    if (!accepted && Forms::IsLoaded(box.form)) {
        // Once the focus change under way, if any, is over: a box being left loses the focus after
        // its check has run.
        QMetaObject::invokeMethod(Forms::Find(box), "takeFocusBack", Qt::QueuedConnection);
    }
    return accepted;
}

bool BoxDateValid(const Forms::TextBox& box, const QString& label, QDate& date)
{
    return BoxValueAccepted(box, DateValid(Forms::Text(box), label, date));
}
