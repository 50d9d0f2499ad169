/*
 * Answers the program's questions about itself from build macros, fixed texts and the executable's
 * folder, which a test may replace with a folder of its own.
 */
#include "platform/ui/app.h"

#include <QCoreApplication>

namespace {

QString& testFolder()
{
    // Stays empty until a test sets it.
    static QString folder;
    return folder;
}

} // namespace

namespace App {

QString path()
{
    const QString& folder = testFolder();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

QString exeName()
{
    return QStringLiteral("quillon");
}

int major()
{
    return QUILLON_VERSION_MAJOR;
}

int minor()
{
    return QUILLON_VERSION_MINOR;
}

QString legalCopyright()
{
    return QStringLiteral("Copyright \u00A9 %1 Orvalle Tax Software. All rights reserved.").arg(major());
}

QString title()
{
    return QStringLiteral("OTS - Quillon");
}

void setPathForTesting(const QString& folder)
{
    QString f = folder;
    // Drops every trailing "/" but keeps a lone "/": "/tmp/x//" becomes "/tmp/x".
    while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) {
        f.chop(1);
    }
    testFolder() = f;
}

} // namespace App
