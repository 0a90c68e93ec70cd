/*
 * Takes one base per fixture, makes a mine and a theirs version of it by editing, copying or
 * deleting, and hands all three to checkRound, which merges them and tests rules that hold
 * whatever the edits were. An Edit carries its own random draws, so apply gives the same result
 * each time it runs on the same file and takes nothing from the test's generator. FieldDiff lists
 * the changes of mine, theirs and the result against the base, so they can be compared change by
 * change. The rounds of all fixtures share one generator, so a round depends on every draw before
 * it and a replay has to run from the first fixture.
 */
#include <TrevixKit/merge/FieldMerge.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

// Seeded random edits of fixture files through the three-way field merge, checked as properties.
// A failure prints its seed; KT_MERGE_SEED replays one.

using namespace TrevixKit;

namespace {

using Path = std::vector<std::string>;

struct Fixture {
    std::string file;
    SpaceFileKind kind;
    // Must not be empty, and neither must rows: randomEdit offers their operations for every
    // fixture, and apply takes an index modulo their size.
    std::vector<Path> values;   // string scalars
    // May be empty, as for the environment file; randomEdit then leaves the text operation out,
    // which keeps apply from a modulo by zero.
    std::vector<Path> texts;    // multi-line texts
    std::vector<Path> rows;     // lists of key/value rows
    bool hasSeq = false;
    bool hasURL = false;
};

const std::vector<Fixture>& fixtures()
{
    // Changing this list, or its order, changes which edits a given seed produces.
    static const std::vector<Fixture> list = {
        {"request.json", SpaceFileKind::request, {{"name"}, {"request", "method"}}, {{"request", "description"}, {"request", "body", "raw"}},
         {{"request", "header"}, {"variable"}}, true, true},
        {"folder.json", SpaceFileKind::folder, {{"name"}}, {{"description"}}, {{"variable"}}, true, false},
        {"collection.json", SpaceFileKind::collection, {{"name"}}, {{"description"}}, {{"variable"}}, false, false},
        {"environment.json", SpaceFileKind::environment, {{"name"}}, {}, {{"values"}}, false, false},
    };
    return list;
}

std::string readFixture(const std::string& name)
{
    // Binary mode keeps the line endings as stored. A file that cannot be opened gives an empty
    // string here, not an error.
    std::ifstream in(std::string(KT_SOURCE_DIR) + "/tests/fixtures/merge/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Follows object members only, so a missing key or a value that is no object ends the walk with
// nullptr. The pointer leads into the given tree and lets apply edit it in place; an empty path
// gives the value itself.
JSONValue* at(JSONValue& value, const Path& path)
{
    JSONValue* current = &value;
    for (const auto& key : path) {
        JSONObject* object = current->asObject();
        if (!object)
            return nullptr;
        current = object->find(key);
        if (!current)
            return nullptr;
    }
    return current;
}

// One edit with its random choices drawn up front, so the same edit can go to both sides.
struct Edit {
    // Selects the case in apply: 0 sets a string, 1 edits a line of a text, 2 edits a list of
    // rows, 3 sets seq, 4 sets the URL.
    int op = 0;
    // which and position are raw draws. apply reduces them modulo the current size, because the
    // length of a text or list is known only once the earlier edits are in.
    std::size_t which = 0;
    std::size_t position = 0;
    // From 0 to 3; its meaning depends on op. For lines, 2 and 3 both replace; for rows, 2 sets a
    // value and 3 shuffles.
    int action = 0;
    std::string text;
};

Edit randomEdit(std::mt19937& random, const Fixture& fixture)
{
    std::vector<int> ops = {0, 2};
    if (!fixture.texts.empty())
        ops.push_back(1);
    if (fixture.hasSeq)
        ops.push_back(3);
    if (fixture.hasURL)
        ops.push_back(4);
    Edit edit;
    edit.op = ops[std::uniform_int_distribution<std::size_t>(0, ops.size() - 1)(random)];
    // All fields are drawn whatever the operation, so each edit takes these same four draws after
    // the choice of operation.
    edit.which = random();
    edit.position = random();
    edit.action = static_cast<int>(random() % 4);
    edit.text = "e" + std::to_string(random() % 1000000);
    return edit;
}

void apply(const Edit& edit, const Fixture& fixture, JSONValue& file)
{
    switch (edit.op) {
    case 0: {
        // A path the file does not have leaves it unchanged, so an edit can turn out to do
        // nothing.
        if (JSONValue* value = at(file, fixture.values[edit.which % fixture.values.size()]))
            *value = JSONValue(edit.text);
        return;
    }
    case 1: {
        JSONValue* value = at(file, fixture.texts[edit.which % fixture.texts.size()]);
        if (!value)
            return;
        // A value that yields no lines counts as an empty text, which can only receive an
        // insertion.
        auto lines = FieldNode::lines(value).value_or(std::vector<std::string>{});
        // From here on this name hides the helper function at, so the lookup has to come first.
        // With position 7 and three lines the index is 7 % 3 = 1.
        const std::size_t at = lines.empty() ? 0 : edit.position % lines.size();
        if (edit.action == 0 || lines.empty())
            lines.insert(lines.begin() + at, edit.text);
        else if (edit.action == 1)
            lines.erase(lines.begin() + at);
        else
            lines[at] = edit.text;
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i)
            joined += (i ? "\n" : "") + lines[i];
        *value = JSONValue(joined);
        return;
    }
    case 2: {
        JSONValue* value = at(file, fixture.rows[edit.which % fixture.rows.size()]);
        JSONArray* rows = value ? value->asArray() : nullptr;
        if (!rows)
            return;
        // The empty check avoids a modulo by zero; an empty list then goes to the insert branch,
        // so the erase and set below find at least one row.
        const std::size_t at = rows->empty() ? 0 : edit.position % rows->size();
        if (edit.action == 0 || rows->empty()) {
            // One more than the size, so a new row can also land at the end: two rows allow the
            // positions 0, 1 and 2.
            rows->insert(rows->begin() + (rows->empty() ? 0 : edit.position % (rows->size() + 1)),
                         JSONValue(JSONObject{{"key", "k" + edit.text}, {"value", edit.text}}));
        } else if (edit.action == 1) {
            rows->erase(rows->begin() + at);
        } else if (edit.action == 2) {
            if (JSONObject* row = (*rows)[at].asObject())
                row->set("value", edit.text);
        } else {
            // Seeded from the edit instead of the test's generator, so the same edit shuffles
            // equal lists into the same order on both sides.
            std::mt19937 shuffle(static_cast<unsigned>(edit.position));
            std::shuffle(rows->begin(), rows->end(), shuffle);
        }
        return;
    }
    case 3:
        // Only 50 values, 0 to 49, so the two sides sometimes pick the same one.
        if (JSONObject* object = file.asObject())
            object->set("seq", static_cast<double>(edit.position % 50));
        return;
    case 4: {
        JSONValue* request = at(file, {"request"});
        if (!request || !request->isObject())
            return;
        // Odd actions use a fixed host and even ones a host of their own; from 2 up the query
        // gains a parameter too. Action 1 thus changes no more of the query than action 0, while 3
        // pairs the fixed host with the longer query.
        std::string host = edit.action % 2 ? "api.example.com" : "h" + edit.text + ".example.com";
        std::string query = edit.action >= 2 ? "verbose=true&page=1&q" + edit.text + "=1" : "verbose=true&page=1";
        request->asObject()->set("url", "https://" + host + "/v1/users/:team?" + query);
        return;
    }
    }
}

// True if the ids are equal or one lies under the other. "/request/url" is related to
// "/request/url/address" but not to "/request/urls", since the character after the parent must be
// a slash. The empty id, used for the whole file, is related to every id.
bool related(const std::string& a, const std::string& b)
{
    auto below = [](const std::string& parent, const std::string& child) {
        return parent.empty() || (child.size() > parent.size() && child.compare(0, parent.size(), parent) == 0 && child[parent.size()] == '/');
    };
    return a == b || below(a, b) || below(b, a);
}

// Cuts the line position off a text conflict: "/request/body/raw@2" becomes "/request/body/raw".
// Without an '@', find gives npos and the id stays whole.
std::string conflictField(const std::string& id)
{
    return id.substr(0, id.find('@'));
}

// A set drops repeated ids, so checkRound can compare its size with the number of conflicts to
// find duplicates.
std::set<std::string> conflictIDs(const FieldMerge& merge)
{
    std::set<std::string> ids;
    for (const auto& conflict : merge.conflicts)
        ids.insert(conflict.id);
    return ids;
}

std::optional<JSONValue> valueOf(SpaceFileKind kind, const std::optional<std::string>& bytes)
{
    return bytes ? normalizedValue(kind, *bytes) : std::nullopt;
}

// The result points into the optional, which must outlive it; checkRound therefore keeps the
// values in named locals.
const JSONValue* pointer(const std::optional<JSONValue>& value)
{
    return value ? &*value : nullptr;
}

// Every change of one side that the other side did not touch is in the result, unless a
// conflict covers it; a change both sides made alike is in it too.
void checkSideKept(SpaceFileKind kind, const std::vector<FieldChange>& side, const std::vector<FieldChange>& other,
                   const std::vector<FieldChange>& merged, const FieldMerge& merge, const char* name)
{
    for (const auto& change : side) {
        // A whole-file conflict has the empty id, which covers every change, so nothing is looked
        // for in that case.
        bool covered = false;
        for (const auto& conflict : merge.conflicts)
            covered = covered || related(conflictField(conflict.id), change.id);
        if (covered)
            continue;
        bool touched = false, alike = false;
        for (const auto& theirs : other) {
            touched = touched || related(theirs.id, change.id);
            alike = alike || theirs == change;
        }
        // Both sides changed this field or its surroundings in different ways, and no conflict
        // names it. That is allowed, for example for seq, so neither outcome is demanded here.
        if (touched && !alike)
            continue;
        EXPECT_NE(std::find(merged.begin(), merged.end(), change), merged.end())
            << name << " change missing: " << change.id << " " << change.label << " in " << rawValue(kind);
    }
}

// An empty mine or theirs means that side deleted the file. The ASSERT macros leave only this
// function, so the caller has to ask for the failure state itself.
void checkRound(const Fixture& fixture, const JSONValue& base, const std::optional<JSONValue>& mine,
                const std::optional<JSONValue>& theirs)
{
    const SpaceFileKind kind = fixture.kind;
    const std::optional<std::string> baseBytes = base.serialized();
    const std::optional<std::string> mineBytes = mine ? std::optional(mine->serialized()) : std::nullopt;
    const std::optional<std::string> theirsBytes = theirs ? std::optional(theirs->serialized()) : std::nullopt;
    auto merge = FieldMerge::merge(kind, baseBytes, mineBytes, theirsBytes);
    ASSERT_TRUE(merge) << "no merge";

    // The data re-reads to itself.
    if (merge->data)
        EXPECT_EQ(normalized(kind, *merge->data), *merge->data);
    // One conflict per field id.
    EXPECT_EQ(conflictIDs(*merge).size(), merge->conflicts.size());
    // Swapping the sides gives the same conflict ids.
    auto swapped = FieldMerge::merge(kind, baseBytes, theirsBytes, mineBytes);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(conflictIDs(*swapped), conflictIDs(*merge));

    const auto b = valueOf(kind, baseBytes), m = valueOf(kind, mineBytes), t = valueOf(kind, theirsBytes);
    const auto merged = valueOf(kind, merge->data);
    const auto mineChanges = FieldDiff::valueChanges(kind, pointer(b), pointer(m));
    const auto theirsChanges = FieldDiff::valueChanges(kind, pointer(b), pointer(t));
    const auto mergedChanges = FieldDiff::valueChanges(kind, pointer(b), pointer(merged));
    // The check works in one direction, so it runs once for each side.
    checkSideKept(kind, mineChanges, theirsChanges, mergedChanges, *merge, "mine");
    checkSideKept(kind, theirsChanges, mineChanges, mergedChanges, *merge, "theirs");

    // Each conflict's theirs and edited choices land.
    for (const auto& conflict : merge->conflicts) {
        SCOPED_TRACE("conflict " + conflict.id);
        // Such a conflict covers only some lines of a text, and the rest of that text may still
        // differ from theirs. So the theirs choice is only required to give data, not to match the
        // whole field.
        if (conflict.isMultiline) {
            auto taken = FieldMerge::merge(kind, baseBytes, mineBytes, theirsBytes, {{conflict.id, FieldChoice::theirs()}});
            ASSERT_TRUE(taken && taken->data);
            auto edited = FieldMerge::merge(kind, baseBytes, mineBytes, theirsBytes,
                                            {{conflict.id, FieldChoice::edited("edited-one\nedited-two")}});
            ASSERT_TRUE(edited && edited->data);
            // One line is searched for, because a newline inside a JSON string is written as an
            // escape and the two lines would not be found as given.
            EXPECT_NE(edited->data->find("edited-two"), std::string::npos);
            continue;
        }
        auto taken = FieldMerge::merge(kind, baseBytes, mineBytes, theirsBytes, {{conflict.id, FieldChoice::theirs()}});
        ASSERT_TRUE(taken);
        // Taking theirs for the whole file must give exactly theirs, and no data if theirs is the
        // side that deleted it.
        if (conflict.id.empty()) {
            EXPECT_EQ(taken->data, theirsBytes ? std::optional(normalized(kind, *theirsBytes)) : std::nullopt);
            continue;
        }
        const auto takenValue = valueOf(kind, taken->data);
        // Compares the result with theirs, not with the base. Differences elsewhere are mine's own
        // changes and are fine; one at, above or below the conflict's id means the choice had no
        // full effect.
        for (const auto& change : FieldDiff::valueChanges(kind, pointer(t), pointer(takenValue)))
            EXPECT_FALSE(related(conflict.id, change.id)) << "theirs did not land: " << change.id;
        if (conflict.isEditable) {
            auto edited = FieldMerge::merge(kind, baseBytes, mineBytes, theirsBytes, {{conflict.id, FieldChoice::edited("EDITED-TEXT")}});
            ASSERT_TRUE(edited && edited->data);
            EXPECT_NE(edited->data->find("EDITED-TEXT"), std::string::npos);
        }
    }
}

} // namespace

TEST(FieldMergeProperties, RandomEditsOfFixtures)
{
    unsigned seed = std::random_device{}();
    // stoul throws if the variable does not start with a number, which fails the test.
    if (const char* given = std::getenv("KT_MERGE_SEED"))
        seed = static_cast<unsigned>(std::stoul(given));
    std::printf("FieldMergeProperties seed %u (KT_MERGE_SEED replays it)\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (const auto& fixture : fixtures()) {
        SCOPED_TRACE(fixture.file);
        auto base = normalizedValue(fixture.kind, readFixture(fixture.file));
        ASSERT_TRUE(base) << "fixture does not read";
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // Sixty rounds give each of the five modes twelve turns per fixture.
            const int mode = round % 5;   // mine only, theirs only, both alike, both different, deleted against changed
            auto edits = [&] {
                std::vector<Edit> list;
                const int count = 1 + static_cast<int>(random() % 3);
                for (int i = 0; i < count; ++i)
                    list.push_back(randomEdit(random, fixture));
                return list;
            };
            // Starts from a fresh copy of the base and applies the edits in order, so a later edit
            // works on what the earlier ones left.
            auto edited = [&](const std::vector<Edit>& list) {
                JSONValue file = *base;
                for (const auto& edit : list)
                    apply(edit, fixture, file);
                return file;
            };
            // Both lists are drawn in every mode, even where one goes unused, so the draws made
            // here do not depend on the mode.
            const auto mineEdits = edits();
            const auto theirsEdits = edits();
            std::optional<JSONValue> mine = *base, theirs = *base;
            switch (mode) {
            case 0:
                mine = edited(mineEdits);
                break;
            case 1:
                theirs = edited(theirsEdits);
                break;
            case 2:
                mine = theirs = edited(mineEdits);
                break;
            case 3:
                mine = edited(mineEdits);
                theirs = edited(theirsEdits);
                break;
            default:
                if (random() % 2) {
                    mine.reset();
                    theirs = edited(theirsEdits);
                } else {
                    mine = edited(mineEdits);
                    theirs.reset();
                }
                break;
            }
            checkRound(fixture, *base, mine, theirs);
            // Stops at the first failing round, so the line printed next names the round that
            // failed.
            if (HasFatalFailure() || HasNonfatalFailure()) {
                std::printf("failing seed %u, %s, round %d\n", seed, fixture.file.c_str(), round);
                return;
            }
        }
    }
}
