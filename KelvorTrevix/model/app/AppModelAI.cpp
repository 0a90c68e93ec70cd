// The application's side of the AI link: starting and stopping it, answering the calls of AI
// apps from snapshots of the open space, and sending for them through the send pipeline with
// the same-server rule and the user's OK.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <TrevixKit/execution/RequestBuilder.h>
#include <mcp-link/TrevixMCP.h>
#include <platform/Text.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

using KelvorPlatform::CancellationError;
using KelvorPlatform::CancelToken;
using TrevixKit::AISpace;
using TrevixKit::ConsoleLine;
using TrevixKit::ResolvedRequest;

namespace {

// The error answer for a call that cannot be finished because the model is gone, the executor
// takes no more work, or the task failed with something other than a cancellation.
constexpr std::string_view quittingText = "KelvorTrevix is quitting.";

// updateAILink compares the link's problem with this text to tell this case from the others, so
// the match holds only while the link reports the very same wording.
std::string inUseText()
{
    return KelvorPlatform::tr("Another copy of KelvorTrevix already answers the AI apps. Quit it, then turn this off and on again.");
}

// What the confirm question shows of the body about to be sent.
std::optional<std::string> bodySummary(const TrevixKit::ResolvedBody& body)
{
    using Body = TrevixKit::ResolvedBody;
    // An empty text body counts as no body, so the question shows none.
    if (const auto* text = std::get_if<Body::Text>(&body.value))
        return text->text.empty() ? std::nullopt : std::optional<std::string>(text->text);
    if (const auto* form = std::get_if<Body::URLEncoded>(&body.value)) {
        // Pairs are joined as they are, without percent-encoding: a=1 and b=x y show as "a=1&b=x
        // y". A form without pairs gives an empty string, not none.
        std::string joined;
        for (std::size_t i = 0; i < form->pairs.size(); ++i)
            joined += (i ? "&" : "") + form->pairs[i].name + "=" + form->pairs[i].value;
        return joined;
    }
    // Only the number of fields is shown, never their names or contents.
    if (const auto* parts = std::get_if<Body::Multipart>(&body.value))
        return parts->parts.size() == 1 ? KelvorPlatform::tr("Form data: 1 field")
                                        : KelvorPlatform::tr("Form data: %1 fields", {std::to_string(parts->parts.size())});
    if (const auto* file = std::get_if<Body::File>(&body.value))
        return KelvorPlatform::tr("The file %1", {shownName(file->path)});
    return std::nullopt;
}

} // namespace

// Puts the answerer in place before update is called, so a call that comes in as soon as the link
// starts already finds it.
void AppModel::updateAILink()
{
    // Calls arrive on the link's threads: they come to this executor, and find the model gone
    // once it is.
    std::weak_ptr<bool> alive = m_alive;
    // On the link's own thread only ref is used, to post the job. The plain pointers on and model
    // are followed inside that job, and only after the flag has been checked.
    KelvorPlatform::Executor* on = &executor();
    AppModel* model = this;
    m_ai->setAnswerer([alive, ref = on->ref(), on, model](MCPLink::Call call, CancelToken cancel,
                                                         std::function<void(MCPLink::Answer)> reply) {
        auto quitting = [reply] { reply(MCPLink::Answer {std::string(quittingText), true}); };
        const bool posted = ref.post([alive, on, model, call = std::move(call), cancel, reply]() mutable {
            // An expired flag and a flag set to false both mean the model is gone; model must not
            // be touched before this test.
            const auto flag = alive.lock();
            if (!flag || !*flag) {
                reply(MCPLink::Answer {std::string(quittingText), true});
                return;
            }
            // Most calls are answered here, in this one turn of the executor.
            if (auto answer = model->answerLinkCallAtOnce(call)) {
                reply(std::move(*answer));
                return;
            }
            // The call is still whole here, since the attempt above took it by const reference,
            // and can be moved into the task. The cancel token goes along, so cancelling it
            // reaches a send or a question that is still waiting.
            KelvorPlatform::spawn(
                *on, model->answerLinkCall(std::move(call)),
                [reply](KelvorPlatform::Outcome<MCPLink::Answer> outcome) {
                    try {
                        // get() rethrows what ended the task, so each way out of it sends one
                        // reply and the caller is not left waiting.
                        reply(outcome.get());
                    } catch (const CancellationError&) {
                        reply(MCPLink::Answer {"Cancelled.", true});
                    } catch (...) {
                        reply(MCPLink::Answer {std::string(quittingText), true});
                    }
                },
                cancel);
        });
        // A refused job never runs and so never replies; the answer has to come from here.
        if (!posted)
            quitting();
    });
    const auto problem = m_ai->update(m_aiAccess.get(), m_terms->isAccepted);
    // The in-use case is left out of the console but still reaches aiProblem below. Setting that
    // without a condition also clears an old problem once update reports none.
    if (problem && *problem != inUseText())
        log(ConsoleLine::Level::error, *problem);
    aiProblem.set(problem);
}

