/*
 * Checks the texts and decisions behind the request editor and the response pane: badges, auth and
 * settings choices, script snippets, body kinds, file names, metrics, variable cards and key-value
 * rows. The code under test is mostly free or static functions that take a tab, a response or
 * plain values and return what a view shows, so no window is needed. Most tests run a table of
 * inputs against exact wording. Some functions change their argument instead, and those are called
 * in sequence on one value to show what stays from step to step. Positions in text are counted in
 * UTF-16 units.
 */
#include <KelvorTrevix/model/request/BodyEditorText.h>
#include <KelvorTrevix/model/request/KeyValueRows.h>
#include <KelvorTrevix/model/request/RequestSettingsForm.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/request/ResponseBodyKind.h>
#include <KelvorTrevix/model/request/ResponseMetricsText.h>
#include <KelvorTrevix/model/request/ResponsePaneText.h>
#include <KelvorTrevix/model/request/ScriptSnippets.h>
#include <KelvorTrevix/model/request/SectionLabel.h>
#include <KelvorTrevix/model/request/VariableCard.h>
#include <KelvorTrevix/model/shared/AuthChoice.h>
#include <TrevixKit/execution/HTTPError.h>
#include <platform/MimeTypes.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace KelvorTrevix;
using TrevixKit::Auth;
using TrevixKit::Event;
using TrevixKit::HTTPHeader;
using TrevixKit::HTTPResponse;
using TrevixKit::KeyValue;
using TrevixKit::Request;
using TrevixKit::RequestBody;
using TrevixKit::TestResult;
using TrevixKit::VariableContext;

namespace {

// Builds a tab with no saved item behind it, so it counts as never placed.
std::shared_ptr<RequestTab> tabWith(Request request, std::vector<Event> events = {})
{
    return std::make_shared<RequestTab>("Untitled Request", std::move(request), TrevixKit::ProtocolProfileBehavior(),
                                        std::move(events));
}

// An empty contentType leaves the header out altogether, which is how the tests get an untyped
// body. The body is copied as bytes and may hold ill-formed UTF-8.
HTTPResponse response(std::string contentType, std::string body, std::string url = "http://127.0.0.1:8080/users")
{
    HTTPResponse result;
    result.statusCode = 200;
    if (!contentType.empty())
        result.headers.push_back({"Content-Type", contentType});
    result.body.assign(body.begin(), body.end());
    result.url = std::move(url);
    return result;
}

// The scopes overlap on purpose: host is in the environment and in the collection, so a lookup
// shows which one wins. token is marked as a secret, and blank is defined but empty, which isn't
// the same as missing.
VariableContext stagingVariables()
{
    VariableContext variables;
    variables.environment = {KeyValue("host", "https://staging.example.test"),
                             KeyValue("token", "s3cr3t-value", std::nullopt, true, "secret"), KeyValue("blank", "")};
    variables.collection = {KeyValue("host", "https://collection.example.test"), KeyValue("limit", "10")};
    variables.globals = {KeyValue("region", "eu")};
    return variables;
}

} // namespace

TEST(RequestEditorTexts, RequestSectionBadgesAndMarks)
{
    Request request("GET", "http://127.0.0.1:8080/echo?a=1&b=2");
    auto tab = tabWith(request);
    EXPECT_EQ(sectionLabel(*tab, RequestSection::params), (SectionLabel {"Params", "2", false}));
    EXPECT_EQ(sectionLabel(*tab, RequestSection::headers), (SectionLabel {"Headers", std::nullopt, false}));
    for (auto section : {RequestSection::auth, RequestSection::body, RequestSection::scripts, RequestSection::settings})
        EXPECT_EQ(sectionLabel(*tab, section), (SectionLabel {title(section), std::nullopt, false}));

    // Switched-off rows, rows without a key and path variables are not counted.
    request = Request("GET", "http://127.0.0.1:8080/users/:id?a=1&=2&c=3");
    // Index 2 is c=3. Of the three query rows, a=1 counts, the second has no key and the third is
    // now off, which leaves 1.
    request.url.query[2].isEnabled = false;
    // One of three counts here too: the second has no key, the third is switched off.
    request.headers = {KeyValue("Accept", "*/*"), KeyValue("", "x"), KeyValue("X-Off", "1", std::nullopt, false)};
    request.auth = Auth("noauth");
    tab->request.set(request);
    EXPECT_EQ(sectionLabel(*tab, RequestSection::params).badge, "1");
    EXPECT_EQ(sectionLabel(*tab, RequestSection::headers).badge, "1");
    EXPECT_FALSE(sectionLabel(*tab, RequestSection::auth).marked) << "noauth is no auth";

    struct Row { std::optional<std::string> authType; RequestBody::Mode mode; bool authMarked, bodyMarked; };
    const Row rows[] = {
        {std::nullopt, RequestBody::Mode::none, false, false},   // inherits: no dot of its own
        {"basic", RequestBody::Mode::raw, true, true},
        {"oauth2", RequestBody::Mode::file, true, true},         // any other type text counts as set
    };
    for (const auto& [authType, mode, authMarked, bodyMarked] : rows) {
        // No auth at all means the request inherits, and that is different from an Auth of type
        // noauth; neither gives a mark.
        request.auth = authType ? std::optional(Auth(*authType)) : std::nullopt;
        request.body.mode = mode;
        tab->request.set(request);
        EXPECT_EQ(sectionLabel(*tab, RequestSection::auth).marked, authMarked);
        EXPECT_EQ(sectionLabel(*tab, RequestSection::body).marked, bodyMarked);
    }

    // Scripts: an empty pre-request script gives no dot; a test script does.
    tab->events.set({Event(Event::Listen::prerequest(), "")});
    EXPECT_FALSE(sectionLabel(*tab, RequestSection::scripts).marked);
    tab->events.set({Event(Event::Listen::prerequest(), ""), Event(Event::Listen::test(), "pm.test('x', () => {})")});
    EXPECT_TRUE(sectionLabel(*tab, RequestSection::scripts).marked);
}

TEST(RequestEditorTexts, ResponseSectionBadges)
{
    auto tab = tabWith(Request("GET", "http://127.0.0.1:8080/echo"));
    // Before anything is sent there is no badge at all, not a zero.
    for (auto section : allResponseSections)
        EXPECT_EQ(sectionLabel(*tab, section).badge, std::nullopt);

    // One script error and no tests: 0/0 in any state.
    tab->scriptErrors.set({"ReferenceError: x is not defined"});
    EXPECT_EQ(sectionLabel(*tab, ResponseSection::tests).badge, "0/0");

    auto received = response("application/json", "{}");
    received.headers.push_back({"X-A", "1"});
    // With Content-Type and X-A twice, the header badge reads 3.
    received.headers.push_back({"X-A", "1"});   // duplicates counted
    tab->state.set(ResponseState::received(received));
    // The skipped test counts in the total but not among the passed, hence 1/3.
    tab->tests.set({TestResult("passes", true), TestResult("fails", false, "expected 1"), TestResult("skipped", std::nullopt)});
    EXPECT_EQ(sectionLabel(*tab, ResponseSection::cookies), (SectionLabel {"Cookies", "0", false}));
    EXPECT_EQ(sectionLabel(*tab, ResponseSection::headers).badge, "3");
    EXPECT_EQ(sectionLabel(*tab, ResponseSection::tests), (SectionLabel {"Test Results", "1/3", false}));

    // The counts of the last response disappear as soon as a new request is under way, so they
    // can't be taken for the new one's.
    tab->state.set(ResponseState::sending());
    EXPECT_EQ(sectionLabel(*tab, ResponseSection::cookies).badge, std::nullopt);
    EXPECT_EQ(sectionLabel(*tab, ResponseSection::headers).badge, std::nullopt);
}

