/*
 * Runs the modal sell-method prompt and passes its answer through giSellMethodChoice.
 * RetrieveSellMethod loads and presets the form, clears the global and shows the form modally. The
 * OK, Cancel and key handlers set the global or the option and hide the form, which lets the modal
 * call return. SetNewSellMethod asks for confirmation, then writes the prompt's answer to the
 * selected security and to the stored method.
 */
#include "sales/sellmeth.h"

#include "core/errhndlr.h"
#include "mainwin/datasource.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "sales/db_meth.h"
#include "sales/dlgmethodform.h"
#include "sales/f_sell1.h"
#include "sales/f_sell2.h"

// Shared by the prompt and its handlers: RetrieveSellMethod reads it after ShowModal returns, so a
// handler must set it before hiding the form.
std::int16_t giSellMethodChoice = SELL_NOT_SELECTED;

namespace {

using namespace dlgMethodForm;

// The report option dialog from which the basis run asks; it gives way to the prompt.
const QString BasisReportOptions = QStringLiteral("dlgBasisReportOpt");

// Declared inside RetrieveSellMethod's try block, so the prompt is unloaded on a normal return and
// also when an LqError leaves the block, before the catch runs.
struct UnloadPrompt
{
    ~UnloadPrompt() { Forms::Unload(form); }
};

} // namespace

std::int16_t RetrieveSellMethod(std::int16_t iDefault, const QString& sMessage, const QString& sOptionText,
                                int& iOptionValue)
{
    iOptionValue = 0;
    try {
        UnloadPrompt unload;
        Forms::Load(form);
        // A default of SELL_NOT_SELECTED falls back to FIFO, so some option is always preset.
        Forms::SetValue(CSoptMethod, iDefault == SELL_NOT_SELECTED ? SELL_FIFO : iDefault);
        Forms::SetCaption(lblMessageLine, sMessage);
        if (!sOptionText.isEmpty()) {
            Forms::SetVisible(chkOption1, true);
            Forms::SetCaption(Forms::Find(chkOption1), sOptionText);
        }
        if (Forms::IsLoaded(BasisReportOptions)) {
            Forms::SetVisible(Forms::Load(BasisReportOptions), false);
        }
        // The buttons set the answer; closing the window, or an error on the way, chooses nothing.
        giSellMethodChoice = SELL_NOT_SELECTED;
        Forms::ShowModal(form);
        // The check box is read only when it was shown; otherwise iOptionValue keeps the 0 set on
        // entry.
        if (!sOptionText.isEmpty()) {
            iOptionValue = Forms::IsChecked(chkOption1) ? 1 : 0;
        }
        return giSellMethodChoice;
    } catch (const LqError& e) {
        giSellMethodChoice = SELL_NOT_SELECTED;
        iOptionValue = 0;
        ErrorExit(e, "RetrieveSellMethod");
    }
    return SELL_NOT_SELECTED;
}

void SetNewSellMethod()
{
    try {
        if (MsgBox(QStringLiteral("Once a sell method has been used for selling shares, it must be ")
                       + QStringLiteral("used for all additional sales of the stock.  Are you sure you ")
                       + QStringLiteral("want to change the method?"),
                   vbYesNo + vbQuestion, QStringLiteral("Change Method?"))
            == vbNo) {
            return;
        }
        // The stored method is turned into a name and back into a code, and that code becomes the
        // prompt's default.
        const std::int16_t current = GetSellMethod(GetSellName(StoredSellMethod()));
        int option = 0;
        const std::int16_t chosen = RetrieveSellMethod(current, QString(), QString(), option);
        // Cancel or closing the window leaves both the security's row and the stored method
        // unchanged.
        if (chosen != SELL_NOT_SELECTED) {
            ModSellMethod(dcSecList().Columns(0).toString(), chosen);
            SetStoredSellMethod(chosen);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "SetNewSellMethod");
    }
}

void Method_OK()
{
    try {
        // The choice is stored before the hide because hiding ends ShowModal, after which
        // RetrieveSellMethod returns the global.
        giSellMethodChoice = std::int16_t(Forms::Value(CSoptMethod));
        Forms::SetVisible(form, false);
    } catch (const LqError& e) {
        giSellMethodChoice = SELL_NOT_SELECTED;
        ErrorExit(e, "Method_OK");
    }
}

void Method_Cancel()
{
    // Cleared outside the try, so the choice is empty even if hiding the form fails.
    giSellMethodChoice = SELL_NOT_SELECTED;
    try {
        Forms::SetVisible(form, false);
    } catch (const LqError& e) {
        ErrorExit(e, "Method_Cancel");
    }
}

int MethodForLetter(QChar letter, int current)
{
    switch (letter.toUpper().unicode()) {
    case 'P':
        return SELL_SPECIFIC_ID;
    case 'F':
        return SELL_FIFO;
    case 'S':
        // With FIFO chosen, S gives specific identification; a second S gives average single; a
        // third goes back to specific identification.
        return current == SELL_SPECIFIC_ID ? SELL_AVERAGE_SINGLE : SELL_SPECIFIC_ID;
    case 'D':
        return SELL_AVERAGE_DOUBLE;
    default:
        return -1;
    }
}

void Method_KeyPress(const QString& typed)
{
    try {
        // Only a single typed character is mapped; empty or longer text gives -1 and leaves the
        // option as it is.
        const int code = typed.size() == 1 ? MethodForLetter(typed.at(0), Forms::Value(CSoptMethod)) : -1;
        if (code >= 0) {
            Forms::SetValue(CSoptMethod, code);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "Method_KeyPress");
    }
}
