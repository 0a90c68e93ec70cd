#pragma once
#include <proto/ProtoSchema.h>

#include <TrevixKit/execution/HTTPHeader.h>
#include <platform/CancelToken.h>
#include <platform/Error.h>

#include <optional>
#include <string>
#include <vector>

namespace TrevixGRPC {

// Fetches a server's service description by gRPC server reflection: one bidirectional call
// of ServerReflectionInfo on version v1, then on v1alpha when the server does not know v1.
// Requests go out as soon as an answer makes them known. Blocking: call it through onWorker.
class GRPCReflection {
public:
    static constexpr int maxMessageBytes = 64 * 1024 * 1024;

    struct Loaded {
        TrevixProto::ProtoSchema schema;
        std::string version;                // "v1" or "v1alpha"
        std::vector<std::string> problems;  // one per error answer of the server
    };

    // The reason reflection gave no schema, as the user reads it.
    class Failure final : public KelvorPlatform::Error {
    public:
        explicit Failure(std::string reason) : m_reason(std::move(reason)) {}
        const std::string& reason() const { return m_reason; }
        std::string description() const override { return m_reason; }

    private:
        std::string m_reason;
    };

    // deadline: seconds per call, 0 or less for none. Throws Failure, the CancellationError of
    // `cancel`, or the channel's own ConnectionError (address, metadata) unchanged. A server that
    // names more files, or sends more bytes, than ReflectionCollector takes ends the load with a
    // Failure saying so. Each call is over, and grpc done with it, before load returns.
    static Loaded load(const std::string& address, const std::vector<TrevixKit::HTTPHeader>& headers, bool verifyTLS,
                       std::optional<std::string> serverName, std::optional<std::string> identity, double deadline,
                       const KelvorPlatform::CancelToken& cancel);
};

} // namespace TrevixGRPC
