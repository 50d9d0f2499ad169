#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class DialogHints;
class QPushButton;
class QTimer;

// "Compressing Files..." or "Repairing Files...", by caption: one row for the Security Symbols File
// and one for the taxpayer files, each with its target, status and time, and the notes. The run
// starts a second after the dialog shows; it can be closed only once the run is over.
class DlgCR_Report : public QDialog
{
    Q_OBJECT

public:
    explicit DlgCR_Report(QWidget* parent = nullptr);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTimer* m_startTimer;
    QPushButton* m_close;
    DialogHints* m_hints;
    bool m_started = false;
};
