/*
 * Holds the JavaScript that gives scripts `pm`, `console` and the older globals, as two raw
 * strings joined around the assertion library. The joined text is one function called with the
 * global object. It reads `__state`, which must be set before the text is evaluated, and evaluates
 * to an object with the hooks run, readBack and readResults. Scopes, header lists and request
 * setters change that state in place while tests and logs collect in `results`, so a later script
 * sees what an earlier one set. Once the scripts are done, readBack copies both out, and
 * readResults copies only the results.
 */
#include <TrevixKit/execution/ScriptPrelude.h>

#include <string>

namespace TrevixKit {

namespace {

// The helpers and the state-facing part of the prelude. Everything stays local to one
// function called with the global object; only the listed globals are defined.
constexpr std::string_view head = R"JS((function (g) {
var S = g.__state;
var results = { tests: [], logs: [] };
// Taken before any script runs: a script may replace the globals and prototypes these come from.
var defineProperty = Object.defineProperty, objectKeys = Object.keys, objectCreate = Object.create;
var isArray = Array.isArray, makeFunction = Function;
var hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
var JSONparse = JSON.parse, JSONstringify = JSON.stringify;

// Descriptors without a prototype, so members a script adds to Object.prototype ("get",
// "set") cannot change them.
function hidden(o, name, value) {
    defineProperty(o, name, { __proto__: null, value: value, enumerable: false, writable: true, configurable: true });
}
function put(o, k, v) {
    // A plain assignment would treat "__proto__" as the prototype.
    defineProperty(o, k, { __proto__: null, value: v, enumerable: true, writable: true, configurable: true });
}
// Array.prototype.push and index setters on the prototypes are the script's to replace.
function append(list, item) { put(list, list.length, item); }

function str(v) {
    if (v === undefined) return "undefined";
    if (v === null) return "null";
    if (typeof v === "object") {
        try {
            var j = JSONstringify(v);
            if (j !== undefined) return j;
        } catch (e) {}
        return String(v);
    }
    return String(v);
}
function show(v) { return typeof v === "string" ? "'" + v + "'" : str(v); }
function stored(v) {
    if (v !== null && typeof v === "object") {
        var j = JSONstringify(v);
        return j === undefined ? String(v) : j;
    }
    return String(v);
}

function deepEqual(a, b) {
    if (a === b) return true;
    if (a !== a && b !== b) return true;
    if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return false;
    if (Array.isArray(a) !== Array.isArray(b)) return false;
    var ka = Object.keys(a), kb = Object.keys(b);
    if (ka.length !== kb.length) return false;
    for (var i = 0; i < ka.length; i++)
        if (!hasOwn(b, ka[i]) || !deepEqual(a[ka[i]], b[ka[i]])) return false;
    return true;
}
function matches(value, wanted) {
    if (wanted === null || typeof wanted !== "object" || Array.isArray(wanted)) return deepEqual(value, wanted);
    if (value === null || typeof value !== "object") return false;
    var keys = Object.keys(wanted);
    for (var i = 0; i < keys.length; i++)
        if (!matches(value[keys[i]], wanted[keys[i]])) return false;
    return true;
}
function safeJSON(text) {
    try { return JSONparse(text); } catch (e) { return undefined; }
}
function isJSON(text) {
    try { JSONparse(text); return true; } catch (e) { return false; }
}

function record(name, passed, message) {
    var entry = { name: name, passed: passed };
    if (message !== undefined) entry.message = message;
    append(results.tests, entry);
}

// Variables.
var lookupOrder = ["local", "data", "environment", "collectionVariables", "globals"];
function lookup(name) {
    for (var i = 0; i < lookupOrder.length; i++) {
        var m = S[lookupOrder[i]];
        if (m && hasOwn(m, name)) return m[name];
    }
    return undefined;
}
function replaceIn(text) {
    return String(text).replace(/\{\{([^{}]+)\}\}/g, function (whole, name) {
        var v = lookup(name);
        return v === undefined ? whole : String(v);
    });
}
function Scope(key) {
    return {
        get: function (k) { var m = S[key]; return hasOwn(m, k) ? m[k] : undefined; },
        set: function (k, v) { put(S[key], String(k), stored(v)); },
        unset: function (k) { delete S[key][k]; },
        has: function (k) { return hasOwn(S[key], k); },
        clear: function () { var m = S[key]; Object.keys(m).forEach(function (k) { delete m[k]; }); },
        toObject: function () { return Object.assign({}, S[key]); },
        replaceIn: replaceIn
    };
}

// Header lists. Entries are {key, value, disabled?}; names compare without case.
var frozenMetadata = "A gRPC call can\u2019t be changed in a script: set a variable and use it in the message or the metadata.";
function sameName(a, b) { return String(a).toLowerCase() === String(b).toLowerCase(); }
function parseHeader(header, value) {
    if (typeof header === "string") {
        if (value !== undefined) return { key: header, value: String(value) };
        var colon = header.indexOf(":");
        if (colon < 0) return { key: header.trim(), value: "" };
        return { key: header.slice(0, colon).trim(), value: header.slice(colon + 1).trim() };
    }
    return { key: String(header.key), value: String(header.value) };
}
function HeaderList(list, frozen) {
    function on(e) { return e.disabled !== true; }
    function all() {
        return list.filter(on).map(function (e) { return { key: e.key, value: e.value }; });
    }
    function refuse() { throw new Error(frozenMetadata); }
    return {
        get: function (name) {
            for (var i = list.length - 1; i >= 0; i--)
                if (on(list[i]) && sameName(list[i].key, name)) return list[i].value;
            return undefined;
        },
        has: function (name) {
            return list.some(function (e) { return on(e) && sameName(e.key, name); });
        },
        all: all,
        toObject: function () {
            var o = {};
            all().forEach(function (e) { put(o, String(e.key), e.value); });
            return o;
        },
        each: function (fn) { all().forEach(fn); },
        count: function () { return list.filter(on).length; },
        add: frozen ? refuse : function (header, value) { list.push(parseHeader(header, value)); },
        upsert: frozen ? refuse : function (header, value) {
            var entry = parseHeader(header, value);
            for (var i = list.length - 1; i >= 0; i--) {
                if (on(list[i]) && sameName(list[i].key, entry.key)) { list[i].value = entry.value; return; }
            }
            list.push(entry);
        },
        remove: frozen ? refuse : function (name) {
            for (var i = list.length - 1; i >= 0; i--)
                if (sameName(list[i].key, name)) list.splice(i, 1);
        }
    };
}

// Message lists: arrays of {data, timestamp} with hidden helper members.
function messageItem(m) {
    var data = safeJSON(m.json);
    return { data: data === undefined ? m.json : data, timestamp: new Date(m.timestamp) };
}
function MessageList(raw) {
    var items = (raw || []).map(messageItem);
    hidden(items, "__isMessages", true);
    hidden(items, "idx", function (i) { return items[i]; });
    hidden(items, "count", function () { return items.length; });
    hidden(items, "all", function () { return Array.prototype.slice.call(items); });
    hidden(items, "each", function (fn) { Array.prototype.forEach.call(items, fn); });
    hidden(items, "filter", function (query) {
        var plain = Array.prototype.slice.call(items);
        if (typeof query === "function") return plain.filter(query);
        var wanted = (query !== null && query !== undefined && query.data !== undefined) ? query.data : query;
        return plain.filter(function (item) { return matches(item.data, wanted); });
    });
    Object.defineProperty(items, "to", { get: function () { return new Assertion(items); }, enumerable: false, configurable: true });
    return items;
}
function isMessageList(v) { return Array.isArray(v) && v.__isMessages === true; }
)JS";

// The `pm` object and the other globals, after the assertion library.
constexpr std::string_view tail = R"JS(
// pm
var pm = {};
pm.info = S.info;
pm.environment = Scope("environment");
pm.environment.name = S.environmentName;
pm.globals = Scope("globals");
pm.collectionVariables = Scope("collectionVariables");
pm.iterationData = Scope("data");
pm.variables = {
    get: function (k) { return lookup(k); },
    set: function (k, v) { put(S.local, String(k), stored(v)); },
    unset: function (k) { delete S.local[k]; },
    has: function (k) { return lookup(k) !== undefined; },
    replaceIn: replaceIn,
    toObject: function () { return Object.assign({}, S.globals, S.collectionVariables, S.environment, S.data, S.local); }
};

if (S.grpc) {
    var G = S.grpc;
    pm.request = {
        url: G.url,
        methodPath: G.methodPath,
        metadata: HeaderList(G.metadata || [], true),
        messages: MessageList(G.messages),
        auth: G.auth || { type: "noauth" },
        name: S.info.requestName,
        id: S.info.requestId
    };
} else {
    var Q = S.request;
    var url = {
        toString: function () { return Q.url; },
        getRaw: function () { return Q.url; },
        update: function (v) { Q.url = String(v); }
    };
    pm.request = {};
    Object.defineProperty(pm.request, "url", { get: function () { return url; }, set: function (v) { Q.url = String(v); }, enumerable: true });
    Object.defineProperty(pm.request, "method", { get: function () { return Q.method; }, set: function (v) { Q.method = String(v).toUpperCase(); }, enumerable: true });
    pm.request.headers = HeaderList(Q.headers);
    Object.defineProperty(pm.request, "body", { get: function () { return Q.body; }, set: function () {}, enumerable: true });
    pm.request.name = S.info.requestName;
    pm.request.id = S.info.requestId;
}

if (S.grpcResponse) {
    var GR = S.grpcResponse;
    var grpcResponse = {
        statusCode: GR.statusCode,
        statusMessage: GR.statusMessage,
        responseTime: GR.responseTime,
        metadata: HeaderList(GR.metadata || []),
        trailers: HeaderList(GR.trailers || []),
        messages: MessageList(GR.messages)
    };
    Object.defineProperty(grpcResponse, "to", { get: function () { return new Assertion(grpcResponse); } });
    hidden(grpcResponse, "__isGRPC", true);
    pm.response = grpcResponse;
} else if (S.response) {
    var R = S.response;
    var response = {
        code: R.code,
        status: R.status,
        responseTime: R.responseTime,
        responseSize: R.responseSize,
        headers: HeaderList(R.headers),
        text: function () { return R.body; },
        json: function () { return JSONparse(R.body); }
    };
    Object.defineProperty(response, "to", { get: function () { return new Assertion(response); } });
    hidden(response, "__isResponse", true);
    pm.response = response;
    g.responseBody = R.body;
    g.responseCode = { code: R.code, name: R.status };
    g.responseTime = R.responseTime;
    var legacyHeaders = {};
    R.headers.forEach(function (h) { put(legacyHeaders, String(h.key), h.value); });
    g.responseHeaders = legacyHeaders;
}
pm.message = S.grpcMessage ? messageItem(S.grpcMessage) : undefined;

var cookies = S.cookies || {};
pm.cookies = {
    get: function (name) { return hasOwn(cookies, name) ? cookies[name] : undefined; },
    has: function (name) { return hasOwn(cookies, name); },
    toObject: function () { return cookies; }
};

pm.test = function (name, fn) {
    if (typeof fn !== "function") { record(String(name), null); return; }
    try {
        fn();
    } catch (e) {
        var message;
        if (e && e.message !== undefined)
            message = (e.name && e.name !== "Error" ? e.name + ": " : "") + e.message;
        else
            message = String(e);
        record(String(name), false, message);
        return;
    }
    record(String(name), true);
};
pm.test.skip = function (name) { record(String(name), null); };
pm.expect = function (value) { return new Assertion(value); };
pm.execution = {
    skipRequest: function () { S.skipRequest = true; },
    setNextRequest: function () {}
};
pm.sendRequest = function () { throw new Error("pm.sendRequest is not supported yet"); };

// console
function logger(level) {
    return function () {
        var parts = [];
        for (var i = 0; i < arguments.length; i++)
            append(parts, typeof arguments[i] === "string" ? arguments[i] : String(str(arguments[i])));
        var message = "";
        for (var j = 0; j < parts.length; j++) message += (j ? " " : "") + parts[j];
        append(results.logs, { level: level, message: message });
    };
}
var console = { log: logger("log"), info: logger("info"), warn: logger("warn"), error: logger("error"), debug: logger("log") };

// Base64 over character codes 0 to 255 (higher codes keep their low eight bits).
var alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
function btoa(input) {
    var s = String(input), out = "";
    for (var i = 0; i < s.length; i += 3) {
        var a = s.charCodeAt(i) & 255, b = s.charCodeAt(i + 1) & 255, c = s.charCodeAt(i + 2) & 255;
        var left = s.length - i;
        out += alphabet.charAt(a >> 2) + alphabet.charAt(((a & 3) << 4) | (left > 1 ? b >> 4 : 0));
        out += left > 1 ? alphabet.charAt(((b & 15) << 2) | (left > 2 ? c >> 6 : 0)) : "=";
        out += left > 2 ? alphabet.charAt(c & 63) : "=";
    }
    return out;
}
function atob(input) {
    var s = String(input), out = "", bits = 0, count = 0;
    for (var i = 0; i < s.length; i++) {
        var v = alphabet.indexOf(s.charAt(i));
        if (v < 0) continue;
        bits = (bits << 6) | v;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += String.fromCharCode((bits >> count) & 255);
            bits &= (1 << count) - 1;
        }
    }
    return out;
}

