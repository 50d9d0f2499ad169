#pragma once

#include "platform/db/recordset.h"
#include "platform/db/schema.h"

#include <QList>
#include <QString>

#include <memory>

namespace dbimpl {
class Connection;
}

// A stored query of a file's catalogue, with its typed, named parameters.
class QueryDef
{
public:
    QueryDef() = default;
    QueryDef(std::shared_ptr<dbimpl::Connection> conn, QString name, QString sql,
             QList<QueryParameter> params);

    bool isOpen() const { return m_conn != nullptr; }
    const QString& Name() const { return m_name; }
    const QString& SQL() const { return m_sql; }
    const QList<QueryParameter>& Parameters() const { return m_params; }
    QString ParametersText() const { return formatParameters(m_params); }
    bool isAction() const;

    // Replaces the stored SQL and parameters in the file's catalogue.
    void setSQL(const QString& sql, const QString& parameters);

    // Sets a parameter's value, converted to the parameter's type.
    void setParameter(const QString& name, const Value& value);

    Recordset OpenRecordset(int type = dbOpenDynaset);
    void Execute();
    long RecordsAffected() const { return m_affected; }
    void Close();

private:
    SqlStatement statement() const;

    std::shared_ptr<dbimpl::Connection> m_conn;
    QString m_name;
    QString m_sql;
    QList<QueryParameter> m_params;
    QList<QPair<QString, Value>> m_values;
    long m_affected = 0;
};