void AppModel::stopAILink()
{
    m_ai->stop();
}

// The snapshot to use across a co_await or on another thread: it holds its own copy of the
// collections and drops the pointer into the model.
AISpace AppModel::makeAISpace() const
{
    AISpace snapshot = borrowedAISpace();
    snapshot.collections = collections.get();
    snapshot.borrowedCollections = nullptr;
    return snapshot;
}

// Points at the model's collections instead of copying them, so the result is good only within the
// current turn of the executor, before anything changes them.
AISpace AppModel::borrowedAISpace() const
{
    AISpace snapshot;
    snapshot.spaceName = space->name();
    const TrevixKit::VariableEnvironment* active = nullptr;
    // active stays null when no environment is chosen or the chosen ID matches none. The snapshot
    // then has no environment name or rows, and every environment lands in otherEnvironments.
    if (activeEnvironmentID())
        for (const auto& candidate : environments.get())
            if (candidate.id == *activeEnvironmentID()) {
                active = &candidate;
                break;
            }
    // Built without a collection, as it serves only the environment and the globals; the loop
    // below builds one context per collection for its own variables.
    const TrevixKit::VariableContext context = variableContext(std::nullopt);
    if (active) {
        snapshot.environmentName = active->name;
        snapshot.environment = AISpace::Rows {active->values, context.environment};
    }
    snapshot.globals = AISpace::Rows {globals->values, context.globals};
    snapshot.borrowedCollections = &collections.get();
    for (const auto& collection : collections.get())
        snapshot.collectionVariables[collection.id] = AISpace::Rows {collection.variables, variableContext(collection.id).collection};
    for (const auto& environment : environments.get())
        if (!active || environment.id != active->id)
            snapshot.otherEnvironments.push_back(localValues->overlay(environment.values, environment.id, false));
    // Has to come last, because the secret values are collected from the snapshot as filled in
    // above.
    snapshot.knownSecrets = aiSecrets(snapshot);
    return snapshot;
}

// Returns the cached mask while the key is unchanged. The key has six fixed entries and one per
// collection, eight for two collections; a single write to the globals changes the third and
// forces a new scan.
std::shared_ptr<const TrevixKit::SecretMask> AppModel::aiSecrets(const AISpace& snapshot) const
{
    // Collecting the values scans every request of the space, so it is done again only after
    // a write to anything the snapshot is made of. Writes are counted, not compared: a text
    // re-entered in another Unicode form compares equal, yet its new bytes must be masked.
    // The layout facts the variables depend on are taken as they are now.
    std::vector<std::uint64_t> key {collections.writes(),
                                    environments.writes(),
                                    globals.writes(),
                                    localValues.writes(),
                                    m_activeEnvironmentID.writes(),
                                    m_repository->hasGlobalsFile() ? 1u : 0u};
    key.reserve(key.size() + collections->size());
    for (const auto& collection : collections.get())
        key.push_back(m_repository->isV3(collection.id) ? 1u : 0u);
    // The first call has no mask yet and builds one whatever the key says. Answers that still hold
    // the old mask keep it alive through their shared pointer.
    if (!m_aiSecrets.mask || key != m_aiSecrets.key)
        m_aiSecrets = AISecretsCache {std::move(key), std::make_shared<const TrevixKit::SecretMask>(snapshot.secretValues())};
    return m_aiSecrets.mask;
}

