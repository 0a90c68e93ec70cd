#include <TrevixKit/execution/ScriptEngine.h>

#include <TrevixKit/execution/ScriptPrelude.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <JavaScriptCore/JavaScript.h>

namespace TrevixKit {

namespace {

// Owns one engine string.
struct EngineString {
    JSStringRef ref;
    explicit EngineString(std::string_view utf8)
    {
        const std::u16string units = KelvorPlatform::toUTF16(utf8);
        ref = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size());
    }
    ~EngineString() { JSStringRelease(ref); }
    EngineString(const EngineString&) = delete;
    EngineString& operator=(const EngineString&) = delete;
};

// UTF-8 of an engine string; an unpaired surrogate becomes U+FFFD.
std::string utf8(JSStringRef string)
{
    const auto* units = reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(string));
    return KelvorPlatform::fromUTF16(std::u16string_view(units, JSStringGetLength(string)));
}

std::string textOf(JSContextRef context, JSValueRef value)
{
    if (!value)
        return {};
    JSStringRef string = JSValueToStringCopy(context, value, nullptr);
    if (!string)
        return {};
    std::string text = utf8(string);
    JSStringRelease(string);
    return text;
}

// One fresh context in its own group, so nothing survives a run or is shared between runs.
struct EngineContext {
    JSContextGroupRef group = JSContextGroupCreate();
    JSGlobalContextRef context = group ? JSGlobalContextCreateInGroup(group, nullptr) : nullptr;
    ~EngineContext()
    {
        if (context)
            JSGlobalContextRelease(context);
        if (group)
            JSContextGroupRelease(group);
    }
};

// The prelude as one engine string, made once: engine strings are immutable and may be
// shared between threads.
JSStringRef preludeString()
{
    static const JSStringRef string = [] {
        const std::u16string units = KelvorPlatform::toUTF16(ScriptPrelude::text());
        return JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size());
    }();
    return string;
}

JSValueRef member(JSContextRef context, JSObjectRef object, const char* name)
{
    EngineString key(name);
    return JSObjectGetProperty(context, object, key.ref, nullptr);
}

JSObjectRef functionIn(JSContextRef context, JSObjectRef object, const char* name)
{
    JSValueRef value = member(context, object, name);
    if (!value || !JSValueIsObject(context, value))
        return nullptr;
    JSObjectRef function = JSValueToObject(context, value, nullptr);
    return function && JSObjectIsFunction(context, function) ? function : nullptr;
}

// The read-back's own copy as JSON. The prelude builds it from objects without a prototype
// and arrays it filled itself, a few levels deep; the depth bound only guards that promise.
JSONValue jsonOf(JSContextRef context, JSValueRef value, int depth)
{
    switch (JSValueGetType(context, value)) {
    case kJSTypeBoolean:
        return JSValueToBoolean(context, value);
    case kJSTypeNumber:
        return JSValueToNumber(context, value, nullptr);
    case kJSTypeString:
        return textOf(context, value);
    case kJSTypeObject:
        break;
    default:
        return nullptr;
    }
    if (depth > 8)
        return nullptr;
    JSObjectRef object = JSValueToObject(context, value, nullptr);
    if (!object)
        return nullptr;
    if (JSValueIsArray(context, value)) {
        JSONArray array;
        const double length = JSValueToNumber(context, member(context, object, "length"), nullptr);
        for (unsigned i = 0; i < length; ++i)
            array.push_back(jsonOf(context, JSObjectGetPropertyAtIndex(context, object, i, nullptr), depth + 1));
        return array;
    }
    JSONObject result;
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
    const std::size_t count = JSPropertyNameArrayGetCount(names);
    for (std::size_t i = 0; i < count; ++i) {
        JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
        result.set(utf8(name), jsonOf(context, JSObjectGetProperty(context, object, name, nullptr), depth + 1));
    }
    JSPropertyNameArrayRelease(names);
    return result;
}

} // namespace

