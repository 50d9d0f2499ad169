/*
 * Supplies a data-file repair with its rules and turns the repair's report into text for the user.
 * DataFileRepair gathers, for the central and the taxpayer file kinds, the current template, the
 * version table and a way to build a template for an older version tag, together with the
 * identity-field and row-fault rules below. After the repair runs, SecuritiesOfLostRows,
 * SellMethodsLost, LostRowsTold and KeptRowsTold read the report against the repaired file. Owners
 * opens that file once per call and maps blocks and securities so that a lost or faulty row can be
 * named by its block and security. correctingCommand then names the menu command that can correct
 * each kept row.
 */
#include "core/datafiles/repairrules.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/sellmethods.h"
#include "core/datafiles/transrows.h"
#include "core/datafiles/versionshapes.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"

#include <QHash>

#include <cmath>

namespace {

namespace T = ClientFile::Table;
namespace F = ClientFile::Field;
namespace CT = CentralFile::Table;
namespace CF = CentralFile::Field;

// Table names are compared without regard to letter case, so "blocks" and "Blocks" match the same
// rules.
bool isTable(const QString& table, QLatin1StringView name)
{
    return table.compare(name, Qt::CaseInsensitive) == 0;
}

// Real values go through formatGeneralNumber; any other kind gives its own text form.
QString numberText(const Value& v)
{
    return v.kind() == Value::Kind::Real ? formatGeneralNumber(v.toDouble()) : v.toString();
}

// The fields that name a row of the table to its user, when its table has such: a taxpayer's code,
// a symbol, a portfolio's name, a version tag.
QList<QLatin1StringView> keyFields(const QString& table)
{
    // Clients gives code then name, so keyOf joins them as "DOE01, Doe, John" when the name itself
    // is "Doe, John".
    if (isTable(table, CT::Clients)) {
        return { CF::ClientCode, CF::ClientName };
    }
    if (isTable(table, CT::Securities) || isTable(table, T::SellMethod)) {
        return { F::SecSymbol };
    }
    if (isTable(table, T::Client)) {
        return { F::ClientCode };
    }
    if (isTable(table, T::Portfolio)) {
        return { F::PortName };
    }
    if (isTable(table, T::Version)) {
        return { F::Version };
    }
    // Transaction and Blocks tables give nothing here, because placeOf names their rows by block
    // instead.
    return {};
}

// The fields by which the program finds a row of the table: a row whose own one names nothing is
// found by no reader.
QList<QLatin1StringView> namingFields(const QString& table)
{
    // Both client tables are found by code alone. A Security row needs both its symbol and its
    // portfolio.
    if (isTable(table, CT::Clients) || isTable(table, T::Client)) {
        return { F::ClientCode };
    }
    if (isTable(table, CT::Securities) || isTable(table, T::SellMethod)) {
        return { F::SecSymbol };
    }
    if (isTable(table, T::Portfolio)) {
        return { F::PortName };
    }
    if (isTable(table, T::Security)) {
        return { F::SecSymbol, F::PortName };
    }
    return {};
}

// Whether the text can name a row: a code, a symbol, a name, which the program writes from what was
// typed into one line. An empty one or one with control characters names nothing.
bool namesSomething(const Value& v)
{
    if (v.isNull()) {
        return true; // the field's own rules say whether it may be empty
    }
    // Tab and newline fall under Other_Control, so a value holding either is reported as naming
    // nothing.
    const QString text = v.toString();
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
}

using Fields = QMap<QString, Value>;

// Where the lost rows of a taxpayer file belonged, read from its repaired file: each block's label
// and security, each security's symbol and portfolio, also of blocks that were lost themselves.
class Owners
{
public:
    // Security rows map Sec ID to "SYMBOL in PORT", and Blocks rows map Block No to the block's
    // label and Sec ID. A read error partway through keeps whatever was read before it.
    Owners(const QString& path, const DBEngine::RepairReport& report)
    {
        try {
            Workspace ws(QStringLiteral("Repaired"));
            Database db = ws.OpenDatabase(path, false, true);
            for (Recordset rs = db.OpenRecordset(T::Security, dbOpenSnapshot); !rs.Eof(); rs.MoveNext()) {
                m_securities.insert(rs[F::SecID].value().toInt64(),
                                    rs[F::SecSymbol].toStringOrEmpty() + QStringLiteral(" in ")
                                        + rs[F::PortName].toStringOrEmpty());
            }
            for (Recordset rs = db.OpenRecordset(T::Blocks, dbOpenSnapshot); !rs.Eof(); rs.MoveNext()) {
                m_blocks.insert(rs[F::BlockNo].value().toInt64(),
                                { rs[F::BlockID].toStringOrEmpty(), rs[F::SecID].value() });
            }
        } catch (const LqError&) {
            // A file the repair made holds every table; whatever cannot be read here is named by number.
        }
        // Lost Blocks rows from the report are added under their rowid. QHash::insert replaces an
        // existing entry, so a lost row wins over a same-numbered entry read from the file.
        for (const DBEngine::TableRepair& table : report.tables) {
            if (!isTable(table.table, T::Blocks)) {
                continue;
            }
            for (const DBEngine::LostRow& row : table.lostRows) {
                m_blocks.insert(
                    row.rowid,
                    { row.fields.value(F::BlockID).toStringOrEmpty(), row.fields.value(F::SecID) });
            }
        }
    }

