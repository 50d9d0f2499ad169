/*
 * Builds the prompt for a number of shares, which serves both adding shares to the sale and
 * removing them from it. Its window title picks the wording of the OK and Cancel hints. OK, Enter
 * in the field, and closing the window all go to the free NumShares_OK and NumShares_Cancel
 * handlers.
 */
#include "sales/dlgnumshares.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "platform/ui/forms.h"
#include "sales/dlgpicksharesform.h"
#include "sales/f_selspc.h"
#include "sales/salewidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace F = dlgNumSharesForm;

} // namespace

DlgNumShares::DlgNumShares(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Shares"));
    auto* main = Forms::Named(new QFrame(this), F::pnlMain);
    auto* note = Forms::Named(new QLabel(main), F::lblNote);
    note->setTextFormat(Qt::PlainText);
    auto* maximum = Forms::Named(new QLabel(main), F::lblMaxShares);
    maximum->setTextFormat(Qt::PlainText);
    // The maximum label starts hidden and is not put in the layout.
    maximum->hide();
    // A number of shares to move is never negative: the minus is not taken.
    auto* number = Forms::Named(SaleNumberBox(NumberBox::Kind::Shares, false, main), F::DblNumShares);
    // A mnemonic in the note's text moves the focus to the number.
    note->setBuddy(number);
    const OkCancelRow buttons(main, F::btnOK, F::btnCancel);
    QPushButton* ok = buttons.ok;
    QPushButton* cancel = buttons.cancel;

    auto* inside = new QVBoxLayout(main);
    inside->addWidget(note);
    inside->addWidget(number);
    inside->addLayout(buttons.layout);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(main);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(number, ok);
    setTabOrder(ok, cancel);
    // The number starts focused and selected, so typing replaces the value shown.
    number->setFocus();
    number->selectAll();

    connect(ok, &QPushButton::clicked, this, [] { NumShares_OK(); });
    // The prompt's one field: Enter in it answers, as in every one-field prompt.
    (new EnterMovesOn(this))->watchAll({ number });
    // Enter in the field clicks OK, so it answers through the same handler as the button.
    connect(number, &QLineEdit::returnPressed, ok, &QPushButton::click);

    // Read when a hint shows, not when it is built; any title other than "Add Shares" gives the
    // removing wording.
    const auto adding = [this] {
        return windowTitle() == QLatin1String("Add Shares");
    };
    auto* hints = new DialogHints(this);
    hints->set(ok, [adding]() -> std::optional<QString> {
        return adding() ? QStringLiteral("Click here to add the shares")
                        : QStringLiteral("Click here to remove the shares");
    });
    hints->set(cancel, [adding]() -> std::optional<QString> {
        return adding() ? QStringLiteral("Click here to cancel adding these shares")
                        : QStringLiteral("Click here to cancel removing these shares");
    });
    hints->set(number, QStringLiteral("Enter the number of shares here"));
    hints->set(main, QString(), DialogHints::MouseOnly);
    hints->install();
}

void DlgNumShares::reject()
{
    // QDialog::reject is not called, so the window stays open unless NumShares_Cancel closes it.
    NumShares_Cancel();
}
