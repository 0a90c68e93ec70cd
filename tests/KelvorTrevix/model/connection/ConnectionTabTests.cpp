// The connection tab: observed properties, the connection's change hook, the unsaved-changes
// test, loading and saving items, and its gRPC state.
#include <KelvorTrevix/model/connection/ConnectionTab.h>

#include <platform/ManualExecutor.h>
#include <tests/KelvorTrevix/model/support/ConnectionTestTransport.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace KelvorTrevix;
using namespace std::chrono_literals;
using TrevixKit::Connection;
using TrevixKit::Event;
using TrevixKit::Item;
using Kind = TrevixKit::Connection::Kind;

namespace {

// The tests declare the fixture before their tabs, so the tabs are destroyed first and the
// executor passed to make by name is still there while they go. A test that starts session or
// script work has to call executor.runUntilIdle() before it looks at the outcome.
struct Fixture {
    KelvorPlatform::ManualExecutor executor;
    std::shared_ptr<ConnectionTab> make(std::string name, Connection connection, std::vector<Event> events = {})
    {
        // The factory ignores the kind and returns a new scripted transport for each request, so
        // tabs of different kinds, or several tabs on one fixture, never share a transport.
        return ConnectionTab::make(executor, std::move(name), std::move(connection), std::move(events),
                                   [](Kind) { return std::make_shared<KtTest::ScriptedTransport>(); });
    }
};

Connection websocket(std::string_view url = "ws://127.0.0.1:9/chat") { return Connection(Kind::websocket, url); }

// Either name may be empty. The tests use that for a call whose method isn't chosen yet, so
// nothing is checked or filled in here.
Connection grpc(std::string service, std::string method)
{
    Connection connection(Kind::grpc, "grpc://127.0.0.1:9");
    connection.service = std::move(service);
    connection.method = std::move(method);
    return connection;
}

// The four methods cover the four pairs of streaming flags, client first and then server: Say is
// false/false, Listen false/true, Upload true/false and Talk true/true. The call-kind tests rely
// on this order, because swapping the flags would make Listen a client-streaming call.
std::shared_ptr<const TrevixProto::ProtoSchema> chatSchema()
{
    auto schema = std::make_shared<TrevixProto::ProtoSchema>();
    TrevixProto::ProtoService service {"chat.Chat", {}};
    for (auto [name, client, server] : {std::tuple {"Say", false, false}, std::tuple {"Listen", false, true},
                                        std::tuple {"Upload", true, false}, std::tuple {"Talk", true, true}})
        service.methods.push_back({name, "chat.Chat", "chat.Line", "chat.Line", client, server});
    schema->services.push_back(std::move(service));
    return schema;
}

// Two calls give two different schema objects and their own load times, so a test that needs the
// same definition twice must read it back from the tab instead of calling this again.
GRPCDefinition chatDefinition() { return {chatSchema(), "2 .proto files", std::chrono::system_clock::now(), "files:chat.proto"}; }

} // namespace

TEST(ConnectionTab, StartsCleanIdleAndOnTheSectionItsKindNeeds)
{
    struct Row {
        const char* what;
        Connection connection;
        ConnectionSection section;
    };
    // For gRPC, one empty name is enough to start on the definition section, whichever of the two
    // it is. The other kind here starts on its message.
    const Row rows[] = {
        {"websocket", websocket(), ConnectionSection::message},
        {"gRPC with a method", grpc("chat.Chat", "Say"), ConnectionSection::message},
        {"gRPC without a method", grpc("chat.Chat", ""), ConnectionSection::definition},
        {"gRPC without a service", grpc("", "Say"), ConnectionSection::definition},
    };
    Fixture f;
    for (const auto& [what, connection, section] : rows) {
        SCOPED_TRACE(what);
        auto tab = f.make("Chat", connection, {Event(Event::Listen::beforeInvoke(), "pm.test()")});
        EXPECT_EQ(tab->section.get(), section);
        // The saved state is already filled in by make, and it includes the name, the connection
        // and the script passed in, before anything has been stored.
        EXPECT_EQ(tab->saved.get(), tab->snapshot());
        EXPECT_EQ(tab->session()->state().kind, TrevixKit::ConnectionSession::State::Kind::idle);
        EXPECT_EQ(tab->scriptListen.get(), Event::Listen::beforeInvoke());
        // The first script run exists from the start with a count of zero. Observers can therefore
        // read it without a null test, and it already carries the id compared below.
        EXPECT_EQ(tab->scripts->count, 0);
    }
    // Every tab has an id of its own, and so has every tab's first script run.
    auto a = f.make("A", websocket());
    auto b = f.make("B", websocket());
    EXPECT_NE(a->id(), b->id());
    EXPECT_NE(a->scripts->id, b->scripts->id);
}

