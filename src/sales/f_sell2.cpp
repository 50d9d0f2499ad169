#include "sales/f_sell2.h"

#include "core/aux1.h"
#include "core/datafiles/db_clnt.h"
#include "core/errhndlr.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "lots/blockrules.h"
#include "lots/db_trans.h"
#include "mainwin/blockwalk.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"
#include "sales/db_meth.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/f_selspc.h"
#include "sales/gaugesteps.h"

#include <QHash>
#include <QMetaObject>

#include <algorithm>
#include <optional>

namespace {

struct MethodName
{
    std::int16_t code;
    const char* name;
};

// In the order GetSellMethod compares them.
const MethodName methodNames[] = {
    { SELL_NOT_SELECTED, "NOT SELECTED" },
    { SELL_SPECIFIC_ID, "Specific Identification" },
    { SELL_FIFO, "FIFO" },
    { SELL_AVERAGE_SINGLE, "Average Cost - Single Cat." },
    { SELL_AVERAGE_DOUBLE, "Average Cost - Double Cat." },
};

// The blocks of one sale, each once, in the order they were first listed.
QList<BlockShares> mergedByBlock(const QList<BlockShares>& list)
{
    QList<BlockShares> merged;
    QHash<std::int32_t, qsizetype> position;
    for (const BlockShares& entry : list) {
        const auto found = position.constFind(entry.BlockNo);
        if (found == position.constEnd()) {
            position.insert(entry.BlockNo, merged.size());
            merged << entry;
        } else {
            BlockShares& first = merged[found.value()];
            first.Shares = RoundDouble(first.Shares + entry.Shares, 5);
        }
    }
    return merged;
}

std::int32_t selectedSecID()
{
    return dcSecList().Columns(2).toLong();
}

// Why a list of shares cannot be posted as the sale; none when it can.
struct Refusal
{
    QString title;
    QString text;
    int icon = vbExclamation;
};

// The rules every post keeps for the blocks it changes: here the blocks the sale takes from and, when
// it replaces a sale, those the old one took from, looked at as they stood before the old rows went.
std::optional<Refusal> blockRuleRefusal(const QList<BlockShares>& merged, const QDate& dtDate,
                                        const BlockReading& read, const SaleRows* pReplaced)
{
    BlockChanges changes;
    for (const BlockShares& entry : merged) {
        changes[entry.BlockNo].added << DatedShares { dtDate, -entry.Shares, PREC_SELL, TransTable::Sell,
                                                      NewRowID };
    }
    std::optional<BlockReading> before;
    if (pReplaced && !pReplaced->isEmpty()) {
        QHash<std::int32_t, qsizetype> position = BlockPositions(read.blocks);
        const bool allRead = std::all_of(pReplaced->keyBegin(), pReplaced->keyEnd(),
                                         [&](std::int32_t blockNo) { return position.contains(blockNo); });
        // A block bought after the new sale's date is not in its reading.
        before = allRead ? read : ReadBlockTransactions(read.SecID, QDate());
        if (!allRead) {
            position = BlockPositions(before->blocks);
        }
        for (auto rows = pReplaced->constBegin(); rows != pReplaced->constEnd(); ++rows) {
            changes[rows.key()].removed = rows.value();
            const auto at = position.constFind(rows.key());
            if (at != position.constEnd()) {
                QList<DatedShares>& stored = before->transactions[*at];
                stored = InBlockOrder(stored + rows.value());
            }
        }
    }
    const std::optional<BlockRefusal> refusal
        = BlockChangesRefusal(QStringLiteral("sale"), before ? *before : read, changes);
    if (!refusal) {
        return std::nullopt;
    }
    return Refusal { refusal->title, refusal->text };
}

std::optional<Refusal> refusalOf(const QList<BlockShares>& merged, const QDate& dtDate, double dShares,
                                 const BlockReading* pRead, const SaleRows* pReplaced)
{
    if (gbSharesSoldEmpty || merged.isEmpty()) {
        return Refusal { QStringLiteral("No Shares Selected"),
                         QStringLiteral("No shares have been chosen for this sale. Click on the 'Select' ")
                             + QStringLiteral("button to choose the shares to sell, or enter the Number ")
                             + QStringLiteral("of Shares again.") };
    }
    double total = 0;
    for (const BlockShares& entry : merged) {
        total += entry.Shares;
    }
    if (RoundDouble(total, 5) != RoundDouble(dShares, 5)) {
        return Refusal { QStringLiteral("Shares do not match"),
                         QStringLiteral("The shares chosen for this sale add up to ")
                             + formatGeneralNumber(RoundDouble(total, 5)) + QStringLiteral(", not the ")
                             + formatGeneralNumber(dShares)
                             + QStringLiteral(" shares of the sale. Please choose the shares again.") };
    }
    QHash<std::int32_t, BlockBalance> blocks;
    for (const BlockBalance& b : ReadBlocks(selectedSecID(), QDate())) {
        blocks.insert(b.BlockNo, b);
    }
    // What each block can give now, as the shares-left list and the choice oldest first add it up;
    // another program may have sold from it since the pick.
    const bool readHere = pRead && pRead->SecID == selectedSecID() && pRead->Latest == dtDate;
    std::optional<BlockReading> readNow;
    const BlockReading& read
        = readHere ? *pRead : readNow.emplace(ReadBlockTransactions(selectedSecID(), dtDate));
    QHash<std::int32_t, double> available;
    for (const BlockBalance& b : LargestBlockBalancesOf(read)) {
        available.insert(b.BlockNo, b.Shares);
    }
    for (const BlockShares& entry : merged) {
        const auto block = blocks.constFind(entry.BlockNo);
        if (block == blocks.constEnd() || !(entry.Shares > 0)) {
            return Refusal { QStringLiteral("Shares do not match"),
                             QStringLiteral("The shares chosen for this sale are not shares of this ")
                                 + QStringLiteral("security. Please choose the shares again.") };
        }
        if (block->Date > dtDate) {
            return Refusal { QStringLiteral("Block bought after the sale"),
                             QStringLiteral("The Block ") + block->BlockID
                                 + QStringLiteral(" was bought after ") + formatUsDate(dtDate)
                                 + QStringLiteral(", the date of this sale, so no shares of it can be ")
                                 + QStringLiteral("sold on that date. Please check the date, or choose ")
                                 + QStringLiteral("the shares again.") };
        }
        const double held = std::max(0.0, available.value(entry.BlockNo));
        if (entry.Shares > held) {
            return Refusal { QStringLiteral("Too many shares"), TooManySharesText(formatGeneralNumber(held)),
                             vbInformation };
        }
    }
    return blockRuleRefusal(merged, dtDate, read, pReplaced);
}

} // namespace

