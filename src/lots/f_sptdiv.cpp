#include "lots/f_sptdiv.h"

#include "core/aux1.h"
#include "core/boxwarning.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/lockedpost.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "lots/blockrules.h"
#include "lots/closings.h"
#include "lots/db_trans.h"
#include "lots/dlgsplitdivform.h"
#include "lots/entryvalues.h"
#include "lots/lotsdialogs.h"
#include "mainwin/blockwalk.h"
#include "mainwin/datasource.h"
#include "mainwin/secdisp.h"
#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <QHash>

std::int32_t glModSplitSecID = 0;
QDate gdtModSplitDate;

namespace {

namespace F = ClientFile::Field;

QueryDef entireSplitDiv(const char* query, const SplitDivEvent& event)
{
    QueryDef qd = gdbClient.QueryDefs(QLatin1String(query));
    qd.setParameter(QStringLiteral("lSecID"), Value(event.lSecID));
    qd.setParameter(QStringLiteral("dtDate"), Value(event.dtDate));
    qd.setParameter(QStringLiteral("nType"), Value(int(event.iType)));
    return qd;
}

// An event's rows, by Block No.
using EventRows = QHash<std::int32_t, QList<DatedShares>>;

// Deletes the event's rows and gives them as they were stored.
EventRows removeEvent(const SplitDivEvent& event)
{
    EventRows blocks;
    Recordset rs = entireSplitDiv("Get Entire SplitDiv", event).OpenRecordset(dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        blocks[rs.Fields(F::BlockNo).toWholeLong()]
            << DatedShares { event.dtDate, rs.Fields(F::Shares).toShareCount(),
                             event.iType == TYPE_SPLIT ? PREC_SPLIT : PREC_DIVIDEND, TransTable::Split,
                             rs.Fields(F::UniqueID).toWholeLong() };
    }
    rs.Close();
    entireSplitDiv("Delete Entire SplitDiv", event).Execute();
    return blocks;
}

// The block of the block grid's row at the bookmark; none when the grid has no such row.
struct ChosenBlock
{
    std::int32_t BlockNo = 0;
    QString BlockID;
};
std::optional<ChosenBlock> blockAt(qint64 vBookmark)
{
    const DataSource& blocks = dcBlocks();
    if (vBookmark < 0 || vBookmark >= blocks.RecordCount()) {
        return std::nullopt;
    }
    return ChosenBlock { blocks.cell(int(vBookmark), 1).toLong(),
                         blocks.cell(int(vBookmark), 0).toStringOrEmpty() };
}

// The places in the reading of the blocks the post visits, in the reading's order: those the replaced
// event covered, or every block (scope 1), or the chosen one. The reading is the file's under the
// post's lock, so that a block another program added since the main window loaded its grid counts.
QList<qsizetype> blocksToVisit(std::int16_t iScope, const std::optional<ChosenBlock>& chosen,
                               const BlockReading& reading, const EventRows& replacedBlocks)
{
    QList<qsizetype> visited;
    for (qsizetype i = 0; i < reading.blocks.size(); ++i) {
        const std::int32_t blockNo = reading.blocks[i].BlockNo;
        if (!replacedBlocks.isEmpty() ? replacedBlocks.contains(blockNo)
                                      : iScope == 1 || (chosen && blockNo == chosen->BlockNo)) {
            visited << i;
        }
    }
    return visited;
}

// A block the post visits, and the shares it holds at the close of the event's day.
struct BlockHolding
{
    std::int32_t BlockNo = 0;
    double Shares = 0;
};

// The rows the post would write, in place of the replaced event's, against the rules every post keeps
// for a block.
std::optional<BlockRefusal> blockRulesRefusal(std::int16_t iType, const QDate& dtDate, double dPreRatio,
                                              double dPostRatio, const QList<BlockHolding>& held,
                                              const BlockReading& stored, const EventRows& replaced)
{
    BlockChanges changes;
    for (auto rows = replaced.constBegin(); rows != replaced.constEnd(); ++rows) {
        changes[rows.key()].removed = rows.value();
    }
    for (const BlockHolding& block : held) {
        if (HoldsShares(block.Shares)) {
            changes[block.BlockNo].added
                << DatedShares { dtDate, SplitDivShares(iType, dPreRatio, dPostRatio, block.Shares),
                                 iType == TYPE_SPLIT ? PREC_SPLIT : PREC_DIVIDEND, TransTable::Split,
                                 NewRowID };
        }
    }
    return BlockChangesRefusal(iType == TYPE_SPLIT ? QStringLiteral("Stock Split")
                                                   : QStringLiteral("Stock Dividend"),
                               stored, changes);
}

// The first same-date question of a block that gets a row, not answered Yes yet; `before` tells how
// many blocks get theirs ahead of it.
std::optional<PostBox> sameDateQuestion(std::int16_t iType, const QDate& dtDate,
                                        const QList<BlockHolding>& held, const PostAnswers& yes, int& before)
{
    before = 0;
    for (const BlockHolding& block : held) {
        if (!HoldsShares(block.Shares)) {
            continue;
        }
        if (std::optional<PostBox> question
            = SameDateQuestion(iType == TYPE_SPLIT ? SameDateRow::Split : SameDateRow::Dividend,
                               block.BlockNo, dtDate, yes)) {
            return question;
        }
        ++before;
    }
    return std::nullopt;
}

// What another program removed of what the post is about, since the main window listed it: the
// security, the chosen block, or the event being replaced; none while all are there.
std::optional<PostBox> removedRefusal(std::int32_t lSecID, const std::optional<ChosenBlock>& chosen,
                                      const BlockReading& stored,
                                      const std::optional<SplitDivEvent>& replaced,
                                      const EventRows& replacedBlocks)
{
    if (!SecurityHeld(lSecID)) {
        return SecurityRemovedByOtherProgram();
    }
    if (replaced && replacedBlocks.isEmpty()) {
        return RemovedByOtherProgram((replaced->iType == TYPE_SPLIT
                                          ? QStringLiteral("The Stock Split of ")
                                          : QStringLiteral("The Stock Dividend of "))
                                         + formatUsDate(replaced->dtDate),
                                     QStringLiteral("transactions"));
    }
    if (!replaced && chosen && !BlockHeld(stored, chosen->BlockNo)) {
        return BlockRemovedByOtherProgram(chosen->BlockID);
    }
    return std::nullopt;
}

const QString SplitExample
    = QStringLiteral("For a 2 to 1 Stock Split, 'Ratio of Number of New Shares:' would be ")
    + QStringLiteral("2, and 'To Number of Old Shares:' would be 1.");
const QString DividendExample
    = QStringLiteral("For a .1 to 1 Stock Dividend, 'Ratio of Number of New Shares:' would be ")
    + QStringLiteral(".1, and 'To Number of Old Shares:' would be 1.");

bool noBlocks(const char* text)
{
    if (dcBlocks().RecordCount() > 0) {
        return false;
    }
    MsgBox(QLatin1String(text) + QStringLiteral("enter a purchase of Shares click on the Buy ")
               + QStringLiteral("button."),
           vbOKOnly + vbInformation, QStringLiteral("No Blocks"));
    return true;
}

void fillPanels()
{
    Forms::SetCaption(dlgSplitDivForm::pnlSecurity, SelectedSecName());
    Forms::SetCaption(dlgSplitDivForm::pnlBlock, SelectedBlockID());
}

// A ratio part not above 0, or beyond the largest count, is refused and set to 0.
bool ratioAccepted(const Forms::TextBox& box, const char* part)
{
    const std::optional<double> value = ReadShares(Forms::Text(box));
    if (value && *value > 0) {
        return true;
    }
    RefuseBoxValue(
        box,
        SharesRangeRefusal(Forms::Text(box), QStringLiteral("%1 part of the Ratio").arg(QLatin1String(part)))
            .value_or(QStringLiteral("The %1 part of the Ratio is either negative or zero. ")
                          .arg(QLatin1String(part))
                      + QStringLiteral("Please re-enter the %1 part of the ratio.").arg(QLatin1String(part))),
        vbOKOnly + vbInformation, QStringLiteral("Please Re-enter"));
    Forms::SetText(box, SharesText(0));
    return false;
}

// How the post of a split or dividend ended, for the dialog to know what the user mends next.
enum class SplitDivEnd
{
    Posted,
    PostedNone, // committed with no block given a row (a replaced event's rows went), the user told
    Removed, // what it was about went: the dialog is closed and the user was told
    CountRefused, // a count the ratio gives was refused, with its reason shown
    DateRefused, // any other refusal of the block's rules, shown
    NotPosted, // a question declined, or an error reported
    FileReplaced, // another program removed or replaced the taxpayer file, which the user was told
};

SplitDivEnd postSplitDivs(std::int16_t iType, const QDate& dtDate, double dPreRatio, double dPostRatio,
                          const QString& sNotes, std::int16_t iScope, qint64 vBookmark,
                          const std::optional<SplitDivEvent>& replaced);

// What a stored split or dividend did, told before a row the display after it cannot read; the event
// named as the transaction list names it. Empty when nothing was written: no row added, none replaced.
QString splitDivStored(std::int16_t iType, const QDate& dtDate, double dPreRatio, double dPostRatio,
                       const std::optional<SplitDivEvent>& replaced, bool bRowsAdded)
{
    const bool split = iType == TYPE_SPLIT;
    const QString kind = split ? QStringLiteral("Stock Split") : QStringLiteral("Stock Dividend");
    const QString old = replaced
        ? QStringLiteral("The ") + kind + QStringLiteral(" of ") + formatUsDate(replaced->dtDate)
        : QString();
    if (!bRowsAdded) {
        return replaced ? old + QStringLiteral(" was removed from the file; no block held shares on ")
                + formatUsDate(dtDate) + QStringLiteral(" for the new one.")
                        : QString();
    }
    const QString event = kind + QStringLiteral(" (") + formatGeneralNumber(dPreRatio)
        + (split ? QStringLiteral(" to ") : QStringLiteral(" per ")) + formatGeneralNumber(dPostRatio)
        + QStringLiteral(") on ") + formatUsDate(dtDate);
    if (replaced) {
        return old + QStringLiteral(" was replaced in the file by a ") + event + QLatin1Char('.');
    }
    return QStringLiteral("The ") + event + QStringLiteral(" was stored in the file.");
}

} // namespace

