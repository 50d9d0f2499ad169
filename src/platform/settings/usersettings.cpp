/*
 * Reads and writes the per-user store through a fresh QSettings on every call, so nothing is
 * cached between calls, after splitting the application name into organization and application.
 */
#include "platform/settings/usersettings.h"

#include "platform/db/lqerror.h"

#include <QSettings>

namespace {

struct StoreName
{
    QString organization;
    QString application;
};

// Splits at the first backslash only: "A\B\C" gives organization "A", application "B\C"; a name
// without one leaves the application empty.
StoreName storeName(const QString& appName)
{
    const qsizetype separator = appName.indexOf(u'\\');
    if (separator < 0)
        return { appName, QString() };
    return { appName.left(separator), appName.mid(separator + 1) };
}

} // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key)
{
    const StoreName name = storeName(appName);
    QSettings store(name.organization, name.application);
    store.beginGroup(section);
    return store.value(key).toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    const StoreName name = storeName(appName);
    QSettings store(name.organization, name.application);
    store.beginGroup(section);
    store.setValue(key, value);
    // The write is flushed before the status is read, so the status tells whether it reached the
    // store.
    store.sync();
    if (store.status() != QSettings::NoError)
        throwError(Err::PathFileAccess);
}
