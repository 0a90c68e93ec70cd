#pragma once
#include <TrevixKit/execution/HTTPHeader.h>
#include <platform/Bytes.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace grpc {
class Channel;
class ClientContext;
} // namespace grpc

namespace TrevixGRPC {

// Request metadata as grpc++ takes it: lower-case keys; "-bin" values are the raw bytes.
using GRPCMetadata = std::vector<std::pair<std::string, std::string>>;

// Where one call goes and how: the address typed by the user, the TLS choices of the
// connection and its message limit, read once. A plain value; the grpc++ channel it makes
// is fresh for every call, with a subchannel pool of its own, so each call owns its HTTP/2
// connection and a broken server never poisons the next call.
struct GRPCChannel {
    std::string host;   // a DNS name, an IPv4 address, or an IPv6 address without brackets
    int port = 0;
    bool secure = false;
    bool verifyTLS = true;
    std::optional<std::string> serverName;   // trimmed, never empty
    std::optional<std::string> identity;     // keyring reference of the client identity
    long long maxMessageBytes = 4 * 1024 * 1024;

    // Schemes grpc, grpcs, http and https in any letter case; the scheme's port (443 or 80)
    // unless one is given; path, query and fragment ignored. Throws ConnectionError
    // invalidURL or wrongScheme.
    static GRPCChannel make(std::string_view address, bool verifyTLS, std::optional<std::string> serverName,
                            std::optional<std::string> identity, long long maxMessageBytes);

    // "host:port", "[::1]:50051" for IPv6.
    std::string target() const;
    // The byte limit as grpc takes it (an int).
    int messageLimit() const;

    // The grpc++ channel for one call. Blocking: reads the system's trust roots and the
    // client identity from the keyring (ConnectionError when the identity is gone). Any thread.
    std::shared_ptr<grpc::Channel> makeTransport() const;
    // The deadline (seconds; 0 or less: none) truncated to whole milliseconds.
    static void applyCallOptions(grpc::ClientContext& context, double deadline);
    static void addMetadata(grpc::ClientContext& context, const GRPCMetadata& metadata);

    // Header rows as request metadata: names lower-cased, "-bin" values decoded from Base64,
    // order and duplicates kept. Refuses (ConnectionError::invalidMessage naming the key) what
    // grpc++ cannot send: a key outside [0-9a-z_.-] and a text value outside printable ASCII.
    static GRPCMetadata metadata(const std::vector<TrevixKit::HTTPHeader>& headers);
    // Lenient Base64: the URL-safe alphabet, white space and missing padding accepted.
    static std::optional<KelvorPlatform::Bytes> base64Data(std::string_view text);

    bool operator==(const GRPCChannel&) const = default;
};

} // namespace TrevixGRPC
