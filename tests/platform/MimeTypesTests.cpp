/*
 * Checks a catalogue that maps file extensions to MIME types and types back to the extension a
 * file should get. Two tests ask the system's catalogue about common types. A third writes a small
 * catalogue folder of its own, so that aliases, weights, case-sensitive globs and damaged or
 * absent definition files can be set up exactly. The last one queries a single catalogue from
 * several threads at once. The system tests and the thread test depend on the MIME database
 * installed on the machine.
 */
#include <platform/MimeTypes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

using namespace KelvorPlatform;
namespace fs = std::filesystem;

namespace {

// A small catalogue written by the test, for the cases the system's may not hold.
class MimeFolder {
public:
    // The random number in the name keeps overlapping runs from writing into one another's folder.
    MimeFolder()
        : m_root(fs::temp_directory_path() / ("kt-mime-" + std::to_string(std::random_device {}())))
    {
        fs::create_directories(m_root);
    }
    // Declare the folder before any catalogue that reads it: locals are destroyed in reverse
    // order, so the files then outlast their reader.
    ~MimeFolder() { fs::remove_all(m_root); }
    void write(const std::string& relative, const std::string& text) const
    {
        // An output stream does not create folders, so "text/x-readme.xml" needs its "text" folder
        // made first. Without it the write would fail silently.
        fs::create_directories((m_root / relative).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a catalogue is built from it.
        std::ofstream(m_root / relative) << text;
    }
    const fs::path& root() const { return m_root; }

private:
    fs::path m_root;
};

// Wraps the given glob elements in a complete definition for one type. They go in unescaped and in
// the order given, and that order is what the preferred extension is chosen by.
std::string typeFile(const std::string& type, const std::string& globs)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "<mime-type type=\"" + type + "\">\n<comment>x</comment>\n" + globs + "</mime-type>\n</mime-info>\n";
}

} // namespace

