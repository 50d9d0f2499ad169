#pragma once

#include <QString>

#include <functional>

// What a click on each of the main window's menu items does, by the item's name. The subsystems
// after the main window connect their procedures here when their libraries are registered, before
// the window is made; an item whose procedure is not connected stays disabled, and so do the tool
// bar buttons and action buttons that run it.
namespace MainCommands {

using Handler = std::function<void()>;

// Connects (or replaces) an item's procedure.
void Connect(const QString& item, Handler handler);
void Disconnect(const QString& item);
// The item's procedure, or nullptr.
const Handler* Find(const QString& item);

} // namespace MainCommands
