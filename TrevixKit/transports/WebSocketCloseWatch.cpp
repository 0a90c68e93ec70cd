/*
 * Follows a server's WebSocket bytes to find the code of the first close frame. All progress is
 * kept in members, so input may be cut anywhere, even inside a header. It passes the HTTP head,
 * then alternates between frame headers and payloads, and ignores everything after a close frame.
 */
#include <TrevixKit/transports/WebSocketCloseWatch.h>

#include <algorithm>

namespace TrevixKit {

void WebSocketCloseScanner::feed(const std::uint8_t* data, std::size_t size)
{
    static constexpr char headEnd[] = "\r\n\r\n";
    while (size > 0 && !m_closeSeen) {
        if (m_inHead) {
            const char c = static_cast<char>(*data++);
            --size;
            // After a mismatch, a '\r' may itself begin the ending, so it counts as 1.
            m_headMatched = c == headEnd[m_headMatched] ? m_headMatched + 1 : (c == '\r' ? 1 : 0);
            m_inHead = m_headMatched < 4;
            continue;
        }
        if (m_remaining > 0) {
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(m_remaining, size));
            // The two code bytes may arrive in separate calls.
            if (m_inClose && m_closeStart.size() < 2)
                m_closeStart.append(reinterpret_cast<const char*>(data), std::min<std::size_t>(take, 2 - m_closeStart.size()));
            data += take;
            size -= take;
            m_remaining -= take;
            if (m_remaining == 0)
                endOfFrame();
            continue;
        }
        // A frame header: 2 bytes, then 0, 2 or 8 bytes of length and 4 of mask when set.
        m_header[m_headerSize++] = *data++;
        --size;
        if (m_headerSize == 2) {
            const auto shortLength = m_header[1] & 0x7F;
            // Example: a length field of 126 without a mask needs 2 + 2 = 4 bytes.
            m_headerNeeded = 2 + (shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0) + ((m_header[1] & 0x80) ? 4 : 0);
        }
        if (m_headerSize < m_headerNeeded)
            continue;
        std::uint64_t length = m_header[1] & 0x7F;
        if (length == 126)
            length = (std::uint64_t(m_header[2]) << 8) | m_header[3];
        else if (length == 127) {
            length = 0;
            for (int i = 2; i < 10; ++i)
                length = (length << 8) | m_header[i];
        }
        m_inClose = (m_header[0] & 0x0F) == 0x8;
        m_closeStart.clear();
        m_remaining = length;
        m_headerSize = 0;
        m_headerNeeded = 2;
        if (m_remaining == 0)
            endOfFrame();
    }
}

void WebSocketCloseScanner::endOfFrame()
{
    if (!m_inClose)
        return;
    m_closeSeen = true;
    // Big-endian: 0x03 0xE8 gives 1000. A shorter payload leaves no code.
    if (m_closeStart.size() == 2)
        m_closeCode = (static_cast<std::uint8_t>(m_closeStart[0]) << 8) | static_cast<std::uint8_t>(m_closeStart[1]);
}

} // namespace TrevixKit
