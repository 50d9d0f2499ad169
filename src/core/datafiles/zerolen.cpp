/*
 * Two schema moves of the version chain. AddSellMethodTable builds the taxpayer file's Sell Method
 * table from the per-security column and then drops that column. SetZeroLengthFields sets the
 * zero-length permission on every field of a fixed set of names, in every table of the file, and
 * AllowZeroLenField wraps it with error reporting for the chain.
 */
#include "core/datafiles/zerolen.h"

#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "platform/db/database.h"
#include "platform/db/lqerror.h"

#include <QStringList>

namespace {

// The old method of a symbol that never had one chosen.
constexpr int NoMethodChosen = 255;

TableDef sellMethodTable()
{
    TableDef def;
    def.name = ClientFile::Table::SellMethod;
    FieldDef symbol;
    symbol.name = ClientFile::Field::SecSymbol;
    symbol.type = FieldType::Text;
    symbol.size = 10;
    FieldDef method;
    method.name = ClientFile::Field::SellMethod;
    method.type = FieldType::Byte;
    def.fields = { symbol, method };
    // The one unique index on the symbol, which the Seek below uses to find a symbol's row.
    def.indexes = { IndexDef { QStringLiteral("PrimaryKey"), { ClientFile::Field::SecSymbol }, true, true } };
    return def;
}

} // namespace

bool AddSellMethodTable()
{
    try {
        gdbClient.CreateTable(sellMethodTable());
        {
            // The DISTINCT gives one row per pair of symbol and method, so a symbol whose
            // securities differ appears more than once. The inner braces end both recordsets
            // before the column they read is dropped.
            Recordset old = gdbClient.OpenRecordset(
                SqlStatement(QStringLiteral(
                    "SELECT DISTINCT [Sec Symbol], [Sell Method] FROM Security ORDER BY [Sec Symbol];")),
                dbOpenSnapshot);
            Recordset methods = gdbClient.OpenRecordset(ClientFile::Table::SellMethod, dbOpenTable);
            methods.setIndex(QStringLiteral("PrimaryKey"));
            for (; !old.Eof(); old.MoveNext()) {
                const QString symbol = old[ClientFile::Field::SecSymbol].toString();
                const Value oldMethod = old[ClientFile::Field::SellMethod].value();
                // A security with no method chosen stores Null, which becomes 255 here.
                const int method = oldMethod.isNull() ? NoMethodChosen : oldMethod.toInteger();
                // The first row read for a symbol wins.
                methods.Seek(QStringLiteral("="), symbol);
                // A symbol already added is found here and skipped, so a later pair never
                // overwrites the first.
                if (methods.NoMatch()) {
                    methods.AddNew();
                    methods[ClientFile::Field::SecSymbol] = symbol;
                    methods[ClientFile::Field::SellMethod] = method;
                    methods.Update();
                }
            }
        }
        // The column goes only after every symbol has its row. An error at any point returns False
        // with the new table left in place, for the caller's transaction to undo.
        gdbClient.DropColumn(ClientFile::Table::Security, ClientFile::Field::SellMethod);
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "AddSellMethodTable");
        return false;
    }
}

void SetZeroLengthFields(Database& db, bool allowed)
{
    // Matched case-sensitively against the fields of every table. A table without any of these
    // names is left untouched.
    static const QStringList names
        = { CentralFile::Field::SecName, ClientFile::Field::Description, CentralFile::Field::Cusip,
            ClientFile::Field::SecondLine, ClientFile::Field::Notes };
    const QStringList tables = db.TableNames();
    for (const QString& table : tables) {
        for (const FieldDef& field : db.TableDefs(table).fields) {
            if (names.contains(field.name, Qt::CaseSensitive)) {
                db.SetAllowZeroLength(table, field.name, allowed);
            }
        }
    }
}

bool AllowZeroLenField(Database& db)
{
    try {
        SetZeroLengthFields(db, true);
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "AllowZeroLenField");
        return false;
    }
}