void ShowSplit(const QString& sCaption)
{
    using namespace dlgSplitDivForm;
    try {
        if (noBlocks("There are no Blocks to enter a Stock Split or Stock Dividend for. To ")) {
            return;
        }
        fillPanels();
        Forms::SetCaption(form, sCaption);
        Forms::SetCaption(lblExplanation,
                          sCaption == QLatin1String(STOCK_SPLIT) ? SplitExample : DividendExample);
        ShowAndRelease(form);
    } catch (const LqError& e) {
        Forms::Unload(form);
        ErrorExit(e, "ShowSplit");
    }
}

void ShowModEntSplitDiv(std::int16_t iType, std::int32_t lSecID, const QDate& dtDate)
{
    namespace D = dlgSplitDivForm;
    try {
        if (noBlocks("There are no Blocks to enter a Stock Split for. To ")) {
            return;
        }
        const bool split = iType == TYPE_SPLIT;
        const QString caption = QLatin1String(split ? MODIFY_ENTIRE_SPLIT : MODIFY_ENTIRE_DIVIDEND);
        const QString t = split ? QStringLiteral("stock split") : QStringLiteral("stock dividend");
        const QString question = QStringLiteral("In-order for the program to modify an entire ") + t
            + QStringLiteral(" it must assume ") + QStringLiteral("that any ") + t
            + QStringLiteral(" transaction in the security with the same date ")
            + QStringLiteral("is part of the original ") + t
            + QStringLiteral(" on that date.  Therefore, if you ") + QStringLiteral("entered two separate ")
            + t + QStringLiteral("s that were on the same date as the ") + t
            + QStringLiteral(" you are modifying, it will consider them to be one ") + t
            + QStringLiteral(". ") + QStringLiteral("If this is the case, you will need to adjust each ") + t
            + QStringLiteral(" ") + QStringLiteral("transaction separately.") + QStringLiteral("\n\n")
            + QStringLiteral("Do you want to continue?");
        if (MsgBox(question, vbYesNo + vbQuestion, caption) != vbYes) {
            return;
        }
        glModSplitSecID = lSecID;
        gdtModSplitDate = dtDate;
        double pre = 0;
        double post = 0;
        QString notes;
        bool stored = false;
        {
            Recordset rs = entireSplitDiv("Get Entire SplitDiv", { lSecID, dtDate, iType })
                               .OpenRecordset(dbOpenSnapshot);
            stored = !rs.Eof();
            if (stored) {
                pre = rs.Fields(F::PreRatio).toDouble();
                post = rs.Fields(F::PostRatio).toDouble();
                notes = rs.Fields(F::Notes).toStringOrEmpty();
            }
        }
        fillPanels();
        Forms::SetCaption(D::form, caption);
        Forms::SetCaption(D::lblExplanation, split ? SplitExample : DividendExample);
        Forms::SetText(D::dtDate, formatUsDate(dtDate));
        Forms::SetText(D::DblPreRatio, SharesText(pre));
        Forms::SetText(D::DblPostRatio, SharesText(post));
        Forms::SetValue(D::CSoptBlocks, 1);
        // The new post covers the blocks the stored event covers, whatever the scope would say.
        Forms::SetEnabled(D::CSoptBlocks, !stored);
        Forms::SetText(D::txtNotes, notes);
        ShowAndRelease(D::form);
    } catch (const LqError& e) {
        Forms::Unload(D::form);
        ErrorExit(e, "ShowModEntSplitDiv");
    }
}

