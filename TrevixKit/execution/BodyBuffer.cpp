#include <TrevixKit/execution/BodyBuffer.h>

#include <algorithm>

namespace TrevixKit {

namespace {
constexpr std::size_t firstBlockBytes = std::size_t(64) << 10;
}

void BodyBuffer::reserved(std::ptrdiff_t change)
{
    m_reserved += change;
    m_peak = std::max(m_peak, m_reserved);
}

bool BodyBuffer::expect(std::size_t length)
{
    if (length > m_limit)
        return false;
    if (m_size == 0 && length > 0) {
        clear();
        m_blocks.emplace_back().reserve(length);
        reserved(static_cast<std::ptrdiff_t>(m_blocks.back().capacity()));
    }
    return true;
}

bool BodyBuffer::append(const std::uint8_t* data, std::size_t size)
{
    if (size > m_limit - m_size)
        return false;
    while (size > 0) {
        if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
            // Each new block doubles what is held, up to the largest block, and never reaches
            // past the limit.
            const auto wanted = std::clamp(m_size, firstBlockBytes, maximumBlockBytes);
            auto& block = m_blocks.emplace_back();
            block.reserve(std::max<std::size_t>(1, std::min(wanted, m_limit - m_size)));
            reserved(static_cast<std::ptrdiff_t>(block.capacity()));
        }
        auto& block = m_blocks.back();
        const auto piece = std::min(size, block.capacity() - block.size());
        block.insert(block.end(), data, data + piece);
        data += piece;
        size -= piece;
        m_size += piece;
    }
    return true;
}

std::vector<std::uint8_t> BodyBuffer::take()
{
    std::vector<std::uint8_t> whole;
    if (m_blocks.size() == 1) {
        whole = std::move(m_blocks.front());
    } else if (!m_blocks.empty()) {
        // The joined block's pages are taken only as they are written (a large block is mapped
        // on demand), and each block is given back as soon as it is copied.
        whole.reserve(m_size);
        for (auto& block : m_blocks) {
            whole.insert(whole.end(), block.begin(), block.end());
            reserved(static_cast<std::ptrdiff_t>(block.size()));
            const auto freed = block.capacity();
            std::vector<std::uint8_t>().swap(block);
            reserved(-static_cast<std::ptrdiff_t>(freed));
        }
    }
    m_blocks.clear();
    m_size = 0;
    m_reserved = 0;
    return whole;
}

void BodyBuffer::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_size = 0;
    m_reserved = 0;
}

} // namespace TrevixKit