    // The security a row of the table, of those fields, belongs to, or none.
    std::optional<QString> securityOf(const QString& table, const Fields& row) const
    {
        // A Blocks row carries its Sec ID itself, while any other row reaches it through its Block
        // No. An unknown block gives a Null Value, and therefore no security.
        const Value sec = isTable(table, T::Blocks) ? row.value(F::SecID) : block(row).second;
        const auto it = sec.isNull() ? m_securities.end() : m_securities.find(sec.toInt64());
        return it == m_securities.end() ? std::nullopt : std::optional<QString>(*it);
    }

    // "block 02/05/2004-1 of FMAGX in Main", as far as it is known.
    QString blockOf(const QString& table, const Fields& row) const
    {
        // A Blocks row is named without the "block " prefix: label "02/05/2004-1" with security
        // "FMAGX in Main" gives "02/05/2004-1 of FMAGX in Main". With no label it gives "of FMAGX
        // in Main", and with no security the bare label.
        if (isTable(table, T::Blocks)) {
            const auto security = securityOf(table, row);
            const QString label = row.value(F::BlockID).toStringOrEmpty();
            return security ? QStringLiteral("%1of %2").arg(
                       label.isEmpty() ? QString() : label + QLatin1Char(' '), *security)
                            : label;
        }
        const Value number = row.value(F::BlockNo);
        // A row with no Block No gives empty text, so placeOf adds no parenthesis for it.
        if (number.isNull()) {
            return {};
        }
        const auto [label, sec] = block(row);
        const auto security = securityOf(table, row);
        // When the block's label is unknown, the number stands in its place, as "block number 17
        // of FMAGX in Main".
        QString text = QStringLiteral("block ")
            + (label.isEmpty() ? QStringLiteral("number ") + number.toString() : label);
        return security ? text + QStringLiteral(" of ") + *security : text;
    }

private:
    // A Null Block No, or a number that neither the file nor the report holds, gives an empty
    // label and a Null Sec ID.
    std::pair<QString, Value> block(const Fields& row) const
    {
        const Value number = row.value(F::BlockNo);
        return number.isNull() ? std::pair<QString, Value>() : m_blocks.value(number.toInt64());
    }