TEST(RequestEditorTexts, SaveEnabledForUnplacedOrChangedTabs)
{
    auto tab = tabWith(RequestTab::blankRequest());
    EXPECT_TRUE(isSaveEnabled(*tab)) << "never placed: always saveable";

    TrevixKit::Item item("Orders", Request("GET", "https://example.test/orders"));
    auto saved = std::make_shared<RequestTab>(item, "collection-1");
    EXPECT_FALSE(isSaveEnabled(*saved));
    // Changed in place on the tab; differing from the saved item is what makes it saveable.
    saved->request.modify([](Request& request) { request.method = "POST"; });
    EXPECT_TRUE(isSaveEnabled(*saved));
}

TEST(RequestEditorTexts, ScriptSnippets)
{
    struct Row { Event::Listen listen; std::size_t count; std::string lastTitle; };
    const Row rows[] = {
        {Event::Listen::prerequest(), 6, "Add a header"},
        {Event::Listen::beforeInvoke(), 7, "Log the message"},
        {Event::Listen::onIncomingMessage(), 9, "Save a value from the message"},
        {Event::Listen::afterResponse(), 12, "Save a value from the response"},
        {Event::Listen::test(), 10, "Save a value from the response"},
        {Event::Listen {"somethingElse"}, 10, "Save a value from the response"},   // takes the test menu
    };
    for (const auto& [listen, count, lastTitle] : rows) {
        SCOPED_TRACE(listen.rawValue);
        const auto menu = ScriptSnippets::snippets(listen);
        ASSERT_EQ(menu.size(), count);
        EXPECT_EQ(menu.front().title, "Get an environment variable");
        // The general snippets come first in the same order for every kind listed, so index 4 is
        // the console line in each menu.
        EXPECT_EQ(menu[4].code, R"(console.log(pm.variables.get("variable_key"));)");
        EXPECT_EQ(menu.back().title, lastTitle);
        for (const auto& snippet : menu) {
            // Snippets carry no line break at either end, because insert puts one between the
            // existing script and the new code where it is needed.
            EXPECT_FALSE(snippet.code.starts_with('\n') || snippet.code.ends_with('\n')) << snippet.title;
            // A title must occur once within its menu. Across menus it may repeat, as the rows
            // above show.
            EXPECT_EQ(std::count_if(menu.begin(), menu.end(), [&](const auto& other) { return other.title == snippet.title; }), 1);
        }
    }
    EXPECT_EQ(ScriptSnippets::snippets(Event::Listen::test())[5].code,
              "pm.test(\"Status code is 200\", function () {\n    pm.response.to.have.status(200);\n});");
    EXPECT_EQ(ScriptSnippets::texts(Event::Listen::prerequest()).explanation, "Runs before the request is sent.");
    EXPECT_EQ(ScriptSnippets::texts(Event::Listen {"other"}).icon, "arrow.down.backward.circle");

    // Inserting "Log to the console" into an empty test script, again, and after a line break.
    const Snippet log = ScriptSnippets::snippets(Event::Listen::test())[4];
    // Only a pre-request script exists, so the first insert has to add a test event. The second
    // finds it and appends to it.
    std::vector<Event> events {Event(Event::Listen::prerequest(), "let a = 1;")};
    ScriptSnippets::insert(log, Event::Listen::test(), events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].script, log.code);
    ScriptSnippets::insert(log, Event::Listen::test(), events);
    EXPECT_EQ(events[1].script, log.code + "\n" + log.code);
    // The script already ends in a line break, so no second one is added and no blank line
    // appears.
    EXPECT_EQ(ScriptSnippets::inserted("a\n", "b"), "a\nb");
    EXPECT_EQ(events[0].script, "let a = 1;") << "other kinds untouched";

    // A script of two spaces still counts as a script here: it isn't trimmed first.
    EXPECT_TRUE(ScriptSnippets::hasScript(Event::Listen::prerequest(), {Event(Event::Listen::prerequest(), "  ")}));
    EXPECT_TRUE(ScriptSnippets::hasScript(Event::Listen::test(), events));
    EXPECT_EQ(ScriptSnippets::kindListWidth(2), 170);
    EXPECT_EQ(ScriptSnippets::kindListWidth(3), 200);
}

