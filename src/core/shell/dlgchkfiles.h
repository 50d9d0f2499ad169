#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

// The start-up check's question about one taxpayer or taxpayer file: the caller sets the caption and
// the notice; each button leaves its answer in giChkFilesChoice and closes the dialog. Closing it any
// other way gives no answer.
class DlgChkFiles : public QDialog
{
    Q_OBJECT

public:
    explicit DlgChkFiles(QWidget* parent = nullptr);

    void done(int result) override;

private:
    void answer(int choice);
};
