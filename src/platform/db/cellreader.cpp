#include "platform/db/cellreader.h"

namespace dbimpl {

const Cell& CellReader::cell(quint32 page, const btree::PageHeader& header, int offset)
{
    const quint64 key = quint64(page) << 32 | quint32(offset);
    auto it = m_cells.find(key);
    if (it == m_cells.end()) {
        it = m_cells.emplace(key, read(page, header, offset)).first;
    }
    return it->second;
}

Cell CellReader::read(quint32 page, const btree::PageHeader& header, int offset)
{
    const btree::CellBytes bytes = m_file.cellBytes(page, header, offset);
    Cell c;
    c.offset = offset;
    c.sizeOnPage = bytes.sizeOnPage;
    c.child = bytes.child;
    c.rowid = bytes.rowid;
    if (bytes.sizeOnPage == 0 || header.type == btree::Format::InteriorTablePage) {
        return c;
    }
    if (bytes.local.size() == bytes.payloadSize) {
        c.record = btree::decodeRecord(bytes.local, &m_memory);
    } else if (assemble(bytes, &c.assembled)) {
        c.record = btree::decodeRecord(QByteArrayView(c.assembled), &m_memory);
    }
    return c;
}

bool CellReader::assemble(const btree::CellBytes& bytes, QByteArray* assembled)
{
    // The chain is followed to its end before its bytes are copied: a damaged size claims a chain
    // far longer than any the file holds.
    const qint64 step = m_file.overflowContentSize();
    std::vector<const uchar*> chain;
    quint32 next = bytes.firstOverflow;
    for (qint64 left = bytes.payloadSize - bytes.local.size(); left > 0; left -= step) {
        // A page of another chain, or one this chain has passed already, is damage: each overflow
        // page is read once.
        const quint32 number = next;
        const uchar* content = m_file.overflowContent(number, &next);
        if (!content || !m_overflowUsed.insert(number).second) {
            return false;
        }
        chain.push_back(content);
    }
    assembled->reserve(bytes.payloadSize);
    assembled->append(bytes.local);
    for (const uchar* content : chain) {
        const qint64 take = std::min<qint64>(step, bytes.payloadSize - assembled->size());
        assembled->append(reinterpret_cast<const char*>(content), take);
    }
    return true;
}

} // namespace dbimpl
