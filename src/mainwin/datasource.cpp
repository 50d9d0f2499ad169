/*
 * Loads a statement's or a stored query's rows into memory at each refresh and serves them to
 * grids as a table model, with a current-record position that recordset-style navigation moves.
 * Refresh wraps load and read in a model reset: read opens a snapshot, takes the field names, maps
 * each column to its field by name without regard to case, and stores every value row by row in
 * one flat vector. Navigation and field reads check the position and raise the recordset's errors,
 * while data and headerData format the stored values by each column's Format. The free functions
 * give each grid's column list and find the main window's sources by object name.
 */
#include "mainwin/datasource.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/transrows.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"

namespace {

// Returned by reference for a column whose field the recordset lacks, so valueAt needs no stored
// value for such cells; being static, the reference stays valid.
const Value nullValue;

// Gives the edit role the value in its own type, so a view that sorts or edits sees numbers and
// dates rather than their formatted text. A date whose time is exactly midnight becomes a QDate,
// any other a QDateTime; currency is handed over as a double.
QVariant typedVariant(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::Integer:
        return QVariant::fromValue(v.toInt64());
    case Value::Kind::Real:
        return v.toDouble();
    case Value::Kind::Text:
        return v.toString();
    case Value::Kind::Currency:
        return v.toCurrency().toDouble();
    case Value::Kind::Date:
        return v.toDateTime().time() == QTime(0, 0) ? QVariant(v.toDate()) : QVariant(v.toDateTime());
    case Value::Kind::Boolean:
        return v.toBool();
    }
    // Reached only for a kind the switch does not name; gives an invalid variant, as for null.
    return {};
}

// A statement made of several selects may leave a date column without its field's type; it is read
// back into a date, so that no caller ever has to parse it.
Value typedAs(Value v, DataSource::Format format)
{
    // Only a text value in a Date column is read again; if it cannot be read as a stored date, the
    // text is kept as it is.
    if (format == DataSource::Format::Date && v.kind() == Value::Kind::Text) {
        const QByteArray utf8 = v.toString().toUtf8();
        bool ok = false;
        Value date = Value::fromStorageDate(utf8.constData(), utf8.size(), &ok);
        if (ok) {
            return date;
        }
    }
    return v;
}

} // namespace

DataSource::DataSource(const QString& name, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
    setObjectName(name);
    // One entry per column, -1 until read maps it to a field.
    m_columnField.fill(-1, m_columns.size());
}

void DataSource::setDatabase(Database* database)
{
    m_database = database;
}

void DataSource::setRecordSource(const SqlStatement& statement)
{
    // A statement and a stored query exclude each other: setting one clears the other, and read
    // takes the stored query whenever its name is not empty.
    m_statement = statement;
    m_storedQuery.clear();
}

void DataSource::setRecordSource(const QString& storedQuery)
{
    m_statement = SqlStatement();
    m_storedQuery = storedQuery;
}

void DataSource::clearRecordSource()
{
    m_statement = SqlStatement();
    m_storedQuery.clear();
}

void DataSource::Refresh()
{
    // The reset spans the load, so attached views never see the rows or the field map half
    // rebuilt. If loading throws, endResetEmpty still ends the reset with no rows before the error
    // goes on, so begin and end always pair.
    beginResetModel();
    try {
        load();
    } catch (...) {
        endResetEmpty();
        throw;
    }
    // After a load the first row is current, or none (-1) when there are no rows; the signal is
    // emitted every time, even when the row number is the same as before.
    m_current = m_rows > 0 ? 0 : -1;
    endResetModel();
    emit currentRowChanged(currentRow());
}

void DataSource::Close()
{
    clearRecordSource();
    // Empties the source without reading: the record source is cleared first, and the reset ends
    // with no rows and no current record.
    beginResetModel();
    endResetEmpty();
}

// Ends the model reset the caller began, with no rows and no current record.
void DataSource::endResetEmpty()
{
    m_fields.clear();
    m_values.clear();
    m_rows = 0;
    m_current = -1;
    endResetModel();
    emit currentRowChanged(-1);
}