// Each observed property tells its observers only about a real change; the two without
// equality tell them about every assignment.
TEST(ConnectionTab, ObservedPropertiesNotifyByTheirRule)
{
    struct Row {
        const char* property;
        // The accessors return a reference, which is why each lambda spells out its result as
        // auto&. Plain deduction would try to copy the signal, and signals can't be copied.
        std::function<boost::signals2::signal<void()>&(ConnectionTab&)> signal;
        std::function<void(ConnectionTab&)> changeIt;
        std::function<void(ConnectionTab&)> assignTheSame;
        bool alwaysNotifies = false;
    };
    using T = ConnectionTab;
    // Each changeIt must write a value that differs from the one in a new tab, or its row would
    // count no notification. assignTheSame reads the current value and writes it back. The
    // connection row changes through editConnection and repeats through setConnection, so both
    // ways of writing are held to the same rule.
    const Row rows[] = {
        {"name", [](T& t) -> auto& { return t.name().changed; }, [](T& t) { t.name().set("Other"); },
         [](T& t) { t.name().set(t.name().get()); }},
        {"connection", [](T& t) -> auto& { return t.connectionChanged(); },
         [](T& t) { t.editConnection([](Connection& c) { c.url = TrevixKit::RequestURL("ws://127.0.0.1:1/"); }); },
         [](T& t) { t.setConnection(t.connection().get()); }},
        {"collectionID", [](T& t) -> auto& { return t.collectionID().changed; }, [](T& t) { t.collectionID().set("c1"); },
         [](T& t) { t.collectionID().set(t.collectionID().get()); }},
        {"itemID", [](T& t) -> auto& { return t.itemID().changed; }, [](T& t) { t.itemID().set("i1"); },
         [](T& t) { t.itemID().set(t.itemID().get()); }},
        {"section", [](T& t) -> auto& { return t.section.changed; }, [](T& t) { t.section.set(ConnectionSection::auth); },
         [](T& t) { t.section.set(t.section.get()); }},
        {"filter", [](T& t) -> auto& { return t.filter.changed; }, [](T& t) { t.filter.set(TrevixKit::LogFilter::sent); },
         [](T& t) { t.filter.set(t.filter.get()); }},
        {"search", [](T& t) -> auto& { return t.search.changed; }, [](T& t) { t.search.set("x"); }, [](T& t) { t.search.set(t.search.get()); }},
        {"topicFilter", [](T& t) -> auto& { return t.topicFilter.changed; }, [](T& t) { t.topicFilter.set("a/#"); },
         [](T& t) { t.topicFilter.set(t.topicFilter.get()); }},
        {"openEntries", [](T& t) -> auto& { return t.openEntries.changed; }, [](T& t) { t.openEntries.set({3}); },
         [](T& t) { t.openEntries.set(t.openEntries.get()); }},
        {"messageProblem", [](T& t) -> auto& { return t.messageProblem.changed; }, [](T& t) { t.messageProblem.set("Bad"); },
         [](T& t) { t.messageProblem.set(t.messageProblem.get()); }},
        {"argument", [](T& t) -> auto& { return t.argument.changed; }, [](T& t) { t.argument.set(2); },
         [](T& t) { t.argument.set(t.argument.get()); }},
        {"connectedWith", [](T& t) -> auto& { return t.connectedWith.changed; }, [](T& t) { t.connectedWith.set(t.connection().get()); },
         [](T& t) { t.connectedWith.set(t.connectedWith.get()); }},
        {"events", [](T& t) -> auto& { return t.events.changed; },
         [](T& t) { t.events.set({Event(Event::Listen::afterResponse(), "x")}); }, [](T& t) { t.events.set(t.events.get()); }},
        {"scriptListen", [](T& t) -> auto& { return t.scriptListen.changed; },
         [](T& t) { t.scriptListen.set(Event::Listen::afterResponse()); }, [](T& t) { t.scriptListen.set(t.scriptListen.get()); }},
        {"showsTests", [](T& t) -> auto& { return t.showsTests.changed; }, [](T& t) { t.showsTests.set(true); },
         [](T& t) { t.showsTests.set(t.showsTests.get()); }},
        {"isStartingCall", [](T& t) -> auto& { return t.isStartingCall.changed; }, [](T& t) { t.isStartingCall.set(true); },
         [](T& t) { t.isStartingCall.set(t.isStartingCall.get()); }},
        {"isLoadingDefinition", [](T& t) -> auto& { return t.isLoadingDefinition.changed; }, [](T& t) { t.isLoadingDefinition.set(true); },
         [](T& t) { t.isLoadingDefinition.set(t.isLoadingDefinition.get()); }},
        {"definitionProblem", [](T& t) -> auto& { return t.definitionProblem.changed; }, [](T& t) { t.definitionProblem.set("No"); },
         [](T& t) { t.definitionProblem.set(t.definitionProblem.get()); }},
        {"responsePart", [](T& t) -> auto& { return t.responsePart.changed; },
         [](T& t) { t.responsePart.set(GRPCResponsePart::trailers); }, [](T& t) { t.responsePart.set(t.responsePart.get()); }},
        {"clientIdentity", [](T& t) -> auto& { return t.clientIdentity.changed; }, [](T& t) { t.clientIdentity.set("ref-1"); },
         [](T& t) { t.clientIdentity.set(t.clientIdentity.get()); }},
        {"saved", [](T& t) -> auto& { return t.saved.changed; }, [](T& t) { t.saved.set({"Renamed", t.connection().get(), {}}); },
         [](T& t) { t.saved.set(t.saved.get()); }},
        {"definition", [](T& t) -> auto& { return t.definition.changed; }, [](T& t) { t.definition.set(chatDefinition()); },
         [](T& t) { t.definition.set(t.definition.get()); }, true},
        {"scripts", [](T& t) -> auto& { return t.scripts.changed; }, [](T& t) { t.scripts.set(GRPCScriptRun()); },
         [](T& t) { t.scripts.set(t.scripts.get()); }, true},
    };
    Fixture f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        // A new tab for each row keeps the starting values known; a value left by an earlier row
        // could turn a later change into a repeat.
        auto tab = f.make("Chat", websocket());
        int notified = 0;
        // The scoped connection is declared after the counter and the tab, so it disconnects
        // before either is gone and the lambda can't be called with a dead counter.
        boost::signals2::scoped_connection watch = row.signal(*tab).connect([&] { ++notified; });
        row.changeIt(*tab);
        EXPECT_EQ(notified, 1) << "a change";
        row.assignTheSame(*tab);
        EXPECT_EQ(notified, row.alwaysNotifies ? 2 : 1) << "the same value again";
    }
}

