/*
 * Checks the model's state apart from its tab handling: what start-up loads, how often a property
 * tells its observers, how settings reach the defaults store, and what lookups and text helpers
 * answer. Tests that need a model build a ModelHarness, put files, defaults or replaced services
 * into it, and then call start(), which takes them into the model. From there they change the
 * model and read results from its properties, the harness's defaults or its recording services.
 * State a test changes after start() reaches the model only through later calls.
 */
#include "../support/ModelFixtures.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::ConsoleLine;
using TrevixKit::VariableEnvironment;

namespace {

// Keeps the arguments of each update in call order, so a test can check both how often the model
// re-evaluates the link and with which pair of flags. It answers with no text.
class CountingAI final : public AILink {
public:
    std::vector<std::pair<bool, bool>> updates;
    std::optional<std::string> update(bool access, bool accepted) override
    {
        updates.emplace_back(access, accepted);
        return std::nullopt;
    }
};

// Stores a value twice into a property and counts what its observers were told.
template<class T, Notify rule>
int notificationsOf(Observed<T, rule>& property, T value)
{
    // T is deduced from the property and from the value, so callers have to pass the exact type,
    // such as std::int64_t {7} rather than 7.
    int count = 0;
    // The scoped connection ends with this function, so the lambda can't outlive the local count
    // it refers to.
    boost::signals2::scoped_connection connection = property.changed.connect([&] { ++count; });
    // Two stores tell the rules apart: 0 means the value was there already, 1 that only the first
    // store changed it, 2 that each store tells.
    property.set(value);
    property.set(value);
    return count;
}

} // namespace

TEST(AppModelState, StartUp)
{
    ModelHarness harness;
    Collection orders("Orders", {requestItem("r-1", "List orders")}, "c-1");
    harness.seed(orders);
    // Written before start(), since the check on aiAccess() below expects start-up to have read
    // it.
    harness.home.defaults().setBool("aiAccess", true);
    AppModel& model = harness.start();

    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ(model.collections->size(), 1u);
    EXPECT_EQ(model.collections->front().name, "Orders");
    EXPECT_EQ(model.sidebarSection.get(), SidebarSection::collections);
    EXPECT_TRUE(model.secretsLoaded.get());
    EXPECT_TRUE(model.git.get());
    // The whole list is compared, so opening the repository twice would fail as well as opening
    // another one.
    EXPECT_EQ(harness.git->opened, std::vector<std::string> {"personal"});
    EXPECT_EQ(model.aiConfirmSeconds, 50.0);
    EXPECT_TRUE(model.aiAccess());
    EXPECT_TRUE(model.watcher.get());
    EXPECT_EQ(model.globals->id, "globals");
}

TEST(AppModelState, NotificationRules)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    // Rule E: the same value twice tells once (it differs from the initial value once).
    EXPECT_EQ(notificationsOf(model.frozen, std::set<std::string> {"a"}), 1);
    EXPECT_EQ(notificationsOf(model.selectedTabID, std::optional<std::string>("x")), 1);
    EXPECT_EQ(notificationsOf(model.sidebarSection, SidebarSection::history), 1);
    EXPECT_EQ(notificationsOf(model.errorMessage, std::optional<std::string>("e")), 1);
    EXPECT_EQ(notificationsOf(model.reloads, std::int64_t {7}), 1);
    EXPECT_EQ(notificationsOf(model.space, model.space.get()), 0);
    // Rule I: the same store tells nobody; another store with the same folder tells.
    EXPECT_EQ(notificationsOf(model.files, model.files.get()), 0);
    // Built from the same path, data folder and secrets, so comparing contents would give 0. The
    // expected 1 shows that identity counts: the first store brings a new pointer, the second the
    // same one.
    auto other = std::make_shared<TrevixKit::WorkspaceFiles>(harness.space.path, harness.space.dataFolder(), harness.secrets);
    EXPECT_EQ(notificationsOf(model.files, other), 1);
    // Rule A: every store tells, even of the same value.
    EXPECT_EQ(notificationsOf(model.tabs, model.tabs.get()), 2);
    // Storing "no question" over "no question" still tells twice, so observers of these properties
    // must cope with being told about an unchanged value.
    EXPECT_EQ(notificationsOf(model.diskQuestion, std::optional<DiskQuestion>()), 2);
    EXPECT_EQ(notificationsOf(model.git, model.git.get()), 2);
    EXPECT_EQ(notificationsOf(model.closeTarget, std::shared_ptr<ItemTab>()), 2);
}

