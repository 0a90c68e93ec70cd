/*
 * Checks that edits to a folder or collection definition change only the YAML they affect. In the
 * folder table a text is parsed into an Item, the Item is changed in memory, and the writer gets
 * both the Item and the same text, so it can tell what differs. The collection test covers
 * variables, which a folder's definition never receives, and the comparison that lists which
 * fields differ between two definitions. The last test covers a script that has no entry type to
 * go under.
 */
#include "V3Support.h"

#include <TrevixKit/v3/FileEdit.h>
#include <TrevixKit/v3/WriteError.h>

#include <functional>

using namespace TrevixKit;
using V3Test::yaml;
using CollectionV3::WriteError;

namespace {

// Without a name key the folder is called `name`, so "$kind: collection" alone gives an Item named
// Orders. That default has to equal the folder name later passed to editedFolderDefinition;
// otherwise rows that don't touch the name would come out with a name key.
Item folderOf(const std::string& bytes, std::string_view name = "Orders")
{
    const auto definition = YAMLMapping::definition(yaml(bytes));
    Item folder = Item::folder(definition.name.value_or(std::string(name)));
    folder.description = definition.description;
    folder.auth = definition.auth;
    folder.events = definition.events;
    folder.variables = definition.variables;
    return folder;
}

} // namespace

TEST(V3DefinitionFiles, FolderEdits)
{
    struct Row {
        const char* name;
        std::string before;
        std::function<void(Item&)> change;
        std::string after;
    };
    // The rows state exact bytes, so they also fix where a new key lands: the rename puts name
    // after $kind and before order. Rows that index f.events[0] count on their text having a
    // pre-request script. With a graphql and an http entry present, events[0] is the http one, so
    // b() replaces a() and g() stays.
    const Row rows[] = {
        {"unchanged", "$kind: collection\n# why\nname: Orders\nx-note: kept\n", [](Item&) {},
         "$kind: collection\n# why\nname: Orders\nx-note: kept\n"},
        {"no name key while the name is the folder's", "$kind: collection\n", [](Item& f) { f.description = "About"; },
         "$kind: collection\ndescription: About\n"},
        {"a folder's variables are never written", "$kind: collection\norder: 1000\n",
         [](Item& f) { f.variables = {KeyValue("a", "1")}; }, "$kind: collection\norder: 1000\n"},
        {"rename", "$kind: collection\norder: 1000\n", [](Item& f) { f.name = "Archive"; },
         "$kind: collection\nname: Archive\norder: 1000\n"},
        {"a second pre-request script keeps the entry and appends one",
         "$kind: collection\nscripts:\n  - type: http:beforeRequest\n    code: a()\n    x-note: n\n",
         [](Item& f) { f.events.push_back(Event(Event::Listen::prerequest(), "b()")); },
         "$kind: collection\nscripts:\n  - type: http:beforeRequest\n    code: a()\n    x-note: n\n"
         "  - type: http:beforeRequest\n    code: b()\n    language: text/javascript\n"},
        {"a graphql entry is edited when no http entry says the kind",
         "$kind: collection\nscripts:\n  - type: graphql:beforeQuery\n    code: a()\n",
         [](Item& f) { f.events[0].script = "b()"; }, "$kind: collection\nscripts:\n  - type: graphql:beforeQuery\n    code: b()\n"},
        {"a graphql entry stays beside an http one",
         "$kind: collection\nscripts:\n  - type: graphql:beforeQuery\n    code: g()\n  - type: http:beforeRequest\n    code: a()\n",
         [](Item& f) { f.events[0].script = "b()"; },
         "$kind: collection\nscripts:\n  - type: graphql:beforeQuery\n    code: g()\n  - type: http:beforeRequest\n    code: b()\n"},
        {"gRPC scripts", "$kind: collection\n", [](Item& f) { f.events = {Event(Event::Listen::beforeInvoke(), "i()")}; },
         "$kind: collection\nscripts:\n  - type: grpc:beforeInvoke\n    code: i()\n    language: text/javascript\n"},
        {"noauth", "$kind: collection\nauth:\n  type: bearer\n  credentials:\n    token: t\n", [](Item& f) { f.auth = Auth::none(); },
         "$kind: collection\nauth:\n  type: noauth\n"},
        {"inherit removes auth", "$kind: collection\nauth:\n  type: noauth\n", [](Item& f) { f.auth.reset(); }, "$kind: collection\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Item folder = folderOf(row.before);
        row.change(folder);
        try {
            // An empty optional counts as the text staying as it is, so the old text stands in for
            // it.
            EXPECT_EQ(CollectionV3::editedFolderDefinition(folder, row.before, "Orders").value_or(row.before), row.after);
        } catch (const WriteError& error) {
            ADD_FAILURE() << error.detail();
        }
    }
}

TEST(V3DefinitionFiles, CollectionVariablesAreWrittenAndCompared)
{
    Collection collection;
    collection.name = "Shop";
    // The last argument switches token off. A plain key-to-value map has no spot for that, so
    // items are expected here, while the single enabled row below becomes a map.
    collection.variables = {KeyValue("host", "shop.example"), KeyValue("token", "", std::nullopt, false)};
    const std::string start = "$kind: collection\n";
    const auto written = CollectionV3::editedCollectionDefinition(collection, start, "Shop");
    EXPECT_EQ(written.value_or(start),
              "$kind: collection\nvariables:\n  - key: host\n    value: shop.example\n  - key: token\n    value: ''\n    disabled: true\n");
    // Plain rows of a new key are a map.
    collection.variables = {KeyValue("host", "shop.example")};
    EXPECT_EQ(CollectionV3::editedCollectionDefinition(collection, start, "Shop").value_or(start),
              "$kind: collection\nvariables:\n  host: shop.example\n");
    // The read-back of the root compares variables; a folder's does not.
    const auto root = yaml("$kind: collection\nvariables:\n  a: '1'\n");
    YAMLMapping::Definition none;   // a missing name on either side stands for the folder's name
    // `none` has no variables and root has one; the last argument decides whether that counts as a
    // difference.
    EXPECT_EQ(CollectionV3::definitionDifferences(root, "Shop", none, true), std::vector<std::string>({"variables"}));
    EXPECT_EQ(CollectionV3::definitionDifferences(root, "Shop", none, false), std::vector<std::string>());
    none.name = "Other";
    EXPECT_EQ(CollectionV3::definitionDifferences(root, "Shop", none, false), std::vector<std::string>({"name"}));
}

TEST(V3DefinitionFiles, ScriptsWithoutAPlaceAreRefused)
{
    Item folder = Item::folder("Orders");
    // Listen takes this string as it is, so an event without a v3 entry type can reach the writer.
    // It has to throw, since leaving the script out would lose it unnoticed.
    folder.events = {Event(Event::Listen {"onConnect"}, "c()")};
    try {
        CollectionV3::editedFolderDefinition(folder, "$kind: collection\n", "Orders");
        ADD_FAILURE() << "written";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.reason(), WriteError::Reason::notWritten);
        EXPECT_EQ(error.detail(), "a script the v3 format has no place for: onConnect");
    }
}
