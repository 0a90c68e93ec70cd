/*
 * Starts the npm gRPC server as a child process and supplies what the tests exchange with it:
 * certificates made with the openssl command, the compiled schema of peer.proto, and helpers that
 * turn JSON into peer.Note bytes and back. The certificates and the schema are function-local
 * statics, built on first use and shared until the program ends. A plain peer never asks for
 * certificates; a TLS peer has them made before its server is launched, since their paths are
 * arguments of the server.
 */
#include "GRPCTestPeer.h"

#include <proto/ProtocCompiler.h>
#include <platform/Process.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace KtTest {

namespace fs = std::filesystem;

namespace {

// Runs in the given folder, so the bare file names in the arguments resolve there. A failed
// command throws with the text openssl wrote to standard error.
void openssl(const std::vector<std::string>& arguments, const fs::path& folder)
{
    KelvorPlatform::Process::Options options;
    options.program = "openssl";
    options.arguments = arguments;
    options.workingDirectory = folder;
    const auto result = KelvorPlatform::Process::run(options);
    if (!result.succeeded())
        throw std::runtime_error("openssl failed: " + result.standardError);
}

// A P-256 key and a certificate signed by the test authority.
void signedCertificate(const fs::path& folder, const std::string& name, const std::string& subject,
                       const std::string& extensions)
{
    // Makes the key and a signing request first; the authority signs that request in the second
    // command. With -nodes the key is stored without a passphrase, so nothing has to be typed when
    // it is read.
    openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", name + ".key",
             "-out", name + ".csr", "-subj", subject},
            folder);
    // The temporary stream closes at the end of this statement, so the extensions are on disk
    // before the next command reads them.
    std::ofstream(folder / (name + ".ext")) << extensions << "\n";
    openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
             name + ".pem", "-days", "2", "-extfile", name + ".ext"},
            folder);
}

} // namespace

const GRPCCertificates& GRPCCertificates::shared()
{
    // If a command throws, the static stays unset and the next call runs all of this again;
    // clearing the folder first lets that call start from nothing. The process id in the name
    // keeps test programs running side by side apart.
    static const GRPCCertificates certificates = [] {
        const fs::path folder = fs::temp_directory_path() / ("kt-grpc-certificates-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                 "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=KelvorTrevix Test Authority", "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                folder);
        signedCertificate(folder, "server", "/CN=grpc.test",
                          "subjectAltName=DNS:grpc.test,IP:127.0.0.1\nextendedKeyUsage=serverAuth");
        signedCertificate(folder, "client", "/CN=Test Client", "extendedKeyUsage=clientAuth");
        openssl({"pkcs12", "-export", "-in", "client.pem", "-inkey", "client.key", "-out", "client.p12", "-passout",
                 "pass:secret"},
                folder);
        // atexit takes a plain function, so the lambda can't capture folder and builds the same
        // path again.
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("kt-grpc-certificates-" + std::to_string(::getpid()))); });
        GRPCCertificates made;
        made.folder = folder;
        made.authority = folder / "ca.pem";
        made.serverCertificate = folder / "server.pem";
        made.serverKey = folder / "server.key";
        made.clientCertificate = folder / "client.pem";
        made.clientKey = folder / "client.key";
        made.clientBundle = folder / "client.p12";
        return made;
    }();
    return certificates;
}

GRPCPeer::GRPCPeer(std::string reflection, Security security)
{
    port = freeLoopbackPort();
    // The server reads its arguments by position: port, reflection mode, then certificate and key,
    // then the authority. Only mutual TLS passes the authority.
    std::vector<std::string> arguments {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/grpc-server.js",
                                        std::to_string(port), std::move(reflection)};
    if (security != Security::plain) {
        const auto& certificates = GRPCCertificates::shared();
        arguments.push_back(certificates.serverCertificate);
        arguments.push_back(certificates.serverKey);
        if (security == Security::mutualTLS)
            arguments.push_back(certificates.authority);
    }
    process = std::make_unique<PeerProcess>(arguments);
    if (!process->waitForPort(port, std::chrono::seconds(30)))
        throw std::runtime_error("the gRPC server did not start");
}

std::string GRPCPeer::address(bool tls) const
{
    return std::string(tls ? "grpcs" : "grpc") + "://127.0.0.1:" + std::to_string(port);
}

bool GRPCPeer::available()
{
    // openssl is required even for plain peers, so one answer covers every security mode.
    return programExists("node") && programExists("openssl")
        && fs::exists(std::string(KT_SOURCE_DIR) + "/tests/peers/node_modules/@grpc/reflection");
}

const TrevixProto::ProtoSchema& peerSchema()
{
    static const TrevixProto::ProtoSchema schema = TrevixProto::ProtocCompiler().compile(
        {"peer.proto"}, fs::path(KT_SOURCE_DIR) / "tests/fixtures/proto/grpc", std::chrono::seconds(60),
        KelvorPlatform::CancelToken());
    return schema;
}

TrevixKit::GRPCResponseReader noteReader()
{
    return TrevixKit::GRPCResponseReader([](const KelvorPlatform::Bytes& bytes) {
        return TrevixProto::ProtoCodec(peerSchema()).decode(bytes, "peer.Note").compactText();
    });
}

KelvorPlatform::Bytes note(std::string_view json)
{
    return TrevixProto::ProtoCodec(peerSchema()).encode(json, "peer.Note");
}

} // namespace KtTest