var postman = {
    setEnvironmentVariable: function (k, v) { pm.environment.set(k, v); },
    getEnvironmentVariable: function (k) { return pm.environment.get(k); },
    clearEnvironmentVariable: function (k) { pm.environment.unset(k); },
    setGlobalVariable: function (k, v) { pm.globals.set(k, v); },
    getGlobalVariable: function (k) { return pm.globals.get(k); },
    clearGlobalVariable: function (k) { pm.globals.unset(k); },
    setNextRequest: function () {}
};

g.pm = pm;
g.console = console;
g.btoa = btoa;
g.atob = atob;
g.postman = postman;
g.tests = {};
g.__results = results;
g.__run = function (source) {
    g.tests = {};
    try {
        var script = makeFunction(source);
        script();
    } catch (e) {
        if (!hasOwn(results, "error"))
            results.error = (e && e.name) ? e.name + ": " + e.message : String(e);
    }
    // Only the object's own names: a for-in loop would also take what a script adds to
    // Object.prototype (a "toJSON" function) as a passing test.
    var legacy = g.tests;
    if (legacy === null || legacy === undefined) return;
    try {
        var names = objectKeys(legacy);
        for (var i = 0; i < names.length; i++) record(names[i], !!legacy[names[i]]);
    } catch (e) {
        if (!hasOwn(results, "error"))
            results.error = (e && e.name) ? e.name + ": " + e.message : String(e);
    }
};

