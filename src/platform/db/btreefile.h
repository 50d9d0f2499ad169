#pragma once

// A database file's pages read as SQLite lays them out, without SQLite and without trusting them:
// for the repair, which must read what a damaged file still holds. Every number read from the file is
// checked against the page it lies in before it is used. Internal to the database layer.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <unordered_set>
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

// One cell of a page, as far as it could be read.
struct Cell
{
    int offset = 0; // on its page
    int sizeOnPage = 0; // 0 when the cell could not be read
    quint32 child = 0; // interior pages
    qint64 rowid = 0; // table pages: the rowid, or an interior page's key
    std::optional<Record> record; // leaf cells of tables, every cell of an index
    // A payload that went on over overflow pages, put together: the record's values lie in it. One that
    // fits its page is read where it lies.
    QByteArray assembled;
};

// The pages of a database file, read from a private copy that nothing else writes. Each page and each
// overflow chain is read at most once: the cells read are kept by page and offset, also those that
// could not be read, so that however many pointers lead to a cell its cost is paid once.
class PageFile
{
public:
    explicit PageFile(const QString& path);
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    bool valid() const { return m_pageSize != 0; }
    int usableSize() const { return m_usable; }
    quint32 pageCount() const { return m_pages; }

    // The usable bytes of a page; null for a page the file does not hold.
    const uchar* page(quint32 number) const;
    static quint32 u32(const uchar* p)
    {
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    }
    static int u16(const uchar* p) { return p[0] << 8 | p[1]; }

    // The b-tree header of a page, when it is one whose numbers fit the page.
    std::optional<PageHeader> header(quint32 number) const;
    // The cell at offset of the page, read and decoded once.
    const Cell& cell(quint32 number, const PageHeader& header, int offset);
    // The offsets the page's cell pointers give, in order; those that point outside the cell
    // content area are given as 0.
    std::vector<int> cellOffsets(quint32 number, const PageHeader& header) const;
    // Offsets that a pointer after the page's last cell pointer gives, into bytes that no cell, free
    // block or counted fragment accounts for: cells a damaged cell count hides.
    std::vector<int> hiddenCellOffsets(quint32 number, const PageHeader& header);
    // The stretches (offset, size) of the page's content area that the given cells (offset, size),
    // its free blocks and its counted fragments do not account for; a page whose free blocks or
    // fragments cannot be read gives its whole content area. Where there are none, no row can hide.
    std::vector<std::pair<int, int>> unaccounted(quint32 number, const PageHeader& header,
                                                 std::vector<std::pair<int, int>> cells) const;
    // The stretches (offset, size) the page itself says are free: its free blocks, and the bytes
    // before its content start where that start is sound. None where its free blocks cannot be read or
    // take part of a cell its pointers count.
    std::vector<std::pair<int, int>> freeSpace(quint32 number, const PageHeader& header);

private:
    Cell readCell(quint32 number, const PageHeader& header, int offset);
    // The payload at at of the page: a view of the page, or of *assembled where it overflows.
    std::optional<QByteArrayView> payload(const uchar* page, int at, qint64 size, bool table, int* sizeOnPage,
                                          QByteArray* assembled);
    // The free blocks of a page by offset and size; none when their chain is damaged.
    std::optional<std::vector<std::pair<int, int>>> freeblocks(const uchar* page,
                                                               const PageHeader& header) const;

    QFile m_file;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    int m_pageSize = 0;
    int m_usable = 0;
    quint32 m_pages = 0;
    // What the cells read take: a file holds very many small ones, and all go together with the file.
    std::pmr::monotonic_buffer_resource m_memory;
    // By page << 32 | offset; a cell stays where it is.
    std::pmr::unordered_map<quint64, Cell> m_cells { &m_memory };
    std::unordered_set<quint32> m_overflowUsed; // overflow pages a chain has taken
};

} // namespace dbimpl::btree
