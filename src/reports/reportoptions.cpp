/*
 * Builds the common frame of the report option dialogs: a panel with the dialog's own body beside
 * a column of View, Print and Cancel buttons, hints on each control, and Enter moving between
 * fields. A subclass constructs the frame with its control names and adds its controls to panel(),
 * through taxReportChoices and frame if it likes. It then calls finish with the body. View and
 * Print call the subclass's run with 0 or 1. Cancel and Escape unload the form, and so does
 * activating another window of the program when closesWhenLeft was given.
 */
#include "reports/reportoptions.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/entryboxes.h"
#include "core/mainwindow.h"
#include "platform/ui/forms.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

ReportOptionDialog::ReportOptionDialog(const ReportOptionControls& controls, const QString& caption,
                                       bool closesWhenLeft)
    // Owned by the main window, so that it stays above it while the user works there.
    : QDialog(mainWindowOwner())
    , m_controls(controls)
    , m_closesWhenLeft(closesWhenLeft)
    , m_panel(Forms::Named(new QWidget(this), controls.pnlMain))
    , m_hints(new DialogHints(this))
{
    // The object name is the form's name, which Forms uses to find this dialog.
    setObjectName(controls.form.str());
    setWindowTitle(caption);
    setModal(false);
}

QGroupBox* ReportOptionDialog::frame(const Forms::Label& name, const QString& title, QWidget* content)
{
    // The content is moved into the new group box, which becomes a child of the panel.
    auto* box = Forms::Named(new QGroupBox(title, m_panel), name);
    auto* layout = new QVBoxLayout(box);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

void ReportOptionDialog::finish(QWidget* body, const QString& viewHint, const QString& printHint,
                                const QString& cancelHint)
{
    QPushButton* view = dialogButton(m_controls.btnView, QStringLiteral("View"), m_panel);
    QPushButton* print = dialogButton(m_controls.btnPrint, QStringLiteral("Print"), m_panel);
    QPushButton* cancel = dialogButton(m_controls.btnCancel, QStringLiteral("Cancel"), m_panel);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(view);
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(m_panel);
    row->addWidget(body, 1);
    row->addSpacing(8);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    // A fixed size constraint keeps the dialog at its layout's size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    new TitleKeptWhole(this);

    // Destination 0 is View and 1 is Print; run receives the number as it is.
    connect(view, &QPushButton::clicked, this, [this] { run(0); });
    connect(print, &QPushButton::clicked, this, [this] { run(1); });
    connect(cancel, &QPushButton::clicked, this, &ReportOptionDialog::reject);
    m_hints->set(view, viewHint);
    m_hints->set(print, printHint);
    m_hints->set(cancel, cancelHint);
    m_hints->set(m_panel, QString(), DialogHints::MouseOnly);
    m_hints->install();
    // The option lists take Enter themselves; the date boxes, check boxes and buttons through the kit.
    auto* enter = new EnterMovesOn(this);
    // Only the line edits and check boxes that exist now are watched, so finish must be called
    // after all of the dialog's controls are made.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        enter->watch(box);
    }
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        enter->watch(box);
    }
    for (QPushButton* button : { view, print, cancel }) {
        enter->watch(button);
    }
}

