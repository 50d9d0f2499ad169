#pragma once

#include "platform/db/value.h"

#include <QList>
#include <QPair>
#include <QString>

// A statement's text with the values of its named parameters (":name"). Values from outside
// always travel here, never inside the text.
struct SqlStatement
{
    QString text;
    QList<QPair<QString, Value>> params;

    SqlStatement() = default;
    SqlStatement(QString sql)
        : text(std::move(sql))
    {
    }
    SqlStatement(QString sql, QList<QPair<QString, Value>> values)
        : text(std::move(sql))
        , params(std::move(values))
    {
    }

    SqlStatement& bind(const QString& name, const Value& value)
    {
        params.append({ name, value });
        return *this;
    }
    const Value* param(const QString& name) const
    {
        for (const auto& p : params) {
            if (p.first == name) {
                return &p.second;
            }
        }
        return nullptr;
    }
};
