/*
 * Copies message bytes into grpc's buffers for sending and joins received slices back into one
 * block.
 */
#include <grpc/RawMessages.h>

#include <grpcpp/support/slice.h>

#include <vector>

namespace TrevixGRPC {

grpc::ByteBuffer RawSerializer::serialize(const KelvorPlatform::Bytes& bytes)
{
    // The slice owns a copy, so the caller may free `bytes` before the write completes.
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

} // namespace TrevixGRPC
