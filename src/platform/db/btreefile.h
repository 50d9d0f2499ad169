#pragma once

// A database file's pages decoded as SQLite lays them out, without SQLite: for the repair, which must
// read what a damaged file still holds. What to make of what a page holds is the salvage's. Internal
// to the database layer.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <utility>
#include <vector>

namespace dbimpl::btree {

// The numbers of the file format.
namespace Format {
inline constexpr int HeaderSize = 100; // the file header, at the start of page 1
inline constexpr char Magic[] = "SQLite format 3";
inline constexpr int PageSizeAt = 16; // 2 bytes; 1 stands for 65536
inline constexpr int ReservedAt = 20; // bytes unused at the end of each page
inline constexpr int EncodingAt = 56; // 4 bytes: 1 UTF-8, 2 and 3 UTF-16
inline constexpr int MinPageSize = 512;
inline constexpr int MaxPageSize = 65536;
inline constexpr int MinUsableSize = 480;

// A b-tree page's header, at the page's start (after the file header on page 1).
inline constexpr std::uint8_t InteriorIndexPage = 0x02;
inline constexpr std::uint8_t InteriorTablePage = 0x05;
inline constexpr std::uint8_t LeafIndexPage = 0x0A;
inline constexpr std::uint8_t LeafTablePage = 0x0D;
inline constexpr int FirstFreeblockAt = 1; // 2 bytes
inline constexpr int CellCountAt = 3; // 2 bytes
inline constexpr int ContentStartAt = 5; // 2 bytes; 0 stands for 65536
inline constexpr int FragmentedBytesAt = 7; // 1 byte
inline constexpr int RightChildAt = 8; // 4 bytes, interior pages only
inline constexpr int LeafHeaderSize = 8;
inline constexpr int InteriorHeaderSize = 12;
inline constexpr int CellPointerSize = 2;
inline constexpr int ChildPointerSize = 4;
inline constexpr int MinCellSize = 4; // a smaller cell still takes this much of its page
inline constexpr int FreeblockHeaderSize = 4;
inline constexpr int OverflowHeaderSize = 4; // the next page of the chain
inline constexpr int MaxVarintSize = 9;

// The payload a cell keeps on its page before the rest goes to overflow pages.
inline constexpr int TableMaxLocalReserve = 35; // usable - 35
inline constexpr int IndexMaxLocalFraction = 64; // (usable - 12) * 64 / 255 - 23
inline constexpr int MinLocalFraction = 32; // (usable - 12) * 32 / 255 - 23

// A record's serial types: 0 Null, 1 to 6 integers of 1, 2, 3, 4, 6 and 8 bytes, 7 a double, 8 and 9
// the integers 0 and 1, 10 and 11 reserved, from 12 on even a blob and odd a text.
inline constexpr std::int64_t SerialNull = 0;
inline constexpr std::int64_t SerialDouble = 7;
inline constexpr std::int64_t SerialZero = 8;
inline constexpr std::int64_t SerialOne = 9;
inline constexpr std::int64_t SerialFirstReserved = 10;
inline constexpr std::int64_t SerialFirstSized = 12;
} // namespace Format

// One value of a record as the file stores it. Texts are read as UTF-8, the only encoding the program
// writes, whatever the file's header claims. A text's or blob's bytes are not copied: they lie in what
// the record was decoded from (for a cell, in its PageFile) and are valid as long as that is.
struct RawValue
{
    enum Kind
    {
        Null,
        Integer,
        Real,
        Text,
        Blob
    } kind
        = Null;
    // One of the two, as kind says: a file's records are many, and each value is kept.
    union {
        qint64 integer = 0;
        double real;
    };
    QByteArrayView bytes;