TEST(ConnectionTab, ConnectionHookCallsTopicsThenMessageOnlyForTheirChanges)
{
    struct Row {
        const char* what;
        std::function<void(Connection&)> edit;
        std::vector<std::string> calls;
    };
    // The row that switches a topic off indexes topics[0], and the last row counts clear() as a
    // change. Both depend on a new MQTT connection having at least one topic already. The address
    // and setting rows expect no calls, because the two callbacks hear of nothing but topics and
    // message.
    const Row rows[] = {
        {"nothing", [](Connection&) {}, {}},
        {"the address", [](Connection& c) { c.url = TrevixKit::RequestURL("mqtt://127.0.0.1:2"); }, {}},
        {"a setting", [](Connection& c) { c.setSetting(TrevixKit::JSONValue(30.0), "keepAlive"); }, {}},
        {"a topic", [](Connection& c) { c.topics.push_back({"a/+", 1, true}); }, {"topics"}},
        {"a topic switched off", [](Connection& c) { c.topics[0].isEnabled = false; }, {"topics"}},
        {"the message", [](Connection& c) { c.message.text = "hello"; }, {"message"}},
        {"topics and message", [](Connection& c) { c.topics.clear(); c.message.topic = "x"; }, {"topics", "message"}},
    };
    Fixture f;
    for (const auto& [what, edit, expected] : rows) {
        SCOPED_TRACE(what);
        auto tab = f.make("Broker", Connection(Kind::mqtt, "mqtt://127.0.0.1:1"));
        // One list takes the calls of both callbacks, so a single comparison checks which ran, how
        // often and in what order. Two counters would miss the message callback running before the
        // topics one.
        std::vector<std::string> calls;
        int notified = 0;
        tab->onTopicsChange = [&] { calls.push_back("topics"); };
        tab->onMessageChange = [&] { calls.push_back("message"); };
        tab->connectionChanged().connect([&] { ++notified; });
        tab->editConnection(edit);
        EXPECT_EQ(calls, expected);
        // One edit is one notification however many parts it touches: the last row makes two
        // callback calls but still counts 1. The expected number depends on the text of the first
        // row, so renaming "nothing" changes what is expected of it.
        EXPECT_EQ(notified, std::string_view(what) == "nothing" ? 0 : 1) << "observers hear of a real change only";
    }
}

TEST(ConnectionTab, ACallbackThatAssignsAgainDoesNotConfuseTheHook)
{
    Fixture f;
    auto tab = f.make("Broker", Connection(Kind::mqtt, "mqtt://127.0.0.1:1"));
    std::vector<std::string> calls;
    // The topics callback puts a message in; the message callback of the outer assignment
    // still runs once for the outer change, and the inner one reports its own change.
    tab->onTopicsChange = [&] {
        calls.push_back("topics");
        // The size test lets the first topics call alone start the nested edit. If the nested edit
        // wrongly reported topics again, the extra entry would show in the list without setting
        // off another edit.
        if (calls.size() == 1)
            tab->editConnection([](Connection& c) { c.message.text = "from the callback"; });
    };
    tab->onMessageChange = [&] { calls.push_back("message"); };
    tab->editConnection([](Connection& c) { c.topics.clear(); });
    // The outer edit clears topics and nothing else, so the single message entry belongs to the
    // nested edit. A hook that compared the old connection with the live one after the topics
    // callback returned would find the nested text too and add a second message entry.
    EXPECT_EQ(calls, (std::vector<std::string> {"topics", "message"}));
    EXPECT_EQ(tab->connection()->message.text, "from the callback");
    // Both writes must survive: the nested edit starts from the connection whose topics are
    // already cleared, and the outer assignment mustn't put its own older message back afterwards.
    EXPECT_TRUE(tab->connection()->topics.empty());
}

