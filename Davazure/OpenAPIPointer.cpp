/*
 * Lays out and frees the shared texts of JSON Pointers. A text sits in the same allocation as its
 * Block header, and the blocks of one store are chained behind the first, whose count covers the
 * chain: one for the store and one for each live pointer. In the store, reserve() finds room, the
 * caller writes the characters there, and made() then claims the room and takes the count, so
 * nothing may reserve in between.
 */
#include <Davazure/OpenAPIPointer.h>

#include <charconv>
#include <cstring>
#include <new>
#include <ostream>

namespace Davazure {

namespace {

// Large enough that a read of thousands of places allocates a handful of blocks, small enough
// that a read of a few places wastes little.
constexpr std::size_t blockSize = 16 * 1024;

} // namespace

OpenAPIPointer::Block* OpenAPIPointer::newBlock(std::size_t capacity)
{
    return new (::operator new(sizeof(Block) + capacity)) Block;
}

void OpenAPIPointer::release(Block* block) noexcept
{
    // The acq_rel order makes the work of the other holders visible before the last one frees the
    // chain.
    if (block->count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    while (block) {
        Block* next = block->next;
        block->~Block();
        ::operator delete(block);
        block = next;
    }
}

OpenAPIPointer::OpenAPIPointer(std::string_view text)
{
    if (text.empty())
        return;
    m_block = newBlock(text.size());
    char* characters = OpenAPIPointer::characters(m_block);
    std::memcpy(characters, text.data(), text.size());
    m_data = characters;
    m_size = text.size();
}

std::ostream& operator<<(std::ostream& stream, const OpenAPIPointer& pointer)
{
    return stream << pointer.view();
}

OpenAPIPointerStore::~OpenAPIPointerStore()
{
    if (m_head)
        OpenAPIPointer::release(m_head);
}

char* OpenAPIPointerStore::reserve(std::size_t size)
{
    if (size <= m_left)
        return m_free;
    if (size > blockSize / 4) {
        // A long text gets a block of its own, kept in the chain without ending the current one.
        auto* own = OpenAPIPointer::newBlock(size);
        if (!m_head) {
            m_head = m_tail = own;
        } else {
            // Linked in right behind the head, so m_tail stays the last block; m_free and m_left
            // still describe the current one.
            own->next = m_head->next;
            m_head->next = own;
            if (m_tail == m_head)
                m_tail = own;
        }
        return OpenAPIPointer::characters(own);
    }
    auto* block = OpenAPIPointer::newBlock(blockSize);
    if (!m_head)
        m_head = block;
    else
        m_tail->next = block;
    m_tail = block;
    m_free = OpenAPIPointer::characters(block);
    m_left = blockSize;
    return m_free;
}

OpenAPIPointer OpenAPIPointerStore::made(const char* data, std::size_t size)
{
    // A text in a block of its own lies elsewhere and uses up nothing of the current block.
    if (data == m_free) {
        m_free += size;
        m_left -= size;
    }
    m_head->count.fetch_add(1, std::memory_order_relaxed);
    return OpenAPIPointer(m_head, data, size);
}

OpenAPIPointer OpenAPIPointerStore::text(std::string_view text)
{
    // Before the first block exists, reserve(0) would return null and made() would read a null
    // head.
    if (text.empty())
        return {};
    char* at = reserve(text.size());
    std::memcpy(at, text.data(), text.size());
    return made(at, text.size());
}

OpenAPIPointer OpenAPIPointerStore::child(std::string_view parent, std::string_view token)
{
    // The token is escaped as it is copied: "~" as "~0", "/" as "~1".
    std::size_t escapes = 0;
    for (char c : token)
        escapes += c == '~' || c == '/';
    // Parent "/paths" with token "/pets" needs 6 + 1 + 5 + 1 = 13 characters: "/paths/~1pets".
    const std::size_t size = parent.size() + 1 + token.size() + escapes;
    char* at = reserve(size);
    std::memcpy(at, parent.data(), parent.size());
    char* out = at + parent.size();
    *out++ = '/';
    if (escapes == 0) {
        std::memcpy(out, token.data(), token.size());
    } else {
        for (char c : token) {
            if (c == '~' || c == '/') {
                *out++ = '~';
                *out++ = c == '~' ? '0' : '1';
            } else {
                *out++ = c;
            }
        }
    }
    return made(at, size);
}

OpenAPIPointer OpenAPIPointerStore::child(std::string_view parent, std::size_t index)
{
    // A 64-bit index has at most 20 digits, so to_chars cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    return child(parent, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

} // namespace Davazure
