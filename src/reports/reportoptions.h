#pragma once

#include "platform/ui/widgetunit.h"

#include "core/optionlist.h"
#include "platform/ui/forms.h"

#include <QDialog>

#include <functional>

class DateBox;
class DialogHints;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// What the report option dialogs share: the View, Print and Cancel buttons, their option lists
// (core/optionlist.h) and date boxes (core/entryboxes.h), and their closing when another window of
// the program is activated.

// The names of the choices the two tax reports' dialogs share.
struct TaxReportNames
{
    Forms::Label fraReportOn;
    Forms::OptionList CSoptReportOn;
    Forms::Label fraReportType;
    Forms::OptionList CSoptReportType;
    Forms::Label lblYearEnd;
    Forms::TextBox dtYearEnd;
};

// Those choices, made: what the report covers (Taxpayer, Portfolio, Security), Summary or Detail,
// and the year end; their column takes the dialog's own controls below them.
struct TaxReportChoices
{
    OptionList* reportOn;
    OptionList* reportType;
    DateBox* yearEnd;
    QWidget* body;
    QVBoxLayout* column;
};

// The controls every report option dialog has.
struct ReportOptionControls
{
    Forms::Form form;
    Forms::Plain pnlMain;
    Forms::Plain btnView;
    Forms::Plain btnPrint;
    Forms::Plain btnCancel;
};

// A modeless option dialog with its background panel and its View, Print and Cancel buttons. View
// and Print call run with the destination (0 and 1); Enter moves on in its fields and presses a
// focused button.
class ReportOptionDialog : public QDialog
{
    Q_OBJECT

public:
    ReportOptionDialog(const ReportOptionControls& controls, const QString& caption, bool closesWhenLeft);

protected:
    // The dialog's own controls go into this panel's layout, beside the buttons.
    QWidget* panel() const { return m_panel; }
    QGroupBox* frame(const Forms::Label& name, const QString& title, QWidget* content);
    void finish(QWidget* body, const QString& viewHint, const QString& printHint, const QString& cancelHint);
    // Report On at Taxpayer, Report Type at Summary, the year end showing its text.
    TaxReportChoices taxReportChoices(const TaxReportNames& names, const QString& yearEnd);
    virtual void run(std::int16_t destination) = 0;
    DialogHints* hints() const { return m_hints; }

    void changeEvent(QEvent* event) override;
    // Escape and the window's close button unload the dialog, as Cancel does.
    void reject() override;

private:
    void closeUnlessActive();

    ReportOptionControls m_controls;
    bool m_closesWhenLeft;
    QWidget* m_panel;
    DialogHints* m_hints;
};