// Gives none for the tools that need the task. Nothing suspends between taking the borrowed
// snapshot and answering from it, which is what makes borrowing enough here.
std::optional<MCPLink::Answer> AppModel::answerLinkCallAtOnce(const MCPLink::Call& call)
{
    // list_requests walks the whole space and send_request waits: both go their own way. The
    // others read one request or the variables in force, bounded work that costs less than
    // handing it to a worker and back. The link server counts on this split: it watches only
    // the other calls for a hang-up.
    if (!TrevixMCP::answeredAtOnce(call.tool))
        return std::nullopt;
    // Logged only after the test above, so a call passed on to answerLinkCall is logged once, over
    // there.
    log(ConsoleLine::Level::info, KelvorPlatform::tr("%1 asked for %2.", {shownName(call.client), shownName(call.tool)}));
    const auto answer = borrowedAISpace().answer(call.tool, call.arguments);
    return MCPLink::Answer {answer.text, answer.isError};
}

// Tries the immediate path again, so it gives a full answer for any tool even when its caller has
// not tried that first.
KelvorPlatform::Task<MCPLink::Answer> AppModel::answerLinkCall(MCPLink::Call call)
{
    if (auto answer = answerLinkCallAtOnce(call))
        co_return std::move(*answer);
    log(ConsoleLine::Level::info, KelvorPlatform::tr("%1 asked for %2.", {shownName(call.client), shownName(call.tool)}));
    if (call.tool == "send_request")
        co_return co_await answerAISend(std::move(call));
    // The snapshot is taken here; the tool works on it away from this thread.
    const AISpace snapshot = makeAISpace();
    const auto answer = co_await KelvorPlatform::onWorker(
        [snapshot, tool = call.tool, arguments = call.arguments] { return snapshot.answer(tool, arguments); });
    co_return MCPLink::Answer {answer.text, answer.isError};
}

