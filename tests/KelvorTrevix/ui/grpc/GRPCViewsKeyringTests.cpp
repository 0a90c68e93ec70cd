// The client certificate row against the test keyring (scripts/with-test-session.sh): a .p12
// added from a file is chosen and an mTLS call with it succeeds; a wrong password chooses
// nothing and shows the importer's sentence.
#include "../support/GuiTesting.h"
#include "tests/grpc/GRPCTestPeer.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionEditor.h>
#include <KelvorTrevix/ui/grpc/GRPCViews.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;

namespace {

// Both a session bus and the gRPC peer must be there before a test body runs. Under CI a missing
// one fails the test, so the gap can't go by as a skip; elsewhere it skips.
class GRPCViewsKeyring : public GuiTest {
protected:
    void SetUp() override
    {
        // FAIL and GTEST_SKIP each return from SetUp, and gtest then leaves out the test body, so
        // the peer is never started without its needs.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !KtTest::GRPCPeer::available()) {
            if (KtTest::underCI())
                FAIL() << "run under scripts/with-test-session.sh with node and the npm gRPC packages";
            GTEST_SKIP() << "no session bus, or the gRPC peer is missing";
        }
    }
};

} // namespace

TEST_F(GRPCViewsKeyring, AddFromFileChoosesTheIdentityForAnMTLSCall)
{
    KtTest::GRPCPeer peer("both", KtTest::GRPCPeer::Security::mutualTLS);
    const auto& certificates = KtTest::GRPCCertificates::shared();
    Stage stage;
    stage.model().newConnectionTab(TrevixKit::Connection::Kind::grpc);
    auto tab = stage.model().selectedTab()->connectionTab();
    // The tab gets its address, service, method and message before the editor is built over it, so
    // the call is ready to send once an identity is chosen.
    tab->editConnection([&](TrevixKit::Connection& c) {
        c.url.setRaw(peer.address(true));
        c.setSetting(TrevixKit::JSONValue(false), "verifyTLS");
        c.service = "peer.Echo";
        c.method = "Say";
        c.message.text = R"({"text":"m"})";
    });
    tab->section.set(ConnectionSection::settings);
    ConnectionEditor editor(stage.context(), tab);
    stage.context().window = &editor;
    editor.resize(1000, 700);
    editor.show();
    ASSERT_TRUE(waitFor([&] { return editor.findChild<GRPCSettingsRows*>() != nullptr; }));
    auto* rows = editor.findChild<GRPCSettingsRows*>();
    // Counts the finished reads of the identity list. It goes back to 0 before each add, so a wait
    // for reads > 0 can't be met by an earlier read.
    int reads = 0;
    rows->onIdentitiesRead = [&] { ++reads; };
    rows->readIdentities();
    ASSERT_TRUE(waitFor([&] { return reads > 0; }, std::chrono::seconds(30)));

    // A wrong password: nothing chosen, the importer's sentence shown.
    reads = 0;
    rows->addIdentity(certificates.clientBundle, "wrong");
    ASSERT_TRUE(waitFor([&] { return reads > 0; }, std::chrono::seconds(30)));
    EXPECT_FALSE(tab->clientIdentity.get());
    // The importer's sentence may come after the list's read.
    EXPECT_TRUE(waitFor([&] { return rows->certificateProblem()->isVisibleTo(&editor); }));
    EXPECT_FALSE(rows->certificateProblem()->text().isEmpty());
    EXPECT_EQ(rows->certificatePicker()->currentText(), "None");

    reads = 0;
    rows->addIdentity(certificates.clientBundle, "secret");
    // Both are awaited: a finished read alone doesn't say that the identity has been chosen.
    ASSERT_TRUE(waitFor([&] { return reads > 0 && tab->clientIdentity.get().has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(stage.model().grpcClientIdentity(*tab), tab->clientIdentity.get());
    ASSERT_TRUE(waitFor([&] { return rows->certificatePicker()->currentText() == "Test Client"; }));
    EXPECT_FALSE(rows->certificateProblem()->isVisibleTo(&editor));

    QTest::mouseClick(editor.actionButton(), Qt::LeftButton);
    // The call is null until one starts, and its status is empty until it ends, so the wait covers
    // both before the status is read.
    ASSERT_TRUE(waitFor([&] { return tab->session()->call() && tab->session()->call()->status; }, std::chrono::seconds(30)));
    EXPECT_EQ(tab->session()->call()->status->codeText(), "0 OK");

    // None removes the choice.
    const int none = rows->certificatePicker()->findText("None");
    rows->certificatePicker()->setCurrentIndex(none);
    // setCurrentIndex doesn't emit activated, which Qt keeps for a user's choice, so the test
    // emits it.
    Q_EMIT rows->certificatePicker()->activated(none);
    EXPECT_FALSE(tab->clientIdentity.get());
    EXPECT_FALSE(stage.model().grpcClientIdentity(*tab));
}
