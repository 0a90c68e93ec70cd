// What the sidebar's lists show: empty secrets and their banner, the environments list, the
// history's day groups and statuses, broken-file labels, the new-files notice, section
// tooltips and the values kept on this computer.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <platform/DateText.h>

#include <gtest/gtest.h>

#include <ctime>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::BrokenFile;
using TrevixKit::FoundFile;
using TrevixKit::HistoryEntry;
using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;
using Clock = std::chrono::system_clock;

namespace {

// The defaults give the row most tests here need: a switched-on secret without a value. The type
// string is what tells it from a plain KeyValue.
KeyValue secret(std::string key, std::string value = "", bool enabled = true)
{
    return KeyValue(std::move(key), std::move(value), std::nullopt, enabled, "secret");
}

// The id comes first so that test data reads id, name, rows, while the constructor takes it third.
// Tabs and list rows are later matched by this id.
VariableEnvironment environment(std::string id, std::string name, std::vector<KeyValue> values)
{
    return VariableEnvironment(std::move(name), std::move(values), std::move(id), "environment");
}

// A team space (a folder of its own, no repository) or the personal space, with environments.
struct Environments {
    // The model reference that start returns comes from this harness, so a test has to keep the
    // whole struct as a local for as long as it uses the model.
    ModelHarness harness;
    AppModel& start(bool team, const std::vector<VariableEnvironment>& environments)
    {
        // The environments and the space have to be in place before harness.start(), which builds
        // the model from them.
        for (const auto& e : environments)
            harness.seedEnvironment(e);
        // The path is taken over from the harness's own space; the new value is complete before
        // the assignment, so reading the old one here is fine. The nullopt stands for no list of
        // chosen files, unlike the empty list used in GlobalsFileNotOnThisBranch.
        if (team)
            harness.space = Space {"5b7c3f1e-0000-4000-8000-0000000000dd", harness.space.path, std::nullopt};
        AppModel& model = harness.start();
        // The keyring holds no values of this computer yet: the secrets stay empty.
        model.environments.set(environments);
        return model;
    }
};

// A moment of the local calendar.
Clock::time_point local(int year, int month, int day, int hour, int minute = 0)
{
    // Zeroes the fields that aren't set below, seconds among them, so that mktime gets no stray
    // values.
    std::tm parts {};
    // The C calendar counts years from 1900 and months from 0: March 2026 is stored as 126 and 2.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    // Left at 0 it would mean standard time and could move a summer moment by an hour, over
    // midnight at worst.
    parts.tm_isdst = -1;
    // mktime reads the parts in the time zone of the computer that runs the test, so a "day" in
    // the tests is a day of the local calendar in whichever zone that is.
    return Clock::from_time_t(std::mktime(&parts));
}

// A status of nullopt stands for a request that got no response. The duration is fixed because no
// expectation here depends on it.
HistoryEntry sent(std::string name, std::string url, std::optional<int> status, Clock::time_point date)
{
    return HistoryEntry(std::move(name), TrevixKit::Request("GET", url), status, 0.2, date);
}

} // namespace

// ---- Empty secrets ----------------------------------------------------------------------------

TEST(EmptySecrets, WhichRowsCount)
{
    // The first row is the one that counts; the others each miss it by one property. The last
    // shows that the type is compared with its exact case, so "Secret" is not a secret.
    const struct {
        const char* what;
        KeyValue row;
        bool counts;
    } cases[] = {
        {"a switched-on, named, empty secret", secret("token"), true},
        {"switched off", secret("token", "", false), false},
        {"no name", secret(""), false},
        {"a value", secret("token", "abc"), false},
        {"another type", KeyValue("token", ""), false},
        {"a type that only looks alike", KeyValue("token", "", std::nullopt, true, "Secret"), false},
    };
    for (const auto& c : cases) {
        // The expectation below sits on one line for the whole table, so the trace is what names
        // the failing case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isEmptySecret(c.row), c.counts);
    }
}

