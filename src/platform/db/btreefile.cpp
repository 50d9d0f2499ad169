#include "platform/db/btreefile.h"

#include <algorithm>
#include <cstring>

namespace dbimpl::btree {

namespace {

constexpr int intSizes[] = { 0, 1, 2, 3, 4, 6, 8 };

int typeClass(const RawValue& v)
{
    switch (v.kind) {
    case RawValue::Null:
        return 0;
    case RawValue::Integer:
    case RawValue::Real:
        return 1;
    case RawValue::Text:
        return 2;
    case RawValue::Blob:
        return 3;
    }
    return 0;
}

uchar folded(uchar c)
{
    return c >= 'A' && c <= 'Z' ? uchar(c - 'A' + 'a') : c;
}

// The bytes a cell keeps on its page of a payload of the given size, as the format works it out.
qint64 localSize(qint64 payload, int usable, bool table)
{
    const qint64 maxLocal = table ? usable - Format::TableMaxLocalReserve
                                  : qint64(usable - 12) * Format::IndexMaxLocalFraction / 255 - 23;
    if (payload <= maxLocal) {
        return payload;
    }
    const qint64 minLocal = qint64(usable - 12) * Format::MinLocalFraction / 255 - 23;
    const qint64 k = minLocal + (payload - minLocal) % (usable - 4);
    return k <= maxLocal ? k : minLocal;
}

} // namespace

bool operator==(const RawValue& a, const RawValue& b)
{
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case RawValue::Null:
        return true;
    case RawValue::Integer:
        return a.integer == b.integer;
    case RawValue::Real:
        return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    case RawValue::Text:
    case RawValue::Blob:
        return a.bytes == b.bytes;
    }
    return false;
}