// Prepares the request from a snapshot, works out the saved server, sends through performSend with
// approveAISend as the gate, then turns the outcome into an answer. Every refusal and failure
// comes back as an error answer with its reason.
KelvorPlatform::Task<MCPLink::Answer> AppModel::answerAISend(MCPLink::Call call)
{
    const std::weak_ptr<bool> alive = m_alive;
    auto gone = [&alive] {
        const auto flag = alive.lock();
        return !flag || !*flag;
    };
    // Taken before the send and handed to the later answers next to a fresh snapshot, so they know
    // the secrets from both before and after it.
    std::optional<TrevixKit::SecretMask> mask;
    AISpace::Prepared prepared;
    {
        const AISpace snapshot = makeAISpace();
        mask = *snapshot.secretMask();
        prepared = snapshot.prepareSend(call.arguments);
    }
    // prepareSend gives either a text, which is the reason for refusing, or the Send to carry out.
    if (const auto* refusal = std::get_if<std::string>(&prepared)) {
        log(ConsoleLine::Level::info, KelvorPlatform::tr("%1: not sent. %2", {shownName(call.client), isolated(*refusal)}));
        co_return MCPLink::Answer {*refusal, true};
    }
    const AISpace::Send send = std::get<AISpace::Send>(prepared);

    // Where the saved request goes before any change and any script: the server it must keep.
    std::optional<std::string> baseline;
    // Built from the saved request, not the changed one, with its own auth or else the inherited
    // one. If it cannot be built, baseline stays none and checkServer has to decide without it.
    try {
        const auto auth = send.saved.auth ? send.saved.auth : inheritedAuth(send.collectionID, send.itemID).auth;
        baseline = TrevixKit::RequestBuilder::build(send.saved, auth, send.behavior, variableContext(send.collectionID), clientSettings()).url;
    } catch (const std::exception&) {
    }

    const auto environmentName = activeEnvironmentName();
    // Names what an Allow Until Quit covers: this item in this space under this environment.
    // Having no environment is stored as an empty ID, so it is a case of its own.
    const AIAllowance key {space->id, activeEnvironmentID().value_or(""), send.itemID, send.name,
                           environmentName ? *environmentName : KelvorPlatform::tr("No Environment")};
    SendDraft draft;
    draft.name = send.name;
    draft.request = send.request;
    draft.behavior = send.behavior;
    draft.events = send.events;
    draft.collectionID = send.collectionID;
    draft.itemID = send.itemID;
    draft.requestID = send.itemID;
    draft.local = send.variables;
    draft.sentBy = call.client;
    for (const auto& change : send.changes)
        draft.changes.push_back(change.summary());

    // Filled by the callbacks and read after the send to see how far it got: sent is empty if
    // nothing went out, checked if the approval was never asked.
    auto sent = std::make_shared<std::optional<ResolvedRequest>>();
    auto checked = std::make_shared<std::optional<ResolvedRequest>>();
    OnSent onSent = [sent](const ResolvedRequest& request) { *sent = request; };
    // Stores the request before judging it, so that a refusal can still be answered with the
    // request it was about.
    Approval approval = [this, send, baseline, client = call.client, key, checked](ResolvedRequest resolved) {
        *checked = resolved;
        return approveAISend(send, baseline, client, key, std::move(resolved));
    };
    SendResult result = co_await performSend(std::move(draft), std::move(onSent), OnScriptError(), std::move(approval));
    // The send may have waited on the user or the network, so no member is used before this test.
    if (gone())
        co_return MCPLink::Answer {std::string(quittingText), true};

    const AISpace fresh = makeAISpace();
    const ResolvedRequest* request = *sent ? &**sent : nullptr;
    // This branch reads **sent directly, so it relies on performSend calling onSent before it
    // reports a received response.
    if (const auto* received = std::get_if<SendOutcome::Received>(&result.outcome.value)) {
        const auto answer = co_await KelvorPlatform::onWorker([fresh, send, request = **sent, response = received->response,
                                                                tests = result.tests, errors = result.scriptErrors, mask] {
            return fresh.sendAnswer(send, request, response, tests, errors, mask);
        });
        co_return MCPLink::Answer {answer.text, answer.isError};
    }
    if (const auto* failed = std::get_if<SendOutcome::Failed>(&result.outcome.value)) {
        // Whether onSent ran decides the wording. A message "timeout" becomes "Sent, but no
        // response came: timeout" or "Not sent: timeout", which tells the AI app whether the
        // server may already have acted.
        const std::string text = (request ? "Sent, but no response came: " : "Not sent: ") + failed->message;
        const auto answer = fresh.errorAnswer(text, request, mask);
        co_return MCPLink::Answer {answer.text, true};
    }
    if (const auto* refused = std::get_if<SendOutcome::Refused>(&result.outcome.value)) {
        // Nothing went out; the request the check judged still has its credentials hidden.
        const auto answer = fresh.errorAnswer(refused->message, *checked ? &**checked : nullptr, mask);
        // Logs the text of the finished answer, not the raw refusal, so the console gets what the
        // AI app gets.
        log(ConsoleLine::Level::info, KelvorPlatform::tr("%1: \u201C%2\u201D not sent. %3", {shownName(call.client), shownName(send.name), shownName(answer.text)}));
        co_return MCPLink::Answer {answer.text, true};
    }
    if (result.outcome.isSkipped())
        co_return MCPLink::Answer {"Not sent: the request\u2019s pre-request script skipped it (pm.execution.skipRequest).", true};
    // Any outcome not handled above is reported as cancelled.
    log(ConsoleLine::Level::info, KelvorPlatform::tr("%1 cancelled \u201C%2\u201D.", {shownName(call.client), shownName(send.name)}));
    co_return MCPLink::Answer {"Cancelled.", true};
}

// Returns none to let the request go, or the reason it may not. The server is checked first, so a
// request refused for its server never becomes a question, and no earlier grant can let it
// through.
KelvorPlatform::Task<std::optional<std::string>> AppModel::approveAISend(AISpace::Send send, std::optional<std::string> baseline,
                                                                         std::string client, AIAllowance key, ResolvedRequest resolved)
{
    if (auto refusal = AISpace::checkServer(baseline, resolved.url))
        co_return refusal;
    co_return co_await confirmAISend(std::move(send), std::move(resolved), std::move(client), std::move(key));
}

