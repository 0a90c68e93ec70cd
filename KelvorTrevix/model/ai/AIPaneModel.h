#pragma once
// The decisions and texts of the AI confirm panel and the AI settings pane. Qt-free, so each
// rule is tested as a table; the views only draw what these give.
#include <KelvorTrevix/model/ai/AIQuestion.h>
#include <KelvorTrevix/model/app/Observed.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <design/Shade.h>
#include <mcp-link/ClientSetup.h>

#include <platform/Executor.h>
#include <platform/Task.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

class AppModel;

namespace AIPaneModel {

// ---- Confirm panel ----

// Whole seconds left until `deadline`, rounded up, never below 0.
long long countdownSeconds(KelvorPlatform::TimePoint deadline, KelvorPlatform::TimePoint now);
// "Not sent if you don’t answer in 12 s."
std::string countdownText(long long seconds);

// The environment badge: the name, or "No Environment"; red when the lower-cased name
// contains "prod", green otherwise (no environment included).
std::string environmentLabel(const std::optional<std::string>& environment);
KelvorDesign::Shade environmentColour(const std::optional<std::string>& environment);

// A text of the AI app shown with its invisible and bidi characters as "\u202E"-style escapes:
// no text can make the panel read as another request than the one it shows.
using KelvorTrevix::visibleText;

// "Claude wants to send a request" (the AI app's name made visible as above).
std::string confirmTitle(const std::string& client);
std::string confirmSubtitle();

// Where a request goes, read from its URL by the sender's own parser: the host, with the port
// when the URL names one, and the user info, if any, which in front of an "@" can read like
// a host ("bank.example.com:443@127.0.0.1" goes to 127.0.0.1). None when the URL has no host.
struct Destination {
    std::string host;
    std::optional<std::string> userInfo;
    bool operator==(const Destination&) const = default;
};
std::optional<Destination> destination(std::string_view url);

// ---- Settings pane ----

// The grants in the order the pane lists them: by name, then environment name, both in
// code-point order.
std::vector<AIAllowance> sortedGrants(std::vector<AIAllowance>);

// Which parts of the pane can be used.
struct Sections {
    bool capabilities = false;   // "What the AI can do"
    bool connect = false;        // "Connect an app"
    bool allowed = false;        // "Allowed until you quit"
    bool offFooter = false;      // the footer under the switch
    bool notInstalled = false;   // the install warning in "Connect an app"
    bool operator==(const Sections&) const = default;
};
Sections sections(bool aiAccess, bool installed);

// The sentence of the open space and environment, in three parts around the two bold names.
struct SpaceSentence {
    std::string space;
    std::string environment;
    bool operator==(const SpaceSentence&) const = default;
};
SpaceSentence spaceSentence(const AppModel&);
// The sentence's template: "%1" is the space name and "%2" the environment name.
std::string spaceSentenceTemplate();

// The row of an app whose settings file the pane edits.
struct AppRow {
    std::string detail;
    enum class Control { none, add, added } control = Control::none;
    std::string button;   // the add button's title when `control` is add
    bool operator==(const AppRow&) const = default;
};
// Claude Desktop: none is "not installed".
AppRow claudeDesktopRow(const std::optional<TrevixMCP::ClientSetup::State>&);
// Codex: `file` is named with the home folder written "~".
AppRow codexRow(TrevixMCP::ClientSetup::State, const std::filesystem::path& file, const std::filesystem::path& home);
// A path with the home folder written "~" when it lies inside it.
std::string abbreviatedPath(const std::filesystem::path& file, const std::filesystem::path& home);

// The setup states read from the two settings files.
struct SetupStates {
    std::optional<TrevixMCP::ClientSetup::State> desktop;   // none: Claude Desktop is not installed
    TrevixMCP::ClientSetup::State codex = TrevixMCP::ClientSetup::State::missing;
    bool operator==(const SetupStates&) const = default;
};
// Reads the files (blocking: a worker's job). A missing or unreadable file counts as none.
SetupStates readSetupStates(const TrevixMCP::ClientSetup& entry, const std::filesystem::path& claudeDesktopFolder,
                            const std::filesystem::path& codexFile);

} // namespace AIPaneModel

// The view values of the AI settings pane over the application model: the setup states of
// the two AI apps' files, the failure of the last add or remove, and the snippet copied last.
// Lives as long as the pane; the model outlives it. Model's executor.
class AISettingsPane {
public:
    explicit AISettingsPane(AppModel&);
    ~AISettingsPane();
    AISettingsPane(const AISettingsPane&) = delete;
    AISettingsPane& operator=(const AISettingsPane&) = delete;

    Observed<std::optional<TrevixMCP::ClientSetup::State>> desktop;
    Observed<TrevixMCP::ClientSetup::State> codex {TrevixMCP::ClientSetup::State::missing};
    Observed<std::optional<std::string>> problem;
    Observed<std::optional<std::string>> copied;   // "code", "codex" or "json"

    // Whether the application is installed; the model's answer unless replaced (screens).
    std::function<bool()> installed;

    // The server entry, asked once when the pane is made.
    const TrevixMCP::ClientSetup& entry() const { return m_entry; }
    // The snippet of a copy key; empty for an unknown key.
    std::string snippet(std::string_view key) const;

    // Reads both settings files again on a worker; the states follow when read. A newer
    // refresh wins over an older one still reading. Never touches problem or copied.
    void refresh();
    // Adds (or updates) or removes the entry; the result replaces `problem`, then a refresh.
    void setClaudeDesktop(bool add);
    void setCodex(bool add);
    // Marks a snippet as copied and gives its text (the view puts it on the clipboard).
    std::string copy(const std::string& key);
    // Whether the states of the latest refresh have arrived (tests wait on it).
    bool refreshed() const { return m_done == m_started; }
    // The refreshes started so far whose states arrived, counting the ones a newer one replaced.
    int refreshesDone() const { return m_done; }

private:
    AppModel& m_model;
    TrevixMCP::ClientSetup m_entry;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    KelvorPlatform::TaskHandle m_reading;
    int m_started = 0;
    int m_done = 0;
};

} // namespace KelvorTrevix
