// Client identities in the test keyring (scripts/with-test-session.sh), and an mTLS call with one.
#include "GRPCTestPeer.h"

#include <grpc/GRPCIdentities.h>
#include <grpc/GRPCTransport.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <platform/Files.h>
#include <platform/ThreadExecutor.h>
#include <tests/TrevixKit/transports/WebSocketTestEvents.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace TrevixGRPC;
using namespace TrevixKit;

namespace {

std::string read(const std::string& path) { return KelvorPlatform::readFile(path, 1024 * 1024); }

bool keyringSession()
{
    return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

class GRPCIdentitiesKeyring : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!keyringSession() || !KtTest::GRPCPeer::available()) {
            if (KtTest::underCI())
                FAIL() << "run under scripts/with-test-session.sh with node and the npm gRPC packages";
            GTEST_SKIP() << "no session bus, or the gRPC peer is missing";
        }
    }
};

} // namespace

TEST_F(GRPCIdentitiesKeyring, ImportListAndFind)
{
    const auto& certificates = KtTest::GRPCCertificates::shared();
    const auto fromPEM = GRPCIdentities::importIdentity(read(certificates.clientCertificate) + read(certificates.clientKey),
                                                        "", "Client 10");
    const auto fromBundle = GRPCIdentities::importIdentity(read(certificates.clientBundle), "secret", "Client 9");
    const auto unnamed = GRPCIdentities::importIdentity(read(certificates.clientKey) + read(certificates.clientCertificate), "");
    EXPECT_EQ(unnamed.name, "Test Client");   // the certificate's common name
    EXPECT_NE(fromPEM.reference, fromBundle.reference);

    const auto all = GRPCIdentities::list();
    const auto position = [&](const std::string& reference) {
        return std::find_if(all.begin(), all.end(), [&](const auto& i) { return i.reference == reference; }) - all.begin();
    };
    ASSERT_LT(position(fromPEM.reference), static_cast<long>(all.size()));
    EXPECT_LT(position(fromBundle.reference), position(fromPEM.reference));   // "Client 9" before "Client 10"

    const auto credentials = GRPCIdentities::credentials(fromBundle.reference);
    EXPECT_TRUE(credentials.certificateChain.starts_with("-----BEGIN CERTIFICATE-----"));
    EXPECT_TRUE(credentials.privateKey.starts_with("-----BEGIN PRIVATE KEY-----"));

    try {
        GRPCIdentities::credentials("00000000-0000-4000-8000-000000000000");
        ADD_FAILURE() << "found";
    } catch (const ConnectionError& error) {
        EXPECT_EQ(error.description(), "The client certificate isn’t in the keyring anymore. Choose another in Settings.");
    }
    EXPECT_THROW(GRPCIdentities::importIdentity(read(certificates.clientBundle), "wrong"), GRPCIdentities::ImportError);
    EXPECT_THROW(GRPCIdentities::importIdentity(read(certificates.clientCertificate), ""), GRPCIdentities::ImportError);
    EXPECT_THROW(GRPCIdentities::importIdentity("not a certificate", ""), GRPCIdentities::ImportError);
}

TEST_F(GRPCIdentitiesKeyring, MutualTLSWithAKeyringIdentity)
{
    KtTest::GRPCPeer mutual("none", KtTest::GRPCPeer::Security::mutualTLS);
    const auto& certificates = KtTest::GRPCCertificates::shared();
    const auto identity = GRPCIdentities::importIdentity(read(certificates.clientBundle), "secret", "mTLS client");

    KelvorPlatform::ThreadExecutor executor;
    auto run = [&](std::optional<std::string> reference) {
        GRPCCall call;
        call.path = "/peer.Echo/Say";
        call.request = GRPCMessage {KtTest::note(R"({"text":"m"})"), R"({"text":"m"})"};
        call.responses = KtTest::noteReader();
        call.identity = std::move(reference);
        ResolvedConnection connection(Connection::Kind::grpc, mutual.address(true), {},
                                      ConnectionSettings({{"verifyTLS", JSONValue(false)}}));
        connection.grpc = call;
        auto transport = std::make_shared<GRPCTransport>();
        KtTest::TransportEvents events(executor);
        transport->open(connection, events.sink);
        for (std::size_t seen = 1; events.waitFor(seen, std::chrono::seconds(20)); ++seen) {
            const auto last = events.events()[seen - 1].value;
            if (const auto* closed = std::get_if<TransportEvent::Closed>(&last))
                return closed->closure.status->summary();
            if (const auto* failed = std::get_if<TransportEvent::Failed>(&last))
                return failed->text;
        }
        return std::string("<no end>");
    };
    EXPECT_EQ(run(identity.reference), "0 OK");
    EXPECT_EQ(run("00000000-0000-4000-8000-000000000000"),
              "The client certificate isn’t in the keyring anymore. Choose another in Settings.");
}
