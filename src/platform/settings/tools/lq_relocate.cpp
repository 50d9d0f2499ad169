// Install tool: once a user's records were copied from one program folder to another, points the
// stored data locations that named the old folder at the new one, through the program's own readers
// and writers of its INI file and of the per-user store.
//
//   lq_relocate ini OLD_FOLDER NEW_FOLDER INI_FILE
//   lq_relocate store OLD_FOLDER NEW_FOLDER
//
// The INI file goes with the copied records, the per-user store names them wherever they are: the
// install rewrites the one before the records take their place and the other after, so neither ever
// names a folder without them. A location names the old folder when it is that folder or lies beneath
// it. Either is written only when one of its locations names the old folder, so running again changes
// nothing; a missing INI file is left missing.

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

void relocateIni(const QString& iniPath, const QString& oldFolder, const QString& newFolder)
{
    IniFile ini = IniFile::load(iniPath);
    bool changed = false;
    for (const Location& at : IniLocations) {
        const std::optional<QString> stored = ini.value(QLatin1String(at.section), QLatin1String(at.key));
        const std::optional<QString> now = stored ? moved(*stored, oldFolder, newFolder) : std::nullopt;
        if (now) {
            ini.setValue(QLatin1String(at.section), QLatin1String(at.key), *now);
            told(iniPath, at.key, *now);
            changed = true;
        }
    }
    if (changed) {
        ini.save(iniPath);
    }
}

void relocateStore(const QString& oldFolder, const QString& newFolder)
{
    for (const Location& at : StoreLocations) {
        const QString stored = GetSetting(UserStore, QLatin1String(at.section), QLatin1String(at.key));
        if (const std::optional<QString> now = moved(stored, oldFolder, newFolder)) {
            SaveSetting(UserStore, QLatin1String(at.section), QLatin1String(at.key), *now);
            told(QSettings(QStringLiteral("Orvalle Tax"), QStringLiteral("LQ")).fileName(), at.key, *now);
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool ini = args.size() == 5 && args[1] == QLatin1String("ini");
    const bool store = args.size() == 4 && args[1] == QLatin1String("store");
    if ((!ini && !store) || args[2].isEmpty() || args[3].isEmpty()) {
        std::fprintf(stderr,
                     "usage: lq_relocate ini <old folder> <new folder> <quillon.INI>\n"
                     "       lq_relocate store <old folder> <new folder>\n");
        return 2;
    }
    const QString oldFolder = QDir::cleanPath(args[2]);
    const QString newFolder = QDir::cleanPath(args[3]);
    try {
        if (ini) {
            relocateIni(args[4], oldFolder, newFolder);
        } else {
            relocateStore(oldFolder, newFolder);
        }
    } catch (const LqError& e) {
        std::fprintf(stderr, "lq_relocate: error %d: %s\n", e.number(), qPrintable(e.text()));
        return 1;
    }
    return 0;
}
