/*
 * Turns a send or a gRPC call into one JSON state object, has ScriptWorker run the scripts over
 * it, and folds the answer into an output that starts as a copy of the input's variables and
 * request. The state built before the run is kept until the end, because scope changes are found
 * by comparing it with the state that comes back. Members of an unexpected type are passed over on
 * the way back, so the output then keeps its starting value. Runs share no data here except the
 * kept thread and its flag, which runOffThread claims before it hands the blocking run to a pool.
 */
#include <TrevixKit/execution/ScriptRunner.h>

#include <TrevixKit/execution/ScriptEngine.h>
#include <TrevixKit/execution/ScriptWorker.h>
#include <TrevixKit/model/JSONWriter.h>
#include <platform/OutsideMarks.h>
#include <platform/Translate.h>
#include <platform/WorkerPool.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace TrevixKit {

namespace {

// Used for both the HTTP and the gRPC response time: 0.1234 s becomes 123.4 and then 123.
double roundedMilliseconds(double seconds)
{
    return std::round(seconds * 1000);   // halves away from zero
}

// Unlike the response times this keeps its fraction, so message timestamps less than a millisecond
// apart can still differ.
double millisecondsSince1970(std::chrono::system_clock::time_point date)
{
    return std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
}

JSONValue textMap(const std::map<std::string, std::string>& map)
{
    JSONObject object;
    object.reserve(map.size());
    for (const auto& [key, value] : map)
        object.set(key, value);
    return object;
}

// Disabled rows go along too, marked with the inverse of isEnabled; readHeader turns the mark
// round again on the way back.
JSONValue rowObjects(const std::vector<KeyValue>& rows)
{
    JSONArray array;
    for (const KeyValue& row : rows)
        array.push_back(JSONObject {{"key", row.key}, {"value", row.value}, {"disabled", !row.isEnabled}});
    return array;
}

JSONValue headerObjects(const std::vector<HTTPHeader>& headers)
{
    JSONArray array;
    for (const HTTPHeader& header : headers)
        array.push_back(JSONObject {{"key", header.name}, {"value", header.value}});
    return array;
}

JSONValue messageObject(const ScriptMessage& message)
{
    return JSONObject {{"json", message.json}, {"timestamp", millisecondsSince1970(message.date)}};
}

JSONValue messageObjects(const std::vector<ScriptMessage>& messages)
{
    JSONArray array;
    for (const ScriptMessage& message : messages)
        array.push_back(messageObject(message));
    return array;
}

// A map from text to text, or none.
std::optional<std::map<std::string, std::string>> readTextMap(const JSONValue* value)
{
    // None tells run to leave the local variables as they were, while an empty object gives an
    // empty map and so clears them.
    if (!value || !value->isObject())
        return std::nullopt;
    std::map<std::string, std::string> map;
    for (const auto& [key, member] : *value->asObject()) {
        // One member that is not text rejects the whole map. The local map is replaced as a whole,
        // so skipping just that member would delete its variable.
        if (!member.isString())
            return std::nullopt;
        map[key] = *member.asString();
    }
    return map;
}

std::string stopText(ScriptWatchdog::Reason reason, const std::string& name, double limit)
{
    using KelvorPlatform::tr;
    switch (reason) {
    case ScriptWatchdog::Reason::cancelled:
        return tr("The %1 was stopped.", {name});
    case ScriptWatchdog::Reason::timedOut:
        // Whole seconds, the fraction cut off (the caller passes a finite limit; keep the cast defined anyway).
        return tr("The %1 ran for more than %2 s and was stopped.",
                  {name, std::to_string(static_cast<long long>(std::clamp(std::trunc(limit), 0.0, 1e15)))});
    case ScriptWatchdog::Reason::outOfMemory:
        return tr("The %1 used too much memory and was stopped.", {name});
    }
    // Reached only for a value outside the enumerators; the switch has no default, so a new reason
    // needs its own case to get a sentence.
    return {};
}

// The thread kept for script runs, and whether a run holds it.
struct KeptThread {
    KelvorPlatform::WorkerPool pool {1};
    // Set by the exchange in runOffThread and cleared only by ReleaseKept, so at most one run at a
    // time holds the kept pool.
    std::atomic<bool> taken {false};
};

KeptThread& keptThread()
{
    static KeptThread instance;
    return instance;
}

// Frees the kept thread when the run holding it is dropped, whether it ran or not.
struct ReleaseKept {
    // A unique_ptr does not call its deleter on null, so a run that went to the shared pool cannot
    // free the thread another run holds. The release store pairs with the acquire in runOffThread.
    void operator()(KeptThread* kept) const { kept->taken.store(false, std::memory_order_release); }
};

} // namespace