void SplitDiv_OK(bool bModify)
{
    using namespace dlgSplitDivForm;
    try {
        if (!ratioAccepted(DblPreRatio, "first") || !ratioAccepted(DblPostRatio, "second")) {
            return;
        }
        HourglassGuard hourglass;
        QDate date;
        if (!BoxDateValid(dtDate, QStringLiteral("Date"), date)) {
            return;
        }
        const double pre = ReadShares(Forms::Text(DblPreRatio)).value_or(0);
        const double post = ReadShares(Forms::Text(DblPostRatio)).value_or(0);
        const QString notes = Forms::Text(txtNotes);
        const std::int16_t scope = std::int16_t(Forms::Value(CSoptBlocks));
        const qint64 bookmark = dcBlocks().Bookmark();
        const QString caption = Forms::Caption(form);
        const std::int16_t type
            = caption == QLatin1String(STOCK_SPLIT) || caption == QLatin1String(MODIFY_ENTIRE_SPLIT)
            ? TYPE_SPLIT
            : TYPE_DIVIDEND;
        std::optional<SplitDivEvent> replaced;
        if (bModify) {
            replaced = SplitDivEvent { glModSplitSecID, gdtModSplitDate, type };
        }
        const SplitDivEnd end = postSplitDivs(type, date, pre, post, notes, scope, bookmark, replaced);
        switch (end) {
        case SplitDivEnd::Posted:
        case SplitDivEnd::PostedNone:
            break;
        case SplitDivEnd::Removed:
        case SplitDivEnd::FileReplaced:
            return;
        // The refusal said what is wrong; the focus goes where the user mends it, so that a second
        // Enter does not send the same post again.
        case SplitDivEnd::CountRefused:
            BoxValueAccepted(DblPreRatio, false);
            return;
        case SplitDivEnd::DateRefused:
            BoxValueAccepted(dtDate, false);
            return;
        case SplitDivEnd::NotPosted:
            MsgBox(QStringLiteral("The transaction was not made. If an error message was ")
                       + QStringLiteral("displayed the error will need to be corrected. ")
                       + QStringLiteral("You will have to add this transaction again."),
                   vbOKOnly + vbExclamation, QStringLiteral("Transaction not completed"));
            return;
        }
        UpdateSharesInSec(splitDivStored(type, date, pre, post, replaced, end == SplitDivEnd::Posted));
        CloseAndRelease(form);
        DoEvents();
    } catch (const LqError& e) {
        ErrorExit(e, "SplitDiv_OK");
    }
}

