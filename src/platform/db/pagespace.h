#pragma once

// What the salvage makes of a damaged page's bytes: which cells it shows, which of its bytes its
// cells, free blocks and fragments account for, and where a cell its pointers lost may still lie.
// Internal to the database layer.

#include "platform/db/cellreader.h"

#include <vector>

namespace dbimpl {

// A cell a page shows; hidden when only a pointer past the page's count of cells leads to it.
struct PageCell
{
    const Cell* cell = nullptr;
    bool hidden = false;
};

// The cells of a page that a pointer gives, then those that pointers past the page's count give into
// bytes nothing else accounts for (hidden), each once and each read whole.
std::vector<PageCell> cellsOf(CellReader& cells, quint32 page, const btree::PageHeader& header);

// The stretches of the page's content area that the given cells, its free blocks and its counted
// fragments do not account for; a page whose free blocks or fragments cannot be read gives its whole
// content area. Where there are none, no row can hide.
std::vector<btree::Stretch> unaccounted(const btree::PageFile& file, quint32 page,
                                        const btree::PageHeader& header, std::vector<btree::Stretch> cells);

// The stretches the page itself says are free: its free blocks, and the bytes before its content
// start where that start is sound. None where its free blocks cannot be read or take part of a cell
// its pointers count.
std::vector<btree::Stretch> freeSpace(CellReader& cells, quint32 page, const btree::PageHeader& header);

} // namespace dbimpl
