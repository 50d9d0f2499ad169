/*
 * Builds the sale windows' boxes: number boxes that reshape typed text into the sale's fixed form,
 * a method box whose text may be a name not in its list, and a grid of pick rows. MethodBox emits
 * chosenFromList only when a choice follows the list's opening with no key or wheel on the closed
 * box between. SharesGrid fills its cells from tab-separated rows and keeps the selected row
 * across refills, clamped to the new row count.
 */
#include "sales/salewidgets.h"

#include "sales/salemath.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Label, shares and block number; the last is hidden.
constexpr int Columns = 3;

} // namespace

NumberBox* SaleNumberBox(NumberBox::Kind kind, bool allowsMinus, QWidget* parent)
{
    // Typed money is read and shown again in fixed form: "1234.5" becomes "$1,234.50", and a blank
    // or unreadable box becomes "$0.00".
    if (kind == NumberBox::Kind::Money) {
        return new NumberBox(
            kind, allowsMinus, [](const QString& typed) { return SaleMoneyText(ReadSaleMoney(typed)); },
            parent);
    }
    // A count beyond the bound stays as typed, for its box's check to refuse by name.
    return new NumberBox(
        kind, allowsMinus,
        [](const QString& typed) {
            // Any other count is reshown to five decimals, so "12.5" becomes "12.50000".
            return SharesTextBeyondBound(typed) ? typed.trimmed() : SaleSharesText(ReadSaleShares(typed));
        },
        parent);
}

MethodBox::MethodBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    // The list closes first, then reports what was chosen in it.
    connect(this, &QComboBox::activated, this, [this] {
        // Set only by showPopup. A key or the wheel on the closed box clears it first, so choosing
        // a name that way emits nothing.
        if (m_choosingFromList) {
            m_choosingFromList = false;
            emit chosenFromList();
        }
    });
}

QString MethodBox::text() const
{
    // Index -1 means setText named no item, and the placeholder holds that text, such as "NOT
    // SELECTED".
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

void MethodBox::setText(const QString& text)
{
    // An exact, case-sensitive match; any other text becomes the placeholder, and index -1 clears
    // the selection.
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setPlaceholderText(index < 0 ? text : QString());
    setCurrentIndex(index);
}

void MethodBox::showPopup()
{
    m_listShown = true;
    m_choosingFromList = true;
    QComboBox::showPopup();
}

void MethodBox::hidePopup()
{
    QComboBox::hidePopup();
    m_listShown = false;
}

void MethodBox::keyPressEvent(QKeyEvent* event)
{
    m_choosingFromList = false;
    QComboBox::keyPressEvent(event);
}

void MethodBox::wheelEvent(QWheelEvent* event)
{
    m_choosingFromList = false;
    QComboBox::wheelEvent(event);
}

QStringList MethodBox::items() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i) {
        names << itemText(i);
    }
    return names;
}

void MethodBox::setItems(const QStringList& items)
{
    // Read before clear() drops the current index. setText then finds the name among the new
    // items, or keeps it as the placeholder.
    const QString shown = text();
    clear();
    addItems(items);
    setText(shown);
}

SharesGrid::SharesGrid(QWidget* parent)
    : QTableWidget(0, Columns, parent)
{
    setHorizontalHeaderLabels(
        { QStringLiteral("Block"), QStringLiteral("Shares"), QStringLiteral("Block No") });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // The block number keys the row for the program; a user knows a block by its label. The label
    // shows whole, the shares take the rest.
    setColumnHidden(Columns - 1, true);
    // Wide enough for a label shaped like "00/00/0000-000", plus 16 pixels.
    horizontalHeader()->resizeSection(0,
                                      fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000-000")) + 16);
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { emit chosen(); });
}

void SharesGrid::setRows(const QStringList& rows)
{
    // Taken before the refill. With row 4 selected and three new rows, row 2 ends up selected.
    const int keep = row();
    m_rows = rows;
    setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(QLatin1Char('\t'));
        for (int c = 0; c < Columns; ++c) {
            // A row with fewer than three tab-separated cells gets blanks for the rest.
            auto* item = new QTableWidgetItem(c < cells.size() ? cells[c] : QString());
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            setItem(r, c, item);
        }
    }
    setRow(rows.isEmpty() ? -1 : std::clamp(keep, 0, int(rows.size()) - 1));
}

int SharesGrid::row() const
{
    return currentRow();
}

void SharesGrid::setRow(int row)
{
    // Any index out of range, -1 included, leaves no current cell.
    if (row < 0 || row >= rowCount()) {
        setCurrentCell(-1, -1);
        return;
    }
    setCurrentCell(row, 0);
    selectRow(row);
}

void SharesGrid::keyPressEvent(QKeyEvent* event)
{
    const bool choosing
        = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Emits chosen only while a row is selected.
    if (choosing && row() >= 0) {
        emit chosen();
    }
    // The key still does what it does in any list.
    QTableWidget::keyPressEvent(event);
}
