/*
 * Covers the way pasted text takes into a request tab. CurlPaste::command decides whether the text
 * is a curl command and trims it, singleLine flattens other text for the one-line URL field, and
 * apply imports a command into a tab. apply returns an error text when the command can't be read
 * and nothing when it worked. What it replaces and what it leaves depends on whether the tab is
 * already linked to a saved item.
 */
#include <KelvorTrevix/model/request/CurlPaste.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using TrevixKit::Event;
using TrevixKit::Item;
using TrevixKit::Request;
using TrevixKit::RequestBody;

namespace {

// Has no item behind it, so it counts as unplaced and may take an imported name.
std::shared_ptr<RequestTab> newTab()
{
    return std::make_shared<RequestTab>("Untitled Request", RequestTab::blankRequest(),
                                        TrevixKit::ProtocolProfileBehavior(), std::vector<Event> {});
}

} // namespace

TEST(CurlPaste, RecognisesCommands)
{
    struct Row { std::string pasted; std::optional<std::string> command; const char* why; };
    // After trimming, the text must be curl in any letter case followed by a space. A tab, the end
    // of the text or another letter won't do. The command comes back with its capitals kept.
    const Row rows[] = {
        {"  CURL -X POST http://127.0.0.1:8080/echo -d x \n", "CURL -X POST http://127.0.0.1:8080/echo -d x",
         "spaces and a line break around it, capitals"},
        {"\r\n\tcurl http://h.test\u00a0\r\n", "curl http://h.test", "Unicode white space at both ends"},
        {"curl", std::nullopt, "the bare word"},
        {"curl\thttp://h.test", std::nullopt, "curl and a tab"},
        {"$ curl http://h.test", std::nullopt, "a prompt before it"},
        {"curly braces", std::nullopt, "a word that starts with curl"},
        {"http://h.test/curl ", std::nullopt, "plain URL"},
    };
    for (const auto& [pasted, command, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(CurlPaste::command(pasted), command);
    }
}

TEST(CurlPaste, OtherTextBecomesOneLine)
{
    struct Row { std::string pasted; std::string line; };
    // Each break character turns into one space by itself. The literals are split after \x0b and
    // \x0c because e and f are hex digits and would be read as part of the escape.
    const Row rows[] = {
        {"a\nb", "a b"},
        {"a\r\nb", "a  b"},   // CR LF: two spaces
        {"a\u2028b\u2029c\u0085d\x0b" "e\x0c" "f", "a b c d e f"},
        {" a\n", " a "},      // not trimmed
        {"\u00e9\U0001F680", "\u00e9\U0001F680"},
    };
    for (const auto& [pasted, line] : rows)
        EXPECT_EQ(CurlPaste::singleLine(pasted), line);
}

TEST(CurlPaste, ImportsIntoANewTab)
{
    auto tab = newTab();
    const auto command = CurlPaste::command("  CURL -X POST http://127.0.0.1:8080/echo?a=1 -d x \n");
    ASSERT_TRUE(command);
    EXPECT_EQ(CurlPaste::apply(*tab, *command), std::nullopt);
    EXPECT_EQ(tab->request->method, "POST");
    EXPECT_EQ(tab->request->url.raw, "http://127.0.0.1:8080/echo?a=1");
    // The query rows are filled from the URL, not only its raw text.
    EXPECT_EQ(tab->request->url.query.size(), 1u);
    EXPECT_NE(tab->request->body.mode, RequestBody::Mode::none);
    EXPECT_EQ(*tab->section, RequestSection::body);
    EXPECT_NE(*tab->name(), "Untitled Request") << "an unplaced tab takes the imported name";
    EXPECT_TRUE(tab->isDirty());
    EXPECT_TRUE(tab->state->isEmpty());

    // Without a body the Params section opens.
    EXPECT_EQ(CurlPaste::apply(*tab, "curl http://127.0.0.1:8080/users -H 'Accept: application/json'"), std::nullopt);
    EXPECT_EQ(tab->request->method, "GET");
    EXPECT_EQ(tab->request->headers.size(), 1u);
    EXPECT_EQ(*tab->section, RequestSection::params);
}

TEST(CurlPaste, SavedTabKeepsItsNameEventsAndLink)
{
    Item item("Create order", Request("GET", "https://example.test/orders"));
    item.events = {Event(Event::Listen::test(), "pm.test('ok', () => {})")};
    auto tab = std::make_shared<RequestTab>(item, "collection-1");
    // Chosen beforehand to show that an import leaves the selected script kind alone.
    tab->scriptListen.set(Event::Listen::test());
    // The -k at the end is what turns strictSSL off below.
    EXPECT_EQ(CurlPaste::apply(*tab, "curl -X PUT https://example.test/orders/1 --data-raw '{\"a\":1}' -k"), std::nullopt);
    EXPECT_EQ(*tab->name(), "Create order");
    EXPECT_EQ(tab->request->method, "PUT");
    EXPECT_EQ(*tab->section, RequestSection::body);
    EXPECT_EQ(*tab->events, item.events);
    EXPECT_EQ(*tab->scriptListen, Event::Listen::test());
    EXPECT_EQ(*tab->itemID(), item.id);
    EXPECT_EQ(*tab->collectionID(), "collection-1");
    EXPECT_EQ(tab->behavior->strictSSL(), false) << "the settings come with the command";
    EXPECT_TRUE(tab->isDirty());
}

TEST(CurlPaste, UnreadableCommandLeavesTheTab)
{
    auto tab = newTab();
    tab->request.set(Request("DELETE", "https://example.test/keep"));
    // Taken with a known request in the tab, so a command applied halfway would show as a
    // difference.
    const auto before = tab->snapshot();
    struct Row { const char* command; const char* error; };
    const Row rows[] = {
        {"curl 'https://example.test/unclosed", "A quote in the cURL command isn’t closed."},
        {"curl -X POST", "The cURL command has no URL."},
    };
    for (const auto& [command, error] : rows) {
        SCOPED_TRACE(command);
        EXPECT_EQ(CurlPaste::apply(*tab, command), error);
        EXPECT_EQ(tab->snapshot(), before);
        EXPECT_EQ(*tab->section, RequestSection::params);
    }
}
