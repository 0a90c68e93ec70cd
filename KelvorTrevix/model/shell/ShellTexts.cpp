/*
 * Builds the texts, buttons, tab marks and links that the views show, from the model's state and
 * from plain arguments. Names of tabs, spaces, collections and environments go through shownName
 * before they enter a sentence or title. Only showOpeningProblems and openNewRequestTab change the
 * model, while kernelRelease, readOSRelease and gitVersionOutput ask the system. The problem
 * report is a chain: problemReportDetails collects the system line and git's answer,
 * problemDiagnostics joins them with the version, and supportMailURL takes such a text into the
 * body of a mail link.
 */
#include <KelvorTrevix/model/shell/ShellTexts.h>

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/git/GitOutput.h>
#include <TrevixKit/git/GitTool.h>
#include <platform/ListFormat.h>
#include <platform/PercentEncoding.h>
#include <platform/Translate.h>

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace KelvorTrevix {

using KelvorPlatform::tr;
using Role = AlertButton::Role;

namespace {

// Shared by the quit and close questions. switchSpaceAlert has this sentence inside a longer text
// of its own, so a change of wording has to be made in both places.
std::string lostChanges()
{
    return tr("Your changes will be lost if you don’t save them.");
}

// Leaves the connection kind and the dot at their defaults; tabLabel sets them afterwards on the
// marks that need them.
TabMark mark(TabMark::Kind kind, std::string text = {})
{
    TabMark made;
    made.kind = kind;
    made.text = std::move(text);
    return made;
}

// Goes last in a button list, because buttons without a role have to come first and the first of
// those answers Return.
AlertButton cancelButton()
{
    return {tr("Cancel"), Role::cancel};
}

} // namespace

// ---- Window dialogs ----

AlertText quitAlert(const QuitQuestion& question)
{
    const auto& names = question.names;
    // A single name goes into the title itself, so the message needs no list and the button says
    // Save instead of Save All.
    if (names.size() == 1) {
        return {tr("“%1” has changes that aren’t saved.", {shownName(names.front())}), lostChanges(),
                {{tr("Save and Quit")}, {tr("Quit Without Saving"), Role::destructive}, cancelButton()}};
    }
    std::string message = lostChanges();
    // With two or more names the list goes above the warning, separated by a blank line. An empty
    // list of names also reaches this part: it gets no list, and the title counts 0.
    if (names.size() >= 2) {
        std::vector<std::string> quoted;
        // The quotation marks are part of the translated text, so each language can use its own.
        for (const auto& name : names)
            quoted.push_back(tr("“%1”", {shownName(name)}));
        message = KelvorPlatform::formattedList(quoted) + "\n\n" + message;
    }
    return {tr("%1 tabs have changes that aren’t saved.", {std::to_string(names.size())}), message,
            {{tr("Save All and Quit")}, {tr("Quit Without Saving"), Role::destructive}, cancelButton()}};
}

AlertText closeAlert(std::string_view tabName)
{
    return {tr("Do you want to save the changes to “%1”?", {shownName(tabName)}), lostChanges(),
            {{tr("Save")}, {tr("Don’t Save"), Role::destructive}, cancelButton()}};
}

// A missing note becomes an empty message, which AlertText treats as no message.
AlertText renameAlert(const std::optional<std::string>& note)
{
    return {tr("Rename"), note.value_or(""), {{tr("Rename")}, cancelButton()}};
}

std::string renamePlaceholder()
{
    return tr("Name");
}

AlertText deleteAlert(const PendingEdit& edit, bool spaceHasChosenFiles, const std::optional<std::string>& deleteNote)
{
    // Only collections and environments can be taken out of a space while their file stays. Any
    // other target is a real deletion, even in a space of chosen files.
    const bool removal = spaceHasChosenFiles
        && (std::holds_alternative<PendingEdit::CollectionTarget>(edit.target)
            || std::holds_alternative<PendingEdit::EnvironmentTarget>(edit.target));
    // This branch ignores deleteNote, since its own message already tells what happens to the
    // file.
    if (removal) {
        return {tr("Remove “%1” from this space?", {shownName(edit.name)}), tr("The file stays in the repository. Choose Collections… shows it again."),
                {{tr("Remove"), Role::destructive}, cancelButton()}};
    }
    // A note from the model replaces the standard warning; the two are not joined.
    return {tr("Delete “%1”?", {shownName(edit.name)}), deleteNote.value_or(tr("This can’t be undone.")),
            {{tr("Delete"), Role::destructive}, cancelButton()}};
}

// OK has the cancel role although it is the only button, so Escape closes the alert too. The
// message is shown as it comes, without shownName.
AlertText errorAlert(std::string_view message)
{
    return {tr("Something went wrong"), std::string(message), {{tr("OK"), Role::cancel}}};
}

// Each problem is cleared from the model as it is collected, so a second call doesn't report it
// again.
void showOpeningProblems(AppModel& model)
{
    std::vector<std::string> messages;
    if (const auto problem = model.spaceProblem.get()) {
        messages.push_back(*problem);
        model.spaceProblem.set(std::nullopt);
    }
    if (const auto problem = model.secretsProblem.get()) {
        messages.push_back(
            tr("Secret values couldn’t be read from your keyring, so secret variables are empty for now. %1", {isolated(*problem)}));
        model.secretsProblem.set(std::nullopt);
    }
    // Returning here leaves errorMessage untouched; setting it to an empty text could replace an
    // error that is already waiting.
    if (messages.empty())
        return;
    // The separator goes in only once there is text before it: two problems give the first, a
    // blank line and the second, and a single one stays as it is.
    std::string joined;
    for (const auto& message : messages)
        joined += (joined.empty() ? "" : "\n\n") + message;
    model.errorMessage.set(std::move(joined));
}

// ---- Space alerts ----

AlertText diskAlert(const DiskQuestion& question)
{
    // Neither button has a role, so there is no cancel button here and the question needs one of
    // the two answers. Keeping the edits comes first and is therefore the default for Return.
    return {question.title(), question.message(),
            {{question.tabChange() ? tr("Keep My Edits") : tr("Keep Mine")}, {tr("Use Version on Disk")}}};
}

AlertText switchSpaceAlert(const Space& target)
{
    return {tr("Save your changes before opening “%1”?", {shownName(target.name())}),
            tr("The tabs of this space close. Your changes will be lost if you don’t save them."),
            {{tr("Save")}, {tr("Don’t Save"), Role::destructive}, cancelButton()}};
}

AlertText missingSpaceAlert(const Space& missing)
{
    // Remove from List carries no destructive role, in line with the message, which says that no
    // file is deleted. The location is a text from outside like the name, so it goes through
    // shownName as well.
    return {tr("The folder of “%1” isn’t there anymore", {shownName(missing.name())}),
            tr("KelvorTrevix looked for it at %1. Choose where it is now, or take the space off the list: no file is deleted.",
               {shownName(missing.location())}),
            {{tr("Locate…")}, {tr("Remove from List")}, cancelButton()}};
}

// ---- Main window ----

std::string windowTitle(const AppModel& model)
{
    // Linux titles name the document first and the application last, and the desktop shows
    // the whole line: the application's name comes once, at the end.
    std::string title;
    // Each part brings its own dash, so a missing part leaves no stray separator. A request
    // "Login" with the environment "Staging" gives "Login — Staging — KelvorTrevix".
    if (const auto tab = model.selectedTab(); tab && tab->itemTab())
        title = shownName(tab->itemTab()->name().get()) + " — ";
    if (const auto& active = model.activeEnvironmentID()) {
        const auto& list = model.environments.get();
        // The active ID may have no match in the list; the title then leaves the environment out.
        const auto found = std::find_if(list.begin(), list.end(), [&](const auto& environment) { return environment.id == *active; });
        if (found != list.end())
            title += shownName(found->name) + " — ";
    }
    return title + "KelvorTrevix";
}

bool selectedTabHasCode(const AppModel& model)
{
    const auto tab = model.selectedTab();
    return tab && tab->itemTab();
}

// Only reads the user's choice and doesn't clear it, so selecting a folder tab hides the inspector
// and going back to a request tab can show it again.
bool showsCodeInspector(const AppModel& model)
{
    return model.showsCode.get() && selectedTabHasCode(model);
}

bool canMakeConnections(const AppModel& model)
{
    const auto& repository = model.repository();
    // Without chosen files the restriction doesn't apply, so the collections need no look.
    if (repository.chosen().empty())
        return true;
    const auto& collections = model.collections.get();
    // One v3 collection is enough to allow connections. With no collections loaded the answer is
    // false.
    return std::any_of(collections.begin(), collections.end(),
                       [&](const TrevixKit::Collection& collection) { return repository.isV3(collection.id); });
}

std::string connectionsRefusedNote()
{
    return tr("Collection files in a code repository can’t hold connections.");
}

std::vector<std::pair<TrevixKit::Connection::Kind, std::string>> connectionKindItems()
{
    using K = TrevixKit::Connection::Kind;
    std::vector<std::pair<K, std::string>> items;
    // This list sets the order of the menu. A kind added to TrevixKit doesn't appear in it until
    // it is named here.
    for (const K kind : {K::websocket, K::socketio, K::mqtt, K::grpc})
        items.emplace_back(kind, std::string(TrevixKit::Connection::title(kind)));
    return items;
}

std::string untitledRequestName()
{
    return tr("Untitled Request");
}

// Each call makes its own RequestTab, so two new tabs share the title but no state.
void openNewRequestTab(AppModel& model)
{
    model.openTab(Tab::request(std::make_shared<RequestTab>(untitledRequestName(), TrevixKit::Request("GET", ""),
                                                             TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event> {})));
}

// The initializers have to follow the order in which ToolbarTexts declares its members, and a
// member left out would be an empty label without an error. The shortcuts in the help texts are
// plain words: changing a key binding means changing them here too.
ToolbarTexts toolbarTexts()
{
    return ToolbarTexts {
        .newLabel = tr("New"),
        .newHelp = tr("Create a request, connection, collection or environment"),
        .newRequest = tr("New Request"),
        .connectionSection = tr("Connection"),
        .newCollection = tr("New Collection"),
        .newEnvironment = tr("New Environment"),
        .importLabel = tr("Import"),
        .importHelp = tr("Import a collection, environment or cURL command (Ctrl+O)"),
        .environmentTitle = tr("Environment"),
        .environmentHelp = tr("The environment whose variables requests and connections use"),
        .noEnvironment = tr("No Environment"),
        .cookiesLabel = tr("Cookies"),
        .cookiesHelp = tr("Manage cookies"),
        .consoleLabel = tr("Console"),
        .consoleHelp = tr("Show the console (Ctrl+Alt+C)"),
        .codeLabel = tr("Code"),
        .codeHelp = tr("Show the code for the current request or connection"),
    };
}

// Only environment rows carry an ID; the other two kinds leave it empty. Two environments give
// four rows: "No Environment", the divider and the two names.
std::vector<EnvironmentPickerRow> environmentPickerRows(const AppModel& model)
{
    std::vector<EnvironmentPickerRow> rows {{EnvironmentPickerRow::Kind::none, tr("No Environment"), std::nullopt}};
    const auto& environments = model.environments.get();
    // Without this check an empty list would end in a divider with nothing under it.
    if (!environments.empty())
        rows.push_back({EnvironmentPickerRow::Kind::divider, {}, std::nullopt});
    for (const auto& environment : environments)
        rows.push_back({EnvironmentPickerRow::Kind::environment, shownName(environment.name), environment.id});
    return rows;
}

WelcomeTexts welcomeTexts()
{
    return WelcomeTexts {
        .heading = tr("Send your first request"),
        .guidance = tr("Create a request, group requests in a collection, or import a collection, an environment or a cURL command."),
        .newRequest = tr("New Request"),
        .newCollection = tr("New Collection"),
        .importButton = tr("Import…"),
    };
}

// The approval sentence repeats the clause heading word for word, so the two have to change
// together, in the translations as well.
TermsTexts termsTexts()
{
    return TermsTexts {
        .windowTitle = tr("Terms of Use"),
        .heading = tr("Terms of Use"),
        .introduction = tr("KelvorTrevix is free. Before you use it, read and accept the terms of use."),
        .readTerms = tr("Read the Terms of Use"),
        .clauseHeading = tr("Warranty and Liability"),
        .clause = tr("KelvorTrevix is distributed free of charge in the hope that it will be useful, but as it is and without "
                     "any warranty. Its makers are not liable for any damage that arises from its use, including loss of data "
                     "and interruptions of work. This exclusion applies as far as the law permits and leaves your rights as a "
                     "consumer untouched."),
        .acceptsTerms = tr("I have read and accept the terms of use."),
        .approvesLiability = tr("I specifically approve the Warranty and Liability section (articles 1341 and 1342 of the "
                                "Italian Civil Code)."),
        .quit = tr("Quit"),
        .accept = tr("Accept"),
    };
}

// The two consents are separate: ticking one never stands in for the other.
bool canAcceptTerms(bool acceptsTerms, bool approvesLiability)
{
    return acceptsTerms && approvesLiability;
}

// ---- Tab strip ----

TabLabel tabLabel(const AppModel& model, const Tab& tab, const TabLookups& lookups)
{
    // The title starts empty and stays so when an environment, collection or folder tab names
    // something the model doesn't find. The mark is set in any case.
    TabLabel label;
    const auto symbol = [](std::string name) { return mark(TabMark::Kind::symbol, std::move(name)); };
    // Calling an empty std::function throws, so this check is what lets tabLabel work with the
    // default TabLookups, in which all four functions are empty.
    const auto find = [](const auto& function, const std::string& key) -> std::optional<std::string> {
        return function ? function(key) : std::nullopt;
    };
    switch (tab.kind()) {
    case Tab::Kind::request: {
        const auto& request = tab.requestTab();
        label.title = shownName(request->name().get());
        label.mark = mark(TabMark::Kind::method, request->request->method);
        label.unsaved = request->isDirty();
        break;
    }
    case Tab::Kind::connection: {
        const auto& connection = tab.connectionTab();
        label.title = shownName(connection->name().get());
        label.mark = mark(TabMark::Kind::connection);
        label.mark.connection = connection->connection()->kind();
        using State = TrevixKit::ConnectionSession::State::Kind;
        const auto state = connection->session()->state().kind;
        // Only an open or reconnecting session gets a dot; every other state, such as a failed or
        // closed one, shows none.
        label.mark.dot = state == State::open ? TabMark::Dot::green : state == State::reconnecting ? TabMark::Dot::orange : TabMark::Dot::none;
        label.unsaved = connection->isDirty();
        break;
    }
    case Tab::Kind::environment: {
        // The globals open in the same kind of tab as an environment, so only the key tells them
        // apart.
        label.mark = symbol(tab.key() == model.globals->id ? "globe" : "server.rack");
        if (const auto environment = model.environment(tab.key()))
            label.title = shownName(environment->name);
        break;
    }
    case Tab::Kind::collection:
        label.mark = symbol("square.stack.3d.up");
        if (const auto collection = model.collection(tab.key()))
            label.title = shownName(collection->name);
        break;
    case Tab::Kind::folder:
        label.mark = symbol("folder");
        // A folder is looked up inside its collection, so the tab needs two IDs: collectionID for
        // the collection and key for the folder. The title is set only when both are found.
        if (const auto collection = model.collection(tab.collectionID())) {
            if (const auto* folder = collection->item(tab.key()))
                label.title = shownName(folder->name);
        }
        break;
    case Tab::Kind::changes:
        label.mark = symbol("plusminus");
        // The name from the git model comes first; without one the model's display name for the
        // same key is used.
        label.title = tr("Changes of %1", {shownName(find(lookups.changeRowName, tab.key()).value_or(model.displayName(tab.key())))});
        break;
    case Tab::Kind::commit:
        label.mark = symbol("smallcircle.filled.circle");
        // Without a summary the first seven characters of the commit's ID stand in. A shorter key
        // is used whole, since substr stops at the end of the text.
        label.title = shownName(find(lookups.commitSummary, tab.key()).value_or(tab.key().substr(0, 7)));
        break;
    case Tab::Kind::history:
        label.mark = symbol("clock.arrow.circlepath");
        label.title = tr("History of %1", {shownName(model.displayName(tab.key()))});
        break;
    case Tab::Kind::mock: {
        label.mark = symbol("play.rectangle");
        const auto name = find(lookups.mockName, tab.key());
        label.title = shownName(name.value_or(""));
        // The function is checked here because the find helper handles only lookups that return a
        // text. The dot also needs a name, so a mock the lookup doesn't know is never shown as
        // running.
        if (name && lookups.mockRunning && lookups.mockRunning(tab.key()))
            label.mark.dot = TabMark::Dot::green;
        break;
    }
    case Tab::Kind::conflicts:
        // The text here is a state name for the changeLetter kind, not a symbol name as in the
        // cases above.
        label.mark = mark(TabMark::Kind::changeLetter, "conflicted");
        label.title = tr("Conflicts");
        break;
    }
    return label;
}

// Like the toolbar's help, this and closeTabHelp spell out their shortcut as text, which doesn't
// follow the real key binding.
std::string newTabHelp()
{
    return tr("New request tab (Ctrl+T)");
}

std::string closeTabHelp()
{
    return tr("Close tab (Ctrl+W)");
}

std::vector<std::string> tabContextMenu(const Tab& tab)
{
    std::vector<std::string> items {tr("Close Tab"), tr("Close Other Tabs")};
    // The extra title goes at the end, so the first two keep their positions for all kinds of tab.
    if (tab.kind() == Tab::Kind::request)
        items.push_back(tr("Duplicate Tab"));
    return items;
}

// ---- Web pages and the about panel ----

std::string webPageURL(WebPage page, std::string_view running)
{
    // The comparison is exact: "it" gives the Italian paths, while a longer form such as "it_IT"
    // gives the English ones.
    const bool italian = running == "it";
    std::string_view path;
    switch (page) {
    case WebPage::guide:
        path = italian ? "/guida" : "/en/guide";
        break;
    case WebPage::privacy:
        path = italian ? "/privacy" : "/en/privacy";
        break;
    case WebPage::terms:
        path = italian ? "/condizioni" : "/en/terms";
        break;
    }
    // The paths start with a slash and siteBaseURL ends without one, so joining them needs no
    // separator. Keep it so when either changes.
    return std::string(siteBaseURL) + std::string(path);
}

std::string aboutCredits(const std::optional<std::string>& notices)
{
    std::string credits = tr("KelvorTrevix is made by Kelvor and is free to use.");
    // The notices are added as they are, only their introduction is translated. Without them the
    // introduction is left out too.
    if (notices)
        credits += "\n\n" + tr("KelvorTrevix includes the following open source software.") + "\n\n" + *notices;
    return credits;
}

// ---- Problem report ----

std::string appVersionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build)
{
    // Version "1.4" with build "27" gives "1.4 (27)"; a build without a version gives "? (27)".
    std::string text = shortVersion.value_or("?");
    if (build)
        text += " (" + *build + ")";
    return text;
}

