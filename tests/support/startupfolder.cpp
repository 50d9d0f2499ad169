/*
 * Points the temporary folder and Qt's per-user settings store into the fixture's own temporary
 * folders, keeping a start-up out of the user's real ones.
 */
#include "support/startupfolder.h"

#include <QSettings>

StartUpFolder::StartUpFolder()
{
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    useStore(store.path());
}

void StartUpFolder::useStore(const QString& path)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}
