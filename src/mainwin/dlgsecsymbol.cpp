/*
 * Builds the Security Symbols dialog: a raised panel holding a bold, word-wrapped caption, a grid
 * bound to a securities data source, and a centred row of five buttons. The grid's three fields
 * are fitted to fixed character counts, and its minimum size is set so those fields and the
 * caption's longest instruction both fit. The buttons call free procedures rather than members of
 * this class. Enter on a row or a double click acts as Select only while the Select button is
 * shown, which is the find mode. Close restores the default mouse pointer and rejects the dialog.
 */
#include "mainwin/dlgsecsymbol.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "mainwin/datagrid.h"
#include "mainwin/datasource.h"
#include "mainwin/dlgsecsymbolform.h"
#include "mainwin/f_amsec.h"
#include "mainwin/sec_sym.h"
#include "platform/ui/interaction.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

DlgSecSymbol::DlgSecSymbol(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Security Symbols"));

    namespace F = dlgSecSymbolForm;
    // Forms::Named ties the new frame to the form's control name pnlSecSymbol and hands the frame
    // back, so it can be used directly as the parent of the controls below.
    auto* panel = Forms::Named(new QFrame(this), F::pnlSecSymbol);

    auto* caption = new QLabel(panel);
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    caption->setMargin(3);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    // The source is parented to the dialog, so it lives exactly as long as the dialog does; its
    // name comes from the form's dcSecurities entry.
    auto* source = new DataSource(F::dcSecurities.str(), securitiesColumns(), this);
    m_grid = Forms::Named(new DataGrid(panel), F::SSdgSecurities);
    m_grid->setAccessibleName(QStringLiteral("Securities"));
    m_grid->setCaptionLabel(caption);
    m_grid->setDataSource(source, DataGrid::Cursor::MovesRecord);
    m_grid->setChoosesOnKeys(true);
    // Each field shows whole; the name takes the room the symbol and the CUSIP leave.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // fitColumn sizes a column to a count of a sample character: the name column gets room for 50
    // 'N's, the symbol 10 'W's and the CUSIP 15 'W's.
    m_grid->fitColumn(0, 50, QLatin1Char('N'));
    m_grid->fitColumn(1, 10, QLatin1Char('W'));
    m_grid->fitColumn(2, 15, QLatin1Char('W'));
    // The width the three fitted fields need side by side, taken before the name column is
    // switched to stretch; it is one of the two candidates for the grid's minimum width.
    const int columns = m_grid->widthFor(0) + m_grid->columnWidth(1) + m_grid->columnWidth(2);
    // Only the name column stretches, so extra width from resizing the dialog goes to it while the
    // symbol and CUSIP keep their fitted widths.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The mode's instruction fits on one line of the caption.
    const int instruction = QFontMetrics(bold).horizontalAdvance(QStringLiteral(
        "To Delete or Modify a Security, click on the Security, then click on the appropriate button"));
    // Worked example: an instruction 600 pixels wide and columns needing 550 give a minimum width
    // of max(624, 550) = 624; the height holds 16 lines of the dialog's font.
    m_grid->setMinimumSize(std::max(instruction + 24, columns), fontMetrics().height() * 16);
    caption->setBuddy(m_grid);

    QPushButton* add = dialogButton(F::btnAdd, QStringLiteral("Add"), panel);
    QPushButton* modify = dialogButton(F::btnModify, QStringLiteral("Modify"), panel);
    m_select = dialogButton(F::btnSelect, QStringLiteral("Select"), panel);
    QPushButton* remove = dialogButton(F::btnDelete, QStringLiteral("Delete"), panel);
    QPushButton* close = dialogButton(F::btnClose, QStringLiteral("Close"), panel);

    // The buttons stand in the middle, whichever of them the mode shows.
    QHBoxLayout* buttons = buttonRow({ add, modify, m_select, remove, close });
    buttons->setSpacing(8);
    buttons->addStretch(1);

    // The panel's layout has no spacing, so the caption sits directly on the grid; the grid has
    // stretch factor 1, so it alone grows with the dialog.
    auto* inside = new QVBoxLayout(panel);
    inside->setSpacing(0);
    inside->addWidget(caption);
    inside->addWidget(m_grid, 1);
    inside->addSpacing(8);
    inside->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the panel fill the whole dialog.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    // Focus moves from the grid through the buttons in the same order the row shows them.
    setTabOrder(m_grid, add);
    setTabOrder(add, modify);
    setTabOrder(modify, m_select);
    setTabOrder(m_select, remove);
    setTabOrder(remove, close);

    auto* hints = new DialogHints(this);
    hints->set(add, QStringLiteral("Click here to add a Security"));
    hints->set(modify, QStringLiteral("Click here to modify the Security selected above"));
    hints->set(remove, QStringLiteral("Click here to Delete the Security selected above"));
    hints->set(m_select,
               QStringLiteral("Click here to retrieve information for the Security selected above"));
    hints->set(close, QStringLiteral("Click here to close the Security Symbols File form"));
    const QString gridHint
        = QStringLiteral("Click on the Security you desire, then on the appropriate button.");
    hints->set(m_grid, gridHint);
    // The viewport gets the grid's hint as well, for the mouse only, because pointing at the rows
    // puts the mouse over the viewport rather than the grid itself.
    hints->set(m_grid->viewport(), gridHint, DialogHints::MouseOnly);
    hints->set(panel, QString(), DialogHints::MouseOnly);
    (new EnterMovesOn(this))->watchAll();

    // The lambdas take no arguments, so the clicked signal's checked flag is dropped and the
    // procedures are called bare.
    connect(add, &QPushButton::clicked, this, [] { SecSymbol_Add(); });
    connect(modify, &QPushButton::clicked, this, [] { SecSymbol_Modify(); });
    connect(remove, &QPushButton::clicked, this, [] { SecSymbol_Delete(); });
    connect(m_select, &QPushButton::clicked, this, [] { SecSymbol_Select(); });
    // The pointer goes back to default before the dialog closes, whatever pointer an earlier
    // action left set.
    connect(close, &QPushButton::clicked, this, [this] {
        ui().setMousePointer(MousePointer::Default);
        reject();
    });
    // Both Enter on a row and a double click go through selectInFindMode, so in the manage mode,
    // where Select is hidden, they do nothing.
    connect(m_grid, &DataGrid::enteredRow, this, [this] { selectInFindMode(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { selectInFindMode(); });
}

// The find mode is the one whose Select button shows.
void DlgSecSymbol::selectInFindMode()
{
    // isHidden looks only at the button's own hidden flag, so it gives the mode even when the
    // dialog itself is not shown yet.
    if (!m_select->isHidden()) {
        // click() emits clicked, so the keyboard and double-click paths run SecSymbol_Select
        // through the same connection as a mouse press.
        m_select->click();
    }
}
