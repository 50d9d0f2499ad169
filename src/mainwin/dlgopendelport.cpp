/*
 * Builds the portfolio list dialog: a grid over the open taxpayer's portfolios, with Open, Delete
 * and Cancel buttons inside one panel. Pressing Enter on a row or double-clicking one opens or
 * deletes it according to the caption. The Open and Delete buttons call their actions directly,
 * whatever the mode. The help topic follows the caption, and closing unloads the form by its
 * object name.
 */
#include "mainwin/dlgopendelport.h"

#include "core/datafiles/filenames.h"
#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "mainwin/datagrid.h"
#include "mainwin/datasource.h"
#include "mainwin/dlgopendelportform.h"
#include "mainwin/f_odport.h"
#include "mainwin/helpcontext.h"
#include "platform/ui/forms.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The choose lambda, the hints and the help topic compare these against the caption.
const QString OpenMode = QStringLiteral("Open Portfolio");
const QString DeleteMode = QStringLiteral("Delete Portfolio");

} // namespace

DlgOpenDelPort::DlgOpenDelPort(QWidget* parent)
    : QDialog(parent)
{
    // This generic caption matches neither mode. Until the caller sets one, a row choice deletes
    // and the help topic is 118.
    setWindowTitle(QStringLiteral("Open or Delete Portfolio"));

    namespace F = dlgOpenDelPortForm;
    auto* pnlMain = Forms::Named(new QFrame(this), F::pnlMain);
    pnlMain->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    // The grid's two columns are the portfolio name and its optional line.
    m_portfolios = new DataSource(F::dcPortfolios.str(),
                                  { { QStringLiteral("Name"), ClientFile::Field::PortName },
                                    { QStringLiteral("Optional Line"), ClientFile::Field::SecondLine } },
                                  this);
    m_grid = Forms::Named(new DataGrid(pnlMain), F::SSdgPortfolios);
    m_grid->setDataSource(m_portfolios, DataGrid::Cursor::MovesRecord);
    m_grid->setChoosesOnKeys(true);
    m_grid->setChoosesOnDoubleClick(true);
    m_grid->setSearchesByLetter(false);
    // The name column is about 58 characters wide. The optional line takes the rest of the grid's
    // width.
    m_grid->horizontalHeader()->resizeSection(0, fontMetrics().averageCharWidth() * 58);
    // The grid is at least about 90 average characters wide and 12 lines tall.
    m_grid->setMinimumSize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 12);
    QWidget* captionedGrid = m_grid->captioned(QStringLiteral("Portfolios"));

    // The buttons sit inside the panel, under the grid, not in a row of their own below it.
    QPushButton* btnOpen = dialogButton(F::btnOpen, QStringLiteral("Open"), pnlMain);
    QPushButton* btnDelete = dialogButton(F::btnDelete, QStringLiteral("Delete"), pnlMain);
    // This is the Close control, but its caption reads Cancel.
    QPushButton* btnClose = dialogButton(F::btnClose, QStringLiteral("Cancel"), pnlMain);

    auto* panelLayout = new QVBoxLayout(pnlMain);
    panelLayout->addWidget(captionedGrid, 1);
    // Whichever of Open and Delete the mode shows stands in the same place, left of Cancel.
    panelLayout->addLayout(buttonRow({ btnOpen, btnDelete, btnClose }));

    // The outer layout holds only the panel, because the buttons are already inside it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlMain);

    setTabOrder(m_grid, btnOpen);
    setTabOrder(btnOpen, btnDelete);
    setTabOrder(btnDelete, btnClose);

    // Any caption other than OpenMode, not just DeleteMode, sends a row choice to deletion.
    const auto choose = [this] {
        if (windowTitle() == OpenMode) {
            OpenDelPort_Open();
        } else {
            OpenDelPort_Delete();
        }
    };
    connect(m_grid, &DataGrid::enteredRow, this, choose);
    connect(m_grid, &DataGrid::doubleClickedRow, this, choose);
    // These buttons ignore the mode. Each always runs its own action.
    connect(btnOpen, &QPushButton::clicked, this, [] { OpenDelPort_Open(); });
    connect(btnDelete, &QPushButton::clicked, this, [] { OpenDelPort_Delete(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    (new EnterMovesOn(this))->watchAll();

    const auto byMode = [this](const QString& whenOpen, const QString& whenDelete) {
        return DialogHints::byCaption(this, { { OpenMode, whenOpen }, { DeleteMode, whenDelete } });
    };
    auto* hints = new DialogHints(this);
    hints->set(
        m_grid,
        byMode(QStringLiteral("Click on the Portfolio you want to open, then click on the Open button"),
               QStringLiteral("Click on the Portfolio you want to delete, then click on the Delete button")));
    hints->set(btnOpen, QStringLiteral("Click here to Open the Portfolio that is selected above."));
    hints->set(btnDelete, QStringLiteral("Click here to Delete the Portfolio that is selected above."));
    hints->set(btnClose, QStringLiteral("Click here to close this form"));
    hints->set(pnlMain, QString(), DialogHints::MouseOnly);
    hints->install();

    // The topic is read from the caption each time: 116 in OpenMode, otherwise 118.
    followModeHelpTopic(this, [this] { return windowTitle() == OpenMode ? 116 : 118; });
}

void DlgOpenDelPort::done(int result)
{
    // The dialog is closed first, then the form is unloaded by its object name.
    QDialog::done(result);
    Forms::Unload(objectName());
}
