/*
 * Keeps a process-wide map from each menu item's name to its procedure. Connecting again under the
 * same name replaces the earlier procedure.
 */
#include "mainwin/maincommands.h"

#include <QHash>

namespace {

QHash<QString, MainCommands::Handler>& registry()
{
    static QHash<QString, MainCommands::Handler> r;
    return r;
}

} // namespace

namespace MainCommands {

void Connect(const QString& item, Handler handler)
{
    registry().insert(item, std::move(handler));
}

void Disconnect(const QString& item)
{
    registry().remove(item);
}

const Handler* Find(const QString& item)
{
    const auto it = registry().constFind(item);
    // The pointer points into the map, so it should be treated as valid only until the registry
    // next changes.
    return it == registry().constEnd() ? nullptr : &it.value();
}

} // namespace MainCommands
