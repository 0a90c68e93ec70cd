// .proto files copied into the space and attached to a gRPC tab: which files count as
// declaring a service, the file list after imports, and files that are never copied.
#include "../support/SpacesFixtures.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Connection;
namespace fs = std::filesystem;

namespace {

// Members initialise in declaration order: the harness comes first, the model reference binds to
// what its start() returns, and the folder is made in the harness's home. Reordering them would
// use the harness before it exists.
struct Fixture {
    ModelHarness harness;
    AppModel& model = harness.start();
    fs::path chosen = harness.home.folder("chosen");

    // Creates any missing parent folders, so "api/orders.proto" works as a relative path. Binary
    // mode keeps "\r\n" and stray bytes exactly as given. An existing file is replaced, and the
    // temporary stream closes at the end of its statement, so the file is complete when its path
    // is returned.
    fs::path put(const std::string& relative, const std::string& text)
    {
        fs::create_directories((chosen / relative).parent_path());
        std::ofstream(chosen / relative, std::ios::binary) << text;
        return chosen / relative;
    }
    // Relies on a new connection tab becoming the selected one, so the tab returned is the one
    // just opened.
    std::shared_ptr<ConnectionTab> tab()
    {
        model.newConnectionTab(Connection::Kind::grpc);
        return model.selectedTab()->connectionTab();
    }
    // Copies land here, and the names in protoFiles are relative to this folder.
    fs::path protoFolder() const { return fs::path(harness.space.path) / "proto"; }
};

} // namespace

// The word must open a line, after optional white space that includes Unicode spaces such as
// U+00A0, and must be followed by white space and a name. One invalid byte sequence disqualifies
// the whole file: the not UTF-8 row has a good second line and still counts as false.
TEST(AppModelProtoFiles, WhatDeclaresAService)
{
    struct Row {
        const char* text;
        bool declares;
    };
    const Row rows[] {
        {"service Orders {}\n", true},
        {"syntax = \"proto3\";\n\n\t  service Orders {\n}", true},
        {"\u00A0\u2003service Orders {}", true},
        {"service Orders {}\r\n", true},
        {"// service Commented {}\n", false},
        {"service\n", false},
        {"service   \n", false},
        {"services Many {}\n", false},
        {"message service {}\n", false},
        {"\xFF\xFEservice X {}\nservice Y {}\n", false},   // not UTF-8
        {"", false},
    };
    Fixture f;
    // Each row overwrites the same x.proto, so no text carries over from the row before.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(AppModel::declaresService(f.put("x.proto", row.text)), row.declares);
    }
    // A file that can't be read counts as declaring nothing.
    EXPECT_FALSE(AppModel::declaresService(f.chosen / "missing.proto"));
}

TEST(AppModelProtoFiles, ImportedFilesJoinTheListSortedWithoutRepeats)
{
    Fixture f;
    const auto tab = f.tab();
    // b.proto is listed but never written to disk, so the checks below also show that an import
    // keeps entries it did not bring itself.
    tab->editConnection([](Connection& c) { c.protoFiles = {"b.proto"}; });
    const auto a = f.put("a.proto", "service A {}\n");

    f.model.addImportedProtoFiles({a}, false, tab);
    EXPECT_EQ(tab->connection()->protoFiles, (std::vector<std::string> {"a.proto", "b.proto"}));
    // Same name, new content: the second import has to overwrite the copy while the list stays at
    // two entries.
    f.put("a.proto", "service A { rpc X(M) returns (M); }\n");
    f.model.addImportedProtoFiles({a}, false, tab);
    EXPECT_EQ(tab->connection()->protoFiles, (std::vector<std::string> {"a.proto", "b.proto"}));
    std::ifstream copy(f.protoFolder() / "a.proto");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "service A { rpc X(M) returns (M); }\n")
        << "a later import replaces the copy";
    EXPECT_FALSE(tab->definition.get());
    EXPECT_FALSE(tab->definitionProblem.get());
}

