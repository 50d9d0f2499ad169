/*
 * Keeps the main window and the maker that builds it in one function-local static slot. frmMain
 * builds the window on first use and raises Err::ObjectInvalid when there is neither a window nor
 * a maker. The help bar helpers reach the window only through frmMain, and ClearHelpBar does so
 * only while a window is loaded.
 */
#include "core/mainwindow.h"

#include "platform/db/lqerror.h"

namespace {

struct Slot
{
    MainWindow* window = nullptr;
    MainWindow* (*maker)() = nullptr;
};

Slot& slot()
{
    static Slot s;
    return s;
}

} // namespace

MainWindow& frmMain()
{
    Slot& s = slot();
    // An installed window takes precedence, and the maker runs only while no window is held: once
    // at first use, and again after setMainWindow(nullptr).
    if (!s.window && s.maker) {
        s.window = s.maker();
    }
    if (!s.window) {
        throwError(Err::ObjectInvalid, QStringLiteral("The main window is not available."));
    }
    return *s.window;
}

bool isMainWindowLoaded()
{
    return slot().window != nullptr;
}

void setMainWindowMaker(MainWindow* (*maker)())
{
    slot().maker = maker;
}

void setMainWindow(MainWindow* window)
{
    slot().window = window;
}

QWidget* mainWindowOwner()
{
    return isMainWindowLoaded() ? slot().window->OwnerWidget() : nullptr;
}

HelpBarText::HelpBarText(const QString& text)
{
    frmMain().SetHelpBar(text);
}

HelpBarText::~HelpBarText()
{
    // The window may be gone when the work ended the program.
    try {
        ClearHelpBar();
    } catch (const LqError&) {
    }
}

void ClearHelpBar()
{
    if (isMainWindowLoaded()) {
        frmMain().SetHelpBar(QString());
    }
}
