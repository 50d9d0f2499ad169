#pragma once

#include <QString>

// Builds a data file from a schema script. The script is SQL that SQLite runs as it stands, with
// field types the engine's way: COUNTER, BYTE, SHORT, LONG, CURRENCY, SINGLE, DOUBLE, DATETIME,
// YESNO, TEXT(n), MEMO, and "ZEROLENGTH" before the size of a text that may hold "" (TEXT
// ZEROLENGTH(50)). NOT NULL makes a field required; DEFAULT gives a value in the field's own units.
// Indexes are named "<table>.<index>"; the primary index is "PrimaryKey" (a counter is its table's
// primary key without one). Relations are REFERENCES clauses with their cascades. Rows are INSERTs
// in the fields' own units, and stored queries are rows of lq_queries (Name, Parameters, SQL).
// Raises LqError when the script or a query does not hold; the output is then removed.
void buildDataFile(const QString& scriptSql, const QString& outputPath);
