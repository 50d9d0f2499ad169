/*
 * Builds the "Delete Backup Files" dialog: three note labels in one column, each beside a button
 * carrying a standard style icon (Notes, Delete, Close), all inside a captioned panel. Delete and
 * Notes pass straight on to DelBackups_Delete and DelBackups_Notes and leave the dialog open.
 * Close rejects the dialog. Each button has a fixed help-bar hint, and the panel background has an
 * empty hint shown on mouse movement. The dialog is sized to its layout and cannot be resized.
 */
#include "core/maintenance/dlgdelbackups.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/maintenance/delbckup.h"
#include "core/maintenance/dlgdelbackupsform.h"
#include "core/maintenance/maintenancewidgets.h"

#include <QGridLayout>
#include <QPushButton>
#include <QStyle>

namespace {

// A named dialog button whose icon comes from the parent's style, so it follows the platform
// theme.
QPushButton* pictureButton(const Forms::Plain& name, const QString& text, QStyle::StandardPixmap picture,
                           QWidget* parent)
{
    QPushButton* button = dialogButton(name, text, parent);
    button->setIcon(parent->style()->standardIcon(picture));
    return button;
}

} // namespace

DlgDelBackups::DlgDelBackups(QWidget* parent)
    : QDialog(parent)
    , m_hints(new DialogHints(this))
{
    using namespace dlgDelBackupsForm;
    setObjectName(form.str());
    setWindowTitle(QStringLiteral("Delete Backup Files"));

    auto* pnlMain = Forms::Named(new CaptionPanel(this), dlgDelBackupsForm::pnlMain);

    QLabel* lblNote1 = plainLabel(
        dlgDelBackupsForm::lblNote1,
        QStringLiteral("Deleting backup files will remove all backup files created by the Quillon "
                       "from your Hard Drive. For more information on backup files click on the "
                       "'Notes' button."),
        pnlMain);
    lblNote1->setWordWrap(true);
    // Setting a 50-character minimum width makes the wrapped note break into several lines instead
    // of stretching the dialog.
    lblNote1->setMinimumWidth(lblNote1->fontMetrics().averageCharWidth() * 50);
    QLabel* lblNote2 = plainLabel(dlgDelBackupsForm::lblNote2,
                                  QStringLiteral("To delete backup files click here ->"), pnlMain);
    QLabel* lblNote3 = plainLabel(
        dlgDelBackupsForm::lblNote3,
        QStringLiteral("To exit this form without deleting backup files click here        ---------->"),
        pnlMain);

    QPushButton* btnNotes = pictureButton(dlgDelBackupsForm::btnNotes, QStringLiteral("Notes"),
                                          QStyle::SP_MessageBoxInformation, pnlMain);
    QPushButton* btnDelete = pictureButton(dlgDelBackupsForm::btnDelete, QStringLiteral("Delete"),
                                           QStyle::SP_TrashIcon, pnlMain);
    QPushButton* btnClose = pictureButton(dlgDelBackupsForm::btnClose, QStringLiteral("Close"),
                                          QStyle::SP_DialogCloseButton, pnlMain);

    // Column 0 holds the labels and stretches. Column 1 holds the buttons, and each button sits in
    // the same row as the note that points to it.
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    grid->addWidget(lblNote1, 0, 0);
    grid->addWidget(btnNotes, 0, 1, Qt::AlignVCenter);
    grid->addWidget(lblNote2, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(btnDelete, 1, 1);
    grid->addWidget(lblNote3, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(btnClose, 2, 1);
    grid->setColumnStretch(0, 1);
    static_cast<QVBoxLayout*>(pnlMain->layout())->addLayout(grid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlMain);
    // SetFixedSize sets the dialog to the layout's size hint and stops the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The tab order runs Notes, Delete, Close, top to bottom, whatever order the widgets were
    // created in.
    setTabOrder(btnNotes, btnDelete);
    setTabOrder(btnDelete, btnClose);

    // Neither handler closes the dialog, so after a delete or the notes the user is still on this
    // form.
    connect(btnDelete, &QPushButton::clicked, this, [] { DelBackups_Delete(); });
    connect(btnNotes, &QPushButton::clicked, this, [] { DelBackups_Notes(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    (new EnterMovesOn(this))->watchAll();

    // The hints do not depend on the caption, so each is a fixed string.
    m_hints->set(btnDelete, [] { return QStringLiteral("Click here to delete all backup files"); });
    m_hints->set(btnNotes, [] {
        return QStringLiteral("Click here for more information on backup files and deleting them");
    });
    m_hints->set(btnClose, [] {
        return QStringLiteral("Click here to close this form without deleting backup files");
    });
    m_hints->set(
        pnlMain, [] { return std::optional<QString>(QString()); }, DialogHints::MouseOnly);
}
