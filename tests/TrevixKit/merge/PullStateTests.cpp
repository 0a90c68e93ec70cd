/*
 * Pins down the saved form of a pull that stopped on conflicts, and the choices made from it. Text
 * from encode is compared character by character, then goes back through decode, so a change in
 * member order, escaping or omission shows up here. The later tests build conflicts by hand
 * through conflictAt and check which paths they cover, where a result is written, when fields are
 * merged and when a merge commit is needed. Each test stands alone and touches no files or git.
 */
#include <TrevixKit/merge/PullState.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

PullConflict conflictAt(std::string path)
{
    PullConflict conflict;
    conflict.path = std::move(path);
    return conflict;
}

} // namespace

TEST(PullState, SavedForm)
{
    PullState bare;
    bare.before = "abc";
    // Both lists are written even when empty, because decode rejects a text that lacks either;
    // unset optional members are left out.
    EXPECT_EQ(bare.encode(), R"({"before":"abc","conflicts":[],"outside":[]})");
    EXPECT_EQ(bare.encode(true), R"({"before":"abc","conflicts":[],"outside":[],"inProgress":true})");
    EXPECT_FALSE(PullState::isInProgress(bare.encode()));
    EXPECT_EQ(PullState::decode(bare.encode(true)), bare);   // readers ignore the journal's member

    PullState full = bare;
    full.stash = "s1";
    auto conflict = conflictAt("a/b.json");
    conflict.stage = PullConflict::Stage::reapply;
    // Empty text and no text are different values here: an empty side is saved as "mine":"", an
    // unset one has no member at all.
    conflict.mine = std::string();   // present and empty
    // The explicit length 2 is needed, since the leading zero byte would otherwise end the string
    // at once. The bytes 00 ff come out as AP8= in Base64.
    conflict.theirs = std::string("\x00\xff", 2);
    conflict.otherPaths = std::vector<std::string>{"a/c.json"};
    conflict.byField = false;
    conflict.isCollectionFile = true;
    conflict.v3Folder = "api";
    full.conflicts = {conflict};
    full.outside = {"src/x.c"};
    full.switchedTo = "feature";
    full.byEditor = false;
    full.renames = std::map<std::string, std::string>{{"n.json", "o.json"}};
    const auto text = full.encode();
    // No "base" member appears because it was never set. Slashes are expected as \/ in values.
    EXPECT_EQ(text, R"({"stash":"s1","before":"abc","conflicts":[{"path":"a\/b.json","stage":"reapply","mine":"","theirs":"AP8=",)"
                    R"("otherPaths":["a\/c.json"],"byField":false,"isCollectionFile":true,"v3Folder":"api"}],"outside":["src\/x.c"],)"
                    R"("switchedTo":"feature","byEditor":false,"renames":{"n.json":"o.json"}})");
    const auto decoded = PullState::decode(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, full);
    // An optional holding empty text must come back, so this fails if decode turns "" into
    // nullopt.
    EXPECT_EQ(decoded->conflicts[0].mine, std::string());
}

TEST(PullState, UndecodableFilesAreNoStoppedPull)
{
    // Each text is refused for one reason: a required member is absent, a stage is unknown, "%%"
    // is not Base64, a type is wrong, or the whole is not a JSON object.
    const char* bad[] = {
        R"({"conflicts":[],"outside":[]})",                                        // no before
        R"({"before":"a","outside":[]})",                                         // no conflicts
        R"({"before":"a","conflicts":[]})",                                       // no outside
        R"({"before":"a","conflicts":[{"path":"p","stage":"done"}],"outside":[]})",
        R"({"before":"a","conflicts":[{"path":"p","stage":"merge","mine":"%%"}],"outside":[]})",
        R"({"before":"a","conflicts":[{"path":"p","stage":"merge","byField":"yes"}],"outside":[]})",
        R"({"before":1,"conflicts":[],"outside":[]})",
        R"({"before":"a","conflicts":[],"outside":[],"renames":{"a":1}})",
        R"([])",
        "not json",
    };
    for (const auto* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PullState::decode(text), std::nullopt);
    }
    // Null reads as absent, unknown members are ignored, members come in any order.
    const auto lenient = PullState::decode(
        R"({"outside":[],"stash":null,"extra":{"x":1},"conflicts":[{"stage":"merge","path":"p","byEditor":1,"byField":null}],"before":"a"})");
    // The byEditor of 1 sits inside a conflict, where it counts as an unknown member; as a wrong
    // type it does no harm there.
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->stash, std::nullopt);
    EXPECT_EQ(lenient->conflicts[0].byField, std::nullopt);
}

