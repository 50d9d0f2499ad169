#include "core/datafiles/repairrules.h"

#include "core/datafiles/filenames.h"
#include "core/datafiles/transrows.h"
#include "core/datafiles/versionshapes.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"

#include <QHash>

#include <cmath>

namespace {

namespace T = ClientFile::Table;
namespace F = ClientFile::Field;

bool isTable(const QString& table, QLatin1StringView name)
{
    return table.compare(name, Qt::CaseInsensitive) == 0;
}

QString numberText(const Value& v)
{
    return v.kind() == Value::Kind::Real ? formatGeneralNumber(v.toDouble()) : v.toString();
}

// Where the lost rows of a taxpayer file belonged, read from its repaired file: each block's label
// and security, each security's symbol and portfolio, also of blocks that were lost themselves.
class Owners
{
public:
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

    // The security a lost row of the table belonged to, or none.
    std::optional<QString> securityOf(const QString& table, const DBEngine::LostRow& row) const
    {
        const Value sec = isTable(table, T::Blocks) ? row.fields.value(F::SecID) : block(row).second;
        const auto it = sec.isNull() ? m_securities.end() : m_securities.find(sec.toInt64());
        return it == m_securities.end() ? std::nullopt : std::optional<QString>(*it);
    }

    // "block 02/05/2004-1 of FMAGX in Main", as far as it is known.
    QString blockOf(const QString& table, const DBEngine::LostRow& row) const
    {
        if (isTable(table, T::Blocks)) {
            const auto security = securityOf(table, row);
            const QString label = row.fields.value(F::BlockID).toStringOrEmpty();
            return security ? QStringLiteral("%1of %2").arg(
                       label.isEmpty() ? QString() : label + QLatin1Char(' '), *security)
                            : label;
        }
        const Value number = row.fields.value(F::BlockNo);
        if (number.isNull()) {
            return {};
        }
        const auto [label, sec] = block(row);
        const auto security = securityOf(table, row);
        QString text = QStringLiteral("block ")
            + (label.isEmpty() ? QStringLiteral("number ") + number.toString() : label);
        return security ? text + QStringLiteral(" of ") + *security : text;
    }

private:
    std::pair<QString, Value> block(const DBEngine::LostRow& row) const
    {
        const Value number = row.fields.value(F::BlockNo);
        return number.isNull() ? std::pair<QString, Value>() : m_blocks.value(number.toInt64());
    }

    QHash<qint64, QString> m_securities;
    QHash<qint64, std::pair<QString, Value>> m_blocks;
};

} // namespace

DataFileRepair::DataFileRepair(const QString& path)
    : m_path(path)
{
    for (const DataFileKind kind : { DataFileKind::Central, DataFileKind::Taxpayer }) {
        DBEngine::RepairKind k;
        k.currentTemplate = CurrentTemplate(kind);
        k.versionTable = kind == DataFileKind::Central ? QString(CentralFile::Table::Version)
                                                       : QString(ClientFile::Table::Version);
        k.templateOfVersion = [this, kind](const Value& tag) {
            FileOps::SiblingTemp& made = m_templates.emplace_back(m_path);
            MakeTemplateOfVersion(made, kind, tag);
            return made.path();
        };
        m_rules.kinds.push_back(std::move(k));
    }
    m_rules.rowRefusal = RepairRowRefusal;
}

QString RepairRowRefusal(const QString& table, const DBEngine::RowValues& row)
{
    for (const QLatin1StringView field : RequiredFields(table)) {
        if (row.field(field).isNull()) {
            return QStringLiteral("its %1 is empty").arg(field);
        }
    }
    const Value type = row.field(F::Type);
    if (isTable(table, T::Buy) && !KnownTransType(TransTable::Buy, type.toInt64())) {
        return QStringLiteral("its Type %1 is no purchase's or reinvestment's").arg(type.toString());
    }
    if (isTable(table, T::Split) && !KnownTransType(TransTable::Split, type.toInt64())) {
        return QStringLiteral("its Type %1 is no split's or dividend's").arg(type.toString());
    }
    if (!RequiredFields(table).isEmpty()) {
        for (const QLatin1StringView field : { F::Shares, F::PreRatio, F::PostRatio }) {
            const Value v = row.field(field);
            if (!v.isNull() && std::fabs(v.toDouble()) > MaxShareCount) {
                return QStringLiteral("its %1 %2 is beyond %3")
                    .arg(field, numberText(v), QLatin1String(MaxShareCountText));
            }
        }
    }
    return {};
}

bool OthersDependOn(const QString& table)
{
    for (const QLatin1StringView name : { T::Blocks, T::Buy, T::Sell, T::Split, T::Adjust }) {
        if (isTable(table, name)) {
            return true;
        }
    }
    return false;
}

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
            const std::optional<QString> security = owners.securityOf(table.table, row);
            if (!security) {
                *allKnown = false;
            } else if (!names.contains(*security)) {
                names << *security;
            }
        }
    }
    return names;
}

QStringList LostRowsTold(const QString& path, const DBEngine::RepairReport& report, int most)
{
    const Owners owners(path, report);
    QStringList told;
    long more = 0;
    for (const DBEngine::TableRepair& table : report.tables) {
        for (const DBEngine::LostRow& row : table.lostRows) {
            if (told.size() == most) {
                ++more;
                continue;
            }
            QString text = QStringLiteral("%1 row %2").arg(table.table).arg(row.rowid);
            const QString block = OthersDependOn(table.table) ? owners.blockOf(table.table, row) : QString();
            if (!block.isEmpty()) {
                text += QStringLiteral(" (%1)").arg(block);
            }
            if (!row.refusal.isEmpty()) {
                text += QStringLiteral(": ") + row.refusal;
            }
            told << text;
        }
    }
    if (more > 0) {
        told << (more == 1 ? QStringLiteral("1 more") : QStringLiteral("%1 more").arg(more));
    }
    return told;
}
