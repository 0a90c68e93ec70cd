/*
 * Checks the three-way merge of YAML collection files field by field, then the names shown for
 * files in conflict. The merge cases start from one shared request text: one helper parses it,
 * changes the item and writes it back, while another edits the text by hand, so a case can choose
 * which sides the writer could have made. Three outcomes are told apart: no value when the files
 * are not merged by field, a value with conflicts but no data when an answer is needed, and a
 * value with data when the merge is complete.
 */
#include <TrevixKit/merge/CollectionV3Merge.h>
#include <TrevixKit/merge/PullConflict.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/FileEdit.h>

#include <gtest/gtest.h>

#include <functional>

using namespace TrevixKit;

namespace {

const std::string path = "Users/Get.request.yaml";

// The layout matters as much as the content: the leading note and the unquoted values let a case
// see which side's text the result was written onto, which comparing parsed values alone would not
// show.
const std::string base = R"(# The users endpoint; keep this note.
$kind: http-request
method: GET
url: https://shop.example/users
headers:
  - key: Accept
    value: application/json
order: 1
)";

// Serves both to build a version and to read a result back, so checks on merged files can compare
// fields without depending on layout. The name is passed in because the base text has no name
// member.
Item itemOf(const std::string& bytes)
{
    auto parsed = YAML::parse(bytes);
    EXPECT_TRUE(parsed);
    return CollectionV3::requestItem(*parsed.yaml, "Get");
}

// A version as the application's writer makes it from the base.
std::string writtenFromBase(const std::function<void(Item&)>& change)
{
    Item item = itemOf(base);
    change(item);
    // The writer gets the base text along with the changed item. When it returns no text, the base
    // stands in, so that side counts as unchanged.
    return CollectionV3::editedRequestFile(item, base, "Get.request.yaml").value_or(base);
}

// Changes the first occurrence only. A text that is not found fails the test and returns the input
// as it was, so a mistyped search can't pass quietly as a side without edits.
std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(CollectionV3Merge, URLAgainstHeadersLandsOnMine)
{
    std::string mine = writtenFromBase([](Item& item) { item.request->url.setRaw("https://shop.example/people"); });
    // Theirs stays as the writer made it, while this edit gives mine a note the writer did not put
    // there. The result must therefore be mine's text with theirs' header added.
    mine = replaced(mine, "# The users endpoint; keep this note.", "# Mine's own note.");
    const std::string theirs = writtenFromBase([](Item& item) { item.request->headers.push_back(KeyValue("X-Team", "core")); });
    auto merged = CollectionV3::mergeFile(path, base, mine, theirs);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->conflicts.empty());
    ASSERT_TRUE(merged->data);
    // Searching backwards from position 0 can match only at position 0, so this asks whether the
    // file begins with mine's note.
    EXPECT_EQ(merged->data->rfind("# Mine's own note.\n", 0), 0u);
    const Item result = itemOf(*merged->data);
    EXPECT_EQ(result.request->url.raw, "https://shop.example/people");
    ASSERT_EQ(result.request->headers.size(), 2u);
    EXPECT_EQ(result.request->headers[1].key, "X-Team");
}

TEST(CollectionV3Merge, ConflictsThenAnswers)
{
    const std::string mine = writtenFromBase([](Item& item) { item.request->url.setRaw("https://shop.example/a"); });
    const std::string theirs = writtenFromBase([](Item& item) { item.request->url.setRaw("https://shop.example/b"); });
    auto merged = CollectionV3::mergeFile(path, base, mine, theirs);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->data, std::nullopt);
    // Both sides moved the same address away from /users, one to /a and the other to /b, so
    // neither can win without an answer.
    ASSERT_EQ(merged->conflicts.size(), 1u);
    EXPECT_EQ(merged->conflicts[0].id, "/request/url/address");
    // The answer goes in with the same three versions, keyed by the id the first call reported.
    // Choosing theirs turns /b into the result.
    auto answered = CollectionV3::mergeFile(path, base, mine, theirs, {{"/request/url/address", FieldChoice::theirs()}});
    ASSERT_TRUE(answered && answered->data);
    EXPECT_EQ(itemOf(*answered->data).request->url.raw, "https://shop.example/b");

    // Theirs deleted the file while mine edited it: kept on mine's file when mine is chosen.
    auto deleted = CollectionV3::mergeFile(path, base, mine, std::nullopt);
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->data, std::nullopt);
    auto kept = CollectionV3::mergeFile(path, base, mine, std::nullopt, {{"", FieldChoice::mine()}});
    ASSERT_TRUE(kept && kept->data);
    // Compared as whole text rather than as parsed fields: keeping mine must not reformat it.
    EXPECT_EQ(*kept->data, mine);
}

TEST(CollectionV3Merge, WhichSideIsWrittenOnto)
{
    // Theirs edited by hand in quotes the writer would not use; mine through the writer.
    const std::string theirs = replaced(base, "value: application/json", "value: \"application/xml\"");
    const std::string mine = writtenFromBase([](Item& item) { item.request->method = "POST"; });
    auto merged = CollectionV3::mergeFile(path, base, mine, theirs);
    ASSERT_TRUE(merged && merged->data);
    // The quotes can survive only if theirs is the text written onto. Mine's POST is then applied
    // to that text.
    EXPECT_NE(merged->data->find("\"application/xml\""), std::string::npos);
    EXPECT_EQ(itemOf(*merged->data).request->method, "POST");

    // Neither side reproduced: no field merge, even without a conflict.
    const std::string mineByHand = replaced(base, "method: GET", "method: \"POST\"");
    // The two edits touch different fields, the method and a header value, so the refusal comes
    // from how both sides are laid out, not from a clash.
    EXPECT_EQ(CollectionV3::mergeFile(path, base, mineByHand, theirs), std::nullopt);
}

