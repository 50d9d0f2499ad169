/*
 * Builds the Adjust Block dialog. It has read-only security and block panels, then date, shares,
 * cost basis and notes boxes in a caption/value grid above an OK and Cancel row. Each box is
 * created through field under its dlgAdjustBlockForm name, and only the date box gets a check: it
 * validates the shown text and reports whether that text parses as a date. OK hands the entry to
 * AdjustBlock_OK and Cancel closes through reject. Hints are attached last, and finish is called
 * once everything is in place.
 */
#include "lots/dlgadjustblock.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/entryboxes.h"
#include "core/errhndlr.h"
#include "lots/dlgadjustblockform.h"
#include "lots/entryvalues.h"
#include "lots/f_adjst.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

DlgAdjustBlock::DlgAdjustBlock(QWidget* parent)
    : LotsDialog(dlgAdjustBlockForm::form, dlgAdjustBlockForm::pnlMain, QStringLiteral("Adjust Block"),
                 parent)
{
    namespace F = dlgAdjustBlockForm;
    QFrame* main = background();
    QLabel* security = panel(F::pnlSecurity);
    QLabel* block = panel(F::pnlBlock);
    // The check is captureless, so it reads the box back by its form name through Forms::Text
    // rather than through the date pointer. ChkTransDate sees the text first, and BoxValueAccepted
    // then gets false whenever readDate yields no value for that same text.
    auto* date = field(new DateBox(main), F::dtDate, [] {
        const QString shown = Forms::Text(dlgAdjustBlockForm::dtDate);
        ChkTransDate(shown);
        BoxValueAccepted(dlgAdjustBlockForm::dtDate, readDate(shown).has_value());
    });
    auto* shares = field(new SharesBox(main), F::DblNumShares);
    auto* cost = field(new MoneyBox(main), F::CurrCostBasis);
    auto* notes = field(new QLineEdit(main), F::txtNotes);
    // Notes hold at most 50 characters, and the box is widened to about 50 average characters so a
    // full note fits.
    notes->setMaxLength(50);
    notes->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    // Both adjustment boxes start from formatted text: zero shares and a default-constructed
    // Currency.
    shares->setText(SharesText(0));
    cost->setText(MoneyText(Currency()));
    QPushButton* ok = button(F::btnOK, QStringLiteral("OK"));
    QPushButton* cancel = button(F::btnCancel, QStringLiteral("Cancel"));
    QLabel* dateLabel = label(F::lblDate, QStringLiteral("&Date:"), date);

    auto* grid = new QGridLayout;
    grid->addWidget(label(F::lblSecurity, QStringLiteral("Security:")), 0, 0);
    grid->addWidget(security, 0, 1);
    grid->addWidget(label(F::lblBlock, QStringLiteral("Block:")), 1, 0);
    grid->addWidget(block, 1, 1);
    grid->addWidget(dateLabel, 2, 0);
    grid->addWidget(date, 2, 1, Qt::AlignLeft);
    grid->addWidget(label(F::lblNumShares, QStringLiteral("Adjustment to &Shares:"), shares), 3, 0);
    grid->addWidget(shares, 3, 1, Qt::AlignLeft);
    grid->addWidget(label(F::lblCostBasis, QStringLiteral("Adjustment to &Cost Basis:"), cost), 4, 0);
    grid->addWidget(cost, 4, 1, Qt::AlignLeft);
    grid->addWidget(label(F::lblNotes, QStringLiteral("&Notes:"), notes), 5, 0);
    grid->addWidget(notes, 5, 1);

    QHBoxLayout* buttons = buttonRow({ ok, cancel });
    auto* layout = new QVBoxLayout(main);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Focus moves from date to shares, cost, notes, OK and Cancel; the two panels are left out of
    // the chain.
    setTabOrder(date, shares);
    setTabOrder(shares, cost);
    setTabOrder(cost, notes);
    setTabOrder(notes, ok);
    setTabOrder(ok, cancel);

    connect(ok, &QPushButton::clicked, this, [] { AdjustBlock_OK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    DialogHints* h = hints();
    h->set(ok, QStringLiteral("Click here to enter this adjustment"));
    h->set(cancel, QStringLiteral("Click here to cancel this adjustment"));
    h->set(date, QStringLiteral("Enter the Date this adjustment was made"));
    h->set(shares, QStringLiteral("Enter the adjustment to the number of Shares in this Block"));
    h->set(cost, QStringLiteral("Enter the adjustment to the Cost Basis for this Block"));
    h->set(notes, QStringLiteral("Enter any additional information about this adjustment here"));
    h->set(security, QStringLiteral("This is the Security you are making an Adjustment to"),
           DialogHints::MouseOnly);
    h->set(block, QStringLiteral("This is the Block you are making an Adjustment to"),
           DialogHints::MouseOnly);
    h->set(dateLabel, QString(), DialogHints::MouseOnly);
    finish();
}
