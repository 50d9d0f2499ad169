/*
 * Holds one stored query of the catalogue and the values set for its parameters, and turns them
 * into an SqlStatement that either opens a recordset or runs as an action. setSQL writes new text
 * to lq_queries and drops the values already set, and statement() refuses to run until there are
 * as many values as parameters. Close drops the connection, after which every call that needs it
 * raises ObjectInvalid.
 */
#include "platform/db/querydef.h"

#include "platform/db/connection.h"
#include "platform/db/lqerror.h"
#include "platform/db/sqliteutil.h"

#include <sqlite3.h>

QueryDef::QueryDef(std::shared_ptr<dbimpl::Connection> conn, QString name, QString sql,
                   QList<QueryParameter> params)
    : m_conn(std::move(conn))
    , m_name(std::move(name))
    , m_sql(std::move(sql))
    , m_params(std::move(params))
{
}

bool QueryDef::isAction() const
{
    if (!m_conn) {
        throwError(Err::ObjectInvalid);
    }
    sqlite::Statement st(m_conn->statements(), m_sql);
    // A statement that may write, or one that gives no columns, counts as an action; only a
    // read-only statement with columns is a select.
    return sqlite3_stmt_readonly(st.handle()) == 0 || sqlite3_column_count(st.handle()) == 0;
}

void QueryDef::setSQL(const QString& sql, const QString& parameters)
{
    if (!m_conn) {
        throwError(Err::ObjectInvalid);
    }
    const QList<QueryParameter> params = parseParameters(parameters);
    m_conn->requireOwnWrite();
    {
        // The new text is prepared and dropped here only as a check, before the catalogue row is
        // written.
        sqlite::Statement check(m_conn->handle(), sql);
    }
    sqlite::Statement st(m_conn->handle(),
                         QStringLiteral("UPDATE lq_queries SET SQL = :s, Parameters = :p WHERE Name = :n"));
    st.bind(":s", sql);
    st.bind(":p", formatParameters(params));
    st.bind(":n", m_name);
    st.exec();
    // No changed row means no catalogue entry has this name, so the held SQL and parameters stay
    // as they were.
    if (sqlite3_changes(m_conn->handle()) == 0) {
        throwError(Err::ItemNotFound,
                   QStringLiteral("Item not found in this collection ('%1').").arg(m_name));
    }
    m_sql = sql;
    m_params = params;
    // Values set for the old parameters go, so statement() asks for all of the new ones again.
    m_values.clear();
}

void QueryDef::setParameter(const QString& name, const Value& value)
{
    // Names match in any letter case, but values are kept under the parameter's own spelling, so
    // setting "START" and then "start" replaces one value.
    for (const QueryParameter& p : std::as_const(m_params)) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            const Value converted = value.convertedTo(p.type);
            for (auto& v : m_values) {
                if (v.first == p.name) {
                    v.second = converted;
                    return;
                }
            }
            m_values.append({ p.name, converted });
            return;
        }
    }
    throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection ('%1').").arg(name));
}

SqlStatement QueryDef::statement() const
{
    if (!m_conn) {
        throwError(Err::ObjectInvalid);
    }
    if (m_values.size() < m_params.size()) {
        // Example: three parameters and one value set gives "Expected 2."
        throwError(Err::TooFewParameters,
                   QStringLiteral("Too few parameters. Expected %1.").arg(m_params.size() - m_values.size()));
    }
    return SqlStatement(m_sql, m_values);
}

Recordset QueryDef::OpenRecordset(int type)
{
    // A type of 0 opens a dynaset.
    return Recordset::openStatement(m_conn, statement(), type == 0 ? dbOpenDynaset : type);
}

void QueryDef::Execute()
{
    const SqlStatement s = statement();
    if (m_conn->readOnly()) {
        throwError(Err::ReadOnlyObject);
    }
    m_conn->requireOwnWrite();
    sqlite::Statement st(m_conn->statements(), s.text);
    // This is the same test as isAction, turned round: a read-only statement with columns is
    // refused.
    if (sqlite3_stmt_readonly(st.handle()) && sqlite3_column_count(st.handle()) > 0) {
        throwError(Err::InvalidArgument, QStringLiteral("Cannot execute a select query."));
    }
    st.bindAll(s);
    // The changed-row count is taken before commit; an exception from exec leaves commit uncalled.
    dbimpl::SoloWrite solo(*m_conn);
    st.exec();
    m_affected = sqlite3_changes(m_conn->handle());
    solo.commit();
}

void QueryDef::Close()
{
    m_conn.reset();
    m_values.clear();
}