// A key in the composer writes the text alone: views that show nothing of it tell by the
// count of the other writes, which every other write moves.
TEST(ConnectionTab, AMessageTextEditWritesTheTextAloneAndSaysSo)
{
    Fixture f;
    auto tab = f.make("Broker", Connection(Kind::mqtt, "mqtt://127.0.0.1:1"));
    std::vector<std::string> calls;
    tab->onTopicsChange = [&] { calls.push_back("topics"); };
    tab->onMessageChange = [&] { calls.push_back("message"); };
    int notified = 0;
    boost::signals2::scoped_connection watch = tab->connectionChanged().connect([&] { ++notified; });

    // This is a copy, not a reference to the tab's connection, so the write below can't change
    // what it is compared with.
    const Connection before = tab->connection().get();
    const auto others = tab->otherWrites();
    EXPECT_TRUE(tab->setMessageText("hello"));
    EXPECT_EQ(tab->connection()->message.text, "hello");
    Connection expected = before;
    expected.message.text = "hello";
    EXPECT_EQ(tab->connection().get(), expected) << "nothing else written";
    EXPECT_EQ(calls, std::vector<std::string> {"message"});
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(tab->otherWrites(), others);

    // Writing the stored text again returns false and stops there: no message callback and no
    // notification. Callers can use the result to tell whether anything happened.
    EXPECT_FALSE(tab->setMessageText("hello")) << "the same text";
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(calls.size(), 1u);

    // The first of these changes nothing but the message text, yet it must move the count. What
    // matters is the way the write is made, not what it changes: editConnection and setConnection
    // count, setMessageText doesn't.
    const std::function<void(ConnectionTab&)> otherWrites[] = {
        [](ConnectionTab& t) { t.editConnection([](Connection& c) { c.message.text = "whole"; }); },
        [](ConnectionTab& t) { t.editConnection([](Connection& c) { c.url.setRaw("mqtt://127.0.0.1:2"); }); },
        [](ConnectionTab& t) { t.setConnection(Connection(Kind::mqtt)); },
    };
    for (const auto& write : otherWrites) {
        // The count is read again for each write because all three act on the same tab. The check
        // asks for a larger number and not for exactly one more, so the size of the step is left
        // open.
        const auto count = tab->otherWrites();
        write(*tab);
        EXPECT_GT(tab->otherWrites(), count);
    }
}

// A key handed on as its edit moves only the bytes after it, and the view's whole text is read
// only for an edit made against another text (one written from elsewhere in between), which
// never lands where it doesn't fit: that whole text is written instead.
TEST(ConnectionTab, AKeyGivenAsItsEditWritesTheViewsText)
{
    struct Row {
        const char* what;
        std::string stored;
        // An edit is an offset, a number of bytes removed and the bytes put in their place.
        // Offsets are bytes, not characters: é takes two bytes in UTF-8, so {1, 2, ...} after the
        // h removes that one letter.
        TextEdit edit;
        std::string text;   // the view's whole text after the edit
        bool changed;
        std::string written;   // the tab's text after the write
        bool readsWhole;       // whether the view's whole text was asked for
    };
    // An edit fits when it lies inside the stored text and leaves the size the view reports. In
    // "hello", {2, 0, "X"} gives 5 - 0 + 1 = 6, the size of "heXllo", so it is applied. {0, 0,
    // "X"} also gives 6, but "Xhello!" has 7 bytes, so the whole text is read. Offset 5 lies
    // outside "hi", so that edit is dropped for the whole text as well.
    const Row rows[] = {
        {"a letter typed in the middle", "hello", {2, 0, "X"}, "heXllo", true, "heXllo", false},
        {"a backspace at the end", "hello", {4, 1, ""}, "hell", true, "hell", false},
        {"a selection replaced by several bytes", "héllo", {1, 2, "\xF0\x9F\x98\x80"}, "h\xF0\x9F\x98\x80llo", true,
         "h\xF0\x9F\x98\x80llo", false},
        {"a letter typed over itself", "hello", {1, 1, "e"}, "hello", false, "hello", false},
        {"an edit past the end of the stored text", "hi", {5, 0, "X"}, "hello X", true, "hello X", true},
        {"an edit that leaves another size", "hello", {0, 0, "X"}, "Xhello!", true, "Xhello!", true},
        // An edit that fits a same-size text lands as an edit: the view's text and the stored
        // one must then agree, which the composer makes sure of by the write counts.
        {"a same-size text written in between", "HELLO", {5, 0, "!"}, "hello!", true, "HELLO!", false},
    };
    for (const auto& [what, stored, edit, text, changed, written, readsWhole] : rows) {
        SCOPED_TRACE(what);
        Fixture f;
        auto tab = f.make("Chat", Connection(Kind::websocket, "ws://127.0.0.1:1"));
        // The stored text goes in before the callback is set and the write count is read, so the
        // numbers below belong to the edit alone.
        tab->setMessageText(stored);
        int messageCalls = 0;
        tab->onMessageChange = [&] { ++messageCalls; };
        const auto others = tab->otherWrites();
        int wholeReads = 0;
        // The view's size is passed by value, but its text only through a callback, so a long text
        // costs nothing while edits fit. The capture refers to the row's own string, which keeps
        // the returned view valid during the call.
        EXPECT_EQ(tab->editMessageText(edit, text.size(), [&, &text = text] { ++wholeReads; return std::string_view(text); }), changed);
        EXPECT_EQ(wholeReads, readsWhole ? 1 : 0);
        EXPECT_EQ(tab->connection()->message.text, written);
        EXPECT_EQ(messageCalls, changed ? 1 : 0);
        // Falling back to the whole text is still a text write, so the count of other writes stays
        // put in those rows too.
        EXPECT_EQ(tab->otherWrites(), others);
    }
}