QString GetSellName(std::int16_t iMethod)
{
    for (const MethodName& m : methodNames) {
        if (m.code == iMethod) {
            return QLatin1String(m.name);
        }
    }
    MsgBox(QStringLiteral("Incorrect parameter passed to GetSellName"), vbOKOnly + vbCritical,
           QStringLiteral("Error!"));
    return QString();
}

std::int16_t GetSellMethod(const QString& sName)
{
    for (const MethodName& m : methodNames) {
        if (sName.compare(QLatin1String(m.name), Qt::CaseSensitive) == 0) {
            return m.code;
        }
    }
    MsgBox(QStringLiteral("Incorrect parameter passed to GetSellMethod"), vbOKOnly + vbCritical,
           QStringLiteral("Error!"));
    return SELL_NOT_SELECTED;
}

std::optional<PostBox> SelectSharesByFIFO(double dShares, const QDate& dtDate, BlockReading* pRead)
{
    HourglassGuard hourglass;
    gbSharesSoldEmpty = true;
    const HelpBarText helpBar(QStringLiteral("Selecting shares for the sale"));
    GaugeGuard gauge;
    BlockReading read = ReadBlockTransactions(selectedSecID(), dtDate);
    const QList<BlockBalance> blocks = BlockBalancesOf(read, BalanceRounding::EachTransaction);
    if (pRead) {
        *pRead = std::move(read);
    }
    frmMain().GaugePercent(50);
    const FifoChoice choice = ChooseSharesByFIFO(blocks, dShares, dtDate);
    frmMain().GaugePercent(100);
    switch (choice.outcome) {
    case FifoChoice::Outcome::Selected:
        gaSharesSold = choice.sold;
        gbSharesSoldEmpty = false;
        return std::nullopt;
    case FifoChoice::Outcome::Shortfall:
        return PostBox { QStringLiteral("There are ") + formatGeneralNumber(choice.available)
                             + QStringLiteral(" shares in this ")
                             + QStringLiteral("security. There are not enough shares to make the sale. ")
                             + QStringLiteral("If you think this is incorrect, please review your ")
                             + QStringLiteral("security for any incorrect, or missing transactions."),
                         vbOKOnly + vbExclamation, QStringLiteral("Not enough shares"), QString() };
    case FifoChoice::Outcome::NoShares:
        break;
    }
    return PostBox { QStringLiteral("This sale can't be made. There are no shares in this ")
                         + QStringLiteral("Security. If you think this is incorrect, please ")
                         + QStringLiteral("review your security for any incorrect, or ")
                         + QStringLiteral("missing transactions."),
                     vbOKOnly + vbInformation, QStringLiteral("No Shares"), QString() };
}