TaxReportChoices ReportOptionDialog::taxReportChoices(const TaxReportNames& names, const QString& yearEnd)
{
    TaxReportChoices c {};
    c.reportOn = Forms::Named(new OptionList({ QStringLiteral("&Taxpayer"), QStringLiteral("&Portfolio"),
                                               QStringLiteral("&Security") },
                                             m_panel),
                              names.CSoptReportOn);
    // Report On starts at Taxpayer, its first choice.
    c.reportOn->setValue(0);
    // Security has Alt+S, so Summary underlines its u; S alone still chooses Summary in its own list.
    c.reportType
        = Forms::Named(new OptionList({ QStringLiteral("S&ummary"), QStringLiteral("&Detail") }, m_panel,
                                      { .letters = QStringLiteral("SD"),
                                        .by = OptionList::Letter::Typed,
                                        .outOfRange = OptionList::OutOfRange::FirstChoice }),
                       names.CSoptReportType);
    // Report Type starts at Summary.
    c.reportType->setValue(0);
    QGroupBox* fraReportOn = frame(names.fraReportOn, QStringLiteral("Report On:"), c.reportOn);
    QGroupBox* fraReportType = frame(names.fraReportType, QStringLiteral("Report Type:"), c.reportType);
    c.yearEnd = Forms::Named(new DateBox(m_panel), names.dtYearEnd);
    // The year end box shows the given text as it is.
    c.yearEnd->setShownText(yearEnd);
    auto* lblYearEnd = Forms::Named(
        new QLabel(QStringLiteral("Enter the Year End date for this Taxpayer:"), m_panel), names.lblYearEnd);
    lblYearEnd->setBuddy(c.yearEnd);

    const QString onHint = QStringLiteral("Select what you want the report to cover");
    const QString typeHint = QStringLiteral("Select whether you want the Summary or Detail report");
    for (QRadioButton* b : c.reportOn->buttons()) {
        m_hints->set(b, onHint, DialogHints::FocusOnly);
    }
    for (QRadioButton* b : c.reportType->buttons()) {
        m_hints->set(b, typeHint, DialogHints::FocusOnly);
    }
    m_hints->set(fraReportOn, onHint, DialogHints::MouseOnly);
    m_hints->set(fraReportType, typeHint, DialogHints::MouseOnly);
    m_hints->set(c.yearEnd, QStringLiteral("Enter the Year End date for this Taxpayer"));
    m_hints->set(lblYearEnd, QStringLiteral("Enter the Year End date for this Taxpayer"),
                 DialogHints::MouseOnly);

    c.body = new QWidget(m_panel);
    c.column = new QVBoxLayout(c.body);
    c.column->setContentsMargins(0, 0, 0, 0);
    auto* frames = new QHBoxLayout;
    frames->addWidget(fraReportOn);
    frames->addWidget(fraReportType);
    c.column->addLayout(frames);
    c.column->addWidget(lblYearEnd);
    c.column->addWidget(c.yearEnd, 0, Qt::AlignLeft);
    // Tab moves from the last Report On button to the first Report Type button, and from the last
    // Report Type button to the year end box.
    setTabOrder(c.reportOn->buttons().last(), c.reportType->buttons().first());
    setTabOrder(c.reportType->buttons().last(), c.yearEnd);
    return c;
}

void ReportOptionDialog::reject()
{
    QDialog::reject();
    // IsLoaded is checked first so that Load cannot make a new dialog here; only the dialog that
    // Forms holds under this name is unloaded.
    if (Forms::IsLoaded(m_controls.form) && Forms::Load(m_controls.form) == this) {
        Forms::Unload(m_controls.form);
    }
}

void ReportOptionDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only a loss of activation is acted on, and only when the dialog was made to close when left.
    if (m_closesWhenLeft && event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // Decided once the activation has settled on the other window.
        QTimer::singleShot(0, this, [this] { closeUnlessActive(); });
    }
}

void ReportOptionDialog::closeUnlessActive()
{
    const QWidget* active = QApplication::activeWindow();
    if (!Forms::IsLoaded(m_controls.form) || Forms::Load(m_controls.form) != this) {
        return; // unloaded already; a new dialog of the same name may be up
    }
    if (!active || isActiveWindow() || QApplication::activeModalWidget()) {
        return; // another program is active, or a box this dialog asked is up
    }
    // Walking up the parents of the active window keeps the dialog open while a window that is its
    // child is the active one.
    for (const QWidget* w = active; w; w = w->parentWidget()) {
        if (w == this) {
            return;
        }
    }
    // Once the checks above all pass, another window of the program is active, so the dialog is
    // unloaded as Cancel would unload it.
    Forms::Unload(m_controls.form);
}