// The scripts and the input are taken by value because a coroutine can outlive its caller's
// arguments; its frame owns them until they move into the worker's lambda.
KelvorPlatform::Task<ScriptOutput> ScriptRunner::runOffThread(std::vector<std::string> scripts, ScriptInput input,
                                                              double limit)
{
    KeptThread& kept = keptThread();
    // The exchange claims the flag and tells its old value in one step. Of two runs starting
    // together, one reads false and holds the kept thread, and the other reads true, gets null and
    // uses the shared pool.
    std::unique_ptr<KeptThread, ReleaseKept> hold(kept.taken.exchange(true, std::memory_order_acquire) ? nullptr : &kept);
    // The pool is picked while hold is still here; the lambda below takes hold over, so the claim
    // lasts as long as that lambda.
    KelvorPlatform::WorkerPool& pool = hold ? kept.pool : KelvorPlatform::WorkerPool::shared();
    co_return co_await KelvorPlatform::onWorker(
        pool, [scripts = std::move(scripts), input = std::move(input), limit,
               hold = std::move(hold)](const KelvorPlatform::CancelToken& cancel) {
            // The cancel callback has its own reference to the flag, so the flag exists for
            // whichever of the callback and the run lasts longer.
            auto stop = std::make_shared<ScriptStop>();
            auto registration = cancel.onCancel([stop] { stop->stop(); });
            return run(scripts, input, *stop, limit);
        });
}

std::string ScriptRunner::scriptName(const Event::Listen& listen)
{
    if (listen == Event::Listen::prerequest())
        return KelvorPlatform::tr("pre-request script");
    if (listen == Event::Listen::test())
        return KelvorPlatform::tr("post-response script");
    return KelvorPlatform::tr("%1 script", {listen.title()});
}

// Gives the result of a run that changed nothing. Early returns in run rely on it: the send goes
// on with the variables and the request it came with.
ScriptOutput ScriptRunner::defaultOutput(const ScriptInput& input)
{
    ScriptOutput output;
    output.variables = input.variables;
    output.request = input.request;
    return output;
}

JSONValue ScriptRunner::stateJSON(const ScriptInput& input)
{
    return stateJSON(input, true);
}

// Builds the members the prelude reads from `__state`. The response and gRPC members are set only
// when the input has them, so a script before the send finds no response in the state. With
// withResponseBody false the body text is left out, and the caller has to pass it on by itself, as
// run does through the job.
JSONValue ScriptRunner::stateJSON(const ScriptInput& input, bool withResponseBody)
{
    const VariableContext& variables = input.variables;
    JSONObject state;
    state.set("environment", textMap(KeyValue::dictionary(variables.environment)));
    state.set("globals", textMap(KeyValue::dictionary(variables.globals)));
    state.set("collectionVariables", textMap(KeyValue::dictionary(variables.collection)));
    state.set("local", textMap(variables.local));
    state.set("data", textMap(variables.data));
    // No chosen environment and an empty name look the same to the scripts.
    state.set("environmentName", input.environmentName.value_or(""));
    state.set("info", JSONObject {{"eventName", input.listen.rawValue},
                                  {"requestName", input.requestName},
                                  {"requestId", input.requestID},
                                  {"iteration", 0},
                                  {"iterationCount", 1}});
    const Request& request = input.request;
    state.set("request", JSONObject {{"method", request.method},
                                     {"url", request.url.raw},
                                     {"headers", rowObjects(request.headers)},
                                     {"body", JSONObject {{"mode", std::string(RequestBody::rawValue(request.body.mode))},
                                                          {"raw", request.body.raw}}}});
    state.set("skipRequest", false);
    if (input.response) {
        const HTTPResponse& response = *input.response;
        JSONObject object {{"code", response.statusCode},
                           {"status", response.statusText()},
                           {"headers", headerObjects(response.headers)}};
        if (withResponseBody)
            object.set("body", response.bodyText());
        object.set("responseTime", roundedMilliseconds(response.duration));
        object.set("responseSize", response.totalBytes());
        state.set("response", std::move(object));
        JSONObject cookies;
        for (const CookieInfo& cookie : response.cookies)
            cookies.set(cookie.name, cookie.value);
        state.set("cookies", std::move(cookies));
    }
    if (input.grpc) {
        const GRPCScriptCall& call = *input.grpc;
        JSONObject grpc {{"url", call.url},
                         {"methodPath", call.methodPath},
                         {"metadata", rowObjects(call.metadata)},
                         {"messages", messageObjects(call.messages)}};
        if (call.authType)
            grpc.set("auth", JSONObject {{"type", *call.authType}});
        state.set("grpc", std::move(grpc));
        // The response and the single message belong to the call in the input but sit beside
        // `grpc` in the state, as top-level members.
        if (call.response) {
            const GRPCScriptResponse& response = *call.response;
            state.set("grpcResponse", JSONObject {{"statusCode", response.statusCode},
                                                  {"statusMessage", response.statusMessage},
                                                  {"metadata", headerObjects(response.metadata)},
                                                  {"trailers", headerObjects(response.trailers)},
                                                  {"messages", messageObjects(response.messages)},
                                                  {"responseTime", roundedMilliseconds(response.responseTime)}});
        }
        if (call.message)
            state.set("grpcMessage", messageObject(*call.message));
    }
    return state;
}

