// Every Socket.IO reader on bytes from a server: the packet parser, the Engine.IO open packet,
// the argument renderer with binary attachments, the reason of a disconnect, and the JSON
// helpers. The first input byte chooses how many attachments the packet gets.
#include <TrevixKit/protocols/SocketIO.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace TrevixKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t attachmentCount = data[0] % 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    try {
        const auto packet = SocketIO::Packet::parse(text);
        (void)packet.encoded();
        std::vector<KelvorPlatform::Bytes> attachments;
        for (std::size_t i = 0; i < attachmentCount; ++i)
            attachments.emplace_back(data + 1, data + 1 + std::min(size - 1, i * 17));
        try {
            (void)SocketIO::Arguments::read(packet, attachments);
        } catch (const SocketIO::ProtocolError& error) {
            (void)error.description();
        }
        (void)SocketIO::reason(packet);
    } catch (const SocketIO::ProtocolError& error) {
        (void)error.description();
    }
    try {
        (void)SocketIO::EngineOpen::parse(text);
    } catch (const SocketIO::ProtocolError&) {
    }
    (void)SocketIO::compactJSON(text);
    (void)SocketIO::isJSONObject(text);
    return 0;
}
