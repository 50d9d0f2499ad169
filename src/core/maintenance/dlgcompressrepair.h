#pragma once

#include "platform/ui/widgetunit.h"

#include <QComboBox>
#include <QDialog>
#include <QVariantList>

class DialogHints;

// The taxpayer list "SScboClientFile": shows the first column of its rows (the taxpayer's name) and
// gives the whole row picked. Space opens the list, and in the open list takes the highlighted row.
class DataCombo : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString text READ currentText)
    Q_PROPERTY(QVariantList Rows READ rows WRITE setRows)
    Q_PROPERTY(QStringList SelectedRow READ selectedRow)

public:
    explicit DataCombo(QWidget* parent = nullptr);
    QVariantList rows() const;
    void setRows(const QVariantList& rows);
    QStringList selectedRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Compress Files" or "Repair Files", by caption: the Security Symbols File and which taxpayer files.
class DlgCompressRepair : public QDialog
{
    Q_OBJECT

public:
    explicit DlgCompressRepair(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    DialogHints* m_hints;
};
