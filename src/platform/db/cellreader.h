#pragma once

// The cells of a damaged file's pages as the salvage reads them: each cell read and decoded once
// however many pointers lead to it, and each overflow page taken by one chain only, so that no
// damage makes a page's bytes cost more than once. Internal to the database layer.

#include "platform/db/btreefile.h"

#include <memory_resource>
#include <unordered_map>
#include <unordered_set>

namespace dbimpl {

// One cell of a page, as far as it could be read.
struct Cell
{
    int offset = 0; // on its page
    int sizeOnPage = 0; // 0 when the cell could not be read
    quint32 child = 0; // interior pages
    qint64 rowid = 0; // table pages: the rowid, or an interior page's key
    std::optional<btree::Record> record; // leaf cells of tables, every cell of an index
    // A payload that went on over overflow pages, put together: the record's values lie in it. One that
    // fits its page is read where it lies.
    QByteArray assembled;
};

class CellReader
{
public:
    explicit CellReader(btree::PageFile& file)
        : m_file(file)
    {
    }
    CellReader(const CellReader&) = delete;
    CellReader& operator=(const CellReader&) = delete;

    btree::PageFile& file() const { return m_file; }
    // The cell at offset of the page, read and decoded once; its record stays where it is as long as
    // this reader does.
    const Cell& cell(quint32 page, const btree::PageHeader& header, int offset);

private:
    Cell read(quint32 page, const btree::PageHeader& header, int offset);
    // A payload that goes on over overflow pages, put together in *assembled; none when its chain
    // leaves the file or takes a page another chain, or this one, has taken.
    bool assemble(const btree::CellBytes& bytes, QByteArray* assembled);

    btree::PageFile& m_file;
    // What the cells read take: a file holds very many small ones, and all go together with the reader.
    std::pmr::monotonic_buffer_resource m_memory;
    // By page << 32 | offset; a cell stays where it is.
    std::pmr::unordered_map<quint64, Cell> m_cells { &m_memory };
    std::unordered_set<quint32> m_overflowUsed;
};

} // namespace dbimpl