TEST(RequestEditorTexts, AuthorizationChoicesAndNotes)
{
    using Choice = AuthChoice;
    std::optional<Auth> auth;
    // The flag tells whether the request has something to inherit from. Without auth of its own it
    // reads as No Auth when the flag is false, and as Inherit when it is true.
    EXPECT_EQ(Choice::of(auth, false), Choice {Auth::Kind::noauth});
    EXPECT_EQ(Choice::of(auth, true), Choice {Choice::Inherit {}});
    EXPECT_EQ(Choice::of(auth, true).help(), "The request uses the auth of its folder or collection.");
    EXPECT_EQ(Choice::entries(auth, true).size(), 5u);
    EXPECT_EQ(Choice::entries(auth, false).front().title(), "No Auth");

    // Switching kinds keeps every type's rows; inherit drops them all.
    Choice {Auth::Kind::basic}.apply(auth);
    AuthEditorText::setAttribute(auth, "username", "ada");
    AuthEditorText::setAttribute(auth, "password", "hunter2");
    // Changes the active type while the Basic rows stay stored under their own type. Reading
    // "password" now looks among the Bearer rows and finds nothing.
    Choice {Auth::Kind::bearer}.apply(auth);
    EXPECT_EQ(AuthEditorText::attribute(auth, "password"), "") << "rows of another type are not read";
    Choice {Auth::Kind::basic}.apply(auth);
    EXPECT_EQ(AuthEditorText::attribute(auth, "password"), "hunter2");
    // Inherit clears the optional itself, so the user name and password typed above go with it.
    Choice {Choice::Inherit {}}.apply(auth);
    EXPECT_FALSE(auth.has_value());
    AuthEditorText::setAttribute(auth, "token", "x");
    EXPECT_FALSE(auth.has_value()) << "no auth, nothing written";

    // The API key's placement shows "header" until picked, and nothing is stored meanwhile.
    Choice {Auth::Kind::apikey}.apply(auth);
    // The last argument is the fallback for a row that doesn't exist; reading it doesn't store it.
    EXPECT_EQ(AuthEditorText::attribute(auth, "in", "header"), "header");
    EXPECT_TRUE(auth->parameters["apikey"].empty());

    // A type kept from an import stays selected, its rows untouched; choosing it writes nothing.
    std::optional<Auth> imported = Auth("oauth2");
    imported->setValue("abc", "accessToken");
    const auto before = imported;
    // A type outside the built-in kinds gets an entry of its own at the end of the list, so the
    // menu can show it as selected.
    EXPECT_EQ(Choice::entries(imported, true).back(), Choice {Choice::Other {"oauth2"}});
    EXPECT_EQ(Choice::of(imported, true).title(), "oauth2");
    EXPECT_EQ(Choice::of(imported, true).help(), "Kept from the import. KelvorTrevix doesn’t send this type yet.");
    // Applying the choice that is already set must change nothing, or opening the menu and picking
    // the same entry would alter an imported request.
    Choice {Choice::Other {"oauth2"}}.apply(imported);
    EXPECT_EQ(imported, before);

    // The inherited line, from the application model's effective auth.
    const auto fromUsers = AuthEditorText::inheritedAuth({Auth("bearer"), "Users"});
    EXPECT_EQ(AuthEditorText::inheritedLine(fromUsers), "This request uses Bearer Token from “Users”.");
    // A type with no title of its own is shown by its raw text.
    EXPECT_EQ(AuthEditorText::inheritedLine(AuthEditorText::inheritedAuth({Auth("oauth2"), "Users"})),
              "This request uses oauth2 from “Users”.");
    // Without a parent's name the auth is the request's own and there is no inherited line.
    // Without auth too, the line says that no parent sets any.
    EXPECT_EQ(AuthEditorText::inheritedAuth({Auth("basic"), std::nullopt}), std::nullopt) << "its own auth";
    EXPECT_EQ(AuthEditorText::inheritedLine(AuthEditorText::inheritedAuth({})),
              "No parent sets auth: the request is sent without it.");

    // The written-secret note: plain secrets only, never the user name or the key name.
    struct Row { const char* type; const char* key; const char* value; bool note; };
    // A value with a {{…}} reference in it is not counted as written out, even with text around
    // it, as in "Bearer {{token}}". An empty value has nothing to warn of.
    const Row rows[] = {
        {"basic", "password", "hunter2", true},
        {"basic", "password", "{{password}}", false},
        {"basic", "username", "ada", false},
        {"bearer", "token", "Bearer {{token}}", false},
        {"bearer", "token", "eyJhbGciOi", true},
        {"apikey", "value", "k-123", true},
        {"apikey", "key", "X-Api-Key", false},
        {"basic", "password", "", false},
    };
    for (const auto& [type, key, value, note] : rows) {
        SCOPED_TRACE(std::string(type) + " " + key + " = " + value);
        std::optional<Auth> row = Auth(type);
        AuthEditorText::setAttribute(row, key, value);
        EXPECT_EQ(AuthEditorText::showsWrittenSecretNote(row, key), note);
    }
    EXPECT_EQ(AuthEditorText::writtenSecretNote(), "Saved in the file as written. Use a secret variable, such as {{token}}.");
    // The second Basic field is a secure one; the Bearer field isn't.
    EXPECT_TRUE(AuthEditorText::fields(Auth::Kind::basic)[1].isSecure);
    EXPECT_FALSE(AuthEditorText::fields(Auth::Kind::bearer)[0].isSecure);
}

TEST(RequestEditorTexts, RequestSettingsChoices)
{
    using Form = RequestSettingsForm;
    TrevixKit::RequestSettings settings;
    TrevixKit::ProtocolProfileBehavior behavior;
    // The behavior holds the request's own overrides, the settings those of the application. With
    // no override, the text names the application's current value in brackets and follows it when
    // it changes.
    EXPECT_EQ(Form::selected(Form::Setting::redirects, behavior, settings).text, "App setting (On)");
    settings.followRedirects = false;
    EXPECT_EQ(Form::selected(Form::Setting::redirects, behavior, settings).text, "App setting (Off)");
    EXPECT_EQ(behavior, TrevixKit::ProtocolProfileBehavior()) << "the request is not touched";

    // Off stores false; the application setting removes the key again.
    Form::choose(Form::Setting::certificates, false, behavior);
    EXPECT_EQ(behavior.values.at("strictSSL"), KelvorJSON::JSONValue(false));
    EXPECT_EQ(Form::selected(Form::Setting::certificates, behavior, settings).text, "Off");
    Form::choose(Form::Setting::certificates, std::nullopt, behavior);
    EXPECT_EQ(behavior, TrevixKit::ProtocolProfileBehavior());

    // A stored text "true" reads On; a number reads as the application setting.
    behavior.values["followRedirects"] = KelvorJSON::JSONValue(std::string("true"));
    behavior.values["other"] = KelvorJSON::JSONValue(3.0);
    EXPECT_EQ(Form::selected(Form::Setting::redirects, behavior, settings).text, "On");
    behavior.values["followRedirects"] = KelvorJSON::JSONValue(1.0);
    // The number 1 isn't read as true. stored stays empty, so the application setting applies
    // until a choice overwrites the number.
    EXPECT_EQ(Form::selected(Form::Setting::redirects, behavior, settings).stored, std::nullopt);
    Form::choose(Form::Setting::redirects, true, behavior);
    EXPECT_EQ(behavior.values.at("followRedirects"), KelvorJSON::JSONValue(true));
    EXPECT_EQ(behavior.values.at("other"), KelvorJSON::JSONValue(3.0)) << "other keys are never touched";
}

TEST(RequestEditorTexts, BodyKinds)
{
    // With 4,095 bytes before it, a two-byte character has only its first byte inside the probe.
    // With 4,094 before it, a four-byte character has two inside.
    const std::string ascii4095(4095, 'a');
    const std::string ascii4094(4094, 'a');
    struct Row { std::string type; std::string body; bool json, text; std::string label; const char* why; };
    // A declared type wins over the bytes: "not json" counts as JSON by its type, and "abc" as
    // binary. The body is examined only when there is no type.
    const Row rows[] = {
        {"application/json", R"({"a":1})", true, true, "JSON", "typed JSON"},
        {"application/json; charset=utf-8", "not json", true, true, "JSON", "typed JSON the formatter rejects"},
        {"", "[1,2]", true, true, "JSON", "untyped JSON"},
        {"", "", false, true, "Text", "empty and untyped"},
        {"text/html", "<p>x</p>", false, true, "HTML", "HTML"},
        {"APPLICATION/XML", "<a/>", false, true, "XML", "type in capitals"},
        {"image/svg+xml", "<svg/>", false, true, "XML", "SVG is XML text"},
        {"image/png", "\x89PNG", false, false, "Image", "image"},
        {"application/octet-stream", "abc", false, false, "Binary", "octet stream"},
        {"application/x-yaml", "a: 1", false, true, "Text", "YAML"},
        {"", "\xff\xfe", false, false, "Binary", "untyped, not UTF-8"},
        {"", "abc\xc3", false, false, "Binary", "a body that ends in half a character is ill-formed"},
        // The text probe ends at byte 4,096: a character that this cut splits is no fault.
        {"", ascii4095 + "\u00e9", false, true, "Text", "e acute split by the probe"},
        {"", ascii4094 + "\U0001F680", false, true, "Text", "rocket split by the probe"},
        {"", ascii4094 + "\xe0\x80" "a", false, false, "Binary", "an invalid start at the cut stays invalid"},
        {"", ascii4095 + "\xff", false, false, "Binary", "an invalid byte before the cut"},
        {"", std::string(4096, 'a') + "\xff", false, true, "Text", "bytes after the probe are not read"},
    };
    for (const auto& [type, body, json, text, label, why] : rows) {
        SCOPED_TRACE(why);
        const auto r = response(type, body);
        EXPECT_EQ(ResponseBodyKind::isJSON(r), json);
        EXPECT_EQ(ResponseBodyKind::isText(r), text);
        EXPECT_EQ(ResponseBodyKind::kindLabel(r), label);
    }
    // An untyped body of valid JSON of 2,000,000 bytes is not tried as JSON.
    std::string large = "[" + std::string(1'999'997, ' ') + "1]";
    ASSERT_EQ(large.size(), 2'000'000u);
    // Size alone decides here, because the text is valid JSON and a short body like it, [1,2], is
    // recognised.
    EXPECT_FALSE(ResponseBodyKind::isJSON(response("", large)));
    EXPECT_EQ(ResponseBodyKind::kindLabel(response("", large)), "Text");
}