std::optional<PostBox> AddAllSales(QList<BlockShares>& list, const QDate& dtDate, double dShares,
                                   Currency cSalePrice, Currency cFee, const QString& sNotes,
                                   const PostAnswers& yes, bool& posted, const BlockReading* pRead,
                                   const SaleRows* pReplaced)
{
    HourglassGuard hourglass;
    posted = false;
    const HelpBarText helpBar(QStringLiteral("Adding Sales, Please wait"));
    const QList<BlockShares> merged = gbSharesSoldEmpty ? QList<BlockShares>() : mergedByBlock(list);
    if (const std::optional<Refusal> refusal = refusalOf(merged, dtDate, dShares, pRead, pReplaced)) {
        return PostBox { refusal->text, vbOKOnly + refusal->icon, refusal->title, QString() };
    }
    for (const BlockShares& entry : merged) {
        if (std::optional<PostBox> question
            = SameDateQuestion(SameDateRow::Sale, entry.BlockNo, dtDate, yes)) {
            return question;
        }
    }
    QList<double> shares;
    for (const BlockShares& entry : merged) {
        shares << entry.Shares;
    }
    const QList<Currency> prices = ShareOutAmount(cSalePrice, shares, dShares);
    const QList<Currency> fees = ShareOutAmount(cFee, shares, dShares);
    GaugeGuard gauge;
    GaugeSteps steps;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        AddSell(merged[i].BlockNo, dtDate, -merged[i].Shares, prices[i], fees[i], sNotes);
        steps.show(merged.size() > 1 ? float(i) / float(merged.size() - 1) * 100 : 100);
    }
    posted = true;
    return std::nullopt;
}

void SellMethodChange()
{
    using namespace dlgSellSharesForm;
    HourglassGuard hourglass;
    try {
        std::int16_t method = GetSellMethod(Forms::Caption(SScboSellMethod));
        const std::int16_t old = StoredSellMethod();
        if (old != SELL_NOT_SELECTED && method != old) {
            const bool confirmed = method != SELL_NOT_SELECTED
                && MsgBox(QStringLiteral("You have changed the Sell Method for this Security. Once ")
                              + QStringLiteral("a Sell Method is used to sell shares, it must be ")
                              + QStringLiteral("used for all additional sales from that security. ")
                              + QLatin1Char('\n') + QStringLiteral("Are you sure you want to change the ")
                              + QStringLiteral("Sell Method for this security?"),
                          vbYesNo + vbQuestion, QStringLiteral("Sell Method changed!"))
                    == vbYes;
            bool stored = false;
            if (confirmed) {
                const QString description = QStringLiteral("Sell Method changed from ") + QLatin1Char('\n')
                    + GetSellName(old) + QLatin1Char('\n') + QStringLiteral(" to ") + QLatin1Char('\n')
                    + GetSellName(method) + QLatin1Char('.');
                MsgBox(description, vbOKOnly + vbInformation, QStringLiteral("Sell Method Changed"));
                // The method and its line in the change log are kept together or not at all.
                WriteTransaction trans(*gwsMain, gdbClient);
                if (ModSellMethod(dcSecList().Columns(0).toString(), method)) {
                    LogChange(frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")), selectedSecID(),
                              Today(), description);
                    if (ProcessEnded()) {
                        return;
                    }
                    trans.Commit();
                    SetStoredSellMethod(method);
                    stored = true;
                } else if (ProcessEnded()) {
                    return;
                }
            }
            if (!stored) {
                Forms::SetCaption(SScboSellMethod, GetSellName(old));
                method = old;
            }
        }
        if (method == SELL_SPECIFIC_ID || method == SELL_AVERAGE_DOUBLE) {
            Forms::SetEnabled(btnSelect, true);
            Forms::SetReadOnly(DblNumShares, true);
            Forms::SetText(DblNumShares, SaleSharesText(0));
            QMetaObject::invokeMethod(Forms::Find(btnSelect), "setFocus");
        } else {
            Forms::SetEnabled(btnSelect, false);
            Forms::SetReadOnly(DblNumShares, false);
            // A count to be typed is reached with Tab too.
            Forms::SetTabStop(DblNumShares, true);
            QMetaObject::invokeMethod(Forms::Find(DblNumShares), "setFocus");
        }
    } catch (const LqError& e) {
        ErrorExit(e, "SellMethodChange");
    }
}
