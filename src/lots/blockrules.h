#pragma once

// The rules that keep a block's stored rows true, checked by every post that changes a block's
// transactions, inside its write transaction and before it writes anything; a refusal is shown once
// that transaction is rolled back (core/lockedpost.h). A split or stock dividend
// row keeps the shares figured from what its block held on its date: a change that would alter that
// is refused with the way out named, never figured again behind the user's back. And no change leaves
// a block closing a day with fewer than no shares, nor puts a row of a block before its purchase.

#include "core/lockedpost.h"
#include "sales/salemath.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Why a change cannot be written: the message box's title and text.
struct BlockRefusal
{
    QString title;
    QString text;
    // The refusal is about a count the change gives (beyond the largest, or below zero), not where
    // the change stands: the user mends the count or the ratio, not the date.
    bool count = false;
};

// The refusal of a change to the block labelled sBlockID, whose stored transactions come in the
// block's order; none when the change may be written. sWhat names the change in the message: "sale",
// "adjustment", "modification", ...
std::optional<BlockRefusal> BlockChangeRefusal(const QString& sWhat, const QString& sBlockID,
                                               const QList<DatedShares>& stored, const BlockChange& change);

// Changes to the blocks of a reading, by Block No. A block the reading does not hold is passed over:
// the post finds first that another program removed it (BlockHeld).
using BlockChanges = QHash<std::int32_t, BlockChange>;

// The first refusal among the changes, the blocks taken in the reading's order.
std::optional<BlockRefusal> BlockChangesRefusal(const QString& sWhat, const BlockReading& read,
                                                const BlockChanges& changes);
// The refusal of a change to one block of the security, its transactions read now from the open
// taxpayer file; the rows it takes out, and the other blocks' rows it does not look at, are read
// whatever their counts.
std::optional<BlockRefusal> StoredBlockChangeRefusal(const QString& sWhat, std::int32_t lSecID,
                                                     std::int32_t lBlockNo, const BlockChange& change);

// True when the reading holds the block.
bool BlockHeld(const BlockReading& read, std::int32_t lBlockNo);

// The box that shows a refusal: the exclamation icon and OK.
PostBox BlockRefusalBox(const BlockRefusal& refusal);