TEST(RequestEditorTexts, BodyContentByMode)
{
    using Kind = ResponseBodyKind::Content::Kind;
    const auto json = response("application/json", R"({"a":1})");
    // The last argument says whether the view can decode the body as an image; it doesn't matter
    // for JSON.
    auto pretty = ResponseBodyKind::content(json, BodyMode::pretty, false);
    EXPECT_EQ(pretty.kind, Kind::code);
    EXPECT_EQ(pretty.text, "{\n  \"a\": 1\n}");
    EXPECT_EQ(pretty.language, CodeLanguage::json);
    EXPECT_FALSE(pretty.tokens.empty());
    // Raw mode shows the text as received and doesn't colour it, whatever its type.
    auto raw = ResponseBodyKind::content(json, BodyMode::raw, false);
    EXPECT_EQ(raw.text, R"({"a":1})");
    EXPECT_EQ(raw.language, CodeLanguage::plain);
    EXPECT_TRUE(raw.tokens.empty());
    EXPECT_EQ(ResponseBodyKind::content(json, BodyMode::preview, false).kind, Kind::htmlPreview);

    // Token ranges index the UTF-16 text the view shows, after "é", "e\u0301" and "🚀".
    const auto untyped = response("", "{\"\u00e9\":\"\U0001F680\",\"e\u0301\":[1,true]}");
    EXPECT_EQ(ResponseBodyKind::kindLabel(untyped), "JSON");
    const auto colored = ResponseBodyKind::content(untyped, BodyMode::pretty, false);
    ASSERT_EQ(colored.language, CodeLanguage::json);
    const std::u16string shown = KelvorPlatform::toUTF16(colored.text);
    std::vector<std::u16string> keys, values;
    for (const auto& token : colored.tokens) {
        // Must come before substr, which throws when the start lies beyond the end of the text.
        ASSERT_LE(token.range.location + token.range.length, shown.size());
        // The tokens are cut from the shown text, so the comparison below checks their ranges as
        // well as their kinds.
        const auto piece = shown.substr(token.range.location, token.range.length);
        if (token.kind == KelvorJSON::JSONFormatter::Token::key)
            keys.push_back(piece);
        else if (token.kind != KelvorJSON::JSONFormatter::Token::punctuation)
            values.push_back(piece);
    }
    // The accented key comes back in the form it was sent, as e and a combining accent: formatting
    // doesn't normalise text.
    EXPECT_EQ(keys, (std::vector<std::u16string> {u"\"\u00e9\"", u"\"e\u0301\""}));
    EXPECT_EQ(values, (std::vector<std::u16string> {u"\"\U0001F680\"", u"1", u"true"}));

    struct Row { std::string type; std::string body; BodyMode mode; bool decodes; Kind kind; CodeLanguage language; std::string title; };
    // Typed JSON that can't be formatted is still shown, as plain code. An image needs both a mode
    // that shows images and a view that can decode it; otherwise a note takes its place.
    const Row rows[] = {
        {"application/json", "nope", BodyMode::pretty, false, Kind::code, CodeLanguage::plain, ""},
        {"text/html", "<p>x</p>", BodyMode::pretty, false, Kind::code, CodeLanguage::html, ""},
        {"image/svg+xml", "<svg/>", BodyMode::pretty, false, Kind::code, CodeLanguage::xml, ""},
        {"image/png", "png", BodyMode::pretty, true, Kind::image, CodeLanguage::plain, ""},
        {"image/png", "png", BodyMode::raw, true, Kind::note, CodeLanguage::plain, "Binary response"},
        {"image/png", "png", BodyMode::preview, true, Kind::image, CodeLanguage::plain, ""},
        {"image/png", "png", BodyMode::pretty, false, Kind::note, CodeLanguage::plain, "Binary response"},
        {"application/octet-stream", "abc", BodyMode::preview, false, Kind::note, CodeLanguage::plain,
         "No preview for this content"},
    };
    for (const auto& [type, body, mode, decodes, kind, language, title] : rows) {
        SCOPED_TRACE(type + " " + std::string(rawValue(mode)));
        const auto content = ResponseBodyKind::content(response(type, body), mode, decodes);
        EXPECT_EQ(content.kind, kind);
        EXPECT_EQ(content.language, language);
        EXPECT_EQ(content.title, title);
    }
    // The note's message gives the size and the type, or "unknown type" when the response names
    // none.
    EXPECT_EQ(ResponseBodyKind::content(response("application/octet-stream", "abcde"), BodyMode::pretty, false).message,
              "5 B of application/octet-stream. Save it to a file to open it.");
    EXPECT_EQ(ResponseBodyKind::content(response("", "\xff"), BodyMode::raw, false).message,
              "1 B of unknown type. Save it to a file to open it.");
    // Ill-formed UTF-8 in a text body shows as U+FFFD.
    EXPECT_EQ(ResponseBodyKind::content(response("text/plain", "a\xff" "b"), BodyMode::raw, false).text, "a\ufffd" "b");
}

