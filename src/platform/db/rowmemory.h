#pragma once

// Memory for loaded rows, kept from one load to the next. Internal to the database layer.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace dbimpl {

// A connection's spare row memory. Memory fresh from the system costs a page fault for each of its
// pages on first touch, which for a large load cost as much as reading the rows; a load takes back
// what earlier loads handed in instead. Keeps at most MaxKeptBytes; what comes back beyond that is
// freed. What it keeps goes back to the system when the engine idles and when its connection
// closes.
class RowMemory
{
public:
    static constexpr size_t MaxKeptBytes = size_t(32) * 1024 * 1024;

    RowMemory();
    ~RowMemory();
    RowMemory(const RowMemory&) = delete;
    RowMemory& operator=(const RowMemory&) = delete;

    // Some bytes, handed back to their memory when destroyed.
    class Buffer
    {
    public:
        Buffer() = default;
        ~Buffer();
        Buffer(Buffer&&) noexcept = default;
        Buffer& operator=(Buffer&& other) noexcept;
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;

        char* data() const { return m_data.get(); }
        size_t size() const { return m_size; }

    private:
        friend class RowMemory;
        void release();
        std::shared_ptr<RowMemory> m_owner;
        std::unique_ptr<char[]> m_data;
        size_t m_size = 0;
    };

    // At least the bytes asked for, suitably aligned for any value, uninitialised. A kept buffer is
    // taken when it is no more than twice as large; without a memory, the bytes are fresh.
    static Buffer take(const std::shared_ptr<RowMemory>& memory, size_t bytes);

    size_t keptBytes() const;
    // Frees what is kept.
    void release();
    // Frees what is kept, and from now on what comes back: its connection has closed.
    void close();
    // Frees what every memory of the process keeps.
    static void releaseAll();

private:
    struct Registry;
    void keep(std::unique_ptr<char[]> data, size_t size);

    std::shared_ptr<Registry> m_registry;

    mutable std::mutex m_mutex;
    std::multimap<size_t, std::unique_ptr<char[]>> m_kept;
    size_t m_keptBytes = 0;
    bool m_closed = false;
};

} // namespace dbimpl