// The read-back copies only the members the runner applies, each with the type it expects
// (null where the member holds anything else), into objects without a prototype: no toJSON,
// getter of a prototype or replaced global takes part, and nothing is deeper than a header.
function textOrNull(v) { return typeof v === "string" ? v : null; }
function ownText(o, name) { return hasOwn(o, name) ? textOrNull(o[name]) : null; }
function plain() { return objectCreate(null); }
function isObject(v) { return v !== null && typeof v === "object"; }
function copyList(list, each) {
    if (!isArray(list)) return null;
    var out = [];
    for (var i = 0, n = list.length; i < n; i++) put(out, i, each(list[i]));
    return out;
}
function copyTextMap(map) {
    if (!isObject(map)) return null;
    var out = plain(), keys = objectKeys(map);
    for (var i = 0; i < keys.length; i++) put(out, keys[i], textOrNull(map[keys[i]]));
    return out;
}
function copyResults() {
    var out = plain();
    out.tests = copyList(results.tests, function (t) {
        if (!isObject(t)) return null;
        // Own members only: a member a script adds to Object.prototype ("message") is none of them.
        var o = plain();
        o.name = ownText(t, "name");
        o.passed = hasOwn(t, "passed") && typeof t.passed === "boolean" ? t.passed : null;
        o.message = ownText(t, "message");
        return o;
    });
    out.logs = copyList(results.logs, function (l) {
        if (!isObject(l)) return null;
        var o = plain();
        o.level = ownText(l, "level");
        o.message = ownText(l, "message");
        return o;
    });
    out.error = hasOwn(results, "error") ? textOrNull(results.error) : null;
    return out;
}
function copyRequest(q) {
    if (!isObject(q)) return null;
    var o = plain();
    o.method = textOrNull(q.method);
    o.url = textOrNull(q.url);
    o.headers = copyList(q.headers, function (h) {
        if (!isObject(h)) return null;
        var e = plain(), v = h.value;
        e.key = textOrNull(h.key);
        if (typeof v === "string" || typeof v === "number" || typeof v === "boolean") e.value = "" + v;
        e.disabled = h.disabled === true;
        return e;
    });
    var body = q.body;
    if (isObject(body)) {
        o.body = plain();
        o.body.raw = textOrNull(body.raw);
    }
    return o;
}
function readBack() {
    var state = plain();
    state.environment = copyTextMap(S.environment);
    state.globals = copyTextMap(S.globals);
    state.collectionVariables = copyTextMap(S.collectionVariables);
    state.local = copyTextMap(S.local);
    state.request = copyRequest(S.request);
    state.skipRequest = typeof S.skipRequest === "boolean" ? S.skipRequest : null;
    var out = plain();
    out.state = state;
    out.results = copyResults();
    return out;
}
// Past the memory budget only the results come back: the state may hold what filled it.
function readResults() {
    var out = plain();
    out.state = plain();
    out.results = copyResults();
    return out;
}
var hooks = plain();
hooks.run = g.__run;
hooks.readBack = readBack;
hooks.readResults = readResults;
return hooks;
})(this);
)JS";

} // namespace

