// Decodes arbitrary bytes as protobuf messages of a real schema, and as descriptor sets.
// Malformed input must end in ProtoWireError/ProtoCodecError, never a crash or an out-of-bounds read.
// First byte: the mode (even: a message; odd: a descriptor set); second byte: the message type.
#include <proto/ProtoCodec.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace TrevixProto;

namespace {

const ProtoSchema& schema()
{
    static const ProtoSchema instance = [] {
        std::ifstream in(KT_FUZZ_PROTO_SET, std::ios::binary);
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (data.empty())
            std::abort();   // the build writes this file; without it the fuzzer tests nothing
        return ProtoSchema::fromDescriptorSet(data);
    }();
    return instance;
}

constexpr const char* kTypes[] = {
    "lab.v1.Scalars", "lab.v1.Repeats", "lab.v1.Maps",          "lab.v1.Choice",
    "lab.v1.Outer",   "lab.v1.WellKnown", "lab.v1.Node",        "legacy.Record",
    "google.protobuf.Struct", "google.protobuf.Any", "google.protobuf.Value", "lab.v1.Sample",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const ByteSlice input(data + 2, size - 2);
    if (data[0] & 1) {
        try {
            const ProtoSchema built = ProtoSchema::fromDescriptorSet(input);
            for (const auto& [name, type] : built.messages)
                ProtoCodec(built).templateFor(name);
        } catch (const ProtoWireError&) {
        }
        return 0;
    }
    const char* type = kTypes[data[1] % std::size(kTypes)];
    const ProtoCodec codec(schema());
    try {
        const ProtoJSON json = codec.decode(input, type);
        const std::string text = json.compactText();
        // What we print must read back as JSON; re-encoding may fail only with a codec error.
        ProtoJSON::parse(text, 1000);
        try {
            codec.encode(json, type);
        } catch (const ProtoCodecError&) {
        }
    } catch (const ProtoWireError&) {
    } catch (const ProtoCodecError&) {
    }
    return 0;
}
