#include "sales/db_meth.h"

#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"

void AddSellMethod(const QString& sSymbol, std::int16_t iMethod)
{
    try {
        Recordset rs = gdbClient.OpenRecordset(QStringLiteral("Sell Method"), dbOpenTable);
        rs.setIndex(QStringLiteral("PrimaryKey"));
        rs.Seek(QStringLiteral("="), sSymbol);
        if (rs.NoMatch()) {
            rs.AddNew();
            rs[QStringLiteral("Sec Symbol")] = sSymbol;
            rs[QStringLiteral("Sell Method")] = int(iMethod);
            rs.Update();
        }
    } catch (const LqError& e) {
        ErrorExit(e, "AddSellMethod");
    }
}
