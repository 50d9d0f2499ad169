/*
 * Reads a database file in SQLite's page format. PageFile maps the file read-only and hands out
 * pages by 1-based number. It also parses each b-tree page's header, cell pointers, cells and
 * free-block chain, and follows overflow pages. decodeRecord splits a cell's payload into raw
 * values, and compareValues and compareRecords order those values with ASCII letters folded. Each
 * reader checks offsets and sizes against its page or record and gives nullopt, nullptr or a
 * partly filled result when they don't fit. Decoded text and blobs are views into bytes they don't
 * own.
 */
#include "platform/db/btreefile.h"

#include <algorithm>
#include <cstring>

namespace dbimpl::btree {

namespace {

// Byte widths of the big-endian integer serial types 1 to 6, indexed by type; decodeRecord indexes
// it only with 1 to 6.
constexpr int intSizes[] = { 0, 1, 2, 3, 4, 6, 8 };

// Ranks a value's storage class for compareValues: null 0, integers and reals together 1 so they
// compare by number, text 2, blob 3. A kind outside the switch ranks with null.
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

// Lowercases ASCII A to Z only. Bytes of other letters compare unfolded, so "A" and "a" match but
// the UTF-8 bytes of "É" and "é" differ.
uchar folded(uchar c)
{
    return c >= 'A' && c <= 'Z' ? uchar(c - 'A' + 'a') : c;
}

// The bytes a cell keeps on its page of a payload of the given size, as the format works it out.
qint64 localSize(qint64 payload, int usable, bool table)
{
    // A payload no larger than maxLocal stays whole on the page. Table pages get a larger limit
    // than index pages, whose limit is a fraction of the usable space.
    const qint64 maxLocal = table ? usable - Format::TableMaxLocalReserve
                                  : qint64(usable - 12) * Format::IndexMaxLocalFraction / 255 - 23;
    if (payload <= maxLocal) {
        return payload;
    }
    const qint64 minLocal = qint64(usable - 12) * Format::MinLocalFraction / 255 - 23;
    // Otherwise the page keeps minLocal bytes plus the part of the payload that doesn't fill whole
    // overflow pages of usable - 4 bytes. For usable 4096 and a payload 5000 bytes over minLocal,
    // k = minLocal + 5000 % 4092 = minLocal + 908. k is kept only if it is within maxLocal;
    // otherwise just minLocal stays local.
    const qint64 k = minLocal + (payload - minLocal) % (usable - 4);
    return k <= maxLocal ? k : minLocal;
}

} // namespace

// Kinds must match, so integer 1 and real 1.0 differ here though compareValues ranks them equal.
// Reals compare by bit pattern, so 0.0 and -0.0 differ and a NaN equals an identical NaN. Text
// compares bytes exactly, with no case folding.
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

// Reads a big-endian varint at *at and advances *at past it, never reading at or beyond end. Each
// byte gives seven bits while its high bit is set, and the MaxVarintSize-th byte gives all eight.
// For example, bytes 0x81 0x00 give (1 << 7) | 0 = 128. Returns false, leaving *value untouched,
// when the bytes run out first.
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

// The header begins with its own length as a varint, then one serial type per value, and the
// bodies follow in the same order. Returns nullopt for a header length outside the record, a
// reserved type, a body past the end, or bytes left over. Text and blob values view record's
// bytes, so the Record is valid only while those bytes live. memory supplies the vector's storage.
std::optional<Record> decodeRecord(QByteArrayView record, std::pmr::memory_resource* memory)
{
    const auto* data = reinterpret_cast<const uchar*>(record.data());
    const int size = int(record.size());
    int at = 0;
    qint64 headerSize = 0;
    // The header length counts its own varint, so it can't be less than the bytes just read.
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
        // Unchecked because the first pass already read these same varints without failing.
        readVarint(data, &at, int(headerSize), &type);
        RawValue v;
        qint64 width = 0;
        if (type >= 1 && type <= 6) {
            width = intSizes[type];
        } else if (type == Format::SerialDouble) {
            width = 8;
        } else if (type >= Format::SerialFirstSized) {
            // Sized types carry their length in the type number: two types share each width and
            // are told apart by parity below, even for blob and odd for text.
            width = (type - Format::SerialFirstSized) / 2;
        }
        // Checked against the bytes remaining rather than as body + width, so the sum can't
        // overflow and no body runs past the record.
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
            // For width 2 and bytes 0xFF 0xFE, n starts at -1 and becomes (-1 << 8) | 0xFE = -2.
            qint64 n = qint8(p[0]); // sign-extended from the first byte
            for (qint64 i = 1; i < width; ++i) {
                n = qint64(quint64(n) << 8 | p[i]);
            }
            v.integer = n;
        } else if (type == Format::SerialDouble) {
            // The eight bytes are assembled big-endian into an integer before their bits are
            // copied, so the double comes out the same on either host byte order.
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
    // Every byte must belong to some value; trailing bytes mean the header and bodies disagree.
    if (body != size) {
        return std::nullopt;
    }
    return values;
}

// Orders two values by storage class first. Within a class, integers compare exactly, an integer
// and a real compare as doubles, text compares byte by byte with ASCII case folded, and blobs
// compare bytewise. On an equal prefix the shorter value sorts first, so "ab" < "ABC".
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
        // An integer beyond 2^53 can round when converted, so it may compare equal to a nearby
        // real.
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

// Returns the first nonzero column result. A record that matches all of a longer record's leading
// values sorts before it, so a key prefix sorts before every full key it starts.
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

// Maps the whole file read-only and reads the page size and reserved bytes from its header. A file
// that is too short, can't be mapped, lacks the magic or has bad geometry is left unusable by an
// early return. Page sizes must be powers of two in range: 4096 & 4095 == 0, but 4000 & 3999 != 0.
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
    // Rounds up: a 10000-byte file with 4096-byte pages has 3 pages. The last of them holds 1808
    // bytes and is padded with 2288 zeros below.
    m_pages = quint32((m_size + pageSize - 1) / pageSize);
    // A file cut short amid a page: SQLite reads what is left of it, and zeros for the rest.
    if (const qint64 part = m_size % pageSize; part != 0) {
        m_lastPage = QByteArray(reinterpret_cast<const char*>(m_data + m_size - part), part);
        m_lastPage.append(QByteArray(pageSize - part, '\0'));
    }
}