TEST(RequestEditorTexts, LargeBodiesShowTheFirst16MB)
{
    // The cut never splits a character: a character across it is left out whole.
    const auto straddling = response("text/plain", "abc\u00e9\U0001F680");
    EXPECT_EQ(ResponseBodyKind::shownText(straddling, 4), "abc");
    EXPECT_EQ(ResponseBodyKind::shownText(straddling, 5), "abc\u00e9");
    EXPECT_EQ(ResponseBodyKind::shownText(straddling, 8), "abc\u00e9");
    EXPECT_EQ(ResponseBodyKind::shownText(straddling, 9), "abc\u00e9\U0001F680");

    // A body exactly at the limit is shown whole, so there is no note.
    const auto exact = response("text/plain", std::string(ResponseBodyKind::shownLimit, 'x'));
    EXPECT_EQ(ResponseBodyKind::truncationNote(exact), std::nullopt);
    // Shown in bounded lines: the text less the breaks.
    const auto unbroken = [](const std::string& text) { return text.size() - std::size_t(std::count(text.begin(), text.end(), '\n')); };
    EXPECT_EQ(unbroken(ResponseBodyKind::content(exact, BodyMode::raw, false).text), ResponseBodyKind::shownLimit);

    std::string body(20 * 1024 * 1024, 'x');
    // Replaces two bytes with a two-byte character, so the size stays 20 MB. The character takes
    // the last byte within the limit and the first one after it, so it is dropped and one byte
    // less than the limit is shown.
    body.replace(ResponseBodyKind::shownLimit - 1, 2, "\u00e9");
    const auto large = response("application/json", body);
    for (auto mode : allBodyModes) {
        SCOPED_TRACE(std::string(rawValue(mode)));
        const auto content = ResponseBodyKind::content(large, mode, false);
        EXPECT_EQ(unbroken(content.text), ResponseBodyKind::shownLimit - 1);
        EXPECT_TRUE(KelvorPlatform::isValidUTF8(content.text));
        EXPECT_EQ(content.truncationNote, "Showing the first 16 MB of 20 MB. Save the response to see all of it.");
        // Although typed as JSON, a cut body is plain in every mode: its first part isn't complete
        // JSON and can't be formatted.
        EXPECT_EQ(content.language, CodeLanguage::plain);
    }
}

