// The place shown before a saved request's name: collection and folders, or nothing.
#include <KelvorTrevix/model/request/RequestPlace.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using TrevixKit::Collection;
using TrevixKit::Item;

namespace {

Item request(const std::string& name, const std::string& id)
{
    Item item(name, TrevixKit::Request("GET", "https://example.com"));
    item.id = id;
    return item;
}

TEST(RequestEditorTextsPlace, CollectionAndFoldersOrNothing)
{
    const Collection shop("Shop",
                          {request("Top", "top"),
                           Item::folder("Billing", {request("Invoice", "invoice"), Item::folder("Old / archive", {request("Deep", "deep")})})},
                          "shop");
    struct Case {
        std::optional<Collection> collection;
        std::optional<std::string> itemID;
        std::optional<std::string> place;
    };
    const std::vector<Case> cases {
        {shop, "top", "Shop /"},
        {shop, "invoice", "Shop / Billing /"},
        {shop, "deep", "Shop / Billing / Old / archive /"},   // a slash in a name is shown as written
        {shop, "gone", std::nullopt},                         // item deleted meanwhile
        {shop, std::nullopt, std::nullopt},                   // never saved
        {std::nullopt, "top", std::nullopt},                  // collection gone
    };
    for (const auto& test : cases)
        EXPECT_EQ(requestPlace(test.collection, test.itemID), test.place) << test.itemID.value_or("-");
}

} // namespace
