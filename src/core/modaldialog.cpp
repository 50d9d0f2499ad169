/*
 * Shows a dialog modally in a loop that repeats only while its OK has set the "showAgain"
 * property. The property is cleared before each showing, so one refused OK brings back exactly one
 * more showing.
 */
#include "core/modaldialog.h"

#include "core/shell/lq1.h"
#include "platform/ui/forms.h"

namespace {

constexpr char ShowAgain[] = "showAgain";

} // namespace

void showUntilDone(const Forms::Form& dialog)
{
    while (Forms::IsLoaded(dialog)) {
        Forms::Load(dialog)->setProperty(ShowAgain, false);
        Forms::ShowModal(dialog);
        // A dialog unloaded during its modal run ends the loop at once.
        if (!Forms::IsLoaded(dialog) || !Forms::Load(dialog)->property(ShowAgain).toBool()) {
            break;
        }
    }
    Forms::Unload(dialog);
}

void showAgain(const Forms::Form& dialog)
{
    if (Forms::IsLoaded(dialog) && !ProcessEnded()) {
        Forms::Load(dialog)->setProperty(ShowAgain, true);
    }
}

void closeDialog(const Forms::Form& dialog)
{
    if (Forms::IsLoaded(dialog)) {
        Forms::SetVisible(dialog, false);
        Forms::Unload(dialog);
    }
}
