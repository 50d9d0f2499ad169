/*
 * Stands in for the program's main window. Each override either records what the core asked for in
 * a public field that the test reads, or answers from fields that the test filled. Marks,
 * visibility, enabling and captions are kept per control name. The help bar keeps every text it
 * was given, and the gauge keeps every value it reached, in order. Client and portfolio queries
 * share one map, which the test writes directly or which UpdateCurrClient and UpdateCurrPort
 * write.
 */
#pragma once

#include "core/mainwindow.h"

#include <QHash>
#include <QStringList>

// A main window for tests of the core alone: it records what the core sets and answers the current
// taxpayer and portfolio from values the test gives. Installed for its lifetime.
class FakeMainWindow : public MainWindow
{
public:
    FakeMainWindow();
    ~FakeMainWindow() override;

    void SetHelpFile(const QString& path) override { helpFile = path; }
    void RecordSizeAndLayout() override { ++layouts; }
    void Show() override { shown = true; }

    // An item that was never set reads as checked.
    bool OptionMark(const QString& item) const override { return marks.value(item, true); }
    void SetOptionMark(const QString& item, bool checked) override { marks.insert(item, checked); }
    void ToggleToolBar() override;
    void ToggleHelpBar() override;

    void SetControlVisible(const QString& name, bool v) override { visible.insert(name, v); }
    void SetControlEnabled(const QString& name, bool e) override { enabled.insert(name, e); }
    void SetControlCaption(const QString& name, const QString& c) override { captions.insert(name, c); }
    void CloseDataSources() override { ++dataSourcesClosed; }
    void ShowSecList() override { secListShown = true; }
    void HideSecList() override { secListShown = false; }
    void HideSecDisplay() override { secDisplayShown = false; }

    void SetHelpBar(const QString& text) override { helpBar << text; }
    // Gives the latest text set, or an empty string before any was set.
    QString HelpBarCaption() const override { return helpBar.isEmpty() ? QString() : helpBar.last(); }
    // The gauge list is a history, not a single value: start appends 0, stop appends -1, and
    // GaugePercentAdd appends the last value plus the step. For example, a start followed by an
    // add of 25 leaves 0, 25.
    void StartHelpBarGauge() override { gauge << 0; }
    void GaugePercent(float percent) override { gauge << percent; }
    // With an empty history, the step is added to 0.
    void GaugePercentAdd(float step) override { gauge << (gauge.isEmpty() ? 0 : gauge.last()) + step; }
    void StopHelpBarGauge() override { gauge << -1; }

    void UpdateCurrClient(const QString& fileName, const QString& clientCode) override;
    void UpdateCurrPort(const QString& portName) override
    {
        client.insert(QStringLiteral("port:[Port Name]"), portName);
    }
    QString GetCurrClientInfo(const QString& key) const override { return client.value(key); }
    QString GetCurrPortInfo(const QString& key) const override;
    QString GetCurrClientDBName() const override { return clientDBName; }

    QString helpFile;
    int layouts = 0;
    bool shown = false;
    QHash<QString, bool> marks;
    QHash<QString, bool> visible;
    QHash<QString, bool> enabled;
    QHash<QString, QString> captions;
    int dataSourcesClosed = 0;
    bool secListShown = false;
    bool secDisplayShown = false;
    QStringList helpBar;
    QList<float> gauge;
    // "[Client Name]" ... as GetCurrClientInfo answers; "port:[Port Name]" for the portfolio.
    QHash<QString, QString> client;
    QString clientDBName;
    // Records every call in order, so a test can check both how many calls there were and their
    // arguments.
    QStringList updateCurrClientCalls; // "file|code"
};
