#pragma once

// Replays a file of entries into a new taxpayer file through the program's own windows and the
// procedures their buttons call, on Qt's offscreen platform: a portfolio, a security, a sell method,
// a purchase or reinvestment, a sale, a stock split or dividend, an adjustment, a block deleted. The
// entries are JSON Lines (see bench_basis.cpp). Every question a dialog asks is answered Yes but one:
// a security added with a name other than the Security Symbols File's keeps the file's. An entry that
// any of its windows refuses prints "refused LINE: REASON", the reason being what the program said;
// it changes nothing, and the replay goes on.

#include <QString>
#include <QStringList>

// 0 when every line was read, refused entries included, 1 when the files could not be made. The
// refusals are printed, and kept in refused when given.
int ReplayActions(const QString& actionsPath, const QString& taxpayerPath, QStringList* refused = nullptr);
