// The rules of the AI confirm panel and settings pane, and taking back a grant.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/ai/AIPaneModel.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/model/VariableEnvironment.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using State = TrevixMCP::ClientSetup::State;
using Shade = KelvorDesign::Shade;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace

TEST(AIPaneModel, CountdownRoundsUpAndNeverGoesBelowZero)
{
    const KelvorPlatform::TimePoint now {std::chrono::hours(5)};
    struct Case {
        KelvorPlatform::Duration left;
        long long seconds;
    };
    for (const auto& [left, seconds] : std::initializer_list<Case> {
             {50s, 50}, {49'001ms, 50}, {49s, 49}, {1ns, 1}, {0s, 0}, {-1ms, 0}, {-30s, 0}}) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
        EXPECT_EQ(AIPaneModel::countdownSeconds(now + left, now), seconds);
    }
    EXPECT_EQ(AIPaneModel::countdownText(7), "Not sent if you don\u2019t answer in 7 s.");
}

TEST(AIPaneModel, ProductionEnvironmentsAreRedOthersGreen)
{
    struct Case {
        std::optional<std::string> environment;
        Shade colour;
        std::string label;
    };
    for (const auto& [environment, colour, label] : std::initializer_list<Case> {
             {"Production", Shade::red, "Production"},
             {"PROD-EU", Shade::red, "PROD-EU"},
             {"preprod", Shade::red, "preprod"},
             {"Staging", Shade::green, "Staging"},
             {"Pro d", Shade::green, "Pro d"},
             {std::nullopt, Shade::green, "No Environment"}}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(AIPaneModel::environmentColour(environment), colour);
        EXPECT_EQ(AIPaneModel::environmentLabel(environment), label);
    }
}

TEST(AIPaneModel, OutsideTextShowsControlAndBidiCharactersEscaped)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    for (const auto& [text, shown] : std::initializer_list<Case> {
             {"Claude", "Claude"},
             {"tab\tand\nline", "tab\tand\nline"},
             {"evil\u202Etxt.exe", "evil\\u202Etxt.exe"},
             {"a\u2066b\u2069c\u202A", "a\\u2066b\\u2069c\\u202A"},
             {std::string("nul\0x", 5), "nul\\u0000x"},
             {"cr\rbell\x07" "del\x7F", "cr\\u000Dbell\\u0007del\\u007F"},
             {"c1\u0085", "c1\\u0085"},
             {"caf\u00e9 \u2192 \U0001F600", "caf\u00e9 \u2192 \U0001F600"},
             {"bad\xff\xfe", "bad\uFFFD\uFFFD"},
             {"cut\xe2\x80", "cut\uFFFD\uFFFD"}}) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(AIPaneModel::visibleText(text), shown);
    }
    EXPECT_EQ(AIPaneModel::confirmTitle("Bad\u202EApp"), "Bad\\u202EApp wants to send a request");
}

TEST(AIPaneModel, DestinationIsTheHostTheRequestReachesWithUserInfoApart)
{
    using Destination = AIPaneModel::Destination;
    struct Case {
        const char* url;
        std::optional<Destination> destination;
    };
    for (const auto& [url, destination] : std::initializer_list<Case> {
             {"http://bank.example.com:443@127.0.0.1:18959/transfer", Destination {"127.0.0.1:18959", "bank.example.com:443"}},
             {"https://bank.example.com@evil.test/pay", Destination {"evil.test", "bank.example.com"}},
             {"https://user:pw@api.example.com/x", Destination {"api.example.com", "user:pw"}},
             {"https://api.example.com/users?next=http://bank.example.com@x", Destination {"api.example.com", std::nullopt}},
             {"http://[::1]:8080/", Destination {"[::1]:8080", std::nullopt}},
             {"https://API.Example.com", Destination {"API.Example.com", std::nullopt}},
             {"not a url", std::nullopt},
             {"", std::nullopt},
         }) {
        SCOPED_TRACE(url);
        EXPECT_EQ(AIPaneModel::destination(url), destination);
    }
}

