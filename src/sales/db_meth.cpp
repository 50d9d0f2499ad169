/*
 * Writes one symbol's row of the Sell Method table. AddSellMethodRow and ModSellMethod each seek
 * the symbol on the primary key first and add a row only when the seek finds none; only
 * ModSellMethod changes an existing row's code. AddSellMethod wraps the row writer, reports an
 * LqError itself and returns false, while the other two let it reach their caller.
 */
#include "sales/db_meth.h"

#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"

namespace {

// The table opened on its primary key and moved to the symbol's row; NoMatch tells whether it has one.
Recordset seekSymbol(const QString& sSymbol)
{
    Recordset rs = gdbClient.OpenRecordset(ClientFile::Table::SellMethod, dbOpenTable);
    rs.setIndex(QStringLiteral("PrimaryKey"));
    rs.Seek(QStringLiteral("="), sSymbol);
    return rs;
}

void addRow(Recordset& rs, const QString& sSymbol, std::int16_t iMethod)
{
    rs.AddNew();
    rs[ClientFile::Field::SecSymbol] = sSymbol;
    rs[ClientFile::Field::SellMethod] = int(iMethod);
    rs.Update();
}

} // namespace

void AddSellMethodRow(const QString& sSymbol, std::int16_t iMethod)
{
    Recordset rs = seekSymbol(sSymbol);
    if (rs.NoMatch()) {
        addRow(rs, sSymbol, iMethod);
    }
}

bool AddSellMethod(const QString& sSymbol, std::int16_t iMethod)
{
    try {
        AddSellMethodRow(sSymbol, iMethod);
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "AddSellMethod");
    }
    // Reached only once ErrorExit has returned from reporting the error.
    return false;
}

void ModSellMethod(const QString& sSymbol, std::int16_t iMethod)
{
    Recordset rs = seekSymbol(sSymbol);
    if (rs.NoMatch()) {
        addRow(rs, sSymbol, iMethod);
    } else {
        rs.Edit();
        rs[ClientFile::Field::SellMethod] = int(iMethod);
        rs.Update();
    }
}
