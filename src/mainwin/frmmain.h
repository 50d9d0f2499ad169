#pragma once

#include "platform/ui/widgetunit.h"

#include "core/mainwindow.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class DialogHints;
class HelpBar;
class HelpViewer;
class QAbstractItemView;
class QAction;
class QFrame;
class SecPanel;

// The program's one top-level window: menus, tool bar, name panels, security list and panel, and
// the help bar with its gauge. Every control carries its name as its object name; tool bar buttons
// are actions named by their keys.
class FrmMain : public QMainWindow, public MainWindow
{
    Q_OBJECT

public:
    FrmMain();
    ~FrmMain() override;

    // MainWindow
    void SetHelpFile(const QString& path) override;
    void RecordSizeAndLayout() override;
    void Show() override;
    bool OptionMark(const QString& item) const override;
    void SetOptionMark(const QString& item, bool checked) override;
    void ToggleToolBar() override;
    void ToggleHelpBar() override;
    void SetControlVisible(const QString& name, bool visible) override;
    void SetControlEnabled(const QString& name, bool enabled) override;
    void SetControlCaption(const QString& name, const QString& caption) override;
    void CloseDataSources() override;
    void ShowSecList() override;
    void HideSecList() override;
    void HideSecDisplay() override;
    void SetHelpBar(const QString& text) override;
    QString HelpBarCaption() const override;
    void StartHelpBarGauge() override;
    void GaugePercent(float percent) override;
    void GaugePercentAdd(float step) override;
    void StopHelpBarGauge() override;
    void UpdateCurrClient(const QString& fileName, const QString& clientCode) override;
    void UpdateCurrPort(const QString& portName) override;
    QString GetCurrClientInfo(const QString& key) const override;
    QString GetCurrPortInfo(const QString& key) const override;
    QString GetCurrClientDBName() const override;
    QWidget* OwnerWidget() override { return this; }

    // Runs a menu item's click, unless another command is still under way: a command that lets
    // events through while it works cannot be interrupted by a second one.
    void RunCommand(const QString& item);
    // The tool bar's click: runs the menu item of the button's key.
    void tbMain_ButtonClick(const QString& key);
    bool isBusy() const { return m_busy; }
    // Takes the procedures connected since the window was made (MainCommands).
    void refreshCommands();

    // Lays out the panels for the window's size: the help bar along the bottom edge, the space it
    // takes while it is switched on, and the filter list at the transactions grid.
    void ResizeSecControls();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenus();
    void createToolBar(QFrame* pnlToolbar);
    QWidget* createStatusStrip();
    void createHints();
    void connectCommands();
    void LoadMain();

    QObject* control(const QString& name) const;
    QAction* action(const QString& name) const;
    std::function<void()> commandOf(const QString& item) const;
    void applyEnabled(const QString& item);
    void applyToolBar();
    void applyHelpBar();

    // The menu items' own procedures.
    void mnuFileExit_Click();
    void mnuShowToolTips_Click();
    void mnuOpenOnlyPort_Click();
    void mnuRecalcShares_Click();
    void mnuHelpContents_Click();
    void mnuHelpOnHelp_Click();
    void mnuAbout_Click();

    // The security list's handlers.
    void connectSecurityList();
    void SSdgSecList_Choose(int row);

    QHash<QString, std::function<void()>> m_commands;
    // The menu item that each menu item, tool bar button and action button runs.
    QHash<QString, QString> m_runs;
    // What the navigation state allows each item; it is enabled when its procedure is connected too.
    QHash<QString, bool> m_allowed;
    DialogHints* m_hints = nullptr;

    HelpBar* m_helpBar = nullptr;
    QFrame* m_pnlToolbar = nullptr;
    SecPanel* m_pnlSecDisplay = nullptr;
    QAbstractItemView* m_secList = nullptr;
    QWidget* m_background = nullptr;
    QPointer<HelpViewer> m_helpViewer;

    QString m_helpFile;
    bool m_busy = false;
    bool m_closePending = false;
};