TEST(EmptySecrets, BannerCountAndEnterValues)
{
    Environments team;
    // Expected count: "ok" has a value and adds 0, Staging adds 2 because "url" is no secret, and
    // Dev adds 1, which makes 3.
    AppModel& model = team.start(true, {environment("e-prod", "Production", {secret("ok", "set")}),
                                        environment("e-staging", "Staging", {secret("token"), KeyValue("url", ""), secret("key")}),
                                        environment("e-dev", "Dev", {secret("token")})});
    // An empty secret among the globals would raise the count to 4 if globals were taken in.
    model.globals.set(VariableEnvironment::globals({secret("global")}));
    EXPECT_EQ(emptySecretCount(model), 3) << "the globals aren't counted";
    // The number changes the verb and both pronouns as well as the noun: "values are … use them",
    // but "value is … use it".
    EXPECT_EQ(emptySecretsBannerText(2), "2 secret values are empty on this computer. Requests that use them won’t work until you enter them.");
    EXPECT_EQ(emptySecretsBannerText(1), "1 secret value is empty on this computer. Requests that use it won’t work until you enter it.");
    // Zero gives no text at all rather than a sentence about 0 values, so there is nothing to show
    // as a banner.
    EXPECT_FALSE(emptySecretsBannerText(0));

    // The second argument is the number of secrets to enter and the third the number of
    // uncommitted changes. A section uses only the number that concerns it and drops the part
    // after the dot when that is 0.
    EXPECT_EQ(sectionHelp(SidebarSection::environments, 1, 0), "Environments · 1 secret value to enter");
    EXPECT_EQ(sectionHelp(SidebarSection::environments, 2, 0), "Environments · 2 secret values to enter");
    EXPECT_EQ(sectionHelp(SidebarSection::environments, 0, 0), "Environments");
    EXPECT_EQ(sectionHelp(SidebarSection::changes, 0, 3), "Changes · 3 not committed");
    EXPECT_EQ(sectionHelp(SidebarSection::changes, 0, 0), "Changes");
    // Both numbers are set on purpose, to show that the history section uses neither.
    EXPECT_EQ(sectionHelp(SidebarSection::history, 5, 5), "History");

    // "Enter Values": the environments section and the first environment, in model order, that needs one.
    enterEmptySecrets(model);
    EXPECT_EQ(model.sidebarSection.get(), SidebarSection::environments);
    // Production comes first but its only secret has a value, so it is passed over. Dev needs a
    // value too but comes after Staging.
    EXPECT_EQ(model.selectedTabID.get(), Tab::environment("e-staging").id());

    // Entering the values ends the banner.
    model.environments.modify([](std::vector<VariableEnvironment>& list) {
        for (auto& e : list)
            for (auto& row : e.values)
                row.value = "filled";
    });
    // The global secret was not filled in above, so this 0 shows once more that globals are left
    // out.
    EXPECT_EQ(emptySecretCount(model), 0);
    // Leaves the environments section first; otherwise the next check would pass even if
    // enterEmptySecrets did nothing.
    model.sidebarSection.set(SidebarSection::history);
    enterEmptySecrets(model);
    EXPECT_EQ(model.sidebarSection.get(), SidebarSection::environments);
    // The one tab is Staging's, opened by the first call.
    EXPECT_EQ(model.tabs->size(), 1u) << "no environment needs a value: nothing opens";
}

TEST(EmptySecrets, ThePersonalSpaceNeverCounts)
{
    Environments personal;
    AppModel& model = personal.start(false, {environment("e-staging", "Staging", {secret("token"), secret("key")})});
    // The same two empty secrets would count as 2 in a team space. Only the banner's count is held
    // at 0 here: the row below still reports secretsToEnter as 2, but without a badge.
    EXPECT_EQ(emptySecretCount(model), 0);
    const auto list = environmentsList(model, "");
    EXPECT_EQ(list.globalsHeader, "This computer");
    EXPECT_FALSE(list.globalsHasChangeMark);
    EXPECT_EQ(list.environmentsHeader, "Environments");
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].secretsToEnter, 2);
    EXPECT_FALSE(list.rows[0].showsBadge);
}

