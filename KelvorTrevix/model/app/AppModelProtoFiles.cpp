// .proto files of the open space: copying chosen files into its proto folder and attaching
// them to a gRPC connection, taking one off again, and the example message of a method.
#include <KelvorTrevix/model/app/AppModel.h>

#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>
#include <proto/ProtoCodec.h>

#include <algorithm>

namespace fs = std::filesystem;
using KelvorPlatform::tr;
using TrevixKit::Connection;
using TrevixKit::ConsoleLine;

namespace KelvorTrevix {

namespace {

// A .proto file larger than this is no interface definition a user imports.
constexpr std::size_t maxProtoBytes = 16 * 1024 * 1024;

// The size test keeps out a bare ".proto", which is just six characters; "a.proto" with seven
// passes. The ending is compared case by case, so "A.PROTO" doesn't count.
bool isProtoName(std::string_view name) { return name.size() > 6 && name.ends_with(".proto"); }

// Writes the bytes at the relative path below the proto folder, replacing an earlier copy;
// nothing is written through a link.
void writeCopy(const fs::path& folder, const std::string& relative, std::string_view bytes)
{
    // The path is checked before any folder is made, so a relative path that pathInside refuses
    // leaves nothing behind.
    const fs::path destination = KelvorPlatform::pathInside(folder, relative);
    // The relative path may hold folders: "api/v1/a.proto" needs api/v1 before its file can be
    // written.
    fs::create_directories(destination.parent_path());
    KelvorPlatform::pathInside(folder, relative);   // a folder made meanwhile is no link either
    KelvorPlatform::writeFileAtomically(destination, bytes);
}

// The spaces and tabs around a line, no-break and other Unicode spaces included; a carriage
// return stays part of the line.
std::string_view trimmedSpaces(std::string_view line)
{
    // Each of these takes two or three bytes in UTF-8, so they are compared as strings and not as
    // single characters.
    static constexpr std::string_view wide[] {"\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
                                              "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F",
                                              "\u205F", "\u3000"};
    // Gives the bytes to cut from the front: 1 for a space or tab, 2 for U+00A0, 3 for U+2003, and
    // 0 once something else, or nothing, is there, which ends the loop below.
    const auto leading = [&](std::string_view text) -> std::size_t {
        if (text.starts_with(' ') || text.starts_with('\t'))
            return 1;
        for (auto space : wide) {
            if (text.starts_with(space))
                return space.size();
        }
        return 0;
    };
    const auto trailing = [&](std::string_view text) -> std::size_t {
        if (text.ends_with(' ') || text.ends_with('\t'))
            return 1;
        for (auto space : wide) {
            if (text.ends_with(space))
                return space.size();
        }
        return 0;
    };
    while (const auto n = leading(line))
        line.remove_prefix(n);
    while (const auto n = trailing(line))
        line.remove_suffix(n);
    return line;
}

} // namespace

// Gives the copies' paths relative to the proto folder, sorted and each listed once. With `folder`
// set, only the first chosen path is walked; otherwise each chosen path is taken as a file.
// Exceptions go on to addImportedProtoFiles, which shows them in the tab.
std::vector<std::string> AppModel::copyProtoFiles(const std::vector<fs::path>& chosen, bool folder)
{
    const fs::path destination = protoFolder();
    fs::create_directories(destination);
    std::vector<std::string> copied;
    // Regular files only, no link followed, hidden files and folders left out.
    if (folder) {
        if (chosen.empty())
            return copied;
        const KelvorPlatform::FolderTree tree(chosen.front().lexically_normal());
        std::vector<std::string> found;
        // Names are gathered first and read after the walk. An error the walk reports is dropped
        // by the empty second callback, but an exception while a found file is read ends the whole
        // import.
        tree.walk(
            [&](const KelvorPlatform::FolderTree::Entry& entry) {
                // Tested first, so a hidden folder is answered with false before the folder test
                // below can say true.
                if (entry.name.starts_with("."))
                    return false;
                if (entry.type == KelvorPlatform::FolderTree::Entry::Type::file && isProtoName(entry.name))
                    found.push_back(entry.relative);
                return entry.type == KelvorPlatform::FolderTree::Entry::Type::folder;
            },
            [](const std::string&, const KelvorPlatform::FileError&) {});
        for (const auto& relative : found) {
            // The path below the chosen folder is kept, so "api/a.proto" lands in api/ of the
            // proto folder and imports written from that root still find it.
            writeCopy(destination, relative, tree.readFile(relative, maxProtoBytes));
            copied.push_back(relative);
        }
    } else {
        for (const auto& file : chosen) {
            // A file chosen singly lands at the top of the proto folder under its bare name. Of
            // a/x.proto and b/x.proto, the later one replaces the earlier.
            const std::string name = file.filename().string();
            if (!isProtoName(name))
                continue;
            const KelvorPlatform::FolderTree parent(file.parent_path());
            writeCopy(destination, name, parent.readFile(name, maxProtoBytes));
            copied.push_back(name);
        }
    }
    // std::unique drops only neighbours that are equal, so the sort has to come first.
    std::ranges::sort(copied);
    copied.erase(std::unique(copied.begin(), copied.end()), copied.end());
    return copied;
}

// A line test, not a parse: true once a line, its outer spaces cut, begins with "service ". "
// service Greeter {" counts, "message service" doesn't. A file that can't be read or isn't UTF-8
// counts as having none.
bool AppModel::declaresService(const fs::path& file)
{
    std::string text;
    try {
        text = KelvorPlatform::readFile(file, maxProtoBytes);
    } catch (const std::exception&) {
        return false;
    }
    if (!KelvorPlatform::isValidUTF8(text))
        return false;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a final newline, find gives npos and the minimum turns it into the text's size.
        // For "a\nb" the lines end at 1 and 3, then start becomes 4, past the size of 3, and the
        // loop ends.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line(text.data() + start, end - start);
        if (!line.empty() && trimmedSpaces(line).starts_with("service "))
            return true;
        start = end + 1;
    }
    return false;
}