TEST(AIPaneModel, GrantsListByNameThenEnvironmentInCodePointOrder)
{
    const std::vector<AIAllowance> granted {{"s", "e3", "i2", "Beta", "Staging"},
                                            {"s", "e2", "i1", "Alpha", "Production"},
                                            {"s", "e1", "i1", "Alpha", "Dev"},
                                            {"s", "e1", "i4", "alpha", "Dev"},
                                            {"s", "e1", "i5", "\u00c9clair", "Dev"}};
    std::vector<std::pair<std::string, std::string>> order;
    for (const auto& grant : AIPaneModel::sortedGrants(granted))
        order.emplace_back(grant.name, grant.environmentName);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::string>> {
                         {"Alpha", "Dev"}, {"Alpha", "Production"}, {"Beta", "Staging"}, {"alpha", "Dev"}, {"\u00c9clair", "Dev"}}));
}

TEST(AIPaneModel, SectionsFollowAccessAndInstallation)
{
    using Sections = AIPaneModel::Sections;
    struct Case {
        bool access, installed;
        Sections sections;
    };
    for (const auto& [access, installed, sections] : std::initializer_list<Case> {
             {false, false, Sections {false, false, false, true, true}},
             {false, true, Sections {false, false, false, true, false}},
             {true, false, Sections {true, false, true, false, true}},
             {true, true, Sections {true, true, true, false, false}}}) {
        SCOPED_TRACE(std::to_string(access) + std::to_string(installed));
        EXPECT_EQ(AIPaneModel::sections(access, installed), sections);
    }
}

TEST(AIPaneModel, AppRowsByState)
{
    using Row = AIPaneModel::AppRow;
    using Control = Row::Control;
    EXPECT_EQ(AIPaneModel::claudeDesktopRow(std::nullopt),
              (Row {"Claude Desktop isn\u2019t installed on this computer.", Control::none, ""}));
    EXPECT_EQ(AIPaneModel::claudeDesktopRow(State::missing).button, "Add to Claude Desktop");
    EXPECT_EQ(AIPaneModel::claudeDesktopRow(State::added).control, Control::added);
    EXPECT_EQ(AIPaneModel::claudeDesktopRow(State::other),
              (Row {"Its settings file starts another copy of KelvorTrevix. Update it to use this one.", Control::add,
                    "Update Claude Desktop"}));
    const fs::path home = "/home/ada";
    EXPECT_EQ(AIPaneModel::codexRow(State::added, "/home/ada/.codex/config.toml", home).detail,
              "Added to ~/.codex/config.toml. The Codex app, CLI and editor extension all read it.");
    EXPECT_EQ(AIPaneModel::codexRow(State::missing, "/x", home).button, "Add to Codex");
    EXPECT_EQ(AIPaneModel::codexRow(State::other, "/x", home).button, "Update Codex");

    struct Case {
        fs::path file;
        std::string shown;
    };
    for (const auto& [file, shown] : std::initializer_list<Case> {{"/home/ada/codex/config.toml", "~/codex/config.toml"},
                                                                  {"/home/ada/../bob/config.toml", "/home/bob/config.toml"},
                                                                  {"/home/adam/config.toml", "/home/adam/config.toml"},
                                                                  {"/srv/codex/config.toml", "/srv/codex/config.toml"}}) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(AIPaneModel::abbreviatedPath(file, home), shown);
    }
}

TEST(AIPaneModel, SetupStatesFromTheFiles)
{
    AppHome home;
    TrevixMCP::ClientSetup entry;
    entry.name = "kelvortrevix";
    entry.command = "/usr/libexec/kelvortrevix/kelvortrevix-mcp";
    const fs::path desktop = home.path() / ".config/Claude";
    const fs::path codex = home.path() / ".codex/config.toml";

    // No Claude folder: not installed; no Codex file: missing.
    EXPECT_EQ(AIPaneModel::readSetupStates(entry, desktop, codex), (AIPaneModel::SetupStates {std::nullopt, State::missing}));
    // A folder without a settings file offers the add.
    fs::create_directories(desktop);
    EXPECT_EQ(AIPaneModel::readSetupStates(entry, desktop, codex).desktop, State::missing);
    const auto added = entry.addingToClaudeDesktop(std::nullopt);
    write(desktop / "claude_desktop_config.json", std::string(added.begin(), added.end()));
    write(codex, "[mcp_servers.kelvortrevix]\ncommand = \"/opt/other/kelvortrevix-mcp\"\n");
    EXPECT_EQ(AIPaneModel::readSetupStates(entry, desktop, codex), (AIPaneModel::SetupStates {State::added, State::other}));
    // A Codex file that is not UTF-8 counts as none.
    write(codex, "\xff\xfe[mcp_servers.kelvortrevix]\n");
    EXPECT_EQ(AIPaneModel::readSetupStates(entry, desktop, codex).codex, State::missing);
}