TEST(AppModelState, ConsoleKeepsTheNewest2000Lines)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    // Logs "0" to "1998", which is 1999 lines; the next one fills the log to exactly 2000 and must
    // not push "0" out.
    for (int i = 0; i < 1999; ++i)
        model.log(ConsoleLine::Level::info, std::to_string(i));
    model.log(ConsoleLine::Level::info, "1999");
    EXPECT_EQ(model.console->size(), 2000u);
    EXPECT_EQ(model.console->front().message, "0");
    // Connected after the filling, so only the line that passes the limit is counted. That single
    // call tells twice, so observers can't count lines by counting signals.
    int told = 0;
    boost::signals2::scoped_connection connection = model.console.changed.connect([&] { ++told; });
    model.log(ConsoleLine::Level::warn, "2000");
    EXPECT_EQ(told, 2);   // the append, then the trim
    EXPECT_EQ(model.console->size(), 2000u);
    EXPECT_EQ(model.console->front().message, "1");
    EXPECT_EQ(model.console->back().message, "2000");
    EXPECT_EQ(model.console->back().level, ConsoleLine::Level::warn);
}

TEST(AppModelState, ActiveEnvironmentIsRememberedPerSpace)
{
    ModelHarness harness;
    harness.seedEnvironment(VariableEnvironment("Staging", {}, "env-1", "environment"));
    AppModel& model = harness.start();
    int told = 0;
    model.activeEnvironmentIDChanged().connect([&] { ++told; });

    model.setActiveEnvironmentID("env-1");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(harness.home.defaults().stringValue("activeEnvironmentID"), "env-1");
    // The same value: nobody told, but the default is written again.
    harness.home.defaults().remove("activeEnvironmentID");
    model.setActiveEnvironmentID("env-1");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(harness.home.defaults().stringValue("activeEnvironmentID"), "env-1");
    // Choosing no environment removes the key instead of storing an empty value.
    model.setActiveEnvironmentID(std::nullopt);
    EXPECT_FALSE(harness.home.defaults().contains("activeEnvironmentID"));

    // The space at start-up used the bare key; this one adds its id, so each of the two remembers
    // its own choice.
    model.space.set(Space {"team-1", "/x", std::nullopt});
    EXPECT_EQ(model.activeEnvironmentKey(), "activeEnvironmentID.team-1");
}

TEST(AppModelState, RememberedEnvironmentIsRestoredOnlyWhenItExists)
{
    for (const std::string remembered : {"env-1", "gone"}) {
        SCOPED_TRACE(remembered);
        ModelHarness harness;
        harness.seedEnvironment(VariableEnvironment("Staging", {}, "env-1", "environment"));
        harness.home.defaults().setString("activeEnvironmentID", remembered);
        AppModel& model = harness.start();
        if (remembered == "env-1") {
            EXPECT_EQ(model.activeEnvironmentID(), "env-1");
        } else {
            // An id that names no environment is dropped from the defaults too, so it doesn't come
            // back at the next start.
            EXPECT_FALSE(model.activeEnvironmentID());
            EXPECT_FALSE(harness.home.defaults().contains("activeEnvironmentID"));
        }
    }
}

TEST(AppModelState, AIAccessIsWrittenAndTheLinkReevaluatedOnEveryStore)
{
    ModelHarness harness;
    // Shared with the services, so the test can still read the recorded updates after handing it
    // over.
    auto ai = std::make_shared<CountingAI>();
    harness.tweak = [&](AppModel::Services& services) { services.ai = ai; };
    AppModel& model = harness.start();
    int told = 0;
    model.aiAccessChanged().connect([&] { ++told; });
    model.setAIAccess(false);
    model.setAIAccess(true);
    // Access begins as false: storing false changes nothing and tells nobody, storing true tells
    // once. The link is updated for both stores.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ai->updates.size(), 2u);
    EXPECT_EQ(harness.home.defaults().boolValue("aiAccess"), true);
    // Changing the terms alone doesn't reach the link; termsAccepted() makes the model pass on
    // both flags.
    harness.terms->isAccepted = true;
    model.termsAccepted();
    EXPECT_EQ(ai->updates.back(), std::make_pair(true, true));
}

