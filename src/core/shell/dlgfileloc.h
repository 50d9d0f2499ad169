#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>
#include <QHash>

class QLineEdit;

// "Designate File Locations": the central folder and the taxpayer folder, each with a picker.
// RunDlgFileLoc fills it; OK saves the folders and ends the program.
class DlgFileLoc : public QDialog
{
    Q_OBJECT

public:
    explicit DlgFileLoc(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void locate(QLineEdit* edit);
    void save();

    QHash<QObject*, QLineEdit*> m_frameEdits;
    bool m_sized = false;
};
