/*
 * Builds the sidebar's example data in layers: files on disk, then opened rows, a team space, git
 * state and history set on the running model. Fixed ids tie the layers together, so the expanded
 * set, the git letters and the scenes' lookups all name the same items. seed writes files and has
 * to run before the model is first used, while the other functions work through stage.model().
 * openTeamSpace leaves the seeded space for a new one, whose environments get ids of their own.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/sidebar/SidebarFixture.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/storage/HistoryEntry.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace KelvorTrevix::ui::SidebarFixture {

using TrevixKit::Item;
using TrevixKit::KeyValue;
using TrevixKit::Request;

namespace {

// The id is replaced after construction by a fixed one, so that scenes, git marks and expanded
// rows can name the request.
Item request(std::string id, std::string name, std::string method, std::string_view url)
{
    Item item(std::move(name), Request(std::move(method), url));
    item.id = std::move(id);
    return item;
}

// Gives a folder a known id in the same way; the children keep theirs.
Item folder(std::string id, std::string name, std::vector<Item> children)
{
    Item item = Item::folder(std::move(name), std::move(children));
    item.id = std::move(id);
    return item;
}

} // namespace

void seed(Stage& stage)
{
    Item live("Live updates", TrevixKit::Connection(TrevixKit::ConnectionKind::websocket, "ws://127.0.0.1:9/updates"));
    live.id = liveID;
    // Admin lies inside Orders, so Sales reports is three levels below the collection. The
    // requests take their server from {{host}}, which both seeded environments define.
    TrevixKit::Collection shop("Shop API",
                               {folder(ordersID, "Orders",
                                       {request(listOrdersID, "List orders", "GET", "{{host}}/orders"),
                                        request("fixture-create-order", "Create order", "POST", "{{host}}/orders"),
                                        folder(adminID, "Admin", {request("fixture-reports", "Sales reports", "GET", "{{host}}/admin/reports")})}),
                                folder(billingID, "Billing",
                                       {request(receiptID, "Get receipt", "GET", "{{host}}/invoices/{{invoiceId}}/receipt"),
                                        request("fixture-refund", "Refund payment", "POST", "{{host}}/refunds"),
                                        request("fixture-void", "Void payment", "DELETE", "{{host}}/payments/{{paymentId}}")}),
                                live},
                               shopID);
    stage.seed(shop);
    TrevixKit::Collection users("Users", {request("fixture-get-user", "Get user", "GET", "{{host}}/users/{{userId}}"),
                                          request("fixture-update-user", "Update user", "PATCH", "{{host}}/users/{{userId}}")},
                                usersID);
    stage.seed(users);
    // Both secrets are empty here, while Production below has its token filled in, so the two
    // cases stand side by side.
    stage.seedEnvironment(TrevixKit::VariableEnvironment(
        "Staging",
        {KeyValue("host", "https://staging.example.com"), KeyValue("token", "", std::nullopt, true, "secret"),
         KeyValue("clientSecret", "", std::nullopt, true, "secret")},
        stagingID, "environment"));
    // Files that can't be read: a collection left with git conflict markers, an environment
    // that isn't valid JSON.
    const std::filesystem::path root = stage.space().path;
    // An output stream does not create directories and would fail without a word, so they are made
    // first. Each stream is a temporary that closes at the end of its statement, so the file is
    // complete before anything reads it.
    std::filesystem::create_directories(root / "collections/Legacy");
    std::ofstream(root / "collections/Legacy/_collection.json")
        << "<<<<<<< HEAD\n{\"name\": \"Legacy\"}\n=======\n{\"name\": \"Legacy API\"}\n>>>>>>> main\n";
    std::filesystem::create_directories(root / "environments");
    std::ofstream(root / "environments/Old.json") << "{ not json";
    stage.seedEnvironment(TrevixKit::VariableEnvironment(
        "Production", {KeyValue("host", "https://api.example.com"), KeyValue("token", "live-token", std::nullopt, true, "secret")},
        productionID, "environment"));
}

void expand(Stage& stage)
{
    // Replaces the whole set of open rows. Admin is left out on purpose: fakeRepository marks a
    // request inside it, which shows how a change in a closed folder looks.
    stage.model().expanded.set({shopID, ordersID, billingID});
}

std::string openTeamSpace(Stage& stage)
{
    // The folder is made into a space on disk first, then stored in the defaults, then listed in
    // the model, and only then opened. The environments below are added to whichever space is
    // open, so the switch has to have settled before them.
    const auto folder = stage.home() / "team";
    std::filesystem::create_directories(folder);
    TrevixKit::WorkspaceFiles::createSpace(folder);
    AppModel& model = stage.model();
    const Space team = Space::addTeamSpace(folder, std::nullopt, stage.defaults());
    model.teamSpaces.set(Space::teamSpaces(stage.defaults()));
    model.switchSpace(team);
    stage.settle();
    // newEnvironment returns no id here, so the new environment is found as the last in the list
    // once the stage has settled. The name and values are moved out by reference, which needs the
    // change function to run before changeEnvironment returns, and only once.
    const auto add = [&](std::string name, std::vector<KeyValue> values) {
        model.newEnvironment();
        stage.settle();
        const std::string id = model.environments->back().id;
        model.changeEnvironment(id, [&](TrevixKit::VariableEnvironment& environment) {
            environment.name = std::move(name);
            environment.values = std::move(values);
        });
        return id;
    };
    const std::string staging = add("Staging", {KeyValue("host", "https://staging.example.com"), KeyValue("token", "", std::nullopt, true, "secret"),
                                                KeyValue("clientSecret", "", std::nullopt, true, "secret")});
    const std::string production = add("Production", {KeyValue("host", "https://api.example.com")});
    model.setActiveEnvironmentID(production);
    stage.settle();
    // The id was generated, so stagingID does not find this environment. Production stays the
    // active one.
    return staging;
}

std::shared_ptr<GitModel> fakeRepository(Stage& stage)
{
    using Kind = TrevixKit::GitChange::Kind;
    GitModel::Options options;
    // Finds no git program, so the state set by hand below does not come from a real repository.
    options.findGit = [] { return std::optional<std::filesystem::path>(); };
    auto git = GitModel::create(stage.model(), std::move(options));
    git->letters.set({{receiptID, Kind::modified}, {"fixture-refund", Kind::added}, {"fixture-reports", Kind::deleted}});
    // Holds every container above a changed item. Sales reports brings in Admin and Orders, the
    // two Billing requests bring in Billing, and all three bring in the shop.
    git->changedContainers.set({adminID, billingID, ordersID, shopID});
    std::vector<ChangeRow> rows(3);
    rows[0].id = receiptID;
    rows[1].id = "fixture-refund";
    rows[2].id = "fixture-reports";
    git->rows.set(rows);
    TrevixKit::FoundFile found;
    found.path = "collections/Inventory/_collection.json";
    found.name = "Inventory";
    git->newFiles.set({found});
    // The model is filled and made ready before the link is set, so the sidebar finds it complete
    // when it starts to follow it: three rows for the badge and one new file for the notice.
    git->state.set(GitModel::State::ready);
    stage.model().git.set(std::make_shared<GitModelLink>(git));
    return git;
}

void addHistory(Stage& stage)
{
    using namespace std::chrono;
    // One reading of the clock serves all the entries, so the gaps between them are exact. They
    // are added from the oldest to the newest, as real sending would do. The first has no name,
    // which leaves a row only its request to show.
    const auto now = system_clock::now();
    AppModel& model = stage.model();
    model.addHistoryEntry(TrevixKit::HistoryEntry("", Request("DELETE", "https://staging.example.com/payments/77"), 204, 0.09, now - days(3)));
    // Sent by an AI app over the space's link: the row carries the app's mark.
    TrevixKit::HistoryEntry byAI("Get user", Request("GET", "https://staging.example.com/users/42"), 200, 0.21, now - days(1));
    byAI.sentBy = "Claude";
    model.addHistoryEntry(byAI);
    model.addHistoryEntry(TrevixKit::HistoryEntry("Create order", Request("POST", "https://staging.example.com/orders"), 500, 1.4, now - days(1)));
    model.addHistoryEntry(TrevixKit::HistoryEntry("Get receipt", Request("GET", "https://staging.example.com/invoices/9/receipt"), 404, 0.12,
                                                  now - minutes(2)));
    model.addHistoryEntry(TrevixKit::HistoryEntry("List orders", Request("GET", "https://staging.example.com/orders"), 200, 0.18, now));
}

} // namespace KelvorTrevix::ui::SidebarFixture
