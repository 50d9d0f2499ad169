#pragma once

// SQLite's own connections to a data file, outside the layer's: what the maintenance path (the
// recovery of a file, the checks of compress, the repair) opens. Internal to the database layer.

#include <QString>

struct sqlite3;

namespace dbimpl {

// A private connection to the file with SQLite's own settings, closed when it goes. A file SQLite
// cannot open leaves it not open(), and error() says why.
class RawConnection
{
public:
    RawConnection(const QString& path, int flags);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool open() const { return m_open; }
    sqlite3* handle() const { return m_db; }
    QString error() const;

private:
    sqlite3* m_db = nullptr;
    bool m_open = false;
};

// A write-ahead log another program left beside the file, brought into it and removed, as far as
// SQLite can read it: leaving the log's mode for the program's own does both. A log SQLite refuses
// changes nothing. db is a read-write connection to the file.
void bringInLog(sqlite3* db);

} // namespace dbimpl