// With no service in any picked file, the list falls back to all the copied .proto files, sorted
// although y was passed before x. The extension decides first: notes.txt holds a service line and
// is still neither listed nor copied.
TEST(AppModelProtoFiles, WithoutAServiceEveryCopiedFileIsListed)
{
    Fixture f;
    const auto tab = f.tab();
    const auto x = f.put("x.proto", "message X {}\n");
    const auto y = f.put("y.proto", "message Y {}\n");
    const auto text = f.put("notes.txt", "service Z {}\n");
    f.model.addImportedProtoFiles({y, text, x}, false, tab);
    EXPECT_EQ(tab->connection()->protoFiles, (std::vector<std::string> {"x.proto", "y.proto"}));
    EXPECT_FALSE(fs::exists(f.protoFolder() / "notes.txt"));
}

TEST(AppModelProtoFiles, NothingToImport)
{
    Fixture f;
    const auto tab = f.tab();
    // None of the three qualifies in a folder import: a wrong extension, a name starting with a
    // dot, and an upper-case extension. Two of them declare a service, so only their names can
    // rule them out.
    f.put("readme.md", "no protos here\n");
    f.put(".hidden.proto", "service H {}\n");
    f.put("UPPER.PROTO", "service U {}\n");
    f.model.addImportedProtoFiles({f.chosen}, true, tab);
    EXPECT_EQ(tab->definitionProblem.get(), "No .proto files there.");
    EXPECT_TRUE(tab->connection()->protoFiles.empty());
    EXPECT_TRUE(f.model.console->empty());

    // A path that doesn't exist must give a different message from a folder that was read and held
    // nothing suitable.
    f.model.addImportedProtoFiles({f.chosen / "nowhere"}, true, tab);
    EXPECT_TRUE(tab->definitionProblem.get());
    EXPECT_NE(tab->definitionProblem.get(), "No .proto files there.") << "a folder that cannot be read says why";
}

TEST(AppModelProtoFiles, LinksAreNeverFollowed)
{
    Fixture f;
    const auto tab = f.tab();
    const fs::path outside = f.harness.home.folder("outside");
    std::ofstream(outside / "secret.proto") << "service Secret {}\n";
    // One link to a folder and one to a file, both leading to a .proto that declares a service.
    // Only real.proto may arrive in the space.
    fs::create_directory_symlink(outside, f.chosen / "linked");
    fs::create_symlink(outside / "secret.proto", f.chosen / "alias.proto");
    f.put("real.proto", "service Real {}\n");

    f.model.addImportedProtoFiles({f.chosen}, true, tab);
    EXPECT_EQ(tab->connection()->protoFiles, std::vector<std::string> {"real.proto"});
    EXPECT_FALSE(fs::exists(f.protoFolder() / "linked"));
    EXPECT_FALSE(fs::exists(f.protoFolder() / "alias.proto"));

    // A link inside the proto folder does not lead a copy out of it.
    fs::create_directory_symlink(outside, f.protoFolder() / "api");
    // Its copy would go to proto/api/orders.proto, which through the link is outside/orders.proto.
    // The import must report a problem and write nothing there. The link could be made only
    // because the first import had already created the proto folder.
    f.put("api/orders.proto", "service Orders {}\n");
    f.model.addImportedProtoFiles({f.chosen}, true, tab);
    EXPECT_TRUE(tab->definitionProblem.get());
    EXPECT_FALSE(fs::exists(outside / "orders.proto"));
}

TEST(AppModelProtoFiles, RemovingTheLastFileLeavesNoDefinitionAndLoadsNothing)
{
    Fixture f;
    const auto tab = f.tab();
    // a.proto is listed twice on purpose: one removal has to drop both entries and leave just
    // b.proto.
    tab->editConnection([](Connection& c) { c.protoFiles = {"a.proto", "b.proto", "a.proto"}; });
    f.model.removeProtoFile("a.proto", tab);
    EXPECT_EQ(tab->connection()->protoFiles, std::vector<std::string> {"b.proto"});
    f.model.removeProtoFile("b.proto", tab);
    EXPECT_TRUE(tab->connection()->protoFiles.empty());
    EXPECT_FALSE(tab->definition.get());
    // Lets queued work run first, so a load started by the removal would have had its chance
    // before the flag is read.
    f.harness.executor.runUntilIdle();
    EXPECT_FALSE(tab->isLoadingDefinition.get());
}