    QHash<qint64, QString> m_securities;
    QHash<qint64, std::pair<QString, Value>> m_blocks;
};

// What names a lost row to its user, as far as its known fields give it: "FMAGX in Main", "DOE01, Doe,
// John".
QString keyOf(const QString& table, const Fields& row)
{
    // A value that names nothing, such as an empty or control-character text, becomes empty and is
    // left out of the key.
    const auto known = [&](QLatin1StringView field) {
        const Value v = row.value(field);
        return namesSomething(v) ? v.toStringOrEmpty() : QString();
    };
    if (isTable(table, T::Security)) {
        const QString symbol = known(F::SecSymbol);
        const QString portfolio = known(F::PortName);
        // With both symbol and portfolio known this gives "FMAGX in Main". Otherwise it gives
        // whichever one is known alone, or empty text.
        return symbol.isEmpty() || portfolio.isEmpty() ? symbol + portfolio
                                                       : symbol + QStringLiteral(" in ") + portfolio;
    }
    QStringList parts;
    for (const QLatin1StringView field : keyFields(table)) {
        if (!known(field).isEmpty()) {
            parts << known(field);
        }
    }
    return parts.join(QStringLiteral(", "));
}

// " (block 02/05/2004-1 of FMAGX in Main)", " (FMAGX)": what names a row of the table to its user, as
// far as its fields give it; empty when they give nothing.
QString placeOf(const Owners& owners, const QString& table, const Fields& row)
{
    // Rows of Blocks and the four transaction tables are placed by their block. Rows of other
    // tables are placed by their key fields.
    const QString place = OthersDependOn(table) ? owners.blockOf(table, row) : keyOf(table, row);
    return place.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(place);
}

// The command that corrects the faults of a row of the table, or takes the row out: empty for a table
// whose rows no command writes (the change log, the version, the usage count).
QString correctingCommand(const QString& table, const QList<DBEngine::FieldFault>& faults)
{
    // Modify Transaction is offered only when it writes every faulty field. An empty fault list
    // passes all_of, so Modify is offered then too.
    if (IsTransactionTable(table)) {
        const TransTable kind = TransTableNamed(table);
        const bool modify = std::all_of(faults.begin(), faults.end(), [&](const DBEngine::FieldFault& f) {
            return ModifyTransactionWrites(kind, f.field);
        });
        return modify ? QStringLiteral("Modify Transaction on the Security menu corrects it, or Delete "
                                       "Transaction takes it out")
                      : QStringLiteral("Delete Transaction on the Security menu takes it out");
    }
    if (isTable(table, T::Blocks)) {
        return QStringLiteral("Delete Block on the Security menu takes it out, with its transactions");
    }
    if (isTable(table, T::SellMethod)) {
        return QStringLiteral("Change Sell Method on the Security menu sets it again");
    }
    if (isTable(table, T::Security)) {
        return QStringLiteral("the security's Optional Line in the main window corrects it");
    }
    if (isTable(table, T::Portfolio)) {
        return QStringLiteral("Modify Portfolio Info on the Portfolio menu corrects it");
    }
    if (isTable(table, T::Client) || isTable(table, CT::Clients)) {
        return QStringLiteral("Modify Taxpayer Info on the Taxpayer menu corrects it");
    }
    if (isTable(table, CT::Securities)) {
        return QStringLiteral("Security Symbols File on the File menu corrects it");
    }
    return {};
}

// Each row of the report's tables as tell gives it, in their order: at most `most` rows, then how many
// more.
template <typename RowsOf, typename Tell>
QStringList firstRowsTold(const DBEngine::RepairReport& report, int most, RowsOf rowsOf, Tell tell)
{
    // Rows after the first `most` are only counted. With most 3 and five rows, three rows are
    // told, followed by "2 more". With most 0, only the count appears.
    QStringList told;
    long more = 0;
    for (const DBEngine::TableRepair& table : report.tables) {
        for (const auto& row : rowsOf(table)) {
            if (told.size() == most) {
                ++more;
            } else {
                told << tell(table.table, row);
            }
        }
    }
    if (more > 0) {
        told << (more == 1 ? QStringLiteral("1 more") : QStringLiteral("%1 more").arg(more));
    }
    return told;
}

} // namespace

DataFileRepair::DataFileRepair(const QString& path)
    : m_path(path)
{
    // One RepairKind is built for each file kind, the central kind first. Each holds its own
    // version table name.
    for (const DataFileKind kind : { DataFileKind::Central, DataFileKind::Taxpayer }) {
        DBEngine::RepairKind k;
        k.currentTemplate = CurrentTemplate(kind);
        k.versionTable = kind == DataFileKind::Central ? QString(CentralFile::Table::Version)
                                                       : QString(ClientFile::Table::Version);
        // Each call makes a new temporary file beside m_path, fills it with the template of that
        // version tag and returns its path. The lambda captures this, so it relies on the object's
        // m_templates.
        k.templateOfVersion = [this, kind](const Value& tag) {
            FileOps::SiblingTemp& made = m_templates.emplace_back(m_path);
            MakeTemplateOfVersion(made, kind, tag);
            return made.path();
        };
        m_rules.kinds.push_back(std::move(k));
    }
    // Both rules are plain functions of this file, so they keep no state of the repair.
    m_rules.identityFields = RepairIdentityFields;
    m_rules.rowFaults = RepairRowFaults;
}