void DataSource::load()
{
    m_fields.clear();
    m_values.clear();
    m_rows = 0;
    m_columnField.fill(-1, m_columns.size());
    // With no record source, or with no database or a closed one, the source ends up empty without
    // an error, every column still mapped to -1.
    if (m_statement.text.isEmpty() && m_storedQuery.isEmpty()) {
        return;
    }
    if (m_database && m_database->isOpen()) {
        read(*m_database);
    }
}

void DataSource::read(Database& db)
{
    // A snapshot: every row is copied into m_values before the recordset is closed.
    Recordset rs = m_storedQuery.isEmpty() ? db.OpenRecordset(m_statement, dbOpenSnapshot)
                                           : db.QueryDefs(m_storedQuery).OpenRecordset(dbOpenSnapshot);
    const int n = rs.fieldCount();
    for (int i = 0; i < n; ++i) {
        m_fields << rs.fieldName(i);
    }
    // Formats per field, Text by default; a field that several columns show takes the format of
    // the last of them, and only Date changes what typedAs does.
    QList<Format> formats(n, Format::Text);
    for (int c = 0; c < m_columns.size(); ++c) {
        const int f = fieldIndex(m_columns[c].field);
        m_columnField[c] = f;
        if (f >= 0) {
            formats[f] = m_columns[c].format;
        }
    }
    // Values go row after row, n per row: with 3 fields, row 2's field 1 sits at 2*3+1 = 7, the
    // index valueAt computes.
    for (; !rs.Eof(); rs.MoveNext()) {
        for (int i = 0; i < n; ++i) {
            m_values.push_back(typedAs(rs.Fields(i), formats[i]));
        }
        ++m_rows;
    }
    rs.Close();
}

