#include "core/datafiles/query.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/transrows.h"

#include "platform/ui/interaction.h"

#include <QStringList>

#include <initializer_list>

namespace {

// A table name as an identifier: double-quoted, so that no name can end the quoting early.
QString table(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct TransKind
{
    const char* transaction; // the SQL of the Transaction column
    bool cost;
    bool salePrice;
    bool fee;
    const char* table;
    int type; // 0: no Type condition
};

// Ratios show as the program shows numbers: 2, not 2.0.
const TransKind transKinds[] = {
    { "'Buy'", true, false, true, "Buy", 10 },
    { "'Reinvestment'", true, false, true, "Buy", 20 },
    { "'Sell'", false, true, true, "Sell", 0 },
    { "'Stock Split (' || printf('%.15g', [Pre Ratio]) || ' to ' || printf('%.15g', [Post Ratio]) || ')'",
      false, false, false, "Split", 11 },
    { "'Stock Div. (' || printf('%.15g', [Pre Ratio]) || ' per ' || printf('%.15g', [Post Ratio]) || ')'",
      false, false, false, "Split", 21 },
    { "'Adjustment'", true, false, false, "Adjust", 0 },
};

// The rows of the tables with kinds whose Type is none of them: the kind is -1, its transaction the
// text itself.
const TransKind otherTypeKinds[] = {
    { UNREADABLE_TYPE_PURCHASE, true, false, true, "Buy", -1 },
    { UNREADABLE_TYPE_SPLIT, false, false, false, "Split", -1 },
};

// The Type condition of the kinds' rows.
QString typeCondition(const QStringList& types)
{
    return types.size() == 1
        ? QStringLiteral("Type = ") + types.first()
        : QStringLiteral("Type IN (") + types.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The Types of the kinds of a table.
QStringList typesOf(const char* table)
{
    QStringList types;
    for (const TransKind& kind : transKinds) {
        if (QLatin1String(kind.table) == QLatin1String(table) && kind.type != 0) {
            types << QString::number(kind.type);
        }
    }
    return types;
}

// The condition on [Security] that keeps one portfolio's securities, or one symbol's, with the names
// bound as parameters so that they match exactly, whatever characters they hold. Empty for every
// security.
QString scopeCondition(const Value& vPortName, const Value& vSecSymbol)
{
    QStringList conditions;
    if (!vPortName.isNull()) {
        conditions << QStringLiteral("[Security].[Port Name] = :sPortName");
    }
    if (!vSecSymbol.isNull()) {
        conditions << QStringLiteral("[Security].[Sec Symbol] = :sSecSymbol");
    }
    return conditions.join(QStringLiteral(" AND "));
}

// The columns beside the amounts that tell a row's kind: its Type, and a split's ratios.
QString kindColumns(const char* table)
{
    const QLatin1StringView name(table);
    return name == ClientFile::Table::Split ? QStringLiteral(", [Type], [Pre Ratio], [Post Ratio]")
        : name == ClientFile::Table::Buy    ? QStringLiteral(", [Type]")
                                            : QString();
}

// The rows of one table of one block, or with their Block No of the blocks of every security that
// meets a condition on [Security] (any security when it is empty), of the kinds given, which share
// the table and its columns.
QString transPart(std::initializer_list<const TransKind*> kinds, bool ofScope = false,
                  const QString& condition = QString())
{
    const TransKind& k = **kinds.begin();
    auto column = [](bool present, const char* name) {
        return present ? QString::fromLatin1(name) : QStringLiteral("0 AS ") + QLatin1String(name);
    };
    QString text;
    QStringList types;
    QString otherTypes;
    if (kinds.size() == 1) {
        text = k.type < 0 ? QLatin1Char('\'') + QLatin1String(k.transaction) + QLatin1Char('\'')
                          : QLatin1String(k.transaction);
        if (k.type > 0) {
            types << QString::number(k.type);
        } else if (k.type < 0) {
            otherTypes = QStringLiteral("(Type IS NULL OR NOT ") + typeCondition(typesOf(k.table))
                + QLatin1Char(')');
        }
    } else {
        text = QStringLiteral("CASE Type");
        for (const TransKind* kind : kinds) {
            text += QStringLiteral(" WHEN %1 THEN ").arg(kind->type) + QLatin1String(kind->transaction);
            types << QString::number(kind->type);
        }
        text += QStringLiteral(" END");
    }
    const QString table = QLatin1Char('[') + QLatin1String(k.table) + QLatin1Char(']');
    QString sql = QStringLiteral("SELECT ")
        + (ofScope ? table + QStringLiteral(".[Block No] AS [Block No], ") : QString()) + table
        + QStringLiteral(".[Date] AS [Date], ") + text + QStringLiteral(" AS [Transaction], ")
        + column(k.cost, "Cost") + QStringLiteral(", ") + column(k.salePrice, "[Sale Price]")
        + QStringLiteral(", Shares, ")
        + column(k.fee, "Fee")
        // A run over the scope has no use for the notes, and they are most of what it would load.
        + (ofScope ? QString() : QStringLiteral(", Notes"))
        // It reads each row's kind as every reader of a block's rows does (TransRowReader).
        + (ofScope ? kindColumns(k.table) : QString())
        + QStringLiteral(", [Unique ID], [Prec Sort]")
        // A block's list orders its rows by the day, whatever time of day a stored date holds, and
        // then as every reader of a block's rows does (BlockRowOrder).
        + (ofScope ? QString()
                   : QStringLiteral(", substr(") + table + QStringLiteral(".[Date], 1, 10) AS [Day], ")
                   + QString::number(int(TransTableNamed(QLatin1String(k.table))))
                   + QStringLiteral(" AS [Table Order]"))
        + QStringLiteral(" FROM ") + table;
    QStringList where;
    if (!ofScope) {
        where << QStringLiteral("[Block No] = :lBlockNo");
    } else if (!condition.isEmpty()) {
        // Joins, where IN (SELECT ...) would build a temporary table for every kind.
        sql += QStringLiteral(" INNER JOIN [Blocks] ON [Blocks].[Block No] = ") + table
            + QStringLiteral(".[Block No] INNER JOIN [Security] ON [Security].[Sec ID] = [Blocks].[Sec ID]");
        where << condition;
    }
    // A run over the scope takes rows of every Type, so that one of no kind fails it instead of
    // counting nowhere.
    if (!types.isEmpty() && !ofScope) {
        where << typeCondition(types);
    }
    if (!otherTypes.isEmpty()) {
        where << otherTypes;
    }
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    return sql;
}

} // namespace

SqlStatement Query_ClearTable(const QString& sTable)
{
    return SqlStatement(QStringLiteral("DELETE FROM ") + table(sTable) + QLatin1Char(';'));
}

SqlStatement Query_DeleteBlock(const Value& vBlockNo)
{
    return SqlStatement(QStringLiteral("DELETE FROM [Blocks] WHERE [Block No] = :vBlockNo;"),
                        { { QStringLiteral("vBlockNo"), vBlockNo } });
}

SqlStatement Query_DeleteTrans(const QString& sTable, std::int32_t lUniqueID)
{
    return SqlStatement(QStringLiteral("DELETE FROM ") + table(sTable)
                            + QStringLiteral(" WHERE [Unique ID] = :lUniqueID;"),
                        { { QStringLiteral("lUniqueID"), Value(lUniqueID) } });
}

SqlStatement Query_GetBlocksInSec(std::int32_t lSecID)
{
    return SqlStatement(QStringLiteral("SELECT * FROM [Blocks] WHERE [Sec ID] = :lSecID ORDER BY "
                                       "substr([Date], 1, 10) ASC, [Block ID] ASC;"),
                        { { QStringLiteral("lSecID"), Value(lSecID) } });
}

SqlStatement Query_GetBlocksInSecWithDate(std::int32_t lSecID, const QDate& dtDate)
{
    return SqlStatement(
        QStringLiteral("SELECT * FROM [Blocks] WHERE [Sec ID] = :lSecID AND [Date] >= :dtDate "
                       "AND [Date] < :dtNextDay ORDER BY [Block ID] ASC;"),
        { { QStringLiteral("lSecID"), Value(lSecID) },
          { QStringLiteral("dtDate"), dtDate },
          { QStringLiteral("dtNextDay"), dtDate.addDays(1) } });
}

SqlStatement Query_GetClient(const QString& sClientCode)
{
    return SqlStatement(QStringLiteral("SELECT * FROM [Client] WHERE [Client Code] = :sClientCode;"),
                        { { QStringLiteral("sClientCode"), sClientCode } });
}

SqlStatement Query_GetClientCDB(const QString& sClientCode)
{
    return SqlStatement(QStringLiteral("SELECT * FROM [Clients] WHERE [Client Code] = :sClientCode"),
                        { { QStringLiteral("sClientCode"), sClientCode } });
}

SqlStatement Query_GetClientsCDB(std::int16_t iOrder)
{
    QString column;
    switch (iOrder) {
    case 0:
        column = QStringLiteral("[Client Name]");
        break;
    case 1:
        column = QStringLiteral("[Sort Name]");
        break;
    case 2:
        column = QStringLiteral("[Client Code]");
        break;
    default:
        MsgBox(QStringLiteral("Incorrect value to Sort Clients by"), vbOKOnly + vbCritical,
               QStringLiteral("Error"));
        break;
    }
    return SqlStatement(QStringLiteral("SELECT * FROM [Clients] ORDER BY ") + column
                        + QStringLiteral(" ASC;"));
}

SqlStatement Query_GetPort(const QString& sPortName)
{
    // A portfolio that is itself named "*" comes first, for the callers that take the first row.
    return SqlStatement(QStringLiteral("SELECT * FROM [Portfolio] WHERE (:sPortName = '*' OR [Port Name] = "
                                       ":sPortName) ORDER BY ([Port Name] = :sPortName) DESC"),
                        { { QStringLiteral("sPortName"), sPortName } });
}

SqlStatement Query_GetTransaction(const QString& sTable, const Value& vUniqueID)
{
    return SqlStatement(QStringLiteral("SELECT * FROM ") + table(sTable)
                            + QStringLiteral(" WHERE [Unique ID] = :vUniqueID;"),
                        { { QStringLiteral("vUniqueID"), vUniqueID } });
}

namespace {

// The rows of a table of a block that a rollback looks at, of one Type unless 99, after what comes
// before " WHERE".
SqlStatement rollbackRows(const QString& head, const QString& sTable, std::int16_t iType,
                          std::int32_t lBlockNo)
{
    SqlStatement st(head + table(sTable) + QStringLiteral(" WHERE [Block No] = :lBlockNo"));
    st.bind(QStringLiteral("lBlockNo"), Value(lBlockNo));
    if (iType != 99) {
        st.text += QStringLiteral(" AND Type = :iType");
        st.bind(QStringLiteral("iType"), Value(int(iType)));
    }
    return st;
}

} // namespace

SqlStatement Query_RollBack(const QString& sTable, std::int16_t iType, std::int32_t lBlockNo,
                            const QDate& dtDate)
{
    SqlStatement st = rollbackRows(QStringLiteral("DELETE FROM "), sTable, iType, lBlockNo);
    // From the next day on, compared as text: a row of the day that also holds a time of day sorts
    // after the bare day, so "after the day" must not be "> day".
    st.text += QStringLiteral(" AND [Date] >= :dtNextDay;");
    st.bind(QStringLiteral("dtNextDay"), Value(dtDate.addDays(1)));
    return st;
}

SqlStatement Query_RollBackRows(const QString& sTable, std::int16_t iType, std::int32_t lBlockNo)
{
    SqlStatement st
        = rollbackRows(QStringLiteral("SELECT [Unique ID], [Date] FROM "), sTable, iType, lBlockNo);
    st.text += QLatin1Char(';');
    return st;
}

SqlStatement Query_SplitDivsInSec(std::int32_t lSecID)
{
    return SqlStatement(
        QStringLiteral("SELECT [Split].[Block No], [Split].[Date], [Split].[Type], [Split].[Pre Ratio], "
                       "[Split].[Post Ratio], [Split].[Unique ID] FROM [Split] INNER JOIN [Blocks] ON "
                       "[Blocks].[Block No] = [Split].[Block No] WHERE [Blocks].[Sec ID] = :lSecID AND "
                       "[Split].[Type] IN (11, 21);"),
        { { QStringLiteral("lSecID"), Value(lSecID) } });
}

SqlStatement Query_SecsInPort(const QString& sPortName)
{
    return SqlStatement(QStringLiteral("SELECT [Sec Symbol], [2nd Line], [Sec ID] FROM [Security] "
                                       "WHERE [Port Name] = :sPortName ORDER BY [Sec Symbol] ASC;"),
                        { { QStringLiteral("sPortName"), sPortName } });
}

SqlStatement Query_TransInBlock(std::int32_t lBlockNo, std::int16_t iKind)
{
    QStringList parts;
    if (iKind == 0) {
        for (const TransKind& k : transKinds) {
            parts << transPart({ &k });
        }
        for (const TransKind& k : otherTypeKinds) {
            parts << transPart({ &k });
        }
    } else if (iKind >= 1 && iKind <= 6) {
        parts << transPart({ &transKinds[iKind - 1] });
    }
    // Rows of one kind on one day keep the order they were entered in.
    SqlStatement st(
        parts.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(" ORDER BY [Day] ASC, [Prec Sort] ASC, [Table Order] ASC, [Unique ID] ASC;"));
    if (!parts.isEmpty()) {
        st.bind(QStringLiteral("lBlockNo"), Value(lBlockNo));
    }
    return st;
}

QList<SqlStatement> Query_TransInScope(const Value& vPortName, const Value& vSecSymbol)
{
    // One statement per table, kinds of one table told apart in it, so that each row is read once;
    // the caller orders them, which costs less than a sort of whole rows here.
    const QString condition = scopeCondition(vPortName, vSecSymbol);
    const TransKind* k = transKinds;
    const QStringList parts
        = { transPart({ &k[0], &k[1] }, true, condition), transPart({ &k[2] }, true, condition),
            transPart({ &k[3], &k[4] }, true, condition), transPart({ &k[5] }, true, condition) };
    QList<SqlStatement> statements;
    for (const QString& part : parts) {
        statements << SqlStatement(
            part + QLatin1Char(';'),
            { { QStringLiteral("sPortName"), vPortName }, { QStringLiteral("sSecSymbol"), vSecSymbol } });
    }
    return statements;
}

SqlStatement Query_BlocksInScope(const Value& vPortName, const Value& vSecSymbol)
{
    const QString condition = scopeCondition(vPortName, vSecSymbol);
    return SqlStatement(
        QStringLiteral("SELECT [Blocks].* FROM [Blocks]")
            + (condition.isEmpty()
                   ? QString()
                   : QStringLiteral(" INNER JOIN [Security] ON [Security].[Sec ID] = [Blocks].[Sec ID] "
                                    "WHERE ")
                       + condition)
            + QStringLiteral(" ORDER BY [Blocks].[Sec ID] ASC, substr([Blocks].[Date], 1, 10) ASC, "
                             "[Blocks].[Block ID] ASC;"),
        { { QStringLiteral("sPortName"), vPortName }, { QStringLiteral("sSecSymbol"), vSecSymbol } });
}