bool readVarint(const uchar* data, int* at, int end, qint64* value)
{
    quint64 v = 0;
    for (int i = 0; i < Format::MaxVarintSize; ++i) {
        if (*at >= end) {
            return false;
        }
        const uchar byte = data[(*at)++];
        if (i == Format::MaxVarintSize - 1) {
            v = (v << 8) | byte;
            break;
        }
        v = (v << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    *value = qint64(v);
    return true;
}

std::optional<Record> decodeRecord(QByteArrayView record, std::pmr::memory_resource* memory)
{
    const auto* data = reinterpret_cast<const uchar*>(record.data());
    const int size = int(record.size());
    int at = 0;
    qint64 headerSize = 0;
    if (!readVarint(data, &at, size, &headerSize) || headerSize < at || headerSize > size) {
        return std::nullopt;
    }
    // The header is read twice, first to check it and count its values, so that the values take one
    // allocation.
    const int typesAt = at;
    size_t count = 0;
    while (at < headerSize) {
        qint64 type = 0;
        if (!readVarint(data, &at, int(headerSize), &type) || type < 0
            || (type >= Format::SerialFirstReserved && type < Format::SerialFirstSized)) {
            return std::nullopt;
        }
        ++count;
    }
    if (at != headerSize) {
        return std::nullopt;
    }
    Record values(memory);
    values.reserve(count);
    qint64 body = headerSize;
    for (at = typesAt; at < headerSize;) {
        qint64 type = 0;
        readVarint(data, &at, int(headerSize), &type);
        RawValue v;
        qint64 width = 0;
        if (type >= 1 && type <= 6) {
            width = intSizes[type];
        } else if (type == Format::SerialDouble) {
            width = 8;
        } else if (type >= Format::SerialFirstSized) {
            width = (type - Format::SerialFirstSized) / 2;
        }
        if (width > size - body) {
            return std::nullopt;
        }
        const uchar* p = data + body;
        if (type == Format::SerialNull) {
            v.kind = RawValue::Null;
        } else if (type == Format::SerialZero || type == Format::SerialOne) {
            v.kind = RawValue::Integer;
            v.integer = type - Format::SerialZero;
        } else if (type < Format::SerialDouble) {
            v.kind = RawValue::Integer;
            qint64 n = qint8(p[0]); // sign-extended from the first byte
            for (qint64 i = 1; i < width; ++i) {
                n = qint64(quint64(n) << 8 | p[i]);
            }
            v.integer = n;
        } else if (type == Format::SerialDouble) {
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i) {
                bits = (bits << 8) | p[i];
            }
            v.kind = RawValue::Real;
            std::memcpy(&v.real, &bits, sizeof bits);
        } else {
            v.kind = (type % 2 == 0) ? RawValue::Blob : RawValue::Text;
            v.bytes = QByteArrayView(p, width);
        }
        body += width;
        values.push_back(v);
    }
    if (body != size) {
        return std::nullopt;
    }
    return values;
}

int compareValues(const RawValue& a, const RawValue& b)
{
    const int ca = typeClass(a);
    const int cb = typeClass(b);
    if (ca != cb) {
        return ca < cb ? -1 : 1;
    }
    switch (ca) {
    case 1: {
        if (a.kind == RawValue::Integer && b.kind == RawValue::Integer) {
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        }
        const double x = a.kind == RawValue::Integer ? double(a.integer) : a.real;
        const double y = b.kind == RawValue::Integer ? double(b.integer) : b.real;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        const qsizetype n = std::min(a.bytes.size(), b.bytes.size());
        for (qsizetype i = 0; i < n; ++i) {
            const uchar x = folded(uchar(a.bytes[i]));
            const uchar y = folded(uchar(b.bytes[i]));
            if (x != y) {
                return x < y ? -1 : 1;
            }
        }
        return a.bytes.size() < b.bytes.size() ? -1 : (a.bytes.size() > b.bytes.size() ? 1 : 0);
    }
    case 3: {
        const int c = std::memcmp(a.bytes.constData(), b.bytes.constData(),
                                  size_t(std::min(a.bytes.size(), b.bytes.size())));
        if (c != 0) {
            return c < 0 ? -1 : 1;
        }
        return a.bytes.size() < b.bytes.size() ? -1 : (a.bytes.size() > b.bytes.size() ? 1 : 0);
    }
    default:
        return 0;
    }
}

int compareRecords(const Record& a, const Record& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (const int c = compareValues(a[i], b[i]); c != 0) {
            return c;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

PageFile::PageFile(const QString& path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() < Format::HeaderSize) {
        return;
    }
    m_size = m_file.size();
    m_data = m_file.map(0, m_size);
    if (!m_data || std::memcmp(m_data, Format::Magic, sizeof Format::Magic) != 0) {
        m_data = nullptr;
        return;
    }
    const int size = u16(m_data + Format::PageSizeAt);
    const int pageSize = size == 1 ? Format::MaxPageSize : size;
    const int usable = pageSize - m_data[Format::ReservedAt];
    if (pageSize < Format::MinPageSize || pageSize > Format::MaxPageSize || (pageSize & (pageSize - 1)) != 0
        || usable < Format::MinUsableSize) {
        return;
    }
    m_pageSize = pageSize;
    m_usable = usable;
    m_pages = quint32(m_size / pageSize);
}

const uchar* PageFile::page(quint32 number) const
{
    if (!valid() || number == 0 || number > m_pages) {
        return nullptr;
    }
    return m_data + qint64(number - 1) * m_pageSize;
}

std::optional<PageHeader> PageFile::header(quint32 number) const
{
    const uchar* p = page(number);
    if (!p) {
        return std::nullopt;
    }
    PageHeader h;
    h.at = number == 1 ? Format::HeaderSize : 0;
    h.type = p[h.at];
    if (h.type != Format::InteriorIndexPage && h.type != Format::InteriorTablePage
        && h.type != Format::LeafIndexPage && h.type != Format::LeafTablePage) {
        return std::nullopt;
    }
    if (h.pointersAt() > m_usable) {
        return std::nullopt;
    }
    h.firstFreeblock = u16(p + h.at + Format::FirstFreeblockAt);
    h.cells = u16(p + h.at + Format::CellCountAt);
    const int content = u16(p + h.at + Format::ContentStartAt);
    h.contentStart = content == 0 ? Format::MaxPageSize : content;
    h.fragmented = p[h.at + Format::FragmentedBytesAt];
    if (h.interior()) {
        h.rightChild = u32(p + h.at + Format::RightChildAt);
    }
    if (h.pointersEnd() > m_usable) {
        return std::nullopt;
    }
    return h;
}

std::vector<int> PageFile::cellOffsets(quint32 number, const PageHeader& header) const
{
    const uchar* p = page(number);
    std::vector<int> offsets;
    offsets.reserve(size_t(header.cells));
    for (int i = 0; i < header.cells; ++i) {
        const int offset = u16(p + header.pointersAt() + Format::CellPointerSize * i);
        offsets.push_back(offset >= header.pointersEnd() && offset < m_usable ? offset : 0);
    }
    return offsets;
}

const Cell& PageFile::cell(quint32 number, const PageHeader& header, int offset)
{
    const quint64 key = quint64(number) << 32 | quint32(offset);
    auto it = m_cells.find(key);
    if (it == m_cells.end()) {
        it = m_cells.emplace(key, readCell(number, header, offset)).first;
    }
    return it->second;
}

Cell PageFile::readCell(quint32 number, const PageHeader& header, int offset)
{
    Cell c;
    c.offset = offset;
    const uchar* p = page(number);
    int at = offset;
    if (header.interior()) {
        if (at + Format::ChildPointerSize > m_usable) {
            return c;
        }
        c.child = u32(p + at);
        at += Format::ChildPointerSize;
    }
    if (header.type == Format::InteriorTablePage) {
        if (!readVarint(p, &at, m_usable, &c.rowid)) {
            return c;
        }
        c.sizeOnPage = std::max(at - offset, Format::MinCellSize);
        return c;
    }
    qint64 size = 0;
    if (!readVarint(p, &at, m_usable, &size) || size < 0) {
        return c;
    }
    if (header.type == Format::LeafTablePage && !readVarint(p, &at, m_usable, &c.rowid)) {
        return c;
    }
    int onPage = 0;
    const std::optional<QByteArrayView> bytes = payload(p, at, size, header.table(), &onPage, &c.assembled);
    if (onPage == 0) {
        return c;
    }
    c.sizeOnPage = std::max(at - offset + onPage, Format::MinCellSize);
    if (bytes) {
        c.record = decodeRecord(*bytes, &m_memory);
    }
    return c;
}

std::optional<QByteArrayView> PageFile::payload(const uchar* p, int at, qint64 size, bool table,
                                                int* sizeOnPage, QByteArray* assembled)
{
    *sizeOnPage = 0;
    // No payload is larger than the file that holds it.
    if (size > m_size) {
        return std::nullopt;
    }
    const qint64 local = localSize(size, m_usable, table);
    const bool overflows = local < size;
    if (at + local + (overflows ? Format::OverflowHeaderSize : 0) > m_usable) {
        return std::nullopt;
    }
    *sizeOnPage = int(local) + (overflows ? Format::OverflowHeaderSize : 0);
    if (!overflows) {
        return QByteArrayView(p + at, local);
    }
    // The chain is followed to its end before its bytes are copied: a damaged size claims a chain
    // far longer than any the file holds.
    std::vector<quint32> chain;
    quint32 next = u32(p + at + local);
    for (qint64 left = size - local; left > 0; left -= m_usable - Format::OverflowHeaderSize) {
        // A page of another chain, or one this chain has passed already, is damage: each overflow
        // page is read once.
        const uchar* overflow = page(next);
        if (!overflow || !m_overflowUsed.insert(next).second) {
            return std::nullopt;
        }
        chain.push_back(next);
        next = u32(overflow);
    }
    assembled->reserve(size);
    assembled->append(reinterpret_cast<const char*>(p + at), local);
    for (const quint32 number : chain) {
        const qint64 take = std::min<qint64>(m_usable - Format::OverflowHeaderSize, size - assembled->size());
        assembled->append(reinterpret_cast<const char*>(page(number) + Format::OverflowHeaderSize), take);
    }
    return QByteArrayView(*assembled);
}

std::optional<std::vector<std::pair<int, int>>> PageFile::freeblocks(const uchar* p,
                                                                     const PageHeader& header) const
{
    std::vector<std::pair<int, int>> blocks;
    int at = header.firstFreeblock;
    int last = 0;
    while (at != 0) {
        // Free blocks are chained in rising order within the content area.
        if (at <= last || at < header.pointersEnd() || at + Format::FreeblockHeaderSize > m_usable) {
            return std::nullopt;
        }
        const int size = u16(p + at + 2);
        if (size < Format::FreeblockHeaderSize || at + size > m_usable) {
            return std::nullopt;
        }
        blocks.emplace_back(at, size);
        last = at + size - 1;
        at = u16(p + at);
    }
    return blocks;
}

std::vector<std::pair<int, int>> PageFile::unaccounted(quint32 number, const PageHeader& header,
                                                       std::vector<std::pair<int, int>> cells) const
{
    const uchar* p = page(number);
    const int start = std::max(header.pointersEnd(), std::min(header.contentStart, m_usable));
    const auto blocks = freeblocks(p, header);
    if (!blocks) {
        return { { start, m_usable - start } };
    }
    cells.insert(cells.end(), blocks->begin(), blocks->end());
    std::sort(cells.begin(), cells.end());
    // Bytes between what is used: gaps of under four bytes are the page's fragments.
    std::vector<std::pair<int, int>> gaps;
    int fragments = 0;
    int at = start;
    for (const auto& [offset, size] : cells) {
        if (offset >= at) {
            const int gap = offset - at;
            if (gap >= Format::MinCellSize) {
                gaps.emplace_back(at, gap);
            } else {
                fragments += gap;
            }
        }
        at = std::max(at, offset + size);
    }
    if (m_usable - at >= Format::MinCellSize) {
        gaps.emplace_back(at, m_usable - at);
    } else {
        fragments += std::max(0, m_usable - at);
    }
    if (fragments > header.fragmented) {
        return { { start, m_usable - start } }; // the page's count of fragments does not hold
    }
    return gaps;
}

std::vector<std::pair<int, int>> PageFile::freeSpace(quint32 number, const PageHeader& header)
{
    const auto blocks = freeblocks(page(number), header);
    if (!blocks) {
        return {};
    }
    const std::vector<int> offsets = cellOffsets(number, header);
    std::vector<std::pair<int, int>> free = *blocks;
    // A free block that takes part of a counted cell's bytes is damage: the chain is not to be trusted.
    for (const int offset : offsets) {
        const int end = offset == 0 ? 0 : offset + cell(number, header, offset).sizeOnPage;
        for (const auto& [at, size] : free) {
            const bool inside = offset >= at && end <= at + size;
            if (end > offset && offset < at + size && end > at && !inside) {
                return {};
            }
        }
    }
    // The bytes before the content start are free only where the start is where SQLite leaves it: at
    // the page's first cell, before every free block. A damaged start would hide the rows below it.
    const bool startSound = header.contentStart <= m_usable
        && (blocks->empty() || blocks->front().first >= header.contentStart)
        && std::find(offsets.begin(), offsets.end(), header.contentStart) != offsets.end();
    if (startSound && header.contentStart > header.pointersEnd()) {
        free.emplace_back(header.pointersEnd(), header.contentStart - header.pointersEnd());
    }
    return free;
}

std::vector<int> PageFile::hiddenCellOffsets(quint32 number, const PageHeader& header)
{
    // Where the free blocks cannot be read, a stale pointer might lead to a deleted row's bytes.
    if (!freeblocks(page(number), header)) {
        return {};
    }
    std::vector<std::pair<int, int>> cells;
    for (const int offset : cellOffsets(number, header)) {
        if (offset != 0) {
            const Cell& c = cell(number, header, offset);
            if (c.sizeOnPage > 0) {
                cells.emplace_back(offset, c.sizeOnPage);
            }
        }
    }
    const std::vector<std::pair<int, int>> gaps = unaccounted(number, header, std::move(cells));
    std::vector<int> hidden;
    if (gaps.empty()) {
        return hidden;
    }
    const uchar* p = page(number);
    const int end = std::min(header.contentStart, m_usable);
    for (int at = header.pointersEnd(); at + Format::CellPointerSize <= end; at += Format::CellPointerSize) {
        const int offset = u16(p + at);
        const bool inGap = std::any_of(gaps.begin(), gaps.end(), [offset](const std::pair<int, int>& gap) {
            return offset >= gap.first && offset < gap.first + gap.second;
        });
        if (inGap && offset >= header.pointersEnd() && offset < m_usable) {
            hidden.push_back(offset);
        }
    }
    return hidden;
}

} // namespace dbimpl::btree
