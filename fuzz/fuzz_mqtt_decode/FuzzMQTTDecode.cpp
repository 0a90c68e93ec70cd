// Feeds arbitrary broker bytes through the frame splitter and the decoder of both dialects.
#include <TrevixKit/transports/MQTTPacket.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace TrevixKit;
    for (auto version : {MQTT::Version::v5, MQTT::Version::v311}) {
        MQTTFrames frames;
        // Arrive in two chunks so partial headers are exercised too.
        const std::size_t half = size / 2;
        frames.append(data, half);
        try {
            for (int round = 0; round < 2; ++round) {
                while (auto packet = frames.next()) {
                    try {
                        MQTTPacket::decode(*packet, version);
                    } catch (const MQTTProtocolError&) {
                    }
                }
                if (round == 0)
                    frames.append(data + half, size - half);
            }
        } catch (const MQTTProtocolError&) {
        }
    }
    return 0;
}
