#pragma once

// Schema work of two version steps: the taxpayer file's own Sell Method table, and the text fields
// that may hold the zero-length text.

class Database;

// Makes the open taxpayer file's Sell Method table from the old per-security column, one row per
// symbol, and drops that column. True when done; False after reporting an error.
bool AddSellMethodTable();
// Lets every field named "Sec Name", "Description", "Cusip", "2nd Line" or "Notes" hold "".
bool AllowZeroLenField(Database& db);
// The same fields' hold of "" set to allowed or not; raises what the file raises.
void SetZeroLengthFields(Database& db, bool allowed);
