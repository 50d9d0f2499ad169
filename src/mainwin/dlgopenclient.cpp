#include "mainwin/dlgopenclient.h"

#include "mainwin/datacontrol.h"
#include "mainwin/dialoghints.h"
#include "mainwin/f_client.h"
#include "mainwin/listgrid.h"
#include "platform/ui/forms.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString OpenMode = QStringLiteral("Open Taxpayer File");
const QString DeleteMode = QStringLiteral("Select Taxpayer to Delete");

} // namespace

DlgOpenClient::DlgOpenClient(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(OpenMode);

    auto* pnlOpenClient = new QFrame(this);
    pnlOpenClient->setObjectName(QStringLiteral("pnlOpenClient"));
    pnlOpenClient->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    m_clients = new DataControl({ { QStringLiteral("Taxpayer"), QStringLiteral("Client Name") },
                                  { QStringLiteral("Taxpayer Code"), QStringLiteral("Client Code") } },
                                this);
    m_clients->setObjectName(QStringLiteral("dcClients"));
    m_grid = new ListGrid(m_clients, pnlOpenClient);
    m_grid->setObjectName(QStringLiteral("SSdgClients"));
    m_grid->horizontalHeader()->resizeSection(0, fontMetrics().averageCharWidth() * 58);
    m_grid->setMinimumSize(fontMetrics().averageCharWidth() * 84, fontMetrics().height() * 14);

    auto* panelLayout = new QVBoxLayout(pnlOpenClient);
    panelLayout->addWidget(m_grid->captioned(QStringLiteral("Taxpayers")));

    auto* btnOpen = new QPushButton(QStringLiteral("Open"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    auto* btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : { btnOpen, btnCancel }) {
        b->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlOpenClient, 1);
    layout->addLayout(buttons);

    setTabOrder(m_grid, btnOpen);
    setTabOrder(btnOpen, btnCancel);

    connect(m_grid, &ListGrid::chosen, this, [this] { openAction(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { openAction(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* hints = new DialogHints(this);
    hints->set(m_grid, QStringLiteral("Click on the Taxpayer File you wish to open, then click on Open"));
    hints->set(btnOpen, QStringLiteral("Click here to open the selected Taxpayer file"));
    hints->set(btnCancel, QStringLiteral("Click here to cancel opening a Taxpayer file"));
    hints->set(pnlOpenClient, QString(), DialogHints::MouseOnly);
    hints->install();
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
        DelTaxpayer(m_clients->currentField(QStringLiteral("Client Code")).toStringOrEmpty());
    }
}

// The topic follows the mode each time the dialog becomes the active window.
void DlgOpenClient::setHelpTopic()
{
    setProperty("helpContextID", windowTitle() == OpenMode ? 108 : 233);
}

void DlgOpenClient::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        setHelpTopic();
    }
    QDialog::changeEvent(event);
}

void DlgOpenClient::showEvent(QShowEvent* event)
{
    setHelpTopic();
    QDialog::showEvent(event);
}
