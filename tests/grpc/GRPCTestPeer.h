#pragma once
// The npm gRPC peer (tests/peers/grpc-server.js) and the certificates it and the client use.
#include <proto/ProtoCodec.h>
#include <proto/ProtoSchema.h>
#include <tests/support/PeerProcess.h>

#include <TrevixKit/connections/GRPCCall.h>

#include <memory>
#include <string>

namespace KtTest {

// A certificate authority, a server certificate it signed (for 127.0.0.1 and grpc.test) and
// a client certificate it signed, made once per test program with the openssl command.
struct GRPCCertificates {
    std::string folder;
    std::string authority;     // PEM
    std::string serverCertificate, serverKey;
    std::string clientCertificate, clientKey;
    std::string clientBundle;   // PKCS #12, password "secret"

    static const GRPCCertificates& shared();
};

struct GRPCPeer {
    enum class Security { plain, tls, mutualTLS };
    unsigned short port = 0;
    std::unique_ptr<PeerProcess> process;

    // reflection: "both", "v1alpha" or "none".
    GRPCPeer(std::string reflection, Security security);
    std::string address(bool tls) const;

    // Whether node and the npm gRPC packages are there.
    static bool available();
};

// The schema of peer.proto and a response reader that decodes peer.Note with it.
const TrevixProto::ProtoSchema& peerSchema();
TrevixKit::GRPCResponseReader noteReader();
KelvorPlatform::Bytes note(std::string_view json);

} // namespace KtTest
