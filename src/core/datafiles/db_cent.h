#pragma once

// The central file, the Security Symbols File: its opening, its securities and the usage count.

#include "platform/db/database.h"

#include <QString>

#include <cstdint>

// Opens the central file shared into gdbCentral and brings it to the current version. A database
// that is no central file fails as "unrecognized database format" (3343).
void OpenCDB(const QString& sPath);
void CloseCDB();

// True when the security was added, or changed; False after the user was told why not.
bool AddSecToCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip);
// AddSecToCDB in two steps, for a caller that stores the symbol's row with rows of its own in one
// transaction: the questions, asked before that transaction begins, then the row, asking nothing.
// Each is False after the user was told why not.
bool CheckSecForCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip);
bool AddSecRowToCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip);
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