// Works on differences only, so rows the scripts did not touch stay as they are. Sent {a: 1, b: 2}
// and read back {a: 1, c: 3}: a is equal and skipped, c is set, and b is removed because its key
// is gone.
void ScriptRunner::applyScopeChanges(const JSONValue* sent, const JSONValue* readBack, std::vector<KeyValue>& rows)
{
    // A scope that did not come back as an object is left alone rather than emptied, and
    // members that are not text count as untouched: only the prelude's own texts change rows.
    if (!readBack || !readBack->isObject())
        return;
    // A named object, since `before` is a reference and needs something that lives to the end of
    // the method. With nothing usable sent, each text read back counts as new and nothing is
    // removed.
    const JSONObject empty;
    const JSONObject& before = sent && sent->isObject() ? *sent->asObject() : empty;
    const JSONObject& after = *readBack->asObject();
    for (const auto& [key, value] : after) {
        if (!value.isString())
            continue;
        const JSONValue* old = before.find(key);
        if (!old || !old->isString() || *old->asString() != *value.asString())
            KeyValue::setValue(*value.asString(), key, rows);
    }
    for (const auto& [key, value] : before) {
        // Asks only whether the key is there, so a key whose value came back as something other
        // than text keeps its row.
        if (!after.contains(key))
            KeyValue::removeAll(key, rows);
    }
}

TestResult ScriptRunner::readTest(const JSONValue& element, const ScriptInput& input)
{
    TestResult result;
    if (const JSONValue* name = element.member("name"); name && name->isString())
        result.name = *name->asString();
    if (const JSONValue* passed = element.member("passed"); passed && passed->isBool())
        result.passed = passed->asBool();
    if (const JSONValue* message = element.member("message"); message && message->isString())
        result.message = *message->asString();
    // Only results of gRPC calls carry the kind of script they came from.
    if (input.grpc)
        result.listen = input.listen;
    return result;
}

KeyValue ScriptRunner::readHeader(const JSONValue& object)
{
    KeyValue row;
    if (const JSONValue* key = object.member("key"); key && key->isString())
        row.key = *key->asString();
    if (const JSONValue* value = object.member("value"))
        row.value = value->text();
    const JSONValue* disabled = object.member("disabled");
    // Only a true boolean disables the row; a missing member or one of another type leaves it
    // enabled.
    row.isEnabled = !(disabled && disabled->asBool() == true);
    return row;
}

void ScriptRunner::readRequest(const JSONValue& object, Request& request)
{
    if (const JSONValue* method = object.member("method"); method && method->isString())
        request.method = *method->asString();
    // setRaw is called only for a text that differs, so a script that leaves the URL alone leaves
    // the request's URL object untouched.
    if (const JSONValue* url = object.member("url"); url && url->isString() && *url->asString() != request.url.raw)
        request.url.setRaw(*url->asString());
    if (const JSONValue* headers = object.member("headers"); headers && headers->isArray()) {
        std::vector<KeyValue> rows;
        // Headers are taken over all or none: one element that is not an object keeps the
        // request's own list, rather than dropping a single header from it.
        bool allObjects = true;
        for (const JSONValue& element : *headers->asArray()) {
            if (!element.isObject()) {
                allObjects = false;
                break;
            }
            rows.push_back(readHeader(element));
        }
        if (allObjects && rows != request.headers)
            request.headers = std::move(rows);
    }
    if (const JSONValue* body = object.member("body"); body && body->isObject()) {
        // Only the raw text is read back. The mode is sent to the scripts, but a change to it has
        // no effect on the request.
        if (const JSONValue* raw = body->member("raw"); raw && raw->isString() && *raw->asString() != request.body.raw)
            request.body.raw = *raw->asString();
    }
}

ScriptOutput ScriptRunner::run(const std::vector<std::string>& scripts, const ScriptInput& input, const ScriptStop& stop,
                               double limit)
{
    return run(scripts, input, stop, limit, Options {});
}