void CheckDateSD()
{
    try {
        QDate date;
        BoxDateValid(dlgSplitDivForm::dtDate, QStringLiteral("Date"), date);
    } catch (const LqError& e) {
        ErrorExit(e, "CheckDateSD");
    }
}

void CheckPreRatioSD()
{
    try {
        ratioAccepted(dlgSplitDivForm::DblPreRatio, "first");
    } catch (const LqError& e) {
        ErrorExit(e, "CheckPreRatioSD");
    }
}

void CheckPostRatioSD()
{
    try {
        ratioAccepted(dlgSplitDivForm::DblPostRatio, "second");
    } catch (const LqError& e) {
        ErrorExit(e, "CheckPostRatioSD");
    }
}

double SplitDivShares(std::int16_t iType, double dPreRatio, double dPostRatio, double S)
{
    if (dPostRatio == 0) {
        return 0;
    }
    const double added = dPreRatio / dPostRatio * S;
    return iType == TYPE_DIVIDEND ? RoundDouble(added, 5) : RoundDouble(RoundDouble(added - S, 5), 5);
}

bool HoldsShares(double S)
{
    return RoundDouble(S, 5) > 0;
}

bool AddAllSplitDivs(std::int16_t iType, const QDate& dtDate, double dPreRatio, double dPostRatio,
                     const QString& sNotes, std::int16_t iScope, qint64 vBookmark,
                     const std::optional<SplitDivEvent>& replaced)
{
    const SplitDivEnd end
        = postSplitDivs(iType, dtDate, dPreRatio, dPostRatio, sNotes, iScope, vBookmark, replaced);
    return end == SplitDivEnd::Posted || end == SplitDivEnd::PostedNone;
}

