#pragma once

// The central file, the Security Symbols File: its opening, its securities and the usage count.

#include "platform/db/database.h"
#include "platform/db/lqerror.h"

#include <QString>

#include <cstdint>
#include <optional>

// Opens the central file shared into gdbCentral and brings it to the current version. A database
// that is no central file fails as "unrecognized database format" (3343).
void OpenCDB(const QString& sPath);
void CloseCDB();

// True when the security was added, or changed; False after the user was told why not.
bool AddSecToCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip);
// AddSecToCDB in two steps, for a caller that stores the symbol's row with rows of its own under one
// write lock: the questions, asked before the lock is taken (False after the user was told why not),
// then the row, which shows nothing: what the file refused it with comes back, to be told with
// ShowSecRowRefusal once the lock is let go.
bool CheckSecForCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip);
std::optional<LqError> AddSecRowToCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip);
// "Symbol in use!" for a symbol another program added meanwhile; the common error exit for anything
// else, which may end the program.
void ShowSecRowRefusal(const LqError& e, const QString& sSymbol);
bool ModSecInCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip);
// Deleting a symbol without a row is no error.
bool DelSecFromCDB(const QString& sSymbol);

// A symbol's "[Sec Name]" or "CUSIP", or SYMBOL_NOT_IN_SSF when the symbol has no row.
QString GetSecInfoFromCDB(const QString& sSymbol, const QString& sField);
// The same read for a caller that must not go on without it (the basis run): LqError when the file
// cannot be read, the user not told yet.
QString ReadSecInfoFromCDB(const QString& sSymbol, const QString& sField);
inline constexpr const char* SYMBOL_NOT_IN_SSF = "SYMBOL DOES NOT EXIST IN SECURITY SYMBOLS FILE";

// Raises the count of program starts kept in the file's Usage table. Programs that start at the
// same moment each add theirs.
void AddUsage(Database& db);
std::int32_t GetUsageCount();
// LqError when the file cannot be read, the user not told yet.
std::int32_t ReadUsageCount();

// True when the open file holds the central file's tables; any other database under its name is
// refused as one of an unrecognized format.
bool IsCentralFile(Database& db);
