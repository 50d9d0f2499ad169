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

// Why a row of the table cannot stand in a data file although each of its fields reads as its type:
// a transaction without its date, count, amounts or order, a type code no row of its table has, a
// count or ratio beyond MaxShareCount. Empty when it can.
QString RepairRowRefusal(const QString& table, const DBEngine::RowValues& row);

// True for the tables of a taxpayer file whose rows others stand on: a block's purchase and sales
// make its shares and basis.
bool OthersDependOn(const QString& table);

// What the repaired taxpayer file at path tells of the securities of the rows its repair lost, as far
// as the lost rows' known fields name them: "FMAGX in Main". allKnown is false when some lost row of a
// table others depend on names none.
QStringList SecuritiesOfLostRows(const QString& path, const DBEngine::RepairReport& report, bool* allKnown);

// Each lost row whose fields are known, as the user can find it: its table and number, its block and
// security where it has them, and why it could not stand when it was read: "Buy row 5 (block
// 02/05/2004-1 of FMAGX in Main): its Type 33 is no purchase's". At most `most` rows, then how many
// more.
QStringList LostRowsTold(const QString& path, const DBEngine::RepairReport& report, int most);
