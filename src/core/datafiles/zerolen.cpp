#include "core/datafiles/zerolen.h"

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
    def.name = QStringLiteral("Sell Method");
    FieldDef symbol;
    symbol.name = QStringLiteral("Sec Symbol");
    symbol.type = FieldType::Text;
    symbol.size = 10;
    FieldDef method;
    method.name = QStringLiteral("Sell Method");
    method.type = FieldType::Byte;
    def.fields = { symbol, method };
    def.indexes = { IndexDef { QStringLiteral("PrimaryKey"), { QStringLiteral("Sec Symbol") }, true, true } };
    return def;
}

} // namespace

bool AddSellMethodTable()
{
    try {
        gdbClient.CreateTable(sellMethodTable());
        {
            Recordset old = gdbClient.OpenRecordset(
                SqlStatement(QStringLiteral(
                    "SELECT DISTINCT [Sec Symbol], [Sell Method] FROM Security ORDER BY [Sec Symbol];")),
                dbOpenSnapshot);
            Recordset methods = gdbClient.OpenRecordset(QStringLiteral("Sell Method"), dbOpenTable);
            methods.setIndex(QStringLiteral("PrimaryKey"));
            for (; !old.Eof(); old.MoveNext()) {
                const QString symbol = old[QStringLiteral("Sec Symbol")].toString();
                const Value oldMethod = old[QStringLiteral("Sell Method")].value();
                const int method = oldMethod.isNull() ? NoMethodChosen : oldMethod.toInteger();
                // The first row read for a symbol wins.
                methods.Seek(QStringLiteral("="), symbol);
                if (methods.NoMatch()) {
                    methods.AddNew();
                    methods[QStringLiteral("Sec Symbol")] = symbol;
                    methods[QStringLiteral("Sell Method")] = method;
                    methods.Update();
                }
            }
        }
        gdbClient.DropColumn(QStringLiteral("Security"), QStringLiteral("Sell Method"));
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "AddSellMethodTable");
        return false;
    }
}

bool AllowZeroLenField(Database& db)
{
    static const QStringList names
        = { QStringLiteral("Sec Name"), QStringLiteral("Description"), QStringLiteral("Cusip"),
            QStringLiteral("2nd Line"), QStringLiteral("Notes") };
    try {
        const QStringList tables = db.TableNames();
        for (const QString& table : tables) {
            for (const FieldDef& field : db.TableDefs(table).fields) {
                if (names.contains(field.name, Qt::CaseSensitive)) {
                    db.SetAllowZeroLength(table, field.name, true);
                }
            }
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "AllowZeroLenField");
        return false;
    }
}
