#include <grpc/GRPCChannel.h>

#include <grpc/GRPCIdentities.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/model/URLParts.h>
#include <platform/Base64.h>
#include <platform/Files.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <grpc/grpc.h>
#include <grpcpp/client_context.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/tls_credentials_options.h>
#include <grpcpp/support/channel_arguments.h>

#include <arpa/inet.h>
#include <openssl/x509.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

namespace TrevixGRPC {

using KelvorPlatform::tr;
using TrevixKit::ConnectionError;

namespace {

std::string replacing(std::string text, std::string_view value)
{
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

bool isLegalKey(std::string_view key)
{
    if (key.empty())
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    });
}

bool isPrintableASCII(std::string_view value)
{
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The trust roots of the system as OpenSSL finds them (SSL_CERT_FILE, else its default
// bundle), read once per path. Empty when unreadable: grpc then uses its own default.
std::string systemRoots()
{
    const char* fromEnvironment = std::getenv(X509_get_default_cert_file_env());
    const std::string path = fromEnvironment && *fromEnvironment ? fromEnvironment : X509_get_default_cert_file();
    static std::mutex mutex;
    static std::map<std::string, std::string> cache;
    std::lock_guard lock(mutex);
    if (auto found = cache.find(path); found != cache.end())
        return found->second;
    std::string roots;
    try {
        roots = KelvorPlatform::readFile(path, 32 * 1024 * 1024);
    } catch (const KelvorPlatform::Error&) {
    }
    cache.emplace(path, roots);
    return roots;
}

} // namespace

GRPCChannel GRPCChannel::make(std::string_view address, bool verifyTLS, std::optional<std::string> serverName,
                              std::optional<std::string> identity, long long maxMessageBytes)
{
    const TrevixKit::URLParts parts(address);
    std::string_view host = parts.host;
    if (const auto at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);   // user information is no part of the host
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::optional<std::string> decodedHost = KelvorPlatform::percentDecoded(host);
    if (!parts.scheme || !decodedHost || decodedHost->empty())
        throw ConnectionError::invalidURL(std::string(address));

    const std::string scheme = KelvorPlatform::asciiLowercased(*parts.scheme);
    if (scheme != "grpc" && scheme != "grpcs" && scheme != "http" && scheme != "https")
        throw ConnectionError::wrongScheme(scheme, TrevixKit::Connection::Kind::grpc);

    GRPCChannel channel;
    channel.secure = scheme == "grpcs" || scheme == "https";
    channel.port = channel.secure ? 443 : 80;
    if (parts.port) {
        if (parts.port->empty() || parts.port->size() > 5
            || !std::all_of(parts.port->begin(), parts.port->end(), [](char c) { return c >= '0' && c <= '9'; })
            || std::stoi(*parts.port) > 65535)
            throw ConnectionError::invalidURL(std::string(address));
        channel.port = std::stoi(*parts.port);
    }
    channel.host = *decodedHost;
    channel.verifyTLS = verifyTLS;
    if (serverName) {
        std::string trimmed = TrevixKit::trimSpacesAndTabs(*serverName);
        if (!trimmed.empty())
            channel.serverName = std::move(trimmed);
    }
    channel.identity = std::move(identity);
    channel.maxMessageBytes = maxMessageBytes;
    return channel;
}

std::string GRPCChannel::target() const
{
    if (host.find(':') != std::string::npos)
        return "[" + host + "]:" + std::to_string(port);
    return host + ":" + std::to_string(port);
}

int GRPCChannel::messageLimit() const
{
    return static_cast<int>(std::clamp<long long>(maxMessageBytes, 0, INT_MAX));
}

std::shared_ptr<grpc::Channel> GRPCChannel::makeTransport() const
{
    // grpc stays initialised for the life of the process rather than shutting down and
    // starting again between calls.
    static const bool initialised = (grpc_init(), true);
    (void)initialised;
    // IP literals get grpc's address schemes, so no resolver is asked about them.
    std::string address;
    unsigned char scratch[16];
    if (inet_pton(AF_INET, host.c_str(), scratch) == 1)
        address = "ipv4:" + host + ":" + std::to_string(port);
    else if (inet_pton(AF_INET6, host.c_str(), scratch) == 1)
        address = "ipv6:[" + host + "]:" + std::to_string(port);
    else
        address = "dns:///" + target();

    grpc::ChannelArguments arguments;
    // A subchannel pool of the channel's own: each call gets its own HTTP/2 connection.
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    arguments.SetMaxSendMessageSize(messageLimit());
    arguments.SetMaxReceiveMessageSize(messageLimit());
    arguments.SetServiceConfigJSON("{}");
    if (serverName) {
        arguments.SetString(GRPC_ARG_DEFAULT_AUTHORITY, *serverName);
        if (secure)
            arguments.SetSslTargetNameOverride(*serverName);
    }

    std::shared_ptr<grpc::ChannelCredentials> credentials;
    if (!secure) {
        credentials = grpc::InsecureChannelCredentials();
    } else {
        std::optional<GRPCIdentities::Credentials> client;
        if (identity)
            client = GRPCIdentities::credentials(*identity);
        if (verifyTLS) {
            grpc::SslCredentialsOptions options;
            options.pem_root_certs = systemRoots();
            if (client) {
                options.pem_cert_chain = client->certificateChain;
                options.pem_private_key = client->privateKey;
            }
            credentials = grpc::SslCredentials(options);
        } else {
            grpc::experimental::TlsChannelCredentialsOptions options;
            options.set_verify_server_certs(false);
            options.set_check_call_host(false);
            options.set_certificate_verifier(std::make_shared<grpc::experimental::NoOpCertificateVerifier>());
            if (client) {
                options.set_certificate_provider(std::make_shared<grpc::experimental::StaticDataCertificateProvider>(
                    std::vector<grpc::experimental::IdentityKeyCertPair> {{client->privateKey, client->certificateChain}}));
                options.watch_identity_key_cert_pairs();
            }
            credentials = grpc::experimental::TlsCredentials(options);
        }
    }
    return grpc::CreateCustomChannel(address, credentials, arguments);
}

void GRPCChannel::applyCallOptions(grpc::ClientContext& context, double deadline)
{
    if (deadline > 0) {
        const auto milliseconds = std::chrono::milliseconds(static_cast<long long>(deadline * 1000));
        context.set_deadline(std::chrono::system_clock::now() + milliseconds);
    }
}

void GRPCChannel::addMetadata(grpc::ClientContext& context, const GRPCMetadata& metadata)
{
    for (const auto& [key, value] : metadata)
        context.AddMetadata(key, value);
}

GRPCMetadata GRPCChannel::metadata(const std::vector<TrevixKit::HTTPHeader>& headers)
{
    GRPCMetadata result;
    result.reserve(headers.size());
    for (const auto& header : headers) {
        const std::string key = KelvorPlatform::asciiLowercased(header.name);
        if (!isLegalKey(key))
            throw ConnectionError::invalidMessage(replacing(
                tr("Metadata “%1” isn’t a valid gRPC key: use lower-case letters, digits, “-”, “_” and “.”."), key));
        if (key.ends_with("-bin")) {
            const auto bytes = base64Data(header.value);
            if (!bytes)
                throw ConnectionError::invalidMessage(
                    replacing(tr("Metadata “%1” ends in -bin, so its value must be Base64."), key));
            result.emplace_back(key, std::string(bytes->begin(), bytes->end()));
            continue;
        }
        if (!isPrintableASCII(header.value))
            throw ConnectionError::invalidMessage(replacing(
                tr("The value of metadata “%1” has characters gRPC can’t send: use printable ASCII, or a key ending "
                   "in -bin with a Base64 value."),
                key));
        result.emplace_back(key, header.value);
    }
    return result;
}

std::optional<KelvorPlatform::Bytes> GRPCChannel::base64Data(std::string_view text)
{
    std::string compact = TrevixKit::removingWhitespace(text);
    for (char& c : compact) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    const std::size_t remainder = compact.size() % 4;
    if (remainder == 1)
        return std::nullopt;
    if (remainder != 0)
        compact.append(4 - remainder, '=');
    return KelvorPlatform::base64Decoded(compact);
}

} // namespace TrevixGRPC