TEST(EmptySecrets, EnvironmentsListRowsAndFilter)
{
    Environments team;
    // One of Staging's two empty secrets is switched off, so its row says 1 and not 2.
    AppModel& model = team.start(true, {environment("e-prod", "Production", {secret("a"), secret("b"), secret("c")}),
                                        environment("e-staging", "Staging", {secret("token"), secret("off", "", false)})});
    BrokenFile unreadable;
    unreadable.path = "environments/Old.json";
    unreadable.name = "Old";
    unreadable.kind = BrokenFile::Kind::environment;
    // A copy that differs only in its kind. The list must pick the environment file and leave the
    // collection file out, hence the single broken row below.
    BrokenFile collectionFile = unreadable;
    collectionFile.kind = BrokenFile::Kind::collection;
    model.broken.set({unreadable, collectionFile});
    // Being active and being selected are separate states: this call makes Staging active, the
    // next opens its tab, and the tab is what selectedID is expected to follow.
    model.setActiveEnvironmentID("e-staging");
    model.openTab(Tab::environment("e-staging"));

    auto list = environmentsList(model, "");
    EXPECT_EQ(list.environmentsHeader, "Environments · shared");
    EXPECT_EQ(list.globalsHeader, "This computer") << "no globals file is shared";
    // Rows are compared whole and in model order, so a new field or another order in
    // EnvironmentRow has to be followed here.
    EXPECT_EQ(list.rows, (std::vector<EnvironmentRow> {{"e-prod", "Production", 3, true, "3 secret values to enter", false},
                                                       {"e-staging", "Staging", 1, true, "1 secret value to enter", true}}));
    EXPECT_EQ(list.selectedID, "e-staging");
    ASSERT_EQ(list.broken.size(), 1u);

    // The filter matches part of the name without regard to case: "PROD" finds "Production" and
    // drops "Staging".
    list = environmentsList(model, "PROD");
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].name, "Production");
    EXPECT_EQ(list.broken.size(), 1u) << "broken rows are never filtered";
}

// ---- History ----------------------------------------------------------------------------------

TEST(DayGroups, TodayYesterdayAndTheLongDate)
{
    // The present moment is passed in, so the groups don't depend on the day the test runs.
    const auto now = local(2026, 3, 18, 12);
    const auto threeDaysAgo = local(2026, 3, 15, 12);
    // Grouping goes by calendar day, not by hours passed. The first two entries are ten minutes
    // apart, yet midnight puts them in different groups, and 8:00 on the 17th still counts as
    // yesterday though it is more than 24 hours before noon on the 18th.
    std::deque<HistoryEntry> history {sent("Now", "https://shop.test/a", 200, local(2026, 3, 18, 0, 5)),
                                      sent("", "https://shop.test/invoices/7", 404, local(2026, 3, 17, 23, 55)),
                                      sent("Earlier", "https://shop.test/b", std::nullopt, local(2026, 3, 17, 8)),
                                      sent("Old", "https://shop.test/c", 503, threeDaysAgo)};
    const auto groups = historyDayGroups(history, "", now);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].title, "Today");
    EXPECT_EQ(groups[1].title, "Yesterday");
    // The wording of a long date depends on the platform's settings, so it is compared with the
    // platform's own text. The two checks after it make sure that the text holds the year and the
    // day.
    EXPECT_EQ(groups[2].title, KelvorPlatform::fullDateText(threeDaysAgo));
    EXPECT_NE(groups[2].title.find("2026"), std::string::npos) << groups[2].title;
    EXPECT_NE(groups[2].title.find("15"), std::string::npos) << groups[2].title;
    EXPECT_EQ(groups[1].rows.size(), 2u);

    // Rows keep the order of the history, newest first, so the 23:55 entry comes before the one
    // sent at 8:00.
    const HistoryRow& unnamed = groups[1].rows[0];
    EXPECT_EQ(unnamed.title, "https://shop.test/invoices/7") << "an empty name shows the address";
    EXPECT_EQ(unnamed.status, "404");
    EXPECT_EQ(unnamed.colour, StatusColour::orange);
    EXPECT_TRUE(groups[1].rows[1].showsWarning) << "no response: the warning triangle";

    // The filter finds an entry by its name or a fragment of its address, whatever the case.
    const auto filtered = historyDayGroups(history, "INVOICES", now);
    // Days left without a match disappear altogether; no group with a title and no rows remains.
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].title, "Yesterday");
    EXPECT_EQ(historyDayGroups(history, "old", now).size(), 1u);
    EXPECT_TRUE(historyDayGroups(history, "nothing", now).empty());
}

