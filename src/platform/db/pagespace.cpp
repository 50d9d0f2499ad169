#include "platform/db/pagespace.h"

#include <algorithm>

namespace dbimpl {

namespace {

using btree::PageFile;
using btree::PageHeader;
using btree::Stretch;
namespace Format = btree::Format;

// Where the page's cell pointers end: where its count of cells says, unless its content start lies
// before that, when a damaged count claims the first cells' bytes as pointers.
int pointersEnd(const PageHeader& header)
{
    return header.contentStart > header.pointersAt() && header.contentStart < header.pointersEnd()
        ? header.contentStart
        : header.pointersEnd();
}

// The offsets the page's pointers give into its cell content area, in order; 0 for those that point
// elsewhere.
std::vector<int> cellOffsets(const PageFile& file, quint32 page, const PageHeader& header)
{
    std::vector<int> offsets = file.cellOffsets(page, header);
    const int end = pointersEnd(header);
    for (int& offset : offsets) {
        offset = offset >= end && offset < file.pageSize() ? offset : 0;
    }
    return offsets;
}

// The page's free blocks, where their chain can be read and keeps out of its pointers.
std::optional<std::vector<Stretch>> freeblocks(const PageFile& file, quint32 page, const PageHeader& header)
{
    auto blocks = file.freeblocks(page, header);
    if (blocks && !blocks->empty() && blocks->front().first < pointersEnd(header)) {
        return std::nullopt;
    }
    return blocks;
}

// Offsets that a pointer after the page's last cell pointer gives, into bytes that no counted cell
// (cells, where the page's pointers lead), free block or counted fragment accounts for: cells a
// damaged cell count hides.
std::vector<int> hiddenCellOffsets(const PageFile& file, quint32 page, const PageHeader& header,
                                   std::vector<Stretch> cells)
{
    // Where the free blocks cannot be read, a stale pointer might lead to a deleted row's bytes.
    if (!freeblocks(file, page, header)) {
        return {};
    }
    const std::vector<Stretch> gaps = unaccounted(file, page, header, std::move(cells));
    std::vector<int> hidden;
    if (gaps.empty()) {
        return hidden;
    }
    const uchar* p = file.page(page);
    const int pageEnd = file.pageSize();
    const int end = std::min(header.contentStart, pageEnd);
    for (int at = pointersEnd(header); at + Format::CellPointerSize <= end; at += Format::CellPointerSize) {
        const int offset = PageFile::u16(p + at);
        // The gaps lie apart, in the order of their bytes.
        const auto after = std::upper_bound(gaps.begin(), gaps.end(), offset,
                                            [](int o, const Stretch& gap) { return o < gap.first; });
        const bool inGap
            = after != gaps.begin() && offset < std::prev(after)->first + std::prev(after)->second;
        if (inGap && offset >= pointersEnd(header) && offset < pageEnd) {
            hidden.push_back(offset);
        }
    }
    return hidden;
}

} // namespace

std::vector<PageCell> cellsOf(CellReader& reader, quint32 page, const PageHeader& header)
{
    std::vector<PageCell> cells;
    cells.reserve(size_t(header.cells));
    std::vector<bool> seen(size_t(reader.file().pageSize()), false);
    const auto add = [&](int offset, bool hidden) {
        if (!seen[size_t(offset)]) {
            seen[size_t(offset)] = true;
            const Cell& c = reader.cell(page, header, offset);
            if (c.sizeOnPage > 0) {
                cells.push_back({ &c, hidden });
            }
        }
    };
    for (const int offset : cellOffsets(reader.file(), page, header)) {
        if (offset != 0) {
            add(offset, false);
        }
    }
    std::vector<Stretch> counted;
    counted.reserve(cells.size());
    for (const PageCell& c : cells) {
        counted.emplace_back(c.cell->offset, c.cell->sizeOnPage);
    }
    for (const int offset : hiddenCellOffsets(reader.file(), page, header, std::move(counted))) {
        add(offset, true);
    }
    return cells;
}

std::vector<Stretch> unaccounted(const PageFile& file, quint32 page, const PageHeader& header,
                                 std::vector<Stretch> cells)
{
    const int end = file.pageSize();
    const int start = std::max(pointersEnd(header), std::min(header.contentStart, end));
    const auto blocks = freeblocks(file, page, header);
    if (!blocks) {
        return { { start, end - start } };
    }
    cells.insert(cells.end(), blocks->begin(), blocks->end());
    // The bytes the header reserves are no cell's, unless a damaged count of them made cells that lie
    // there look reserved: those are counted with the cells.
    if (file.usableSize() < end) {
        cells.emplace_back(file.usableSize(), end - file.usableSize());
    }
    std::sort(cells.begin(), cells.end());
    // Bytes between what is used: gaps of under four bytes are the page's fragments.
    std::vector<Stretch> gaps;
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
    if (end - at >= Format::MinCellSize) {
        gaps.emplace_back(at, end - at);
    } else {
        fragments += std::max(0, end - at);
    }
    if (fragments > header.fragmented) {
        return { { start, end - start } }; // the page's count of fragments does not hold
    }
    return gaps;
}

std::vector<Stretch> freeSpace(CellReader& reader, quint32 page, const PageHeader& header)
{
    const PageFile& file = reader.file();
    const auto blocks = freeblocks(file, page, header);
    if (!blocks) {
        return {};
    }
    const std::vector<int> offsets = cellOffsets(file, page, header);
    std::vector<Stretch> free = *blocks;
    // A free block that takes part of a counted cell's bytes is damage: the chain is not to be trusted.
    // The blocks lie apart in the order of their bytes: a cell that meets two meets one in part.
    for (const int offset : offsets) {
        const int end = offset == 0 ? 0 : offset + reader.cell(page, header, offset).sizeOnPage;
        if (end <= offset) {
            continue;
        }
        const auto after = std::upper_bound(free.begin(), free.end(), offset,
                                            [](int o, const Stretch& block) { return o < block.first; });
        const bool meetsNext = after != free.end() && after->first < end;
        const bool inPart = after != free.begin()
            && std::prev(after)->first + std::prev(after)->second > offset
            && std::prev(after)->first + std::prev(after)->second < end;
        if (meetsNext || inPart) {
            return {};
        }
    }
    // The bytes before the content start are free only where the start is where SQLite leaves it: at
    // the page's first cell, before every free block. A damaged start would hide the rows below it.
    const bool startSound = header.contentStart <= file.pageSize()
        && (blocks->empty() || blocks->front().first >= header.contentStart)
        && std::find(offsets.begin(), offsets.end(), header.contentStart) != offsets.end();
    if (startSound && header.contentStart > pointersEnd(header)) {
        free.emplace_back(pointersEnd(header), header.contentStart - pointersEnd(header));
    }
    return free;
}

} // namespace dbimpl
