/*
 * Checks how two versions of a request or folder become a list of changes to show. Versions go in
 * as JSON text, as parsed values or as an item compared with its file, and each change comes out
 * with an id path, a label, the before and after texts, and diff lines for longer text. The cases
 * cover whole files added or deleted, single fields, rows matched by key, authorization, URLs and
 * scripts, and finally labels under a translator. An empty list means no difference, while a
 * missing list means the versions could not be compared.
 */
#include <TrevixKit/merge/FieldDiff.h>
#include <platform/Translate.h>

#include "MergeSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace TrevixKit;
using KtTest::requestFile;

namespace {

// For cases where both versions exist and must be comparable. A missing list fails the test and
// becomes an empty one, so callers can index only after checking the size.
std::vector<FieldChange> requestChanges(const std::string& before, const std::string& after)
{
    auto changes = FieldDiff::fieldChanges(SpaceFileKind::request, before, after);
    EXPECT_TRUE(changes.has_value());
    return changes.value_or(std::vector<FieldChange>{});
}

} // namespace

TEST(FieldDiff, WholeFiles)
{
    // Absent on both sides is a valid comparison with nothing to show; the unreadable text in the
    // next check gives no list at all.
    EXPECT_EQ(FieldDiff::fieldChanges(SpaceFileKind::request, std::nullopt, std::nullopt), std::vector<FieldChange>{});
    EXPECT_EQ(FieldDiff::fieldChanges(SpaceFileKind::request, std::string("not json"), std::nullopt), std::nullopt);

    struct Row {
        std::string file;
        FieldChange change;
    };
    // A new file gives a single change whose after text sums it up. The second row has no method
    // and is shown as GET; the Socket.IO row has a blank address and falls back to its name, Chat;
    // the WebSocket row shows its address.
    const Row rows[] = {
        {requestFile(R"("method": "POST", "url": "https://x/a")"), {"", "New request", std::nullopt, "POST https://x/a", {}}},
        {requestFile(R"("url": "https://x/a")"), {"", "New request", std::nullopt, "GET https://x/a", {}}},
        {R"({"name": "Chat", "socketio": {"url": ""}})", {"", "New Socket.IO connection", std::nullopt, "Chat", {}}},
        {R"({"name": "Feed", "websocket": {"url": "wss://x"}})", {"", "New WebSocket connection", std::nullopt, "wss://x", {}}},
    };
    for (const auto& [file, change] : rows) {
        SCOPED_TRACE(file);
        auto changes = FieldDiff::fieldChanges(SpaceFileKind::request, std::nullopt, file);
        ASSERT_TRUE(changes);
        ASSERT_EQ(changes->size(), 1u);
        EXPECT_EQ(changes->front(), change);
    }
    // The value-level new-file rules: a file without a request shows its name, or nothing.
    EXPECT_EQ(FieldDiff::newItemChange(SpaceFileKind::request, JSONValue::parse(R"({"name": "n"})")).after, "n");
    // The after text is present but blank, not absent, so the change still reads as an addition.
    EXPECT_EQ(FieldDiff::newItemChange(SpaceFileKind::request, JSONValue::parse(R"({})")).after, "");
    EXPECT_EQ(FieldDiff::newItemChange(SpaceFileKind::folder, JSONValue::parse(R"({"name": "f"})")),
              (FieldChange{"", "New folder", std::nullopt, "f", {}}));

    auto deleted = FieldDiff::fieldChanges(SpaceFileKind::request, requestFile(R"("url": "x")"), std::nullopt);
    ASSERT_TRUE(deleted);
    // A deletion mirrors an addition: the name stands on the before side and the after side is
    // absent.
    EXPECT_EQ(*deleted, (std::vector<FieldChange>{{"", "Deleted", "Get user", std::nullopt, {}}}));
    // Member order alone is no change.
    EXPECT_TRUE(requestChanges(R"({"name": "a", "request": {"method": "GET", "url": "x"}})",
                               R"({"request": {"url": "x", "method": "GET"}, "name": "a"})").empty());
}

TEST(FieldDiff, Fields)
{
    // A changed seq is labelled as a move and shows both positions, here 1 and 4.
    EXPECT_EQ(requestChanges(requestFile(R"("url": "x")", R"("seq": 1)"), requestFile(R"("url": "x")", R"("seq": 4)")),
              (std::vector<FieldChange>{{"/seq", "Moved", "1", "4", {}}}));

    auto description = requestChanges(requestFile(R"("url": "x", "description": "a\nb\nc\nd\ne")"),
                                      requestFile(R"("url": "x", "description": "a\nb\nC\nd\ne")"));
    ASSERT_EQ(description.size(), 1u);
    EXPECT_EQ(description[0].id, "/request/description");
    EXPECT_EQ(description[0].label, "Description");
    // Text of several lines is shown through its diff lines, so the before field stays absent.
    EXPECT_EQ(description[0].before, std::nullopt);
    // A full listing would take six lines: a, b, the removed c, the added C, d and e. Four means
    // some of the unchanged lines are left out.
    EXPECT_EQ(description[0].lines.size(), 4u);

    // A member the tree does not list comes after the listed fields, under its key.
    const JSONValue vendorBefore = JSONValue::parse(requestFile(R"("url": "x", "method": "GET", "x-vendor": 1)"));
    const JSONValue vendorAfter = JSONValue::parse(requestFile(R"("url": "x", "method": "PUT", "x-vendor": 2)"));
    auto vendor = FieldDiff::valueChanges(SpaceFileKind::request, &vendorBefore, &vendorAfter);
    ASSERT_EQ(vendor.size(), 2u);
    EXPECT_EQ(vendor[0].label, "Method");
    // The vendor member keeps its raw key as the label, and its numbers are shown as text.
    EXPECT_EQ(vendor[1], (FieldChange{"/request/x-vendor", "x-vendor", "1", "2", {}}));
}

TEST(FieldDiff, RowsAuthorizationAndURLs)
{
    // A removal comes before an addition wherever they stand.
    auto headers = requestChanges(requestFile(R"("url": "x", "header": [{"key": "A", "value": "1"}, {"key": "B", "value": "2"}])"),
                                  requestFile(R"("url": "x", "header": [{"key": "C", "value": "3"}, {"key": "B", "value": "2"}])"));
    ASSERT_EQ(headers.size(), 2u);
    // The header at position 0 went from A to C. As rows are matched by key, that is a removal and
    // an addition, not an edit, and B is left out as unchanged. The ids hold the key in lower
    // case, with a new mark on the added row.
    EXPECT_EQ(headers[0], (FieldChange{"/request/header/a#0", "Header removed", "A: 1", std::nullopt, {}}));
    EXPECT_EQ(headers[1], (FieldChange{"/request/header/c#new0", "Header added", std::nullopt, "C: 3", {}}));
    // Two headers swapped in place: no change.
    EXPECT_TRUE(requestChanges(requestFile(R"("url": "x", "header": [{"key": "A", "value": "1"}, {"key": "B", "value": "2"}])"),
                               requestFile(R"("url": "x", "header": [{"key": "B", "value": "2"}, {"key": "A", "value": "1"}])"))
                    .empty());

    auto switched = requestChanges(requestFile(R"("url": "x", "auth": {"type": "bearer", "bearer": [{"key": "token", "value": "t"}]})"),
                                   requestFile(R"("url": "x", "auth": {"type": "basic", "basic": [{"key": "password", "value": "p"}]})"));
    // Changing the type gives one row naming both types. The token that went away and the password
    // that came are not listed separately.
    EXPECT_EQ(switched, (std::vector<FieldChange>{{"/request/auth", "Authorization", "bearer", "basic", {}}}));
    auto token = requestChanges(requestFile(R"("url": "x", "auth": {"type": "bearer", "bearer": [{"key": "token", "value": "t1"}]})"),
                                requestFile(R"("url": "x", "auth": {"type": "bearer", "bearer": [{"key": "token", "value": "t2"}]})"));
    // With the type unchanged, the comparison goes down to the single parameter, and the label
    // joins the section and the parameter's key.
    EXPECT_EQ(token, (std::vector<FieldChange>{{"/request/auth/bearer/token#0/value", "Authorization \u00b7 token", "t1", "t2", {}}}));

    // A URL only in the new version shows no URL change; a changed host and a new query do.
    const JSONValue onlyURL = JSONValue::parse(R"({"raw": "https://x"})");
    // The null pointer stands for a version without the URL.
    EXPECT_TRUE(FieldDiff::nodeChanges(*FieldNode::url(), "/request/url", nullptr, &onlyURL).empty());
    auto url = requestChanges(requestFile(R"("url": "https://a/p")"), requestFile(R"("url": "https://b/p?q=1")"));
    ASSERT_EQ(url.size(), 2u);
    EXPECT_EQ(url[0], (FieldChange{"/request/url/address", "URL", "https://a/p", "https://b/p", {}}));
    EXPECT_EQ(url[1], (FieldChange{"/request/url/query/q#new0", "Query param added", std::nullopt, "q = 1", {}}));

    // A removed script shows only its removed lines under the script's label.
    auto script = requestChanges(requestFile(R"("url": "x")", R"js("event": [{"listen": "prerequest", "script": {"exec": ["a()", "b()"]}}])js"),
                                 requestFile(R"("url": "x")"));
    ASSERT_EQ(script.size(), 1u);
    EXPECT_EQ(script[0].label, "Pre-request script");
    // The id leads through the event's listen name to the script text, even though the new version
    // has no event at all.
    EXPECT_EQ(script[0].id, "/event/prerequest#0/script/exec");
    EXPECT_EQ(script[0].lines, (std::vector<DiffLine>{{DiffLine::Kind::removed, "a()"}, {DiffLine::Kind::removed, "b()"}}));
}

TEST(FieldDiff, ItemAsItWouldBeWritten)
{
    // The item in memory is the new version and the file text the old one, so GET is before and
    // POST after.
    Item item("Get user", Request("POST", "https://x"));
    item.id = "r1";
    auto changes = FieldDiff::changes(item, requestFile(R"("method": "GET", "url": "https://x")"));
    ASSERT_TRUE(changes);
    ASSERT_FALSE(changes->empty());
    // Only the first change is pinned down, which leaves room for other differences between the
    // item and the short file text.
    EXPECT_EQ(changes->front(), (FieldChange{"/request/method", "Method", "GET", "POST", {}}));
    Item folder = Item::folder("F", {item});
    folder.id = "f1";
    auto folderChanges = FieldDiff::changes(folder, std::nullopt);
    ASSERT_TRUE(folderChanges);
    EXPECT_EQ(folderChanges->front().label, "New folder");
}

TEST(FieldDiff, ARowAddedOrRemovedIsNamedByOneWholePhraseASentenceCanAgreeWith)
{
    // Italian makes the word for added agree with the noun: each noun has whole phrases of its own.
    const std::map<std::string, std::string, std::less<>> italian = {
        {"Header", "Intestazione"}, {"Header added", "Intestazione aggiunta"}, {"Header removed", "Intestazione rimossa"},
        {"Query param", "Parametro di query"}, {"Query param added", "Parametro di query aggiunto"},
    };
    // The translator captures the map by reference, so it must not stay installed after this test
    // ends. Phrases outside the map come back in English.
    KelvorPlatform::setTranslator([&](std::string_view english) {
        const auto found = italian.find(english);
        return found == italian.end() ? std::string(english) : found->second;
    });
    auto headers = requestChanges(requestFile(R"("url": "x", "header": [{"key": "A", "value": "1"}])"),
                                  requestFile(R"("url": "x", "header": [{"key": "C", "value": "3"}])"));
    auto query = requestChanges(requestFile(R"("url": "https://b/p")"), requestFile(R"("url": "https://b/p?q=1")"));
    // Removed before the first ASSERT, because a failing ASSERT returns from the test at once and
    // would leave the translator installed for later tests. The labels are already stored as text
    // in the changes.
    KelvorPlatform::setTranslator(nullptr);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].label, "Intestazione rimossa");
    EXPECT_EQ(headers[1].label, "Intestazione aggiunta");
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].label, "Parametro di query aggiunto");
}
