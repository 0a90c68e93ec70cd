// Adding the kelvortrevix-mcp entry to, and removing it from, the settings of Claude Desktop
// and Codex.
#include <KelvorTrevix/model/app/AppModel.h>

#include <platform/AppPaths.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace KelvorTrevix {

namespace fs = std::filesystem;
using TrevixMCP::ClientSetup;
using TrevixKit::ConsoleLine;

namespace {

// A settings file is small; anything past this is not one we should rewrite.
constexpr std::size_t settingsLimit = 16 * 1024 * 1024;

// Tells three cases apart: bytes for a file that was read, neither for a missing one, and
// unreadable for one that must be left alone. An empty file has bytes, just none in them.
struct ReadFile {
    std::optional<ClientSetup::Bytes> bytes;   // none: no file
    bool unreadable = false;                    // there, but not for us to read
};

// Only notFound counts as no file, which lets a new one be written. Every other FileError marks
// the file unreadable, so that adding an entry stops instead of replacing it.
ReadFile readSettings(const fs::path& file)
{
    try {
        return {KelvorPlatform::readFileBytes(file, settingsLimit), false};
    } catch (const KelvorPlatform::FileError& error) {
        if (error.kind() == KelvorPlatform::FileError::Kind::notFound)
            return {};
        return {std::nullopt, true};
    }
}

fs::path runningProgram()
{
    // readlink writes no terminating zero, so the string is built from the returned size. On
    // failure the path is empty.
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (size <= 0)
        return {};
    return fs::path(std::string(buffer, static_cast<std::size_t>(size)));
}

// Copies byte for byte without checking the encoding; setCodexEntry does that itself.
std::string text(const ClientSetup::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// XDG_CONFIG_HOME counts only as an absolute path: /data/conf gives /data/conf/Claude, while a
// relative "conf" is ignored and .config in the home folder is used.
fs::path AppModel::claudeDesktopFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return fs::path(config) / "Claude";
    return KelvorPlatform::AppPaths::homeFolder() / ".config" / "Claude";
}

// CODEX_HOME replaces the whole .codex folder, so /data/codex gives /data/codex/config.toml.
fs::path AppModel::codexConfigURL()
{
    if (const char* codex = std::getenv("CODEX_HOME"))
        return fs::path(codex) / "config.toml";
    return KelvorPlatform::AppPaths::homeFolder() / ".codex" / "config.toml";
}

// Describes the entry that both setters add or remove. A development build uses a name of its own,
// so its entry and the regular one can stand side by side.
TrevixMCP::ClientSetup AppModel::mcpServerEntry() const
{
    const std::string identifier(KelvorPlatform::bundleIdentifier);
    ClientSetup entry;
    entry.name = identifier.ends_with(".dev") ? "kelvortrevix-dev" : "kelvortrevix";
    fs::path program = bridgeProgram;
    // bridgeProgram wins when it is set. Otherwise, for a program in /usr/bin, this tries
    // /usr/bin/kelvortrevix-mcp and then falls back to /usr/libexec/kelvortrevix/kelvortrevix-mcp
    // without testing that it exists.
    if (program.empty()) {
        // Beside the application in a build, in libexec when installed.
        const fs::path folder = runningProgram().parent_path();
        program = folder / "kelvortrevix-mcp";
        if (!fs::exists(program))
            program = folder.parent_path() / "libexec" / "kelvortrevix" / "kelvortrevix-mcp";
    }
    entry.command = program.string();
    return entry;
}

bool AppModel::appInApplicationsFolder() const
{
    return TrevixMCP::isInApplicationsFolder(runningProgram(), KelvorPlatform::AppPaths::homeFolder());
}

// Returns none on success, or the text of the error for the caller to show.
std::optional<std::string> AppModel::setClaudeDesktopEntry(bool add)
{
    const fs::path file = claudeDesktopFolder() / "claude_desktop_config.json";
    const ClientSetup entry = mcpServerEntry();
    const ReadFile read = readSettings(file);
    try {
        if (add) {
            // A file we cannot read is never replaced: that would lose the user's settings.
            if (read.unreadable)
                throw ClientSetup::SetupError::unreadable("claude_desktop_config.json");
            // With no file yet, read.bytes is none and the entry starts a new one; otherwise the
            // existing bytes are the base for the change.
            ClientSetup::writeAtomically(text(entry.addingToClaudeDesktop(read.bytes)), file);
            log(ConsoleLine::Level::info, KelvorPlatform::tr("Added KelvorTrevix to Claude Desktop\u2019s settings."));
        } else {
            const auto changed = entry.removingFromClaudeDesktop(read.bytes);
            // Writes only when removing changed something, so a file without the entry is left
            // untouched and a missing one is not created.
            if (changed && changed != read.bytes)
                ClientSetup::writeAtomically(text(*changed), file);
            log(ConsoleLine::Level::info, KelvorPlatform::tr("Removed KelvorTrevix from Claude Desktop\u2019s settings."));
        }
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    return std::nullopt;
}

std::optional<std::string> AppModel::setCodexEntry(bool add)
{
    const fs::path file = codexConfigURL();
    const ClientSetup entry = mcpServerEntry();
    ReadFile read = readSettings(file);
    std::optional<std::string> current;
    if (read.bytes) {
        current = text(*read.bytes);
        // TOML has to be UTF-8. A file that is not is treated like one that could not be read, and
        // its text is dropped so that nothing below works on it.
        if (!KelvorPlatform::isValidUTF8(*current)) {
            current.reset();
            read.unreadable = true;
        }
    }
    try {
        if (add) {
            if (read.unreadable)
                throw ClientSetup::SetupError::unreadable("config.toml");
            std::error_code error;
            // The folder may not exist before Codex has run; one that is already there is no
            // error. This form reports through error instead of throwing a filesystem_error, which
            // the catch below does not take.
            fs::create_directories(file.parent_path(), error);
            if (error)
                throw KelvorPlatform::FileError::fromErrno(error.value(), KelvorPlatform::FileError::Kind::writeFailed, file.parent_path());
            ClientSetup::writeAtomically(entry.addingToCodex(current), file);
            log(ConsoleLine::Level::info, KelvorPlatform::tr("Added KelvorTrevix to Codex\u2019s settings."));
        } else {
            const auto changed = entry.removingFromCodex(current);
            // As for Claude Desktop, an unchanged text is not written back.
            if (changed && changed != current)
                ClientSetup::writeAtomically(*changed, file);
            log(ConsoleLine::Level::info, KelvorPlatform::tr("Removed KelvorTrevix from Codex\u2019s settings."));
        }
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    return std::nullopt;
}

} // namespace KelvorTrevix