TEST(AppModelState, TermsAcceptedStartsOneFetchLoop)
{
    struct Row {
        GitLink::State state;
        bool running;
        int fetches;
    };
    const Row rows[] = {
        {GitLink::State::ready, false, 1},
        {GitLink::State::ready, true, 0},   // a loop already runs
        {GitLink::State::missing, false, 0},
    };
    for (const auto& row : rows) {
        // A new harness for each row, so the fetch count starts from zero.
        ModelHarness harness;
        AppModel& model = harness.start();
        harness.git->currentState = row.state;
        harness.git->backgroundFetch = row.running;
        model.termsAccepted();
        EXPECT_EQ(harness.git->fetches, row.fetches);
        // The flag ends up set if a loop ran before or this call started one; in the last row
        // neither holds and it stays false.
        EXPECT_EQ(harness.git->backgroundFetch, row.running || row.fetches == 1);
    }
}

TEST(AppModelState, Lookups)
{
    ModelHarness harness;
    // Ids collide on purpose: this item shares "c-2" with the second collection, and an
    // environment added below takes the id of the globals.
    Collection shared("Shared", {requestItem("c-2", "An item named like a collection")}, "c-1");
    Collection other("Other", {}, "c-2");
    harness.seed(shared);
    harness.seed(other);
    harness.seedEnvironment(VariableEnvironment("Staging", {}, "env-1", "environment"));
    AppModel& model = harness.start();
    model.environments.modify([](auto& list) { list.emplace_back("Impostor", std::vector<TrevixKit::KeyValue> {}, "globals", "environment"); });

    // An unset id finds nothing, so callers can pass an optional id without checking it first.
    EXPECT_FALSE(model.collection(std::nullopt));
    EXPECT_EQ(model.collection("c-2")->name, "Other");
    EXPECT_EQ(model.environment("globals")->name, "Globals");   // the globals win
    EXPECT_EQ(model.environment("env-1")->name, "Staging");
    EXPECT_FALSE(model.environment("nope"));
    EXPECT_EQ(model.displayName("c-2"), "Other");   // the collection before the item
    EXPECT_EQ(model.displayName("env-1"), "Staging");
    EXPECT_EQ(model.displayName("nope"), "");

    // The selection is just an id. Until a tab with that id is open, selectedTab() finds none.
    model.selectedTabID.set("environment-env-1");
    EXPECT_FALSE(model.selectedTab());
    model.openTab(Tab::environment("env-1"));
    ASSERT_TRUE(model.selectedTab());
    EXPECT_EQ(model.selectedTab()->id(), "environment-env-1");
    model.closeTab("environment-env-1", false);
    EXPECT_FALSE(model.selectedTab());
}

TEST(AppModelState, SidebarSectionsAndDurations)
{
    for (auto section : allSidebarSections)
        EXPECT_EQ(sidebarSection(rawValue(section)), section);
    // Raw values are matched by case, so the capitalised form is no section.
    EXPECT_FALSE(sidebarSection("Collections"));
    EXPECT_EQ(title(SidebarSection::changes), "Changes");

    // The unit follows from the seconds before rounding: 0.9996 is below 1, so it becomes 999.6 ms
    // and prints as "1000 ms", not "1.00 s". Half a millisecond rounds up, 0.4 ms rounds down to
    // 0.
    const std::pair<double, const char*> rows[] = {
        {0.25, "250 ms"}, {0.0004, "0 ms"}, {0.9996, "1000 ms"}, {0.0005, "1 ms"}, {1.0, "1.00 s"}, {61.5, "61.50 s"},
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(formatDuration(seconds), text) << seconds;
}
