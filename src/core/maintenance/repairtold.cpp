/*
 * Builds the plain-English messages that compress and repair give about one file. For a repair
 * that lost rows, it lists each table's loss in the most exact terms its report allows, then adds
 * the lost sell methods, the missing rows, the rows kept with a field to correct, which
 * securities' totals to check, and where the old file is kept. It also covers a repair that kept
 * every row, how a file that was not processed was left, and a file that was in use. The details
 * come from the report and from helpers that read the file's rules.
 */
#include "core/maintenance/repairtold.h"

#include "core/datafiles/repairrules.h"

#include <QStringList>

namespace {

// 1 gives "1 row" and 5 gives "5 rows".
QString rowsText(long count)
{
    return count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(count);
}

// How many rows of one table a repair lost, as far as it is known.
QString tableLoss(const DBEngine::TableRepair& table)
{
    using Loss = DBEngine::TableRepair::Loss;
    // Suppose rowsLost is 3 and rowsRecovered is 7. Exact gives "3 of the 10 rows of the table T".
    // Between with rowsLost 0 and rowsLostAtMost 4 gives "at most 4 rows of the table T". AtLeast
    // with nothing recovered gives "any row of the table T, which held at least 3 rows".
    switch (table.loss()) {
    case Loss::None:
        break;
    case Loss::Exact:
        return QStringLiteral("%1 of the %2 of the table %3")
            .arg(QString::number(table.rowsLost), rowsText(table.rowsLost + table.rowsRecovered),
                 table.table);
    case Loss::Between:
        if (table.rowsLost == 0) {
            return QStringLiteral("at most %1 of the table %2")
                .arg(rowsText(table.rowsLostAtMost), table.table);
        }
        return QStringLiteral("at least %1 and at most %2 of the table %3")
            .arg(QString::number(table.rowsLost), rowsText(table.rowsLostAtMost), table.table);
    case Loss::AtLeast:
        if (table.rowsRecovered == 0) {
            return QStringLiteral("any row of the table %1, which held at least %2")
                .arg(table.table, rowsText(table.rowsLost));
        }
        return QStringLiteral("at least %1 of the table %2").arg(rowsText(table.rowsLost), table.table);
    case Loss::Unknown:
        if (table.rowsRecovered == 0) {
            return QStringLiteral("any row of the table %1, whose number of rows is not known")
                .arg(table.table);
        }
        return QStringLiteral("an unknown number of rows of the table %1").arg(table.table);
    }
    // None, and any value not handled above, gives an empty text; RepairLossText calls this only
    // for tables whose loss is not None.
    return {};
}

// "A", "A and B", "A, B and C".
QString listed(const QStringList& items)
{
    // No items give an empty string, and one item gives that item alone.
    if (items.size() < 2) {
        return items.value(0);
    }
    // ["A", "B", "C"] joins the first two with ", " and adds " and C", giving "A, B and C".
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// " Kept with a field to correct: ...", each such row with what is wrong and the command that
// corrects it; empty when the repair kept none.
QString keptToCorrect(const QString& P, const DBEngine::RepairReport& report)
{
    // At most 10 is the limit passed to KeptRowsTold.
    const QStringList rows = KeptRowsTold(P, report, 10);
    return rows.isEmpty()
        ? QString()
        : QStringLiteral(" Kept with a field to correct: %1.").arg(rows.join(QStringLiteral("; ")));
}

} // namespace

QString RepairLossText(const QString& P, const DBEngine::RepairReport& report, const QString& keptAs)
{
    QStringList tables;
    bool dependents = false;
    for (const DBEngine::TableRepair& table : report.tables) {
        if (table.loss() != DBEngine::TableRepair::Loss::None) {
            tables << tableLoss(table);
            // Checking the totals is advised if any table that lost rows is one that others depend
            // on.
            dependents = dependents || OthersDependOn(table.table);
        }
    }
    // Tables are set apart by semicolons, as a table none of whose rows was read is told with a comma.
    QString text
        = QStringLiteral("The repair of %1 could not read %2; they are missing from the repaired file.")
              .arg(P, tables.join(QStringLiteral("; ")));
    // The sell-method sentence is added only when SellMethodsLost names at least one symbol.
    if (const QStringList symbols = SellMethodsLost(P, report); !symbols.isEmpty()) {
        text
            += QStringLiteral(" The sell method of %1 was lost; Change Sell Method on the Security menu sets "
                              "it again.")
                   .arg(listed(symbols));
    }
    // The same limit of 10 is passed for the missing rows.
    const QStringList rows = LostRowsTold(P, report, 10);
    if (!rows.isEmpty()) {
        text += QStringLiteral(" Missing: %1.").arg(rows.join(QStringLiteral("; ")));
    }
    text += keptToCorrect(P, report);
    if (dependents) {
        bool allKnown = true;
        const QStringList securities = SecuritiesOfLostRows(P, report, &allKnown);
        // If no security is named, all of them are to be checked. If the list is complete, only
        // those are named. If allKnown comes back false, the named ones and "the other securities"
        // are both to be checked.
        if (securities.isEmpty()) {
            text += QStringLiteral(" The totals of the securities in this file should be checked.");
        } else if (allKnown) {
            text += QStringLiteral(" The totals of %1 should be checked.")
                        .arg(securities.join(QStringLiteral(", ")));
        } else {
            text += QStringLiteral(
                        " The totals of %1 and of the other securities in this file should be checked.")
                        .arg(securities.join(QStringLiteral(", ")));
        }
    }
    return text + QStringLiteral(" The file as it was before the repair is kept as %1.").arg(keptAs);
}

QString RepairKeptAllText(const QString& P, const DBEngine::RepairReport& report, const QString& keptAs)
{
    const QString kept = keptToCorrect(P, report);
    // An empty keptAs means no damaged copy was kept. The text is then empty unless some row has a
    // field to correct.
    if (keptAs.isEmpty()) {
        return kept.isEmpty() ? QString()
                              : QStringLiteral("The repair of %1 kept every row of it.%2").arg(P, kept);
    }
    return QStringLiteral("The file %1 was damaged; the repair kept every row of it.%2 The damaged file is "
                          "kept as %3.")
        .arg(P, kept, keptAs);
}

QString LeftAsItWas(DBEngine::FileHold::Recovered recovered)
{
    // Nothing breaks out of the switch and takes the plain text at the end, which is also what any
    // other value gets.
    switch (recovered) {
    case DBEngine::FileHold::Recovered::Nothing:
        break;
    case DBEngine::FileHold::Recovered::RolledBack:
        return QStringLiteral("A change that a program left unfinished in it was rolled back first, as every "
                              "opening of the file does; otherwise it was left as it was.");
    case DBEngine::FileHold::Recovered::LogBroughtIn:
        return QStringLiteral("The changes that another program left in a log beside it were brought into it "
                              "first, as every opening of the file does; otherwise it was left as it was.");
    }
    return QStringLiteral("It was left as it was.");
}

QString InUseText(const QString& P, const QString& verb)
{
    // verb is put into "then %2 it again", as in "then repair it again".
    return QStringLiteral(
               "Permission denied: the file %1 is in use. Close it first, in this program or in the "
               "other program that has it open, then %2 it again.")
        .arg(P, verb);
}
