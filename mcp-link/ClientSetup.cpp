/*
 * Builds the texts that register the program with an AI app, and works out edited versions of two
 * settings files, one JSON and one TOML. The state, adding and removing methods take a file's
 * content and return a result without touching the disk; writeAtomically does the writing. The
 * JSON side parses the file into a tree, changes one member and writes the tree out again. The
 * TOML side cuts and appends whole lines, so other tables keep their layout, and has a changed
 * text parsed before returning it. An edit that can't be done throws SetupError and hands back
 * nothing.
 */
#include <mcp-link/ClientSetup.h>

#include <json/JSONReader.h>
#include <json/JSONWriter.h>
#include <platform/Files.h>

#include <toml++/toml.h>

#include <climits>
#include <cstdlib>

namespace TrevixMCP {

using KelvorJSON::JSONObject;
using KelvorJSON::JSONValue;

namespace {

// These names only go into SetupError; the caller decides which file is read and written.
constexpr std::string_view claudeFile = "claude_desktop_config.json";
constexpr std::string_view codexFile = "config.toml";

// Backslashes doubled, then quotation marks escaped: the same for JSON and TOML here.
std::string escaped(std::string_view value)
{
    // With the passes swapped, a"b would become a\"b and then a\\"b, where the quotation mark ends
    // the string early.
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    std::string result;
    for (char c : out) {
        if (c == '"')
            result += "\\\"";
        else
            result += c;
    }
    return result;
}

// An empty file counts as blank too. JSON has no document in such a file, so it is treated like a
// missing one rather than an unreadable one.
bool isBlank(const ClientSetup::Bytes& bytes)
{
    for (auto byte : bytes)
        if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r')
            return false;
    return true;
}

// The root object of a Claude Desktop file; a missing or blank file is an empty object.
JSONValue claudeRoot(const std::optional<ClientSetup::Bytes>& file)
{
    if (!file || isBlank(*file))
        return JSONObject {};
    try {
        JSONValue root = KelvorJSON::JSONReader::read(*file);
        if (root.isObject())
            return root;
    } catch (const KelvorJSON::JSONReadError&) {
    }
    // Reached after a read error and also for valid JSON of another kind, such as [1, 2]: there is
    // no object to put the entry into, and starting afresh would discard the user's data.
    throw ClientSetup::SetupError::unreadable(std::string(claudeFile));
}

ClientSetup::Bytes written(const JSONValue& root)
{
    const std::string text = KelvorJSON::JSONWriter::spaceFileData(root);
    return ClientSetup::Bytes(text.begin(), text.end());
}

// Lines split at every line feed; joining them gives the text back.
std::vector<std::string> lines(const std::string& text)
{
    // A final line feed yields an empty last element: "a\nb\n" gives "a", "b" and "".
    // removingFromCodex needs this exact round trip, as it compares the texts to see whether
    // anything was cut.
    std::vector<std::string> list;
    std::size_t start = 0;
    for (;;) {
        const auto feed = text.find('\n', start);
        if (feed == std::string::npos) {
            list.push_back(text.substr(start));
            return list;
        }
        list.push_back(text.substr(start, feed - start));
        start = feed + 1;
    }
}

std::string joined(const std::vector<std::string>& list)
{
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i)
        text += (i ? "\n" : "") + list[i];
    return text;
}

// Trims tabs and Unicode space separators, and a carriage return that ends a CRLF line.
std::string_view trimmed(std::string_view line)
{
    // Gives the byte length of the space found, or 0, which ends the loop below. In UTF-8, U+00A0
    // takes two bytes and the other wide spaces three.
    auto spaceAtStart = [](std::string_view text) -> std::size_t {
        if (text.empty())
            return 0;
        const auto c = static_cast<unsigned char>(text[0]);
        if (c == ' ' || c == '\t')
            return 1;
        if (text.starts_with("\u00A0"))
            return 2;
        if (text.starts_with("\u1680") || text.starts_with("\u202F") || text.starts_with("\u205F") || text.starts_with("\u3000"))
            return 3;
        if (c == 0xE2 && text.size() >= 3 && static_cast<unsigned char>(text[1]) == 0x80 && static_cast<unsigned char>(text[2]) >= 0x80 &&
            static_cast<unsigned char>(text[2]) <= 0x8A)
            return 3;   // U+2000 to U+200A
        return 0;
    };
    auto spaceAtEnd = [](std::string_view text) -> std::size_t {
        if (text.empty())
            return 0;
        const auto c = static_cast<unsigned char>(text.back());
        if (c == ' ' || c == '\t')
            return 1;
        for (std::string_view wide : {"\u00A0", "\u1680", "\u202F", "\u205F", "\u3000", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
                                      "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A"})
            if (text.ends_with(wide))
                return wide.size();
        return 0;
    };
    // Comes before the loops: the carriage return stands behind any trailing spaces and would stop
    // spaceAtEnd at once.
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    while (std::size_t n = spaceAtStart(line))
        line.remove_prefix(n);
    while (std::size_t n = spaceAtEnd(line))
        line.remove_suffix(n);
    return line;
}

bool isEntryHeader(std::string_view line, const std::string& name)
{
    line = trimmed(line);
    // Cuts a trailing comment, so "[mcp_servers.x] # mine" still reads as a header.
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
        line = trimmed(line.substr(0, hash));
    if (line.size() < 2 || line.front() != '[' || line.back() != ']' || line.starts_with("[["))
        return false;
    std::string inside;
    for (char c : line.substr(1, line.size() - 2))
        if (c != ' ')
            inside += c;
    // TOML allows spaces around the dots and quotes around a key, hence the dropped spaces and the
    // three spellings. The added dot takes in subtables such as mcp_servers.x.env without matching
    // a longer name such as mcp_servers.xy.
    for (const std::string& form : {name, "\"" + name + "\"", "'" + name + "'"}) {
        const std::string table = "mcp_servers." + form;
        if (inside == table || inside.starts_with(table + "."))
            return true;
    }
    return false;
}

// The first entry range: [begin, end) of line indexes.
std::optional<std::pair<std::size_t, std::size_t>> entryRange(const std::vector<std::string>& list, const std::string& name)
{
    for (std::size_t begin = 0; begin < list.size(); ++begin) {
        if (!isEntryHeader(list[begin], name))
            continue;
        // Subtables directly behind the entry stay in its range. One that follows some other table
        // is a range of its own, which is why removal asks again until none is found.
        std::size_t end = begin + 1;
        while (end < list.size()) {
            const auto line = trimmed(list[end]);
            if (line.starts_with('[') && !isEntryHeader(list[end], name))
                break;
            ++end;
        }
        return std::pair {begin, end};
    }
    return std::nullopt;
}

// The command of the entry as TOML reads it; none when the text is not TOML.
std::optional<std::optional<std::string>> parsedCommand(const std::string& text, const std::string& name)
{
    // The outer none means the text is not TOML; an inner none means valid TOML without a string
    // command for this name. Removing wants the inner none, adding wants a value equal to command.
    try {
        const toml::table table = toml::parse(text);
        const auto command = table["mcp_servers"][name]["command"].value<std::string>();
        return std::optional<std::optional<std::string>>(command);
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
}

} // namespace

std::string ClientSetup::SetupError::description() const
{
    return m_fileName + " can\u2019t be read, so KelvorTrevix leaves it as it is. Add the entry by hand, or fix the file first.";
}

std::string ClientSetup::claudeCodeCommand() const
{
    // A POSIX shell takes everything inside single quotes literally except the quote itself, so
    // each one closes the string, adds an escaped quote and reopens it: /a/it's becomes
    // '/a/it'\''s'.
    std::string quoted = "'";
    for (char c : command) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return "claude mcp add --scope user " + name + " -- " + quoted;
}

std::string ClientSetup::mcpJSON() const
{
    return "{\n  \"mcpServers\": {\n    \"" + escaped(name) + "\": {\n      \"command\": \"" + escaped(command) + "\"\n    }\n  }\n}";
}

std::string ClientSetup::codexTOML() const
{
    // The name is written as a bare key, which in TOML holds only ASCII letters, digits,
    // underscores and dashes. codexState looks for this same command line, so the two must change
    // together.
    return "[mcp_servers." + name + "]\ncommand = \"" + escaped(command) + "\"\ntool_timeout_sec = 300";
}

ClientSetup::State ClientSetup::claudeDesktopState(const std::optional<Bytes>& file) const
{
    if (!file || isBlank(*file))
        return State::missing;
    JSONValue root;
    try {
        root = KelvorJSON::JSONReader::read(*file);
    } catch (const KelvorJSON::JSONReadError&) {
        // Asking for the state reports an unreadable file as missing, while adding to the same
        // file throws.
        return State::missing;
    }
    const auto* servers = root.member("mcpServers");
    const auto* entry = servers && servers->isObject() ? servers->member(name) : nullptr;
    if (!entry || !entry->isObject())
        return State::missing;
    // An entry without a string command is other, not missing: the name is taken.
    const auto* given = entry->member("command");
    return given && given->asString() && *given->asString() == command ? State::added : State::other;
}

ClientSetup::Bytes ClientSetup::addingToClaudeDesktop(const std::optional<Bytes>& file) const
{
    JSONValue root = claudeRoot(file);
    JSONValue servers = JSONObject {};
    if (const auto* existing = root.member("mcpServers")) {
        // A value of another type is refused rather than replaced, since it is the user's data.
        if (!existing->isObject())
            throw SetupError::unreadable(std::string(claudeFile));
        servers = *existing;
    }
    // The other servers are carried over in the copy; this name gets a new object holding just the
    // command.
    servers.asObject()->set(name, JSONObject {{"command", command}});
    root.asObject()->set("mcpServers", std::move(servers));
    return written(root);
}

std::optional<ClientSetup::Bytes> ClientSetup::removingFromClaudeDesktop(const std::optional<Bytes>& file) const
{
    if (!file)
        return std::nullopt;
    JSONValue root = claudeRoot(file);
    const auto* existing = root.member("mcpServers");
    // With nothing to remove, the given bytes go back as they are instead of being rewritten from
    // the tree.
    if (!existing || !existing->isObject() || !existing->member(name))
        return file;
    JSONValue servers = *existing;
    servers.asObject()->erase(name);
    root.asObject()->set("mcpServers", std::move(servers));
    return written(root);
}

ClientSetup::State ClientSetup::codexState(const std::optional<std::string>& file) const
{
    if (!file)
        return State::missing;
    const auto list = lines(*file);
    const auto range = entryRange(list, name);
    if (!range)
        return State::missing;
    // Compares text, not parsed values: the same path in single quotes, or with a comment behind
    // it, gives other.
    const std::string wanted = "command = \"" + escaped(command) + "\"";
    for (std::size_t i = range->first; i < range->second; ++i)
        if (trimmed(list[i]) == wanted)
            return State::added;
    return State::other;
}

std::optional<std::string> ClientSetup::removingFromCodex(const std::optional<std::string>& file) const
{
    if (!file)
        return std::nullopt;
    auto list = lines(*file);
    while (const auto range = entryRange(list, name))
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(range->first), list.begin() + static_cast<std::ptrdiff_t>(range->second));
    std::string text = joined(list);
    // The parser checks the cut: the rest must be TOML and hold no command under this name, such
    // as one in an inline table, which no header line shows.
    if (text != *file) {
        const auto parsed = parsedCommand(text, name);
        if (!parsed || *parsed)
            throw SetupError::unreadable(std::string(codexFile));
    }
    return text;
}

