#pragma once

// Stored queries as the program writes them into a data file, and the forms older files kept.

class Database;

struct QueryText
{
    const char* name;
    const char* parameters;
    const char* sql;
};

// The forms of a file whose Security table still carries its Sell Method column.
inline constexpr QueryText OlderDistinctSecs
    = { "Distinct Secs", "",
        "SELECT DISTINCT [Sec Symbol], [Sell Method] FROM [Security] ORDER BY [Sec Symbol] ASC;" };
inline constexpr QueryText OlderPortsForSec = {
    "Get Ports For Sec", "sSecSymbol Text",
    "SELECT [Port Name], [Sec ID] FROM [Security] WHERE [Sec Symbol] = :sSecSymbol ORDER BY [Port Name] ASC;"
};

// Stores the query under its name, which no query of the file has.
void CreateQuery(Database& db, const QueryText& q);
// Stores the query in place of the file's query of that name, if it has one.
void ReplaceQuery(Database& db, const QueryText& q);