// Rules the script text keeps: variables are looked up from local through data, environment and
// collectionVariables to globals, and toObject merges in the reverse order so the same one wins.
// Setting a variable stores text, 5 as "5" and {a: 1} as '{"a":1}', because the read-back turns a
// value that isn't text into null. An unknown {{name}} stays as written. Among headers with one
// name, get and upsert take the last enabled one, while remove drops them all, disabled ones too.
// A script that throws doesn't keep later ones from running, but only the first such error is
// kept.
std::string_view ScriptPrelude::text()
{
    // The order is fixed: head opens the function that tail closes, so neither is valid JavaScript
    // alone. The assertion source lands inside that function, where it can reach helpers such as
    // deepEqual and matches, and it has to provide the `Assertion` constructor that pm.expect and
    // the `to` getters call. MessageList in head names it too, but only within a getter, which
    // runs later. The pieces are joined once, on the first call, and C++ makes that initialization
    // happen once even when several threads arrive together.
    static const std::string text = std::string(head) + std::string(ScriptAssertions::source()) + std::string(tail);
    // The view points into the static string, so it stays valid until the statics are destroyed at
    // exit, and callers needn't copy it. A view isn't promised to end in a zero byte, so code
    // handing it to a C interface has to go by its size. The text carries nothing of a particular
    // run, as all input comes through `__state`; the same text can thus be evaluated in each fresh
    // context.
    return text;
}

} // namespace TrevixKit