// Pages are numbered from 1, so 0 or a number past the end gives nullptr. A page cut short comes
// from the padded copy, so each returned pointer has a full page behind it.
const uchar* PageFile::page(quint32 number) const
{
    if (!valid() || number == 0 || number > m_pages) {
        return nullptr;
    }
    if (number == m_pages && !m_lastPage.isEmpty()) {
        return reinterpret_cast<const uchar*>(m_lastPage.constData());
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
    // Page 1 begins with the file header, so its b-tree header starts after HeaderSize bytes,
    // while cell offsets on it still count from the page start.
    h.at = number == 1 ? Format::HeaderSize : 0;
    h.type = p[h.at];
    if (h.type != Format::InteriorIndexPage && h.type != Format::InteriorTablePage
        && h.type != Format::LeafIndexPage && h.type != Format::LeafTablePage) {
        return std::nullopt;
    }
    if (h.pointersAt() > m_pageSize) {
        return std::nullopt;
    }
    h.firstFreeblock = u16(p + h.at + Format::FirstFreeblockAt);
    h.cells = u16(p + h.at + Format::CellCountAt);
    const int content = u16(p + h.at + Format::ContentStartAt);
    // A stored 0 stands for MaxPageSize.
    h.contentStart = content == 0 ? Format::MaxPageSize : content;
    h.fragmented = p[h.at + Format::FragmentedBytesAt];
    if (h.interior()) {
        h.rightChild = u32(p + h.at + Format::RightChildAt);
    }
    if (h.pointersEnd() > m_pageSize) {
        return std::nullopt;
    }
    return h;
}

// Reads the cell pointer array in stored order. header must come from header(number), so that the
// page exists. Each offset is bounded only when cellBytes reads that cell.
std::vector<int> PageFile::cellOffsets(quint32 number, const PageHeader& header) const
{
    const uchar* p = page(number);
    std::vector<int> offsets;
    offsets.reserve(size_t(header.cells));
    for (int i = 0; i < header.cells; ++i) {
        const int offset = u16(p + header.pointersAt() + Format::CellPointerSize * i);
        offsets.push_back(offset);
    }
    return offsets;
}

// Interior cells begin with a child page number, and interior table cells hold only that and a
// rowid. Other cells hold a payload size, a rowid on table leaves, the payload's local part and,
// if it overflows, the first overflow page number. On any bound failure the CellBytes comes back
// as filled so far. sizeOnPage is never below MinCellSize.
CellBytes PageFile::cellBytes(quint32 number, const PageHeader& header, int offset) const
{
    CellBytes c;
    const uchar* p = page(number);
    int at = offset;
    if (header.interior()) {
        if (at + Format::ChildPointerSize > m_pageSize) {
            return c;
        }
        c.child = u32(p + at);
        at += Format::ChildPointerSize;
    }
    if (header.type == Format::InteriorTablePage) {
        if (!readVarint(p, &at, m_pageSize, &c.rowid)) {
            return c;
        }
        c.sizeOnPage = std::max(at - offset, Format::MinCellSize);
        return c;
    }
    if (!readVarint(p, &at, m_pageSize, &c.payloadSize) || c.payloadSize < 0
        || (header.type == Format::LeafTablePage && !readVarint(p, &at, m_pageSize, &c.rowid))) {
        return c;
    }
    // No record is empty, and no payload is larger than the file that holds it.
    if (c.payloadSize == 0 || c.payloadSize > m_size) {
        return c;
    }
    const qint64 local = localSize(c.payloadSize, m_usable, header.table());
    const bool overflows = local < c.payloadSize;
    // The local bytes and the overflow page number must both fit within the page before they are
    // viewed.
    if (at + local + (overflows ? Format::OverflowHeaderSize : 0) > m_pageSize) {
        return c;
    }
    c.local = QByteArrayView(p + at, local);
    if (overflows) {
        c.firstOverflow = u32(p + at + local);
    }
    c.sizeOnPage = std::max(at - offset + int(local) + (overflows ? Format::OverflowHeaderSize : 0),
                            Format::MinCellSize);
    return c;
}

// Each overflow page starts with the number of the next page, which is written to *next, and its
// content follows that header. *next is untouched when the page doesn't exist.
const uchar* PageFile::overflowContent(quint32 number, quint32* next) const
{
    const uchar* p = page(number);
    if (!p) {
        return nullptr;
    }
    *next = u32(p);
    return p + Format::OverflowHeaderSize;
}

// Each free block holds the next block's offset at its start and its own size two bytes in.
// Requiring each block to start beyond the previous one's end also ends any loop in a damaged
// chain. Any broken rule gives nullopt; otherwise offset and size pairs come back in chain order.
std::optional<std::vector<Stretch>> PageFile::freeblocks(quint32 number, const PageHeader& header) const
{
    const uchar* p = page(number);
    std::vector<Stretch> blocks;
    int at = header.firstFreeblock;
    int last = 0;
    while (at != 0) {
        // Free blocks are chained in rising order within the content area.
        if (at <= last || at < header.pointersAt() || at + Format::FreeblockHeaderSize > m_pageSize) {
            return std::nullopt;
        }
        const int size = u16(p + at + 2);
        if (size < Format::FreeblockHeaderSize || at + size > m_pageSize) {
            return std::nullopt;
        }
        blocks.emplace_back(at, size);
        last = at + size - 1;
        at = u16(p + at);
    }
    return blocks;
}

} // namespace dbimpl::btree
