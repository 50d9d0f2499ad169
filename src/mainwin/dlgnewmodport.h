#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class QLineEdit;

// The portfolio record dialog "dlgNewModPort", in the modes "New Portfolio" and "Modify Portfolio
// Info" (its caption), under the open taxpayer's name. Enter in a text box moves on; a name box left
// empty receives one blank.
class DlgNewModPort : public QDialog
{
    Q_OBJECT

public:
    explicit DlgNewModPort(QWidget* parent = nullptr);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_line = nullptr;
};
