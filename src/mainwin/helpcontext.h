#pragma once

#include "platform/ui/widgetunit.h"

#include <functional>

class QWidget;

// F1 opens the help file at the topic of the window the user works in. A window names its topic
// in the dynamic property "helpContextID" (a dialog with modes may change it when activated);
// a window without one, the main window among them, opens the contents.
inline constexpr char HelpContextProperty[] = "helpContextID";

// A dialog with modes names the topic of its mode (from topic()) each time it is shown or becomes
// the active window.
void followModeHelpTopic(QWidget* dialog, std::function<int()> topic);

// Lets F1 show help anywhere in the application; installing it a second time changes nothing.
void installHelpContext();

// The topic that helps with a widget: that of the nearest window around it that names one, else 0.
int helpContextOf(const QWidget* widget);

// What F1 does in a widget: the help viewer at its topic, or at the contents when it has none. A
// missing help file is reported instead.
void showHelpFor(QWidget* widget);
