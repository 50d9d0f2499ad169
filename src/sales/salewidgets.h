#pragma once

#include "platform/ui/widgetunit.h"

#include "core/entryboxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>

// The boxes of the sale windows, each showing its value as text so that the logic reads and writes
// them through their captions.

// A share count or an amount of money in the sale's fixed form ("0.00000", "$1,234.50",
// "($12.00)"). Taking the focus from the keyboard or the program, it selects its text, so that typing
// replaces "0.00000".
NumberBox* SaleNumberBox(NumberBox::Kind kind, bool allowsMinus, QWidget* parent);

// The sell method box: the four method names to choose from. Its text is the chosen name, or the
// text last set when it names none ("NOT SELECTED").
class MethodBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QStringList items READ items WRITE setItems)

public:
    explicit MethodBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QStringList items() const;
    void setItems(const QStringList& items);

    // While the list is dropped down, the box has lost the focus to it and no choice is made yet.
    bool listShown() const { return m_listShown; }
    void showPopup() override;
    void hidePopup() override;

signals:
    // A name was chosen in the dropped-down list, by a key or the mouse.
    void chosenFromList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_listShown = false;
    // From the list's opening until a choice in it, or a key or the wheel on the closed box.
    bool m_choosingFromList = false;
};

// A pick list: one row per entry, "label<tab>shares<tab>block number" in its rows property (the
// number is not shown), and the selected row (-1 for none). Enter, Space and a double click on a row choose
// it; the row stays selected whatever the list becomes.
class SharesGrid : public QTableWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList rows READ rows WRITE setRows)
    Q_PROPERTY(int row READ row WRITE setRow)

public:
    explicit SharesGrid(QWidget* parent = nullptr);

    QStringList rows() const { return m_rows; }
    void setRows(const QStringList& rows);
    int row() const;
    void setRow(int row);

signals:
    void chosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList m_rows;
};
