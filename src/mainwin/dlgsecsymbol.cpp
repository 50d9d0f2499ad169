#include "mainwin/dlgsecsymbol.h"

#include "core/mainwindow.h"
#include "mainwin/datagrid.h"
#include "mainwin/datasource.h"
#include "mainwin/dlgsecsymbolform.h"
#include "mainwin/f_amsec.h"
#include "mainwin/sec_sym.h"
#include "platform/ui/interaction.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

void writeHint(const QString& hint)
{
    if (isMainWindowLoaded()) {
        frmMain().SetHelpBar(hint);
    }
}

} // namespace

DlgSecSymbol::DlgSecSymbol(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Security Symbols"));

    namespace F = dlgSecSymbolForm;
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

    auto* source = new DataSource(F::dcSecurities.str(), securitiesColumns(), this);
    m_grid = Forms::Named(new DataGrid(panel), F::SSdgSecurities);
    m_grid->setAccessibleName(QStringLiteral("Securities"));
    m_grid->setCaptionLabel(caption);
    m_grid->setDataSource(source, DataGrid::Cursor::MovesRecord);
    m_grid->setChoosesOnKeys(true);
    // The name takes the room the symbol and the CUSIP leave.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->horizontalHeader()->resizeSection(1, fontMetrics().averageCharWidth() * 14);
    m_grid->horizontalHeader()->resizeSection(2, fontMetrics().averageCharWidth() * 20);
    // The mode's instruction fits on one line of the caption.
    const int instruction = QFontMetrics(bold).horizontalAdvance(QStringLiteral(
        "To Delete or Modify a Security, click on the Security, then click on the appropriate button"));
    m_grid->setMinimumSize(instruction + 24, fontMetrics().height() * 16);
    caption->setBuddy(m_grid);

    auto makeButton = [panel](const Forms::Plain& name, const QString& text) {
        auto* button = Forms::Named(new QPushButton(text, panel), name);
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* add = makeButton(F::btnAdd, QStringLiteral("Add"));
    QPushButton* modify = makeButton(F::btnModify, QStringLiteral("Modify"));
    m_select = makeButton(F::btnSelect, QStringLiteral("Select"));
    QPushButton* remove = makeButton(F::btnDelete, QStringLiteral("Delete"));
    QPushButton* close = makeButton(F::btnClose, QStringLiteral("Close"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    for (QPushButton* b : { add, modify, m_select, remove, close }) {
        b->setMinimumWidth(fontMetrics().averageCharWidth() * 12);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto* inside = new QVBoxLayout(panel);
    inside->setSpacing(0);
    inside->addWidget(caption);
    inside->addWidget(m_grid, 1);
    inside->addSpacing(8);
    inside->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    setTabOrder(m_grid, add);
    setTabOrder(add, modify);
    setTabOrder(modify, m_select);
    setTabOrder(m_select, remove);
    setTabOrder(remove, close);

    setHint(add, QStringLiteral("Click here to add a Security"));
    setHint(modify, QStringLiteral("Click here to modify the Security selected above"));
    setHint(remove, QStringLiteral("Click here to Delete the Security selected above"));
    setHint(m_select, QStringLiteral("Click here to retrieve information for the Security selected above"));
    setHint(close, QStringLiteral("Click here to close the Security Symbols File form"));
    setHint(m_grid, QStringLiteral("Click on the Security you desire, then on the appropriate button."));
    setHint(panel, QString(), false);
    m_grid->viewport()->setMouseTracking(true);
    m_grid->viewport()->installEventFilter(this);

    connect(add, &QPushButton::clicked, this, [] { SecSymbol_Add(); });
    connect(modify, &QPushButton::clicked, this, [] { SecSymbol_Modify(); });
    connect(remove, &QPushButton::clicked, this, [] { SecSymbol_Delete(); });
    connect(m_select, &QPushButton::clicked, this, [] { SecSymbol_Select(); });
    connect(close, &QPushButton::clicked, this, [this] {
        ui().setMousePointer(MousePointer::Default);
        reject();
    });
    connect(m_grid, &DataGrid::enteredRow, this, [this] { selectInFindMode(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { selectInFindMode(); });
}

void DlgSecSymbol::setHint(QWidget* control, const QString& hint, bool onFocus)
{
    m_hints.insert(control, hint);
    m_hintOnFocus.insert(control, onFocus);
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

// The find mode is the one whose Select button shows.
void DlgSecSymbol::selectInFindMode()
{
    if (!m_select->isHidden()) {
        m_select->click();
    }
}

bool DlgSecSymbol::eventFilter(QObject* watched, QEvent* event)
{
    QObject* control = watched == m_grid->viewport() ? m_grid : watched;
    const auto hint = m_hints.constFind(control);
    if (hint != m_hints.constEnd()) {
        if (event->type() == QEvent::MouseMove) {
            // A move a child passed up has had its own hint written.
            const auto* move = static_cast<QMouseEvent*>(event);
            if (!static_cast<QWidget*>(watched)->childAt(move->position().toPoint())) {
                writeHint(hint.value());
            }
        } else if (event->type() == QEvent::FocusIn && m_hintOnFocus.value(control)) {
            writeHint(hint.value());
        }
    }
    return QDialog::eventFilter(watched, event);
}
