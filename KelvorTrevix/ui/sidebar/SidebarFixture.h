#pragma once
// The sidebar's example space, shared by its scenes and its tests: a shop collection with
// nested folders, a billing folder, a WebSocket item, a second collection, environments with
// secret rows and a few days of history.
#include <KelvorTrevix/ui/foundation/screens/Stage.h>

#include <memory>
#include <string>

namespace KelvorTrevix {
class GitModel;
}

namespace KelvorTrevix::ui::SidebarFixture {

inline constexpr const char* shopID = "fixture-shop";
inline constexpr const char* usersID = "fixture-users";
inline constexpr const char* ordersID = "fixture-orders";
inline constexpr const char* adminID = "fixture-admin";
inline constexpr const char* billingID = "fixture-billing";
inline constexpr const char* listOrdersID = "fixture-list-orders";
inline constexpr const char* receiptID = "fixture-get-receipt";
inline constexpr const char* liveID = "fixture-live";
inline constexpr const char* stagingID = "fixture-staging";
inline constexpr const char* productionID = "fixture-production";

// Seeds the collections and environments (before stage.model()).
void seed(Stage& stage);
// Opens the shop, its folders and the billing folder, as a user would have left them.
void expand(Stage& stage);
// Opens a team space on a new folder of the stage's home, holding "Staging" with two empty
// secret values and "Production" (the active one); returns Staging's id.
std::string openTeamSpace(Stage& stage);
// Puts a git model without a git program in place, as a repository would fill it: three
// change rows (Get receipt modified, Refund payment added, Sales reports deleted inside the
// closed Admin folder) and one new collection file.
std::shared_ptr<GitModel> fakeRepository(Stage& stage);
// Adds history entries: now (200), a request an hour earlier (404), yesterday, three days ago.
void addHistory(Stage& stage);

} // namespace KelvorTrevix::ui::SidebarFixture