TEST(DayGroups, StatusColoursOutcomesAndHelp)
{
    // The hundreds decide the colour: 2xx green, 3xx blue, 4xx orange. What falls outside, such as
    // 101 or a negative code, is red like 503.
    const struct {
        int code;
        StatusColour colour;
    } codes[] = {{204, StatusColour::green}, {301, StatusColour::blue},  {404, StatusColour::orange},
                 {503, StatusColour::red},   {101, StatusColour::red},   {-1, StatusColour::red}};
    for (const auto& [code, colour] : codes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(statusColour(code), colour);
    }

    HistoryEntry connection;
    connection.connection = TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "ws://shop.test/live");
    // Duration and message count are still at their defaults here, which the help text shows as a
    // zero duration and "0 messages".
    connection.failed = true;
    EXPECT_EQ(connectionOutcome(connection), "Failed");
    EXPECT_EQ(historyHelp(connection), "ws://shop.test/live · " + TrevixKit::durationText(0) + " · 0 messages");
    connection.duration = 3;
    connection.messages = 2;
    // The entry is still marked as failed, but with a duration and messages the short outcome
    // shows those instead of "Failed".
    EXPECT_EQ(connectionOutcome(connection), TrevixKit::durationText(3) + " · 2");
    connection.messages = 1;
    connection.outcome = "Closed by the server";
    // The help text adds the outcome as a last part only when there is one, and uses the singular
    // for one message.
    EXPECT_EQ(historyHelp(connection), "ws://shop.test/live · " + TrevixKit::durationText(3) + " · 1 message · Closed by the server");
    std::deque<HistoryEntry> history {connection};
    auto row = historyDayGroups(history, "", Clock::now()).front().rows.front();
    // A connection has no status code, so its colour comes from the failed flag: red with it,
    // secondary once it is cleared below. The duration and messages don't change that.
    EXPECT_EQ(row.colour, StatusColour::red);
    history.front().failed = false;
    row = historyDayGroups(history, "", Clock::now()).front().rows.front();
    EXPECT_EQ(row.colour, StatusColour::secondary);

    HistoryEntry byAI = sent("List", "https://shop.test/orders", 200, Clock::now());
    byAI.sentBy = "Claude";
    EXPECT_EQ(historyHelp(byAI), "https://shop.test/orders\nSent by Claude");
    byAI.changes = {"the URL", "a header"};
    // The sender and the changes each get a line of their own, with the changes joined by commas.
    EXPECT_EQ(historyHelp(byAI), "https://shop.test/orders\nSent by Claude\nChanged by the AI: the URL, a header");
    row = historyDayGroups({byAI}, "", Clock::now()).front().rows.front();
    EXPECT_EQ(row.sentBy, std::optional<std::string>("Claude")) << "the row carries the app's name for its mark";
    EXPECT_EQ(row.sentByLabel, "Sent by Claude");
    // The list of changes stays filled in, so the next check shows that it is ignored without a
    // sender.
    byAI.sentBy.reset();
    EXPECT_EQ(historyHelp(byAI), "https://shop.test/orders") << "changes show only with the app that made them";
    EXPECT_FALSE(historyDayGroups({byAI}, "", Clock::now()).front().rows.front().sentBy);
}

TEST(OutlineLabels, TheEmptyOutlineGivesWayOnlyToACollection)
{
    using Kind = TrevixKit::BrokenFile::Kind;
    ModelHarness harness;
    AppModel& model = harness.start();
    // Broken requests, folders and environments leave the outline counted as empty; a broken
    // collection is enough to end that, even beside other kinds.
    const struct {
        std::vector<Kind> broken;
        bool empty;
    } cases[] = {{{}, true}, {{Kind::environment, Kind::request, Kind::folder}, true}, {{Kind::environment, Kind::collection}, false}};
    for (const auto& test : cases) {
        std::vector<TrevixKit::BrokenFile> broken;
        for (const Kind kind : test.broken) {
            TrevixKit::BrokenFile file;
            // The number is the count of files added so far, which gives file-0.json, file-1.json
            // and so on, a different path for each file in a case.
            file.path = "file-" + std::to_string(broken.size()) + ".json";
            file.kind = kind;
            broken.push_back(file);
        }
        // The list is moved away here, which is why the message below takes its count from the
        // test case.
        model.broken.set(std::move(broken));
        EXPECT_EQ(showsEmptyOutline(model), test.empty) << test.broken.size() << " broken files";
    }
    // The last case left a broken collection behind. Without clearing it, the next check would
    // pass for the wrong reason.
    model.broken.set({});
    model.newCollection("Shop");
    EXPECT_FALSE(showsEmptyOutline(model));
}

// ---- Broken files, new files, local values ----------------------------------------------------

