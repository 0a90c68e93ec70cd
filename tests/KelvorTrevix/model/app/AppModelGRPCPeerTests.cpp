// gRPC from the application model against the npm gRPC server (tests/peers/grpc-server.js)
// on loopback and the real protoc: definitions from .proto files and by reflection, calls
// with their scripts, a long stream, client streams and the .proto import.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <proto/ProtoCodec.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Connection;
using TrevixKit::Event;
using Kind = TrevixKit::Connection::Kind;
using StateKind = TrevixKit::ConnectionSession::State::Kind;
namespace fs = std::filesystem;

namespace {

// Read from the source tree, while each test that lists .proto files writes its own copy into the
// space first.
const fs::path peerProto = fs::path(KT_SOURCE_DIR) / "tests/fixtures/proto/grpc/peer.proto";

// A gRPC peer in a process of its own. `process` is empty when the port did not open in time, so
// tests assert on it before they use address().
struct Server {
    unsigned short port = 0;
    std::unique_ptr<KtTest::PeerProcess> process;

    explicit Server(const std::string& reflection)
    {
        // A free port is picked first and handed to the script, so the test knows the address
        // without reading the server's output.
        port = KtTest::freeLoopbackPort();
        process = std::make_unique<KtTest::PeerProcess>(std::vector<std::string> {
            "node", std::string(KT_SOURCE_DIR) + "/tests/peers/grpc-server.js", std::to_string(port), reflection});
        // Dropping the process here lets a single null check in the test stand for every failed
        // start.
        if (!process->waitForPort(port))
            process.reset();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
};

bool peersAvailable()
{
    return KtTest::programExists("node") && KtTest::programExists("protoc")
        && fs::exists(fs::path(KT_SOURCE_DIR) / "tests/peers/node_modules/@grpc/grpc-js");
}

Event script(const Event::Listen& listen, std::string text) { return Event(listen, std::move(text)); }

class AppModelGRPCPeer : public ::testing::Test {
protected:
    // FAIL and GTEST_SKIP both return from SetUp, and GoogleTest then leaves out the test body, so
    // no test runs with a null `model`. Missing tools break the build under CI but only skip on a
    // developer's machine.
    void SetUp() override
    {
        if (!peersAvailable()) {
            if (KtTest::underCI())
                FAIL() << "node, protoc and the npm gRPC packages are needed (scripts/setup.sh)";
            GTEST_SKIP() << "node, protoc or the npm gRPC packages are missing";
        }
        model = &harness.start();
    }