TEST(CollectionV3Merge, Refusals)
{
    EXPECT_EQ(CollectionV3::mergeFile(path, std::nullopt, base, base), std::nullopt);
    // All three texts are the request that merges elsewhere, so the path alone causes this
    // refusal.
    EXPECT_EQ(CollectionV3::mergeFile(".resources/Get.resources/messages/Ping.message.yaml", base, base, base), std::nullopt);
    // This parses as YAML, but its top level is a list where a request needs a mapping.
    EXPECT_EQ(CollectionV3::mergeFile(path, base, std::string("[1, 2]"), base), std::nullopt);
    const std::string kafka = "$kind: kafka-request\nurl: broker:9092\n";
    EXPECT_EQ(CollectionV3::mergeFile(path, base, kafka, base), std::nullopt);
}

TEST(CollectionV3Merge, Definitions)
{
    const std::string definition = "$kind: collection\nname: Shop\ndescription: The shop\n";
    const std::string mine = "$kind: collection\nname: Shop API\ndescription: The shop\n";
    const std::string theirs = "$kind: collection\nname: Shop\ndescription: The shop, v2\n";
    // Mine changed only the name and theirs only the description, so both new values must appear
    // in one file.
    auto merged = CollectionV3::mergeFile(".resources/definition.yaml", definition, mine, theirs);
    ASSERT_TRUE(merged && merged->data) << "collection definition";
    EXPECT_NE(merged->data->find("Shop API"), std::string::npos);
    EXPECT_NE(merged->data->find("The shop, v2"), std::string::npos);
    auto folder = CollectionV3::mergeFile("Users/.resources/definition.yaml", "$kind: folder\ndescription: a\n",
                                          "$kind: folder\ndescription: a\norder: 3\n", "$kind: folder\ndescription: b\n");
    ASSERT_TRUE(folder) << "folder definition";
}

// Each row gives a conflict and the name expected for it. Readable content supplies the name
// first; otherwise it comes from the path, as Ping.message.yaml gives Ping and
// Users/.resources/definition.yaml gives Users. A message is also prefixed with its request, taken
// from the Get.resources folder.
TEST(PullConflict, DisplayNames)
{
    const std::string folder = "postman/collections/Shop";
    struct Row {
        PullConflict conflict;
        std::string name;
    };
    // The order of the versions is mine, theirs, base. The last argument is set only for rows
    // inside a collection folder.
    const auto make = [](std::string path, std::optional<std::string> mine, std::optional<std::string> theirs,
                         std::optional<std::string> base, std::optional<std::string> v3Folder) {
        PullConflict conflict;
        conflict.path = std::move(path);
        conflict.mine = std::move(mine);
        conflict.theirs = std::move(theirs);
        conflict.base = std::move(base);
        conflict.v3Folder = std::move(v3Folder);
        return conflict;
    };
    const Row rows[] = {
        {make(folder + "/.resources/Get.resources/messages/Ping.message.yaml", std::string("$kind: websocket-message\nname: Ping frame\n"),
          std::nullopt, std::nullopt, folder),
         "Get \u00b7 Ping frame"},
        {make(folder + "/.resources/Get.resources/messages/Ping.message.yaml", std::string("not: [yaml"), std::nullopt, std::nullopt, folder),
         "Get \u00b7 Ping"},
        // The first readable version decides: mine has no name, so its file name.
        {make(folder + "/Users/Get.request.yaml", std::string("$kind: http-request\n"), std::string("name: Theirs\n"), std::nullopt, folder),
         "Get"},
        // A collection definition without a name tries the next version.
        {make(folder + "/.resources/definition.yaml", std::string("$kind: collection\n"), std::string("name: Shop\n"), std::nullopt, folder),
         "Shop"},
        {make(folder + "/Users/.resources/definition.yaml", std::string("$kind: folder\n"), std::nullopt, std::nullopt, folder), "Users"},
        {make("postman/environments/Dev.environment.yaml", std::string("name: Development\nvalues: []\n"), std::nullopt, std::nullopt, std::nullopt),
         "Development"},
        {make("postman/environments/Dev.environment.yaml", std::string("::"), std::nullopt, std::nullopt, std::nullopt), "Dev"},
        {make("collections/a/Get user.json", std::string(R"({"name": "Get a user"})"), std::nullopt, std::nullopt, std::nullopt), "Get a user"},
        {make("collections/a/Get user.json", std::string("{"), std::nullopt, std::nullopt, std::nullopt), "Get user"},
    };
    for (const auto& [conflict, name] : rows) {
        // Several rows share a path, so a failure is pinned down by this trace together with the
        // expected name.
        SCOPED_TRACE(conflict.path);
        EXPECT_EQ(conflict.displayName(), name);
    }
}
