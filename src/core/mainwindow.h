#pragma once

// The main window as the application core drives it: start-up and shutdown, the option marks, the
// navigation state's settings, the help bar and its gauge, and the current taxpayer and portfolio.
// The main window implements it; tests of the core alone install a stand-in.

#include <QString>

class QWidget;

class MainWindow
{
public:
    virtual ~MainWindow() = default;

    // Start-up.
    virtual void SetHelpFile(const QString& path) = 0;
    virtual void RecordSizeAndLayout() = 0; // last accepted size, then ResizeSecControls
    virtual void Show() = 0;

    // The Options menu's check marks ("mnuShowToolbar", "mnuShowToolTips", "mnuHelpBar",
    // "mnuRecalcShares", "mnuOpenOnlyPort"), and the two toggles.
    virtual bool OptionMark(const QString& item) const = 0;
    virtual void SetOptionMark(const QString& item, bool checked) = 0;
    virtual void ToggleToolBar() = 0;
    virtual void ToggleHelpBar() = 0;

    // Controls by name: top menus and menu items ("mnuPortfolio"), tool bar buttons by key
    // ("NewPort") and panels ("pnlClient"). Captions are shown as plain text.
    virtual void SetControlVisible(const QString& name, bool visible) = 0;
    virtual void SetControlEnabled(const QString& name, bool enabled) = 0;
    virtual void SetControlCaption(const QString& name, const QString& caption) = 0;
    // Releases the taxpayer file held by the security list and the two grids.
    virtual void CloseDataSources() = 0;
    virtual void ShowSecList() = 0;
    virtual void HideSecList() = 0;
    virtual void HideSecDisplay() = 0;

    // The help bar, and the percentage gauge that long work shows in it.
    virtual void SetHelpBar(const QString& text) = 0;
    virtual QString HelpBarCaption() const = 0;
    virtual void StartHelpBarGauge() = 0;
    virtual void GaugePercent(float percent) = 0;
    virtual void GaugePercentAdd(float step) = 0;
    virtual void StopHelpBarGauge() = 0;

    // The current taxpayer and portfolio.
    virtual void UpdateCurrClient(const QString& fileName, const QString& clientCode) = 0;
    virtual void UpdateCurrPort(const QString& portName) = 0;
    virtual QString GetCurrClientInfo(const QString& key) const = 0;
    virtual QString GetCurrPortInfo(const QString& key) const = 0;
    virtual QString GetCurrClientDBName() const = 0;

    // The window that the program's modeless windows belong to, so that they stay above it; none
    // where no window is on screen (a stand-in).
    virtual QWidget* OwnerWidget() { return nullptr; }
};

// The help bar for a piece of work: the texts the work shows there go when it ends, on every way
// out. Made without a text, it only clears what the work shows meanwhile.
class HelpBarText
{
public:
    HelpBarText() = default;
    explicit HelpBarText(const QString& text);
    ~HelpBarText();
    HelpBarText(const HelpBarText&) = delete;
    HelpBarText& operator=(const HelpBarText&) = delete;
};

// Clears the help bar, where there is a main window: a piece of work that asks the user something
// clears its wait text first, so that no "please wait" stands over the question.
void ClearHelpBar();

// The main window, made when first referred to by the maker the window's library registers.
MainWindow& frmMain();
bool isMainWindowLoaded();
void setMainWindowMaker(MainWindow* (*maker)());
// Installs a window (a test's stand-in); nullptr unloads. The caller keeps ownership.
void setMainWindow(MainWindow* window);
// The main window's own widget, when one is loaded and on screen; for a window to belong to.
QWidget* mainWindowOwner();
