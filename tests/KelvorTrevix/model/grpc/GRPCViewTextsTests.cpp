// The gRPC sections' decisions as tables: visible services and titles, method counts per
// file, the method picker's items and tags, the stream controls, the response pane's layout
// and header texts, and the certificate pop-up's items.
#include <KelvorTrevix/model/grpc/GRPCViewTexts.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::GRPCViewTexts;
using TrevixKit::ConnectionEnding;
using TrevixKit::GRPCCallKind;
using CallResult = TrevixKit::ConnectionSession::CallResult;
using State = TrevixKit::ConnectionSession::State;

namespace {

// Builds a descriptor as a parsed .proto file would give it. Every service gets methods M1 to Mn,
// so {"Orders", 2} yields M1 and M2 of pkg.Orders. Each file declares its own Note message, so the
// method types resolve without an import.
TrevixProto::FileDescriptorProto file(std::string name, std::vector<std::pair<std::string, int>> services)
{
    TrevixProto::FileDescriptorProto file;
    file.name = std::move(name);
    file.package = "pkg";
    TrevixProto::DescriptorProto note;
    note.name = "Note";
    file.messageType.push_back(note);
    for (const auto& [serviceName, methods] : services) {
        TrevixProto::ServiceDescriptorProto service;
        service.name = serviceName;
        for (int n = 0; n < methods; ++n) {
            TrevixProto::MethodDescriptorProto method;
            method.name = "M" + std::to_string(n + 1);
            // The leading dot makes the type name fully qualified: it is looked up from the root
            // and has to match package pkg plus message Note.
            method.inputType = ".pkg.Note";
            method.outputType = ".pkg.Note";
            service.method.push_back(method);
        }
        file.service.push_back(service);
    }
    return file;
}

// Turns the files into a loaded definition. A service named "Reflect" is the marker for the
// reflection service: file() puts everything in package pkg, so its real full name can only be set
// once the schema is built. Tests that need a hidden service add "Reflect" to a file.
GRPCDefinition definition(std::vector<TrevixProto::FileDescriptorProto> files)
{
    auto schema = std::make_shared<TrevixProto::ProtoSchema>(TrevixProto::ProtoSchema::fromFiles(std::move(files)));
    for (auto& service : schema->services)   // the reflection service, as a server lists it
        if (service.fullName == "pkg.Reflect")
            service.fullName = "grpc.reflection.v1.ServerReflection";
    return GRPCDefinition {schema, "reflection v1", {}, "key"};
}

// A gRPC connection as it would be stored. An empty service or method stands for a choice not
// made, and an empty file list for a connection without .proto files.
TrevixKit::Connection connection(std::string service, std::string method, std::vector<std::string> files = {})
{
    TrevixKit::Connection c(TrevixKit::Connection::Kind::grpc);
    c.service = std::move(service);
    c.method = std::move(method);
    c.protoFiles = std::move(files);
    return c;
}

} // namespace

// Hiding the reflection service affects the list and its title, not the count per file:
// orders.proto lists one service with two methods, yet its text says 3 methods.
TEST(GRPCViewTexts, ReflectionServicesAreNeverListedButCountInAFilesMethods)
{
    const std::optional<GRPCDefinition> loaded = definition({file("orders.proto", {{"Orders", 2}, {"Reflect", 1}}),
                                                             file("empty.proto", {}), file("one.proto", {{"One", 1}})});
    const auto visible = visibleServices(loaded);
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0]->fullName, "pkg.Orders");
    EXPECT_EQ(visible[1]->fullName, "pkg.One");
    EXPECT_EQ(methodNames(*visible[0]), "M1, M2");

    struct Case {
        std::string entry;
        std::string text;
    };
    // A loaded file without services says "0 methods", while a name that isn't among the loaded
    // files gives an empty text. Names are compared with case, so ORDERS.proto counts as not
    // loaded.
    for (const auto& c : std::vector<Case> {{"orders.proto", "3 methods"},   // the reflection service's method too
                                            {"empty.proto", "0 methods"},
                                            {"one.proto", "1 method"},
                                            {"missing.proto", ""},
                                            {"ORDERS.proto", ""}})
        EXPECT_EQ(methodCountText(loaded, c.entry), c.text) << c.entry;
    EXPECT_EQ(methodCountText(std::nullopt, "orders.proto"), "");

    // With nothing but the reflection service the list is empty although a definition is loaded,
    // and the title takes the plural for zero.
    const std::optional<GRPCDefinition> onlyReflection = definition({file("r.proto", {{"Reflect", 2}})});
    EXPECT_TRUE(visibleServices(onlyReflection).empty());
    EXPECT_EQ(servicesTitle(visibleServices(onlyReflection).size()), "0 services");
    EXPECT_EQ(servicesTitle(1), "1 service");
    EXPECT_EQ(filesTitle(1), "1 file in this space");
    EXPECT_EQ(filesTitle(2), "2 files in this space");
    EXPECT_EQ(loadedLine(*loaded, "14:05"), "\u00B7 reflection v1 \u00B7 14:05");
}

