#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TrevixKit {

// A response body while it arrives, up to a limit. It is held in blocks, so that growing never
// copies what came already (a copy needs the old and the new block at once: near the limit,
// more than the limit again), and joined into one block at the end, each block freed once
// copied. So the body never needs much more memory than its own size. One transfer's thread.
class BodyBuffer {
public:
    // The largest block made for a body of unknown length.
    static constexpr std::size_t maximumBlockBytes = std::size_t(16) << 20;

    explicit BodyBuffer(std::size_t limit) : m_limit(limit) {}

    // The announced length of a body not yet begun: held in one block of that size. False,
    // and nothing reserved, past the limit.
    bool expect(std::size_t length);
    // False, keeping what came before, when the body would pass the limit.
    bool append(const std::uint8_t* data, std::size_t size);
    std::size_t size() const { return m_size; }
    // The whole body in one block; the buffer is empty after.
    std::vector<std::uint8_t> take();
    // Frees everything.
    void clear();

    // Bytes held, room not yet used included: now, and at most since it was made.
    std::size_t reservedBytes() const { return m_reserved; }
    std::size_t peakReservedBytes() const { return m_peak; }

private:
    void reserved(std::ptrdiff_t change);

    std::size_t m_limit;
    std::vector<std::vector<std::uint8_t>> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_reserved = 0;
    std::size_t m_peak = 0;
};

} // namespace TrevixKit