// The unsaved-changes test keeps what it compared until the tab or the saved state is
// written again: every step's answer must be the one a fresh comparison gives.
TEST(ConnectionTab, TheUnsavedMarkFollowsEveryStepOfTyping)
{
    using Step = std::pair<std::function<void(ConnectionTab&)>, bool>;
    // The returned lambda keeps its own copy of the text, because the steps run long after this
    // call has returned. The address helper does the same with its URL.
    const auto type = [](std::string text) { return [text](ConnectionTab& t) { t.setMessageText(text); }; };
    const auto address = [](std::string url) {
        return [url](ConnectionTab& t) { t.editConnection([&](Connection& c) { c.url.setRaw(url); }); };
    };
    struct Row {
        const char* what;
        bool v3;
        std::vector<Step> steps;
    };
    const std::string original = "abc";
    // Each step gives a write and the answer expected after it. "abd" has the size of "abc", so
    // comparing sizes alone would miss it. After "abd" is saved, "abc" is the changed text and
    // "abd" the clean one. In the last row clearing the messages makes the tab clean although
    // "abcd" is still typed, since the composed text doesn't count there.
    const Row rows[] = {
        {"typing away and back", false, {{type("abcd"), true}, {type("abc"), false}}},
        {"a text of the saved size", false, {{type("abd"), true}, {type("abc"), false}, {type("xyz"), true}}},
        {"saved, then typed back", false,
         {{type("abd"), true}, {[](ConnectionTab& t) { t.markSaved(); }, false}, {type("abc"), true}, {type("abd"), false}}},
        {"the saved state replaced under an unchanged text", false,
         {{[](ConnectionTab& t) {
               // This item has the tab's name and address, so the text is the one difference.
               // Recording it makes the tab unsaved without any write to the tab, and typing that
               // same text makes it clean again.
               Item theirs("Chat", websocket());
               theirs.connection->message.text = "theirs";
               t.markSaved(theirs);
           },
           true},
          {type("theirs"), false}}},
        {"scripts changed after a comparison", false,
         {{type("abc!"), true}, {type("abc"), false}, {[](ConnectionTab& t) { t.events.set({Event(Event::Listen::beforeInvoke(), "1")}); }, true}}},
        {"the address with text edits around it", false,
         {{address("ws://127.0.0.1:2/"), true}, {type("abcd"), true}, {address("ws://127.0.0.1:9/chat"), true}, {type("abc"), false}}},
        {"saved at once: text never counts", true,
         {{type("abcd"), false}, {type("abd"), false}, {address("ws://127.0.0.1:2/"), true}, {type("abc"), true},
          {address("ws://127.0.0.1:9/chat"), false}}},
        {"saved at once: the saved messages count", true,
         {{[](ConnectionTab& t) { t.editConnection([](Connection& c) { c.messages.push_back(c.message); }); }, true},
          {type("abcd"), true},
          {[](ConnectionTab& t) { t.editConnection([](Connection& c) { c.messages.clear(); }); }, false}}},
    };
    Fixture f;
    for (const auto& [what, v3, steps] : rows) {
        SCOPED_TRACE(what);
        Connection connection = websocket();
        connection.message.text = original;
        auto tab = f.make("Chat", connection);
        // The row's flag is copied into the lambda, since the tab keeps the function and asks it
        // again later.
        tab->isV3 = [v3 = v3] { return v3; };
        tab->itemID().set("item-1");
        tab->collectionID().set("col-1");
        // Besides checking that setting the ids is no change, this first question makes the tab
        // compare once, so the first step already has to get past a kept result.
        EXPECT_FALSE(tab->isDirty());
        int index = 0;
        for (const auto& [step, dirty] : steps) {
            SCOPED_TRACE(index++);
            step(*tab);
            EXPECT_EQ(tab->isDirty(), dirty);
            // The second question comes with no write in between, so a kept comparison may answer
            // it. Asking once would never show a wrong answer that appears on reuse.
            EXPECT_EQ(tab->isDirty(), dirty) << "asked again";
        }
    }
}