TEST(RequestEditorTexts, SuggestedFileNames)
{
    struct Row { std::string type; std::string url; std::string name; const char* why; };
    // The name is the last part of the URL's path. If it has no dot, an extension is added from
    // the content type, or txt when the type gives none. If no usable name is left, it becomes
    // "response".
    const Row rows[] = {
        {"application/json", "http://127.0.0.1:8080/users", "users.json", "path with a JSON type"},
        {"text/plain", "http://127.0.0.1:8080/report.pdf", "report.pdf", "a name with a dot is kept whatever the type"},
        {"text/plain", "http://127.0.0.1:8080", "response.txt", "no path"},
        {"text/plain", "http://127.0.0.1:8080/", "response.txt", "root path"},
        {"", "http://127.0.0.1:8080/users", "users.txt", "no Content-Type"},
        {"application/xml; charset=utf-8", "http://h.test/feed", "feed.xml", "the type's own first glob, not rng"},
        {"; application/json", "http://h.test/a", "a.json", "empty pieces skipped"},
        {"application/octet-stream", "http://h.test/blob", "blob.txt", "a type with no preferred extension"},
        {"application/x-kelvor-unknown", "http://h.test/data", "data.txt", "unknown type"},
        {"application/json", "http://h.test/users/?page=1.5#x", "users.json", "query, fragment and trailing slash"},
        {"application/json", "http://h.test/a%2Fb", "a-b.json", "a decoded slash can't make a path"},
        {"application/json", "http://h.test/my%20list", "my list.json", "escapes decoded"},
        {"application/json", "http://h.test/x%00y", "x%00y.json", "an escaped control byte stays escaped"},
        {"application/json", "http://h.test/..", "response.json", "a folder name is no file name"},
        {"application/json", "not a url", "response.json", "text that is no URL"},
    };
    for (const auto& [type, url, name, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(ResponseBodyKind::suggestedFileName(response(type, "x", url)), name);
    }
}

TEST(RequestEditorTexts, MetricTexts)
{
    using namespace ResponseMetricsText;
    struct StatusRow { int code; StatusColor color; };
    // Codes from the 200s, 300s and 400s have colours of their own. Others, such as 101, 0 and
    // 600, share red with the 500s.
    for (auto [code, color] : {StatusRow {200, StatusColor::green}, StatusRow {302, StatusColor::blue},
                               StatusRow {404, StatusColor::orange}, StatusRow {500, StatusColor::red},
                               StatusRow {101, StatusColor::red}, StatusRow {0, StatusColor::red},
                               StatusRow {600, StatusColor::red}})
        EXPECT_EQ(statusColor(code), color) << code;

    struct TimeRow { double seconds; const char* text; };
    // The unit is chosen before rounding: 0.9996 s is under a second, so it is shown in
    // milliseconds, and 999.6 rounds to 1000.
    for (auto [seconds, text] : {TimeRow {0.25, "250 ms"}, TimeRow {0.0004, "0 ms"}, TimeRow {0.9996, "1000 ms"},
                                 TimeRow {1, "1.00 s"}, TimeRow {12.3, "12.30 s"}})
        EXPECT_EQ(timeText(seconds), text) << seconds;

    auto r = response("application/json", std::string(5000, 'x'));
    r.statusCode = 404;
    EXPECT_EQ(statusChipText(r), "404 Not Found");
    // Headers and body are added before the unit is chosen: 300 + 700 is 1000 B, while 300 + 724
    // reaches 1024 and turns into 1 KB.
    r.headerBytes = 300;
    r.bodyBytes = 700;
    EXPECT_EQ(totalSizeText(r), "1000 B");
    r.bodyBytes = 724;
    EXPECT_EQ(totalSizeText(r), "1 KB");
    EXPECT_EQ(sizeText(1023), "1023 B");
    EXPECT_EQ(sizeText(-1), "-1 B");
    // bodyBytes is the size as transferred, and the body itself holds 5,000 bytes. As the two
    // differ, a third row appears: 1200 / 1024 rounds to 1 KB and 5000 / 1024 to 5 KB.
    r.bodyBytes = 1200;
    const std::vector<SizeRow> compressed {{"Headers", "300 B"}, {"Body", "1 KB"}, {"Body, decompressed", "5 KB"}};
    EXPECT_EQ(sizeRows(r), compressed);
    // With both sizes equal nothing was compressed, and the extra row goes.
    r.bodyBytes = 5000;
    EXPECT_EQ(sizeRows(r).size(), 2u);

    // No timing and a zero duration: five phases at 0 ms with 2-point bars, no division by zero.
    const auto phases = timingPhases(r);
    ASSERT_EQ(phases.size(), 5u);
    EXPECT_EQ(phases.front().label, "DNS Lookup");
    EXPECT_EQ(phases.back().label, "Download");
    for (const auto& phase : phases) {
        EXPECT_EQ(phase.time, "0 ms");
        EXPECT_EQ(phase.barWidth, 2);
    }
    r.duration = 0.5;
    // The five values follow the order of the phases. The fourth takes 0.25 s of the 0.5 s
    // duration, so half of the total gives a bar of 70; the fifth, Download, takes 0.1 s.
    r.timing = TrevixKit::ResponseTiming {0, 0, 0, 0.25, 0.1};
    EXPECT_DOUBLE_EQ(timingPhases(r)[3].barWidth, 70);
    EXPECT_EQ(timingPhases(r)[4].time, "100 ms");
    // There is no line at all, not one with an empty value, until the protocol is known.
    EXPECT_EQ(protocolLine(r), std::nullopt);
    r.protocolName = "h2";
    r.remoteAddress = "127.0.0.1:8443";
    EXPECT_EQ(protocolLine(r), "Protocol: h2");
    EXPECT_EQ(remoteAddressLine(r), "Remote address: 127.0.0.1:8443");
}

TEST(RequestEditorTexts, VariableCards)
{
    const auto variables = stagingVariables();
    const std::optional<std::string> staging = "Staging";
    struct Row { const char* name; std::optional<std::string> environment; VariableCard::State state; std::string stateText;
                 std::optional<std::string> source; std::string detail; };
    // The environment wins over the collection, and Globals supply what neither has. Without an
    // environment name the source is just "Environment". A name with a dollar sign is in none of
    // the scopes and is generated.
    const Row rows[] = {
        {"host", staging, VariableCard::State::value, "https://staging.example.test", "Environment “Staging”",
         "https://staging.example.test"},
        {"host", std::nullopt, VariableCard::State::value, "https://staging.example.test", "Environment",
         "https://staging.example.test"},
        {"limit", staging, VariableCard::State::value, "10", "Collection", "10"},
        {"region", staging, VariableCard::State::value, "eu", "Globals", "eu"},
        {"blank", staging, VariableCard::State::value, "Empty", "Environment “Staging”", "Empty"},
        {"token", staging, VariableCard::State::secret, "Secret value, hidden", "Environment “Staging”", "••••••••"},
        {"$randomInt", staging, VariableCard::State::generated, "Generated when the request is sent", "Dynamic",
         "Generated when the request is sent"},
        {"nowhere", staging, VariableCard::State::missing, "Not defined", std::nullopt,
         "Not defined. Add it to the collection, the environment or Globals."},
    };
    for (const auto& [name, environment, state, stateText, source, detail] : rows) {
        SCOPED_TRACE(name);
        const auto card = VariableCard::make(name, variables, environment);
        EXPECT_EQ(card.state, state);
        EXPECT_EQ(card.stateText(), stateText);
        EXPECT_EQ(card.sourceText(), source);
        EXPECT_EQ(card.detailText(), detail);
    }
    // The secret isn't even copied into the card, so a view that prints the wrong field can't show
    // it.
    EXPECT_EQ(VariableCard::make("token", variables, staging).value, "") << "a card never holds a secret";
    // An environment name was passed in, but a variable that wasn't found has no source to name.
    EXPECT_EQ(VariableCard::make("nowhere", variables, staging).environmentName, std::nullopt);

    // One line for each reference, in the order of the text. A text without references gives no
    // help at all.
    const auto help = VariableReferences::accessibilityHelp("{{host}}/{{token}}/{{nope}}", variables, staging);
    EXPECT_EQ(help, "host: https://staging.example.test (Environment “Staging”)\n"
                    "token: Secret value, hidden (Environment “Staging”)\n"
                    "nope: Not defined");
    EXPECT_EQ(help->find("s3cr3t"), std::string::npos);
    EXPECT_EQ(VariableReferences::accessibilityHelp("/users", variables, staging), std::nullopt);
}

TEST(RequestEditorTexts, ReferenceSpansInUTF16)
{
    const auto variables = stagingVariables();
    // "é" (1 unit), "e" + combining accent (2 units) and "🚀" (2 units) before references.
    const std::string text = "\u00e9{{host}}/e\u0301{{nope}}\U0001F680{{$guid}} {{a{{region}}";
    const auto spans = VariableReferences::spans(text, variables);
    // The fields are name, start, length with the braces, and whether it resolves. For nope: é is
    // at 0, {{host}} at 1 to 8, the slash at 9 and the accented e at 10 and 11, so it starts at
    // 12.
    const std::vector<ReferenceSpan> expected {
        {"host", 1, 8, true},
        {"nope", 12, 8, false},
        {"$guid", 22, 9, true},
        {"region", 35, 10, true},   // in {{a{{region}} only {{region}} is a reference
    };
    EXPECT_EQ(spans, expected);
    // The spans index the UTF-16 text: each covers its own braces.
    const std::u16string units = KelvorPlatform::toUTF16(text);
    for (const auto& span : spans)
        EXPECT_EQ(units.substr(span.location, span.length), KelvorPlatform::toUTF16("{{" + span.name + "}}"));

    // A span covers its start up to, but not including, start plus length: host has 1 to 8, and 9
    // is already the slash.
    EXPECT_EQ(VariableReferences::at(spans, 0), nullptr);
    EXPECT_EQ(VariableReferences::at(spans, 1)->name, "host");
    EXPECT_EQ(VariableReferences::at(spans, 8)->name, "host");
    EXPECT_EQ(VariableReferences::at(spans, 9), nullptr);
    EXPECT_EQ(VariableReferences::at(spans, 21), nullptr) << "the rocket between two references";

    // Hovering: a wait of 350 ms with no card on show, the same card kept, another at once.
    using Action = VariableReferences::HoverStep::Action;
    // The arguments after the spans are the pointer's position and the start of the span whose
    // card is showing, if there is one.
    auto step = VariableReferences::hover(spans, 3, std::nullopt);
    EXPECT_EQ(step.action, Action::schedule);
    EXPECT_EQ(step.wait, std::chrono::milliseconds(350));
    EXPECT_EQ(step.span->name, "host");
    // Position 8 is still inside host, whose card is identified by its start, 1. Scheduling it
    // again would make the card flicker.
    EXPECT_EQ(VariableReferences::hover(spans, 8, 1).action, Action::keep);
    step = VariableReferences::hover(spans, 13, 1);
    EXPECT_EQ(step.action, Action::schedule);
    // A card is already showing, so the reader moves on to the next one without waiting.
    EXPECT_EQ(step.wait, std::chrono::milliseconds(0));
    EXPECT_EQ(step.span->name, "nope");
    // Position 20 is the rocket, outside any reference; no position means that the pointer has
    // left the text. Both hide the card.
    EXPECT_EQ(VariableReferences::hover(spans, 20, 12).action, Action::hide);
    EXPECT_EQ(VariableReferences::hover(spans, std::nullopt, 12).action, Action::hide);
}

TEST(RequestEditorTexts, ResponsePaneDecisions)
{
    EXPECT_EQ(ResponsePaneText::stateNote(ResponseState::empty())->title, "No response yet");
    EXPECT_EQ(ResponsePaneText::stateNote(ResponseState::skipped())->message,
              "A pre-request script called pm.execution.skipRequest().");
    // While sending there is no note to show.
    EXPECT_EQ(ResponsePaneText::stateNote(ResponseState::sending()), std::nullopt);

    // A request whose response outgrew the limit was sent: the heading says what went wrong.
    struct Heading {
        std::string failure, title;
    };
    // The title is worked out from the failure's text, not from an error code, so a changed
    // description would fall back to the general title. An empty text gets the general one too.
    for (const Heading& each :
         {Heading {TrevixKit::HTTPError(TrevixKit::HTTPError::Kind::responseTooLarge).description(), "The response is too large"},
          Heading {TrevixKit::HTTPError(TrevixKit::HTTPError::Kind::cannotConnectToHost).description(), "Couldn’t send the request"},
          Heading {"", "Couldn’t send the request"}})
        EXPECT_EQ(ResponsePaneText::failureTitle(each.failure), each.title) << each.failure;

    const std::string sslFailure =
        "The SSL certificate couldn’t be verified. You can turn off SSL verification in the request’s Settings.";
    TrevixKit::ProtocolProfileBehavior behavior;
    // Two things are needed: a failure text that mentions SSL in capitals, and verification that
    // isn't already off.
    EXPECT_TRUE(ResponsePaneText::offersSSLRetry(sslFailure, behavior));
    EXPECT_FALSE(ResponsePaneText::offersSSLRetry("the ssl handshake failed", behavior)) << "capitals only";
    // An explicit true still leaves something to turn off, so the retry is offered just as when
    // nothing is stored.
    behavior.setStrictSSL(true);
    EXPECT_TRUE(ResponsePaneText::offersSSLRetry(sslFailure, behavior));
    ResponsePaneText::turnOffSSLVerification(behavior);
    // With verification off, the same failure offers no retry, so the user isn't led round in a
    // circle.
    EXPECT_FALSE(ResponsePaneText::offersSSLRetry(sslFailure, behavior));
    EXPECT_EQ(RequestSettingsForm::selected(RequestSettingsForm::Setting::certificates, behavior, {}).text, "Off");

    // The header list is shown as the client keeps it; the title counts its rows.
    auto r = response("text/plain", "x");
    EXPECT_EQ(ResponsePaneText::sentHeadersTitle(r), "Request headers as sent (0)");
    r.sentHeaders = {{"Accept", "*/*"}, {"User-Agent", "KelvorTrevix"}, {"X-A", "1, 2"}};
    EXPECT_EQ(ResponsePaneText::sentHeadersTitle(r), "Request headers as sent (3)");

    // The last two flags are set to false and true but come out as "true" and "false": the columns
    // show them in the opposite order to the struct. A cookie without an expiry reads "Session".
    TrevixKit::CookieInfo cookie {"sid", "abc", "127.0.0.1", "/", std::nullopt, false, true};
    // The date formatter is passed in, so the result doesn't depend on the language or time zone
    // of the machine.
    const auto cells = ResponsePaneText::cookieCells(cookie, [](auto) { return std::string("date"); });
    EXPECT_EQ(cells, (std::array<std::string, 7> {"sid", "abc", "127.0.0.1", "/", "Session", "true", "false"}));
    // The zero time point is still an expiry and must be formatted as a date, not read as a
    // session cookie.
    cookie.expires = std::chrono::system_clock::time_point {};
    EXPECT_EQ(ResponsePaneText::cookieCells(cookie, [](auto) { return std::string("date"); })[4], "date");
}

TEST(RequestEditorTexts, TestResults)
{
    using namespace ResponsePaneText;
    // The second argument has three values: true passes, false fails and none means skipped.
    const std::vector<TestResult> flat {TestResult("a", true), TestResult("b", false, "expected 1 to equal 2"),
                                        TestResult("c", std::nullopt)};
    EXPECT_EQ(badgeText(flat[0]), "PASS");
    EXPECT_EQ(badgeText(flat[1]), "FAIL");
    EXPECT_EQ(badgeText(flat[2]), "SKIP");
    EXPECT_EQ(badgeShade(flat[0]), KelvorDesign::Shade::green);
    EXPECT_EQ(badgeShade(flat[1]), KelvorDesign::Shade::red);
    EXPECT_EQ(badgeShade(flat[2]), std::nullopt);
    // The words are the catalogue's, the fill the result's whatever the words.
    KelvorPlatform::setTranslator([](std::string_view english) { return "«" + std::string(english) + "»"; });
    EXPECT_EQ(badgeText(flat[0]), "«PASS»");
    EXPECT_EQ(badgeText(flat[1]), "«FAIL»");
    EXPECT_EQ(badgeShade(flat[1]), KelvorDesign::Shade::red);
    // The translator is set for the whole process. Left in place, it would change the wording in
    // the tests that follow.
    KelvorPlatform::setTranslator(nullptr);
    struct Row { TestFilter filter; std::vector<std::string> names; };
    for (const auto& [filter, names] : {Row {TestFilter::all, {"a", "b", "c"}}, Row {TestFilter::passed, {"a"}},
                                        Row {TestFilter::skipped, {"c"}}, Row {TestFilter::failed, {"b"}}}) {
        const auto sections = testSections(flat, filter);
        // None of these results has a connection kind, so they stay together in one section.
        ASSERT_EQ(sections.size(), 1u);
        std::vector<std::string> shown;
        for (const auto& result : sections[0].results)
            shown.push_back(result.name);
        EXPECT_EQ(shown, names) << rawValue(filter);
    }
    EXPECT_TRUE(testSections(flat, TestFilter::failed)[0].results.size() == 1);

    // Grouped by connection kind in the kinds' order; results without a kind are left out.
    const std::vector<TestResult> grouped {TestResult("after", true, std::nullopt, Event::Listen::afterResponse()),
                                           TestResult("msg", false, std::nullopt, Event::Listen::onIncomingMessage(), 3),
                                           TestResult("loose", true)};
    const auto sections = testSections(grouped, TestFilter::all);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].listen, Event::Listen::onIncomingMessage());
    EXPECT_EQ(sections[0].title, "On message");
    EXPECT_EQ(sections[1].results[0].name, "after");
    // A kind with nothing left after filtering gets no section, so no empty headings appear.
    EXPECT_TRUE(testSections(grouped, TestFilter::skipped).empty());
    EXPECT_EQ(messageNumberText(grouped[1]), "message 3");
    EXPECT_EQ(noTestsNote(requestTestsEmptyMessage()).message,
              "Write tests with pm.test in the Post-response script of the request.");
    EXPECT_EQ(title(TestFilter::failed), "Failed");
}

