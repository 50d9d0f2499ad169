#pragma once

// What bench_basis holds open while it works, as the program holds it: the workspace, the
// Security Symbols File, one taxpayer file, a main window that shows nothing, and a seam that
// prints each message box and gives its default answer. The Security Symbols File of a taxpayer
// file is CENTRAL.MDB in the taxpayer file's folder, made from the template when missing.

#include "core/mainwindow.h"
#include "platform/ui/interaction.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <functional>

// Prints every message box to standard error and answers with its default button; works a dialog
// the program shows by the driver given for it, else closes it as Cancel would.
class ConsoleInteraction : public QuietInteraction
{
public:
    using Driver = std::function<void()>;

    int msgBox(const QString& prompt, int style, const QString& title) override;
    int showModal(QObject* dialog) override;
    void drive(const QString& form, Driver driver) { m_drivers.insert(form, std::move(driver)); }

private:
    QHash<QString, Driver> m_drivers;
};

// The main window as the tool needs it: the open taxpayer's values from its file and the portfolio
// chosen on the command line; the help bar and the gauge are kept, not shown.
class ConsoleWindow : public MainWindow
{
public:
    ConsoleWindow();
    ~ConsoleWindow() override;

    void SetHelpFile(const QString&) override { }
    void RecordSizeAndLayout() override { }
    void Show() override { }
    bool OptionMark(const QString&) const override { return false; }
    void SetOptionMark(const QString&, bool) override { }
    void ToggleToolBar() override { }
    void ToggleHelpBar() override { }
    void SetControlVisible(const QString&, bool) override { }
    void SetControlEnabled(const QString&, bool) override { }
    void SetControlCaption(const QString&, const QString&) override { }
    void CloseDataSources() override { }
    void ShowSecList() override { }
    void HideSecList() override { }
    void HideSecDisplay() override { }
    void SetHelpBar(const QString& text) override { helpBar = text; }
    QString HelpBarCaption() const override { return helpBar; }
    void StartHelpBarGauge() override { gauge = 0; }
    void GaugePercent(float percent) override { gauge = std::min(percent, 100.0f); }
    void GaugePercentAdd(float step) override { gauge = std::min(float(int(gauge)) + step, 100.0f); }
    void StopHelpBarGauge() override { gauge = 0; }
    void UpdateCurrClient(const QString&, const QString&) override { }
    void UpdateCurrPort(const QString& portName) override { port = portName; }
    QString GetCurrClientInfo(const QString& key) const override;
    QString GetCurrPortInfo(const QString& key) const override;
    QString GetCurrClientDBName() const override { return fileName; }

    QString helpBar;
    float gauge = 0;
    QString port;
    QString fileName;
};

// Copies a file over any file of the name given, writable by its owner; False after saying why not.
bool CopyFresh(const QString& from, const QString& to);

class BasisSession
{
public:
    // Makes a new taxpayer file from the template, replacing any file of that name, with the
    // taxpayer "Bench Taxpayer" (code BENCH) whose year ends on 31 December.
    static bool CreateTaxpayer(const QString& path);

    // Opens the taxpayer file and its Security Symbols File; ok() tells whether both opened.
    explicit BasisSession(const QString& taxpayerPath);
    ~BasisSession();
    BasisSession(const BasisSession&) = delete;
    BasisSession& operator=(const BasisSession&) = delete;

    bool ok() const { return m_ok; }
    ConsoleWindow& window() { return m_window; }
    ConsoleInteraction& ui() { return m_interaction; }

private:
    ConsoleInteraction m_interaction;
    Interaction* m_previous;
    ConsoleWindow m_window;
    bool m_ok = false;
};