    // Opens a gRPC tab for the service peer.Echo through the model and fills it in one edit. It
    // relies on newConnectionTab selecting the tab it makes. The lambda moves `method` and
    // `message` out, so it is good for a single run.
    std::shared_ptr<ConnectionTab> grpcTab(std::string address, std::string method, std::string message = "{}")
    {
        model->newConnectionTab(Kind::grpc);
        auto tab = model->selectedTab()->connectionTab();
        tab->editConnection([&](Connection& c) {
            c.url = TrevixKit::RequestURL(address);
            c.service = "peer.Echo";
            c.method = std::move(method);
            c.message.text = std::move(message);
        });
        return tab;
    }
    // Writes below proto/ of the space, where the names in `protoFiles` are looked up. The
    // temporary stream closes at the end of its statement, so the text is on disk before a
    // following load reads the folder.
    void writeProto(const std::string& relative, const std::string& text)
    {
        const fs::path file = fs::path(harness.space.path) / "proto" / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::string peerProtoText()
    {
        std::ifstream in(peerProto);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs a load to its end.
    bool load(const std::shared_ptr<ConnectionTab>& tab, bool force)
    {
        // Empty means the load is still running, which a plain bool could not tell apart from an
        // answer of false.
        std::optional<bool> answer;
        KelvorPlatform::spawn(harness.executor, model->loadGRPCDefinition(tab, force),
                              [&](KelvorPlatform::Outcome<bool> outcome) { answer = outcome.get(); });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
        // After a timeout the EXPECT above has already recorded the failure, and the caller gets
        // false.
        return answer.value_or(false);
    }
    // Drives the harness's executor until `done` holds or the limit passes, and returns whether it
    // held. Tests wait through this rather than sleeping, because the model's tasks are spawned on
    // that same executor.
    bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        return harness.executor.runUntil(done, limit);
    }
    // Tells whether a load really ran: one that does adds a line to the console, one that finds
    // its definition unchanged adds none.
    std::size_t consoleLines() const { return model->console->size(); }

    ModelHarness harness;
    AppModel* model = nullptr;
};

} // namespace

TEST_F(AppModelGRPCPeer, ADefinitionFromProtoFilesLoadsAgainOnlyWhenAProtoFileChanges)
{
    writeProto("peer.proto", peerProtoText());
    // No server is started in this test. The definition comes from the listed files, so the
    // address is only a filler.
    auto tab = grpcTab("http://127.0.0.1:9", "Say");
    tab->editConnection([](Connection& c) { c.protoFiles = {"peer.proto"}; });

    // Loads without force because the tab has no definition yet.
    ASSERT_TRUE(load(tab, false));
    ASSERT_TRUE(tab->definition.get());
    EXPECT_EQ(tab->definition->value().source, "1 .proto file");
    EXPECT_EQ(model->console->back().message, "gRPC “Untitled gRPC”: 1 service from 1 .proto file");
    EXPECT_TRUE(tab->selectedMethod());
    const auto firstLoad = tab->definition->value().loadedAt;
    // The baseline for the checks below: each real load must raise the count by exactly one.
    const auto lines = consoleLines();

    // True here means that a fitting definition is in place, not that work was done.
    EXPECT_TRUE(load(tab, false));
    EXPECT_EQ(consoleLines(), lines) << "unchanged: protoc does not run";
    EXPECT_EQ(tab->definition->value().loadedAt, firstLoad);

    // A .proto file that is not listed, deeper in the folder, changes the key too.
    writeProto("more/extra.proto", "syntax = \"proto3\";\npackage extra;\nmessage X { int32 a = 1; }\n");
    EXPECT_TRUE(load(tab, false));
    EXPECT_EQ(consoleLines(), lines + 1);
    EXPECT_NE(tab->definition->value().loadedAt, firstLoad);

    const fs::path listed = fs::path(harness.space.path) / "proto/peer.proto";
    // Moves the modification time and leaves the text as it is, so this load can only come from
    // the time. Setting it five seconds ahead avoids depending on how finely the file system
    // records times.
    fs::last_write_time(listed, fs::last_write_time(listed) + std::chrono::seconds(5));
    EXPECT_TRUE(load(tab, false));
    EXPECT_EQ(consoleLines(), lines + 2) << "touching a listed file loads again";

    // A second load beside a running one answers false at once and changes nothing.
    std::optional<bool> first, second;
    // Both loads are spawned before the executor is driven, so they overlap. Force matters:
    // without it both could answer true from the unchanged definition and the overlap would go
    // unnoticed.
    KelvorPlatform::spawn(harness.executor, model->loadGRPCDefinition(tab, true),
                          [&](KelvorPlatform::Outcome<bool> o) { first = o.get(); });
    KelvorPlatform::spawn(harness.executor, model->loadGRPCDefinition(tab, true),
                          [&](KelvorPlatform::Outcome<bool> o) { second = o.get(); });
    ASSERT_TRUE(waitFor([&] { return first && second; }));
    EXPECT_TRUE(*first);
    EXPECT_FALSE(*second);

    // A different list is a different key, so this loads without force. The source counts the
    // listed files: extra.proto was already in the folder earlier, yet the text said 1 until it
    // was listed.
    tab->editConnection([](Connection& c) { c.protoFiles = {"more/extra.proto", "peer.proto"}; });
    ASSERT_TRUE(load(tab, false));
    EXPECT_EQ(tab->definition->value().source, "2 .proto files");
}

TEST_F(AppModelGRPCPeer, ReflectionNamesTheVersionThatAnsweredAndAFailedLoadShowsWhy)
{
    // The argument makes the peer answer reflection as v1alpha, and the definition's source must
    // repeat that version.
    Server server("v1alpha");
    ASSERT_TRUE(server.process);
    auto tab = grpcTab(server.address(), "Say");
    ASSERT_TRUE(load(tab, false));
    EXPECT_EQ(tab->definition->value().source, "reflection v1alpha");
    EXPECT_FALSE(tab->definitionProblem.get());

    // Headers are not part of the reflection key: no load without force.
    const auto lines = consoleLines();
    tab->editConnection([](Connection& c) { c.headers = {TrevixKit::KeyValue("x-extra", "1")}; });
    EXPECT_TRUE(load(tab, false));
    EXPECT_EQ(consoleLines(), lines);

    // An address that does not resolve: the earlier definition no longer fits and goes.
    tab->editConnection([](Connection& c) { c.url = TrevixKit::RequestURL(""); });
    // Forced, so the definition still held from the server cannot answer for the empty address.
    EXPECT_FALSE(load(tab, true));
    EXPECT_FALSE(tab->definition.get());
    // The tab gets the bare reason, and the console line below gets the same reason behind the
    // tab's name.
    EXPECT_EQ(tab->definitionProblem.get(), "Enter an address to connect to.");
    EXPECT_EQ(model->console->back().message, "gRPC “Untitled gRPC”: Enter an address to connect to.");
    EXPECT_EQ(model->console->back().level, TrevixKit::ConsoleLine::Level::error);
    // The flag has to fall on the failing path too, or the tab would go on showing a load that has
    // ended.
    EXPECT_FALSE(tab->isLoadingDefinition.get());
}

TEST_F(AppModelGRPCPeer, AUnaryCallWithABeforeInvokeScript)
{
    Server server("both");
    ASSERT_TRUE(server.process);
    // {{greeting}} has no value yet. The before-invoke script supplies it, so the right text
    // reaches the server only if substitution comes after that script.
    auto tab = grpcTab(server.address(), "Say", R"({"text": "{{greeting}}", "count": 2})");
    // The first script must see the message unsubstituted and then sets the variable. The second
    // checks the echoed text and reads the same variable, which shows that local values last for
    // the whole run.
    tab->events.set({script(Event::Listen::beforeInvoke(), R"(
        pm.test("sees the text as written", function () {
            pm.expect(pm.request.messages.idx(0).data.text).to.equal("{{greeting}}");
        });
        pm.variables.set("greeting", "hello");)"),
                     script(Event::Listen::afterResponse(), R"(
        pm.test("answered", function () {
            pm.expect(pm.response.statusCode).to.equal(0);
            pm.expect(pm.response.messages.idx(0).data.text).to.equal("hello");
            pm.expect(pm.variables.get("greeting")).to.equal("hello");
        });)")});

    model->connect(tab);
    // The flag is up as soon as connect returns, before the executor is driven. That is what lets
    // the second connect be refused.
    EXPECT_TRUE(tab->isStartingCall.get());
    model->connect(tab);   // refused while the start runs
    // Each script holds one pm.test, so two results mean that both scripts have run.
    ASSERT_TRUE(waitFor([&] { return tab->scripts->tests.size() == 2; }));
    ASSERT_TRUE(tab->session()->call());
    EXPECT_EQ(tab->session()->call()->path, "/peer.Echo/Say");
    // A single sent message also shows that the repeated connect started no call of its own.
    ASSERT_EQ(tab->scripts->sent.size(), 1u);
    // The JSON is recorded compactly and after substitution, so the spaces of the written message
    // are gone.
    EXPECT_EQ(tab->scripts->sent[0].json, R"({"text":"hello","count":2})");
    for (const auto& test : tab->scripts->tests)
        EXPECT_EQ(test.passed, true) << test.name << ": " << test.message.value_or("");
    EXPECT_TRUE(tab->scripts->errors.empty());
    EXPECT_FALSE(tab->isStartingCall.get());
    EXPECT_FALSE(tab->messageProblem.get());
    // The history entry is waited for, since it need not be there yet when the last script has
    // reported.
    ASSERT_TRUE(waitFor([&] { return model->history->size() == 1; }));

    // The next call starts a new run: the local value of the last one is gone.
    const auto firstRun = tab->scripts->id;
    // With no script left, nothing can set `greeting` again in the second call.
    tab->events.set({});
    model->connect(tab);
    ASSERT_TRUE(waitFor([&] { return model->history->size() == 2; }));
    EXPECT_NE(tab->scripts->id, firstRun);
    EXPECT_TRUE(tab->scripts->local.empty());
    // The list of sent messages starts anew with the run, so index 0 is the second call's message
    // and not the first one's.
    EXPECT_EQ(tab->scripts->sent[0].json, R"({"text":"{{greeting}}","count":2})") << "no local value is left to substitute";
}

TEST_F(AppModelGRPCPeer, AStreamOf10003MessagesKeeps10000ForTheAfterResponseScript)
{
    Server server("both");
    ASSERT_TRUE(server.process);
    auto tab = grpcTab(server.address(), "Repeat", R"({"text": "n", "count": 10003})");
    tab->editConnection([](Connection& c) { c.setSetting(TrevixKit::JSONValue(0.0), "deadline"); });
    // Indexes count from 0 and the peer's `count` from 1, so the last kept message, index 9999,
    // carries 10000.
    tab->events.set({script(Event::Listen::afterResponse(), R"(
        pm.test("kept", function () {
            pm.expect(pm.response.messages.count()).to.equal(10000);
            pm.expect(pm.response.messages.idx(9999).data.count).to.equal(10000);
        });)")});

    model->connect(tab);
    // The long stream gets three minutes instead of the default one.
    ASSERT_TRUE(waitFor([&] { return !tab->scripts->tests.empty(); }, std::chrono::seconds(180)));
    // `count` goes on past the limit while `received` stops at it: 10003 arrived, 10000 were kept,
    // and 3 are reported as not kept.
    EXPECT_EQ(tab->scripts->count, 10003);
    EXPECT_EQ(tab->scripts->received.size(), 10000u);
    EXPECT_EQ(tab->scripts->notKept, 3);
    ASSERT_EQ(tab->scripts->tests.size(), 1u);
    EXPECT_EQ(tab->scripts->tests[0].passed, true) << tab->scripts->tests[0].message.value_or("");
    // Comparing the whole list also rules out a second entry, such as one for each dropped
    // message.
    EXPECT_EQ(tab->scripts->errors, std::vector<std::string> {"After response saw the first 10000 messages; 3 more came after."});
}

TEST_F(AppModelGRPCPeer, AClientStreamSendsEachMessageAndOnMessageScriptsRunInOrder)
{
    Server server("both");
    ASSERT_TRUE(server.process);
    auto tab = grpcTab(server.address(), "Chat", R"({"text": "a"})");
    // The script counts in a local variable that must outlast a single message. On the first
    // message it is unset, so 0 + 1 gives 1 and "a" is expected; on the second, Number("1") + 1
    // gives 2 and "b" is expected. The value is stored as a string, which is why it is converted
    // on reading.
    tab->events.set({script(Event::Listen::onIncomingMessage(), R"(
        var seen = Number(pm.variables.get("seen") || 0) + 1;
        pm.variables.set("seen", String(seen));
        pm.test("message " + seen, function () { pm.expect(pm.message.data.text).to.equal(seen === 1 ? "a" : "b"); });)")});

    model->connect(tab);
    // Sending has to wait for the open call.
    ASSERT_TRUE(waitFor([&] { return tab->session()->isOpen(); }));
    EXPECT_TRUE(tab->scripts->sent.empty()) << "a client stream starts without a message";
    // On an open call this sends the tab's current message instead of starting another call.
    model->connectOrSend(tab);
    ASSERT_TRUE(waitFor([&] { return tab->scripts->count == 1; }));
    tab->editConnection([](Connection& c) { c.message.text = R"({"text": "b"})"; });
    model->sendConnectionMessage(tab);
    // Waits for the script results of both messages; the counter of received messages alone could
    // be ahead of the scripts.
    ASSERT_TRUE(waitFor([&] { return tab->scripts->lineTests.size() == 2; }));
    ASSERT_EQ(tab->scripts->sent.size(), 2u);
    EXPECT_EQ(tab->scripts->sent[1].json, R"({"text":"b"})");
    ASSERT_EQ(tab->scripts->tests.size(), 2u);
    EXPECT_EQ(tab->scripts->tests[0].name, "message 1");
    // Message numbers start at 1, and the order of the results shows that the scripts ran in the
    // order of arrival.
    EXPECT_EQ(tab->scripts->tests[0].messageNumber, 1);
    EXPECT_EQ(tab->scripts->tests[1].name, "message 2");
    for (const auto& test : tab->scripts->tests)
        EXPECT_EQ(test.passed, true) << test.message.value_or("");
    EXPECT_EQ(tab->scripts->local.at("seen"), "2");

    tab->editConnection([](Connection& c) { c.message.text = R"({"nope": 1})"; });
    model->sendConnectionMessage(tab);
    // Checked without waiting: the message is held against the input type before anything is sent,
    // so the problem is there when the call returns.
    EXPECT_TRUE(tab->messageProblem.get()) << "a message that does not fit the input type is not sent";
    EXPECT_EQ(tab->scripts->sent.size(), 2u);
    // A client stream stays open until the client ends its side; only then can the server finish
    // and the state become closed.
    tab->session()->endStream();
    ASSERT_TRUE(waitFor([&] { return tab->session()->state().kind == StateKind::closed; }));
}

TEST_F(AppModelGRPCPeer, AStartWithoutAMethodOrDefinitionSaysWhy)
{
    Server server("both");
    ASSERT_TRUE(server.process);
    // SayHi is not a method of peer.Echo, so the definition loads by reflection and the start
    // stops at the lookup that follows.
    auto tab = grpcTab(server.address(), "SayHi");
    model->connect(tab);
    ASSERT_TRUE(waitFor([&] { return !tab->isStartingCall.get(); }));
    EXPECT_EQ(tab->messageProblem.get(), "The server has no method peer.Echo/SayHi. Choose another.");
    // The shown section follows the cause: a missing method leads to the message section, a
    // definition that cannot load to the definition section, as the last case shows.
    EXPECT_EQ(tab->section.get(), ConnectionSection::message);

    tab->editConnection([](Connection& c) { c.method.clear(); });
    model->connect(tab);
    ASSERT_TRUE(waitFor([&] { return !tab->isStartingCall.get(); }));
    EXPECT_EQ(tab->messageProblem.get(), "Choose a method.");

    // Listing a file takes the tab from reflection to .proto files, so the running server no
    // longer helps and the load fails on the missing file.
    tab->editConnection([](Connection& c) { c.protoFiles = {"missing.proto"}; });
    model->connect(tab);
    ASSERT_TRUE(waitFor([&] { return !tab->isStartingCall.get(); }));
    EXPECT_EQ(tab->section.get(), ConnectionSection::definition);
    EXPECT_TRUE(tab->definitionProblem.get());
    // None of the three starts got as far as making a call.
    EXPECT_FALSE(tab->session()->call());
}

TEST_F(AppModelGRPCPeer, AFolderImportListsOnlyTheFilesThatDeclareAService)
{
    // The chosen folder lies outside the space, so a file found under proto/ later can only have
    // been copied there.
    const fs::path chosen = harness.home.folder("protos");
    const auto put = [&](const std::string& relative, const std::string& text) {
        fs::create_directories((chosen / relative).parent_path());
        std::ofstream(chosen / relative) << text;
    };
    // The import path is relative to the chosen folder, so the copies must keep their sub-folders
    // for protoc to find common/types.proto. The indented `service` must still be recognised.
    put("api/orders.proto", "syntax = \"proto3\";\npackage api;\nimport \"common/types.proto\";\n"
                            "  service Orders {\n  rpc Get(common.Id) returns (common.Id);\n}\n");
    // "service" appears here only inside a comment. The file must be copied, because orders.proto
    // imports it, but not listed.
    put("common/types.proto", "syntax = \"proto3\";\npackage common;\n// service Commented {}\nmessage Id { string value = 1; "
                              "Inner inner = 2; }\nmessage Inner { string name = 1; }\n");
    // A file in a hidden folder and one with an upper-case extension both declare a service, yet
    // neither is to be copied. That leaves two of the four files in the console message.
    put(".hidden/secret.proto", "service Hidden {}\n");
    put("UPPER.PROTO", "service Upper {}\n");

    auto tab = grpcTab("http://127.0.0.1:9", "", "{\"old\": true}");
    tab->editConnection([](Connection& c) { c.service = "api.Orders", c.method = "Get"; });
    model->addImportedProtoFiles({chosen}, true, tab);
    EXPECT_EQ(tab->connection()->protoFiles, std::vector<std::string> {"api/orders.proto"});
    const fs::path folder = fs::path(harness.space.path) / "proto";
    EXPECT_TRUE(fs::exists(folder / "common/types.proto"));
    EXPECT_FALSE(fs::exists(folder / ".hidden"));
    EXPECT_FALSE(fs::exists(folder / "UPPER.PROTO"));
    EXPECT_EQ(model->console->back().message, "Copied 2 .proto files into proto/ of the space");
    EXPECT_TRUE(tab->isDirty());

    // The test never asks for a load: the import starts one itself.
    ASSERT_TRUE(waitFor([&] { return tab->definition.get().has_value(); }));
    EXPECT_EQ(tab->definition->value().source, "1 .proto file");

    bool done = false;
    KelvorPlatform::spawn(harness.executor, model->useExampleMessage(tab), [&](KelvorPlatform::Outcome<void>) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    const auto& schema = *tab->definition->value().schema;
    // Get takes a common.Id, so the example is the template of that type and replaces the old
    // message.
    EXPECT_EQ(tab->connection()->message.text, TrevixProto::ProtoCodec(schema).templateFor("common.Id").prettyText());
    // The line break and two spaces before "inner" show that the text is laid out over several
    // lines and that the nested message is part of it.
    EXPECT_NE(tab->connection()->message.text.find("\n  \"inner\""), std::string::npos) << tab->connection()->message.text;
    EXPECT_FALSE(tab->messageProblem.get());

    // Takes the file off the connection's list and drops the definition built from it, but deletes
    // nothing on disk.
    model->removeProtoFile("api/orders.proto", tab);
    EXPECT_TRUE(tab->connection()->protoFiles.empty());
    EXPECT_FALSE(tab->definition.get());
    EXPECT_TRUE(fs::exists(folder / "api/orders.proto")) << "the file stays in the space";
}
