/*
 * Builds the stock split or dividend dialog. Each control is made and tied to its dlgSplitDivForm
 * name through field, panel, label or button, then placed in a grid of caption and control rows
 * above a row holding OK and Cancel. The mode is never stored: it is read from the window title
 * each time, by splitMode and by the OK handler. Each hint is a lambda that picks its split or
 * dividend text when it is called, so the hints follow whatever caption the dialog carries at that
 * moment. finish is called last, after every control and hint is set.
 */
#include "lots/dlgsplitdiv.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/entryboxes.h"
#include "lots/dlgsplitdivform.h"
#include "lots/entryvalues.h"
#include "lots/f_sptdiv.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

DlgSplitDiv::DlgSplitDiv(QWidget* parent)
    : LotsDialog(dlgSplitDivForm::form, dlgSplitDivForm::pnlMain, QStringLiteral("Stock Split or Dividend"),
                 parent)
{
    namespace F = dlgSplitDivForm;
    QFrame* main = background();
    QLabel* security = panel(F::pnlSecurity);
    QLabel* block = panel(F::pnlBlock);
    // The options' order gives their values: This Block is 0 and All Blocks is 1, the numbering
    // CSoptBlocks uses. Each option is paired with a key.
    auto* scope = field(new ChoiceList({ { QStringLiteral("&This Block"), Qt::Key_T },
                                         { QStringLiteral("&All Blocks"), Qt::Key_A } },
                                       main),
                        F::CSoptBlocks);
    // A split or dividend is usually the whole security's.
    scope->setValue(1);
    auto* date = field(new DateBox(main), F::dtDate, [] { CheckDateSD(); });
    auto* pre = field(new SharesBox(main), F::DblPreRatio, [] { CheckPreRatioSD(); });
    auto* post = field(new SharesBox(main), F::DblPostRatio, [] { CheckPostRatioSD(); });
    // Both ratio parts start as SharesText(0), which is "0".
    pre->setText(SharesText(0));
    post->setText(SharesText(0));
    // Starts empty. Word wrap keeps a long text within the two columns it spans in row 6.
    QLabel* explanation = label(F::lblExplanation, QString());
    explanation->setWordWrap(true);
    auto* notes = field(new QLineEdit(main), F::txtNotes);
    notes->setMaxLength(50);
    // About fifty average characters wide, so the box can show as much text as setMaxLength lets
    // it hold.
    notes->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    QPushButton* ok = button(F::btnOK, QStringLiteral("OK"));
    QPushButton* cancel = button(F::btnCancel, QStringLiteral("Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(label(F::lblSecurity, QStringLiteral("Security:")), 0, 0);
    grid->addWidget(security, 0, 1);
    grid->addWidget(label(F::lblBlock, QStringLiteral("Block:")), 1, 0);
    grid->addWidget(block, 1, 1);
    // Aligned to the top so the caption sits level with the first option, not with the middle of
    // the list.
    grid->addWidget(label(F::lblBlocks, QStringLiteral("Calculate for:"), scope->buttons().first()), 2, 0,
                    Qt::AlignTop);
    grid->addWidget(scope, 2, 1);
    grid->addWidget(label(F::lblDate, QStringLiteral("&Date:"), date), 3, 0);
    grid->addWidget(date, 3, 1, Qt::AlignLeft);
    grid->addWidget(label(F::lblPreRatio, QStringLiteral("&Ratio of Number of New Shares:"), pre), 4, 0);
    grid->addWidget(pre, 4, 1, Qt::AlignLeft);
    grid->addWidget(label(F::lblPostRatio, QStringLiteral("To Number of &Old Shares:"), post), 5, 0);
    grid->addWidget(post, 5, 1, Qt::AlignLeft);
    grid->addWidget(explanation, 6, 0, 1, 2);
    grid->addWidget(label(F::lblNotes, QStringLiteral("&Notes:"), notes), 7, 0);
    grid->addWidget(notes, 7, 1);

    QHBoxLayout* buttons = buttonRow({ ok, cancel });
    auto* layout = new QVBoxLayout(main);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Tab leaves the option list from its last button, then goes through date, both ratio parts,
    // notes, OK and Cancel.
    setTabOrder(scope->buttons().last(), date);
    setTabOrder(date, pre);
    setTabOrder(pre, post);
    setTabOrder(post, notes);
    setTabOrder(notes, ok);
    setTabOrder(ok, cancel);

    // SplitDiv_OK gets true only under one of the two modify captions, that is, when a whole
    // stored entry is being replaced.
    connect(ok, &QPushButton::clicked, this, [this] {
        SplitDiv_OK(windowTitle() == QLatin1String(MODIFY_ENTIRE_SPLIT)
                    || windowTitle() == QLatin1String(MODIFY_ENTIRE_DIVIDEND));
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    DialogHints* h = hints();
    // byMode captures two literals and returns a lambda. Each time that lambda runs, splitMode
    // picks one of the two from the title at that moment.
    const auto byMode = [this](const char* split, const char* dividend) {
        return [this, split, dividend]() -> std::optional<QString> {
            return QLatin1String(splitMode() ? split : dividend);
        };
    };
    h->set(cancel,
           byMode("Click here to cancel this Stock Split", "Click here to cancel this Stock Dividend"));
    h->set(ok, byMode("Click here to enter this Stock Split", "Click here to enter this Stock Dividend"));
    const auto scopeHint
        = byMode("Select whether you want to add a Split to the current Block, or all Blocks",
                 "Select whether you want to add a Stock Dividend to the current Block, or all Blocks");
    // Every option gets the same hint, shown only on focus.
    for (QWidget* option : scope->buttons()) {
        h->set(option, scopeHint, DialogHints::FocusOnly);
    }
    h->set(pre,
           byMode("Enter the first part of the Split ratio (2 if split is 2 for 1)",
                  "Enter the first part of the Dividend ratio (.1 if dividend is .1 per 1)"));
    h->set(post,
           byMode("Enter the second part of the Split ratio (1 if split is 2 for 1)",
                  "Enter the second part of the Dividend ratio (1 if dividend is .1 per 1)"));
    h->set(date,
           byMode("Enter the date this Stock Split occurred on.",
                  "Enter the date this Stock Dividend occurred on."));
    h->set(security,
           byMode("This is the Security you are entering a Stock Split for",
                  "This is the Security you are entering a Stock Dividend for"),
           DialogHints::MouseOnly);
    h->set(notes, QStringLiteral("Enter any additional information here"));
    h->set(explanation, QString(), DialogHints::MouseOnly);
    finish();
}

// True under the STOCK_SPLIT or MODIFY_ENTIRE_SPLIT caption. Any other title, the dividend
// captions included, means dividend mode.
bool DlgSplitDiv::splitMode() const
{
    return windowTitle() == QLatin1String(STOCK_SPLIT) || windowTitle() == QLatin1String(MODIFY_ENTIRE_SPLIT);
}
