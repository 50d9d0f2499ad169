#pragma once

#include "platform/db/value.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

// A dialog's data source: the rows of a data file's stored query or table, read when refreshed, and
// the row the dialog's grid has selected. The grid shows the bound columns; every field of the record
// source can be read. No file is held open between refreshes.
class DataControl : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString caption;
        QString field;
    };

    explicit DataControl(QList<Column> columns, QObject* parent = nullptr);

    void setDatabaseName(const QString& path) { m_databaseName = path; }
    QString DatabaseName() const { return m_databaseName; }
    void setRecordSource(const QString& source) { m_recordSource = source; }
    QString RecordSource() const { return m_recordSource; }

    // Reads the record source's rows anew; the first row becomes the current one. Raises the engine's
    // errors.
    void Refresh();

    // The selected row, -1 when there is none.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // A field of a row; Null outside the rows or for a field the record source does not have.
    Value field(int row, const QString& name) const;
    Value currentField(const QString& name) const { return field(m_current, name); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_columns;
    QString m_databaseName;
    QString m_recordSource;
    QStringList m_fields;
    QList<QList<Value>> m_rows;
    int m_current = -1;
};
