/*
 * Builds the Modify Transaction dialog for the row selected in the main window's transaction list.
 * It has security and block panels, a hidden id label, date, cost, shares, fee and notes boxes,
 * and OK and Cancel. Every box has its own check, and OK passes everything to ModifyTrans_OK. Most
 * hints are functions rather than fixed texts. Each time one is shown it re-reads the selected row
 * through transactionText, and the cost hint also reads the caption the opening procedure set.
 */
#include "lots/dlgmodifytrans.h"

#include "core/aux1.h"
#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/entryboxes.h"
#include "core/errhndlr.h"
#include "lots/dlgmodifytransform.h"
#include "lots/f_mtrns.h"
#include "mainwin/datasource.h"
#include "platform/db/lqerror.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The selected row's transaction text as the main window lists it, ratios and all.
QString transactionText()
{
    // An LqError while reading the row yields an empty string, so a hint then ends at its fixed
    // prefix.
    try {
        return dcTransactions().Columns(1).toStringOrEmpty();
    } catch (const LqError&) {
        return QString();
    }
}

} // namespace

DlgModifyTrans::DlgModifyTrans(QWidget* parent)
    : LotsDialog(dlgModifyTransForm::form, dlgModifyTransForm::pnlMain, QStringLiteral("Modify Transaction"),
                 parent)
{
    namespace F = dlgModifyTransForm;
    QFrame* main = background();
    QLabel* security = panel(F::pnlSecurity);
    QLabel* block = panel(F::pnlBlock);
    // Created with no text and hidden at once; it still occupies its grid cell at row 1, column 4,
    // beside the block.
    QLabel* uniqueID = label(F::lblUniqueID, QString());
    uniqueID->hide();
    auto* date = field(new DateBox(main), F::dtDate, [] {
        // An empty box is asked for once.
        const QString shown = Forms::Text(dlgModifyTransForm::dtDate);
        // CheckDateMT always runs first. ChkTransDate follows only if CheckDateMT returns true or
        // the box holds a typed date. For example, an empty box with CheckDateMT returning false
        // gets no ChkTransDate call at all.
        if (CheckDateMT() || !NoDateTyped(shown)) {
            ChkTransDate(shown);
        }
    });
    auto* cost = field(new MoneyBox(main), F::CurrCostOfShares, [] { CheckCostOfSharesMT(); });
    auto* shares = field(new SharesBox(main), F::DblNumShares, [] { CheckNumSharesMT(); });
    auto* fee = field(new MoneyBox(main), F::CurrFee, [] { CheckFeeMT(); });
    auto* notes = field(new QLineEdit(main), F::txtNotes);
    notes->setMaxLength(50);
    notes->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    QPushButton* ok = button(F::btnOK, QStringLiteral("OK"));
    QPushButton* cancel = button(F::btnCancel, QStringLiteral("Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(label(F::lblSecurity, QStringLiteral("Security:")), 0, 0);
    grid->addWidget(security, 0, 1, 1, 3);
    grid->addWidget(label(F::lblBlock, QStringLiteral("Block:")), 1, 0);
    grid->addWidget(block, 1, 1, 1, 3);
    grid->addWidget(uniqueID, 1, 4);
    grid->addWidget(label(F::lblDate, QStringLiteral("&Date:"), date), 2, 0);
    grid->addWidget(date, 2, 1, Qt::AlignLeft);
    grid->addWidget(label(F::lblCostOfShares, QStringLiteral("Cost of Shares:"), cost), 3, 0);
    grid->addWidget(cost, 3, 1);
    grid->addWidget(label(F::lblNumShares, QStringLiteral("Number of &Shares:"), shares), 3, 2);
    grid->addWidget(shares, 3, 3);
    grid->addWidget(label(F::lblFee, QStringLiteral("&Fee:"), fee), 4, 0);
    grid->addWidget(fee, 4, 1);
    grid->addWidget(label(F::lblNotes, QStringLiteral("&Notes:"), notes), 5, 0);
    grid->addWidget(notes, 5, 1, 1, 3);

    QHBoxLayout* buttons = buttonRow({ ok, cancel });
    auto* layout = new QVBoxLayout(main);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    setTabOrder(date, cost);
    setTabOrder(cost, shares);
    setTabOrder(shares, fee);
    setTabOrder(fee, notes);
    setTabOrder(notes, ok);
    setTabOrder(ok, cancel);

    connect(ok, &QPushButton::clicked, this, [] { ModifyTrans_OK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    DialogHints* h = hints();
    // about(prefix) makes a hint function that appends the current row's text to a fixed prefix at
    // the moment the hint is shown. Only the pointer is captured, so the prefix must outlive the
    // hint, as the string literals passed below do.
    const auto about = [](const char* start) {
        return [start]() -> std::optional<QString> {
            return QLatin1String(start) + transactionText();
        };
    };
    h->set(ok, QStringLiteral("Click here to enter this modification"));
    h->set(cancel, QStringLiteral("Click here to cancel this modification"));
    h->set(date, [] {
        return std::optional<QString>(QStringLiteral("Enter the date this ") + transactionText()
                                      + QStringLiteral(" occurred on"));
    });
    h->set(shares, about("Enter the correct number of shares for this "));
    // Under the MODIFY_SELL caption the cost box asks for a sale price; every other caption asks
    // for the cost of shares.
    h->set(cost, [this]() -> std::optional<QString> {
        return (windowTitle() == QLatin1String(MODIFY_SELL)
                    ? QStringLiteral("Enter the correct Sale Price for this ")
                    : QStringLiteral("Enter the correct Cost of Shares for this "))
            + transactionText();
    });
    h->set(fee, about("Enter the correct Fee for this "));
    h->set(notes, about("Enter any Notes for this "));
    h->set(security, QStringLiteral("This is the Security that you are modifying a transaction in"),
           DialogHints::MouseOnly);
    h->set(block, QStringLiteral("This is the Block that you are modifying a transaction in"),
           DialogHints::MouseOnly);
    finish();
}
