/*
 * Checks exact results of the three-way merge on small request files: which conflicts come out,
 * with what id, label and texts, and what the merged data holds with and without choices. Most
 * tests build base, mine and theirs with requestFile, pass them to mergeRequests, compare the
 * conflicts directly and read the data through dataOf and at. A conflict without a choice is
 * expected to leave mine's side in the data, and a choice is addressed by the conflict's id. One
 * test drives Merger on parsed values instead, and the last covers only the JSON form of a choice.
 */
#include <TrevixKit/merge/FieldMerge.h>
#include <TrevixKit/model/Coding.h>

#include "MergeSupport.h"

#include <gtest/gtest.h>

using namespace TrevixKit;
using KtTest::requestFile;

namespace {

// For merges that must succeed; those expected to give nothing call FieldMerge::merge directly.
// ASSERT cannot be used in a function that returns a value, so a failed merge is recorded and an
// empty FieldMerge lets the test go on.
FieldMerge mergeRequests(const std::optional<std::string>& base, const std::optional<std::string>& mine,
                         const std::optional<std::string>& theirs, const FieldChoices& choices = {})
{
    auto merged = FieldMerge::merge(SpaceFileKind::request, base, mine, theirs, choices);
    EXPECT_TRUE(merged.has_value());
    return merged.value_or(FieldMerge{});
}

// Missing data is recorded as a failure and read as JSON null, so the caller still gets a value to
// look into.
JSONValue dataOf(const FieldMerge& merge)
{
    EXPECT_TRUE(merge.data.has_value());
    return JSONValue::parse(merge.data.value_or("null"));
}

// Returns a reference into the given value. With a temporary such as dataOf(merged), the result
// must be used within the same expression or copied, as the tests do.
const JSONValue& at(const JSONValue& value, std::initializer_list<std::string_view> path)
{
    const JSONValue* current = &value;
    for (auto key : path) {
        current = current->member(key);
        if (!current) {
            ADD_FAILURE() << "no member " << key;
            // Static, so the reference stays valid after the return. The failure is already
            // recorded, and the test continues with a null.
            static const JSONValue null;
            return null;
        }
    }
    return *current;
}

std::string linesOf(const JSONValue& value)
{
    return value.linesText();
}

} // namespace

