// The code inspector's targets, remembered choices, code and masking over a real model.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/shell/CodePanel.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <platform/Translate.h>

#include <gtest/gtest.h>

#include <map>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Auth;
using TrevixKit::Connection;
using TrevixKit::KeyValue;

namespace {

// The secret variable's value in both the panel's environment and the mask test's context. The
// query row of the mask test spells it out again, so a change here must be made there too.
constexpr const char* tokenValue = "tok-5ecret-1234";

// Makes an auth of the given type from pairs of key and value. setValue() takes them the other way
// round, value first.
Auth auth(const std::string& type, std::vector<std::pair<std::string, std::string>> values)
{
    Auth made(type);
    for (const auto& [key, value] : values)
        made.setValue(value, key);
    return made;
}

// A running model whose active environment has one secret variable, token, and one plain variable,
// host. The environment is seeded before the model starts and is then made active by its id. The
// methods open tabs in that model, and the newest tab is the one they go on to edit through
// selectedTab().
struct Panel {
    ModelHarness harness;
    AppModel* model = nullptr;

    Panel()
    {
        harness.seedEnvironment(TrevixKit::VariableEnvironment(
            "Staging", {KeyValue("token", tokenValue, std::nullopt, true, "secret"), KeyValue("host", "http://127.0.0.1:9")}, "env-s",
            "environment"));
        model = &harness.start();
        model->setActiveEnvironmentID(std::string("env-s"));
    }
    std::shared_ptr<RequestTab> request(const std::string& url, std::optional<Auth> own)
    {
        openNewRequestTab(*model);
        auto tab = model->selectedTab()->requestTab();
        // This is a copy of the tab's request. The edits reach the tab only through set() below.
        // With no auth given, the request's own auth is cleared.
        auto request = tab->request.get();
        request.url = TrevixKit::RequestURL(url);
        request.auth = std::move(own);
        tab->request.set(request);
        return tab;
    }
    // A new connection tab of that kind with an address to reach.
    void connection(Connection::Kind kind)
    {
        model->newConnectionTab(kind);
        const std::map<Connection::Kind, std::string> addresses {{Connection::Kind::websocket, "ws://127.0.0.1:9/chat"},
                                                                 {Connection::Kind::socketio, "http://127.0.0.1:9"},
                                                                 {Connection::Kind::mqtt, "mqtt://127.0.0.1:1883"},
                                                                 {Connection::Kind::grpc, "grpc://127.0.0.1:50051"}};
        // at() throws for a kind missing from the map, so a new connection kind needs an address
        // here before a test can open it.
        model->selectedTab()->connectionTab()->editConnection(
            [&](Connection& connection) { connection.url = TrevixKit::RequestURL(addresses.at(kind)); });
    }
    // The selection is an optional index into the targets. "(none)" stands for no selection, so a
    // table row can expect that like any other value.
    std::string selectedValue(const CodePanel::Shown& shown) const
    {
        return shown.selected ? shown.targets[*shown.selected].value : "(none)";
    }
};

} // namespace

