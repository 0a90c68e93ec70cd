// The Save sheet's rules: the destination rows, the name, when Save is on and what a save does.
#include "../support/SpacesFixtures.h"

#include <KelvorTrevix/model/shell/SaveSheet.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using SaveSheet::Destination;
using SaveSheet::Place;
using TrevixKit::Collection;

namespace {

// Folders three deep beside requests and a connection.
Collection nested()
{
    // The mixture matters to the tests below: requests and the connection lie between the folders,
    // so row building has to skip them, and A2 and B are empty folders that must still get a row.
    // The five folders here are counted and listed by name in several tests, so adding one changes
    // their expected rows.
    return Collection("Shop",
                      {requestItem("r-top", "Top request"),
                       folderItem("f-a", "A",
                                  {folderItem("f-a1", "A1", {folderItem("f-a1x", "A1x", {requestItem("r-deep", "Deep")})}),
                                   requestItem("r-a", "In A"), folderItem("f-a2", "A2", {})}),
                       connectionItem("w-1", "Chat", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket)),
                       folderItem("f-b", "B", {})},
                      "c-shop");
}

} // namespace

TEST(SaveSheet, FolderRowsAreInPreOrderWithTheirDepths)
{
    // The second argument is the depth given to the outermost folders. From 1, A1 gets 2 and A1x
    // gets 3, then A2 drops back to 2 because it is a sibling of A1, listed only after everything
    // inside A1.
    const auto rows = SaveSheet::folderRows(nested().items, 1);
    const std::vector<SaveSheet::FolderRow> expected {{"f-a", "A", 1}, {"f-a1", "A1", 2}, {"f-a1x", "A1x", 3}, {"f-a2", "A2", 2}, {"f-b", "B", 1}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(SaveSheet::folderRows({}, 1).empty());
}

TEST(SaveSheet, TheNameLosesOnlySpacesAndTabsAtItsEnds)
{
    struct Case {
        const char* typed;
        const char* saved;
    };
    // Inner runs of spaces stay, and so do a line break or a no-break space at the ends. A name of
    // only spaces and tabs becomes empty, which the next test shows keeps Save off.
    for (const auto& [typed, saved] : std::vector<Case> {{"  Get user\t", "Get user"},
                                                         {"\t \t", ""},
                                                         {"Get  user", "Get  user"},
                                                         {"\nGet user\n", "\nGet user\n"},
                                                         {"\u00a0Get user", "\u00a0Get user"},
                                                         {"", ""}})
        EXPECT_EQ(SaveSheet::trimmedName(typed), saved) << typed;
}

TEST(SaveSheet, SaveIsOnlyOnWithANameAndAPlace)
{
    const std::optional<Destination> top {Destination {"c", std::nullopt}};
    struct Case {
        Place place;
        const char* name;
        std::optional<Destination> destination;
        bool enabled;
    };
    // A destination counts only where a list is shown: a new collection needs just a name, while
    // the explanation keeps Save off even with both a name and a destination.
    const std::vector<Case> cases {
        {Place::list, "Get user", top, true},
        {Place::list, "Get user", std::nullopt, false},   // the selection was cleared
        {Place::list, " \t ", top, false},
        {Place::newCollection, "Get user", std::nullopt, true},
        {Place::newCollection, "", std::nullopt, false},
        {Place::explanation, "Get user", std::nullopt, false},
        {Place::explanation, "Get user", top, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveSheet::canSave(c.place, c.name, c.destination), c.enabled) << static_cast<int>(c.place) << " " << c.name;
}

TEST(SaveSheet, RowsOfAPersonalSpaceOfferEveryCollectionIndentedByDepth)
{
    ModelHarness harness;
    harness.seed(nested());
    harness.seed(Collection("Billing", {}, "c-bill"));
    AppModel& model = harness.start();
    // In this space a connection may go wherever a request may, so both kinds must give the same
    // rows.
    for (const bool connection : {false, true}) {
        const auto rows = SaveSheet::rows(model, connection);
        std::vector<std::pair<std::string, int>> shown;
        // The indent grows by 16 for each level: a collection is at 0, A at 16 and A1x, three
        // folders deep, at 48.
        for (const auto& row : rows)
            shown.emplace_back(row.name, row.indent());
        std::vector<std::pair<std::string, int>> expected {{"A", 16}, {"A1", 32}, {"A1x", 48}, {"A2", 32}, {"B", 16}};
        const std::pair<std::string, int> shop {"Shop", 0};
        const std::pair<std::string, int> billing {"Billing", 0};
        // The model keeps its collections in its own order; each is followed by its folders.
        std::vector<std::pair<std::string, int>> whole;
        for (const auto& collection : model.collections.get()) {
            if (collection.id == "c-shop") {
                whole.push_back(shop);
                whole.insert(whole.end(), expected.begin(), expected.end());
            } else {
                // Any collection other than c-shop is taken to be Billing, without folders;
                // seeding a third one needs a branch of its own.
                whole.push_back(billing);
            }
        }
        EXPECT_EQ(shown, whole);
        EXPECT_EQ(SaveSheet::place(model, connection, !rows.empty()), Place::list);
        ASSERT_FALSE(rows.empty());
        EXPECT_TRUE(rows.front().isCollection());
    }
}

TEST(SaveSheet, AConnectionInACodeRepositoryIsOfferedOnlyCollectionV3)
{
    ModelHarness harness;
    harness.seed(nested());
    harness.seed(Collection("Billing", {}, "c-bill"));
    auto repository = std::make_shared<FakeRepository>();
    harness.space = Space {"5b7c3f1e-0000-4000-8000-000000000009", harness.space.path, std::vector<std::string> {"a.json"}};
    // The lambdas hold the same shared fake as the test, so a change made to it after the start
    // reaches the model. The hook itself has to be set before start() builds the model.
    harness.tweak = [repository](AppModel::Services& services) { services.repository = [repository](const Space&) { return repository; }; };
    AppModel& model = harness.start();

    // No Collection v3 at all: the explanation, whatever the name.
    EXPECT_TRUE(SaveSheet::rows(model, true).empty());
    EXPECT_EQ(SaveSheet::place(model, true, false), Place::explanation);
    EXPECT_EQ(SaveSheet::texts(true).explanation,
              "Collection v2.1 files in a code repository can’t hold connections. Add them to a Collection v3, in a team space or in Personal.");
    // A request is offered everything; with nothing at all it may create a collection.
    EXPECT_EQ(SaveSheet::rows(model, false).size(), 7u);
    EXPECT_EQ(SaveSheet::place(model, false, false), Place::newCollection);

    // The set changes while the model is running, and the next call for rows must already follow
    // it.
    repository->v3 = {"c-bill"};
    const auto rows = SaveSheet::rows(model, true);
    ASSERT_EQ(rows.size(), 1u);
    // Shop's folders disappear together with Shop. No folder in the destination means the top
    // level of the collection.
    EXPECT_EQ(rows.front().destination, (Destination {"c-bill", std::nullopt}));
}

TEST(SaveSheet, SavingPlacesANewItemAndANewCollectionWhenNoneIsOffered)
{
    ModelHarness harness;
    harness.seed(nested());
    AppModel& model = harness.start();
    model.newConnectionTab(TrevixKit::Connection::Kind::mqtt);
    auto tab = model.tabs->back().itemTab();

    // The item's name is trimmed before it is stored. The last argument names a new collection and
    // has no effect here, since a destination is given.
    SaveSheet::save(model, tab, "  Ticks\t", Destination {"c-shop", "f-a1x"}, "unused");
    EXPECT_EQ(tab->name().get(), "Ticks");
    EXPECT_EQ(tab->collectionID().get(), std::optional<std::string>("c-shop"));
    EXPECT_FALSE(tab->isDirty());
    const auto shop = model.collection("c-shop");
    ASSERT_TRUE(shop);
    const TrevixKit::Item* saved = shop->item(*tab->itemID().get());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Ticks");
    // The last element of the path is the folder directly around the item, so this proves it
    // landed in A1x and not in A or A1.
    EXPECT_EQ(shop->path(saved->id).back().id, "f-a1x");

    // Without a destination the collection is made first, under the name as typed.
    openNewRequestTab(model);
    auto request = model.tabs->back().itemTab();
    const std::size_t before = model.collections->size();
    SaveSheet::save(model, request, "Get user", std::nullopt, " My Collection ");
    ASSERT_EQ(model.collections->size(), before + 1);
    // The new collection's id isn't known beforehand, so it is read from the tab, which the save
    // must have tied to it.
    const auto made = model.collection(request->collectionID().get());
    ASSERT_TRUE(made);
    // Unlike the item's name, the collection's name keeps its outer spaces.
    EXPECT_EQ(made->name, " My Collection ");
    ASSERT_EQ(made->items.size(), 1u);
    EXPECT_EQ(made->items.front().name, "Get user");
    EXPECT_EQ(SaveSheet::texts(false).defaultCollectionName, "My Collection");
}
