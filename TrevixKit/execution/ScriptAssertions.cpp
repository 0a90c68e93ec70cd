/*
 * Holds, as one raw string literal, the JavaScript behind chainable checks, and hands that text
 * out unparsed. An Assertion wraps a value with a negate flag and a deep flag; the plain linking
 * words return the same object, so the flags travel along the chain until a check reads them. A
 * check works out a boolean and passes it with two message functions to _assert, which reverses
 * the test under negation, throws AssertionError on failure and otherwise returns the object for
 * further chaining. A property check without an expected value can move on to a new Assertion with
 * clear flags, while responseTime carries the negation over.
 */
#include <TrevixKit/execution/ScriptPrelude.h>

namespace TrevixKit {

namespace {

// A fragment of the prelude's function body: it uses the prelude's str, show, deepEqual,
// matches, safeJSON, isJSON, hasOwn and isMessageList. Failure messages are built only
// when a check fails, so a check over a large body costs no text.
constexpr std::string_view assertions = R"JS(
function AssertionError(message) {
    this.message = message;
}
AssertionError.prototype = Object.create(Error.prototype);
AssertionError.prototype.constructor = AssertionError;
AssertionError.prototype.name = "AssertionError";

var grpcNames = ["OK", "CANCELLED", "UNKNOWN", "INVALID_ARGUMENT", "DEADLINE_EXCEEDED", "NOT_FOUND",
    "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION", "ABORTED",
    "OUT_OF_RANGE", "UNIMPLEMENTED", "INTERNAL", "UNAVAILABLE", "DATA_LOSS", "UNAUTHENTICATED"];
function grpcText(code) {
    return (typeof code === "number" && code >= 0 && code <= 16 && code % 1 === 0) ? code + " " + grpcNames[code] : String(code);
}

function kindOf(v) {
    if (v === null) return "null";
    if (Array.isArray(v)) return "array";
    return typeof v;
}

// The first problem of a value against a small JSON Schema subset, or undefined.
function schemaProblem(value, schema, at) {
    if (schema === null || typeof schema !== "object") return undefined;
    var kind = kindOf(value), i;
    if (hasOwn(schema, "type")) {
        var names = Array.isArray(schema.type) ? schema.type : [schema.type];
        var typed = names.some(function (n) {
            return n === kind || (n === "integer" && typeof value === "number" && Number.isInteger(value)) ||
                (n === "number" && typeof value === "number");
        });
        if (!typed) return at + " should be " + names.join(" or ");
    }
    if (hasOwn(schema, "enum") && Array.isArray(schema["enum"]) &&
        !schema["enum"].some(function (e) { return deepEqual(e, value); }))
        return at + " should be one of " + str(schema["enum"]);
    if (hasOwn(schema, "const") && !deepEqual(schema["const"], value))
        return at + " should be " + show(schema["const"]);
    if (kind === "string") {
        if (hasOwn(schema, "minLength") && value.length < schema.minLength)
            return at + " should have at least " + schema.minLength + " characters";
        if (hasOwn(schema, "maxLength") && value.length > schema.maxLength)
            return at + " should have at most " + schema.maxLength + " characters";
        if (hasOwn(schema, "pattern") && !new RegExp(schema.pattern).test(value))
            return at + " should match " + schema.pattern;
    }
    if (kind === "number") {
        if (hasOwn(schema, "minimum") && value < schema.minimum) return at + " should be at least " + schema.minimum;
        if (hasOwn(schema, "maximum") && value > schema.maximum) return at + " should be at most " + schema.maximum;
    }
    if (kind === "object") {
        if (Array.isArray(schema.required)) {
            for (i = 0; i < schema.required.length; i++)
                if (!hasOwn(value, schema.required[i])) return at + " should have property '" + schema.required[i] + "'";
        }
        var props = (schema.properties !== null && typeof schema.properties === "object") ? schema.properties : {};
        var keys = Object.keys(value);
        for (i = 0; i < keys.length; i++) {
            if (hasOwn(props, keys[i])) {
                var p = schemaProblem(value[keys[i]], props[keys[i]], at + "." + keys[i]);
                if (p !== undefined) return p;
            } else if (schema.additionalProperties === false) {
                return at + " should not have property '" + keys[i] + "'";
            }
        }
    }
    if (kind === "array") {
        if (hasOwn(schema, "minItems") && value.length < schema.minItems)
            return at + " should have at least " + schema.minItems + " items";
        if (hasOwn(schema, "maxItems") && value.length > schema.maxItems)
            return at + " should have at most " + schema.maxItems + " items";
        if (hasOwn(schema, "items")) {
            for (i = 0; i < value.length; i++) {
                var q = schemaProblem(value[i], schema.items, at + "[" + i + "]");
                if (q !== undefined) return q;
            }
        }
    }
    return undefined;
}

function jsonPath(root, path) {
    var steps = String(path).split("."), node = root;
    for (var i = 0; i < steps.length; i++) {
        if (node === null || node === undefined) return undefined;
        node = node[steps[i]];
    }
    return node;
}

function Assertion(value) {
    this._obj = value;
    this._neg = false;
    this._deep = false;
}
var A = Assertion.prototype;
function getter(name, get) { Object.defineProperty(A, name, { get: get, configurable: true }); }
function method(names, fn) { names.forEach(function (n) { A[n] = fn; }); }

// holds: whether the check holds; message, negated: functions giving the texts.
A._assert = function (holds, message, negated) {
    if (this._neg ? holds : !holds) throw new AssertionError(this._neg ? negated() : message());
    return this;
};

["to", "be", "been", "is", "that", "which", "and", "has", "have", "with", "at", "of", "same", "does",
    "still", "also", "but"].forEach(function (word) { getter(word, function () { return this; }); });
getter("not", function () { this._neg = !this._neg; return this; });
getter("deep", function () { this._deep = true; return this; });

method(["equal", "equals", "eq"], function (arg) {
    var o = this._obj, deep = this._deep;
    return this._assert(deep ? deepEqual(o, arg) : o === arg,
        function () { return "expected " + show(o) + (deep ? " to deeply equal " : " to equal ") + show(arg); },
        function () { return "expected " + show(o) + " to not equal " + show(arg); });
});
method(["eql"], function (arg) {
    var o = this._obj;
    return this._assert(deepEqual(o, arg),
        function () { return "expected " + show(o) + " to deeply equal " + show(arg); },
        function () { return "expected " + show(o) + " to not deeply equal " + show(arg); });
});
method(["a", "an"], function (arg) {
    var o = this._obj, kind = String(arg).toLowerCase();
    var article = /^[aeiou]/.test(kind) ? "an " : "a ";
    return this._assert(kindOf(o) === kind,
        function () { return "expected " + show(o) + " to be " + article + kind; },
        function () { return "expected " + show(o) + " not to be " + article + kind; });
});
method(["include", "includes", "contain", "contains"], function (arg) {
    var o = this._obj;
    if (isMessageList(o)) {
        return this._assert(o.some(function (m) { return matches(m.data, arg); }),
            function () { return "expected a message to include " + show(arg); },
            function () { return "expected no message to include " + show(arg); });
    }
    var holds = false;
    if (typeof o === "string") {
        holds = o.indexOf(String(arg)) >= 0;
    } else if (Array.isArray(o)) {
        holds = o.some(function (e) { return deepEqual(e, arg); });
    } else if (o !== null && typeof o === "object" && arg !== null && typeof arg === "object") {
        holds = Object.keys(arg).every(function (k) { return hasOwn(o, k) && deepEqual(o[k], arg[k]); });
    }
    return this._assert(holds,
        function () { return "expected " + show(o) + " to include " + show(arg); },
        function () { return "expected " + show(o) + " to not include " + show(arg); });
});
A.property = function (name, value) {
    var o = this._obj, withValue = arguments.length > 1;
    if (isMessageList(o)) {
        var what = function () { return "property " + show(name) + (withValue ? " of " + show(value) : ""); };
        return this._assert(o.some(function (m) {
            var node = jsonPath(m.data, name);
            return node !== undefined && (!withValue || deepEqual(node, value));
        }),
            function () { return "expected a message to have " + what(); },
            function () { return "expected no message to have " + what(); });
    }
    var has = o !== null && o !== undefined &&
        ((typeof o === "object" || typeof o === "function") ? (name in o) : o[name] !== undefined);
    if (withValue) {
        return this._assert(has && deepEqual(o[name], value),
            function () {
                return "expected " + show(o) + " to have property " + show(name) + " of " + show(value) +
                    (has ? ", but got " + show(o[name]) : "");
            },
            function () { return "expected " + show(o) + " to not have property " + show(name) + " of " + show(value); });
    }
    this._assert(has,
        function () { return "expected " + show(o) + " to have property " + show(name); },
        function () { return "expected " + show(o) + " to not have property " + show(name); });
    return (has && !this._neg) ? new Assertion(o[name]) : this;
};
A.lengthOf = function (n) {
    var o = this._obj, got = (o === null || o === undefined) ? undefined : o.length;
    return this._assert(got === n,
        function () { return "expected " + show(o) + " to have a length of " + String(n) + " but got " + String(got); },
        function () { return "expected " + show(o) + " to not have a length of " + String(n); });
};
function comparison(names, words, test) {
    method(names, function (n) {
        var o = this._obj;
        return this._assert(test(o, n),
            function () { return "expected " + show(o) + " to be " + words + " " + String(n); },
            function () { return "expected " + show(o) + " to not be " + words + " " + String(n); });
    });
}
comparison(["above", "gt", "greaterThan"], "above", function (a, b) { return a > b; });
comparison(["below", "lt", "lessThan"], "below", function (a, b) { return a < b; });
comparison(["least", "gte"], "at least", function (a, b) { return a >= b; });
comparison(["most", "lte"], "at most", function (a, b) { return a <= b; });
A.within = function (low, high) {
    var o = this._obj;
    return this._assert(low <= o && o <= high,
        function () { return "expected " + show(o) + " to be within " + String(low) + ".." + String(high); },
        function () { return "expected " + show(o) + " to not be within " + String(low) + ".." + String(high); });
};
A.match = function (re) {
    var o = this._obj;
    return this._assert(re.test(o),
        function () { return "expected " + show(o) + " to match " + String(re); },
        function () { return "expected " + show(o) + " not to match " + String(re); });
};
A.oneOf = function (list) {
    var o = this._obj;
    return this._assert(list.some(function (e) { return e === o; }),
        function () { return "expected " + show(o) + " to be one of " + show(list); },
        function () { return "expected " + show(o) + " to not be one of " + show(list); });
};
A.keys = function () {
    var keys = (arguments.length === 1 && Array.isArray(arguments[0])) ? arguments[0] : Array.prototype.slice.call(arguments);
    var target = this._obj ? this._obj : {};
    return this._assert(keys.every(function (k) { return hasOwn(target, k); }),
        function () { return "expected " + show(target) + " to have keys " + show(keys); },
        function () { return "expected " + show(target) + " to not have keys " + show(keys); });
};
A.status = function (expected) {
    var o = this._obj;
    if (typeof expected === "number") {
        return this._assert(o.code === expected,
            function () { return "expected response to have status code " + expected + " but got " + String(o.code); },
            function () { return "expected response to not have status code " + expected; });
    }
    return this._assert(o.status === expected,
        function () { return "expected response to have status reason '" + String(expected) + "' but got '" + String(o.status) + "'"; },
        function () { return "expected response to not have status reason '" + String(expected) + "'"; });
};
A.header = function (name, value) {
    var o = this._obj;
    if (arguments.length > 1) {
        var got = o.headers.get(name);
        return this._assert(got === value,
            function () { return "expected '" + String(name) + "' response header to be '" + String(value) + "' but got '" + String(got) + "'"; },
            function () { return "expected '" + String(name) + "' response header to not be '" + String(value) + "'"; });
    }
    return this._assert(o.headers.has(name),
        function () { return "expected response to have header with key '" + String(name) + "'"; },
        function () { return "expected response to not have header with key '" + String(name) + "'"; });
};
A.body = function (expected) {
    var text = this._obj.text();
    if (arguments.length === 0) {
        return this._assert(text !== "",
            function () { return "expected response to have content in body"; },
            function () { return "expected response to not have content in body"; });
    }
    if (expected instanceof RegExp) {
        return this._assert(expected.test(text),
            function () { return "expected response body text to match " + String(expected); },
            function () { return "expected response body text to not match " + String(expected); });
    }
    if (typeof expected === "string") {
        return this._assert(text === expected,
            function () { return "expected response body to equal '" + expected + "'"; },
            function () { return "expected response body to not equal '" + expected + "'"; });
    }
    return this._assert(deepEqual(safeJSON(text), expected),
        function () { return "expected response body json to equal " + show(expected); },
        function () { return "expected response body json to not equal " + show(expected); });
};
A.jsonBody = function (path, value) {
    var text = this._obj.text();
    if (arguments.length === 0) {
        return this._assert(isJSON(text),
            function () { return "expected response body to be a valid json"; },
            function () { return "expected response body to not be a valid json"; });
    }
    var node = jsonPath(safeJSON(text), path);
    if (arguments.length === 1) {
        return this._assert(node !== undefined,
            function () { return "expected response body json to have path '" + String(path) + "'"; },
            function () { return "expected response body json to not have path '" + String(path) + "'"; });
    }
    return this._assert(deepEqual(node, value),
        function () { return "expected response body json at '" + String(path) + "' to equal " + show(value); },
        function () { return "expected response body json at '" + String(path) + "' to not equal " + show(value); });
};
A.statusCode = function (n) {
    var o = this._obj, grpc = !!(o && o.__isGRPC);
    var got = grpc ? o.statusCode : o.code;
    var text = grpc ? grpcText : String;
    return this._assert(got === n,
        function () { return "expected status code " + text(got) + " to be " + text(n); },
        function () { return "expected status code to not be " + text(n); });
};
function namedValueCheck(member, noun) {
    return function (name, value) {
        var list = this._obj[member];
        if (arguments.length > 1) {
            var got = list.get(name), want = String(value);
            return this._assert(got === want,
                function () { return "expected " + noun + " '" + String(name) + "' to be '" + want + "' but got '" + String(got) + "'"; },
                function () { return "expected " + noun + " '" + String(name) + "' to not be '" + want + "'"; });
        }
        return this._assert(list.has(name),
            function () { return "expected response to have " + noun + " '" + String(name) + "'"; },
            function () { return "expected response to not have " + noun + " '" + String(name) + "'"; });
    };
}
A.metadata = namedValueCheck("metadata", "metadata");
A.trailer = namedValueCheck("trailers", "trailer");
A.message = function (value) {
    var o = this._obj, list = (o && o.messages) || [];
    return this._assert(Array.prototype.some.call(list, function (m) { return deepEqual(m.data, value); }),
        function () { return "expected response to have message " + show(value); },
        function () { return "expected response to not have message " + show(value); });
};
A.jsonSchema = function (schema) {
    var o = this._obj, problem;
    if (isMessageList(o)) {
        for (var i = 0; i < o.length && problem === undefined; i++) {
            var p = schemaProblem(o[i].data, schema, "data");
            if (p !== undefined) problem = "message " + (i + 1) + ": " + p;
        }
    } else if (o && o.__isResponse) {
        problem = schemaProblem(safeJSON(o.text()), schema, "data");
    } else {
        problem = schemaProblem(o, schema, "data");
    }
    return this._assert(problem === undefined,
        function () { return "expected data to match the JSON schema: " + problem; },
        function () { return "expected data to not match the JSON schema"; });
};

getter("responseTime", function () {
    var next = new Assertion(this._obj.responseTime);
    next._neg = this._neg;
    return next;
});
getter("ok", function () {
    var o = this._obj;
    if (o && o.__isGRPC) {
        return this._assert(o.statusCode === 0,
            function () { return "expected status code " + grpcText(o.statusCode) + " to be 0 OK"; },
            function () { return "expected status code to not be 0 OK"; });
    }
    if (o && o.__isResponse) {
        return this._assert(o.code === 200,
            function () { return "expected response code to be 200 but found " + String(o.code); },
            function () { return "expected response code to not be 200"; });
    }
    return this._assert(!!o,
        function () { return "expected " + show(o) + " to be truthy"; },
        function () { return "expected " + show(o) + " to be falsy"; });
});
function identity(name, expected) {
    getter(name, function () {
        var o = this._obj;
        return this._assert(o === expected,
            function () { return "expected " + show(o) + " to be " + name; },
            function () { return "expected " + show(o) + " to not be " + name; });
    });
}
identity("true", true);
identity("false", false);
identity("null", null);
identity("undefined", undefined);
getter("exist", function () {
    var o = this._obj;
    return this._assert(o !== null && o !== undefined,
        function () { return "expected " + show(o) + " to exist"; },
        function () { return "expected " + show(o) + " to not exist"; });
});
getter("empty", function () {
    var o = this._obj, size;
    if (o === null || o === undefined) size = 0;
    else if (typeof o === "object" && !Array.isArray(o)) size = Object.keys(o).length;
    else size = o.length;
    return this._assert(size === 0,
        function () { return "expected " + show(o) + " to be empty"; },
        function () { return "expected " + show(o) + " not to be empty"; });
});
getter("json", function () {
    var text = this._obj.text();
    return this._assert(isJSON(text),
        function () { return "expected response body to be a valid json"; },
        function () { return "expected response body to not be a valid json"; });
});
function statusClass(name, words, test) {
    getter(name, function () {
        var code = this._obj.code;
        return this._assert(test(code),
            function () { return "expected response code to be " + words + " but found " + String(code); },
            function () { return "expected response code to not be " + words; });
    });
}
statusClass("success", "2XX", function (c) { return c >= 200 && c < 300; });
statusClass("redirection", "3XX", function (c) { return c >= 300 && c < 400; });
statusClass("clientError", "4XX", function (c) { return c >= 400 && c < 500; });
statusClass("serverError", "5XX", function (c) { return c >= 500; });
statusClass("error", "4XX or 5XX", function (c) { return c >= 400; });
statusClass("notFound", "404", function (c) { return c === 404; });
)JS";

} // namespace

// Costs no copy: the view points into a string literal, which lives as long as the program, so a
// caller may keep it and may call this from several threads. The C++ compiler sees only text, so a
// JavaScript syntax error shows up when an engine evaluates it. Order inside counts: A must hold
// the prototype before getter, method, comparison, identity or statusClass add to it, because
// function declarations are hoisted but the value of a var is not. The literal ends at the first
// closing parenthesis followed by JS and a double quote, so the script must not contain that
// sequence.
std::string_view ScriptAssertions::source()
{
    // Some rules in this text are easy to break. The not getter toggles and stays set for later
    // checks on the same object: for 250, not.within(200, 299) holds while negated, so it throws,
    // and a second not cancels the first. The entries of grpcNames are found by position, so code
    // 5 reads "5 NOT_FOUND" and an inserted name would shift those after it. schemaProblem stops
    // at the first problem and passes over keywords it doesn't test; 3 satisfies both integer and
    // number, 2.5 only number. Its path grows with depth, as in data.items[1].id, so a failure
    // names the exact spot.
    return assertions;
}

} // namespace TrevixKit