TEST(ConnectionTab, AnUnsavedTabIsDirtyWhenItsConnectionOrScriptsLeaveTheDefaults)
{
    Fixture f;
    for (auto kind : Connection::allKinds) {
        SCOPED_TRACE(std::string(Connection::title(kind)));
        auto tab = f.make("Untitled", Connection(kind));
        EXPECT_FALSE(tab->isDirty());
        tab->name().set("Anything");   // the name alone never counts
        EXPECT_FALSE(tab->isDirty());
        tab->editConnection([](Connection& c) { c.url = TrevixKit::RequestURL("ws://127.0.0.1:1"); });
        EXPECT_TRUE(tab->isDirty());
        // Putting the kind's default connection back removes the address change, so the script
        // list set next is the only thing left that can make the tab unsaved.
        tab->setConnection(Connection(kind));
        tab->events.set({Event(Event::Listen::beforeInvoke(), "")});
        EXPECT_TRUE(tab->isDirty()) << "a script list, even of an empty script";
    }
}

TEST(ConnectionTab, ASavedTabComparesWithWhatWasSaved)
{
    Fixture f;
    auto tab = f.make("Chat", websocket());
    // Setting the ids makes this a stored tab, whose name counts; in a tab without an item id it
    // doesn't. The saved state is still the one from make, so the tab starts clean.
    tab->itemID().set("item-1");
    tab->collectionID().set("col-1");
    EXPECT_FALSE(tab->isDirty());
    tab->name().set("Chat 2");
    EXPECT_TRUE(tab->isDirty());
    tab->name().set("Chat");
    EXPECT_FALSE(tab->isDirty()) << "renamed back";
    tab->events.set({Event(Event::Listen::onIncomingMessage(), "pm.test('x', () => {})")});
    EXPECT_TRUE(tab->isDirty());
    tab->markSaved();
    EXPECT_FALSE(tab->isDirty());
    EXPECT_EQ(tab->saved->events.size(), 1u);
}

// A stored non-gRPC tab of a Collection v3 folder writes its composed message at once, so
// the message alone makes no unsaved change; anything else still does.
TEST(ConnectionTab, TheComposedMessageCountsUnlessItIsSavedAtOnce)
{
    struct Row {
        const char* what;
        Connection connection;
        bool stored;
        bool v3;
        bool editAddressToo;
        bool dirty;
    };
    const Row rows[] = {
        {"websocket in v3", websocket(), true, true, false, false},
        {"websocket in v3, address too", websocket(), true, true, true, true},
        {"websocket in v2.1", websocket(), true, false, false, true},
        {"gRPC in v3", grpc("chat.Chat", "Say"), true, true, false, true},
        {"unsaved websocket, v3 answered", websocket(), false, true, false, true},
    };
    Fixture f;
    for (const auto& [what, connection, stored, v3, editAddressToo, dirty] : rows) {
        SCOPED_TRACE(what);
        auto tab = f.make("Chat", connection);
        tab->isV3 = [v3 = v3] { return v3; };
        // The item id alone makes the tab stored here; no collection id is set, and
        // savesMessageAtOnce still has to be true for the websocket rows in v3. Without the id, a
        // true answer from isV3 isn't enough, and the typed text counts.
        if (stored)
            tab->itemID().set("item-1");
        tab->editConnection([&, editAddressToo = editAddressToo](Connection& c) {
            c.message.text = "typed";
            if (editAddressToo)
                c.url = TrevixKit::RequestURL("ws://127.0.0.1:2/");
        });
        EXPECT_EQ(tab->savesMessageAtOnce(), stored && v3 && connection.kind() != Kind::grpc);
        EXPECT_EQ(tab->isDirty(), dirty);
    }
}

TEST(ConnectionTab, LoadTakesTheItemAndLeavesTheTabClean)
{
    Fixture f;
    auto tab = f.make("Chat", websocket());
    tab->itemID().set("item-1");
    // The new name makes the tab differ from its saved state, so the clean result below has to
    // come from load replacing both.
    tab->name().set("Edited");
    int connectionCalls = 0;
    // The count reaches 1 because the stored message differs from the empty one in the tab. An
    // item with an equal message would leave it at 0, as the hook compares before it calls.
    tab->onMessageChange = [&] { ++connectionCalls; };

    Item item("Stored", websocket("ws://127.0.0.1:5/"));
    item.connection->message.text = "stored message";
    item.events = {Event(Event::Listen::afterResponse(), "pm.test('a', () => {})")};
    tab->load(item);
    EXPECT_EQ(tab->name().get(), "Stored");
    EXPECT_EQ(tab->connection().get(), *item.connection);
    EXPECT_EQ(tab->events.get(), item.events);
    EXPECT_EQ(connectionCalls, 1) << "the change hook ran for the new connection";
    EXPECT_FALSE(tab->isDirty());

    // An item without a connection keeps the tab's connection.
    const Connection before = tab->connection().get();
    // A folder still replaces the name and the scripts, so only the connection is kept. The tab is
    // clean afterwards because the saved state takes that kept connection as well.
    tab->load(Item::folder("Folder"));
    EXPECT_EQ(tab->name().get(), "Folder");
    EXPECT_EQ(tab->connection().get(), before);
    EXPECT_TRUE(tab->events->empty());
    EXPECT_FALSE(tab->isDirty());
}

