#pragma once

// The version chains: each brings an open file, step by step, from the version tag it carries to the
// current one, all in one transaction. A tag that is no step's matches none and is kept.

// The open central file. True when the chain ran to the end; False when a step failed (it told the
// user) and the file was left as it was. An error of the chain's own work undoes the run and is
// raised for the caller.
bool UpdateCentralDB(bool bUpdateAll);
// The open taxpayer file. True when the chain ran to the end; False when it failed, after the user
// was told, with the file left as it was. A file that reaches the current tag also gets, in the same
// transaction, the current forms of the stored queries that find a sale's or an event's rows by day.
bool UpdateCurrClientDB(bool bUpdateAll);

// The steps' work on stored queries; each reports its own errors and returns False on one.
bool CentralTo96_20();
bool CentralTo2000_20();
bool ClientTo96_12();
bool ClientTo96_20();