// Copies first and touches the connection only after that worked; a failed or empty copy just sets
// the tab's definitionProblem.
void AppModel::addImportedProtoFiles(const std::vector<fs::path>& chosen, bool folder, const std::shared_ptr<ConnectionTab>& tab)
{
    std::vector<std::string> copied;
    try {
        copied = copyProtoFiles(chosen, folder);
    } catch (const std::exception& error) {
        tab->definitionProblem.set(std::string(error.what()));
        return;
    }
    if (copied.empty()) {
        tab->definitionProblem.set(tr("No .proto files there."));
        return;
    }
    // Only files that declare a service are attached; the others are copied all the same, for the
    // imports. With greeter.proto declaring one and types.proto none, only greeter.proto is
    // listed. If none does, all are attached.
    std::vector<std::string> entries;
    for (const auto& relative : copied) {
        if (declaresService(protoFolder() / relative))
            entries.push_back(relative);
    }
    if (entries.empty())
        entries = copied;
    // Merged with the files attached before, so importing the same file again adds no second
    // entry.
    tab->editConnection([&](Connection& connection) {
        auto& files = connection.protoFiles;
        files.insert(files.end(), entries.begin(), entries.end());
        std::ranges::sort(files);
        files.erase(std::unique(files.begin(), files.end()), files.end());
    });
    // The definition held so far came from the old list of files; it is emptied so nothing uses it
    // before the reload ends.
    tab->definition.set(std::nullopt);
    log(ConsoleLine::Level::info, tr("Copied %1 .proto files into proto/ of the space", {std::to_string(copied.size())}));
    reloadDefinitionLater(tab);
}

// Only detaches the file from the connection; its copy in the proto folder stays.
void AppModel::removeProtoFile(const std::string& relativePath, const std::shared_ptr<ConnectionTab>& tab)
{
    tab->editConnection([&](Connection& connection) { std::erase(connection.protoFiles, relativePath); });
    tab->definition.set(std::nullopt);
    // With no file left there is nothing to reload, and the definition stays empty.
    if (!tab->connection()->protoFiles.empty())
        reloadDefinitionLater(tab);
}

void AppModel::reloadDefinitionLater(const std::shared_ptr<ConnectionTab>& tab)
{
    KelvorPlatform::spawn(executor(), reloadDefinition(m_alive, tab));
}

// The flag comes in as a parameter, which the coroutine keeps in its own frame: the task may first
// run after the model has gone, and then no member may be touched.
KelvorPlatform::Task<void> AppModel::reloadDefinition(std::shared_ptr<bool> alive, std::shared_ptr<ConnectionTab> tab)
{
    if (*alive)
        co_await loadGRPCDefinition(std::move(tab), true);
}

KelvorPlatform::Task<void> AppModel::importProtoFiles(std::shared_ptr<ConnectionTab> tab, bool folder)
{
    const auto alive = m_alive;
    const auto window = m_services.panels;   // the panel may answer after the model is gone
    OpenPanelRequest request;
    request.chooseFolders = folder;
    request.chooseFiles = !folder;
    request.multiple = !folder;
    if (!folder)
        request.fileExtensions = {"proto"};
    request.message = folder ? tr("Choose the folder imports start from: its .proto files are copied into the space.")
                             : tr("Choose .proto files: they are copied into the space.");
    auto chosen = co_await panels().open(std::move(request));
    // The flag is read before any member is used. An empty answer from the panel changes nothing.
    if (*alive && !chosen.empty())
        addImportedProtoFiles(chosen, folder, tab);
}

// Replaces the connection's message text with a template built from the input type of the selected
// method.
KelvorPlatform::Task<void> AppModel::useExampleMessage(std::shared_ptr<ConnectionTab> tab)
{
    const auto alive = m_alive;
    const bool loaded = co_await loadGRPCDefinition(tab, false);
    if (!*alive)
        co_return;
    // Read after the wait, so a method chosen while the definition was loading is the one used.
    const auto method = tab->selectedMethod();
    const auto& definition = tab->definition.get();
    if (loaded && definition && definition->schema && method) {
        const std::string text = TrevixProto::ProtoCodec(*definition->schema).templateFor(method->input).prettyText();
        tab->editConnection([&](Connection& connection) { connection.message.text = text; });
        tab->messageProblem.set(std::nullopt);
    } else if (!tab->connection()->grpcMethod()) {
        // Said only when the connection names no method; if it names one but the definition isn't
        // there, the message and its problem stay as they were.
        tab->messageProblem.set(tr("Choose a method first."));
    }
}

} // namespace KelvorTrevix