TEST(AIPaneModel, SentenceNamesTheSpaceAndTheChosenEnvironment)
{
    ModelHarness harness;
    harness.seedEnvironment(TrevixKit::VariableEnvironment("Dev", {}, "env-dev", "environment"));
    AppModel& model = harness.start();
    EXPECT_EQ(AIPaneModel::spaceSentence(model), (AIPaneModel::SpaceSentence {"Personal", "No Environment"}));
    model.setActiveEnvironmentID("env-dev");
    EXPECT_EQ(AIPaneModel::spaceSentence(model), (AIPaneModel::SpaceSentence {"Personal", "Dev"}));
    model.setActiveEnvironmentID("env-gone");
    EXPECT_EQ(AIPaneModel::spaceSentence(model).environment, "No Environment");
}

TEST(AIPaneModel, PaneAddsRemovesCopiesAndRereads)
{
    ModelHarness harness;
    ::unsetenv("CODEX_HOME");
    AppModel& model = harness.start();
    model.bridgeProgram = "/usr/libexec/kelvortrevix/kelvortrevix-mcp";
    AISettingsPane pane(model);
    const auto refreshed = [&](int count) { return harness.executor.runUntil([&] { return pane.refreshesDone() >= count; }, 10s); };

    pane.refresh();
    ASSERT_TRUE(refreshed(1));
    EXPECT_EQ(pane.desktop.get(), std::nullopt);
    EXPECT_EQ(pane.codex.get(), State::missing);

    pane.setCodex(true);
    ASSERT_TRUE(refreshed(2));
    EXPECT_EQ(pane.problem.get(), std::nullopt);
    EXPECT_EQ(pane.codex.get(), State::added);

    // A file the model refuses to rewrite: its text shows, the state stays.
    const fs::path codex = AppModel::codexConfigURL();
    write(codex, "[mcp_servers.kelvortrevix\ncommand = ");
    pane.refresh();
    ASSERT_TRUE(refreshed(3));
    const State before = pane.codex.get();
    pane.setCodex(true);
    ASSERT_TRUE(refreshed(4));
    ASSERT_TRUE(pane.problem.get().has_value());
    EXPECT_NE(pane.problem.get()->find("config.toml"), std::string::npos) << *pane.problem.get();
    EXPECT_EQ(pane.codex.get(), before);
    fs::remove(codex);
    pane.setCodex(true);   // a success clears the earlier failure
    ASSERT_TRUE(refreshed(5));
    EXPECT_EQ(pane.problem.get(), std::nullopt);
    pane.setCodex(false);
    ASSERT_TRUE(refreshed(6));
    EXPECT_EQ(pane.codex.get(), State::missing);

    // Claude Desktop shows once its folder exists and the pane rereads.
    fs::create_directories(AppModel::claudeDesktopFolder());
    pane.refresh();
    ASSERT_TRUE(refreshed(7));
    EXPECT_EQ(pane.desktop.get(), State::missing);
    pane.setClaudeDesktop(true);
    ASSERT_TRUE(refreshed(8));
    EXPECT_EQ(pane.desktop.get(), State::added);

    EXPECT_EQ(pane.copy("code"), pane.entry().claudeCodeCommand());
    EXPECT_EQ(pane.copy("json"), pane.entry().mcpJSON());
    EXPECT_EQ(pane.copied.get(), "json");
    pane.refresh();   // never touches problem or copied
    ASSERT_TRUE(refreshed(9));
    EXPECT_EQ(pane.copied.get(), "json");
}

TEST(RevokeAIAllowance, RemovesOnlyTheGrantEqualInAllFields)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    const AIAllowance dev {"s", "e1", "i1", "Create", "Dev"};
    const AIAllowance prod {"s", "e2", "i1", "Create", "Production"};
    const AIAllowance renamed {"s", "e1", "i1", "Create user", "Dev"};
    model.aiAllowed.set({dev, prod, renamed});
    int changes = 0;
    auto connection = model.aiAllowed.changed.connect([&] { ++changes; });
    model.revokeAIAllowance(AIAllowance {"s", "e1", "i1", "Create", "Staging"});   // no such grant
    EXPECT_EQ(changes, 0);
    model.revokeAIAllowance(dev);
    EXPECT_EQ(model.aiAllowed.get(), (std::vector<AIAllowance> {prod, renamed}));
    EXPECT_EQ(changes, 1);
}
