/*
 * Supplies the settings window with its texts, choices and sections, and reads and writes the
 * general settings. Apart from language, the getters for stored settings read the model's user
 * defaults at each call and fall back to a default when nothing is stored. Setters write through
 * store(), which reports a failure in the model's errorMessage; those for the timeout, redirects
 * and certificate checks then call clientSettingsChanged(). The class also keeps workRunning up to
 * date by watching the tabs and mocks, and relaunchLines() uses it to warn of what a relaunch
 * would stop.
 */
#include <KelvorTrevix/model/shell/GeneralSettings.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Error.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>

#include <algorithm>
#include <cmath>

namespace KelvorTrevix {

using KelvorPlatform::tr;

SettingsWindowTexts settingsWindowTexts()
{
    return {.windowTitle = tr("Settings"), .generalTab = tr("General"), .aiTab = tr("AI")};
}

std::string settingsTab(const KelvorPlatform::UserDefaults& defaults, bool hasAITab)
{
    const auto stored = defaults.stringValue(settingsTabKey);
    // No stored value compares unequal to "ai" and gives "general". So does a stored "ai" while
    // there is no AI tab, but the stored value is left alone and counts again once the tab is
    // there.
    return stored == "ai" && hasAITab ? "ai" : "general";
}

GeneralSettingsTexts generalSettingsTexts()
{
    return {
        .languageHeader = tr("Language"),
        .languageTitle = tr("Language"),
        .relaunchNote = tr("KelvorTrevix changes language when it relaunches."),
        .relaunchWorkNote = tr("Open connections close and running mocks stop."),
        .relaunchNow = tr("Relaunch Now"),
        .requestsHeader = tr("Requests"),
        .timeoutTitle = tr("Request timeout"),
        .timeoutNote = tr("0 waits for as long as the server takes."),
        .timeoutField = tr("Timeout"),
        .seconds = tr("seconds"),
        .followRedirects = tr("Automatically follow redirects"),
        .followRedirectsNote = tr("A request can change this in its Settings tab."),
        .verifyTLS = tr("SSL certificate verification"),
        .verifyTLSNote = tr("Turn off only for servers you trust, like a local one with a self-signed certificate."),
        .historyHeader = tr("History"),
        .keep = tr("Keep"),
        .sentRequests = tr("Sent requests"),
        .clearHistory = tr("Clear History"),
        .dataHeader = tr("Data"),
        .showFolder = tr("Show in File Manager"),
        .updatesHeader = tr("Updates"),
        // No updater runs on Linux: the footer says where new versions come from, and claims no check.
        .updatesFooter = tr("KelvorTrevix doesn’t look for updates by itself and sends nothing to check for them: new "
                            "versions come from your system’s package manager."),
        .checkAutomatically = tr("Check for updates automatically"),
        .checkNow = tr("Check Now"),
        .applicationHeader = tr("Application"),
        .version = tr("Version"),
        .support = tr("KelvorTrevix is free. If you’d like to support the project and help us keep it maintained, you can buy "
                      "us a coffee."),
    };
}

std::vector<LanguageChoice> languageChoices()
{
    // The two names read the same in every language of the interface.
    return {{AppLanguage::system, tr("Same as Linux")}, {AppLanguage::english, "English"}, {AppLanguage::italian, "Italiano"}};
}

std::vector<HistoryLimitChoice> historyLimitChoices()
{
    // The first number is the limit itself, the second its label. "1,000" is translated by itself
    // because the digit separator differs between languages; 50 and 200 need none.
    return {{50, tr("%1 requests", {"50"})}, {200, tr("%1 requests", {"200"})}, {1000, tr("%1 requests", {tr("1,000")})}};
}

std::vector<SettingsSection> generalSections(bool updatesConfigured)
{
    std::vector<SettingsSection> sections {SettingsSection::language, SettingsSection::requests, SettingsSection::history,
                                           SettingsSection::data};
    if (updatesConfigured)
        sections.push_back(SettingsSection::updates);
    // Added after the optional updates section, so that the application section is last in both
    // cases.
    sections.push_back(SettingsSection::application);
    return sections;
}

std::string spaceFolderTitle(const Space& space)
{
    // Decided by the id, so another space that is merely named "personal" is still titled by its
    // name.
    if (space.id == "personal")
        return tr("Personal space folder");
    return tr("“%1” folder", {shownName(space.name())});
}

std::string dataFooter(bool globalsInRepository)
{
    if (globalsInRepository)
        return tr("Each request and the globals are files in the space folder, so a team can share them with git. History "
                  "stays on this computer, and secret values stay in your keyring. Export makes a Collection v2.1 file.");
    return tr("Each request is a file of its own in the space folder, so a team can share it with git. Globals and history stay "
              "on this computer, and secret values stay in your keyring. Export makes a Collection v2.1 file.");
}

// Watches at two levels: m_watch holds the connections to the lists of tabs and mocks for as long
// as the object lives, and m_itemWatch those to the items in them, which watchWork() renews when a
// list changes. The handlers capture this, so no connection may outlive the object. The closing
// call to watchWork() connects the items already there and gives workRunning its first value.
GeneralSettings::GeneralSettings(AppModel& model, std::string running, std::vector<std::string> systemLanguages)
    : language(storedLanguage(model.defaults()))
    , m_model(model)
    , m_running(std::move(running))
    , m_systemLanguages(std::move(systemLanguages))
{
    m_watch.emplace_back(model.tabs.changed.connect([this] { watchWork(); }));
    // A model may have no SpaceMocks; then the tabs alone are watched.
    if (SpaceMocks* mocks = SpaceMocks::of(model))
        m_watch.emplace_back(mocks->mocks.changed.connect([this] { watchWork(); }));
    watchWork();
}

GeneralSettings::~GeneralSettings() = default;

void GeneralSettings::watchWork()
{
    // The list is rebuilt from nothing. Without the clear, an item that stays through a list
    // change would gain another connection each time, and one change of its state would run
    // updateWork() repeatedly.
    m_itemWatch.clear();
    for (const Tab& tab : m_model.tabs.get()) {
        // Request tabs have no connection and are passed over.
        if (const auto& connection = tab.connectionTab())
            m_itemWatch.emplace_back(connection->session()->stateChanged.connect([this] { updateWork(); }));
    }
    if (SpaceMocks* mocks = SpaceMocks::of(m_model)) {
        for (const auto& mock : mocks->mocks.get())
            m_itemWatch.emplace_back(mock->state.changed.connect([this] { updateWork(); }));
    }
    // A list change alone can alter the answer, as when a running mock is removed, with no state
    // signal from an item still in the list.
    updateWork();
}

void GeneralSettings::updateWork()
{
    // True when a connection is active or a mock runs; the mocks are looked at just when no
    // connection has settled it.
    bool running = m_model.hasActiveConnections();
    if (!running) {
        if (SpaceMocks* mocks = SpaceMocks::of(m_model)) {
            const auto& items = mocks->mocks.get();
            running = std::any_of(items.begin(), items.end(), [](const auto& mock) { return mock->state->isRunning(); });
        }
    }
    workRunning.set(running);
}

// Runs one write on the user defaults and turns an exception into the model's errorMessage. The
// setters therefore go on with their next step whether or not the write succeeded. The platform's
// Error is caught apart because its text comes from description() instead of what().
template<class Write>
void GeneralSettings::store(Write write)
{
    try {
        write(m_model.defaults());
    } catch (const KelvorPlatform::Error& error) {
        m_model.errorMessage.set(error.description());
    } catch (const std::exception& error) {
        m_model.errorMessage.set(std::string(error.what()));
    }
}

void GeneralSettings::chooseLanguage(AppLanguage choice)
{
    // Written before language changes, so that whoever reacts to the change finds a successful
    // write already in the defaults.
    store([choice](KelvorPlatform::UserDefaults& defaults) { saveLanguage(choice, defaults); });
    language.set(choice);
}

bool GeneralSettings::needsRelaunch() const
{
    // The qualified name is needed: inside the class, needsRelaunch alone finds this member, which
    // takes no arguments, and hides the free function.
    return KelvorTrevix::needsRelaunch(language.get(), m_systemLanguages, m_running);
}

std::vector<std::string> GeneralSettings::relaunchLines() const
{
    const GeneralSettingsTexts texts = generalSettingsTexts();
    std::vector<std::string> lines {texts.relaunchNote};
    // The second line comes just while a connection is active or a mock runs, since a relaunch
    // would end them.
    if (workRunning.get())
        lines.push_back(texts.relaunchWorkNote);
    return lines;
}

double GeneralSettings::timeout() const
{
    // Nothing stored gives 0, which the timeout note explains as waiting for as long as the server
    // takes.
    return m_model.defaults().numberValue(timeoutKey).value_or(0);
}

void GeneralSettings::setTimeout(double seconds)
{
    store([seconds](KelvorPlatform::UserDefaults& defaults) { defaults.setNumber(timeoutKey, seconds); });
    // Called after the write, so that a model that reads the defaults again gets the new value.
    // setFollowRedirects() and setVerifyTLS() depend on the same order.
    m_model.clientSettingsChanged();
}

bool GeneralSettings::followRedirects() const
{
    // Nothing stored means on, so redirects are followed until the user turns that off.
    return m_model.defaults().boolValue(followRedirectsKey).value_or(true);
}

void GeneralSettings::setFollowRedirects(bool on)
{
    store([on](KelvorPlatform::UserDefaults& defaults) { defaults.setBool(followRedirectsKey, on); });
    m_model.clientSettingsChanged();
}

bool GeneralSettings::verifyTLS() const
{
    // Nothing stored means on: certificates are checked unless false was stored.
    return m_model.defaults().boolValue(verifyTLSKey).value_or(true);
}

void GeneralSettings::setVerifyTLS(bool on)
{
    store([on](KelvorPlatform::UserDefaults& defaults) { defaults.setBool(verifyTLSKey, on); });
    m_model.clientSettingsChanged();
}

std::int64_t GeneralSettings::historyLimit() const
{
    return m_model.defaults().integerValue(historyLimitKey).value_or(AppModel::defaultHistoryLimit);
}

void GeneralSettings::setHistoryLimit(std::int64_t limit)
{
    // Stored without clientSettingsChanged(), unlike the request settings above; historyLimit()
    // reads the new number at its next call.
    store([limit](KelvorPlatform::UserDefaults& defaults) { defaults.setInteger(historyLimitKey, limit); });
}

bool GeneralSettings::canClearHistory() const
{
    return !m_model.history->empty();
}

std::filesystem::path GeneralSettings::spaceFolder() const
{
    // The open files say where the folder is; without them the path kept in the space is used.
    if (const auto& files = m_model.files.get())
        return files->root();
    return m_model.space->path;
}

std::string GeneralSettings::dataFooter() const
{
    // Qualified for the same reason as in needsRelaunch(): the member hides the free function that
    // picks the sentence.
    return KelvorTrevix::dataFooter(m_model.repository().hasGlobalsFile());
}

std::filesystem::path GeneralSettings::prepareSpaceFolderReveal() const
{
    const std::filesystem::path folder = spaceFolder();
    std::error_code ignored;
    // A file manager can't show a folder that isn't there, so it is made first, with any missing
    // parents; an existing one is left as it is. The overload with an error code doesn't throw for
    // file system errors, so the path is returned even when the folder couldn't be made.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

} // namespace KelvorTrevix
