#include "platform/db/rowmemory.h"

namespace dbimpl {

RowMemory::Buffer::~Buffer()
{
    release();
}

RowMemory::Buffer& RowMemory::Buffer::operator=(Buffer&& other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::move(other.m_owner);
        m_data = std::move(other.m_data);
        m_size = other.m_size;
        other.m_size = 0;
    }
    return *this;
}

void RowMemory::Buffer::release()
{
    if (m_owner && m_data) {
        m_owner->keep(std::move(m_data), m_size);
    }
    m_owner.reset();
    m_data.reset();
    m_size = 0;
}

RowMemory::Buffer RowMemory::take(const std::shared_ptr<RowMemory>& memory, size_t bytes)
{
    Buffer buffer;
    buffer.m_owner = memory;
    if (memory) {
        const std::lock_guard lock(memory->m_mutex);
        const auto found = memory->m_kept.lower_bound(bytes);
        if (found != memory->m_kept.end() && found->first / 2 <= bytes) {
            buffer.m_size = found->first;
            buffer.m_data = std::move(found->second);
            memory->m_keptBytes -= found->first;
            memory->m_kept.erase(found);
            return buffer;
        }
    }
    buffer.m_data = std::make_unique_for_overwrite<char[]>(bytes);
    buffer.m_size = bytes;
    return buffer;
}

size_t RowMemory::keptBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_keptBytes;
}

void RowMemory::release()
{
    std::multimap<size_t, std::unique_ptr<char[]>> kept;
    {
        const std::lock_guard lock(m_mutex);
        kept.swap(m_kept);
        m_keptBytes = 0;
    }
}

void RowMemory::keep(std::unique_ptr<char[]> data, size_t size)
{
    const std::lock_guard lock(m_mutex);
    if (m_keptBytes + size <= MaxKeptBytes) {
        m_kept.emplace(size, std::move(data));
        m_keptBytes += size;
    }
}

} // namespace dbimpl
