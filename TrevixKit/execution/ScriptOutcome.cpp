// How a run's outcome travels from the script worker to the window's process, apart from the
// engine so that the window's process never links it.
#include <TrevixKit/execution/ScriptEngine.h>

namespace TrevixKit {

// These texts are what encode writes and reasonFrom compares with, so both sides of the pipe must
// agree on them.
std::string_view ScriptEngine::rawValue(ScriptWatchdog::Reason reason)
{
    switch (reason) {
    case ScriptWatchdog::Reason::timedOut: return "timedOut";
    case ScriptWatchdog::Reason::cancelled: return "cancelled";
    case ScriptWatchdog::Reason::outOfMemory: return "outOfMemory";
    }
    // Reached only by a value outside the enumerators.
    return "timedOut";
}

std::optional<ScriptWatchdog::Reason> ScriptEngine::reasonFrom(std::string_view rawValue)
{
    // A new reason must be added to this list as well as to rawValue; otherwise decode turns its
    // text into no reason at all.
    for (auto reason : {ScriptWatchdog::Reason::timedOut, ScriptWatchdog::Reason::cancelled,
                        ScriptWatchdog::Reason::outOfMemory}) {
        if (ScriptEngine::rawValue(reason) == rawValue)
            return reason;
    }
    return std::nullopt;
}

// Absent members are left out instead of being written as null, so an outcome with nothing set
// becomes an empty object, which decode turns back into an empty outcome.
JSONValue ScriptEngine::encode(const Outcome& outcome)
{
    JSONObject object;
    if (outcome.reason)
        object.set("reason", rawValue(*outcome.reason));
    if (outcome.startError)
        object.set("startError", *outcome.startError);
    if (outcome.readBackError)
        object.set("readBackError", *outcome.readBackError);
    if (outcome.readBack)
        object.set("readBack", *outcome.readBack);
    return object;
}

// Accepts whatever it can use: a text member that is missing or of another type stays absent, and
// so does a reason with an unknown name.
ScriptEngine::Outcome ScriptEngine::decode(const JSONValue& value)
{
    Outcome outcome;
    if (const JSONValue* reason = value.member("reason"); reason && reason->isString())
        outcome.reason = reasonFrom(*reason->asString());
    if (const JSONValue* error = value.member("startError"); error && error->isString())
        outcome.startError = *error->asString();
    if (const JSONValue* error = value.member("readBackError"); error && error->isString())
        outcome.readBackError = *error->asString();
    // Taken without a check of its type, so whoever applies it has to check the shape of the state
    // and the results.
    if (const JSONValue* readBack = value.member("readBack"))
        outcome.readBack = *readBack;
    return outcome;
}

} // namespace TrevixKit