namespace {

// A split or dividend as the post writes it.
struct SplitDivPost
{
    std::int16_t iType = 0;
    QDate dtDate;
    double dPreRatio = 0;
    double dPostRatio = 0;
    QString sNotes;
    std::int16_t iScope = 0;
    std::int32_t lSecID = 0;
    std::optional<ChosenBlock> chosen; // the block of any scope but 1
    std::optional<SplitDivEvent> replaced;
};

// How one attempt of the post ended: Posted (committed), Removed, CountRefused or DateRefused with
// the refusal to show, or NotPosted with a question to ask first.
struct SplitDivAttempt
{
    SplitDivEnd end = SplitDivEnd::NotPosted;
    std::optional<PostBox> box; // what to show, for RunLockedPost
    int added = 0; // the blocks given a row; before a question, those that get theirs ahead of it
};

// One attempt under the write lock: the replaced event's rows go, the blocks are read and checked,
// each block holding shares on the day gets its row, and the post is committed; or it comes back with
// the box to show, nothing written.
SplitDivAttempt attemptSplitDivs(WriteTransaction& post, const PostAnswers& yes, const SplitDivPost& p)
{
    SplitDivAttempt attempt;
    // The blocks as stored, before the rows being replaced go.
    const BlockReading stored = ReadBlockTransactions(p.lSecID, QDate());
    const EventRows replacedBlocks = p.replaced ? removeEvent(*p.replaced) : EventRows();
    attempt.box = removedRefusal(p.lSecID, p.chosen, stored, p.replaced, replacedBlocks);
    if (attempt.box) {
        attempt.end = SplitDivEnd::Removed;
        return attempt;
    }
    // The shares come from the stored rows, read so that one that cannot be read is named: once the
    // replaced event's rows are gone, read again.
    const BlockReading reading = p.replaced ? ReadBlockTransactions(p.lSecID, QDate()) : stored;
    const QList<qsizetype> visited = blocksToVisit(p.iScope, p.chosen, reading, replacedBlocks);
    const auto n = visited.size();
    QList<BlockHolding> held;
    held.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype at = visited[i];
        held << BlockHolding { reading.blocks[at].BlockNo,
                               SharesAtCloseOf(reading.transactions.value(at), p.dtDate) };
        if (n > 1) {
            frmMain().GaugePercent(float(i) / float(n - 1) * 50);
        }
    }
    if (const std::optional<BlockRefusal> refusal
        = blockRulesRefusal(p.iType, p.dtDate, p.dPreRatio, p.dPostRatio, held, stored, replacedBlocks)) {
        attempt.end = refusal->count ? SplitDivEnd::CountRefused : SplitDivEnd::DateRefused;
        attempt.box = BlockRefusalBox(*refusal);
        return attempt;
    }
    attempt.box = sameDateQuestion(p.iType, p.dtDate, held, yes, attempt.added);
    if (attempt.box) {
        return attempt;
    }
    attempt.added = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const BlockHolding& block = held[i];
        if (HoldsShares(block.Shares)) {
            AddSplit(block.BlockNo, p.dtDate, p.iType, p.dPreRatio, p.dPostRatio,
                     SplitDivShares(p.iType, p.dPreRatio, p.dPostRatio, block.Shares), p.sNotes);
            ++attempt.added;
        }
        frmMain().GaugePercent(n > 1 ? float(i) / float(n - 1) * 50 + 50 : 50);
    }
    frmMain().GaugePercent(100);
    post.Commit();
    attempt.end = SplitDivEnd::Posted;
    return attempt;
}