TEST(OutlineLabels, BrokenFileLabels)
{
    // Path and name are the same for the whole table, so only the three arguments can change the
    // label.
    const auto file = [](bool missing, bool conflict, std::optional<std::string> problem) {
        BrokenFile f;
        f.path = "Shop/Orders.json";
        f.name = "Orders";
        f.isMissing = missing;
        f.hasConflictMarkers = conflict;
        f.problem = std::move(problem);
        return f;
    };
    // The order of choice is: missing, then conflict markers, then the problem's first sentence
    // including its full stop, then the general text. "bad bytes" has no full stop, so the general
    // text replaces it. Only a missing file is secondary and gets the other symbol.
    const struct {
        const char* what;
        BrokenFile file;
        std::string status;
        bool secondary;
        std::string symbol;
    } cases[] = {
        {"missing wins over conflict markers", file(true, true, std::nullopt), "Not on this branch", true, "doc.badge.ellipsis"},
        {"conflict markers", file(false, true, std::nullopt), "Git conflict", false, "exclamationmark.triangle.fill"},
        {"the problem's first sentence", file(false, false, "Line 3 is not JSON. Fix it by hand."), "Line 3 is not JSON.", false,
         "exclamationmark.triangle.fill"},
        {"a problem without a full stop", file(false, false, "bad bytes"), "Can’t be read", false, "exclamationmark.triangle.fill"},
        {"no problem text", file(false, false, std::nullopt), "Can’t be read", false, "exclamationmark.triangle.fill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto label = BrokenFileLabel::of(c.file);
        EXPECT_EQ(label.status, c.status);
        EXPECT_EQ(label.isSecondary, c.secondary);
        EXPECT_EQ(label.symbol, c.symbol);
        // The tooltip and the spoken label are tied to message(), whatever it says; the check
        // after the loop fixes its wording for a file without a problem text.
        EXPECT_EQ(label.tooltip, c.file.message());
        EXPECT_EQ(label.accessibilityLabel, "Orders, " + c.file.message());
    }
    EXPECT_EQ(BrokenFileLabel::of(file(false, false, std::nullopt)).tooltip, "Isn’t a valid KelvorTrevix file.");
}

TEST(OutlineLabels, NewFilesNotice)
{
    using K = FoundFile::Kind;
    // Numbers the paths f0.json, f1.json and so on, so that several files of one kind stay
    // different files.
    const auto files = [](std::vector<K> kinds) {
        std::vector<FoundFile> out;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            out.push_back(FoundFile {"f" + std::to_string(i) + ".json", kinds[i], "F"});
        return out;
    };
    // Globals get their own sentence only when they are alone. Beside other files they are counted
    // like an environment: a collection with globals gives "2 new collections and environments",
    // an environment with globals "2 new environments".
    const struct {
        std::vector<K> kinds;
        std::string summary;
    } cases[] = {
        {{K::globals}, "This repository has globals of its own"},
        {{K::collection}, "1 new collection in this repository"},
        {{K::collection, K::collection, K::collection}, "3 new collections in this repository"},
        {{K::collection, K::environment}, "2 new collections and environments in this repository"},
        {{K::collection, K::globals}, "2 new collections and environments in this repository"},
        {{K::environment}, "1 new environment in this repository"},
        {{K::environment, K::globals}, "2 new environments in this repository"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(newFilesSummary(files(c.kinds)), c.summary);
    }
}

TEST(OutlineLabels, LocalValuesInPlainOrderWithSecretsHidden)
{
    ModelHarness harness;
    harness.seedEnvironment(environment("e-staging", "Staging", {secret("token", "shared"), KeyValue("b", "x")}));
    AppModel& model = harness.start();
    // The first map holds the values and the second the names whose flag is set in the row. "a" is
    // in both and gives one row; "z" is only in the second and gives a row without a value.
    model.localValues.set(TrevixKit::LocalValues({{"e-staging", {{"b", "2"}, {"A", "1"}, {"a", "3"}, {"token", "s3cret"}}}},
                                                 {{"e-staging", {"z", "a"}}}));
    // Plain order compares character codes, so "A" comes before "a" and "a" before "b". "token" is
    // masked because the environment declares it as a secret, and eight dots for a value of six
    // characters don't give its length away.
    EXPECT_EQ(localValueRows(model, "e-staging"), (std::vector<LocalValueRow> {{"A", "1", false},
                                                                               {"a", "3", true},
                                                                               {"b", "2", false},
                                                                               {"token", "••••••••", false},
                                                                               {"z", std::nullopt, true}}));
    EXPECT_TRUE(localValueRows(model, "globals").empty());

    // "z" has only a flag and no value, so the reset has to clear both kinds of entry before the
    // rows are gone.
    for (const auto& name : {"A", "a", "b", "token", "z"})
        model.resetLocalValue(name, "e-staging");
    EXPECT_TRUE(localValueRows(model, "e-staging").empty()) << "the last reset removes the whole section";
}

// ---- Collection, folder and environment pages -------------------------------------------------

namespace {

// Claims a globals file that the harness never writes, which is how the last test gets a shared
// file that can't be found.
class SharedGlobals final : public RepositoryLayer {
public:
    bool isRepository() const override { return true; }
    bool hasGlobalsFile() const override { return true; }
};

} // namespace

TEST(OutlineLabels, EditorPages)
{
    ModelHarness harness;
    // List, Get and Deeper are the three requests, and the last two lie within Billing at
    // different depths. The feed and the empty folder are there to be left out of the count.
    harness.seed(TrevixKit::Collection(
        "Shop",
        {requestItem("r-1", "List"), folderItem("f-1", "Billing", {requestItem("r-2", "Get"), folderItem("f-2", "Deep", {requestItem("r-3", "Deeper")})}),
         connectionItem("ws-1", "Feed", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "ws://127.0.0.1:9/")),
         folderItem("f-empty", "Empty", {})},
        "c-1"));
    AppModel& model = harness.start();
    model.changeCollection("c-1", [](TrevixKit::Collection& c) {
        TrevixKit::Item unreadable = requestItem("u-1", "Kafka");
        // An item that can't be opened has no request but an unavailable entry in its place. It
        // goes into Billing, so it would raise both counts if it were taken for a request.
        unreadable.request.reset();
        unreadable.unavailable = TrevixKit::Item::Unavailable {"kafka", "Can’t be opened."};
        c.insert(unreadable, std::optional<std::string>("f-1"));
    });
    EXPECT_EQ(containerRequestCount(model, "c-1", std::nullopt), 3) << "connections and unreadable items aren't requests";
    EXPECT_EQ(containerRequestCount(model, "c-1", "f-1"), 2) << "requests in sub-folders count";
    EXPECT_EQ(containerRequestCount(model, "c-1", "f-empty"), 0);
    // An unknown folder or collection gives no count, while an existing empty folder gives 0;
    // callers have to tell the two apart.
    EXPECT_FALSE(containerRequestCount(model, "c-1", "f-gone"));
    EXPECT_FALSE(containerRequestCount(model, "c-gone", std::nullopt));
    EXPECT_EQ(requestCountText(0), "0 requests");
    EXPECT_EQ(requestCountText(1), "1 request");
    EXPECT_EQ(requestCountText(3), "3 requests");

    EXPECT_EQ(environmentNote(model, "e-1"), "Use a variable in any request as {{name}}. Secret values are hidden on screen and kept in "
                                             "your keyring, not in the environment file.");
    EXPECT_EQ(environmentNote(model, "globals"),
              "Global variables are available to every request of this space, whatever the environment. They stay on this computer.");
    EXPECT_FALSE(showsLocalValues(model, "globals")) << "globals without a shared file stay on this computer";
    EXPECT_TRUE(showsLocalValues(model, "e-1"));
    EXPECT_FALSE(globalsFileMissing(model, "globals"));
    EXPECT_NE(collectionVariablesNote(true).find("your keyring"), std::string::npos);
    EXPECT_EQ(collectionVariablesNote(false).find("keyring"), std::string::npos);
}

TEST(OutlineLabels, GlobalsFileNotOnThisBranch)
{
    ModelHarness harness;
    // The empty list makes this a space with chosen files, none of them chosen yet.
    harness.space = Space {"5b7c3f1e-0000-4000-8000-0000000000ee", harness.space.path, std::vector<std::string> {}};
    // Both lambdas capture the pointer by value, so the repository lives as long as the services
    // that hand it out.
    auto repository = std::make_shared<SharedGlobals>();
    harness.tweak = [repository](AppModel::Services& services) {
        services.repository = [repository](const Space&) { return repository; };
    };
    AppModel& model = harness.start();
    // The repository says that it has a globals file but none is in the folder, so it counts as
    // missing. The next check shows that this concerns the globals page alone.
    EXPECT_TRUE(globalsFileMissing(model, "globals"));
    EXPECT_FALSE(globalsFileMissing(model, "e-1"));
    EXPECT_EQ(environmentNote(model, "globals"),
              "The repository’s globals file isn’t on this branch, or can’t be read. Its globals come back with it.");
    // The opposite of the result in EditorPages: once the globals are shared through a file,
    // values of this computer can differ from it and are shown, even while the file is missing.
    EXPECT_TRUE(showsLocalValues(model, "globals"));
}
