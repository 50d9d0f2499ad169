#pragma once

// What the repair of a data file must know of the program's files: the template of each kind and
// version, which rows of their tables the program can read, and whose records a lost row was part of.

#include "platform/db/fileops.h"
#include "platform/db/workspace.h"

#include <QString>
#include <QStringList>

#include <list>

// The rules of a repair of the data file at path. The templates of older versions it needs are made
// beside that file and removed with this object.
class DataFileRepair
{
public:
    explicit DataFileRepair(const QString& path);
    DataFileRepair(const DataFileRepair&) = delete;
    DataFileRepair& operator=(const DataFileRepair&) = delete;

    const DBEngine::RepairRules& rules() const { return m_rules; }

private:
    QString m_path;
    DBEngine::RepairRules m_rules;
    std::list<FileOps::SiblingTemp> m_templates;
};

// The fields by which the program finds a row of the table (of either kind of file): a taxpayer's code
// (and in the central file the name of the taxpayer's file), a symbol, a portfolio's name, a security's
// symbol and portfolio, a block's security, a transaction's block. A row one of whose own does not read
// is reached by no command: the repair leaves it out, and compress refuses the file.
QStringList RepairIdentityFields(const QString& table);

// What the readers refuse in a row of the table (of either kind of file) although each of its fields
// reads as its type, each field once: a transaction without its date, count, amounts or order, a type
// code no row of its table has, a count or ratio beyond MaxShareCount, a sell method no method has, a
// code, symbol or portfolio name that names nothing (empty, or with control characters), a usage
// count below 0. None when the row stands. Both the repair's row rule and compress's check of a file
// use it: a fault of an identity field (RepairIdentityFields) leaves the row out, any other keeps it
// as it is, for its command to correct.
QList<DBEngine::FieldFault> RepairRowFaults(const QString& table, const DBEngine::RowValues& row);

// True for the tables of a taxpayer file whose rows others stand on: a block's purchase and sales
// make its shares and basis.
bool OthersDependOn(const QString& table);

// What the repaired taxpayer file at path tells of the securities of the rows its repair lost, as far
// as the lost rows' known fields name them: "FMAGX in Main". allKnown is false when some lost row of a
// table others depend on names none.
QStringList SecuritiesOfLostRows(const QString& path, const DBEngine::RepairReport& report, bool* allKnown);

// The symbols whose sell method the repair of the taxpayer file at path lost: those of its securities
// that its Sell Method table no longer holds, and those of the lost rows of that table that it holds
// no row of. Empty when that table lost nothing.
QStringList SellMethodsLost(const QString& path, const DBEngine::RepairReport& report);

// Each lost row whose fields are known, as the user can find it: its table and number, its block and
// security where it has them, else its key (a symbol, a portfolio, a taxpayer's code), and why it could
// not stand when it was read: "Buy row 5 (block 02/05/2004-1 of FMAGX in Main): its Type 33 is no
// purchase's", "Sell Method row 4 (FMAGX): its Sell Method 9 is no method's". At most `most` rows,
// then how many more.
QStringList LostRowsTold(const QString& path, const DBEngine::RepairReport& report, int most);

// Each row the repair kept with a field to correct, as the user can find it, with what is wrong and
// the command that corrects it: "Buy row 5 (block 02/05/2004-1 of FMAGX in Main): its Fee is empty
// (Modify Transaction on the Security menu corrects it, or Delete Transaction takes it out)", "Change
// row 9: its Description is longer than 255 characters, now cut to 255 characters". At most `most`
// rows, then how many more.
QStringList KeptRowsTold(const QString& path, const DBEngine::RepairReport& report, int most);
