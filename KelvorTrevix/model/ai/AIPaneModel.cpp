/*
 * Turns plain values, the model and the two settings files into the texts, colours, flags and rows
 * that the confirm panel and the settings pane draw. AISettingsPane adds the state that changes
 * over time: refresh reads both files on a worker and publishes the result in observed values,
 * while setClaudeDesktop and setCodex change an entry through the model and then refresh. Each
 * refresh takes a number from m_started, and its result is dropped once a newer number exists.
 */
#include <KelvorTrevix/model/ai/AIPaneModel.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/execution/CurlURL.h>

#include <platform/AppPaths.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace KelvorTrevix {

namespace fs = std::filesystem;
using TrevixMCP::ClientSetup;
using State = ClientSetup::State;

namespace AIPaneModel {

long long countdownSeconds(KelvorPlatform::TimePoint deadline, KelvorPlatform::TimePoint now)
{
    if (deadline <= now)
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
    constexpr long long second = 1'000'000'000;
    // Adding one nanosecond less than a second makes the integer division round up: 11.2 s left
    // gives 12, exactly 12 s stays 12, and a single nanosecond still gives 1. So 0 appears only
    // once the deadline is reached.
    return (left + second - 1) / second;
}

std::string countdownText(long long seconds)
{
    return KelvorPlatform::tr("Not sent if you don\u2019t answer in %1 s.", {std::to_string(seconds)});
}

std::string environmentLabel(const std::optional<std::string>& environment)
{
    return environment ? *environment : KelvorPlatform::tr("No Environment");
}

KelvorDesign::Shade environmentColour(const std::optional<std::string>& environment)
{
    // A substring test, so "Production" and "my-prod-eu" are red, and so is "Products".
    if (environment && KelvorPlatform::lowercased(*environment).find("prod") != std::string::npos)
        return KelvorDesign::Shade::red;
    return KelvorDesign::Shade::green;
}

std::string confirmTitle(const std::string& client)
{
    return KelvorPlatform::tr("%1 wants to send a request", {shownName(client)});
}

std::string confirmSubtitle()
{
    return KelvorPlatform::tr("It changes data, so KelvorTrevix asks you first.");
}

std::optional<Destination> destination(std::string_view url)
{
    // The flag makes libcurl accept schemes it has no support for, so such a URL can still show
    // its host.
    const auto parsed = TrevixKit::CurlURL::parse(url, CURLU_NON_SUPPORT_SCHEME);
    if (!parsed)
        return std::nullopt;
    const auto host = parsed->part(CURLUPART_HOST);
    if (!host || host->empty())
        return std::nullopt;
    Destination destination;
    destination.host = *host;
    if (const auto port = parsed->part(CURLUPART_PORT))
        destination.host += ":" + *port;
    const auto user = parsed->part(CURLUPART_USER);
    const auto password = parsed->part(CURLUPART_PASSWORD);
    // The colon comes with the password: a user alone gives "bob", both give "bob:pw", and a
    // password alone gives ":pw".
    if (user || password)
        destination.userInfo = user.value_or("") + (password ? ":" + *password : std::string());
    return destination;
}

std::vector<AIAllowance> sortedGrants(std::vector<AIAllowance> grants)
{
    // UTF-8 byte order is code-point order.
    std::stable_sort(grants.begin(), grants.end(), [](const AIAllowance& a, const AIAllowance& b) {
        // Grants equal in both names, such as the same request name in two spaces, keep their
        // incoming order because the sort is stable.
        if (a.name != b.name)
            return a.name < b.name;
        return a.environmentName < b.environmentName;
    });
    return grants;
}

Sections sections(bool aiAccess, bool installed)
{
    Sections result;
    result.capabilities = aiAccess;
    result.allowed = aiAccess;
    // Connecting needs both flags, while the install warning ignores aiAccess: with access on and
    // no installation, capabilities, allowed and notInstalled are set and connect is not.
    result.connect = aiAccess && installed;
    result.offFooter = !aiAccess;
    result.notInstalled = !installed;
    return result;
}

SpaceSentence spaceSentence(const AppModel& model)
{
    SpaceSentence sentence;
    sentence.space = model.space.get().name();
    const auto& active = model.activeEnvironmentID();
    std::optional<std::string> environment;
    // An active id that matches no environment in the list leaves the name unset, so the sentence
    // reads "No Environment", as it does with no active id.
    if (active)
        for (const auto& candidate : model.environments.get())
            if (candidate.id == *active) {
                environment = candidate.name;
                break;
            }
    sentence.environment = environmentLabel(environment);
    return sentence;
}

std::string spaceSentenceTemplate()
{
    return KelvorPlatform::tr("Uses the space and environment open in the window: now %1 · %2.");
}

AppRow claudeDesktopRow(const std::optional<State>& state)
{
    const std::string otherCopy = KelvorPlatform::tr("Its settings file starts another copy of KelvorTrevix. Update it to use this one.");
    if (!state)
        return {KelvorPlatform::tr("Claude Desktop isn\u2019t installed on this computer."), AppRow::Control::none, {}};
    switch (*state) {
    case State::missing:
        return {KelvorPlatform::tr("Adds KelvorTrevix to Claude Desktop\u2019s settings file and keeps your other servers and settings."),
                AppRow::Control::add, KelvorPlatform::tr("Add to Claude Desktop")};
    case State::added:
        return {KelvorPlatform::tr("Added to its settings file. Quit and reopen Claude Desktop to use it."), AppRow::Control::added, {}};
    case State::other:
        return {otherCopy, AppRow::Control::add, KelvorPlatform::tr("Update Claude Desktop")};
    }
    return {};
}

AppRow codexRow(State state, const fs::path& file, const fs::path& home)
{
    switch (state) {
    case State::missing:
        return {KelvorPlatform::tr("For the Codex app, CLI and editor extension. The longer wait leaves time for your OK."),
                AppRow::Control::add, KelvorPlatform::tr("Add to Codex")};
    case State::added:
        return {KelvorPlatform::tr("Added to %1. The Codex app, CLI and editor extension all read it.", {abbreviatedPath(file, home)}),
                AppRow::Control::added, {}};
    case State::other:
        return {KelvorPlatform::tr("Its settings file starts another copy of KelvorTrevix. Update it to use this one."),
                AppRow::Control::add, KelvorPlatform::tr("Update Codex")};
    }
    return {};
}

std::string abbreviatedPath(const fs::path& file, const fs::path& home)
{
    const fs::path plainFile = file.lexically_normal();
    const fs::path plainHome = home.lexically_normal();
    // Every absolute path lies inside "/", so with that home they would all be written with "~";
    // an empty home gives nothing to compare with.
    if (plainHome.empty() || plainHome == "/")
        return plainFile.string();
    const fs::path relative = plainFile.lexically_relative(plainHome);
    // An empty result means the paths can't be related, and a leading ".." means the file is
    // outside. With home /home/me, /home/me/.codex/config.toml becomes ~/.codex/config.toml, but
    // /home/me2/x gives ../me2/x and stays whole, where a plain prefix test would wrongly match.
    if (relative.empty() || *relative.begin() == "..")
        return plainFile.string();
    if (relative == ".")
        return "~";
    return "~/" + relative.string();
}

namespace {

constexpr std::size_t settingsLimit = 16 * 1024 * 1024;

std::optional<ClientSetup::Bytes> readOrNone(const fs::path& file)
{
    try {
        return KelvorPlatform::readFileBytes(file, settingsLimit);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

} // namespace

SetupStates readSetupStates(const ClientSetup& entry, const fs::path& claudeDesktopFolder, const fs::path& codexFile)
{
    SetupStates states;
    std::error_code error;
    // The overload with an error code doesn't throw: a folder that can't be examined counts as not
    // installed. A folder without a readable settings file still gets a state, worked out from no
    // bytes.
    if (fs::is_directory(claudeDesktopFolder, error))
        states.desktop = entry.claudeDesktopState(readOrNone(claudeDesktopFolder / "claude_desktop_config.json"));
    std::optional<std::string> codex;
    if (const auto bytes = readOrNone(codexFile)) {
        std::string text(bytes->begin(), bytes->end());
        // Bytes that aren't valid UTF-8 are treated like a missing file, so codexState is given
        // none.
        if (KelvorPlatform::isValidUTF8(text))
            codex = std::move(text);
    }
    states.codex = entry.codexState(codex);
    return states;
}

} // namespace AIPaneModel

namespace {

// Takes and captures its arguments by value, because the job can outlive the pane that started it.
KelvorPlatform::Task<AIPaneModel::SetupStates> readStates(ClientSetup entry, fs::path desktopFolder, fs::path codexFile)
{
    co_return co_await KelvorPlatform::onWorker([entry, desktopFolder, codexFile] {
        return AIPaneModel::readSetupStates(entry, desktopFolder, codexFile);
    });
}

} // namespace

AISettingsPane::AISettingsPane(AppModel& model)
    : installed([&model] { return model.appInApplicationsFolder(); }), m_model(model), m_entry(model.mcpServerEntry())
{
}

AISettingsPane::~AISettingsPane()
{
    // A callback that still arrives after this finds m_alive expired and leaves the pane's members
    // alone.
    m_reading.cancel();
}

std::string AISettingsPane::snippet(std::string_view key) const
{
    if (key == "code")
        return m_entry.claudeCodeCommand();
    if (key == "codex")
        return m_entry.codexTOML();
    if (key == "json")
        return m_entry.mcpJSON();
    return {};
}

void AISettingsPane::refresh()
{
    m_reading.cancel();
    const int attempt = ++m_started;
    const std::weak_ptr<int> alive = m_alive;
    m_reading = KelvorPlatform::spawn(
        m_model.executor(), readStates(m_entry, AppModel::claudeDesktopFolder(), AppModel::codexConfigURL()),
        [this, alive, attempt](KelvorPlatform::Outcome<AIPaneModel::SetupStates> outcome) {
            // The alive test must come first, since reading m_started needs a living pane. After
            // two quick refreshes m_started is 2, so the result of attempt 1 is dropped. A failed
            // read keeps the previous states and leaves m_done behind.
            if (alive.expired() || attempt != m_started || !outcome.succeeded())
                return;
            const auto states = outcome.get();
            desktop.set(states.desktop);
            codex.set(states.codex);
            // Set after both states, so refreshed() turns true only when they are in place.
            m_done = attempt;
        });
}

void AISettingsPane::setClaudeDesktop(bool add)
{
    // Runs whether or not the change worked, so an earlier problem is replaced and the row is read
    // again from the file itself.
    problem.set(m_model.setClaudeDesktopEntry(add));
    refresh();
}

void AISettingsPane::setCodex(bool add)
{
    problem.set(m_model.setCodexEntry(add));
    refresh();
}

std::string AISettingsPane::copy(const std::string& key)
{
    // The key is stored unchecked: an unknown one is still marked as copied and yields an empty
    // text.
    copied.set(key);
    return snippet(key);
}

} // namespace KelvorTrevix
