#pragma once

// The raw floor of a basis fill: what any fill must do at the least, with plain SQLite and nothing
// of the program. It reads every transaction row of the taxpayer file into the program's types and
// writes, in one transaction, every row the program's fill wrote into a fresh copy of the report
// template.

#include <QString>

#include <vector>

struct sqlite3_value;

// The rows of the basis tables, as a fill left them in a scratch report file.
class ReportRows
{
public:
    // Reads the rows of a report file.
    static ReportRows Read(const QString& reportPath);
    long count() const;

private:
    friend void RunFloor(const QString&, const QString&, const ReportRows&);
    struct Cell
    {
        int type; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_NULL
        long long i = 0;
        double d = 0;
        QByteArray text;
    };
    struct Table
    {
        QByteArray insert;
        int columns = 0;
        std::vector<Cell> cells;
    };
    std::vector<Table> m_tables;
};

// The floor: reads every transaction of the taxpayer file and writes the rows into the fresh
// report file, which must be a copy of the empty template.
void RunFloor(const QString& taxpayerPath, const QString& freshReportPath, const ReportRows& rows);
