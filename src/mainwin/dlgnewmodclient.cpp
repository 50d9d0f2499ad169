/*
 * Builds the taxpayer record dialog: five entry boxes, a Sort Name button and an OK and Cancel
 * row, laid out in one grid on a sunken panel. Box lengths come from the field sizes in the
 * central index and the taxpayer file or its template. The caption set by the caller picks the
 * hint texts for OK and Cancel. Two focus-out filters fill an empty sort name from the name. OK
 * runs VerifyNewModClient and then NewModClient_OK, and closing by any route unloads the form by
 * its object name.
 */
#include "mainwin/dlgnewmodclient.h"

#include "core/aux1.h"
#include "core/datafiles/filenames.h"
#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/dlgnewmodclientform.h"
#include "core/entryboxes.h"
#include "core/shell/lq1.h"
#include "mainwin/f_client.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// The hint tables below compare these against the dialog's current caption, so they must match the
// captions the callers set exactly.
const QString NewMode = QStringLiteral("New Taxpayer");
const QString ModifyMode = QStringLiteral("Modify Taxpayer");

// Turns what is typed or pasted into upper case as it comes in.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    // Upper-casing can change the length, and the cursor is moved by the difference. For example,
    // "ß" becomes "SS", one character longer, so pos moves one place right.
    State validate(QString& input, int& pos) const override
    {
        const QString upper = input.toUpper();
        if (upper.size() != input.size()) {
            pos += int(upper.size() - input.size());
        }
        input = upper;
        // The validator never refuses input. It only rewrites it.
        return Acceptable;
    }
};

// The new box is named after the form constant, so it can be found by that name.
QLineEdit* textBox(const Forms::TextBox& name, QWidget* parent)
{
    return Forms::Named(new QLineEdit(parent), name);
}

// The most characters a field takes in both the central index and a taxpayer file (as its template
// defines it), so that the boxes refuse what the files would refuse. 0 when no file tells.
int fieldLimit(QLatin1StringView field)
{
    // 0 means no source has given a size yet. Each positive size replaces it only when it is
    // smaller, so the tightest file wins. For example, a central size of 40 and a taxpayer size of
    // 30 give 30.
    int limit = 0;
    const auto take = [&limit](const Database& db, const QString& table, const QString& name) {
        const int size = db.FieldDefOf(table, name).size;
        if (size > 0 && (limit == 0 || size < limit)) {
            limit = size;
        }
    };
    try {
        // The central index is not consulted for the second line. Only the taxpayer side sets that
        // limit.
        if (gdbCentral.isOpen() && field != ClientFile::Field::SecondLine) {
            take(gdbCentral, CentralFile::Table::Clients, field);
        }
        // An open taxpayer file takes precedence. The template is read only when no taxpayer file
        // is open and a template name is set.
        if (gdbClient.isOpen()) {
            take(gdbClient, ClientFile::Table::Client, field);
        } else if (gwsMain && !gsClientTemplate.isEmpty()) {
            // A new taxpayer's file is made from the template.
            Database tmpl
                = gwsMain->OpenDatabase(ProgramFolder() + QLatin1Char('/') + gsClientTemplate, false, true);
            take(tmpl, ClientFile::Table::Client, field);
        }
    } catch (const LqError&) {
        // Without the files the boxes take any length; the store's own checks still hold.
    }
    // This is still 0 when no file was open or readable, or when every size was zero or negative.
    return limit;
}

