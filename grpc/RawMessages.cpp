#include <grpc/RawMessages.h>

#include <grpcpp/support/slice.h>
#include <openssl/evp.h>

#include <vector>

namespace TrevixGRPC {

grpc::ByteBuffer RawSerializer::serialize(const KelvorPlatform::Bytes& bytes)
{
    grpc::Slice slice(bytes.data(), bytes.size());
    return grpc::ByteBuffer(&slice, 1);
}

KelvorPlatform::Bytes RawDeserializer::deserialize(const grpc::ByteBuffer& buffer)
{
    KelvorPlatform::Bytes bytes;
    bytes.reserve(buffer.Length());
    std::vector<grpc::Slice> slices;
    if (!buffer.Dump(&slices).ok())
        return bytes;
    for (const auto& slice : slices)
        bytes.insert(bytes.end(), slice.begin(), slice.end());
    return bytes;
}

std::string base64Text(std::string_view bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

} // namespace TrevixGRPC