// The first argument is the user's pick. While it is empty the connection's own files decide; once
// set it wins both ways, even false with files present and true with none.
TEST(GRPCViewTexts, TheSourceFollowsTheFilesUntilTheUserPicks)
{
    const auto withFiles = connection("", "", {"a.proto"});
    const auto without = connection("", "");
    EXPECT_TRUE(usesProtoFiles(std::nullopt, withFiles));
    EXPECT_FALSE(usesProtoFiles(std::nullopt, without));
    EXPECT_FALSE(usesProtoFiles(false, withFiles));
    EXPECT_TRUE(usesProtoFiles(true, without));
    // Output of protoc is told by its file:line:column: prefix; a plain sentence, even one ending
    // in a period, must not pass as such.
    EXPECT_TRUE(isProtocOutput("orders.proto:3:1: Expected \";\"."));
    EXPECT_FALSE(isProtocOutput("The server has no reflection service."));
}

// The picker's rows are a section per visible service, then its methods tagged "service/method".
// One extra row may lead them: the prompt when nothing is chosen, or the stored method when the
// definition doesn't list it, so that a choice is not lost from view.
TEST(GRPCViewTexts, MethodItemsKeepTheStoredChoiceVisible)
{
    // Reflect is in the definition but must give neither a section nor a method row, so three rows
    // are expected.
    const std::optional<GRPCDefinition> loaded = definition({file("o.proto", {{"Orders", 2}, {"Reflect", 1}})});
    const std::vector<MethodItem> listed {{MethodItem::Kind::section, "pkg.Orders", ""},
                                    {MethodItem::Kind::method, "M1", "pkg.Orders/M1"},
                                    {MethodItem::Kind::method, "M2", "pkg.Orders/M2"}};
    auto expected = listed;
    expected.insert(expected.begin(), {MethodItem::Kind::choose, "Choose a method", ""});
    EXPECT_EQ(methodItems(connection("", ""), loaded, false), expected);
    EXPECT_EQ(methodItems(connection("pkg.Orders", ""), loaded, false), expected) << "a half choice is no choice";

    // pkg.Gone isn't in the definition. Its row has the same text as its tag, so picking it again
    // gives back the stored service and method.
    expected = listed;
    expected.insert(expected.begin(), {MethodItem::Kind::stored, "pkg.Gone/Get", "pkg.Gone/Get"});
    EXPECT_EQ(methodItems(connection("pkg.Gone", "Get"), loaded, false), expected);
    // pkg.Orders/M1 is already the tag of a listed row, so no row is put in front.
    EXPECT_EQ(methodItems(connection("pkg.Orders", "M1"), loaded, true), listed);
    EXPECT_EQ(selectionText(connection("pkg.Orders", "M1")), "pkg.Orders/M1");
    EXPECT_EQ(selectionText(connection("", "M1")), "");

    struct Case {
        std::string tag;
        std::optional<std::pair<std::string, std::string>> method;
    };
    // The tag is split at its first slash, so "a/b/c" gives service "a" and method "b/c". Both
    // sides must be non-empty. The prompt and section rows carry an empty tag and so lead to no
    // method.
    for (const auto& c : std::vector<Case> {{"pkg.Svc/Get", std::pair<std::string, std::string>("pkg.Svc", "Get")},
                                            {"a/b/c", std::pair<std::string, std::string>("a", "b/c")},
                                            {"", std::nullopt},
                                            {"Choose a method", std::nullopt},
                                            {"/Get", std::nullopt},
                                            {"pkg.Svc/", std::nullopt}})
        EXPECT_EQ(methodFromTag(c.tag), c.method) << c.tag;
}