// The naming fields come first. Clients then adds File Name, Blocks adds Sec ID, and any other
// table with required fields adds Block No, which ties its rows to a block.
QStringList RepairIdentityFields(const QString& table)
{
    QStringList fields;
    for (const QLatin1StringView field : namingFields(table)) {
        fields << field;
    }
    if (isTable(table, CT::Clients)) {
        fields << CF::FileName;
    } else if (isTable(table, T::Blocks)) {
        fields << F::SecID;
    } else if (!RequiredFields(table).isEmpty()) {
        fields << F::BlockNo;
    }
    return fields;
}

QList<DBEngine::FieldFault> RepairRowFaults(const QString& table, const DBEngine::RowValues& row)
{
    QList<DBEngine::FieldFault> faults;
    // Only the first fault of each field is recorded, so a field that fails several checks is
    // reported once, by the earliest check.
    const auto add = [&](QLatin1StringView field, const QString& wrong) {
        if (std::none_of(faults.begin(), faults.end(), [&](const auto& f) { return f.field == field; })) {
            faults << DBEngine::FieldFault { field, wrong, {} };
        }
    };
    // namesSomething accepts a Null value, so a Null required field is reported here as empty and
    // not again as naming nothing.
    for (const QLatin1StringView field : RequiredFields(table)) {
        if (row.field(field).isNull()) {
            add(field, QStringLiteral("its %1 is empty").arg(field));
        }
    }
    for (const QLatin1StringView field : namingFields(table)) {
        if (!namesSomething(row.field(field))) {
            add(field, QStringLiteral("its %1 names nothing").arg(field));
        }
    }
    // A Null Type is skipped by these checks and left to the required-field check. Any other Type
    // must be one of its table's known kinds.
    const Value type = row.field(F::Type);
    if (isTable(table, T::Buy) && !type.isNull() && !KnownTransType(TransTable::Buy, type.toInt64())) {
        add(F::Type, QStringLiteral("its Type %1 is no purchase's or reinvestment's").arg(type.toString()));
    }
    if (isTable(table, T::Split) && !type.isNull() && !KnownTransType(TransTable::Split, type.toInt64())) {
        add(F::Type, QStringLiteral("its Type %1 is no split's or dividend's").arg(type.toString()));
    }
    // A Null Sell Method is reported as empty. Any other value must be a known method code.
    if (isTable(table, T::SellMethod)) {
        const Value method = row.field(F::SellMethod);
        if (method.isNull()) {
            add(F::SellMethod, QStringLiteral("its Sell Method is empty"));
        } else if (!IsSellMethodCode(method.toInt64())) {
            add(F::SellMethod, QStringLiteral("its Sell Method %1 is no method's").arg(method.toString()));
        }
    }
    // A Null Usage Count is not a fault here; only a value below 0 is.
    if (isTable(table, CT::Usage) && !row.field(CF::UsageCount).isNull()
        && row.field(CF::UsageCount).toInt64() < 0) {
        add(CF::UsageCount,
            QStringLiteral("its Usage Count %1 is below 0").arg(row.field(CF::UsageCount).toString()));
    }
    // The magnitude is tested, so a negative count beyond MaxShareCount is reported just as a
    // positive one is.
    if (!RequiredFields(table).isEmpty()) {
        for (const QLatin1StringView field : { F::Shares, F::PreRatio, F::PostRatio }) {
            const Value v = row.field(field);
            if (!v.isNull() && std::fabs(v.toDouble()) > MaxShareCount) {
                add(field,
                    QStringLiteral("its %1 %2 is beyond %3")
                        .arg(field, numberText(v), QLatin1String(MaxShareCountText)));
            }
        }
    }
    return faults;
}

// These five tables hold rows that belong to a block: the Blocks table itself and the four
// transaction tables.
bool OthersDependOn(const QString& table)
{
    for (const QLatin1StringView name : { T::Blocks, T::Buy, T::Sell, T::Split, T::Adjust }) {
        if (isTable(table, name)) {
            return true;
        }
    }
    return false;
}

// allKnown turns false when a table's loss is not Exact, when the report lists fewer lost rows
// than were lost, or when a lost row's security cannot be found. Names keep the order in which
// they were first found, with exact-case duplicates dropped.
QStringList SecuritiesOfLostRows(const QString& path, const DBEngine::RepairReport& report, bool* allKnown)
{
    const Owners owners(path, report);
    QStringList names;
    *allKnown = true;
    for (const DBEngine::TableRepair& table : report.tables) {
        if (table.loss() == DBEngine::TableRepair::Loss::None || !OthersDependOn(table.table)) {
            continue;
        }
        if (table.loss() != DBEngine::TableRepair::Loss::Exact || table.lostRows.size() < table.rowsLost) {
            *allKnown = false;
        }
        for (const DBEngine::LostRow& row : table.lostRows) {
            const std::optional<QString> security = owners.securityOf(table.table, row.fields);
            if (!security) {
                *allKnown = false;
            } else if (!names.contains(*security)) {
                names << *security;
            }
        }
    }
    return names;
}

