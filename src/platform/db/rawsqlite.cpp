/*
 * Opens SQLite's own connection with extended result codes, closes it when it goes, and sets a
 * connection's journal mode to DELETE to fold in a leftover log.
 */
#include "platform/db/rawsqlite.h"

#include <QFile>

#include <sqlite3.h>

namespace dbimpl {

RawConnection::RawConnection(const QString& path, int flags)
{
    m_open = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) == SQLITE_OK;
    if (m_open) {
        sqlite3_extended_result_codes(m_db, 1);
    }
}

RawConnection::~RawConnection()
{
    sqlite3_close(m_db);
}

QString RawConnection::error() const
{
    // SQLite leaves no handle only when it cannot allocate one.
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
}

void bringInLog(sqlite3* db)
{
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

} // namespace dbimpl