ScriptEngine::Outcome ScriptEngine::run(const Job& job, const ScriptStop& stop,
                                        const ScriptWatchdog::EngineFunctions& functions,
                                        const std::function<void()>& armed, std::function<bool()> stopProbe)
{
    Outcome outcome;
    const auto startError = [&](const std::string& detail) {
        outcome.startError = KelvorPlatform::tr("The script engine couldn’t start: ") + detail;
        return outcome;
    };
    EngineContext engine;
    if (!engine.context)
        return startError(KelvorPlatform::tr("no context could be made."));
    JSGlobalContextRef context = engine.context;
    JSObjectRef global = JSContextGetGlobalObject(context);

    JSValueRef stateValue = JSValueMakeFromJSONString(context, EngineString(job.state).ref);
    JSObjectRef stateObject = stateValue ? JSValueToObject(context, stateValue, nullptr) : nullptr;
    if (!stateObject)
        return startError(KelvorPlatform::tr("the state isn’t JSON."));
    JSObjectSetProperty(context, global, EngineString("__state").ref, stateValue, kJSPropertyAttributeNone, nullptr);
    // The response body goes in as one engine string rather than through the JSON text:
    // it is the largest member, and JSON would escape, copy and parse it once more.
    if (job.body) {
        JSValueRef response = member(context, stateObject, "response");
        JSObjectRef responseObject = response ? JSValueToObject(context, response, nullptr) : nullptr;
        if (!responseObject)
            return startError(KelvorPlatform::tr("the state has no response."));
        JSValueRef body = JSValueMakeString(context, EngineString(*job.body).ref);
        JSObjectSetProperty(context, responseObject, EngineString("body").ref, body, kJSPropertyAttributeNone, nullptr);
    }

    JSValueRef exception = nullptr;
    JSValueRef hooksValue = JSEvaluateScript(context, preludeString(), nullptr, nullptr, 1, &exception);
    if (exception)
        return startError(textOf(context, exception));
    // Taken before any script runs, so a script that replaces globals cannot change them.
    JSObjectRef hooks = hooksValue ? JSValueToObject(context, hooksValue, nullptr) : nullptr;
    JSObjectRef runScript = hooks ? functionIn(context, hooks, "run") : nullptr;
    JSObjectRef readBack = hooks ? functionIn(context, hooks, "readBack") : nullptr;
    JSObjectRef readResults = hooks ? functionIn(context, hooks, "readResults") : nullptr;
    if (!runScript || !readBack || !readResults)
        return startError(KelvorPlatform::tr("its prelude is incomplete."));

    // The watchdog stays armed while the results are read back: a getter that never ends
    // must not escape the limit either.
    ScriptWatchdog watchdog(job.limit, stop, functions, job.memoryBudget);
    watchdog.setStopProbe(std::move(stopProbe));
    watchdog.arm(JSContextGetGroup(context));
    if (armed)
        armed();
    for (const std::string& script : job.scripts) {
        JSValueRef argument = JSValueMakeString(context, EngineString(script).ref);
        exception = nullptr;
        JSObjectCallAsFunction(context, runScript, nullptr, 1, &argument, &exception);
        if (watchdog.reason())
            break;
    }
    const bool outOfMemory = watchdog.reason() == ScriptWatchdog::Reason::outOfMemory;
    exception = nullptr;
    JSValueRef copy = JSObjectCallAsFunction(context, outOfMemory ? readResults : readBack, nullptr, 0, nullptr,
                                             &exception);
    if (!watchdog.reason()) {
        if (exception)
            outcome.readBackError = textOf(context, exception);
        else if (!copy || !JSValueIsObject(context, copy))
            outcome.readBackError = KelvorPlatform::tr("nothing came back.");
        else
            outcome.readBack = jsonOf(context, copy, 0);
    } else if (copy && !exception) {
        outcome.readBack = jsonOf(context, copy, 0);
    }
    watchdog.disarm();
    outcome.reason = watchdog.reason();
    return outcome;
}

} // namespace TrevixKit
