/*
 * Builds the taxpayer list dialog: a grid over the central file's taxpayers, with Open and Cancel
 * buttons. Pressing Enter on a row, double-clicking one, or clicking Open all lead to openAction.
 * That method acts by caption: it opens the taxpayer in one mode and deletes the current one in
 * the other. The help topic also follows the caption, and closing unloads the form by its object
 * name.
 */
#include "mainwin/dlgopenclient.h"

#include "core/datafiles/filenames.h"
#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "mainwin/datagrid.h"
#include "mainwin/datasource.h"
#include "mainwin/dlgopenclientform.h"
#include "mainwin/f_client.h"
#include "mainwin/helpcontext.h"
#include "platform/ui/forms.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// openAction and the help topic compare these against the caption. Any other caption makes
// openAction do nothing.
const QString OpenMode = QStringLiteral("Open Taxpayer File");
const QString DeleteMode = QStringLiteral("Select Taxpayer to Delete");

} // namespace

DlgOpenClient::DlgOpenClient(QWidget* parent)
    : QDialog(parent)
{
    // The dialog starts in Open mode. A caller that wants deletion must change the caption.
    setWindowTitle(OpenMode);

    namespace F = dlgOpenClientForm;
    auto* pnlOpenClient = Forms::Named(new QFrame(this), F::pnlOpenClient);
    pnlOpenClient->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    // Each grid column caption is mapped to its central file field: "Taxpayer" to the name and
    // "Taxpayer Code" to the code.
    m_clients = new DataSource(F::dcClients.str(),
                               { { QStringLiteral("Taxpayer"), CentralFile::Field::ClientName },
                                 { QStringLiteral("Taxpayer Code"), CentralFile::Field::ClientCode } },
                               this);
    m_grid = Forms::Named(new DataGrid(pnlOpenClient), F::SSdgClients);
    m_grid->setDataSource(m_clients, DataGrid::Cursor::MovesRecord);
    m_grid->setChoosesOnKeys(true);
    m_grid->setChoosesOnDoubleClick(true);
    m_grid->setSearchesByLetter(false);
    // A name and a code show whole.
    m_grid->fitColumn(0, 50, QLatin1Char('N'));
    m_grid->fitColumn(1, 15, QLatin1Char('W'));
    // The minimum width is the sum of the two fitted columns, and the height is about 14 lines of
    // text.
    m_grid->setMinimumSize(m_grid->widthFor(0) + m_grid->columnWidth(1), fontMetrics().height() * 14);

    auto* panelLayout = new QVBoxLayout(pnlOpenClient);
    panelLayout->addWidget(m_grid->captioned(QStringLiteral("Taxpayers")));

    QPushButton* btnOpen = dialogButton(F::btnOpen, QStringLiteral("Open"), this);
    QPushButton* btnCancel = dialogButton(F::btnCancel, QStringLiteral("Cancel"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlOpenClient, 1);
    layout->addLayout(buttonRow({ btnOpen, btnCancel }));

    setTabOrder(m_grid, btnOpen);
    setTabOrder(btnOpen, btnCancel);

    // All three routes run the same mode check in openAction.
    connect(m_grid, &DataGrid::enteredRow, this, [this] { openAction(); });
    connect(m_grid, &DataGrid::doubleClickedRow, this, [this] { openAction(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { openAction(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    (new EnterMovesOn(this))->watchAll();

    auto* hints = new DialogHints(this);
    hints->set(m_grid, QStringLiteral("Click on the Taxpayer File you wish to open, then click on Open"));
    hints->set(btnOpen, QStringLiteral("Click here to open the selected Taxpayer file"));
    hints->set(btnCancel, QStringLiteral("Click here to cancel opening a Taxpayer file"));
    hints->set(pnlOpenClient, QString(), DialogHints::MouseOnly);
    hints->install();

    // The topic is read from the caption each time: 108 while the caption is OpenMode, otherwise
    // 233.
    followModeHelpTopic(this, [this] { return windowTitle() == OpenMode ? 108 : 233; });
}

void DlgOpenClient::done(int result)
{
    QDialog::done(result);
    Forms::Unload(objectName());
}

void DlgOpenClient::openAction()
{
    if (windowTitle() == OpenMode) {
        OpenClient_OK();
    } else if (windowTitle() == DeleteMode && m_clients->rowCount() > 0) {
        DelTaxpayer(m_clients->Fields(QStringLiteral("Client Code")).toStringOrEmpty());
    }
}
