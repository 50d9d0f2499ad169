/*
 * Names and makes the copies kept beside a data file. There is the plain backup "<stem>.bak", and
 * there are damaged copies named "<stem> damaged <yyyy-mm-dd>.bak", with " (n)" added for n from 2
 * up. Before any new name is chosen, the folder is searched for a damaged copy, of any date, whose
 * bytes equal the file's. If one exists, that copy's name is returned and no second copy is made.
 * DamagedCopyName only predicts a name, while KeepDamaged also copies the held file there.
 */
#include "core/maintenance/keptcopies.h"

#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// n 1 gives "<stem> damaged <yyyy-mm-dd>.bak" and n 3 gives "<stem> damaged <yyyy-mm-dd> (3).bak",
// where <stem> is P without its last four characters.
QString damagedName(const QString& P, int n)
{
    return P.chopped(4) + QStringLiteral(" damaged ") + Now().date().toString(Qt::ISODate)
        + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".bak");
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    // Files of different sizes, or a file that cannot be opened, count as different without being
    // read.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Reads both files in the same 1 MiB chunks, so equal sizes keep the chunks aligned.
    constexpr qint64 Chunk = 1 << 20;
    while (!fa.atEnd()) {
        if (fa.read(Chunk) != fb.read(Chunk)) {
            return false;
        }
    }
    return fb.atEnd();
}

// A damaged copy of P kept by an earlier repair, of any day, that holds P as it is now: a repair of
// the same damaged file again keeps no second copy of it.
QString keptBefore(const QString& P)
{
    const QFileInfo file(P);
    // The stem is escaped, so dots or brackets in the file name match only themselves.
    const QRegularExpression damaged(QStringLiteral("^%1 damaged \\d{4}-\\d{2}-\\d{2}( \\(\\d+\\))?\\.bak$")
                                         .arg(QRegularExpression::escape(file.fileName().chopped(4))));
    const QDir folder = file.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (damaged.match(name).hasMatch() && sameBytes(P, folder.filePath(name))) {
            return folder.filePath(name);
        }
    }
    return {};
}

} // namespace

QString BackupName(const QString& P)
{
    return P.chopped(4) + QStringLiteral(".bak");
}

QString DamagedCopyName(const QString& P)
{
    if (const QString kept = keptBefore(P); !kept.isEmpty()) {
        return kept;
    }
    // Names are tried n 1 to 999. If all are taken, the name with n 1000 is returned without
    // checking whether it exists.
    for (int n = 1; n < 1000; ++n) {
        if (!QFileInfo::exists(damagedName(P, n))) {
            return damagedName(P, n);
        }
    }
    return damagedName(P, 1000);
}

QString KeepDamaged(DBEngine::FileHold& hold, const QString& P)
{
    if (const QString kept = keptBefore(P); !kept.isEmpty()) {
        return kept;
    }
    for (int n = 1; n < 1000; ++n) {
        const QString name = damagedName(P, n);
        // A name is used only if nothing exists there and the copy to it succeeds; if CopyToNew
        // fails, the next n is tried.
        if (!QFileInfo::exists(name) && hold.CopyToNew(name)) {
            return name;
        }
    }
    throwError(
        Err::PathFileAccess,
        QStringLiteral("Path/File access error: no free name for the damaged file beside '%1'.").arg(P));
}