std::string systemLine(std::string_view release, const std::optional<std::string>& osRelease)
{
    // The leading dotted numbers of the release: "6.1.0-18-amd64" gives 6, 1 and 0.
    std::vector<long> numbers;
    std::size_t at = 0;
    // Reads up to three numbers, and each must start with a digit. The cast matters because
    // isdigit is undefined for negative char values.
    while (numbers.size() < 3 && at < release.size() && std::isdigit(static_cast<unsigned char>(release[at]))) {
        long value = 0;
        // The bound keeps a long run of digits from overflowing: a value stops growing once it
        // reaches 1,000,000, so it has seven digits at most. An eighth digit isn't a dot, so it
        // ends the outer loop as well.
        while (at < release.size() && std::isdigit(static_cast<unsigned char>(release[at])) && value < 1'000'000)
            value = value * 10 + (release[at++] - '0');
        numbers.push_back(value);
        // Only a dot leads on to another number. In "6.1.0-18-amd64" the dash after 0 ends the
        // reading, so 18 is not taken for a version number.
        if (at < release.size() && release[at] == '.')
            ++at;
        else
            break;
    }
    std::string line = "Linux ";
    // A release that doesn't start with a digit is shown as it is, and an empty one, which
    // kernelRelease returns on failure, as "Linux ?".
    if (numbers.empty()) {
        line += release.empty() ? "?" : std::string(release);
    } else {
        // A lone major number gets a 0 as its minor: "6" becomes "6.0". A third number is kept,
        // but it is written only above 0, so "6.1.0" gives "6.1" and "6.1.5" stays whole.
        numbers.resize(std::max<std::size_t>(numbers.size(), 2), 0);
        line += std::to_string(numbers[0]) + "." + std::to_string(numbers[1]);
        if (numbers.size() > 2 && numbers[2] > 0)
            line += "." + std::to_string(numbers[2]);
    }
    if (osRelease) {
        if (const auto name = prettyName(*osRelease))
            line += " (" + *name + ")";
    }
    return line;
}