TEST(ConnectionTab, MarkSavedAsRecordsTheItemWithoutTouchingTheTab)
{
    Fixture f;
    auto tab = f.make("Mine", websocket("ws://127.0.0.1:1/mine"));
    tab->itemID().set("item-1");
    Item theirs("Theirs", websocket("ws://127.0.0.1:1/theirs"));
    // Only the saved state is written. Name and address now both differ from it, so the tab counts
    // as changed while its own content stays as the user left it.
    tab->markSaved(theirs);
    EXPECT_EQ(tab->name().get(), "Mine");
    EXPECT_EQ(tab->saved->name, "Theirs");
    EXPECT_EQ(tab->saved->connection, *theirs.connection);
    EXPECT_TRUE(tab->isDirty());

    // An item without a connection records the tab's own one.
    tab->markSaved(Item::folder("Mine"));
    // The folder has the tab's name and neither has scripts, so with the tab's own connection
    // recorded nothing differs and the tab becomes clean again.
    EXPECT_EQ(tab->saved->connection, tab->connection().get());
    EXPECT_FALSE(tab->isDirty());
}

TEST(ConnectionTab, ItemUpdatingKeepsEveryOtherFieldAndNewItemsGetFreshIDs)
{
    Fixture f;
    auto tab = f.make("Chat", websocket(), {Event(Event::Listen::beforeInvoke(), "1")});
    Item stored("Old", websocket("ws://127.0.0.1:3/old"));
    stored.description = "kept";
    stored.seq = 4;
    stored.variables = {TrevixKit::KeyValue {"k", "v"}};
    // The stored item supplies the id, description, order and variables, and the tab overwrites
    // name, connection and events. Building a new item here would lose whatever the tab doesn't
    // show.
    const Item updated = tab->item(stored);
    EXPECT_EQ(updated.id, stored.id);
    EXPECT_EQ(updated.description, stored.description);
    EXPECT_EQ(updated.seq, stored.seq);
    EXPECT_EQ(updated.variables, stored.variables);
    EXPECT_EQ(updated.name, "Chat");
    EXPECT_EQ(updated.connection, tab->connection().get());
    EXPECT_EQ(updated.events, tab->events.get());

    const Item first = tab->newItem("Saved As");
    const Item second = tab->newItem("Saved As");
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.name, "Saved As") << "the given name, not the tab's";
    EXPECT_EQ(first.connection, tab->connection().get());
    EXPECT_EQ(first.events, tab->events.get());
    // UUID text is 32 hex digits and 4 hyphens, which makes 36 characters. The next check rules
    // out capital hex digits, so ids can be compared as plain text.
    EXPECT_EQ(first.id.size(), 36u);
    EXPECT_EQ(first.id.find_first_of("ABCDEF"), std::string::npos) << "lower-case UUID text";
}

TEST(ConnectionSection, RawValuesAndTheSectionsOfEachKind)
{
    for (auto section : allConnectionSections)
        EXPECT_EQ(connectionSectionFrom(rawValue(section)), section);
    // Matching is exact: a capital letter or an empty string gives no section, not a default one,
    // and the caller has to handle that.
    EXPECT_EQ(connectionSectionFrom("Settings"), std::nullopt);
    EXPECT_EQ(connectionSectionFrom(""), std::nullopt);

    using enum ConnectionSection;
    struct Row {
        Kind kind;
        std::vector<ConnectionSection> sections;
    };
    // The lists are compared in order, so moving a section fails as surely as leaving one out. The
    // second binding is called expected because the name sections would hide the function called
    // in the loop.
    for (const auto& [kind, expected] : {
             Row {Kind::websocket, {message, params, headers, auth, settings}},
             Row {Kind::socketio, {message, events, params, headers, auth, settings}},
             Row {Kind::mqtt, {message, topics, auth, will, settings}},
             Row {Kind::grpc, {message, headers, auth, definition, scripts, settings}},
         }) {
        const auto offered = sections(kind);
        EXPECT_EQ(std::vector(offered.begin(), offered.end()), expected) << Connection::title(kind);
    }
}

TEST(ConnectionTabGRPC, SelectedMethodAndCallKindFollowTheDefinition)
{
    using TrevixKit::GRPCCallKind;
    struct Row {
        const char* service;
        const char* method;
        std::optional<GRPCCallKind> kind;
    };
    // The names are looked up in the loaded schema, where the service is stored as "chat.Chat".
    // Say has neither flag and is unary, and Talk has both and is bidirectional. A name that isn't
    // found gives no kind, not unary.
    const Row rows[] = {
        {"chat.Chat", "Say", GRPCCallKind::unary},
        {"chat.Chat", "Listen", GRPCCallKind::serverStreaming},
        {"chat.Chat", "Upload", GRPCCallKind::clientStreaming},
        {"chat.Chat", "Talk", GRPCCallKind::bidirectional},
        {".chat.Chat", "Talk", GRPCCallKind::bidirectional},   // a leading full stop is left out
        {"chat.Chat", "Missing", std::nullopt},
        {"Chat", "Say", std::nullopt},                           // the full name is needed
        {"chat.Chat", "", std::nullopt},
    };
    Fixture f;
    for (const auto& [service, method, kind] : rows) {
        SCOPED_TRACE(std::string(service) + "/" + method);
        auto tab = f.make("Call", grpc(service, method));
        EXPECT_EQ(tab->selectedMethod(), std::nullopt) << "nothing loaded yet";
        tab->definition.set(chatDefinition());
        EXPECT_EQ(tab->callKind(), kind);
        EXPECT_EQ(tab->selectedMethod().has_value(), kind.has_value());
        if (kind)
            EXPECT_EQ(tab->selectedMethod()->name, method);
    }
}