// The controls are the default ones unless the client streams, that is for client streaming and
// bidirectional calls. For those the second flag, for sending, is true only while the session is
// open and the stream not yet ended, and the hint tells why it isn't.
TEST(GRPCViewTexts, StreamControlsFollowTheKindAndTheSession)
{
    struct Case {
        std::optional<GRPCCallKind> kind;
        bool open, ended;
        StreamControls controls;
    };
    const std::string start = "Click Start first (Ctrl+Return)";
    // The last row has a closed session with the ended flag still set: being closed is looked at
    // first, so the hint asks for a start instead of saying that the server is answering.
    for (const auto& c : std::vector<Case> {
             {std::nullopt, true, false, {}},
             {GRPCCallKind::unary, true, false, {}},
             {GRPCCallKind::serverStreaming, true, false, {}},
             {GRPCCallKind::clientStreaming, false, false, {true, false, start}},
             {GRPCCallKind::clientStreaming, true, false, {true, true, "Send the message on the stream (Ctrl+Return)"}},
             {GRPCCallKind::bidirectional, true, true, {true, false, "You ended the stream: the server is answering"}},
             {GRPCCallKind::bidirectional, false, true, {true, false, start}},
         })
        EXPECT_EQ(streamControls(c.kind, c.open, c.ended), c.controls);
}

TEST(GRPCViewTexts, ResponseLayoutAndHeaderTexts)
{
    // A fixed start lets the tests below pass "now" as start plus an offset and expect exact
    // durations.
    const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    CallResult withStatus;
    withStatus.startedAt = start;
    // Code 0 is a status like any other here: what the layout looks at is whether a status is
    // there at all, which sets this call apart from noStatus.
    withStatus.status = TrevixKit::GRPCStatus {0, std::nullopt};
    CallResult noStatus;
    noStatus.startedAt = start;

    struct Case {
        State state;
        std::optional<CallResult> call;
        ResponseLayout layout;
    };
    // The state is judged before the call. Connecting and open show progress even if a status is
    // there, and a failed ending shows the failure over it. In the other states shown a call with
    // a status gives the result, and one without a status counts the same as no call.
    for (const auto& c : std::vector<Case> {
             {State::connecting(), withStatus, ResponseLayout::progress},
             {State::open(), std::nullopt, ResponseLayout::progress},
             {State::closed(ConnectionEnding::failed("No server")), withStatus, ResponseLayout::failure},
             {State::closed(ConnectionEnding::byYou()), withStatus, ResponseLayout::result},
             {State::closed(ConnectionEnding::byServer(std::nullopt, std::nullopt)), withStatus, ResponseLayout::result},
             {State::idle(), withStatus, ResponseLayout::result},
             {State::reconnecting(1, 3, std::nullopt), withStatus, ResponseLayout::result},
             {State::reconnecting(1, 3, std::nullopt), noStatus, ResponseLayout::beforeCall},
             {State::idle(), std::nullopt, ResponseLayout::beforeCall},
             {State::closed(ConnectionEnding::byYou()), noStatus, ResponseLayout::beforeCall},
         })
        EXPECT_EQ(responseLayout(c.state, c.call), c.layout);

    EXPECT_EQ(progressText("Say"), "Calling Say\u2026");
    EXPECT_EQ(progressText(""), "Calling \u2026");
    EXPECT_EQ(beforeCallMessage(""), "Click Invoke (Ctrl+Return) to call the method. The response, its metadata and trailers appear here.");
    EXPECT_EQ(beforeCallMessage("Say"), "Click Invoke (Ctrl+Return) to call Say. The response, its metadata and trailers appear here.");

    // Without an end the time runs to now; without a message there is no size.
    EXPECT_EQ(infoText(withStatus, start + std::chrono::milliseconds(250)), "250 ms");
    // Once the end is set, the later "now" of nine seconds no longer matters: the duration is end
    // minus start, 120 ms.
    withStatus.endedAt = start + std::chrono::milliseconds(120);
    // The size comes from the 18 bytes of the message as received, not from its JSON text, which
    // has two characters.
    withStatus.response = TrevixKit::GRPCMessage {KelvorPlatform::Bytes(18, 1), "{}"};
    EXPECT_EQ(infoText(withStatus, start + std::chrono::seconds(9)), "120 ms \u00B7 18 B");

    // An empty message and a missing one read the same, so the pane never shows a blank line for
    // either.
    EXPECT_EQ(statusMessageText({5, std::string("no such order")}), "no such order");
    EXPECT_EQ(statusMessageText({5, std::string()}), "The server gave no message.");
    EXPECT_EQ(statusMessageText({5, std::nullopt}), "The server gave no message.");
    EXPECT_EQ(metadataTitle(0), "Metadata 0");
    EXPECT_EQ(trailersTitle(2), "Trailers 2");
}

