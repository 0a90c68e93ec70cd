/*
 * Checks reading a whole collection folder, and what becomes of the parts that can't be read.
 * There are two steps: scanFolder, or the stricter readFolder, gathers file bytes by relative
 * path, then readScan or read turns them into a Collection, a list of broken files and the paths
 * of the items. The second step takes plain maps too, which lets the small tests skip the disk.
 * Item ids come from paths, so the helpers rebuild them from the same string. Later tests build
 * awkward folders in a temporary directory and take very deep ones apart themselves.
 */
#include "V3Support.h"

#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <platform/UUID.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TrevixKit;
namespace fs = std::filesystem;

namespace {

const fs::path shopFixture = fs::path(KT_SOURCE_DIR) / "tests/fixtures/v3/space/postman/collections/Shop";
// Passed to read and hashed into the ids. It is relative to the space, unlike shopFixture, so ids
// don't depend on where the source tree lies.
constexpr std::string_view shopPath = "postman/collections/Shop";

// A private copy of the fixture, removed at the end.
class FixtureCopy {
public:
    // Makes an empty directory; each test fills it through write. The random name keeps runs at
    // the same time apart.
    FixtureCopy() : m_path(fs::temp_directory_path() / ("kt-v3-" + KelvorPlatform::UUID::random().string())) { fs::create_directories(m_path); }
    ~FixtureCopy()
    {
        // This overload reports a failed removal without throwing; an exception leaving a
        // destructor would end the process.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

void write(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> names(const std::vector<Item>& items)
{
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item.name);
    return result;
}

// Looks at one level and returns the first match. The reference points into `items`, so the
// collection has to outlive it. On a miss the test is marked failed, and the static empty item
// gives the caller something valid to refer to.
const Item& namedItem(const std::vector<Item>& items, std::string_view name)
{
    for (const auto& item : items) {
        if (item.name == name)
            return item;
    }
    ADD_FAILURE() << "no item " << name;
    static const Item none;
    return none;
}

// Builds the string a folder id is hashed from: v3:, the collection path, a NUL, the folder path
// and a slash, so "Orders" goes in as "Orders/". The NUL is added as a string of its own because
// one inside a C literal would cut the text off there.
std::string folderID(std::string_view folder)
{
    return SpaceLayout::stableID("v3:" + std::string(shopPath) + std::string(1, '\0') + std::string(folder) + "/");
}

// No slash at the end here, which keeps a request apart from a folder of the same path.
std::string requestID(std::string_view path)
{
    return SpaceLayout::stableID("v3:" + std::string(shopPath) + std::string(1, '\0') + std::string(path));
}

} // namespace

TEST(V3FolderReading, ReadsTheFixtureCollection)
{
    const auto files = CollectionV3::readFolder(shopFixture);
    EXPECT_TRUE(CollectionV3::isCollectionFolder(files));
    EXPECT_FALSE(files.contains("notes.txt"));
    EXPECT_FALSE(files.contains(".resources/Ping.resources/examples/ok.request.yaml"));   // examples are not read
    EXPECT_TRUE(files.contains(".hidden/Hidden.request.yaml"));                           // read, but never an item

    const auto read = CollectionV3::read(files, shopPath);
    const Collection& shop = read.collection;
    EXPECT_EQ(shop.id, SpaceLayout::stableID("file:postman/collections/Shop"));
    EXPECT_EQ(shop.name, "Shop API");
    EXPECT_EQ(shop.description, "Folded description on two lines.\n");
    ASSERT_TRUE(shop.auth);
    EXPECT_EQ(shop.auth->type, "apikey");
    ASSERT_EQ(shop.events.size(), 2u);
    EXPECT_EQ(shop.events[0].listen.rawValue, "prerequest");
    EXPECT_EQ(shop.events[1].listen.rawValue, "test");
    ASSERT_EQ(shop.variables.size(), 3u);
    EXPECT_EQ(shop.variables[1].type, "secret");
    EXPECT_EQ(shop.variables[2].key, "plainName");

    // Order first, then names as a file browser shows them.
    EXPECT_EQ(names(shop.items), std::vector<std::string>({"First", "Orders", "Broken folder", "Broker", "Chat", "Greeter", "Item 2",
                                                            "Item 10", "Live", "Nothing here yet", "Order stream", "Query"}));

    const Item& orders = namedItem(shop.items, "Orders");
    // children is set even for a folder without content, as "Nothing here yet" shows below, so its
    // presence is tested before it is followed.
    ASSERT_TRUE(orders.children);
    EXPECT_EQ(orders.id, folderID("Orders"));
    EXPECT_EQ(orders.description, "Everything about orders");
    EXPECT_EQ(orders.auth->type, "noauth");
    EXPECT_EQ(names(*orders.children), std::vector<std::string>({"List orders", "Archive"}));
    const Item& list = namedItem(*orders.children, "List orders");
    EXPECT_EQ(list.id, requestID("Orders/List.request.yaml"));
    EXPECT_EQ(list.request->url.raw, "{{base}}/orders?page=1");
    EXPECT_EQ(list.request->url.query.size(), 2u);
    EXPECT_EQ(list.behavior.values.at("followRedirects"), JSONValue(false));
    const Item& archive = namedItem(*orders.children, "Archive");
    EXPECT_EQ(names(*archive.children), std::vector<std::string>({"Old"}));

    EXPECT_EQ(namedItem(shop.items, "First").request->body.raw, "{\"item\": \"book\"}");
    EXPECT_TRUE(namedItem(shop.items, "Nothing here yet").children->empty());
    // A definition that can't be read doesn't cost the folder its content: it goes by its
    // directory name, and Inside is still listed.
    EXPECT_TRUE(namedItem(shop.items, "Broken folder").children);
    EXPECT_EQ(names(*namedItem(shop.items, "Broken folder").children), std::vector<std::string>({"Inside"}));

    const Connection& live = *namedItem(shop.items, "Live").connection;
    EXPECT_EQ(live.description, "Live feed");
    ASSERT_EQ(live.messages.size(), 2u);   // the broken message file is left out silently
    EXPECT_EQ(live.messages[0].name, "Subscribe");
    EXPECT_EQ(live.messages[0].text, "{\"op\": \"subscribe\"}\n");
    EXPECT_EQ(live.messages[1].name, "Ping frame");
    EXPECT_EQ(live.messages[1].format, ConnectionMessage::Format::binary);
    EXPECT_EQ(live.settings.at("reconnectTries"), JSONValue(3));

    const Connection& chat = *namedItem(shop.items, "Chat").connection;
    ASSERT_EQ(chat.messages.size(), 1u);
    EXPECT_EQ(chat.messages[0].event, std::optional<std::string>("greet"));
    EXPECT_EQ(chat.events.size(), 2u);

    const Connection& broker = *namedItem(shop.items, "Broker").connection;
    ASSERT_EQ(broker.messages.size(), 1u);
    EXPECT_EQ(broker.messages[0].topic, std::optional<std::string>("orders/new"));
    EXPECT_TRUE(broker.messages[0].retain);
    EXPECT_EQ(broker.will.topic, "clients/gone");

    const Connection& greeter = *namedItem(shop.items, "Greeter").connection;
    EXPECT_EQ(greeter.url.raw, "grpc://localhost:50051");
    EXPECT_EQ(greeter.service, "shop.Greeter");

    EXPECT_EQ(namedItem(shop.items, "Query").request->body.graphQLQuery, "{ orders { id } }\n");
    const Item& stream = namedItem(shop.items, "Order stream");
    // An item marked unavailable stays in the tree under its usual id with its kind noted, instead
    // of being counted among the broken files.
    ASSERT_TRUE(stream.unavailable);
    EXPECT_EQ(stream.unavailable->kind, "Kafka");
    EXPECT_EQ(stream.id, requestID("Stream.request.yaml"));

    // Broken files: reported with their kind, and left out of the tree (requests) or kept
    // under their folder name (folders).
    ASSERT_EQ(read.broken.size(), 3u);
    // Keyed by path so the checks don't hang on the order of the reports. at() throws on a path
    // that wasn't reported, which fails the test.
    std::map<std::string, BrokenFile> broken;
    for (const auto& file : read.broken)
        broken[file.path] = file;
    const auto& conflict = broken.at("postman/collections/Shop/Broken.request.yaml");
    EXPECT_EQ(conflict.name, "Broken");
    EXPECT_EQ(conflict.kind, BrokenFile::Kind::request);
    EXPECT_TRUE(conflict.hasConflictMarkers);
    EXPECT_EQ(conflict.collectionID, shop.id);
    EXPECT_EQ(conflict.parentID, shop.id);
    EXPECT_EQ(conflict.message(), "Has conflict markers from git. Fix it in a text editor.");
    const auto& notMapping = broken.at("postman/collections/Shop/List.request.yaml");
    EXPECT_FALSE(notMapping.hasConflictMarkers);
    EXPECT_EQ(notMapping.message(), "Isn\u2019t a valid KelvorTrevix file.");
    const auto& folder = broken.at("postman/collections/Shop/Broken folder/.resources/definition.yaml");
    EXPECT_EQ(folder.kind, BrokenFile::Kind::folder);
    EXPECT_EQ(folder.name, "definition.yaml");
    EXPECT_EQ(folder.collectionID, shop.id);
    // A folder's broken definition names its collection but no parent, unlike the broken request
    // above, whose parent is the collection.
    EXPECT_EQ(folder.parentID, std::nullopt);

    // Paths of every item, none for the collection.
    EXPECT_EQ(read.paths.at(orders.id), "Orders");
    EXPECT_EQ(read.paths.at(list.id), "Orders/List.request.yaml");
    EXPECT_FALSE(read.paths.contains(shop.id));
}

TEST(V3FolderReading, IDsAreStableAndFollowPaths)
{
    const auto files = CollectionV3::readFolder(shopFixture);
    const auto first = CollectionV3::read(files, shopPath);
    const auto second = CollectionV3::read(files, shopPath);
    EXPECT_EQ(Item::ids(first.collection.items), Item::ids(second.collection.items));

    CollectionV3::FolderFiles moved = files;
    // Moves the file within the copied map, so `files` stays as read. The bytes are the same and
    // the path is not, so the old id has to vanish and one made from the new path has to appear.
    moved["Orders/First.request.yaml"] = moved.at("First.request.yaml");
    moved.erase("First.request.yaml");
    const auto after = CollectionV3::read(moved, shopPath);
    const Item* before = Item::find(requestID("First.request.yaml"), first.collection.items);
    ASSERT_TRUE(before);
    EXPECT_FALSE(Item::find(requestID("First.request.yaml"), after.collection.items));
    EXPECT_TRUE(Item::find(requestID("Orders/First.request.yaml"), after.collection.items));

    // Another collection path gives other ids for the same files.
    EXPECT_NE(CollectionV3::read(files, "postman/collections/Other").collection.items[0].id, first.collection.items[0].id);
}

TEST(V3FolderReading, SmallFolders)
{
    // No definition: named after the folder, no broken file.
    auto bare = CollectionV3::read({{"A.request.yaml", "url: x\n"}}, "postman/collections/Bare");
    EXPECT_EQ(bare.collection.name, "Bare");
    EXPECT_TRUE(bare.broken.empty());

    // A definition that is a list: one broken collection file, still named after its folder.
    auto listed = CollectionV3::read({{".resources/definition.yaml", "- a\n"}}, "Bare");
    EXPECT_EQ(listed.collection.name, "Bare");
    ASSERT_EQ(listed.broken.size(), 1u);
    EXPECT_EQ(listed.broken[0].kind, BrokenFile::Kind::collection);
    EXPECT_EQ(listed.broken[0].name, "definition.yaml");
    EXPECT_EQ(listed.broken[0].path, "Bare/.resources/definition.yaml");
    EXPECT_EQ(listed.broken[0].collectionID, std::nullopt);

    // An empty definition holds no document: broken as well.
    EXPECT_EQ(CollectionV3::read({{".resources/definition.yaml", ""}}, "").broken.size(), 1u);

    // An order of 2 on a folder puts it between a request of order 1 and one without.
    auto ordered = CollectionV3::read({{"Orders/.resources/definition.yaml", "order: 2\n"},
                                       {"B.request.yaml", "order: 1\n"},
                                       {"A.request.yaml", "url: x\n"},
                                       {"c.request.yaml", "order: '  1.5 '\n"}},
                                      "");
    // Orders are compared as numbers, and a quoted one is trimmed and used: B has 1, c has 1.5,
    // Orders has 2, and A, having none, comes last. By name alone A would be first.
    EXPECT_EQ(names(ordered.collection.items), std::vector<std::string>({"B", "c", "Orders", "A"}));

    // alpha before Beta; a request inside a resources folder is never an item.
    auto sorted = CollectionV3::read({{"Beta.request.yaml", ""}, {"alpha.request.yaml", "{}"}, {"x/.resources/y.request.yaml", "{}"}}, "");
    // Beta is missing because an empty file holds no document. x is listed because a path runs
    // through it, though its one file gives no item.
    EXPECT_EQ(names(sorted.collection.items), std::vector<std::string>({"alpha", "x"}));
    EXPECT_EQ(sorted.broken.size(), 1u);   // the empty request file
    EXPECT_TRUE(sorted.collection.items[1].children->empty());

    EXPECT_FALSE(CollectionV3::isCollectionFolder({{".resources/x.request.yaml", ""}, {"README.md", ""}}));
    EXPECT_TRUE(CollectionV3::isCollectionFolder({{"a/b.request.yaml", ""}}));
}

TEST(V3FolderReading, LinksAndLeftoversAreReportedNotRead)
{
    FixtureCopy temp;
    const fs::path outside = temp.path() / "outside";
    const fs::path shop = temp.path() / "Shop";
    // The word leak marks content from outside the collection, so one search over the scanned
    // bytes finds a link that was followed.
    write(outside / "Secret.request.yaml", "name: Secret\nurl: https://leak\n");
    write(shop / "Kept.request.yaml", "url: https://kept\n");
    write(shop / ".git" / "Git.request.yaml", "url: x\n");
    write(shop / ".resources" / "P.resources" / "examples" / "E.request.yaml", "url: x\n");
    fs::create_symlink(outside / "Secret.request.yaml", shop / "Linked.request.yaml");
    fs::create_directory_symlink(outside, shop / "LinkedFolder");
    fs::create_symlink(outside / "Secret.request.yaml", shop / "README");   // not a collection file: ignored
    const std::string leftover = ".kelvortrevix-" + KelvorPlatform::UUID::random().string();
    write(shop / leftover, "url: half-way\n");
    // Here the leftover name has an extra x and belongs to a folder. It is reported as one entry,
    // and the request inside isn't read.
    write(shop / "Sub" / (leftover + "x") / "A.request.yaml", "url: half-way\n");

    const auto scan = CollectionV3::scanFolder(shop);
    for (const auto& [path, bytes] : scan.files)
        EXPECT_EQ(bytes.find("leak"), std::string::npos) << path;
    EXPECT_EQ(scan.files.size(), 1u);
    EXPECT_TRUE(scan.files.contains("Kept.request.yaml"));

    const auto read = CollectionV3::readScan(scan, "Shop");
    EXPECT_EQ(names(read.collection.items), std::vector<std::string>({"Kept"}));
    std::map<std::string, BrokenFile> broken;
    for (const auto& file : read.broken)
        broken[file.path] = file;
    // Two links and two leftovers. .git, the examples folder and the README link are passed over
    // without a report.
    ASSERT_EQ(broken.size(), 4u);
    EXPECT_EQ(broken.at("Shop/Linked.request.yaml").name, "Linked");
    EXPECT_EQ(broken.at("Shop/Linked.request.yaml").kind, BrokenFile::Kind::request);
    EXPECT_EQ(broken.at("Shop/LinkedFolder").kind, BrokenFile::Kind::folder);
    EXPECT_NE(broken.at("Shop/LinkedFolder").message().find("symbolic link"), std::string::npos);
    const auto& staged = broken.at("Shop/" + leftover);
    EXPECT_NE(staged.message().find("save that stopped half-way"), std::string::npos);
    // The parent is the id of the folder that holds the entry: the collection itself for one at
    // the top, and the id of Sub, hashed with its trailing slash, for the one below.
    EXPECT_EQ(staged.parentID, read.collection.id);
    const auto& stagedFolder = broken.at("Shop/Sub/" + leftover + "x");
    EXPECT_EQ(stagedFolder.kind, BrokenFile::Kind::folder);
    EXPECT_EQ(stagedFolder.parentID, SpaceLayout::stableID("v3:Shop" + std::string(1, '\0') + "Sub/"));

    EXPECT_TRUE(CollectionV3::readFolder(temp.path() / "missing").empty());
}

namespace {

// Lowers the soft limit of open descriptors for one scope.
class DescriptorLimit {
public:
    // `extra` is added to the descriptors open now, so the limit fits whatever the test process
    // already holds: with 10 listed and an extra of 24 the soft limit becomes 34. The count
    // includes the descriptor the listing itself uses. It comes from /proc, so this needs Linux.
    explicit DescriptorLimit(rlim_t extra)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlim_t open = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++open;
        }
        // Copies both limits and lowers just rlim_cur. The hard limit stays, and that is what lets
        // an ordinary process raise the soft one again in the destructor.
        rlimit lowered = m_saved;
        lowered.rlim_cur = open + extra;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved {};
};

// `depth` nested folders named `name` below `top`, made one level at a time so the whole
// path may pass what one system call takes, with a request file at the bottom when named.
void makeChain(const fs::path& top, const std::string& name, int depth, const std::string& bottomFile = {})
{
    // Works relative to the open parent, so each call gets one short name however deep the chain
    // is. A failed ASSERT leaves this function, not the test that called it.
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        // The child is opened before the parent is closed, so the loop holds at most two
        // descriptors at a time.
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    if (!bottomFile.empty()) {
        const int file = ::openat(fd, bottomFile.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        // The :: is needed because the write helper above hides the system call. 12 is the length
        // of the text with its newline.
        ASSERT_EQ(::write(file, "url: bottom\n", 12), 12);
        ::close(file);
    }
    ::close(fd);
}

// Removes a chain made by makeChain one level at a time (paths past PATH_MAX can't be removed whole).
void removeChain(const fs::path& top, const std::string& name)
{
    const fs::path chain = top / name;
    const fs::path parked = top / (name + ".parked");
    // Each pass takes one level off the top: the second level is set aside, the first is deleted,
    // and the second takes its place. Three levels become two, then one, and the last is removed
    // after the loop. The paths passed here stay within two names below `top`, whatever the depth.
    while (fs::exists(chain / name)) {
        fs::rename(chain / name, parked);
        fs::remove_all(chain);
        fs::rename(parked, chain);
    }
    fs::remove_all(chain);
}

} // namespace

TEST(V3FolderReading, DeepFoldersTakeNoDescriptorPerLevel)
{
    FixtureCopy temp;
    const fs::path shop = temp.path() / "Shop";
    for (int i = 0; i < 40; ++i)
        write(shop / ("R" + std::to_string(i) + ".request.yaml"), "url: https://x\n");
    makeChain(shop, "d", 300, "Bottom.request.yaml");
    CollectionV3::FolderScan scan;
    {
        // 24 spare descriptors against 300 levels: a scan holding one per level would run out
        // before the bottom. The inner scope restores the limit before the checks.
        const DescriptorLimit limit(24);
        scan = CollectionV3::scanFolder(shop);
    }
    EXPECT_EQ(scan.files.size(), 41u);
    EXPECT_TRUE(scan.unreadable.empty());
    std::string bottom;
    for (int i = 0; i < 300; ++i)
        bottom += "d/";
    EXPECT_TRUE(scan.files.contains(bottom + "Bottom.request.yaml"));
    removeChain(shop, "d");
}

// The chain has 25 names of 200 characters, each with a slash: 5025 in all, beyond the 4096 of
// PATH_MAX on Linux, so a call given the whole path fails. With the huge file and the pipe that
// makes three reasons not to read something, and each has to appear in the broken list.
TEST(V3FolderReading, WhatCantBeReadIsShownNeverDropped)
{
    FixtureCopy temp;
    const fs::path shop = temp.path() / "Shop";
    write(shop / "Kept.request.yaml", "url: https://kept\n");
    // Past what one path may hold: the folder that can't be opened is reported.
    makeChain(shop, std::string(200, 'x'), 25, "Deep.request.yaml");
    // Past the size of one file, and no regular file.
    write(shop / "Huge.request.yaml", "url: x\n");
    // One byte past the default limit, reached by resizing instead of writing that much text.
    fs::resize_file(shop / "Huge.request.yaml", CollectionV3::FolderLimits().fileBytes + 1);
    fs::create_directories(shop / "Sub");
    // Opening a FIFO for reading normally waits for a writer. There is none, so a scan that did
    // this would hang rather than fail.
    ASSERT_EQ(::mkfifo((shop / "Sub" / "Pipe.request.yaml").c_str(), 0644), 0);

    const auto scan = CollectionV3::scanFolder(shop);
    EXPECT_EQ(scan.files.size(), 1u);
    const auto read = CollectionV3::readScan(scan, "Shop");
    std::map<std::string, BrokenFile> broken;
    for (const auto& file : read.broken)
        broken[file.path] = file;
    ASSERT_EQ(broken.size(), 3u);
    const auto& huge = broken.at("Shop/Huge.request.yaml");
    EXPECT_EQ(huge.kind, BrokenFile::Kind::request);
    EXPECT_EQ(huge.name, "Huge");
    EXPECT_NE(huge.message().find("is too large (the limit is 64 MB)"), std::string::npos) << huge.message();
    const auto& pipe = broken.at("Shop/Sub/Pipe.request.yaml");
    EXPECT_NE(pipe.message().find("is not a regular file"), std::string::npos) << pipe.message();
    EXPECT_EQ(pipe.parentID, SpaceLayout::stableID("v3:Shop" + std::string(1, '\0') + "Sub/"));
    // The full path is long and depends on the temporary directory, so this entry is found by its
    // kind; the other two are requests.
    const auto deep = std::find_if(read.broken.begin(), read.broken.end(), [](const BrokenFile& file) { return file.kind == BrokenFile::Kind::folder; });
    ASSERT_NE(deep, read.broken.end());
    EXPECT_NE(deep->message().find("File name too long"), std::string::npos) << deep->message();

    // The plain read fails instead of giving fewer files.
    try {
        CollectionV3::readFolder(shop);
        ADD_FAILURE() << "read a folder with unreadable files";
    } catch (const KelvorPlatform::FileError& error) {
        EXPECT_FALSE(error.description().empty());
    }
    // Has to run before `temp` ends, because that destructor ignores errors and would leave the
    // remains behind unnoticed.
    removeChain(shop, std::string(200, 'x'));
}

TEST(V3FolderReading, OneReadTakesInABoundedAmount)
{
    FixtureCopy temp;
    const fs::path shop = temp.path() / "Shop";
    // Each file under the size of one file, together past the bound of one read.
    const CollectionV3::FolderLimits limits {100, 250};
    // Each text is 6 + 93 + 1 = 100 bytes, just what one file may have. Three make 300, over the
    // 250 for the folder; after one is removed, 200 fit.
    for (int i = 0; i < 3; ++i)
        write(shop / ("R" + std::to_string(i) + ".request.yaml"), "url: x" + std::string(93, ' ') + "\n");
    try {
        CollectionV3::scanFolder(shop, limits);
        ADD_FAILURE() << "read past the bound";
    } catch (const CollectionV3::FolderTooLarge& error) {
        EXPECT_EQ(error.description(), "The collection folder \u201c" + shop.string()
                                           + "\u201d is too large to read: its collection files add up to more than 250 bytes.");
    }
    EXPECT_THROW(CollectionV3::readFolder(shop, limits), CollectionV3::FolderTooLarge);
    // One file fewer fits; the usual bound is far larger.
    fs::remove(shop / "R0.request.yaml");
    EXPECT_EQ(CollectionV3::readFolder(shop, limits).size(), 2u);
    EXPECT_EQ(CollectionV3::FolderTooLarge(shop, CollectionV3::FolderLimits().folderBytes).description(),
              "The collection folder \u201c" + shop.string() + "\u201d is too large to read: its collection files add up to more than 256 MB.");
}

TEST(V3FolderReading, CollectionNameOnDisk)
{
    FixtureCopy temp;
    EXPECT_EQ(CollectionV3::collectionName(shopFixture), "Shop API");
    EXPECT_EQ(CollectionV3::collectionName(temp.path() / "Nowhere"), "Nowhere");
    write(temp.path() / "Named" / ".resources" / "definition.yaml", "description: no name\n");
    EXPECT_EQ(CollectionV3::collectionName(temp.path() / "Named"), "Named");
    write(temp.path() / "Bad" / ".resources" / "definition.yaml", "name: [\n");
    // The trailing slash makes filename() of this path empty, so the name has to come from the
    // part before it. The unclosed list makes the definition unreadable, and that must lead to the
    // folder name, not to an exception.
    EXPECT_EQ(CollectionV3::collectionName(temp.path() / "Bad/"), "Bad");
    write(temp.path() / "outside" / "definition.yaml", "name: Elsewhere\n");
    fs::create_directories(temp.path() / "Linked" / ".resources");
    // If this link were followed, the name would be Elsewhere.
    fs::create_symlink(temp.path() / "outside" / "definition.yaml", temp.path() / "Linked" / ".resources" / "definition.yaml");
    EXPECT_EQ(CollectionV3::collectionName(temp.path() / "Linked"), "Linked");
}

TEST(V3FolderReading, DisplayNames)
{
    struct Row { std::string_view path; std::string display; std::string file; };
    // Outside the environment and globals files displayName keeps the whole file name, while
    // fileDisplayName still drops a .yaml or .json ending, even in capitals; .txt stays. Postman
    // with a capital P isn't taken for the globals folder, so there just the ending goes.
    const Row rows[] = {
        {"postman/environments/Staging.environment.yaml", "Staging", "Staging"},
        {"postman/globals/workspace.globals.yaml", "Globals", "Globals"},
        {"space/postman/globals/workspace.globals.yaml", "Globals", "Globals"},
        {"Postman/globals/workspace.globals.yaml", "workspace.globals.yaml", "workspace.globals"},
        {"api/Get.request.yaml", "Get.request.yaml", "Get.request"},
        {"notes.txt", "notes.txt", "notes.txt"},
        {"data.JSON", "data.JSON", "data"},
    };
    for (const auto& [path, display, file] : rows) {
        SCOPED_TRACE(std::string(path));
        EXPECT_EQ(CollectionV3::displayName(path), display);
        EXPECT_EQ(CollectionV3::fileDisplayName(path), file);
    }
}
