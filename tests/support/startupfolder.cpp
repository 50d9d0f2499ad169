#include "support/startupfolder.h"

#include "core/shell/lq1.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"

#include <QSettings>

StartUpFolder::StartUpFolder()
{
    App::setPathForTesting(folder.path());
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    useStore(store.path());
}

StartUpFolder::~StartUpFolder()
{
    Forms::UnloadAll();
    gdbCentral = Database();
    gdbClient = Database();
    gwsMain.reset();
    goSettings.reset();
    goFileUtil.reset();
    App::setPathForTesting(QString());
}

void StartUpFolder::useStore(const QString& path)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}