QLabel* labelFor(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

DlgNewModClient::DlgNewModClient(QWidget* parent)
    : QDialog(parent)
{
    // This caption is a placeholder. The caller sets one of the mode captions, and the hints read
    // that caption.
    setWindowTitle(QStringLiteral("New Modify Taxpayer"));

    namespace F = dlgNewModClientForm;
    auto* pnlClientInfo = Forms::Named(new QFrame(this), F::pnlClientInfo);
    pnlClientInfo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    m_name = textBox(F::txtClientName, pnlClientInfo);
    m_calcSortName
        = Forms::Named(new QPushButton(QStringLiteral("&Sort Name"), pnlClientInfo), F::btnCalcSortName);
    // With auto-default off, the button does not become the dialog's default when it has focus.
    m_calcSortName->setAutoDefault(false);
    m_sortName = textBox(F::txtSortName, pnlClientInfo);
    m_code = textBox(F::txtClientCode, pnlClientInfo);
    // The validator is parented to the code box, which owns it.
    m_code->setValidator(new UpperCase(m_code));
    m_optLine = textBox(F::txtOptLine, pnlClientInfo);
    m_yearEnd = Forms::Named(new DateBox(pnlClientInfo), F::dtYearEnd);
    m_yearEnd->setText(QStringLiteral("01/01/1990"));

    const std::pair<QLineEdit*, QLatin1StringView> limits[] = { { m_name, ClientFile::Field::ClientName },
                                                                { m_sortName, ClientFile::Field::SortName },
                                                                { m_code, ClientFile::Field::ClientCode } };
    // A limit of 0 leaves the box at its default maximum length.
    for (const auto& [edit, field] : limits) {
        if (const int limit = fieldLimit(field)) {
            edit->setMaxLength(limit);
        }
    }
    // The optional line is stored with one blank after it.
    if (const int limit = fieldLimit(ClientFile::Field::SecondLine)) {
        // One place is kept for the stored trailing blank. For example, a field size of 61 allows
        // 60 typed characters.
        m_optLine->setMaxLength(limit - 1);
    }

    // The long boxes are about 56 average characters wide, and the code box is half that.
    const int wide = fontMetrics().averageCharWidth() * 56;
    for (QLineEdit* edit : { m_name, m_sortName, m_optLine }) {
        edit->setMinimumWidth(wide);
    }
    m_code->setMinimumWidth(wide / 2);

    auto* fields = new QGridLayout(pnlClientInfo);
    // Only the box column stretches. The label column keeps its natural width.
    fields->setColumnStretch(1, 1);
    fields->addWidget(labelFor(QStringLiteral("Taxpayer &Name:"), m_name, pnlClientInfo), 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 2);
    auto* calcHint
        = new QLabel(QStringLiteral("If this is not a Business name, click here ->"), pnlClientInfo);
    calcHint->setTextFormat(Qt::PlainText);
    calcHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The hint spans the label and box columns, so the Sort Name button lines up in column 2, at
    // the right edge of the full-width boxes.
    fields->addWidget(calcHint, 1, 0, 1, 2);
    fields->addWidget(m_calcSortName, 1, 2);
    fields->addWidget(labelFor(QStringLiteral("So&rt Name:"), m_sortName, pnlClientInfo), 2, 0);
    fields->addWidget(m_sortName, 2, 1, 1, 2);
    fields->addWidget(labelFor(QStringLiteral("Taxpayer &Code:"), m_code, pnlClientInfo), 3, 0);
    fields->addWidget(m_code, 3, 1, Qt::AlignLeft);
    fields->addWidget(labelFor(QStringLiteral("O&ptional Line:"), m_optLine, pnlClientInfo), 4, 0);
    fields->addWidget(m_optLine, 4, 1, 1, 2);
    fields->addWidget(labelFor(QStringLiteral("&Year End Date:"), m_yearEnd, pnlClientInfo), 5, 0);
    fields->addWidget(m_yearEnd, 5, 1, Qt::AlignLeft);

    const OkCancelRow buttons(this, F::btnOK, F::btnCancel);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlClientInfo);
    layout->addLayout(buttons.layout);
    // A fixed size constraint locks the dialog to its layout's size hint, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The tab chain follows the grid from top to bottom, then goes to OK and Cancel.
    setTabOrder(m_name, m_calcSortName);
    setTabOrder(m_calcSortName, m_sortName);
    setTabOrder(m_sortName, m_code);
    setTabOrder(m_code, m_optLine);
    setTabOrder(m_optLine, m_yearEnd);
    setTabOrder(m_yearEnd, m_ok);
    setTabOrder(m_ok, m_cancel);

    connect(m_calcSortName, &QPushButton::clicked, this, [this] { btnCalcSortName_Click(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { btnOK_Click(); });

    m_hints = new DialogHints(this);
    m_hints->set(m_name, QStringLiteral("Enter the Taxpayer's Name, for example: John H. Doe"));
    m_hints->set(m_calcSortName,
                 QStringLiteral("If this Taxpayer is not a business, click here to generate a Sort Name"));
    m_hints->set(m_sortName, QStringLiteral("Enter the Taxpayer's sort name, for example: Doe, John H."));
    m_hints->set(m_code, QStringLiteral("Enter the Taxpayer's unique reference code, for example DOE01."));
    m_hints->set(m_optLine, QStringLiteral("Enter any additional information about the Taxpayer"));
    m_hints->set(m_yearEnd, QStringLiteral("Enter the Year End Date that this Taxpayer uses."));
    // byCaption chooses the text by the current caption when the hint is shown, so one dialog
    // serves both modes.
    m_hints->set(m_ok,
                 DialogHints::byCaption(
                     this,
                     { { NewMode, QStringLiteral("Click here to create a file for this Taxpayer") },
                       { ModifyMode, QStringLiteral("Click here to modify the file for this Taxpayer") } }));
    // The Cancel hint appears only when Cancel takes focus. The panel below has an empty
    // mouse-only hint.
    m_hints->set(
        m_cancel,
        DialogHints::byCaption(
            this,
            { { NewMode, QStringLiteral("Click here to cancel the creation of this Taxpayer") },
              { ModifyMode, QStringLiteral("Click here to cancel modifications to this Taxpayer") } }),
        DialogHints::FocusOnly);
    m_hints->set(pnlClientInfo, QString(), DialogHints::MouseOnly);
    // install comes after every set call, so all the hints above are in place first.
    m_hints->install();

    (new EnterMovesOn(this))->watchAll();
    // Only these two controls report to eventFilter. The name box and the others do not trigger
    // the sort-name fill.
    m_calcSortName->installEventFilter(this);
    m_sortName->installEventFilter(this);
}

void DlgNewModClient::done(int result)
{
    // The base done closes the dialog and records the result before the form is unloaded by its
    // object name.
    QDialog::done(result);
    Forms::Unload(objectName());
}

bool DlgNewModClient::eventFilter(QObject* watched, QEvent* event)
{
    // FocusOut events are QFocusEvent objects, which makes the cast below valid.
    if (event->type() == QEvent::FocusOut && (watched == m_calcSortName || watched == m_sortName)) {
        // Only a move within the dialog counts, not a message box or another window taking over.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            fillEmptySortName();
        }
    }
    // Returning the base result lets the focus event continue on its way.
    return QDialog::eventFilter(watched, event);
}

void DlgNewModClient::fillEmptySortName()
{
    // A sort name the user typed is kept. Only an empty one takes the name as it stands.
    if (m_sortName->text().isEmpty()) {
        m_sortName->setText(m_name->text());
    }
}

void DlgNewModClient::btnCalcSortName_Click()
{
    // Unlike the focus-out fill, this always replaces the sort name with the one calculated from
    // the name.
    m_sortName->setText(CalcSortName(m_name->text()));
}

void DlgNewModClient::btnOK_Click()
{
    // NewModClient_OK runs only when verification passes. Otherwise the dialog stays open.
    if (VerifyNewModClient()) {
        NewModClient_OK();
    }
}
