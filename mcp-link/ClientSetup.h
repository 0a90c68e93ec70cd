#pragma once
// The entry that lets an AI app start kelvortrevix-mcp: texts to copy, and the edits of the
// settings files of Claude Desktop (JSON) and Codex (TOML). Stateless; any thread.
#include <platform/Error.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixMCP {

struct ClientSetup {
    using Bytes = std::vector<std::uint8_t>;

    // How an AI app's settings file stands with the entry.
    enum class State {
        missing,   // no entry of this name (or no file, or not understood)
        added,     // an entry of this name with exactly this command
        other,     // an entry of this name with another command, or none
    };

    // A settings file that is left as it is.
    class SetupError final : public KelvorPlatform::Error {
    public:
        static SetupError unreadable(std::string fileName) { return SetupError(std::move(fileName)); }
        const std::string& fileName() const { return m_fileName; }
        std::string description() const override;

    private:
        explicit SetupError(std::string fileName) : m_fileName(std::move(fileName)) {}
        std::string m_fileName;
    };

    std::string name;      // the server name the AI app lists
    std::string command;   // the program's absolute path

    std::string claudeCodeCommand() const;
    std::string mcpJSON() const;
    std::string codexTOML() const;

    State claudeDesktopState(const std::optional<Bytes>& file) const;
    // Throw SetupError::unreadable("claude_desktop_config.json").
    Bytes addingToClaudeDesktop(const std::optional<Bytes>& file) const;
    std::optional<Bytes> removingFromClaudeDesktop(const std::optional<Bytes>& file) const;

    State codexState(const std::optional<std::string>& file) const;
    // Throw SetupError::unreadable("config.toml") when the result would not parse as TOML or
    // would not hold the entry as asked: the user's file is never replaced by a broken one.
    std::string addingToCodex(const std::optional<std::string>& file) const;
    std::optional<std::string> removingFromCodex(const std::optional<std::string>& file) const;

    // Replaces the file a link points at (the link stays), keeping its permission bits; a new
    // file is 0600. Throws KelvorPlatform::FileError.
    static void writeAtomically(std::string_view bytes, const std::filesystem::path& file);

    bool operator==(const ClientSetup&) const = default;
};

// Whether the application is installed (under /usr/, /opt/ or the user's ~/.local/) rather
// than run from a build or a download.
bool isInApplicationsFolder(const std::filesystem::path& application, const std::filesystem::path& home);

} // namespace TrevixMCP