// Sends the job, then reads the answer in a fixed order: start error, unreadable results, tests
// and console lines, the error text, and last the state. An early return leaves the later parts at
// their defaults.
ScriptOutput ScriptRunner::run(const std::vector<std::string>& scripts, const ScriptInput& input, const ScriptStop& stop,
                               double limit, const Options& options)
{
    ScriptOutput output = defaultOutput(input);
    // Comes before the engine check, so a send without scripts reports no error when the engine
    // functions are missing.
    if (scripts.empty())
        return output;
    // Without its time limit a script could run for ever: nothing starts.
    if (!options.engine) {
        output.error = ScriptWatchdog::missingFunctionsText();
        return output;
    }

    // The response body goes in apart from the JSON text: it is the largest member, and
    // JSON would escape, copy and parse it once more.
    const JSONValue state = stateJSON(input, false);
    ScriptEngine::Job job;
    try {
        job.state = JSONWriter::write(state);
    } catch (const KelvorPlatform::Error&) {
        return output;
    }
    // Without a response the body stays unset, which the worker is told apart from an empty body.
    if (input.response)
        job.body = input.response->bodyText();
    job.scripts = scripts;
    job.limit = limit;
    job.memoryBudget = options.memoryBudget;
    const ScriptEngine::Outcome outcome = ScriptWorker::run(job, stop);
    if (outcome.startError) {
        output.error = outcome.startError;
        return output;
    }

    const std::string name = scriptName(input.listen);
    // A stopped run always says so, even when nothing else could be read back.
    const auto finish = [&](ScriptOutput& out) {
        // Replaces an error that is already set. A script cut off by its time limit may also have
        // left an error, and the user is then told of the limit.
        if (outcome.reason)
            out.error = stopText(*outcome.reason, name, limit);
        return out;
    };
    // Results that cannot be read are an error of the run, never a run without tests.
    const auto unreadable = [&](const std::string& detail) {
        output.error = KelvorPlatform::tr("The results of the %1 couldn’t be read: %2", {name, KelvorPlatform::markedName(detail)});
        return finish(output);
    };
    if (outcome.readBackError)
        return unreadable(*outcome.readBackError);
    // A worker that had to be killed brings a reason but no read-back; the output is then the
    // input's data with the stop text.
    if (!outcome.readBack)
        return finish(output);
    const bool outOfMemory = outcome.reason == ScriptWatchdog::Reason::outOfMemory;
    const JSONValue& readBack = *outcome.readBack;
    const JSONValue* stateBack = readBack.member("state");
    const JSONValue* results = readBack.member("results");
    // Both parts are checked before either is used, so an incomplete answer adds no tests and
    // changes no variables.
    if (!stateBack || !stateBack->isObject() || !results || !results->isObject())
        return unreadable(KelvorPlatform::tr("they aren’t complete."));

    if (const JSONValue* tests = results->member("tests"); tests && tests->isArray()) {
        for (const JSONValue& element : *tests->asArray()) {
            if (element.isObject())
                output.tests.push_back(readTest(element, input));
        }
    }
    if (const JSONValue* logs = results->member("logs"); logs && logs->isArray()) {
        for (const JSONValue& element : *logs->asArray()) {
            if (!element.isObject())
                continue;
            ConsoleLine::Level level = ConsoleLine::Level::log;
            // A level that is unknown or missing becomes log, so the line is still shown.
            if (const JSONValue* raw = element.member("level"); raw && raw->isString())
                level = ConsoleLine::levelFrom(*raw->asString()).value_or(ConsoleLine::Level::log);
            const JSONValue* message = element.member("message");
            output.logs.emplace_back(level, message && message->isString() ? *message->asString() : std::string());
        }
    }
    if (const JSONValue* error = results->member("error"); error && error->isString())
        output.error = KelvorPlatform::tr("There was an error in the %1: %2", {name, KelvorPlatform::markedName(*error->asString())});
    // Called for its effect on output. It has to follow the script's error above, or that text
    // would replace the stop text.
    finish(output);
    // After running out of memory the tests and console lines are kept, but no variable, request
    // or skip change is. After a timeout or a cancel, a state that was read back is still applied
    // below.
    if (outOfMemory)
        return output;

    if (const JSONValue* skip = stateBack->member("skipRequest"); skip && skip->isBool())
        output.skipRequest = *skip->asBool();
    // Three scopes are carried over as differences into their rows. The data values are sent but
    // not read back, so scripts cannot change them for later steps.
    applyScopeChanges(state.member("environment"), stateBack->member("environment"), output.variables.environment);
    applyScopeChanges(state.member("globals"), stateBack->member("globals"), output.variables.globals);
    applyScopeChanges(state.member("collectionVariables"), stateBack->member("collectionVariables"),
                      output.variables.collection);
    if (auto local = readTextMap(stateBack->member("local")))
        output.variables.local = std::move(*local);
    // The output's request is still the copy of the input's, so readRequest compares against what
    // the scripts were given.
    if (const JSONValue* request = stateBack->member("request"); request && request->isObject())
        readRequest(*request, output.request);
    return output;
}

} // namespace TrevixKit