std::optional<std::string> prettyName(std::string_view text)
{
    std::istringstream lines {std::string(text)};
    std::string line;
    std::optional<std::string> found;
    while (std::getline(lines, line)) {
        constexpr std::string_view key = "PRETTY_NAME=";
        // The key has to stand at the very start of the line, so commented or indented assignments
        // are skipped.
        if (!line.starts_with(key))
            continue;
        std::string_view raw = std::string_view(line).substr(key.size());
        // getline removes only the line feed, so a file with CRLF endings would otherwise leave a
        // carriage return at the end of an unquoted name.
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r'))
            raw.remove_suffix(1);
        std::string value;
        if (!raw.empty() && raw.front() == '\'') {
            // Single quotes know no escapes, so the next one ends the value. In 'Debian 12' it is
            // at index 10, which gives the 9 characters between. Without a closing quote the rest
            // of the line is taken.
            const auto end = raw.find('\'', 1);
            value = std::string(raw.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
        } else {
            // Double-quoted and bare values share this loop. A quoted one starts after its quote
            // and ends at the next unescaped one; a bare one runs to the end of the line, spaces
            // included.
            const bool quoted = !raw.empty() && raw.front() == '"';
            for (std::size_t i = quoted ? 1 : 0; i < raw.size(); ++i) {
                const char c = raw[i];
                if (quoted && c == '"')
                    break;
                // The backslash is dropped and the next character taken literally, so an escaped
                // quote doesn't end the value. A backslash at the very end has nothing to escape
                // and is kept.
                if (c == '\\' && i + 1 < raw.size()) {
                    value += raw[++i];
                    continue;
                }
                value += c;
            }
        }
        // The last assignment wins, as in a shell.
        found = value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
    }
    return found;
}

// Returns an empty text when uname fails, so the report is still written.
std::string kernelRelease()
{
    struct utsname names {};
    if (uname(&names) != 0)
        return {};
    return names.release;
}

std::optional<std::string> readOSRelease(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // A few lines of text; a larger file is not one.
    std::string text(64 * 1024, '\0');
    // Reading a file shorter than the buffer sets the stream's fail state, which is normal here,
    // so gcount and not the state tells how much arrived. A file above 64 KiB is cut, not refused.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string gitVersionLine(const std::optional<std::string>& output)
{
    if (!output)
        return tr("git: not found");
    // Output made only of white space counts as no answer.
    const auto first = output->find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return tr("git: not found");
    const auto last = output->find_last_not_of(" \t\r\n");
    // "git version 2.39.2" with a line break after it has first 0 and last 17, so 18 characters
    // are kept. Line breaks inside the text stay.
    return output->substr(first, last - first + 1);
}

std::string problemDiagnostics(std::string_view appVersion, std::string_view system, std::string_view git)
{
    return "KelvorTrevix " + std::string(appVersion) + "\n" + std::string(system) + "\n" + std::string(git);
}

std::optional<std::string> gitVersionOutput(const KelvorPlatform::CancelToken& cancel)
{
    const auto executable = TrevixKit::GitTool::findExecutable();
    if (!executable)
        return std::nullopt;
    // HOME can be unset or empty; the root folder then serves as the place to run git.
    const char* home = std::getenv("HOME");
    try {
        const TrevixKit::GitTool tool {*executable, {}, {}};
        return tool.run({"--version"}, home && *home ? home : "/", true, cancel).text();
    } catch (const KelvorPlatform::CancellationError&) {
        // Cancellation has its own handler ahead of the general one and goes on to the caller.
        // Turned into an empty result, it would read as a computer without git.
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The version is taken by value so that the coroutine owns it: a view could point to text that is
// gone once co_await resumes.
KelvorPlatform::Task<std::string> problemReportDetails(std::string appVersion)
{
    const std::string system = systemLine(kernelRelease(), readOSRelease());
    // Only git goes to a worker, since it starts a process and waits for it. The system line
    // before it is made directly by the caller's thread, from uname and one small file.
    const auto output = co_await KelvorPlatform::onWorker([](const KelvorPlatform::CancelToken& cancel) { return gitVersionOutput(cancel); });
    co_return problemDiagnostics(appVersion, system, gitVersionLine(output));
}

AlertText problemAlert()
{
    // The message ends with a colon, so the diagnostics have to be placed right below it.
    return {tr("Report a Problem"),
            tr("Email %1 and tell us what happened and what you were doing just before. If you paste something from the "
               "console, first remove tokens and other people’s data: the console shows requests and responses as they are.",
               {supportAddress})
                + "\n\n" + tr("The email already includes:"),
            {{tr("Write Email")}, {tr("Copy Address")}, cancelButton()}};
}

std::string supportMailURL(std::string_view diagnostics, std::string_view appVersion)
{
    const std::string subject = tr("Problem with KelvorTrevix %1", {appVersion});
    // The four line breaks leave three empty lines for the answer between the question and the
    // diagnostics.
    const std::string body = tr("What happened, and what were you doing just before?") + "\n\n\n\n" + std::string(diagnostics) + "\n";
    // Only unreserved characters stay as they are, so an "&" in the diagnostics becomes %26 and
    // can't start another field of the link, and a space becomes %20. The "?", "=" and "&" that
    // form the link are added after this step and must stay unencoded.
    const auto encode = [](std::string_view text) { return KelvorPlatform::percentEncoded(text, KelvorPlatform::isUnreservedURLByte); };
    return "mailto:" + std::string(supportAddress) + "?subject=" + encode(subject) + "&body=" + encode(body);
}

} // namespace KelvorTrevix