TEST(RequestEditorTexts, KeyValueDraftRow)
{
    std::vector<KeyValue> rows {KeyValue("a", "1")};
    // No row has this id yet, and that is what makes reading it return the draft.
    const auto draftID = KelvorPlatform::UUID::random();

    // The draft reads blank and switched on; a blank write (Text on the draft) makes no row.
    auto draft = KeyValueRows::read(rows, draftID);
    EXPECT_TRUE(draft.isBlank());
    EXPECT_TRUE(draft.isEnabled);
    KeyValueRows::setFile(draft, false);
    // The blank draft must not be stored, or looking at the editor would add empty rows and mark
    // the tab as changed.
    EXPECT_EQ(KeyValueRows::write(rows, draft), KeyValueRows::Written::nothing);
    EXPECT_EQ(rows.size(), 1u);

    // The first keystroke appends the row with the draft's id; later writes replace it.
    draft = KeyValueRows::read(rows, draftID);
    draft.key = "b";
    // The draft's id now belongs to a real row. If the owner went on using it for the draft line,
    // typing there would overwrite this row.
    EXPECT_EQ(KeyValueRows::write(rows, draft), KeyValueRows::Written::appended) << "the draft needs a new id";
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].id, draftID);
    // The same id now finds the stored row, so what comes back is b with its contents, and the
    // write replaces it.
    auto row = KeyValueRows::read(rows, draftID);
    row.value = "2";
    KeyValueRows::setDescription(row, "");
    EXPECT_EQ(KeyValueRows::write(rows, row), KeyValueRows::Written::replaced);
    EXPECT_EQ(rows[1].value, "2");
    EXPECT_EQ(rows[1].description, std::nullopt) << "an emptied description is absent";

    // File on a draft makes a row with empty key and value; a chosen file names an empty key.
    auto fileDraft = KeyValueRows::read(rows, KelvorPlatform::UUID::random());
    KeyValueRows::setFile(fileDraft, true);
    // Key and value are both empty, but the choice of File means that the row isn't blank, so it
    // is stored.
    EXPECT_EQ(KeyValueRows::write(rows, fileDraft), KeyValueRows::Written::appended);
    EXPECT_EQ(KeyValueRows::fileButtonLabel(rows[2]), "Select File");
    // Only the last part of the path is shown on the button; the empty key is filled so that the
    // part has a name.
    KeyValueRows::chooseFile(rows[2], "/tmp/photo one.png");
    EXPECT_EQ(rows[2].key, "file");
    EXPECT_EQ(KeyValueRows::fileButtonLabel(rows[2]), "photo one.png");
    KeyValueRows::chooseFile(rows[0], "/tmp/x");
    EXPECT_EQ(rows[0].key, "a") << "a row with a key keeps it";
    EXPECT_EQ(KeyValueRows::fileMenuLabel(rows[2]), "File");
    KeyValueRows::setFile(rows[2], false);
    // Going back to Text drops the chosen path along with the File mark.
    EXPECT_EQ(rows[2].src, std::nullopt);

    // Removes by id and keeps the order, so the file row moves up from index 2 to 1.
    KeyValueRows::remove(rows, draftID);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key, "a");
    EXPECT_EQ(rows[1].key, "file");
    // The type text decides whether a row is treated as a secret, not its key or value.
    EXPECT_FALSE(KeyValueRows::showsSecret(KeyValue("k", "v", std::nullopt, true, "default")));
    EXPECT_TRUE(KeyValueRows::showsSecret(KeyValue("k", "v", std::nullopt, true, "secret")));
}