    friend bool operator==(const RawValue& a, const RawValue& b);
};
using Record = std::pmr::vector<RawValue>;

// A varint at *at, not read past end; false when it runs past it.
bool readVarint(const uchar* data, int* at, int end, qint64* value);

// The values of a record, or none when its header and body do not agree or it uses a reserved type.
std::optional<Record> decodeRecord(QByteArrayView record,
                                   std::pmr::memory_resource* memory = std::pmr::get_default_resource());

// SQLite's order of two values, texts compared without regard to ASCII letter case as the program's
// columns are declared: Null, then numbers, then texts, then blobs.
int compareValues(const RawValue& a, const RawValue& b);
int compareRecords(const Record& a, const Record& b);

// A b-tree page's header, checked against its page.
struct PageHeader
{
    std::uint8_t type = 0;
    int at = 0; // where the header starts: 100 on page 1, else 0
    int cells = 0;
    int firstFreeblock = 0;
    int contentStart = 0;
    int fragmented = 0;
    quint32 rightChild = 0;

    bool interior() const { return type == Format::InteriorTablePage || type == Format::InteriorIndexPage; }
    bool table() const { return type == Format::InteriorTablePage || type == Format::LeafTablePage; }
    int pointersAt() const { return at + (interior() ? Format::InteriorHeaderSize : Format::LeafHeaderSize); }
    // Where the cell pointers end, which is where no cell may start before.
    int pointersEnd() const { return pointersAt() + Format::CellPointerSize * cells; }
};

// A stretch of a page's bytes: where it starts and how many bytes it takes.
using Stretch = std::pair<int, int>;

// One cell of a page as its own bytes give it. A payload that goes on over overflow pages has only
// its first part here: local, and the chain's first page.
struct CellBytes
{
    int sizeOnPage = 0; // 0 when the cell could not be read
    quint32 child = 0; // interior pages
    qint64 rowid = 0; // table pages: the rowid, or an interior page's key
    qint64 payloadSize = 0;
    QByteArrayView local; // the payload's bytes on the page
    quint32 firstOverflow = 0; // where the rest begins, when local is not all of it
};

// The pages of a database file, read from a private copy that nothing else writes, as the format lays
// them out. Nothing here decides what to trust: every number read from the file is only checked
// against the page it lies in before it is used.
class PageFile
{
public:
    explicit PageFile(const QString& path);
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    bool valid() const { return m_pageSize != 0; }
    int pageSize() const { return m_pageSize; }
    // What the header says each page holds before its reserved bytes: what a payload's split between
    // its page and overflow pages is worked out from. A cell may still lie in the reserved bytes where
    // the header's count of them is damaged, and SQLite reads it there.
    int usableSize() const { return m_usable; }
    quint32 pageCount() const { return m_pages; }

    // The bytes of a page; null for a page the file does not hold.
    const uchar* page(quint32 number) const;
    static quint32 u32(const uchar* p)
    {
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    }
    static int u16(const uchar* p) { return p[0] << 8 | p[1]; }

    // The b-tree header of a page, when it is one whose numbers fit the page.
    std::optional<PageHeader> header(quint32 number) const;
    // The offsets the page's cell pointers give, in order, wherever they point.
    std::vector<int> cellOffsets(quint32 number, const PageHeader& header) const;
    // The cell at offset of the page, as far as its bytes on the page go.
    CellBytes cellBytes(quint32 number, const PageHeader& header, int offset) const;
    // The bytes of an overflow page after its pointer to the next; null for a page the file does not
    // hold.
    const uchar* overflowContent(quint32 number, quint32* next) const;
    int overflowContentSize() const { return m_usable - Format::OverflowHeaderSize; }
    // The free blocks of a page by offset and size, in their order; none when their chain leaves the
    // page, goes back or takes part of the page's header.
    std::optional<std::vector<Stretch>> freeblocks(quint32 number, const PageHeader& header) const;

private:
    QFile m_file;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    int m_pageSize = 0;
    int m_usable = 0;
    quint32 m_pages = 0;
    QByteArray m_lastPage; // a last page the file holds only part of, filled up with zeros
};

} // namespace dbimpl::btree
