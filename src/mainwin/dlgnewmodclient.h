#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class DialogHints;
class QLineEdit;
class QPushButton;

// The taxpayer record dialog "dlgNewModClient", in the modes "New Taxpayer" and "Modify Taxpayer"
// (its caption). Enter in a field moves on to the next control; the code turns to upper case as it
// is typed; an empty sort name takes the name when the user leaves the sort name or its button.
class DlgNewModClient : public QDialog
{
    Q_OBJECT

public:
    explicit DlgNewModClient(QWidget* parent = nullptr);

    // Closing the dialog in any way discards it.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnCalcSortName_Click();
    void btnOK_Click();
    void fillEmptySortName();

    QLineEdit* m_name = nullptr;
    QPushButton* m_calcSortName = nullptr;
    QLineEdit* m_sortName = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_optLine = nullptr;
    QLineEdit* m_yearEnd = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    DialogHints* m_hints = nullptr;
};
