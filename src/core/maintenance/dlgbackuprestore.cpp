/*
 * Builds the Backup - Restore dialog: a grid of two titled path labels, a text box for the notice
 * and a Close button. Each widget is named with its control from dlgBackupRestoreForm. The
 * constructor only lays out and names the widgets; besides the titles, none of their text is set
 * here.
 */
#include "core/maintenance/dlgbackuprestore.h"

#include "core/maintenance/dlgbackuprestoreform.h"
#include "core/maintenance/maintenancewidgets.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>

namespace {

QLabel* folder(const Forms::Label& name, QWidget* parent)
{
    // Each folder label is at least 40 average characters wide, so a long path has room before the
    // dialog widens.
    auto* l = Forms::Named(new PathPanel(parent), name);
    l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 40);
    return l;
}

} // namespace

DlgBackupRestore::DlgBackupRestore(QWidget* parent)
    : QDialog(parent)
{
    using namespace dlgBackupRestoreForm;
    setObjectName(form.str());
    setWindowTitle(QStringLiteral("Backup - Restore"));

    auto* folders = new QGridLayout;
    folders->addWidget(
        plainLabel(lblSSFTitle, QStringLiteral("Folder for Central Security Symbol File:"), this), 0, 0);
    folders->addWidget(folder(lblSSFfolder, this), 0, 1);
    folders->addWidget(plainLabel(lblTaxpayerTitle, QStringLiteral("Folder for taxpayer files:"), this), 1,
                       0);
    folders->addWidget(folder(lblTaxpayerFolder, this), 1, 1);
    // Only the path column stretches, so the titles keep their width.
    folders->setColumnStretch(1, 1);

    auto* txtBakInfo = Forms::Named(new TextBox(this), dlgBackupRestoreForm::txtBakInfo);
    txtBakInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text box is at least 70 characters by 18 lines; with stretch 1 in the column it also
    // takes any extra height.
    txtBakInfo->setMinimumSize(txtBakInfo->fontMetrics().averageCharWidth() * 70,
                               txtBakInfo->fontMetrics().lineSpacing() * 18);

    auto* btnClose
        = Forms::Named(new QPushButton(QStringLiteral("Close"), this), dlgBackupRestoreForm::btnClose);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folders);
    layout->addWidget(txtBakInfo, 1);
    layout->addLayout(bottom);

    setTabOrder(txtBakInfo, btnClose);
    // Close is the default button and starts with focus, so Enter closes the dialog.
    btnClose->setFocus();
}