SplitDivEnd postSplitDivs(std::int16_t iType, const QDate& dtDate, double dPreRatio, double dPostRatio,
                          const QString& sNotes, std::int16_t iScope, qint64 vBookmark,
                          const std::optional<SplitDivEvent>& replaced)
{
    HourglassGuard hourglass;
    SplitDivAttempt last;
    try {
        const HelpBarText helpBar(iType == TYPE_SPLIT
                                      ? QStringLiteral("Calculating and adding Stock Split")
                                      : QStringLiteral("Calculating and adding Stock Dividend"));
        const SplitDivPost post { .iType = iType,
                                  .dtDate = dtDate,
                                  .dPreRatio = dPreRatio,
                                  .dPostRatio = dPostRatio,
                                  .sNotes = sNotes,
                                  .iScope = iScope,
                                  .lSecID = SelectedSecID(),
                                  .chosen = iScope == 1 ? std::nullopt : blockAt(vBookmark),
                                  .replaced = replaced };
        GaugeGuard gauge;
        const PostEnd end
            = RunLockedPost(*gwsMain, gdbClient, [&](WriteTransaction& locked, const PostAnswers& yes) {
                  last = attemptSplitDivs(locked, yes, post);
                  return last.box;
              });
        if (end == PostEnd::FileReplaced) {
            return SplitDivEnd::FileReplaced;
        }
        if (last.end == SplitDivEnd::Removed) {
            // Nothing is left to split or modify: the dialog goes with its OK unanswered.
            if (Forms::IsLoaded(dlgSplitDivForm::form)) {
                CloseAndRelease(dlgSplitDivForm::form);
            }
            ShowWhatTheFileHolds();
            return SplitDivEnd::Removed;
        }
        if (last.end == SplitDivEnd::Posted) {
            UpdateTransInBlock(DisplayTransIndex());
        }
    } catch (const LqError& e) {
        ErrorExit(e, "AddAllSplitDivs");
        return SplitDivEnd::NotPosted;
    }
    // Unless an error has closed the program down meanwhile. A question declined counts the blocks
    // that would have had their rows before it.
    const bool refused = last.end == SplitDivEnd::CountRefused || last.end == SplitDivEnd::DateRefused;
    if (last.added == 0 && !refused && gdbClient.isOpen()) {
        MsgBox(QStringLiteral("No Stock Splits (or Dividends) were added. If you think this ")
                   + QStringLiteral("is incorrect you should check your data, and try this ")
                   + QStringLiteral("again."),
               vbOKOnly + vbInformation, QStringLiteral("Please Note!"));
    }
    return last.end == SplitDivEnd::Posted && last.added == 0 ? SplitDivEnd::PostedNone : last.end;
}

} // namespace