TEST(AppModelProtoFiles, TheExampleNeedsAMethod)
{
    Fixture f;
    const auto tab = f.tab();
    // No address: the definition cannot load, so only the missing method is reported.
    tab->editConnection([](Connection& c) { c.service = "peer.Echo"; });
    bool done = false;
    // The task finishes only while the executor runs, and its callback writes to the local done,
    // which must still be alive then.
    KelvorPlatform::spawn(f.harness.executor, f.model.useExampleMessage(tab), [&](KelvorPlatform::Outcome<void>) { done = true; });
    f.harness.executor.runUntilIdle();
    ASSERT_TRUE(done);
    EXPECT_EQ(tab->messageProblem.get(), "Choose a method first.");
    EXPECT_EQ(tab->definitionProblem.get(), "Enter an address to connect to.");

    tab->editConnection([](Connection& c) { c.method = "Say"; });
    // Cleared by hand so the message left from the first run can't be taken for a new one.
    tab->messageProblem.set(std::nullopt);
    done = false;
    KelvorPlatform::spawn(f.harness.executor, f.model.useExampleMessage(tab), [&](KelvorPlatform::Outcome<void>) { done = true; });
    f.harness.executor.runUntilIdle();
    ASSERT_TRUE(done);
    EXPECT_FALSE(tab->messageProblem.get()) << "a chosen method whose definition failed changes nothing";
    // The text still equals that of a freshly made gRPC connection, so no example was filled in.
    EXPECT_EQ(tab->connection()->message.text, Connection(Connection::Kind::grpc).message.text);
}

TEST(AppModelProtoFiles, TheImportAsksTheWindowsPanel)
{
    ModelHarness harness;
    auto panels = std::make_shared<RecordingPanels>();
    // Services can be swapped only before start(). Fixture starts its model while it is being
    // constructed, which is why this test sets up its own harness.
    harness.tweak = [&](AppModel::Services& services) { services.panels = panels; };
    AppModel& model = harness.start();
    model.newConnectionTab(Connection::Kind::grpc);
    const auto tab = model.selectedTab()->connectionTab();
    const fs::path chosen = harness.home.folder("chosen");
    harness.home.write(chosen / "orders.proto", "service Orders {}\n");
    harness.home.write(chosen / "api/users.proto", "service Users {}\n");
    // Running until idle lets the panel's answer and the copying finish before the checks that
    // follow.
    const auto import = [&](bool folder) {
        KelvorPlatform::spawn(harness.executor, model.importProtoFiles(tab, folder));
        harness.executor.runUntilIdle();
    };

    // Files: several at once, .proto files only, no folders.
    panels->openAnswers.push_back({chosen / "orders.proto"});
    import(false);
    ASSERT_EQ(panels->opened.size(), 1u);
    // A copy, because the vector grows with each later panel and a reference into it could dangle.
    const OpenPanelRequest files = panels->opened[0];
    EXPECT_TRUE(files.chooseFiles);
    EXPECT_FALSE(files.chooseFolders);
    EXPECT_TRUE(files.multiple);
    EXPECT_EQ(files.fileExtensions, std::vector<std::string> {"proto"});
    EXPECT_EQ(files.message, "Choose .proto files: they are copied into the space.");
    EXPECT_EQ(tab->connection()->protoFiles, std::vector<std::string> {"orders.proto"});

    // A folder: one, whatever it holds.
    panels->openAnswers.push_back({chosen});
    import(true);
    ASSERT_EQ(panels->opened.size(), 2u);
    const OpenPanelRequest folder = panels->opened[1];
    EXPECT_FALSE(folder.chooseFiles);
    EXPECT_TRUE(folder.chooseFolders);
    EXPECT_FALSE(folder.multiple);
    EXPECT_TRUE(folder.fileExtensions.empty());
    EXPECT_EQ(folder.message, "Choose the folder imports start from: its .proto files are copied into the space.");
    EXPECT_EQ(tab->connection()->protoFiles, (std::vector<std::string> {"api/users.proto", "orders.proto"}));

    // A cancelled panel changes nothing.
    import(false);
    // No answer was queued, so the panel is opened a third time and yields nothing.
    EXPECT_EQ(panels->opened.size(), 3u);
    EXPECT_EQ(tab->connection()->protoFiles, (std::vector<std::string> {"api/users.proto", "orders.proto"}));
}