QStringList SellMethodsLost(const QString& path, const DBEngine::RepairReport& report)
{
    const auto table = std::find_if(report.tables.begin(), report.tables.end(),
                                    [](const auto& t) { return isTable(t.table, T::SellMethod); });
    // A report with no Sell Method table, or one whose table lost nothing, gives an empty list.
    if (table == report.tables.end() || table->loss() == DBEngine::TableRepair::Loss::None) {
        return {};
    }
    QStringList symbols;
    const auto add = [&](const QString& symbol) {
        // Symbols are compared without regard to letter case, and empty ones are skipped.
        if (!symbol.isEmpty() && !symbols.contains(symbol, Qt::CaseInsensitive)) {
            symbols << symbol;
        }
    };
    try {
        Workspace ws(QStringLiteral("Repaired"));
        Database db = ws.OpenDatabase(path, false, true);
        // The symbols the table holds no row of any more: those its securities hold, and those of
        // its own rows that were lost.
        Recordset rs
            = db.OpenRecordset(SqlStatement(QStringLiteral(
                                   "SELECT DISTINCT [Sec Symbol] FROM [Security] WHERE [Sec Symbol] NOT IN "
                                   "(SELECT [Sec Symbol] FROM [Sell Method]) ORDER BY [Sec Symbol]")),
                               dbOpenSnapshot);
        // These are the securities' symbols that have no Sell Method row left.
        for (; !rs.Eof(); rs.MoveNext()) {
            add(rs.Fields(0).toStringOrEmpty());
        }
        // A lost row's symbol counts only if the repaired table now holds no row of it. Rows with
        // a Null symbol are skipped.
        for (const DBEngine::LostRow& row : table->lostRows) {
            const Value symbol = row.fields.value(F::SecSymbol);
            if (symbol.isNull()) {
                continue;
            }
            Recordset held = db.OpenRecordset(
                SqlStatement(QStringLiteral("SELECT 1 FROM [Sell Method] WHERE [Sec Symbol] = :s"),
                             { { QStringLiteral("s"), symbol } }),
                dbOpenSnapshot);
            if (held.Eof()) {
                add(symbol.toStringOrEmpty());
            }
        }
    } catch (const LqError&) {
        // A file the repair made holds both tables; what cannot be read here is told by row.
    }
    return symbols;
}

// Each line reads like "Buy row 12 (block 02/05/2004-1 of FMAGX in Main)", followed by ": " and
// the refusal when the report gives one.
QStringList LostRowsTold(const QString& path, const DBEngine::RepairReport& report, int most)
{
    const Owners owners(path, report);
    return firstRowsTold(
        report, most, [](const DBEngine::TableRepair& table) { return table.lostRows; },
        [&](const QString& table, const DBEngine::LostRow& row) {
            QString text
                = QStringLiteral("%1 row %2").arg(table).arg(row.rowid) + placeOf(owners, table, row.fields);
            return row.refusal.isEmpty() ? text : text + QStringLiteral(": ") + row.refusal;
        });
}

// Each line reads like "Sell row 7 (...): its Shares ... is beyond ..., now ..." and then the
// correcting command in parentheses. ", now" appears only when the repair amended the field.
QStringList KeptRowsTold(const QString& path, const DBEngine::RepairReport& report, int most)
{
    const Owners owners(path, report);
    return firstRowsTold(
        report, most, [](const DBEngine::TableRepair& table) { return table.keptRows; },
        [&](const QString& table, const DBEngine::KeptRow& row) {
            QStringList faults;
            for (const DBEngine::FieldFault& fault : row.faults) {
                faults << (fault.amended.isEmpty() ? fault.wrong
                                                   : fault.wrong + QStringLiteral(", now ") + fault.amended);
            }
            QString text = QStringLiteral("%1 row %2%3: %4")
                               .arg(table)
                               .arg(row.rowid)
                               .arg(placeOf(owners, table, row.fields), faults.join(QStringLiteral(", ")));
            const QString command = correctingCommand(table, row.faults);
            return command.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(command);
        });
}