KelvorPlatform::Task<std::optional<std::string>> AppModel::confirmAISend(AISpace::Send send, ResolvedRequest request, std::string client,
                                                                         AIAllowance key)
{
    // Uppercased only for the comparison, so "get" passes like GET; the question still shows the
    // method as written.
    const std::string method = KelvorPlatform::asciiUppercased(request.method);
    if (method == "GET" || method == "HEAD" || method == "OPTIONS")
        co_return std::nullopt;
    // A reference into aiAllowed, used only before the wait below; the list may change during it.
    const auto& granted = aiAllowed.get();
    if (std::find(granted.begin(), granted.end(), key) != granted.end()) {
        log(ConsoleLine::Level::info,
            KelvorPlatform::tr("%1: \u201C%2\u201D sent without asking: you allowed it until you quit.", {shownName(client), shownName(send.name)}));
        co_return std::nullopt;
    }
    // One question at a time: a second request is turned away at once instead of queued.
    if (aiQuestion.get())
        co_return std::string("Not sent. KelvorTrevix is already asking the user about another request. Try again once they have answered.");

    const TrevixKit::SecretMask mask = makeAISpace().hideSecrets(request);
    std::optional<std::string> note;
    // Explains why a request allowed before is asked about again. With a grant under Staging and
    // Production now active, the note reads "You allowed this request in Staging, not in
    // Production."
    for (const auto& grant : granted)
        if (grant.spaceID == key.spaceID && grant.itemID == key.itemID && grant.environmentID != key.environmentID) {
            note = KelvorPlatform::tr("You allowed this request in %1, not in %2.", {shownName(grant.environmentName), shownName(key.environmentName)});
            break;
        }
    std::vector<std::string> changes;
    for (const auto& change : send.changes)
        changes.push_back(change.summary());
    std::optional<std::string> body = bodySummary(request.body);
    // Masked first and cut after: a secret lying across the 2000-character limit would otherwise
    // lose its end and no longer be recognised.
    if (body)
        body = KelvorPlatform::firstCharacters(mask.mask(*body).text, 2000);
    auto question = std::make_shared<AIQuestion>(client, send.name, send.place, request.method, mask.mask(request.url).text,
                                                 activeEnvironmentName(), std::move(changes), std::move(body), std::move(note),
                                                 executor().now());
    aiQuestion.set(question);
    // Held in a local so that the presenter that showed the question also closes it, even if the
    // model goes away during the wait.
    const auto presenter = aiPresenter;
    if (presenter)
        presenter->show(question);

    const std::weak_ptr<bool> alive = m_alive;
    AIQuestion::Answer answer = AIQuestion::Answer::cancelled;
    try {
        answer = co_await AIQuestion::wait(question, aiConfirmSeconds);
    } catch (const CancellationError&) {
        question->answer(AIQuestion::Answer::cancelled);   // cancelled before the wait began
    }
    // Comes before the check of the flag because it uses locals only; the window has to close even
    // when the model is gone.
    if (presenter)
        presenter->close(question.get());
    const auto flag = alive.lock();
    if (!flag || !*flag)
        co_return std::string("Cancelled.");
    // Cleared only while it is still this question, so that another one set meanwhile is kept.
    // Until this runs, other requests are turned away.
    if (aiQuestion.get() == question)
        aiQuestion.set(nullptr);

    switch (answer) {
    case AIQuestion::Answer::send:
        co_return std::nullopt;
    case AIQuestion::Answer::allowUntilQuit:
        aiAllowed.modify([&key](std::vector<AIAllowance>& list) {
            // The same grant may have been added during the wait; it is kept in the list once.
            if (std::find(list.begin(), list.end(), key) == list.end())
                list.push_back(key);
        });
        co_return std::nullopt;
    case AIQuestion::Answer::dontSend:
        co_return std::string("Not sent. The user chose Don\u2019t Send in KelvorTrevix.");
    case AIQuestion::Answer::timedOut:
        // The cast drops any fraction: 120.0 reads as "120", not "120.000000".
        co_return "Not sent. Nobody answered in KelvorTrevix within " + std::to_string(static_cast<long long>(aiConfirmSeconds)) +
            " seconds. Ask the user, then try again.";
    case AIQuestion::Answer::cancelled:
        break;
    }
    co_return std::string("Cancelled.");
}

} // namespace KelvorTrevix
