// Sending a request end to end, and the variables and auth a send uses.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/app/ConsoleRows.h>

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/ai/AISummary.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/ScriptRunner.h>
#include <TrevixKit/execution/SentCredentials.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>

#include <cmath>
#include <cstdio>

using KelvorPlatform::CancellationError;
using KelvorPlatform::CancelToken;
using TrevixKit::Collection;
using TrevixKit::ConsoleLine;
using TrevixKit::Event;
using TrevixKit::HTTPResponse;
using TrevixKit::KeyValue;
using TrevixKit::LocalValues;
using TrevixKit::ResolvedRequest;
using TrevixKit::ScriptInput;
using TrevixKit::ScriptOutput;
using TrevixKit::VariableContext;

namespace KelvorTrevix {

// Carries a request from a draft to its outcome, and works out the variables and auth it goes out
// with. A tab's send is spawned on the executor, takes a snapshot of the tab and runs performSend,
// which goes through pre-request scripts, building, approval, exchange and test scripts in that
// order. Each stage can end the send early with its own outcome, and cancellation is checked after
// the waits so that a cancelled send stops changing the model. Script changes to variables are
// written back as differences to the space, environment and collection noted at the start.
// History, console and local values are shared state of the model, changed along the way.
std::string formatDuration(double seconds)
{
    // The unit is chosen before rounding: 0.25 gives "250 ms" and 1.5 gives "1.50 s", while 0.9996
    // is still below one second and gives "1000 ms".
    if (seconds < 1.0)
        return std::to_string(static_cast<long long>(std::llround(seconds * 1000))) + " ms";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

const HTTPResponse* AppModel::SendOutcome::response() const
{
    // The pointer refers into this outcome, so it is valid only while the outcome lives and keeps
    // holding Received. Every other alternative gives null.
    const auto* received = std::get_if<Received>(&value);
    return received ? &received->response : nullptr;
}

// Failed and Refused both carry a text to show. Received, Cancelled and Skipped give null, so a
// caller can't tell from null alone which of them it has.
const std::string* AppModel::SendOutcome::failure() const
{
    if (const auto* failed = std::get_if<Failed>(&value))
        return &failed->message;
    if (const auto* refused = std::get_if<Refused>(&value))
        return &refused->message;
    return nullptr;
}

// Copies what the send needs out of the tab, so edits made while the request is under way don't
// reach it.
AppModel::SendDraft AppModel::SendDraft::fromTab(const RequestTab& tab)
{
    SendDraft draft;
    draft.name = tab.name().get();
    draft.request = tab.request.get();
    draft.behavior = tab.behavior.get();
    draft.events = tab.events.get();
    draft.collectionID = tab.collectionID().get();
    draft.itemID = tab.itemID().get();
    // A tab without a saved item has no item ID, so the ID handed to scripts is then derived from
    // the tab's own ID.
    draft.requestID = tab.itemID().get().value_or(Tab::upperID(tab.id()));
    return draft;
}

void AppModel::sendOpenTab(std::shared_ptr<RequestTab> tab)
{
    // A second send replaces the first. The cancelled run ends without setting a state or tests,
    // so it can't overwrite what is set here for the new one.
    if (tab->task.get())
        tab->task->value().cancel();
    // Cleared before the new run is spawned, so results of the previous send never stand beside
    // the new one, and nothing the new run reports is wiped.
    tab->state.set(ResponseState::sending());
    tab->tests.set({});
    tab->scriptErrors.set({});
    auto handle = KelvorPlatform::spawn(executor(), runTabSend(tab));
    tab->task.set(TaskRef(std::move(handle)));
}

KelvorPlatform::Task<void> AppModel::runTabSend(std::shared_ptr<RequestTab> tab)
{
    // The callbacks hold the tab weakly: a closed tab is gone for them, not kept alive.
    std::weak_ptr<RequestTab> weak = tab;
    // The request and script errors reach the tab through the callbacks while the send runs; the
    // outcome and test results are set after it returns. The null approval means a send from a tab
    // asks nobody.
    SendResult result = co_await performSend(
        SendDraft::fromTab(*tab),
        [weak](const ResolvedRequest& request) {
            if (auto open = weak.lock())
                open->sent.set(request);
        },
        [weak](const std::string& error) {
            if (auto open = weak.lock())
                open->scriptErrors.modify([&](std::vector<std::string>& errors) { errors.push_back(error); });
        },
        nullptr);
    // A cancelled send leaves the tab to whoever cancelled it.
    if (result.outcome.isCancelled())
        co_return;
    if (auto* received = std::get_if<SendOutcome::Received>(&result.outcome.value)) {
        // Set before the state, so the test results are already in place when the tab turns to
        // received.
        tab->tests.set(std::move(result.tests));
        // Moved, not copied: a big body's copy alone would hold the window.
        tab->state.set(ResponseState::received(std::move(received->response)));
    } else if (const std::string* message = result.outcome.failure()) {
        // Refused outcomes come here too, since failure() gives their message as well.
        tab->state.set(ResponseState::failed(*message));
    } else if (result.outcome.isSkipped()) {
        tab->state.set(ResponseState::skipped());
    }
}

// Gives nothing both when no environment is active and when the active ID matches no environment
// in the list.
std::optional<std::string> AppModel::activeEnvironmentName() const
{
    if (!activeEnvironmentID())
        return std::nullopt;
    for (const auto& candidate : environments.get()) {
        if (candidate.id == *activeEnvironmentID())
            return candidate.name;
    }
    return std::nullopt;
}

// Collects the scripts for one phase in running order: the collection's, then those of the folders
// on the item's path, then the draft's own. Folders count only for a draft with an item ID, and a
// draft whose collection isn't found keeps just its own script.
std::vector<std::string> AppModel::scripts(const Event::Listen& listen, const SendDraft& draft,
                                           const std::optional<Collection>& found) const
{
    std::vector<std::string> all;
    if (found) {
        all.push_back(Event::scriptFor(listen, found->events));
        if (draft.itemID) {
            for (const auto& folder : found->path(*draft.itemID))
                all.push_back(Event::scriptFor(listen, folder.events));
        }
    }
    all.push_back(Event::scriptFor(listen, draft.events));
    std::vector<std::string> kept;
    for (auto& script : all) {
        // Scripts of nothing but whitespace are dropped, so an empty result tells performSend that
        // the phase can be left out entirely.
        if (script.find_first_not_of(" \t\n\r\v\f") != std::string::npos)
            kept.push_back(std::move(script));
    }
    return kept;
}

KelvorPlatform::Task<ScriptOutput> AppModel::runScripts(std::vector<std::string> texts, ScriptInput input)
{
    // Cancelling the send stops a running script through its stop flag.
    co_return co_await TrevixKit::ScriptRunner::runOffThread(std::move(texts), std::move(input), m_services.scriptTimeLimit);
}

// Appends the script's log lines first and its error after them, so the console reads in the order
// things happened. The error is also returned for the caller to keep in the result.
std::optional<std::string> AppModel::logScriptOutput(const ScriptOutput& output)
{
    if (!output.logs.empty())
        console.modify([&](std::deque<ConsoleLine>& lines) { lines.insert(lines.end(), output.logs.begin(), output.logs.end()); });
    if (output.error) {
        log(ConsoleLine::Level::error, *output.error);
        return output.error;
    }
    return std::nullopt;
}

// Runs one send and reports how it ended in the result's outcome; errors from building and from
// the exchange become Failed instead of leaving as exceptions. The callbacks and the approval may
// be empty and are then passed over. Script errors alone don't end the send.
KelvorPlatform::Task<AppModel::SendResult> AppModel::performSend(SendDraft draft, OnSent onSent, OnScriptError onScriptError,
                                                                 Approval approval)
{
    // Every early end of a cancelled send gives only what the result holds so far; nothing
    // below may touch the model after a cancellation, which may come from its destruction.
    SendResult result;
    // Used for every cancelled end. Script errors gathered so far stay in the result, test results
    // don't, and the model isn't touched.
    const auto cancelled = [&result] {
        result.outcome.value = SendOutcome::Cancelled {};
        result.tests.clear();
        return result;
    };
    const CancelToken token = co_await KelvorPlatform::currentCancelToken();
    const auto client = m_client;
    try {
        // Preparation. Secret values the keyring hasn't given yet are asked for once more: it
        // may have been unlocked since.
        if (!secretsLoaded.get())
            co_await readSecretsLate(UnlockAsk::yes);
        const std::optional<Collection> found = collection(draft.collectionID);
        // Built after the late keyring read, so secret values that arrived just now are part of
        // it.
        VariableContext variables = variableContext(draft.collectionID);
        variables.local = draft.local;
        // Noted before anything runs: if the user picks another environment during the send,
        // script changes still go to the one the send started with.
        const WriteBackTarget target {space->id, activeEnvironmentID(), draft.collectionID};
        // A saved item is listed in the history by its name, an unsaved request by its URL as
        // typed, with variables unresolved.
        const std::string historyName = draft.itemID ? draft.name : draft.request.url.raw;
        const std::optional<TrevixKit::Auth> auth = effectiveAuth(draft.request.auth, draft.collectionID, draft.itemID).auth;
        // Scripts change this copy. The draft keeps the request as written, and that is what the
        // history records.
        TrevixKit::Request toBuild = draft.request;

        // Pre-request phase.
        if (auto texts = scripts(Event::Listen::prerequest(), draft, found); !texts.empty()) {
            // The input gets its own copy of the variables, so the originals remain as the
            // "before" side when the script's changes are worked out.
            ScriptInput input {Event::Listen::prerequest(), draft.requestID, draft.name, draft.request, std::nullopt,
                               variables, activeEnvironmentName(), std::nullopt};
            ScriptOutput output = co_await runScripts(std::move(texts), input);
            if (token.isCancelled())
                co_return cancelled();
            // Passes the rows from before and after the run, not just the result, so that
            // write-back can carry over what the script changed and leave other rows as they now
            // are.
            applyScriptVariables({variables.globals, variables.collection, variables.environment},
                                 {output.variables.globals, output.variables.collection, output.variables.environment},
                                 target);
            // A script error is logged, kept and reported, but the send goes on with whatever
            // request and variables the script left.
            if (auto error = logScriptOutput(output)) {
                result.scriptErrors.push_back(*error);
                if (onScriptError)
                    onScriptError(*error);
            }
            // A skipped request ends here, with the script's variable changes already applied but
            // no history entry and no network line in the console.
            if (output.skipRequest) {
                result.outcome.value = SendOutcome::Skipped {};
                co_return result;
            }
            // From here on the script's request and variables are the ones in use. They are also
            // the "before" side for the test phase, so changes already written back aren't counted
            // a second time.
            toBuild = std::move(output.request);
            variables = std::move(output.variables);
        }

        // A secret the keyring couldn't give would go out empty: the request is not sent.
        if (const auto name = unreadSecret(toBuild, auth, variables)) {
            result.outcome.value = SendOutcome::Failed {KelvorPlatform::tr(
                "“%1” is a secret variable whose value couldn’t be read from your keyring, so the request wasn’t sent. "
                "Unlock your keyring, then send again.",
                {shownName(*name)})};
            co_return result;
        }

        // Building.
        ResolvedRequest resolved;
        try {
            resolved = TrevixKit::RequestBuilder::build(toBuild, auth, draft.behavior, variables, clientSettings());
        } catch (const std::exception& error) {
            // A request that can't be built never went out, so this end writes neither a console
            // line nor a history entry.
            result.outcome.value = SendOutcome::Failed {TrevixKit::HTTPClient::message(error)};
            co_return result;
        }

        // Approval.
        if (approval) {
            // The approval sees the fully resolved request, the same object that is sent
            // afterwards. No value lets the send go on; a text refuses it and becomes the
            // outcome's message.
            std::optional<std::string> refusal = co_await approval(resolved);
            if (token.isCancelled())
                co_return cancelled();
            if (refusal) {
                result.outcome.value = SendOutcome::Refused {std::move(*refusal)};
                co_return result;
            }
        }
        if (token.isCancelled())
            co_return cancelled();
        // Called before the exchange, so the caller knows what was sent even when the exchange
        // fails.
        if (onSent)
            onSent(resolved);

        // Exchange.
        HTTPResponse response;
        // Holds an ordinary failure until after the try, so HTTP errors and other exceptions share
        // one path, while cancellations leave by their own.
        std::exception_ptr failure;
        try {
            response = co_await client->send(resolved);
        } catch (const CancellationError&) {
            throw;
        } catch (const TrevixKit::HTTPError& error) {
            // The client can report a cancellation as an HTTP error of this kind; it must not show
            // up as a failed request.
            if (error.kind() == TrevixKit::HTTPError::Kind::cancelled)
                co_return cancelled();
            failure = std::current_exception();
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        if (failure) {
            // An error that comes in while the send is being cancelled counts as the cancellation,
            // so it leaves no trace in the console or history.
            if (token.isCancelled())
                co_return cancelled();
            const std::string message = TrevixKit::HTTPClient::message(failure);
            log(ConsoleLine::Level::error, consoleRequestLine(resolved.method, resolved.url, " – " + isolated(message), variables,
                                                              TrevixKit::SentCredentials::values(resolved)));
            // With no response, the entry is recorded without status code and duration.
            recordSendEntry(draft, historyName, nullptr);
            result.outcome.value = SendOutcome::Failed {message};
            co_return result;
        }

        // After the response.
        if (token.isCancelled())
            co_return cancelled();
        // Logged before the test scripts run, so their output follows the request's line. A status
        // of 200 after a quarter of a second reads " 200 · 250 ms".
        log(ConsoleLine::Level::network, consoleRequestLine(resolved.method, resolved.url,
                                                            " " + std::to_string(response.statusCode) + " · " + formatDuration(response.duration),
                                                            variables, TrevixKit::SentCredentials::values(resolved)));
        auto texts = scripts(Event::Listen::test(), draft, found);
        if (texts.empty()) {
            // Recorded before the next line moves the response away, as the entry reads its status
            // and duration.
            recordSendEntry(draft, historyName, &response);
            result.outcome.value = SendOutcome::Received {std::move(response)};
            co_return result;
        }
        // Tests see the request as the pre-request scripts left it, not the resolved one. The
        // response is copied, because it is still needed for the history and the outcome.
        ScriptInput input {Event::Listen::test(), draft.requestID, draft.name, toBuild, response,
                           variables, activeEnvironmentName(), std::nullopt};
        ScriptOutput output = co_await runScripts(std::move(texts), input);
        // A cancellation during the tests gives up the response too: the network line is already
        // in the console, but no history entry is written.
        if (token.isCancelled())
            co_return cancelled();
        applyScriptVariables({variables.globals, variables.collection, variables.environment},
                             {output.variables.globals, output.variables.collection, output.variables.environment}, target);
        // A failing test script doesn't turn the send into a failure; the outcome is still
        // Received.
        if (auto error = logScriptOutput(output)) {
            result.scriptErrors.push_back(*error);
            if (onScriptError)
                onScriptError(*error);
        }
        recordSendEntry(draft, historyName, &response);
        result.outcome.value = SendOutcome::Received {std::move(response)};
        result.tests = std::move(output.tests);
        co_return result;
    } catch (const CancellationError&) {
        // Catches cancellations thrown out of any awaited step above, including the one rethrown
        // from the exchange.
        co_return cancelled();
    }
}

// Tries again to read the secret values and hands them to the model if they still fit. A failed
// read changes nothing and reports nothing; the caller finds secretsLoaded still false.
KelvorPlatform::Task<void> AppModel::readSecretsLate(UnlockAsk ask)
{
    const std::shared_ptr<TrevixKit::WorkspaceFiles> store = files.get();
    if (!store || readingSpace.get())
        co_return;
    // The wait may outlast the model, so this flag is looked at before any member is used again.
    const std::weak_ptr<bool> alive = m_alive;
    // One unlock prompt at a time: while one is open, another send reads without asking.
    const bool unlock = ask == UnlockAsk::yes && !m_askingUnlock;
    if (unlock)
        m_askingUnlock = true;
    // On a worker: the unlock prompt waits for the user, and the window goes on meanwhile.
    std::optional<TrevixKit::SecretValues> read = co_await KelvorPlatform::onWorker([store, unlock]() -> std::optional<TrevixKit::SecretValues> {
        try {
            return unlock ? store->secrets().loadUnlocking() : store->secrets().load();
        } catch (...) {
            // A keyring error becomes "nothing read", so it doesn't end the send that was waiting
            // for it.
            return std::nullopt;
        }
    });
    if (const auto live = alive.lock(); !live || !*live)
        co_return;   // the model went away while the keyring answered
    // Cleared only by the call that set it, and before the result is judged, so a failed or
    // refused unlock can be asked for again by a later send.
    if (unlock)
        m_askingUnlock = false;
    // The values are taken only if the same store is still open, no space is being read and nobody
    // else loaded them meanwhile; otherwise they could belong to a space that was left.
    if (read && files.get() == store && !readingSpace.get() && !secretsLoaded.get())
        useSecrets(*read);
}

std::optional<std::string> AppModel::unreadSecret(const TrevixKit::Request& request, const std::optional<TrevixKit::Auth>& auth,
                                                  const VariableContext& variables) const
{
    if (secretsLoaded.get())
        return std::nullopt;
    // Only variables this request and its auth use are looked at, so an unread secret elsewhere
    // doesn't hold the send back.
    return unreadSecret(TrevixKit::AISummary::usedVariables(request, auth, variables), variables);
}

// Stores the draft's request, not the resolved one, so variables stay as references in the
// history. A null response marks an exchange that failed.
void AppModel::recordSendEntry(const SendDraft& draft, const std::string& historyName, const HTTPResponse* response)
{
    TrevixKit::HistoryEntry entry(historyName, draft.request, response ? std::optional<int>(response->statusCode) : std::nullopt,
                                  response ? std::optional<double>(response->duration) : std::nullopt,
                                  std::chrono::system_clock::now());
    entry.sentBy = draft.sentBy;
    entry.changes = draft.changes;
    addHistoryEntry(std::move(entry));
}

TrevixKit::RequestSettings AppModel::clientSettings() const
{
    TrevixKit::RequestSettings settings;
    // Without a stored timeout, 0 is passed on; redirects and certificate checks are on unless the
    // settings say otherwise.
    settings.timeout = defaults().numberValue("requestTimeoutSeconds").value_or(0);
    settings.followRedirects = defaults().boolValue("followRedirects").value_or(true);
    settings.verifyTLS = defaults().boolValue("verifySSL").value_or(true);
    settings.userAgent = "KelvorTrevix/" + (m_services.shortVersion.empty() ? std::string("0") : m_services.shortVersion);
    return settings;
}

void AppModel::addHistoryEntry(TrevixKit::HistoryEntry entry)
{
    // Newest first, which lets the trimming below cut from the back and drop the oldest.
    history.modify([&](std::deque<TrevixKit::HistoryEntry>& list) { list.push_front(std::move(entry)); });
    // A limit below 0, which the settings never write, counts as 0.
    const std::int64_t limit = std::max<std::int64_t>(0, defaults().integerValue("historyLimit").value_or(defaultHistoryLimit));
    // With a limit of 2 and a third entry added, the oldest goes. A limit of 0 removes the entry
    // just added as well.
    if (history->size() > static_cast<std::size_t>(limit)) {
        history.modify([&](std::deque<TrevixKit::HistoryEntry>& list) { list.resize(static_cast<std::size_t>(limit)); });
    }
    historyChanged.set(true);
    scheduleSave();
}

void AppModel::deleteHistoryEntry(std::string_view id)
{
    // An ID that matches nothing leaves the list as it is, yet a save is still scheduled.
    history.modify([&](std::deque<TrevixKit::HistoryEntry>& list) {
        std::erase_if(list, [&](const TrevixKit::HistoryEntry& entry) { return entry.id == id; });
    });
    historyChanged.set(true);
    scheduleSave();
}

void AppModel::clearHistory()
{
    history.set({});
    historyChanged.set(true);
    scheduleSave();
}

// Variables and auth -------------------------------------------------------------------------

VariableContext AppModel::variableContext(const std::optional<std::string>& collectionID) const
{
    const LocalValues& local = localValues.get();
    VariableContext context;
    // Local values are laid over the globals only when the repository has a globals file.
    // applyScriptVariables makes the same distinction when it writes back.
    context.globals = m_repository->hasGlobalsFile() ? local.overlay(globals->values, globals->id, false) : globals->values;
    // The collection's variables are read in place: copying the whole collection for them
    // would cost more than the rest of the context.
    const Collection* found = nullptr;
    if (collectionID)
        for (const auto& candidate : collections.get())
            if (candidate.id == *collectionID) {
                found = &candidate;
                break;
            }
    // False without a collection and for v3 collections. Write-back has to use the same rule, or
    // it would split rows differently from how they were joined here.
    const bool secretsTakeLocal = collectionID && !m_repository->isV3(*collectionID);
    // A collection that isn't found counts as having no variables of its own.
    context.collection = local.overlay(found ? found->variables : std::vector<KeyValue> {},
                                       LocalValues::collectionOwner(collectionID.value_or("")), secretsTakeLocal);
    // If the active ID matches no environment, the context's environment rows stay empty.
    if (activeEnvironmentID()) {
        for (const auto& candidate : environments.get()) {
            if (candidate.id == *activeEnvironmentID()) {
                context.environment = local.overlay(candidate.values, candidate.id, false);
                break;
            }
        }
    }
    return context;
}

// A request's own auth wins, and then no source name is given. Otherwise a saved item inherits,
// and the result names the folder or collection the auth came from.
AppModel::EffectiveAuth AppModel::effectiveAuth(const std::optional<TrevixKit::Auth>& own,
                                                const std::optional<std::string>& collectionID,
                                                const std::optional<std::string>& itemID) const
{
    if (own)
        return {own, std::nullopt};
    // Without an item ID there is no place in the collection to inherit from, so even a given
    // collection ID yields no auth.
    if (!itemID)
        return {};
    return inheritedAuth(collectionID, itemID);
}

AppModel::EffectiveAuth AppModel::effectiveAuth(const RequestTab& tab) const
{
    return effectiveAuth(tab.request->auth, tab.collectionID().get(), tab.itemID().get());
}

AppModel::EffectiveAuth AppModel::inheritedAuth(const std::optional<std::string>& collectionID,
                                                const std::optional<std::string>& itemID) const
{
    // Read in place: a copy of a big collection, or of the folders above the item with all
    // they hold, would cost the window a long pause.
    const Collection* found = collectionID ? findCollection(*this, *collectionID) : nullptr;
    if (!found)
        return {};
    if (itemID) {
        const auto folders = enclosingFolders(found->items, *itemID);
        // Walked from the back, so the folder nearest to the item is asked first. If the outer
        // folder has auth and the inner one has none, the outer one's is used; the collection's
        // comes last.
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
            if ((*folder)->auth)
                return {(*folder)->auth, (*folder)->name};
        }
    }
    if (found->auth)
        return {found->auth, found->name};
    return {};
}

// Carries what a script changed onto the rows as they are now, since the user may have edited them
// while it ran. Each scope is split into shared rows, which go to the environment or collection,
// and local values, which are gathered and saved once at the end.
void AppModel::applyScriptVariables(const ScopeRows& before, const ScopeRows& after, const WriteBackTarget& target)
{
    // After a switch to another space the changes are dropped, as their targets aren't open any
    // more.
    if (space->id != target.spaceID)
        return;
    // All scopes write into this one copy, so the local values are set once rather than three
    // times.
    LocalValues working = localValues.get();

    // Globals: split between the shared file and this computer only when the repository has a
    // globals file; otherwise they live on this computer and take the changes directly.
    const std::string globalsID = globals->id;
    if (m_repository->hasGlobalsFile()) {
        const auto view = KeyValue::applyChanges(before.globals, after.globals,
                                                 localValues->overlay(globals->values, globalsID, false));
        std::vector<KeyValue> shared = globals->values;
        working.split(view, shared, globalsID, false);
        // The shared rows are touched only if they really differ; a change that stays on this
        // computer doesn't mark the environment as changed.
        if (shared != globals->values)
            changeEnvironment(globalsID, [&](TrevixKit::VariableEnvironment& e) { e.values = shared; });
    } else {
        const auto changed = KeyValue::applyChanges(before.globals, after.globals, globals->values);
        if (changed != globals->values)
            changeEnvironment(globalsID, [&](TrevixKit::VariableEnvironment& e) { e.values = changed; });
    }

    // When the globals are themselves the target environment they were handled above, and a second
    // pass would apply changes to them again.
    if (target.environmentID && *target.environmentID != globalsID) {
        // An environment deleted during the send is passed over, and so is a deleted collection
        // below.
        if (const auto found = environment(*target.environmentID)) {
            const auto view = KeyValue::applyChanges(before.environment, after.environment,
                                                     localValues->overlay(found->values, found->id, false));
            std::vector<KeyValue> shared = found->values;
            working.split(view, shared, found->id, false);
            if (shared != found->values)
                changeEnvironment(found->id, [&](TrevixKit::VariableEnvironment& e) { e.values = shared; });
        }
    }

    if (target.collectionID) {
        if (const auto found = collection(target.collectionID)) {
            const std::string owner = LocalValues::collectionOwner(found->id);
            const bool secretsTakeLocal = !m_repository->isV3(found->id);
            const auto view = KeyValue::applyChanges(before.collection, after.collection,
                                                     localValues->overlay(found->variables, owner, secretsTakeLocal));
            std::vector<KeyValue> shared = found->variables;
            working.split(view, shared, owner, secretsTakeLocal);
            if (shared != found->variables)
                changeSettings(found->id, [&](Collection& c) { c.variables = shared; });
        }
    }

    // Compared first, so a script that changed no local value causes no write.
    if (working != localValues.get()) {
        localValues.set(std::move(working));
        saveLocalValues();
    }
}

} // namespace KelvorTrevix
