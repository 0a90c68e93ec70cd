// The scripts of a gRPC call: before it is made, on every response message, and after it
// ended. They run one at a time through the tab's script queue, with bounded queues.
#include <KelvorTrevix/model/app/AppModel.h>

#include <platform/Translate.h>

using KelvorPlatform::CancellationError;
using KelvorPlatform::tr;
using TrevixKit::ConnectionEnding;
using TrevixKit::ConsoleLine;
using TrevixKit::Event;

namespace KelvorTrevix {

// Runs the script of one event with a snapshot of the tab's variables, then stores its tests,
// errors, logs and variable changes, and also hands the tests back. The tab comes as a shared
// pointer by value, so it outlives the wait for the script even if it is closed meanwhile. An
// empty result can mean a script without tests or a run that no longer counts.
KelvorPlatform::Task<std::vector<TrevixKit::TestResult>> AppModel::runGRPCScript(Event::Listen listen, TrevixKit::GRPCScriptCall call,
                                                                                 KelvorPlatform::UUID runID,
                                                                                 std::optional<std::int64_t> messageNumber,
                                                                                 std::shared_ptr<ConnectionTab> tab)
{
    // A copy of its own, since the model may be gone when the script comes back and its members
    // could then not be read to find that out.
    const auto alive = m_alive;
    std::vector<std::string> texts {Event::scriptFor(listen, tab->events.get())};
    // Where the script ran, for writing its variables back.
    const WriteBackTarget target {space->id, activeEnvironmentID(), tab->collectionID().get()};
    TrevixKit::VariableContext variables = variableContext(tab->collectionID().get());
    // Local variables live as long as the call: what an earlier script of this run set is seen by
    // the next one.
    variables.local = tab->scripts->local;
    // The variables stay in use after this, as the "before" side of the write-back below.
    TrevixKit::ScriptInput input {listen,
                                  tab->itemID().get().value_or(Tab::upperID(tab->id())),
                                  tab->name().get(),
                                  TrevixKit::Request(),
                                  std::nullopt,
                                  variables,
                                  activeEnvironmentName(),
                                  std::move(call)};
    // The only wait in this method. The space, the environment and the tab's collection may change
    // during it, which is why the target and the variables were taken beforehand.
    TrevixKit::ScriptOutput output = co_await runScripts(std::move(texts), std::move(input));
    // The flag is tested before anything of the model is touched.
    if (!*alive || tab->scripts->id != runID)
        co_return {};   // a newer call replaced this one: no trace of the run

    tab->scripts.modify([&](GRPCScriptRun& run) { run.local = output.variables.local; });
    // Both the values the script started from and those it ended with are passed, scope by scope.
    // Locals are not among them, because they belong to the run and were stored just above.
    applyScriptVariables({variables.globals, variables.collection, variables.environment},
                         {output.variables.globals, output.variables.collection, output.variables.environment}, target);
    if (!output.logs.empty()) {
        console.modify([&](std::deque<ConsoleLine>& lines) { lines.insert(lines.end(), output.logs.begin(), output.logs.end()); });
        trimConsole();
    }
    std::vector<TrevixKit::TestResult> tests = std::move(output.tests);
    // The script's results don't carry the event or the message here, so both are stamped on
    // before the tests of different scripts mix in one list.
    for (auto& test : tests) {
        test.listen = listen;
        if (messageNumber)
            test.messageNumber = static_cast<int>(*messageNumber);
    }
    std::optional<std::string> sentence;
    // A script that failed may still have finished some tests, so the error is added to them and
    // replaces nothing. An error "boom" on the third message reads "boom · message 3"; for the
    // scripts before and after the call the text stays as it is.
    if (output.error) {
        sentence = *output.error;
        if (messageNumber)
            *sentence += " \u00B7 " + tr("message %1", {std::to_string(*messageNumber)});
    }
    // Tests and error go in with one change. The tests are copied, since the caller gets them too.
    tab->scripts.modify([&](GRPCScriptRun& run) {
        run.tests.insert(run.tests.end(), tests.begin(), tests.end());
        if (sentence)
            run.errors.push_back(*sentence);
    });
    if (sentence)
        log(ConsoleLine::Level::error, *sentence);
    co_return tests;
}

// Records each message with the run and queues the message script if the run asks for it. The
// entry id goes along so that the tests can later be tied to that entry.
void AppModel::grpcMessageReceived(const TrevixKit::GRPCMessage& message, std::int64_t entryID, ConnectionTab& tab)
{
    const TrevixKit::ScriptMessage received {message.json, std::chrono::system_clock::now()};
    const bool keeps = tab.hasScript(Event::Listen::afterResponse());
    const bool runs = tab.hasScript(Event::Listen::onIncomingMessage());
    bool queue = false;
    std::int64_t number = 0;
    // The count is read in the same change that received the message, so the number is this
    // message's own and not that of a later one.
    tab.scripts.modify([&](GRPCScriptRun& run) {
        queue = run.receive(received, keeps, runs);
        number = run.count;
    });
    // The script may wait long in the queue. It gets a weak pointer, which doesn't keep a closed
    // tab alive, and the run id, by which it notices that a newer call has begun.
    if (queue)
        tab.queueScript(runMessageScript(m_alive, tab.weak_from_this(), tab.scripts->id, received, number, entryID));
}

KelvorPlatform::Task<void> AppModel::runMessageScript(std::shared_ptr<bool> alive, std::weak_ptr<ConnectionTab> weak,
                                                      KelvorPlatform::UUID runID, TrevixKit::ScriptMessage message,
                                                      std::int64_t number, std::int64_t entryID)
{
    auto tab = weak.lock();
    // The order matters: the tab is looked into only once it is known to exist. A script left over
    // from an earlier call ends here without a trace.
    if (!*alive || !tab || tab->scripts->id != runID)
        co_return;
    TrevixKit::GRPCScriptCall call = grpcScriptCall(*tab);
    // Read when the script's turn comes, not when the message arrived, so messages sent in between
    // are included.
    call.messages = tab->scripts->sent;
    call.message = std::move(message);
    auto tests = co_await runGRPCScript(Event::Listen::onIncomingMessage(), std::move(call), runID, number, tab);
    if (!*alive)
        co_return;
    // The run may have been replaced while the script ran, so the edit names the run it is meant
    // for. It is also made after a script error, with whatever tests there were.
    tab->editScripts(runID, [&](GRPCScriptRun& run) { run.messageScriptFinished(entryID, std::move(tests)); });
}

// Goes through the same queue as the message scripts, so those already waiting have their turn
// first and their tests and locals are in place.
void AppModel::grpcCallEnded(ConnectionTab& tab, TrevixKit::ConnectionSession::CallResult call, ConnectionEnding ending)
{
    tab.queueScript(runAfterResponse(m_alive, tab.weak_from_this(), tab.scripts->id, std::move(call), std::move(ending)));
}

namespace {

// The status the after-response script sees for the way the call ended.
std::pair<int, std::string> scriptStatus(const TrevixKit::ConnectionSession::CallResult& call, const ConnectionEnding& ending)
{
    using Kind = ConnectionEnding::Kind;
    // A status without a message gives the script an empty text.
    const auto fromStatus = [](const TrevixKit::GRPCStatus& status) { return std::pair(status.code, status.message.value_or("")); };
    switch (ending.kind()) {
    case Kind::failed:
        // A status the server did give says more than the failure, so it wins. Without one, the
        // code is 14, gRPC's UNAVAILABLE, with the reason as its message.
        if (call.status)
            return fromStatus(*call.status);
        return {14, ending.reason().value_or("")};
    case Kind::call:
        // The status in the ending comes before the one in the call result, which is tried further
        // down.
        if (ending.status())
            return fromStatus(*ending.status());
        break;
    case Kind::cancelled:
        // Reported even when the call result holds a status: a cancel by the user is always code
        // 1, CANCELLED in gRPC.
        return {1, tr("Cancelled by you")};
    case Kind::byServer:
    case Kind::byYou:
    case Kind::lost:
        break;
    }
    if (call.status)
        return fromStatus(*call.status);
    // Neither the ending nor the call gave a status, so the script gets 2, gRPC's UNKNOWN, and the
    // ending's own words.
    return {2, ending.text()};
}

} // namespace

KelvorPlatform::Task<void> AppModel::runAfterResponse(std::shared_ptr<bool> alive, std::weak_ptr<ConnectionTab> weak,
                                                      KelvorPlatform::UUID runID, TrevixKit::ConnectionSession::CallResult call,
                                                      ConnectionEnding ending)
{
    auto tab = weak.lock();
    if (!*alive || !tab || tab->scripts->id != runID)
        co_return;
    // Comes before the check for an after-response script, because skipped messages concern the
    // message script and must be told even if nothing runs after the call.
    if (const auto skipped = tab->scripts->skipped; skipped > 0) {
        const std::string sentence = skipped == 1
            ? tr("On message didn’t run for 1 message: it came faster than the script could keep up.")
            : tr("On message didn’t run for %1 messages: they came faster than the script could keep up.", {std::to_string(skipped)});
        tab->scripts.modify([&](GRPCScriptRun& run) { run.errors.push_back(sentence); });
        tab->session()->logError(sentence);
    }
    if (!tab->hasScript(Event::Listen::afterResponse()))
        co_return;
    // Only an after-response script reads the kept messages, so this notice comes after the check
    // above.
    if (const auto notKept = tab->scripts->notKept; notKept > 0) {
        const std::string sentence = tr("After response saw the first %1 messages; %2 more came after.",
                                        {std::to_string(GRPCScriptRun::keptLimit), std::to_string(notKept)});
        tab->scripts.modify([&](GRPCScriptRun& run) { run.errors.push_back(sentence); });
    }
    auto [code, statusMessage] = scriptStatus(call, ending);
    TrevixKit::GRPCScriptResponse response;
    response.statusCode = code;
    response.statusMessage = std::move(statusMessage);
    response.metadata = call.metadata;
    response.trailers = call.trailers;
    response.messages = tab->scripts->received;
    response.responseTime = call.duration(std::chrono::system_clock::now());
    TrevixKit::GRPCScriptCall view = grpcScriptCall(*tab);
    view.messages = tab->scripts->sent;
    view.response = std::move(response);
    // No message number, so its tests and errors aren't tied to a single message.
    co_await runGRPCScript(Event::Listen::afterResponse(), std::move(view), runID, std::nullopt, tab);
}

} // namespace KelvorTrevix
