/*
 * Builds the portfolio record dialog: a bold, read-only taxpayer label above the name and
 * optional-line boxes, then an OK and Cancel row. Box lengths come from the open taxpayer file's
 * portfolio fields. The caller's caption picks the hint texts. OK calls NewModPort_OK directly,
 * and a focus-out filter on the name box puts one blank in an empty name. Closing by any route
 * unloads the form by its object name.
 */
#include "mainwin/dlgnewmodport.h"

#include "core/datafiles/filenames.h"
#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/shell/lq1.h"
#include "mainwin/dlgnewmodportform.h"
#include "mainwin/f_nmport.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The hints compare these against the caption, so they must match what the callers set exactly.
const QString NewMode = QStringLiteral("New Portfolio");
const QString ModifyMode = QStringLiteral("Modify Portfolio Info");

} // namespace

DlgNewModPort::DlgNewModPort(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New or Modify Portfolio"));

    namespace F = dlgNewModPortForm;
    auto* pnlMain = Forms::Named(new QFrame(this), F::pnlMain);
    pnlMain->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    // The constructor gives this label no text. The accessible name tells assistive tools what the
    // label shows.
    auto* pnlClientName = Forms::Named(new QLabel(pnlMain), F::pnlClientName);
    pnlClientName->setTextFormat(Qt::PlainText);
    pnlClientName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlClientName->setAlignment(Qt::AlignCenter);
    pnlClientName->setMargin(3);
    pnlClientName->setAccessibleName(QStringLiteral("Taxpayer"));
    QFont bold = pnlClientName->font();
    bold.setBold(true);
    pnlClientName->setFont(bold);

    m_name = Forms::Named(new QLineEdit(pnlMain), F::txtPortName);
    m_line = Forms::Named(new QLineEdit(pnlMain), F::txt2ndLine);
    // The boxes refuse what the taxpayer file would refuse; the optional line is stored with one
    // blank after it.
    try {
        // Only the open taxpayer file is read here. With no file open, both boxes keep their
        // default lengths.
        if (gdbClient.isOpen()) {
            const int name
                = gdbClient.FieldDefOf(ClientFile::Table::Portfolio, ClientFile::Field::PortName).size;
            const int line
                = gdbClient.FieldDefOf(ClientFile::Table::Portfolio, ClientFile::Field::SecondLine).size;
            if (name > 0) {
                m_name->setMaxLength(name);
            }
            // A size of at least 2 is required before one place is kept for the stored blank. For
            // example, a size of 41 allows 40 characters.
            if (line > 1) {
                m_line->setMaxLength(line - 1);
            }
        }
    } catch (const LqError&) {
        // An older file without these fields: the store's own checks still hold.
    }
    // Both boxes are about 56 average characters wide.
    const int wide = fontMetrics().averageCharWidth() * 56;
    m_name->setMinimumWidth(wide);
    m_line->setMinimumWidth(wide);
    auto* nameLabel = new QLabel(QStringLiteral("Portfolio &Name:"), pnlMain);
    nameLabel->setBuddy(m_name);
    auto* lineLabel = new QLabel(QStringLiteral("O&ptional Line:"), pnlMain);
    lineLabel->setBuddy(m_line);

    auto* fields = new QGridLayout(pnlMain);
    fields->setColumnStretch(1, 1);
    // The taxpayer label spans both columns, above the label and box pairs.
    fields->addWidget(pnlClientName, 0, 0, 1, 2);
    fields->addWidget(nameLabel, 1, 0);
    fields->addWidget(m_name, 1, 1);
    fields->addWidget(lineLabel, 2, 0);
    fields->addWidget(m_line, 2, 1);

    const OkCancelRow buttons(this, F::btnOK, F::btnCancel);
    // These buttons are kept only as locals, for the tab order, the connection and the hints.
    QPushButton* btnOK = buttons.ok;
    QPushButton* btnCancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlMain);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_name, m_line);
    setTabOrder(m_line, btnOK);
    setTabOrder(btnOK, btnCancel);

    // OK goes straight to NewModPort_OK. No check is made in this dialog first.
    connect(btnOK, &QPushButton::clicked, this, [] { NewModPort_OK(); });

    // byMode pairs the two mode captions with their texts, so each hint below names only what
    // differs.
    const auto byMode = [this](const QString& whenNew, const QString& whenModify) {
        return DialogHints::byCaption(this, { { NewMode, whenNew }, { ModifyMode, whenModify } });
    };
    auto* hints = new DialogHints(this);
    hints->set(m_name, QStringLiteral("Enter a name to identify this Portfolio by"));
    hints->set(m_line, QStringLiteral("Enter any additional information about this Portfolio here"));
    hints->set(btnOK,
               byMode(QStringLiteral("Click here to create this Portfolio"),
                      QStringLiteral("Click here to save these modifications")));
    hints->set(btnCancel,
               byMode(QStringLiteral("Click here to cancel creating this Portfolio"),
                      QStringLiteral("Click here to cancel these modifications")));
    // The taxpayer label takes no focus, so its hint appears on mouse hover only.
    hints->set(pnlClientName,
               byMode(QStringLiteral("This is the Taxpayer File you are adding a Portfolio to"),
                      QStringLiteral("This is the Taxpayer File the Portfolio is in")),
               DialogHints::MouseOnly);
    hints->set(pnlMain, QString(), DialogHints::MouseOnly);
    hints->install();

    (new EnterMovesOn(this))->watchAll();
    // Only the name box is filtered. The optional line may be left empty.
    m_name->installEventFilter(this);
}

void DlgNewModPort::done(int result)
{
    // The dialog is closed first, then the form is unloaded by its object name.
    QDialog::done(result);
    Forms::Unload(objectName());
}

bool DlgNewModPort::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == m_name) {
        // Only a move within the dialog counts, not a message box or another window taking over.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The blank goes in only when the user leaves the name box within the dialog and the box
        // is empty. A name that was typed is left as it is.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && m_name->text().isEmpty()) {
            m_name->setText(QStringLiteral(" "));
        }
    }
    return QDialog::eventFilter(watched, event);
}