TEST(CodePanel, TheMaskNamesSecretVariablesAndHidesTheAuthCredentials)
{
    // The mask is tried here without a model, on a context made by hand. The fourth argument of a
    // row switches it on or off and the fifth marks it as secret: "user" is on but plain, and
    // "off" is secret but switched off, so neither value may be masked.
    TrevixKit::VariableContext context;
    context.environment = {KeyValue("token", tokenValue, std::nullopt, true, "secret"), KeyValue("user", "ann"),
                           KeyValue("off", "switched-off-secret", std::nullopt, false, "secret")};
    struct Case {
        const char* what;
        std::optional<Auth> auth;
        std::string text;
        std::string shown;
    };
    // A value that comes from a secret variable turns into the variable's name in braces, and a
    // credential typed into the auth turns into [hidden]. In the basic row both the password and
    // the credential after "Basic" are hidden, while "ann" stays because user is a plain variable.
    // In the API key row the header name stays and only its value goes.
    const std::vector<Case> cases {
        {"a secret variable by name", std::nullopt, std::string("-H 'X-Key: ") + tokenValue + "'", "-H 'X-Key: {{token}}'"},
        {"bearer through the variable keeps its name", auth("bearer", {{"token", "{{token}}"}}),
         std::string("Authorization: Bearer ") + tokenValue, "Authorization: Bearer {{token}}"},
        {"a literal bearer token", auth("bearer", {{"token", "literal-bearer-99"}}), "Bearer literal-bearer-99", "Bearer [hidden]"},
        {"basic: the password and the credential", auth("basic", {{"username", "{{user}}"}, {"password", "pa55word"}}),
         "Basic YW5uOnBhNTV3b3Jk -u ann:pa55word", "Basic [hidden] -u ann:[hidden]"},
        {"an API key's value", auth("apikey", {{"key", "X-Api"}, {"value", "k-123456"}, {"in", "header"}}), "X-Api: k-123456",
         "X-Api: [hidden]"},
        {"percent-encoded in a query", std::nullopt, "?t=tok-5ecret-1234&u=ann", "?t={{token}}&u=ann"},
        {"plain variables and switched-off rows stay", std::nullopt, "ann switched-off-secret", "ann switched-off-secret"},
        {"no auth", auth("noauth", {}), "nothing to hide", "nothing to hide"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePanel::mask(context, c.auth).mask(c.text).text, c.shown) << c.what;

    // A person reads the panel: the hidden value takes the catalogue's word, the named one its name.
    KelvorPlatform::setTranslator([](std::string_view english) { return english == "[hidden]" ? std::string("[nascosto]") : std::string(english); });
    EXPECT_EQ(CodePanel::mask(context, auth("basic", {{"username", "{{user}}"}, {"password", "pa55word"}})).mask("Basic YW5uOnBhNTV3b3Jk").text,
              "Basic [nascosto]");
    EXPECT_EQ(CodePanel::mask(context, std::nullopt).mask(tokenValue).text, "{{token}}");
    // The translator is set for the whole process, so it has to be taken out again: other tests
    // compare English texts.
    KelvorPlatform::setTranslator(nullptr);
}

TEST(CodePanel, RequestsShowCurlUntilAnotherTargetIsChosen)
{
    Panel panel;
    // No tab: the request targets, no code.
    auto shown = CodePanel::make(*panel.model);
    EXPECT_EQ(shown.targets, CodePanel::requestTargets());
    EXPECT_EQ(panel.selectedValue(shown), "curl");
    EXPECT_TRUE(shown.code.empty());

    // The token reaches the auth through the variable, so the two texts must differ: the code
    // carries the value and the masked text carries "{{token}}".
    panel.request("{{host}}/echo", auth("bearer", {{"token", "{{token}}"}}));
    shown = CodePanel::make(*panel.model);
    EXPECT_EQ(shown.targets.front().title, "cURL");
    EXPECT_EQ(panel.selectedValue(shown), "curl");
    EXPECT_FALSE(shown.isJavaScript);
    EXPECT_NE(shown.code.find("curl"), std::string::npos);
    EXPECT_NE(shown.code.find("http://127.0.0.1:9/echo"), std::string::npos) << "variables are resolved";
    EXPECT_NE(shown.code.find(tokenValue), std::string::npos) << "the copied code is the real one";
    EXPECT_EQ(shown.masked.find(tokenValue), std::string::npos);
    EXPECT_NE(shown.masked.find("Bearer {{token}}"), std::string::npos) << shown.masked;

    struct Case {
        const char* stored;
        const char* selected;
        bool isJavaScript;
        const char* codeStart;
    };
    // The stored choice is used only if it names one of the request targets. An unknown one leaves
    // nothing selected, yet the code is still the cURL command, so the panel never goes blank
    // because of an old or foreign setting.
    for (const auto& c : std::vector<Case> {{"javascriptFetch", "javascriptFetch", true, "fetch("},
                                            {"http", "http", false, "GET /echo HTTP/1.1"},
                                            {"no-such-target", "(none)", false, "curl"}}) {
        panel.harness.home.defaults().setString("codeLanguage", c.stored);
        // Shown is a result and doesn't follow later changes, so it is made again after each write
        // to the defaults.
        shown = CodePanel::make(*panel.model);
        EXPECT_EQ(panel.selectedValue(shown), c.selected) << c.stored;
        EXPECT_EQ(shown.isJavaScript, c.isJavaScript) << c.stored;
        // Despite the field's name, the text may stand anywhere in the code, not just at its
        // start.
        EXPECT_NE(shown.code.find(c.codeStart), std::string::npos) << c.stored << ":\n" << shown.code;
    }
}

// The line under the code says secrets are hidden exactly when the shown code hides one.
TEST(CodePanel, TheNoteSaysWhenSecretsAreHidden)
{
    const std::string plain = "Variables and auth are filled in; scripts don’t run.";
    const std::string hiding = "Variables and auth are filled in; secret values are hidden here, and Copy copies them. Scripts don’t run.";
    struct Case {
        const char* what;
        std::string url;
        std::optional<Auth> auth;
        std::string note;
    };
    // What counts is whether something was really masked, not whether an auth is present. The
    // empty token has nothing to replace, and with an empty address the panel shows a sentence
    // instead of code, so the secret token never appears and the plain note is right.
    const std::vector<Case> cases {
        {"a secret variable's token", "{{host}}/echo", auth("bearer", {{"token", "{{token}}"}}), hiding},
        {"a literal password", "{{host}}/echo", auth("basic", {{"username", "ann"}, {"password", "pa55word"}}), hiding},
        {"a secret variable in the address", "{{host}}/echo?t={{token}}", std::nullopt, hiding},
        {"plain variables only", "{{host}}/echo", std::nullopt, plain},
        {"an empty token hides nothing", "{{host}}/echo", auth("bearer", {{"token", ""}}), plain},
        {"a sentence in place of code", "", auth("bearer", {{"token", "{{token}}"}}), plain},
    };
    for (const Case& c : cases) {
        // A panel of its own for each case, so that no tab or setting is left over from the one
        // before.
        Panel panel;
        panel.request(c.url, c.auth);
        const auto shown = CodePanel::make(*panel.model);
        EXPECT_EQ(shown.note, c.note) << c.what << ":\n" << shown.masked;
    }
    Panel noTab;
    EXPECT_EQ(CodePanel::make(*noTab.model).note, plain) << "no tab";
    // A connection's code hides its secrets the same way.
    Panel connection;
    connection.connection(Connection::Kind::websocket);
    // connection() has already filled in an address without variables. This one puts the secret
    // token into the query, which is what brings up the other note.
    connection.model->selectedTab()->connectionTab()->editConnection([](Connection& made) {
        made.url = TrevixKit::RequestURL("ws://127.0.0.1:9/chat?t={{token}}");
    });
    EXPECT_EQ(CodePanel::make(*connection.model).note, hiding);
}

TEST(CodePanel, ARequestThatCantBeBuiltShowsTheSentence)
{
    Panel panel;
    panel.request("", std::nullopt);
    const auto shown = CodePanel::make(*panel.model);
    EXPECT_EQ(shown.code, "Enter a URL to send the request.");
    // The sentence contains no secret, so masking leaves it as it is.
    EXPECT_EQ(shown.masked, shown.code);
}

TEST(CodePanel, EachConnectionKindRemembersItsOwnTarget)
{
    Panel panel;
    struct Case {
        Connection::Kind kind;
        const char* first;
    };
    // With nothing stored, each kind selects its own first tool. The kinds offer different
    // targets, so one shared choice couldn't serve them all.
    const std::vector<Case> kinds {{Connection::Kind::websocket, "websocat"},
                                   {Connection::Kind::socketio, "nodeSocketIO"},
                                   {Connection::Kind::mqtt, "mosquitto"},
                                   {Connection::Kind::grpc, "grpcurl"}};
    for (const auto& c : kinds) {
        panel.connection(c.kind);
        const auto shown = CodePanel::make(*panel.model);
        EXPECT_EQ(panel.selectedValue(shown), c.first);
        // Each kind stores its choice under its raw value, for example "codeLanguage.mqtt", while
        // requests use plain "codeLanguage".
        EXPECT_EQ(shown.defaultsKey, "codeLanguage." + std::string(Connection::rawValue(c.kind)));
        EXPECT_FALSE(shown.code.empty());
    }

    // Python – paho-mqtt for one MQTT tab is every MQTT tab's; WebSocket keeps websocat.
    panel.connection(Connection::Kind::mqtt);
    // The choice is filed under the kind of the selected tab, so the MQTT tab has to be opened
    // first.
    CodePanel::choose(*panel.model, "pythonPaho");
    EXPECT_EQ(panel.harness.home.defaults().stringValue("codeLanguage.mqtt"), std::optional<std::string>("pythonPaho"));
    // A second MQTT tab, not the one the choice was made in, shows that the choice belongs to the
    // kind and not to the tab.
    panel.connection(Connection::Kind::mqtt);
    auto shown = CodePanel::make(*panel.model);
    EXPECT_EQ(shown.targets[*shown.selected].title, "Python – paho-mqtt");
    EXPECT_NE(shown.code.find("paho"), std::string::npos) << shown.code;
    panel.connection(Connection::Kind::websocket);
    EXPECT_EQ(panel.selectedValue(CodePanel::make(*panel.model)), "websocat");
    // A value another kind offers is not taken for this one.
    CodePanel::choose(*panel.model, "pythonPaho");
    // The selected tab is a WebSocket one, which doesn't offer "pythonPaho", so nothing is written
    // under its key. The requests' key is untouched as well: none of the choices above may leak
    // into it.
    EXPECT_FALSE(panel.harness.home.defaults().stringValue("codeLanguage.websocket"));
    EXPECT_FALSE(panel.harness.home.defaults().stringValue("codeLanguage"));
}