int DataSource::fieldIndex(const QString& field) const
{
    // Compared without regard to case; of two fields with the same name, the first wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

const Value& DataSource::valueAt(int row, int fieldIndex) const
{
    // A column with no matching field reads as null in every row.
    if (fieldIndex < 0) {
        return nullValue;
    }
    return m_values[size_t(row) * size_t(m_fields.size()) + size_t(fieldIndex)];
}

void DataSource::moveTo(int position)
{
    const int before = currentRow();
    // Clamped to -1..m_rows, the before-first and after-last positions of Bof and Eof. The signal
    // fires only when currentRow changes, and both of those positions read as -1, so moving from
    // one to the other emits nothing.
    m_current = std::clamp(position, -1, m_rows);
    if (currentRow() != before) {
        emit currentRowChanged(currentRow());
    }
}

void DataSource::setCurrentRow(int row)
{
    // Unlike moveTo, only a real row is taken here; -1 or RecordCount() raise no current record.
    if (row < 0 || row >= m_rows) {
        throwError(Err::NoCurrentRecord);
    }
    moveTo(row);
}

void DataSource::setCurrentChosen(bool chosen)
{
    // Emits only on a change.
    if (chosen != m_chosen) {
        m_chosen = chosen;
        emit currentChosenChanged(chosen);
    }
}

void DataSource::MoveFirst()
{
    if (m_rows == 0) {
        throwError(Err::NoCurrentRecord);
    }
    moveTo(0);
}

void DataSource::MoveLast()
{
    if (m_rows == 0) {
        throwError(Err::NoCurrentRecord);
    }
    moveTo(m_rows - 1);
}

void DataSource::MoveNext()
{
    // Moving on from the last row is allowed and reaches Eof (m_rows); only moving on from Eof
    // itself raises. MovePrevious likewise goes from row 0 to -1.
    if (Eof()) {
        throwError(Err::NoCurrentRecord);
    }
    moveTo(m_current + 1);
}

void DataSource::MovePrevious()
{
    if (Bof()) {
        throwError(Err::NoCurrentRecord);
    }
    moveTo(m_current - 1);
}

qint64 DataSource::Bookmark() const
{
    if (!hasCurrent()) {
        throwError(Err::NoCurrentRecord);
    }
    // The bookmark is the row index itself; setBookmark checks it only against the present row
    // count.
    return m_current;
}

void DataSource::setBookmark(qint64 bookmark)
{
    if (bookmark < 0 || bookmark >= m_rows) {
        throwError(Err::InvalidArgument, QStringLiteral("Not a valid bookmark."));
    }
    moveTo(int(bookmark));
}

Value DataSource::Fields(const QString& field) const
{
    if (!hasCurrent()) {
        throwError(Err::NoCurrentRecord);
    }
    return rowField(m_current, field);
}

Value DataSource::rowField(int row, const QString& field) const
{
    const int f = fieldIndex(field);
    // The name is checked before the row, so an unknown field raises item not found even for a row
    // out of range.
    if (f < 0) {
        throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection."));
    }
    if (row < 0 || row >= m_rows) {
        throwError(Err::NoCurrentRecord);
    }
    return valueAt(row, f);
}

Value DataSource::Columns(int column) const
{
    if (!hasCurrent()) {
        throwError(Err::NoCurrentRecord);
    }
    return cell(m_current, column);
}

Value DataSource::cell(int row, int column) const
{
    // The column is a position in the column list, shown or not; its field comes from the map read
    // built, so a column whose field is missing reads as null.
    if (column < 0 || column >= m_columns.size()) {
        throwError(Err::ItemNotFound, QStringLiteral("Item not found in this collection."));
    }
    if (row < 0 || row >= m_rows) {
        throwError(Err::NoCurrentRecord);
    }
    return valueAt(row, m_columnField[column]);
}

void DataSource::setRedraw(bool on)
{
    // Emits only when the setting changes.
    if (m_redraw != on) {
        m_redraw = on;
        emit redrawChanged(on);
    }
}

QString DataSource::formatted(const Value& value, Format format)
{
    // A date, a count or an amount that is not there or cannot be read as one (a text where shares
    // belong) shows as such, its row listed all the same, so that the user can select it; whoever
    // reads it fails with its row named.
    const bool read = format == Format::Shares || format == Format::Money || format == Format::Date;
    // A null in a Text or Number column shows empty; in a Shares, Money or Date column it shows
    // the unreadable text.
    if (value.isNull()) {
        return read ? QString::fromLatin1(UNREADABLE_TEXT) : QString();
    }
    // A value that cannot be formatted, such as a text in a Shares column, is caught here, so one
    // bad value does not stop the grid from painting.
    try {
        return formattedAs(value, format);
    } catch (const LqError&) {
        return read ? QString::fromLatin1(UNREADABLE_TEXT) : value.toString();
    }
}

QString DataSource::formattedAs(const Value& value, Format format)
{
    switch (format) {
    case Format::Text:
    case Format::Number:
        return value.toString();
    case Format::Shares:
        // Shares take only integer or real kinds; any other kind raises a type mismatch, which
        // formatted turns into the unreadable text.
        if (value.kind() != Value::Kind::Integer && value.kind() != Value::Kind::Real) {
            throwError(Err::TypeMismatch);
        }
        return formatGeneralNumber(value.toDouble());
    case Format::Money: {
        const Currency money = value.toCurrency();
        // A negative amount is formatted by its magnitude and wrapped in parentheses. The sign
        // test uses the amount rounded to cents, so a negative amount that rounds to zero shows
        // without them.
        const QString amount = QLatin1Char('$') + (money < Currency() ? -money : money).format(2, true);
        return money.roundedToCents() < Currency() ? QLatin1Char('(') + amount + QLatin1Char(')') : amount;
    }
    case Format::Date:
        if (value.kind() != Value::Kind::Date) {
            throwError(Err::TypeMismatch);
        }
        // Only a value of the date kind is formatted; a date column's text that typedAs could not
        // read ends here as a type mismatch.
        return formatUsDate(value.toDate());
    }
    return value.toString();
}

int DataSource::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no rows and no columns.
    return parent.isValid() ? 0 : m_rows;
}

int DataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSource::data(const QModelIndex& index, int role) const
{
    // An index from another model or out of range gives an invalid variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Column& column = m_columns[index.column()];
    const Value& v = valueAt(index.row(), m_columnField[index.column()]);
    switch (role) {
    case Qt::DisplayRole:
        return formatted(v, column.format);
    case Qt::EditRole:
        return typedVariant(v);
    case Qt::TextAlignmentRole:
        // Shares, Money and Number align right; Text and Date align left.
        if (column.format == Format::Shares || column.format == Format::Money
            || column.format == Format::Number) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Captions come from the column list; any other orientation, role or section is left to the
    // base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_columns.size()) {
        return m_columns[section].caption;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QList<DataSource::Column> secListColumns()
{
    // A column set not to show still takes its position, and cell and Columns address it by that
    // position.
    return { { QStringLiteral("Symbol"), ClientFile::Field::SecSymbol },
             { QStringLiteral("Optional Line"), ClientFile::Field::SecondLine },
             { QStringLiteral("Sec ID"), ClientFile::Field::SecID, DataSource::Format::Number, false } };
}

QList<DataSource::Column> blocksColumns()
{
    return { { QStringLiteral("Block"), ClientFile::Field::BlockID },
             { QStringLiteral("Block Num"), ClientFile::Field::BlockNo, DataSource::Format::Number, false } };
}

QList<DataSource::Column> transactionsColumns()
{
    using F = DataSource::Format;
    return { { QStringLiteral("Date"), QStringLiteral("Date"), F::Date },
             { QStringLiteral("Transaction"), QStringLiteral("Transaction") },
             { QStringLiteral("Shares"), QStringLiteral("Shares"), F::Shares },
             { QStringLiteral("Cost"), QStringLiteral("Cost"), F::Money },
             { QStringLiteral("Sale Price"), QStringLiteral("Sale Price"), F::Money },
             { QStringLiteral("Fee"), QStringLiteral("Fee"), F::Money },
             { QStringLiteral("Notes"), QStringLiteral("Notes") },
             { QStringLiteral("Unique ID"), QStringLiteral("Unique ID"), F::Number, false } };
}

QList<DataSource::Column> securitiesColumns()
{
    return { { QStringLiteral("Name"), CentralFile::Field::SecName },
             { QStringLiteral("Symbol"), CentralFile::Field::SecSymbol },
             { QStringLiteral("Cusip"), CentralFile::Field::Cusip } };
}

QObject* mainWindowControl(const QString& name)
{
    // frmMain's object has to be a QObject for its children to be searched; otherwise the lookup
    // raises an error instead of giving null.
    auto* window = dynamic_cast<QObject*>(&frmMain());
    if (!window) {
        throwError(Err::ObjectInvalid, QStringLiteral("The main window has no controls to show securities."));
    }
    // findChild searches all descendants by object name; the DataSource constructor sets its name,
    // which is what lets these lookups find a source.
    QObject* control = window->findChild<QObject*>(name);
    if (!control) {
        throwError(Err::ItemNotFound, QStringLiteral("The main window has no control '%1'.").arg(name));
    }
    return control;
}

namespace {

DataSource& mainWindowSource(const QString& name)
{
    // A control of that name that is no DataSource raises rather than being returned as null, so
    // callers always get a reference.
    auto* source = qobject_cast<DataSource*>(mainWindowControl(name));
    if (!source) {
        throwError(Err::ObjectInvalid, QStringLiteral("'%1' is no data source.").arg(name));
    }
    return *source;
}

} // namespace

DataSource& dcSecList()
{
    return mainWindowSource(QStringLiteral("dcSecList"));
}

DataSource& dcBlocks()
{
    return mainWindowSource(QStringLiteral("dcBlocks"));
}

DataSource& dcTransactions()
{
    return mainWindowSource(QStringLiteral("dcTransactions"));
}
