/*
 * Stores a QueryText in a database as a named query definition, converting its Latin-1 name, text
 * and parameters; replacing first deletes any query of that name.
 */
#include "core/datafiles/querytexts.h"

#include "platform/db/database.h"

void CreateQuery(Database& db, const QueryText& q)
{
    db.CreateQueryDef(QString::fromLatin1(q.name), QString::fromLatin1(q.sql),
                      QString::fromLatin1(q.parameters));
}

void ReplaceQuery(Database& db, const QueryText& q)
{
    const QString name = QString::fromLatin1(q.name);
    if (db.hasQueryDef(name)) {
        db.DeleteQueryDef(name);
    }
    CreateQuery(db, q);
}