TEST(PullState, NeedsMergeCommit)
{
    PullState state;
    auto conflict = conflictAt("a.json");
    conflict.stage = PullConflict::Stage::reapply;
    state.conflicts = {conflict};
    EXPECT_FALSE(state.needsMergeCommit());
    state.outside = {"x"};
    EXPECT_TRUE(state.needsMergeCommit());
    // Emptied again so that the next true can come only from the conflict's merge stage.
    state.outside.clear();
    state.conflicts[0].stage = PullConflict::Stage::merge;
    EXPECT_TRUE(state.needsMergeCommit());
}

TEST(PullConflict, PathsTargetsAndRoutes)
{
    auto conflict = conflictAt("collections/a/Old.json");
    EXPECT_EQ(conflict.paths(), (std::vector<std::string>{"collections/a/Old.json"}));
    // An empty list of other paths must give the same answer as an unset one.
    conflict.otherPaths = std::vector<std::string>{};
    EXPECT_EQ(conflict.paths(), (std::vector<std::string>{"collections/a/Old.json"}));
    conflict.otherPaths = std::vector<std::string>{"collections/a/New 2.json"};
    // The name New selects "New 2.json", so a number added to the file name still matches.
    // Contents without a name, or no contents, fall back to the conflict's own path.
    EXPECT_EQ(conflict.targetPath(std::string(R"({"name": "New"})")), "collections/a/New 2.json");
    EXPECT_EQ(conflict.targetPath(std::string(R"({"id": "x"})")), "collections/a/Old.json");
    EXPECT_EQ(conflict.targetPath(std::nullopt), "collections/a/Old.json");

    // Collection v3: the request file named after the item.
    auto v3 = conflictAt("api/Get.request.yaml");
    v3.v3Folder = "api";
    v3.otherPaths = std::vector<std::string>{"api/Fetch.request.yaml"};
    EXPECT_EQ(v3.targetPath(std::string("$kind: http-request\nname: Fetch\n")), "api/Fetch.request.yaml");
    // Other fits neither known file, so the own path is kept and no new file name is made up.
    EXPECT_EQ(v3.targetPath(std::string("$kind: http-request\nname: Other\n")), "api/Get.request.yaml");

    // Field merges only with byField, and only below the chosen folder itself.
    const std::string request = R"({"id": "r", "name": "R", "request": {"method": "GET", "url": "x"}})";
    auto plain = conflictAt("collections/a/R.json");
    // All three sides are filled, so the only thing that changes between the two checks is
    // byField.
    plain.base = plain.mine = plain.theirs = request;
    EXPECT_EQ(plain.fieldMerge(), std::nullopt);
    plain.byField = true;
    EXPECT_TRUE(plain.fieldMerge());
    // "apis/" starts with the letters of "api" but lies outside that folder; a bare prefix
    // comparison would wrongly accept it.
    auto sibling = conflictAt("apis/Get.request.yaml");
    sibling.byField = true;
    sibling.v3Folder = "api";
    sibling.base = sibling.mine = sibling.theirs = std::string("$kind: http-request\nmethod: GET\n");
    EXPECT_EQ(sibling.fieldMerge(), std::nullopt);
}

TEST(PullChangesKept, SaysWhereTheChangesAre)
{
    const PullChangesKept kept("abc", "first\nsecond");
    EXPECT_EQ(kept.description(), "KelvorTrevix couldn’t put back your changes not committed. They’re kept in git’s stash as "
                                  "“KelvorTrevix: changes before a pull”: git stash list in a terminal shows it.");
    EXPECT_EQ(kept.output(), "first\nsecond");
}
