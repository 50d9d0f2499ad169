/*
 * Recycles row buffers: take hands out a kept buffer near the asked size or else fresh bytes, and
 * a Buffer that is destroyed or overwritten gives its bytes back through keep. A registry of every
 * live memory, under its own mutex, lets releaseAll empty them all, while each memory's own mutex
 * guards what it keeps.
 */
#include "platform/db/rowmemory.h"

#include <set>

namespace dbimpl {

// Every row memory of the process, for the engine to empty when it idles. Each memory holds it, so
// that it outlives the last of them, also one that goes after the end of main().
struct RowMemory::Registry
{
    std::mutex mutex;
    std::set<RowMemory*> all;

    static const std::shared_ptr<Registry>& instance()
    {
        static const std::shared_ptr<Registry> registry = std::make_shared<Registry>();
        return registry;
    }
};

RowMemory::RowMemory()
    : m_registry(Registry::instance())
{
    const std::lock_guard lock(m_registry->mutex);
    m_registry->all.insert(this);
}

RowMemory::~RowMemory()
{
    const std::lock_guard lock(m_registry->mutex);
    m_registry->all.erase(this);
}

void RowMemory::releaseAll()
{
    Registry& registry = *Registry::instance();
    const std::lock_guard lock(registry.mutex);
    for (RowMemory* memory : registry.all) {
        // A memory's destructor waits on the registry's mutex to leave the set, so each memory
        // swept is still whole while its own release runs.
        memory->release();
    }
}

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
        // This is the smallest kept buffer of at least the bytes asked; when it is more than twice
        // as large, every larger one is too. Asking 1000 bytes takes a kept 1800 (900 <= 1000) but
        // not a 2100 (1050 > 1000).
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
        // The kept buffers are freed when kept leaves scope, after the lock is dropped, so take
        // and keep on other threads do not wait on the frees.
        kept.swap(m_kept);
        m_keptBytes = 0;
    }
}

void RowMemory::close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    release();
}

void RowMemory::keep(std::unique_ptr<char[]> data, size_t size)
{
    const std::lock_guard lock(m_mutex);
    // Data refused here is freed as the parameter goes out of scope.
    if (!m_closed && m_keptBytes + size <= MaxKeptBytes) {
        m_kept.emplace(size, std::move(data));
        m_keptBytes += size;
    }
}

} // namespace dbimpl
