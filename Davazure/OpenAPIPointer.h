#pragma once
#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace Davazure {

// The JSON Pointer text of a place, shared and never changed: a copy takes a count, not the
// characters. The texts a read makes for its model lie side by side in a few large blocks of
// that read (see OpenAPIPointerStore), which live while any of them is held; a text made on its
// own has a block of its own. Copies may be held and dropped on any thread.
class OpenAPIPointer {
public:
    OpenAPIPointer() = default;
    OpenAPIPointer(std::string_view text);
    OpenAPIPointer(const std::string& text) : OpenAPIPointer(std::string_view(text)) {}
    OpenAPIPointer(const char* text) : OpenAPIPointer(std::string_view(text)) {}
    OpenAPIPointer(const OpenAPIPointer& other) noexcept : m_block(other.m_block), m_data(other.m_data), m_size(other.m_size)
    {
        if (m_block)
            m_block->count.fetch_add(1, std::memory_order_relaxed);
    }
    OpenAPIPointer(OpenAPIPointer&& other) noexcept : m_block(other.m_block), m_data(other.m_data), m_size(other.m_size)
    {
        other.m_block = nullptr;
        other.m_data = "";
        other.m_size = 0;
    }
    OpenAPIPointer& operator=(const OpenAPIPointer& other) noexcept
    {
        OpenAPIPointer copy(other);
        swap(copy);
        return *this;
    }
    OpenAPIPointer& operator=(OpenAPIPointer&& other) noexcept
    {
        OpenAPIPointer taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~OpenAPIPointer()
    {
        if (m_block)
            release(m_block);
    }

    std::string_view view() const { return {m_data, m_size}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }

    void swap(OpenAPIPointer& other) noexcept
    {
        std::swap(m_block, other.m_block);
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
    }

    friend bool operator==(const OpenAPIPointer& a, const OpenAPIPointer& b) { return a.view() == b.view(); }
    friend bool operator==(const OpenAPIPointer& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const OpenAPIPointer& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const OpenAPIPointer& a, const char* b) { return a.view() == b; }
    friend std::string operator+(const OpenAPIPointer& a, std::string_view b)
    {
        std::string joined;
        joined.reserve(a.size() + b.size());
        joined.append(a.view()).append(b);
        return joined;
    }
    friend std::string operator+(const OpenAPIPointer& a, const std::string& b) { return a + std::string_view(b); }
    friend std::string operator+(const OpenAPIPointer& a, const char* b) { return a + std::string_view(b); }
    friend std::ostream& operator<<(std::ostream& stream, const OpenAPIPointer& pointer);

private:
    friend class OpenAPIPointerStore;
    // A block of texts; the first block of a store holds the count for the whole chain.
    struct Block {
        std::atomic<std::size_t> count{1};
        Block* next = nullptr;
    };
    static Block* newBlock(std::size_t capacity);
    static char* characters(Block* block) { return reinterpret_cast<char*>(block + 1); }
    static void release(Block* block) noexcept;

    OpenAPIPointer(Block* counted, const char* data, std::size_t size) : m_block(counted), m_data(data), m_size(size) {}

    Block* m_block = nullptr;   // null for the empty text
    const char* m_data = "";
    std::size_t m_size = 0;
};

// Makes the pointer texts of one read in large blocks: one allocation serves many places, and
// the model's teardown frees a few blocks instead of a text per place. One thread at a time.
class OpenAPIPointerStore {
public:
    OpenAPIPointerStore() = default;
    ~OpenAPIPointerStore();
    OpenAPIPointerStore(const OpenAPIPointerStore&) = delete;
    OpenAPIPointerStore& operator=(const OpenAPIPointerStore&) = delete;

    OpenAPIPointer text(std::string_view text);
    // The pointer extended by one token: parent + "/" + the token escaped.
    OpenAPIPointer child(std::string_view parent, std::string_view token);
    OpenAPIPointer child(std::string_view parent, std::size_t index);

private:
    char* reserve(std::size_t size);
    OpenAPIPointer made(const char* data, std::size_t size);

    OpenAPIPointer::Block* m_head = nullptr;
    OpenAPIPointer::Block* m_tail = nullptr;
    char* m_free = nullptr;
    std::size_t m_left = 0;
};

} // namespace Davazure