TEST(MimeTypes, SystemCatalogueTypesOfExtensions)
{
    const auto& catalogue = MimeTypes::system();
    struct Row { const char* extension; std::optional<std::string> type; const char* why; };
    const Row rows[] = {
        {"json", "application/json", "common type"},
        {"PDF", "application/pdf", "extensions ignore case"},
        {"png", "image/png", "image"},
        {"html", "text/html", "weighted glob"},
        {"nosuchextension", std::nullopt, "unknown"},
        {"", std::nullopt, "no extension"},
    };
    for (const auto& [extension, type, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(catalogue.typeForExtension(extension), type);
    }
}

TEST(MimeTypes, PreferredExtensionIsTheFirstGlobOfTheTypesOwnFile)
{
    const auto& catalogue = MimeTypes::system();
    struct Row { const char* type; std::optional<std::string> extension; const char* why; };
    const Row rows[] = {
        {"application/json", "json", "plain type"},
        {"application/xml", "xml", "globs2 lists rng first; the type's own file lists xml first"},
        {"text/plain", "txt", "text"},
        {"application/pdf", "pdf", "pdf"},
        {"image/jpeg", "jpg", "first of jpg, jpeg, jpe"},
        {"text/html", "html", "weighted globs"},
        {"APPLICATION/JSON", "json", "type names ignore case"},
        {"text/xml", "xml", "an alias leads to its canonical type"},
        {"application/octet-stream", std::nullopt, "names no particular kind of file"},
        {"application/x-kelvor-nosuchtype", std::nullopt, "unknown type"},
        {"", std::nullopt, "empty"},
        {"application/../../../etc/passwd", std::nullopt, "a path in a server's type reaches no file"},
        {"../mime/application/json", std::nullopt, "nor does a relative path"},
        {"application/json/..", std::nullopt, "nor a type with a further part"},
    };
    for (const auto& [type, extension, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(catalogue.preferredExtension(type), extension);
    }
    // Both steps are needed here: the name is matched without regard to case, then the alias
    // text/xml is followed to its canonical type.
    EXPECT_EQ(catalogue.canonicalType("Text/XML"), "application/xml");
}

TEST(MimeTypes, OwnCatalogueFolder)
{
    MimeFolder folder;
    folder.write("types", "application/x-first\napplication/x-nofile\napplication/x-broken\ntext/x-readme\n"
                          "application/x-noglob\n");
    // Each alias line holds the alias first and the canonical type second, so x-old leads to
    // x-first.
    folder.write("aliases", "application/x-old application/x-first\n");
    // Each line reads weight:type:pattern, with an optional flag; "cs" marks a case-sensitive
    // pattern. Both *.zza lines carry weight 50, and the type listed first is the one expected for
    // that extension.
    folder.write("globs2", "# comment\n"
                           "80:application/x-first:*.zzb\n"
                           "50:application/x-first:*.zza\n"
                           "50:application/x-broken:*.zza\n"   // lower weight: loses the extension
                           "50:text/x-readme:README*\n"
                           "50:text/x-readme:*.Rd:cs\n"
                           "50:application/x-first:*.rd\n");
    // The file's order decides, not globs2's weights; globs that are no plain extension are skipped.
    folder.write("application/x-first.xml", typeFile("application/x-first",
                                                     "<glob pattern=\"*.zza\"/>\n<glob pattern=\"*.zzb\" weight=\"80\"/>\n"));
    // README* has no extension and *.* has a wildcard for one, so both are passed over and "Rd" is
    // the first usable glob. Its capital letter must survive into the answer.
    folder.write("text/x-readme.xml", typeFile("text/x-readme",
                                               "<glob pattern=\"README*\"/>\n<glob pattern=\"*.*\"/>\n"
                                               "<glob pattern=\"*.Rd\" case-sensitive=\"true\"/>\n"));
    // The text breaks off inside an attribute, so the XML cannot be parsed. The lookup must then
    // yield no extension rather than throw.
    folder.write("application/x-broken.xml", "<mime-info><mime-type type=\"application/x-broken\"><glob pattern=");
    folder.write("application/x-noglob.xml", typeFile("application/x-noglob", "<sub-class-of type=\"text/plain\"/>\n"));
    // A file for a type the catalogue does not list is never read.
    folder.write("application/x-unlisted.xml", typeFile("application/x-unlisted", "<glob pattern=\"*.unl\"/>\n"));

    const MimeTypes catalogue(folder.root());
    struct Row { const char* type; std::optional<std::string> extension; const char* why; };
    const Row rows[] = {
        {"application/x-first", "zza", "first glob of the file"},
        {"application/x-old", "zza", "alias"},
        {"text/x-readme", "Rd", "first plain extension, as written"},
        {"application/x-nofile", std::nullopt, "listed type without a definition file"},
        {"application/x-broken", std::nullopt, "malformed definition file"},
        {"application/x-noglob", std::nullopt, "definition without globs"},
        {"application/x-unlisted", std::nullopt, "type the catalogue does not list"},
    };
    for (const auto& [type, extension, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(catalogue.preferredExtension(type), extension);
        // The repeated call must give the same answer as the first, including for types with no
        // extension, where a remembered miss has to stay a miss.
        EXPECT_EQ(catalogue.preferredExtension(type), extension) << "from the cache";
    }
    EXPECT_EQ(catalogue.typeForExtension("ZZA"), "application/x-first");
    // "Rd" matches the case-sensitive *.Rd exactly and goes to x-readme. "rd" and "RD" do not, so
    // they fall to x-first through its case-insensitive *.rd.
    EXPECT_EQ(catalogue.typeForExtension("Rd"), "text/x-readme");   // case-sensitive glob
    EXPECT_EQ(catalogue.typeForExtension("rd"), "application/x-first");
    EXPECT_EQ(catalogue.typeForExtension("RD"), "application/x-first");

    // A folder that does not exist gives an empty catalogue: construction succeeds and each lookup
    // answers with nothing.
    const MimeTypes missing(folder.root() / "nowhere");
    EXPECT_EQ(missing.typeForExtension("json"), std::nullopt);
    EXPECT_EQ(missing.preferredExtension("application/json"), std::nullopt);
}

TEST(MimeTypes, SharedAcrossThreads)
{
    // A new object is used instead of the shared system one, so lookups made by the earlier tests
    // cannot have filled its cache already.
    const MimeTypes catalogue("/usr/share/mime");
    std::vector<std::thread> threads;
    std::vector<std::optional<std::string>> results(8);
    // The index is captured by value because the loop moves on while the threads run. Each thread
    // writes only its own slot of a vector that never grows, so the results need no lock; they are
    // read after the joins.
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = catalogue.preferredExtension(i % 2 ? "application/xml" : "text/plain"); });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], i % 2 ? "xml" : "txt");
}
