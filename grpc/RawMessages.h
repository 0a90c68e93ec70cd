#pragma once
// Messages pass through grpc++ as raw protobuf bytes: the system has no generated types.
#include <platform/Bytes.h>

#include <grpcpp/support/byte_buffer.h>

#include <string>
#include <string_view>

namespace TrevixGRPC {

struct RawSerializer {
    // The same bytes in grpc's container.
    static grpc::ByteBuffer serialize(const KelvorPlatform::Bytes& bytes);
};

struct RawDeserializer {
    // A copy of the container's bytes; empty for an empty container.
    static KelvorPlatform::Bytes deserialize(const grpc::ByteBuffer& buffer);
};

} // namespace TrevixGRPC