TEST(ConnectionTabGRPC, WithoutADefinitionTheCallKindIsTheLastCallsOrNone)
{
    Fixture f;
    // The tab selects Talk while the call made below is to Listen, so the two sources give
    // different kinds and each result shows which one was used.
    auto tab = f.make("Call", grpc("chat.Chat", "Talk"));
    EXPECT_EQ(tab->callKind(), std::nullopt);

    TrevixKit::ResolvedConnection resolved(Kind::grpc, "http://127.0.0.1:9", {}, TrevixKit::ConnectionSettings(std::map<std::string, TrevixKit::JSONValue> {}));
    TrevixKit::GRPCCall call;
    call.path = "/chat.Chat/Listen";
    call.kind = TrevixKit::GRPCCallKind::serverStreaming;
    resolved.grpc = call;
    tab->session()->connect(resolved);
    f.executor.runUntilIdle();
    // The session is disconnected before the kind is asked for, so the answer has to come from the
    // call the session still remembers, not from an active connection.
    tab->session()->disconnect();
    f.executor.runUntilIdle();
    ASSERT_TRUE(tab->session()->call());
    EXPECT_EQ(tab->callKind(), TrevixKit::GRPCCallKind::serverStreaming);

    // A loaded definition that names the method wins over the last call.
    tab->definition.set(chatDefinition());
    EXPECT_EQ(tab->callKind(), TrevixKit::GRPCCallKind::bidirectional);
}

TEST(ConnectionTabGRPC, HasScriptLooksAtTheFirstSwitchedOnScriptOfTheKind)
{
    const auto onMessage = Event::Listen::onIncomingMessage();
    auto off = Event(onMessage, "pm.test('off', () => {})");
    off.isDisabled = true;
    struct Row {
        const char* what;
        std::vector<Event> events;
        bool has;
    };
    // The first switched-on script of the kind decides alone: a switched-off one is passed over,
    // but a blank one ends the search, so code after it doesn't count. The blank row holds a
    // no-break space, two bytes in UTF-8, which a test for ASCII spaces would take for code.
    const Row rows[] = {
        {"none", {}, false},
        {"code", {Event(onMessage, "pm.test()")}, true},
        {"only spaces and line breaks", {Event(onMessage, " \n\t\r\n \u00A0")}, false},
        {"switched off", {off}, false},
        {"switched off, then code", {off, Event(onMessage, "x")}, true},
        {"empty first, code later", {Event(onMessage, "  "), Event(onMessage, "x")}, false},
        {"another kind", {Event(Event::Listen::afterResponse(), "x")}, false},
    };
    Fixture f;
    for (const auto& [what, events, has] : rows) {
        auto tab = f.make("Call", grpc("chat.Chat", "Say"), events);
        EXPECT_EQ(tab->hasScript(onMessage), has) << what;
    }
}

namespace {

// The sleep keeps this script unfinished while the executor runs its ready work, so it is still
// queued when the tab closes and can't have ended by itself.
KelvorPlatform::Task<void> longScript() { co_await KelvorPlatform::sleepFor(1h); }

} // namespace

TEST(ConnectionTab, ClosingEndsTheSessionAndTheScripts)
{
    Fixture f;
    std::shared_ptr<ConnectionTab> tab = f.make("Chat", websocket());
    // Closing is called through the base type, the way code that holds tabs of any sort would call
    // it, so this also checks that the call reaches the connection tab's own clean-up.
    ItemTab& asItemTab = *tab;
    tab->session()->connect(TrevixKit::ResolvedConnection(Kind::websocket, "ws://127.0.0.1:9/chat", {},
                                                          TrevixKit::ConnectionSettings(std::map<std::string, TrevixKit::JSONValue> {})));
    f.executor.runUntilIdle();
    // These are assertions that stop the test, because a session that never started, or a script
    // that was never queued, would let the final checks pass without closing having done anything.
    ASSERT_TRUE(tab->session()->isActive());
    tab->queueScript(longScript());
    f.executor.runUntilIdle();
    ASSERT_TRUE(tab->hasQueuedScripts());

    asItemTab.closing();
    // Ending the session and cancelling the script may leave work on the executor, so it is run to
    // the end before the two states are read.
    f.executor.runUntilIdle();
    EXPECT_FALSE(tab->session()->isActive());
    EXPECT_FALSE(tab->hasQueuedScripts());
}
