/*
 * Builds the Buy or Reinvest Shares dialog. It has a security panel, date, cost, shares and fee
 * boxes, a read-only total, notes, and OK, Next and Cancel buttons. The cost and fee checks each
 * end by calling ShowTotalCostBR, so the total box follows those two amounts; the shares check
 * does not refresh it. OK and Next both call BuyReinvest_OK, with false and true, and Cancel
 * closes through reject. The security hint is worked out each time it is asked for, from the
 * caption the opening procedure set.
 */
#include "lots/dlgbuyreinvest.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/entryboxes.h"
#include "core/errhndlr.h"
#include "lots/dlgbuyreinvestform.h"
#include "lots/entryvalues.h"
#include "lots/f_buyrnv.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

DlgBuyReinvest::DlgBuyReinvest(QWidget* parent)
    : LotsDialog(dlgBuyReinvestForm::form, dlgBuyReinvestForm::pnlMain,
                 QStringLiteral("Buy or Reinvest Shares"), parent)
{
    namespace F = dlgBuyReinvestForm;
    QFrame* main = background();
    QLabel* security = panel(F::pnlSecurity);
    // ChkTransDate runs on the shown text before CheckDateBR, the dialog's own date check.
    auto* date = field(new DateBox(main), F::dtDate, [] {
        ChkTransDate(Forms::Text(dlgBuyReinvestForm::dtDate));
        CheckDateBR();
    });
    auto* cost = field(new MoneyBox(main), F::CurrCostOfShares, [] {
        CheckCostSharesBR();
        ShowTotalCostBR();
    });
    auto* shares = field(new SharesBox(main), F::DblNumShares, [] { CheckNumSharesBR(); });
    auto* fee = field(new MoneyBox(main), F::CurrFee, [] {
        CheckFeeBR();
        ShowTotalCostBR();
    });
    // The total is output only: being read-only, it takes no typing, and having no focus policy,
    // it drops out of the tab chain set below.
    auto* total = field(new MoneyBox(main), F::CurrTotalCost);
    total->setReadOnly(true);
    total->setFocusPolicy(Qt::NoFocus);
    auto* notes = field(new QLineEdit(main), F::txtNotes);
    notes->setMaxLength(50);
    notes->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    // All three money boxes start from a default Currency's text, and the shares box starts from
    // zero shares.
    for (QLineEdit* amount :
         { static_cast<QLineEdit*>(cost), static_cast<QLineEdit*>(fee), static_cast<QLineEdit*>(total) }) {
        amount->setText(MoneyText(Currency()));
    }
    shares->setText(SharesText(0));

    QPushButton* ok = button(F::btnOK, QStringLiteral("OK"));
    QPushButton* next = button(F::btnNext, QStringLiteral("Next"));
    QPushButton* cancel = button(F::btnCancel, QStringLiteral("Cancel"));

    // Four columns: cost and shares share row 2, so the security and notes rows span columns 1 to
    // 3 to match.
    auto* grid = new QGridLayout;
    grid->addWidget(label(F::lblSecurity, QStringLiteral("Security:")), 0, 0);
    grid->addWidget(security, 0, 1, 1, 3);
    grid->addWidget(label(F::lblDate, QStringLiteral("&Date:"), date), 1, 0);
    grid->addWidget(date, 1, 1, Qt::AlignLeft);
    grid->addWidget(label(F::lblCostOfShares, QStringLiteral("&Cost of Shares:"), cost), 2, 0);
    grid->addWidget(cost, 2, 1);
    grid->addWidget(label(F::lblNumShares, QStringLiteral("Number of &Shares:"), shares), 2, 2);
    grid->addWidget(shares, 2, 3);
    grid->addWidget(label(F::lblFee, QStringLiteral("&Fee:"), fee), 3, 0);
    grid->addWidget(fee, 3, 1);
    grid->addWidget(label(F::lblTotalCost, QStringLiteral("Total Cost:"), total), 4, 0);
    grid->addWidget(total, 4, 1);
    grid->addWidget(label(F::lblNotes, QStringLiteral("&Notes:"), notes), 5, 0);
    grid->addWidget(notes, 5, 1, 1, 3);

    QHBoxLayout* buttons = buttonRow({ ok, next, cancel });
    auto* layout = new QVBoxLayout(main);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    setTabOrder(date, cost);
    setTabOrder(cost, shares);
    setTabOrder(shares, fee);
    setTabOrder(fee, notes);
    setTabOrder(notes, ok);
    setTabOrder(ok, next);
    setTabOrder(next, cancel);

    // The flag passed to BuyReinvest_OK is the only difference between OK and Next.
    connect(ok, &QPushButton::clicked, this, [] { BuyReinvest_OK(false); });
    connect(next, &QPushButton::clicked, this, [] { BuyReinvest_OK(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    DialogHints* h = hints();
    h->set(ok, QStringLiteral("Click here to Enter this transaction"));
    h->set(next, QStringLiteral("Click here to Enter this transaction, and then enter another."));
    h->set(cancel, QStringLiteral("Click here to Cancel this transaction"));
    h->set(date, QStringLiteral("Enter the date that this transaction was made"));
    h->set(cost, QStringLiteral("Enter the Cost of the Shares, not including the Fee"));
    h->set(shares, QStringLiteral("Enter the Number of Shares added to this Security"));
    h->set(fee, QStringLiteral("Enter the Fee charged for this transaction"));
    h->set(total, QStringLiteral("This is the Total Cost of this transaction"));
    h->set(notes, QStringLiteral("Enter any additional information about this transaction here"));
    h->set(
        security,
        [this]() -> std::optional<QString> {
            // Any caption other than BUY_SHARES gets the reinvestment text.
            return windowTitle() == QLatin1String(BUY_SHARES)
                ? QStringLiteral("This is the Security that you are entering a Buy for")
                : QStringLiteral("This is the Security that you are entering a Reinvestment for");
        },
        DialogHints::MouseOnly);
    finish(false);
}
