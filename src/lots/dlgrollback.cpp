/*
 * Builds the Rollback Transactions dialog. It has security and block panels, a rollback-to date, a
 * group of six check boxes for transaction kinds, and a group choosing this block or all blocks,
 * with OK and Cancel. The check boxes are made from one table, so their order there is their order
 * in the group, in tab order and in the hint loop. OK calls RollBack_OK and Cancel closes through
 * reject.
 */
#include "lots/dlgrollback.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/entryboxes.h"
#include "lots/dlgrollbackform.h"
#include "lots/f_rollbk.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

DlgRollback::DlgRollback(QWidget* parent)
    : LotsDialog(dlgRollbackForm::form, dlgRollbackForm::pnlMain, QStringLiteral("Rollback Transactions"),
                 parent)
{
    namespace F = dlgRollbackForm;
    QFrame* main = background();
    QLabel* security = panel(F::pnlSecurity);
    QLabel* block = panel(F::pnlBlock);
    auto* date = field(new DateBox(main), F::dtDate, [] { CheckdateRB(); });

    auto* kinds = Forms::Named(new QGroupBox(QStringLiteral("Rollback:"), main), F::fraRollback);
    auto* kindsLayout = new QVBoxLayout(kinds);
    // One row per kind, giving the box's form name and its caption with mnemonic. A new row gets a
    // box, a layout slot and a tab stop from the loop, but the hint loop below covers only indices
    // 0 to 4.
    const std::pair<const Forms::CheckBox*, const char*> boxes[] = {
        { &F::chkBuys, "&Buys" },
        { &F::chkReinvests, "&Reinvestments" },
        { &F::chkSells, "&Sells" },
        { &F::chkSplits, "Stock S&plits" },
        { &F::chkDividends, "Stock &Dividends" },
        { &F::chkAdjusts, "Ad&justments" },
    };
    QList<QCheckBox*> checks;
    for (const auto& [name, caption] : boxes) {
        checks << field(new QCheckBox(QLatin1String(caption), kinds), *name);
        kindsLayout->addWidget(checks.last());
    }

    auto* blocks = Forms::Named(new QGroupBox(QStringLiteral("Block(s):"), main), F::fraBlocks);
    auto* scope = field(new ChoiceList({ { QStringLiteral("&Only this block"), Qt::Key_O },
                                         { QStringLiteral("&All blocks"), Qt::Key_A } },
                                       blocks),
                        F::CSoptBlocks);
    // Starts on 0, so Only this block is chosen until the user picks All blocks.
    scope->setValue(0);
    auto* blocksLayout = new QVBoxLayout(blocks);
    blocksLayout->addWidget(scope);

    QPushButton* ok = button(F::btnOK, QStringLiteral("OK"));
    QPushButton* cancel = button(F::btnCancel, QStringLiteral("Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(label(F::lblSecurity, QStringLiteral("Security:")), 0, 0);
    grid->addWidget(security, 0, 1, 1, 2);
    grid->addWidget(label(F::lblBlock, QStringLiteral("Block:")), 1, 0);
    grid->addWidget(block, 1, 1, 1, 2);
    grid->addWidget(label(F::lblDate, QStringLiteral("Rollback &to:"), date), 2, 0);
    grid->addWidget(date, 2, 1, Qt::AlignLeft);
    grid->addWidget(kinds, 3, 0, 1, 2);
    // The scope group sits in column 2 beside the kinds, top-aligned so it does not stretch to
    // their height.
    grid->addWidget(blocks, 3, 2, Qt::AlignTop);

    QHBoxLayout* buttons = buttonRow({ ok, cancel });
    auto* layout = new QVBoxLayout(main);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Focus runs from the date through the six boxes in table order and then to the first scope
    // option; the last option leads to OK.
    setTabOrder(date, checks.first());
    for (int i = 1; i < checks.size(); ++i) {
        setTabOrder(checks[i - 1], checks[i]);
    }
    setTabOrder(checks.last(), scope->buttons().first());
    setTabOrder(scope->buttons().last(), ok);
    setTabOrder(ok, cancel);

    connect(ok, &QPushButton::clicked, this, [] { RollBack_OK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    DialogHints* h = hints();
    h->set(cancel, QStringLiteral("Click here to cancel this Rollback"));
    h->set(ok, QStringLiteral("Click here to Rollback these transactions"));
    const char* const kindHints[] = { "Buy", "Reinvestment", "Sell", "Stock Split", "Stock Dividend" };
    // Indices 0 to 4 pair with kindHints; for example, i = 2 gives "Click here if you want to
    // rollback 'Sell' transactions". Index 5, Adjustments, has no entry there.
    for (int i = 0; i < 5; ++i) {
        h->set(checks[i],
               QStringLiteral("Click here if you want to rollback '") + QLatin1String(kindHints[i])
                   + QStringLiteral("' transactions"));
    }
    // Adjustments gets a hint function that yields an empty optional rather than a text.
    h->set(checks[5], [] { return std::optional<QString>(); });
    const QString scopeHint
        = QStringLiteral("Indicate whether you want to rollback all blocks or the current block");
    // Each scope option carries the hint for focus only, and the group box carries the same text
    // for the mouse.
    for (QWidget* option : scope->buttons()) {
        h->set(option, scopeHint, DialogHints::FocusOnly);
    }
    h->set(blocks, scopeHint, DialogHints::MouseOnly);
    h->set(date,
           QStringLiteral("Enter the date to Rollback to. This date will be the last date left intact."));
    h->set(kinds, QStringLiteral("Indicate which types of transactions to rollback"), DialogHints::MouseOnly);
    h->set(block, QStringLiteral("This is the current Block"), DialogHints::MouseOnly);
    h->set(security, QStringLiteral("This is the Security you are doing the Rollback for"),
           DialogHints::MouseOnly);
    finish();
}