std::string ClientSetup::addingToCodex(const std::optional<std::string>& file) const
{
    if (file && !parsedCommand(*file, name))
        throw SetupError::unreadable(std::string(codexFile));   // not TOML now: left alone
    // The old entry goes first, because TOML forbids defining a table twice; the new one always
    // lands at the end.
    std::string text = file ? *removingFromCodex(file) : std::string();
    // Leaves one blank line before the entry: "a = 1" and "a = 1\n\n\n" both become "a = 1\n\n".
    while (text.ends_with("\n\n"))
        text.pop_back();
    if (!text.empty() && !text.ends_with('\n'))
        text += '\n';
    if (!text.empty())
        text += '\n';
    text += codexTOML() + "\n";
    // A missing command fails here too, as an optional without a value differs from every string.
    const auto parsed = parsedCommand(text, name);
    if (!parsed || *parsed != command)
        throw SetupError::unreadable(std::string(codexFile));
    return text;
}

void ClientSetup::writeAtomically(std::string_view bytes, const std::filesystem::path& file)
{
    // A link stays a link: its target is the file replaced.
    std::filesystem::path target = file;
    char buffer[PATH_MAX];
    // An atomic replacement normally renames a new file over the path, which would replace the
    // link itself. For a file that doesn't exist yet realpath fails, and the path is used as
    // given.
    if (::realpath(file.c_str(), buffer))
        target = buffer;
    KelvorPlatform::writeFileAtomically(target, bytes, 0600);
}

bool isInApplicationsFolder(const std::filesystem::path& application, const std::filesystem::path& home)
{
    std::string path = application.lexically_normal().string();
    char buffer[PATH_MAX];
    // A link counts by where it leads: one in /opt/ that points into a build folder is not
    // installed.
    if (::realpath(application.c_str(), buffer))
        path = buffer;
    std::string local = (home / ".local").lexically_normal().string();
    // The slash keeps a sibling such as /home/u/.local-old from matching.
    if (!local.ends_with('/'))
        local += '/';
    return path.starts_with("/usr/") || path.starts_with("/opt/") || path.starts_with(local);
}

} // namespace TrevixMCP