// A write that leaves the row's bytes as they are is no write, so its owner neither marks its
// tab unsaved nor records an undo step; the same text in another Unicode form is a write.
TEST(RequestEditorTexts, KeyValueWriteOfTheSameRowWritesNothing)
{
    // Both look the same on screen: é is one character, C3 A9, here, and e followed by a combining
    // accent, CC 81, below.
    const std::string composed = "Caf\xC3\xA9";
    const std::string decomposed = "Cafe\xCC\x81";
    // Key, value, description, type and part type are all filled, so a write that lost one of them
    // would be noticed.
    KeyValue stored("Accept", composed, std::string("why"), true, std::string("text"));
    stored.contentType = "text/plain";
    const std::vector<std::pair<const char*, std::function<void(KeyValue&)>>> writes {
        {"as it is", [](KeyValue&) {}},
        {"the key typed again", [](KeyValue& row) { row.key = "Accept"; }},
        {"the value typed again", [&](KeyValue& row) { row.value = composed; }},
        {"the description typed again", [](KeyValue& row) { KeyValueRows::setDescription(row, "why"); }},
        {"switched on again", [](KeyValue& row) { row.isEnabled = true; }},
        {"Text chosen for a text row", [](KeyValue& row) { KeyValueRows::setFile(row, false); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // A new list for each case, so that one write can't hide the effect of another.
        std::vector<KeyValue> rows {stored};
        // What is read keeps the stored row's id, so write finds that row again and can compare
        // the two.
        KeyValue row = KeyValueRows::read(rows, stored.id);
        write(row);
        EXPECT_EQ(KeyValueRows::write(rows, row), KeyValueRows::Written::nothing);
        // Compares bytes, so a change from one Unicode form to the other can't pass unseen.
        EXPECT_TRUE(rows[0].sameBytes(stored));
    }
    const std::vector<std::pair<const char*, std::function<void(KeyValue&)>>> changes {
        {"the value in the other form", [&](KeyValue& row) { row.value = decomposed; }},
        {"switched off", [](KeyValue& row) { row.isEnabled = false; }},
        {"the description emptied", [](KeyValue& row) { KeyValueRows::setDescription(row, ""); }},
        {"File chosen", [](KeyValue& row) { KeyValueRows::setFile(row, true); }},
        {"another part type", [](KeyValue& row) { row.contentType = "text/csv"; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        std::vector<KeyValue> rows {stored};
        KeyValue row = KeyValueRows::read(rows, stored.id);
        change(row);
        // One changed field is enough for a replacement, including the part type, which is set on
        // the row directly.
        EXPECT_EQ(KeyValueRows::write(rows, row), KeyValueRows::Written::replaced);
        EXPECT_FALSE(rows[0].sameBytes(stored));
    }
}

TEST(RequestEditorTexts, BodyEditorBeautify)
{
    RequestBody body;
    body.mode = RequestBody::Mode::raw;
    body.language = RequestBody::Language::text;
    body.raw = R"({"a":[1,2]})";
    // The button depends on the chosen language only; whether it can be used depends on the text
    // as well, so the two are asked separately.
    EXPECT_FALSE(BodyEditorText::showsBeautify(body)) << "JSON text under another language";
    body.language = RequestBody::Language::json;
    EXPECT_TRUE(BodyEditorText::canBeautify(body));
    BodyEditorText::beautify(body);
    EXPECT_EQ(body.raw, "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(body.mode, RequestBody::Mode::raw);
    body.raw = "{\"a\":";
    EXPECT_FALSE(BodyEditorText::canBeautify(body));
    // Text that doesn't parse is left as it is: calling beautify without asking canBeautify first
    // loses nothing.
    BodyEditorText::beautify(body);
    EXPECT_EQ(body.raw, "{\"a\":");
    body.raw.clear();
    // Empty text isn't JSON, so there is nothing to format.
    EXPECT_FALSE(BodyEditorText::canBeautify(body));

    EXPECT_EQ(BodyEditorText::title(RequestBody::Mode::file), "binary");
    EXPECT_EQ(BodyEditorText::title(RequestBody::Mode::urlencoded), "x-www-form-urlencoded");
    EXPECT_EQ(BodyEditorText::fileButtonLabel(body), "Select File");
    body.file = "/home/ada/upload.bin";
    // The label shows the file's name without its folders, and asks for a file as long as none is
    // set.
    EXPECT_EQ(BodyEditorText::fileButtonLabel(body), "upload.bin");
    EXPECT_EQ(codeLanguage(RequestBody::Language::text), CodeLanguage::plain);
    // A live connection's message: binary shows as its hex or base64 text, uncoloured.
    using Format = TrevixKit::ConnectionMessage::Format;
    for (const auto& [format, language] : {std::pair {Format::text, CodeLanguage::plain}, std::pair {Format::json, CodeLanguage::json},
                                           std::pair {Format::xml, CodeLanguage::xml}, std::pair {Format::binary, CodeLanguage::plain}})
        EXPECT_EQ(codeLanguage(format), language);
}
