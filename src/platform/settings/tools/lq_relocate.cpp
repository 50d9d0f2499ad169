// Install tool: once a user's records were copied from one program folder to another, points the
// stored data locations that named the old folder at the new one, through the program's own readers
// and writers of its INI file and of the per-user store.
//
//   lq_relocate OLD_FOLDER NEW_FOLDER INI_FILE
//
// A location names the old folder when it is that folder or lies beneath it. The per-user store is
// written only when one of its locations names the old folder; a missing INI file is left missing.

#include "platform/db/lqerror.h"
#include "platform/settings/inifile.h"
#include "platform/settings/usersettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <cstdio>
#include <optional>

namespace {

struct Location
{
    const char* section;
    const char* key;
};

// The program's own names: lq1 reads these from the INI file (the user store holds the two folders).
constexpr Location IniLocations[]
    = { { "File Options", "SSF Path" }, { "File Options", "Taxpayer Path" }, { "Prefs", "Exp Path" } };
constexpr Location StoreLocations[] = { { "File Options", "SSF Path" }, { "File Options", "Taxpayer Path" } };
const QString UserStore = QStringLiteral("Orvalle Tax\\LQ");

// The location moved into the new folder, or nothing when it does not name the old one. A sibling
// that only shares the old folder's name as a prefix ("bin-old") is not beneath it.
std::optional<QString> moved(const QString& location, const QString& oldFolder, const QString& newFolder)
{
    if (location == oldFolder) {
        return newFolder;
    }
    if (location.startsWith(oldFolder + QLatin1Char('/'))) {
        return newFolder + location.mid(oldFolder.size());
    }
    return std::nullopt;
}

void told(const QString& where, const char* key, const QString& now)
{
    std::printf("  %s, %s: %s\n", qPrintable(where), key, qPrintable(now));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || args[1].isEmpty() || args[2].isEmpty()) {
        std::fprintf(stderr, "usage: lq_relocate <old folder> <new folder> <quillon.INI>\n");
        return 2;
    }
    const QString oldFolder = QDir::cleanPath(args[1]);
    const QString newFolder = QDir::cleanPath(args[2]);
    const QString iniPath = args[3];
    try {
        IniFile ini = IniFile::load(iniPath);
        bool iniChanged = false;
        for (const Location& at : IniLocations) {
            const std::optional<QString> stored = ini.value(QLatin1String(at.section), QLatin1String(at.key));
            const std::optional<QString> now = stored ? moved(*stored, oldFolder, newFolder) : std::nullopt;
            if (now) {
                ini.setValue(QLatin1String(at.section), QLatin1String(at.key), *now);
                told(iniPath, at.key, *now);
                iniChanged = true;
            }
        }
        if (iniChanged) {
            ini.save(iniPath);
        }
        for (const Location& at : StoreLocations) {
            const QString stored = GetSetting(UserStore, QLatin1String(at.section), QLatin1String(at.key));
            if (const std::optional<QString> now = moved(stored, oldFolder, newFolder)) {
                SaveSetting(UserStore, QLatin1String(at.section), QLatin1String(at.key), *now);
                told(QSettings(QStringLiteral("Orvalle Tax"), QStringLiteral("LQ")).fileName(), at.key, *now);
            }
        }
    } catch (const LqError& e) {
        std::fprintf(stderr, "lq_relocate: error %d: %s\n", e.number(), qPrintable(e.text()));
        return 1;
    }
    return 0;
}