TEST(GRPCViewTexts, ResponseMessageIsPrettyOnlyWhenItParses)
{
    // Pretty text is indented by two spaces, with every array element on its own line.
    EXPECT_EQ(responseMessageText(R"({"text":"hi","n":[1,2]})"), "{\n  \"text\": \"hi\",\n  \"n\": [\n    1,\n    2\n  ]\n}");
    // Text cut off in the middle doesn't parse and comes back unchanged, so the user still sees
    // what arrived.
    EXPECT_EQ(responseMessageText(R"({"text":"cut)"), R"({"text":"cut)");
    // 250 nested arrays are balanced, so this is valid JSON, but nested too deeply to be laid out:
    // it too comes back as it was.
    std::string deep(250, '[');
    deep += std::string(250, ']');
    EXPECT_EQ(responseMessageText(deep), deep);
}

// The total counts every test, also the skipped one without a verdict, so one passed of three
// reads 1/3. An error alone is enough for a count to appear, 0/0, so that a script that broke
// before its first test still shows in the title.
TEST(GRPCViewTexts, TestsTitleCountsPassedOfAll)
{
    GRPCScriptRun run;
    EXPECT_EQ(testsTitle(run), "Tests");
    run.errors = {"ReferenceError: x"};
    EXPECT_EQ(testsTitle(run), "Tests 0/0");
    TrevixKit::TestResult passed, failed, skipped;
    passed.passed = true;
    failed.passed = false;
    run.tests = {passed, failed, skipped};
    EXPECT_EQ(testsTitle(run), "Tests 1/3");
    EXPECT_EQ(testsEmptyMessage(), "Write tests with pm.test in the On message or After response script of the call.");
}

TEST(GRPCViewTexts, SettingsShowTheBoundedValuesAndTheCertificateItems)
{
    // With no settings stored the defaults show: a deadline of 10 and a size of 4. Stored values
    // out of range are raised to the lower bound when shown, -5 to 0 and 0.5 to 1.
    auto c = connection("", "");
    EXPECT_EQ(shownDeadline(c), 10);
    EXPECT_EQ(shownMaxMessageSize(c), 4);
    c.setSetting(TrevixKit::JSONValue(-5.0), "deadline");
    c.setSetting(TrevixKit::JSONValue(0.5), "maxMessageSize");
    c.setSetting(TrevixKit::JSONValue(std::string()), "serverName");
    EXPECT_EQ(shownDeadline(c), 0);
    EXPECT_EQ(shownMaxMessageSize(c), 1) << "0.5 MB is shown as 1";
    EXPECT_EQ(shownServerName(c), "");

    // "None" always leads and has no id, so an identity's index in the pop-up is one more than its
    // place in the input: "r2", second there, is item 2.
    const auto items = identityItems({{"r1", "Client 9"}, {"r2", "Client 10"}});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (IdentityItem {std::nullopt, "None"}));
    EXPECT_EQ(items[2], (IdentityItem {"r2", "Client 10"}));
    EXPECT_EQ(selectedIdentityItem(items, std::nullopt), 0u);
    EXPECT_EQ(selectedIdentityItem(items, "r2"), 2u);
    // An id that no longer exists selects nothing. Falling back to item 0 would look as if the
    // user had picked "None".
    EXPECT_EQ(selectedIdentityItem(items, "deleted"), std::nullopt);

    // Either sign is enough. The extension decides in any case of letters, even over PEM content;
    // a name without one leaves it to the leading bytes.
    EXPECT_TRUE(certificateNeedsPassword("client.P12", "-----BEGIN CERTIFICATE-----"));
    EXPECT_TRUE(certificateNeedsPassword("bundle", std::string_view("\x30\x82\x01", 3)));
    EXPECT_FALSE(certificateNeedsPassword("client.pem", "-----BEGIN CERTIFICATE-----\n..."));
}