TEST(FieldMerge, WholeFile)
{
    // The first argument of requestFile ends up inside "request"; an optional second one, used
    // further down for seq, ends up at the top level of the file.
    const std::string base = requestFile(R"("method": "GET", "url": "https://x")");
    const std::string changed = requestFile(R"("method": "POST", "url": "https://x")");
    // Mine deleted it, theirs left it: stays deleted.
    auto gone = mergeRequests(base, std::nullopt, base);
    EXPECT_EQ(gone.data, std::nullopt);
    EXPECT_TRUE(gone.conflicts.empty());
    EXPECT_TRUE(gone.combined.empty());
    // Mine deleted it, theirs changed it.
    auto conflict = mergeRequests(base, std::nullopt, changed);
    ASSERT_EQ(conflict.conflicts.size(), 1u);
    // The whole file has the empty id. The texts come in the order base, mine, theirs, with
    // nullopt for the side that has no file, followed by the editable and multi-line flags.
    EXPECT_EQ(conflict.conflicts[0], (FieldConflict{"", "Request", "Changed", std::nullopt, "Changed", false, false}));
    // Without a choice mine's side stands, and here that is the deletion.
    EXPECT_EQ(conflict.data, std::nullopt);
    // The choice brings the file back in normalized form, so the comparison is with the normalized
    // text and not with the input.
    auto taken = mergeRequests(base, std::nullopt, changed, {{"", FieldChoice::theirs()}});
    EXPECT_EQ(taken.data, normalized(SpaceFileKind::request, changed));
    // An edited answer to the whole file is a plain string: no file of the kind.
    EXPECT_EQ(FieldMerge::merge(SpaceFileKind::request, base, std::nullopt, changed, {{"", FieldChoice::edited("x")}}), std::nullopt);
    // A version that is not a file of the kind.
    EXPECT_EQ(FieldMerge::merge(SpaceFileKind::request, base, std::string("[]"), changed), std::nullopt);
    // Added on one side only.
    EXPECT_EQ(mergeRequests(std::nullopt, std::nullopt, changed).data, normalized(SpaceFileKind::request, changed));
}

TEST(FieldMerge, ValueConflicts)
{
    const std::string base = requestFile(R"("method": "GET", "url": "https://x")");
    const std::string mine = requestFile(R"("method": "POST", "url": "https://x")");
    const std::string theirs = requestFile(R"("method": "PUT", "url": "https://x")");
    auto merged = mergeRequests(base, mine, theirs);
    ASSERT_EQ(merged.conflicts.size(), 1u);
    EXPECT_EQ(merged.conflicts[0], (FieldConflict{"/request/method", "Method", "GET", "POST", "PUT", true, false}));
    // The conflict is still listed, but the data already holds mine's value; the next two checks
    // replace it through a choice.
    EXPECT_EQ(at(dataOf(merged), {"request", "method"}).text(), "POST");
    EXPECT_EQ(at(dataOf(mergeRequests(base, mine, theirs, {{"/request/method", FieldChoice::theirs()}})), {"request", "method"}).text(), "PUT");
    EXPECT_EQ(at(dataOf(mergeRequests(base, mine, theirs, {{"/request/method", FieldChoice::edited("PATCH")}})), {"request", "method"}).text(), "PATCH");
    // Choices at ids that match no conflict are ignored.
    EXPECT_EQ(mergeRequests(base, mine, theirs, {{"/nothing", FieldChoice::theirs()}}).data, merged.data);

    // Positions never conflict: mine's is kept.
    auto moved = mergeRequests(requestFile(R"("url": "x")", R"("seq": 1)"), requestFile(R"("url": "x")", R"("seq": 2)"),
                               requestFile(R"("url": "x")", R"("seq": 3)"));
    EXPECT_TRUE(moved.conflicts.empty());
    EXPECT_EQ(at(dataOf(moved), {"seq"}).text(), "2");

    // Booleans are not editable.
    auto redirects = mergeRequests(requestFile(R"("url": "x")"),
                                   requestFile(R"("url": "x")", R"("protocolProfileBehavior": {"followRedirects": true})"),
                                   requestFile(R"("url": "x")", R"("protocolProfileBehavior": {"followRedirects": false})"));
    ASSERT_EQ(redirects.conflicts.size(), 1u);
    // The base has no such member, so its text is nullopt, while the booleans are shown as the
    // words true and false.
    EXPECT_EQ(redirects.conflicts[0], (FieldConflict{"/protocolProfileBehavior/followRedirects", "Follow redirects",
                                                     std::nullopt, "true", "false", false, false}));
}

TEST(FieldMerge, SharedChangesAndAuthorization)
{
    const std::string base = requestFile(R"("url": "x")");
    const std::string described = requestFile(R"("url": "x", "description": "New text")");
    auto shared = mergeRequests(base, described, described);
    EXPECT_TRUE(shared.conflicts.empty());
    ASSERT_EQ(shared.combined.size(), 1u);
    // A change both sides made alike is listed once, and its source is given as theirs.
    EXPECT_EQ(shared.combined[0].source, CombinedChange::Source::theirs);
    EXPECT_EQ(shared.combined[0].change.id, "/request/description");

    // Mine switches to bearer, theirs changes the basic password: both kept, no conflict.
    const std::string basic = R"("type": "basic", "basic": [{"key": "password", "value": "p1"}])";
    // Mine keeps the basic list as it was and only adds the bearer list and changes the type.
    // Theirs changes one row in the basic list, so the two touch different fields, and the
    // password goes from p1 to p2 under mine's bearer type.
    auto merged = mergeRequests(
        requestFile(R"("url": "x", "auth": {)" + basic + "}"),
        requestFile(R"("url": "x", "auth": {"type": "bearer", "bearer": [{"key": "token", "value": "t"}], "basic": [{"key": "password", "value": "p1"}]})"),
        requestFile(R"("url": "x", "auth": {"type": "basic", "basic": [{"key": "password", "value": "p2"}]})"));
    EXPECT_TRUE(merged.conflicts.empty());
    // A copy, because the value returned by dataOf is gone after this line.
    const JSONValue auth = at(dataOf(merged), {"request", "auth"});
    EXPECT_EQ(at(auth, {"type"}).text(), "bearer");
    EXPECT_EQ(auth.member("bearer")->asArray()->at(0).member("value")->text(), "t");
    EXPECT_EQ(auth.member("basic")->asArray()->at(0).member("value")->text(), "p2");
}

TEST(FieldMerge, UnlistedMemberConflictsUnderItsKey)
{
    Merger merger({});
    const JSONValue base = JSONValue::parse(R"({"x-vendor": 1})");
    const JSONValue mine = JSONValue::parse(R"({"x-vendor": 2})");
    const JSONValue theirs = JSONValue::parse(R"({"x-vendor": 3})");
    // Starts at the root of a request with an empty id, so the member's id becomes "/x-vendor".
    // The conflicts collect in the merger and are read after this call.
    auto merged = merger.merge(FieldNode::root(SpaceFileKind::request), "", &base, &mine, &theirs);
    ASSERT_EQ(merger.conflicts().size(), 1u);
    // With no label of its own the member is shown under its key, and its numbers appear as text
    // and cannot be edited.
    EXPECT_EQ(merger.conflicts()[0], (FieldConflict{"/x-vendor", "x-vendor", "1", "2", "3", false, false}));
    EXPECT_EQ(merged->member("x-vendor")->text(), "2");
}

TEST(FieldMerge, Texts)
{
    const std::string base = requestFile(R"("url": "x", "body": {"mode": "raw", "raw": "{\n  \"a\": 1,\n  \"name\": \"x\",\n  \"c\": 3,\n  \"d\": 4,\n  \"e\": 5\n}"})");
    // The argument is a complete JSON string with its quotes, because it is pasted in as the value
    // of "raw".
    auto body = [](std::string raw) { return requestFile(R"("url": "x", "body": {"mode": "raw", "raw": )" + raw + "}"); };

    // One line added at each end of a description joins both.
    auto description = mergeRequests(requestFile(R"("url": "x", "description": "b\nc")"),
                                     requestFile(R"("url": "x", "description": "a\nb\nc")"),
                                     requestFile(R"("url": "x", "description": "b\nc\nd")"));
    EXPECT_TRUE(description.conflicts.empty());
    EXPECT_EQ(linesOf(at(dataOf(description), {"request", "description"})), "a\nb\nc\nd");

    // The third line changed differently: one conflict at @2, labelled by its member key.
    auto named = mergeRequests(base, body(R"("{\n  \"a\": 1,\n  \"name\": \"mine\",\n  \"c\": 3,\n  \"d\": 4,\n  \"e\": 5\n}")"),
                               body(R"("{\n  \"a\": 1,\n  \"name\": \"theirs\",\n  \"c\": 3,\n  \"d\": 4,\n  \"e\": 5\n}")"));
    ASSERT_EQ(named.conflicts.size(), 1u);
    EXPECT_EQ(named.conflicts[0].id, "/request/body/raw@2");
    EXPECT_EQ(named.conflicts[0].label, "Body \u00b7 name");
    EXPECT_TRUE(named.conflicts[0].isMultiline);

    const std::string plain = requestFile(R"("url": "x", "body": {"mode": "raw", "raw": "1\n2\n3\n4\n5\n6"})");
    auto alone = mergeRequests(plain, body(R"("1\n2\nm\n4\n5\n6")"), body(R"("1\n2\nt\n4\n5\n6")"));
    ASSERT_EQ(alone.conflicts.size(), 1u);
    // These lines have no member key, and a single conflict in the text needs no line number, so
    // the label is just the field's name.
    EXPECT_EQ(alone.conflicts[0], (FieldConflict{"/request/body/raw@2", "Body", "3", "m", "t", true, true}));
    auto two = mergeRequests(plain, body(R"("1\n2\nm\n4\n5\nm6")"), body(R"("1\n2\nt\n4\n5\nt6")"));
    ASSERT_EQ(two.conflicts.size(), 2u);
    EXPECT_EQ(two.conflicts[0].label, "Body \u00b7 line 3");
    EXPECT_EQ(two.conflicts[1].id, "/request/body/raw@5");

    // An edited answer of three lines takes the conflict's place; the rest stays merged.
    auto edited = mergeRequests(plain, body(R"("1\n2\nm\n4\n5\n6")"), body(R"("1\n2\nt\n4\n5\n6")"),
                                {{"/request/body/raw@2", FieldChoice::edited("x\ny\nz")}});
    // Six lines lose one and gain three, which makes eight; the lines after the conflict move down
    // unchanged.
    EXPECT_EQ(linesOf(at(dataOf(edited), {"request", "body", "raw"})), "1\n2\nx\ny\nz\n4\n5\n6");

    // No base text, both filled differently.
    auto filled = mergeRequests(requestFile(R"("url": "x")"), body(R"("mine")"), body(R"("theirs")"));
    // The first conflict is read below, so the test has to stop here if there is none.
    ASSERT_FALSE(filled.conflicts.empty());
    EXPECT_EQ(filled.conflicts[0].id, "/request/body/raw@0");
    // A text missing from the base counts as an empty one, unlike a missing single value, whose
    // base is nullopt.
    EXPECT_EQ(filled.conflicts[0].base, "");
    EXPECT_EQ(filled.conflicts[0].mine, "mine");
    EXPECT_EQ(filled.conflicts[0].theirs, "theirs");
    // The text offered for editing holds both versions, mine's lines before theirs.
    EXPECT_EQ(filled.conflicts[0].editText(), "mine\ntheirs");
}

TEST(FieldMerge, Rows)
{
    // An empty argument gives an empty list, which stands for all rows deleted.
    auto headers = [](std::string rows) { return requestFile(R"("url": "x", "header": [)" + rows + "]"); };
    const std::string base = headers(R"({"key": "A", "value": "1"})");

    auto added = mergeRequests(base, headers(R"({"key": "A", "value": "1"}, {"key": "X", "value": "x"})"),
                               headers(R"({"key": "A", "value": "1"}, {"key": "Y", "value": "y"})"));
    // Rows with different keys do not compete for the place after A. Both stay, mine's X first and
    // then theirs' Y.
    EXPECT_TRUE(added.conflicts.empty());
    const JSONValue rows = at(dataOf(added), {"request", "header"});
    ASSERT_TRUE(rows.isArray()) << *added.data;
    ASSERT_EQ(rows.asArray()->size(), 3u);
    EXPECT_EQ(rows.asArray()->at(1).member("key")->text(), "X");
    EXPECT_EQ(rows.asArray()->at(2).member("key")->text(), "Y");

    auto deleted = mergeRequests(base, headers(""), headers(R"({"key": "A", "value": "2"})"));
    ASSERT_EQ(deleted.conflicts.size(), 1u);
    // The row's id is built from its key in lower case and a number, so A becomes "a#0". The row
    // is shown as key and value in one text, and the deleted side is nullopt.
    EXPECT_EQ(deleted.conflicts[0], (FieldConflict{"/request/header/a#0", "Header \u00b7 A", "A: 1", std::nullopt, "A: 2", false, false}));
    const JSONValue deletedData = dataOf(deleted);
    const JSONValue* left = deletedData.member("request")->member("header");
    // Once the last row is gone, the list may be left out or left empty; both count as deleted.
    EXPECT_TRUE(!left || left->asArray()->empty());

    // The sides change different cells of the same row, value and description, so the merge goes
    // cell by cell and keeps both.
    auto both = mergeRequests(base, headers(R"({"key": "A", "value": "9"})"),
                              headers(R"({"key": "A", "value": "1", "description": "d"})"));
    EXPECT_TRUE(both.conflicts.empty());
    const JSONValue bothRows = at(dataOf(both), {"request", "header"});
    ASSERT_TRUE(bothRows.isArray());
    const JSONValue& row = bothRows.asArray()->at(0);
    EXPECT_EQ(row.member("value")->text(), "9");
    EXPECT_EQ(row.member("description")->text(), "d");

    // Both add X with different values: they meet as one row and its value conflicts.
    auto same = mergeRequests(base, headers(R"({"key": "A", "value": "1"}, {"key": "X", "value": "m"})"),
                              headers(R"({"key": "A", "value": "1"}, {"key": "X", "value": "t"})"));
    ASSERT_EQ(same.conflicts.size(), 1u);
    // An added row has "new" before its number, and the id goes on to the cell: only the value is
    // in conflict, not the whole row.
    EXPECT_EQ(same.conflicts[0].id, "/request/header/x#new0/value");
    // A conflict inside a row hides that row's combined changes, not those of other rows.
    auto hidden = mergeRequests(base, headers(R"({"key": "A", "value": "1"}, {"key": "X", "value": "m"}, {"key": "Z", "value": "z"})"),
                                headers(R"({"key": "A", "value": "1"}, {"key": "X", "value": "t"})"));
    ASSERT_EQ(hidden.combined.size(), 1u);
    EXPECT_EQ(hidden.combined[0].change.id, "/request/header/z#new0");
    EXPECT_EQ(hidden.combined[0].source, CombinedChange::Source::mine);
}

TEST(FieldMerge, URLs)
{
    auto url = [](std::string raw) { return requestFile(R"("url": ")" + raw + "\""); };
    // Mine changes the host and theirs adds a query. The address and the query merge separately,
    // so the result takes one from each side.
    auto merged = mergeRequests(url("https://a.example/users"), url("https://b.example/users"), url("https://a.example/users?page=2"));
    EXPECT_TRUE(merged.conflicts.empty());
    // The input gives the URL as a plain string, but the merged data holds an object with the full
    // text under "raw".
    EXPECT_EQ(at(dataOf(merged), {"request", "url", "raw"}).text(), "https://b.example/users?page=2");

    auto paths = mergeRequests(url("https://a/x"), url("https://a/y"), url("https://a/z"));
    ASSERT_EQ(paths.conflicts.size(), 1u);
    // Host and path form one field, so two different paths conflict over the whole address.
    EXPECT_EQ(paths.conflicts[0], (FieldConflict{"/request/url/address", "URL", "https://a/x", "https://a/y", "https://a/z", true, false}));
    auto theirs = mergeRequests(url("https://a/x"), url("https://a/y"), url("https://a/z"), {{"/request/url/address", FieldChoice::theirs()}});
    EXPECT_EQ(at(dataOf(theirs), {"request", "url", "raw"}).text(), "https://a/z");
}

TEST(FieldMerge, ChoiceJSON)
{
    for (const auto& choice : {FieldChoice::mine(), FieldChoice::theirs(), FieldChoice::edited("a\nb")})
        EXPECT_EQ(FieldChoice::decode(JSONValue::parse(choice.encode().serialized())), choice);
    EXPECT_EQ(FieldChoice::edited("t").encode().serialized(), R"({"edited":{"_0":"t"}})");
    // A key that names no choice is ignored and does not count towards the single key required.
    EXPECT_EQ(FieldChoice::decode(JSONValue::parse(R"({"mine": {}, "note": 1})")), FieldChoice::mine());
    // No choice key and two choice keys are both refused, with the same kind and message.
    for (std::string_view bad : {R"({})", R"({"mine": {}, "theirs": {}})"}) {
        try {
            (void)FieldChoice::decode(JSONValue::parse(bad));
            // Reached only if decode did not throw.
            ADD_FAILURE() << bad;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.detail(), "Invalid number of keys found, expected one.");
        }
    }
    // The key alone is not enough: mine needs an object as its value, and edited needs a "_0"
    // member that is a string.
    EXPECT_THROW(FieldChoice::decode(JSONValue::parse(R"({"mine": 1})")), DecodingError);
    EXPECT_THROW(FieldChoice::decode(JSONValue::parse(R"({"edited": {}})")), DecodingError);
    EXPECT_THROW(FieldChoice::decode(JSONValue::parse(R"({"edited": {"_0": 3}})")), DecodingError);
}
