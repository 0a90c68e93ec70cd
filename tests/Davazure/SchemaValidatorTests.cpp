/*
 * Pins what SchemaValidator reports for a value against a schema, down to the wording, the order
 * and the keyword of each text. Most tests build one document with many small named schemas and
 * run a table of rows through check, which parses the value, validates it against the named
 * component and renders the violations. Others call the validator directly, to feed it text that
 * JSON can't carry, to count its steps or to use a schema from outside the components. Where
 * schemas are broken, recursive or too costly, the tests expect the call to return, often without
 * a report.
 */
#include <Davazure/SchemaValidator.h>

#include "SchemaFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Davazure;
using DavazureTest::component;
using DavazureTest::json;
using DavazureTest::schemaDocument;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Direction = SchemaValidator::Direction;

// Both value and schema are given by text, and "body" is the root from which the paths in the
// violations grow, such as body.id or body[0].
std::vector<std::string> check(const OpenAPIDocument& document, std::string_view schema, std::string_view value,
                               Direction direction = Direction::request, std::int64_t limit = 50)
{
    return DavazureTest::violationTexts(SchemaValidator::validate(json(value), component(document, schema), "body", document,
                                                                  direction, OpenAPIViolation::Location::body, limit));
}

// An empty list of texts means that the value is accepted; otherwise the texts must match in
// order.
struct Row {
    std::string_view schema;   // a component name
    std::string_view value;
    std::vector<std::string> texts;
};

// Runs as a request with the default limit of 50. A mismatch doesn't stop the loop, so one run
// shows the rows that differ, each named by its schema and value.
void checkRows(const OpenAPIDocument& document, const std::vector<Row>& rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.schema) + " " + std::string(row.value));
        EXPECT_EQ(check(document, row.schema, row.value), row.texts);
    }
}

} // namespace

// The 3.1 rules, including schemas that are a bare boolean. A schema that is neither an object nor
// a boolean, here the number 5, accepts the value instead of failing the check.
TEST(SchemaValidator, CoreIn31)
{
    // TypeFirst breaks several keywords at once, to show that a wrong type is reported alone,
    // without the enum, const and minLength that would fail as well. SelfAllOf refers to itself
    // through allOf; its missing property must be reported once, and the check must end.
    const auto document = schemaDocument("3.1.0", R"({
        "False": false, "True": true, "Number": 5,
        "NullableString": {"type": "string", "nullable": true},
        "IntOrNull": {"type": ["integer", "null"]},
        "Twelve": {"enum": [1,2,3,4,5,6,7,8,9,10,11,12]},
        "One": {"enum": [1]},
        "TextOne": {"enum": ["1"]},
        "Empty": {"enum": []},
        "Const": {"const": {"a": [1, "x"]}},
        "TypeFirst": {"type": "string", "enum": ["a"], "const": "a", "minLength": 9},
        "Accent": {"enum": ["caf\u00e9"]},
        "Short": {"type": "string", "maxLength": 5},
        "RefSibling": {"$ref": "#/components/schemas/Short", "maxLength": 3},
        "RefNullable": {"$ref": "#/components/schemas/Short", "nullable": true},
        "Missing": {"$ref": "#/components/schemas/Nowhere"},
        "SelfAllOf": {"type": "object", "required": ["a"], "allOf": [{"$ref": "#/components/schemas/SelfAllOf"}]}
    })");
    // Numbers compare by value: 2.0 and 1e2 are integers, and 1.0 equals the enum's 1. Text
    // compares by canonical equivalence, so e followed by U+0301 equals U+00E9. An enum of twelve
    // values is told as its first ten and an ellipsis. With a $ref, the sibling keyword is
    // reported before the target's: 6 characters break 3 first, then 5. nullable does nothing
    // beside type, but beside a $ref it lets null through.
    checkRows(document, {
        {"False", "1", {"body isn't allowed here (false)"}},
        {"True", "1", {}},
        {"Number", "1", {}},
        {"NullableString", "null", {"body must be a string, got null (type)"}},
        {"IntOrNull", "2.5", {"body must be an integer or null, got the number 2.5 (type)"}},
        {"IntOrNull", "2.0", {}},
        {"IntOrNull", "1e2", {}},
        {"Twelve", "13", {"body must be one of 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, …, got 13 (enum)"}},
        {"One", "1.0", {}},
        {"One", "1e0", {}},
        {"TextOne", "1", {"body must be one of \"1\", got 1 (enum)"}},
        {"Empty", "1", {"body must be one of , got 1 (enum)"}},
        {"Const", R"({"a":[1.0,"x"]})", {}},
        {"Const", "null", {"body must be {\"a\":[1,\"x\"]}, got null (const)"}},
        {"TypeFirst", "5", {"body must be a string, got the number 5 (type)"}},
        {"Accent", "\"cafe\\u0301\"", {}},
        {"RefSibling", "\"abcd\"", {"body must be at most 3 characters, got 4 (maxLength)"}},
        {"RefSibling", "\"abcdef\"", {"body must be at most 3 characters, got 6 (maxLength)",
                                      "body must be at most 5 characters, got 6 (maxLength)"}},
        {"RefNullable", "null", {}},
        {"Missing", "1", {}},
        {"SelfAllOf", "{}", {"body.a is required (missing)"}},
    });
}

// The same keywords under both dialects, since 3.0 and 3.1 give some of them different meanings.
TEST(SchemaValidator, DialectOf30)
{
    // In 3.0 the siblings of a $ref are ignored: "abcd" has 4 characters, over the sibling's 3 but
    // within the 5 of Short, so it passes. A boolean exclusiveMinimum turns minimum into a strict
    // bound, which is why the value 5 itself fails.
    const auto document = schemaDocument("3.0.3", R"({
        "NullableString": {"type": "string", "nullable": true, "minLength": 3},
        "Short": {"type": "string", "maxLength": 5},
        "RefSibling": {"$ref": "#/components/schemas/Short", "maxLength": 3},
        "Exclusive": {"minimum": 5, "exclusiveMinimum": true, "maximum": 10, "exclusiveMaximum": true}
    })");
    checkRows(document, {
        {"NullableString", "null", {}},
        {"RefSibling", "\"abcd\"", {}},
        {"Exclusive", "5", {"body must be more than 5, got 5 (exclusiveMinimum)"}},
        {"Exclusive", "10", {"body must be less than 10, got 10 (exclusiveMaximum)"}},
    });
    // In 3.1 the exclusive bounds are numbers of their own. A boolean there has no effect, so 5
    // meets the minimum of 5 and 4 fails under minimum, not exclusiveMinimum.
    const auto document31 = schemaDocument("3.1.0", R"({
        "Exclusive": {"minimum": 5, "exclusiveMinimum": true},
        "Below": {"exclusiveMaximum": 10}
    })");
    checkRows(document31, {
        {"Exclusive", "5", {}},
        {"Exclusive", "4", {"body must be at least 5, got 4 (minimum)"}},
        {"Below", "10", {"body must be less than 10, got 10 (exclusiveMaximum)"}},
        {"Below", "9.999", {}},
    });
}

// Covers the edges of the scalar and array keywords: bounds that sit exactly on a limit, keywords
// with unusable values, and the choice of which repeated items are named.
TEST(SchemaValidator, NumbersStringsArrays)
{
    // A multipleOf of 0 or below and a pattern that doesn't compile are left out of the check
    // rather than reported. Items asks for at least 2 and at most 1 items, so an empty array
    // breaks only the first.
    const auto document = schemaDocument("3.1.0", R"({
        "Min": {"minimum": 2.5}, "MinWhole": {"minimum": 3.0},
        "Cents": {"multipleOf": 0.01}, "Tenth": {"multipleOf": 0.1}, "Three": {"multipleOf": 3},
        "Zero": {"multipleOf": 0}, "Negative": {"multipleOf": -2},
        "Int32": {"format": "int32"}, "Int64": {"format": "int64"},
        "Length": {"minLength": 1, "maxLength": 1},
        "Letters": {"pattern": "^[a-z]+$"}, "Digit": {"pattern": "[0-9]"}, "Broken": {"pattern": "[a-"},
        "Catastrophic": {"pattern": "(a+)+$"},
        "Unique": {"uniqueItems": true},
        "Prefix": {"prefixItems": [{"type": "string"}, {"type": "integer"}], "items": false},
        "Contains": {"contains": {"type": "string"}},
        "ContainsNone": {"contains": {"type": "string"}, "minContains": 0},
        "AtMostOne": {"contains": {"type": "integer"}, "maxContains": 1},
        "Items": {"minItems": 2, "maxItems": 1}
    })");
    // Multiples must come out as in decimal arithmetic: 0.3 fits 0.1, although dividing the two as
    // doubles gives 2.9999999999999996. The integer formats check the range alone, so 3.5 passes
    // int32, while 2147483648 is one too many. Lengths count code points: U+2764 with U+FE0F shows
    // as one sign but counts as 2. In [1, 2, 1.0, 2] both pairs repeat, and the one whose second
    // item comes first is named, [0] and [2].
    checkRows(document, {
        {"Min", "2", {"body must be at least 2.5, got 2 (minimum)"}},
        {"MinWhole", "2.0", {"body must be at least 3, got 2.0 (minimum)"}},
        {"Cents", "19.99", {}}, {"Cents", "0.07", {}},
        {"Tenth", "0.35", {"body must be a multiple of 0.1, got 0.35 (multipleOf)"}},
        {"Tenth", "0.3", {}}, {"Three", "1e20", {}},
        {"Zero", "1.5", {}}, {"Negative", "3", {}},
        {"Int32", "2147483648", {"body must fit in 32 bits (int32), got 2147483648 (format)"}},
        {"Int32", "-2147483648", {}}, {"Int32", "3.5", {}},
        {"Int64", "1e19", {"body must fit in 64 bits (int64), got 1e19 (format)"}},
        {"Int64", "9223372036854775808", {"body must fit in 64 bits (int64), got 9223372036854775808 (format)"}},
        {"Int64", "-9223372036854775808", {}},
        {"Length", "\"\"", {"body must be at least 1 character, got 0 (minLength)"}},
        {"Length", "\"\u2764\ufe0f\"", {"body must be at most 1 character, got 2 (maxLength)"}},
        {"Letters", "\"abc1\"", {"body must match the pattern ^[a-z]+$, got \"abc1\" (pattern)"}},
        {"Digit", "\"a1b\"", {}},
        {"Broken", "\"anything\"", {}},
        {"Catastrophic", "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\"", {}},   // runs out of time: no violation
        {"Unique", "[1, 2, 1.0, 2]", {"body must not repeat items: [0] and [2] are the same (uniqueItems)"}},
        {"Unique", R"([{"a":1,"b":2},{"b":2,"a":1}])", {"body must not repeat items: [0] and [1] are the same (uniqueItems)"}},
        {"Unique", "[\"x\", \"\u00e9\", \"e\u0301\"]", {"body must not repeat items: [1] and [2] are the same (uniqueItems)"}},
        // Past a handful of items the items are found through a table: the same first pair.
        {"Unique", "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,\"e\u0301\",3,\"\u00e9\"]",
         {"body must not repeat items: [3] and [21] are the same (uniqueItems)"}},
        {"Unique", R"(["1", 1])", {}},
        {"Prefix", R"(["a", 1, 2])", {"body[2] isn't allowed here (false)"}},
        {"Prefix", R"([1, "a"])", {"body[0] must be a string, got the number 1 (type)",
                                   "body[1] must be an integer, got the string \"a\" (type)"}},
        {"Contains", "[1, 2]", {"body must have at least 1 item that fit «contains», got 0 (contains)"}},
        {"ContainsNone", "[1, 2]", {}},
        {"AtMostOne", "[1, 2]", {"body must have at most 1 item that fit «contains», got 2 (maxContains)"}},
        {"Items", "[]", {"body must have at least 2 items, got 0 (minItems)"}},
    });
    // A long value is cut in the message: of these 100 letters, the first 60 are quoted, followed
    // by an ellipsis.
    const std::string hundred(100, 'a');
    EXPECT_THAT(check(document, "Digit", "\"" + hundred + "\""),
                ElementsAre("body must match the pattern [0-9], got \"" + std::string(60, 'a') + "…\" (pattern)"));
}

// Pattern matchers are reused across checks and threads, with texts read as UTF-16 in the
// matcher's own buffer when short and well-formed, and through UTF-8 otherwise: every kind of
// text, in any order, after a search that ran out, gets the verdict of a fresh search.
TEST(SchemaValidator, PatternVerdictsDoNotDependOnTheTextsSearchedBefore)
{
    const auto document = schemaDocument("3.1.0", R"({
        "Word": {"pattern": "^[a-z\u00e9]+$"}, "One": {"pattern": "^.$"}, "Catastrophic": {"pattern": "(a+)+$"}
    })");
    // The value is built directly from the bytes instead of through the JSON parser, because some
    // cases need ill-formed UTF-8. The result is true when there is no violation, which includes a
    // search that ran out.
    const auto verdict = [&](std::string_view schema, std::string text) {
        return SchemaValidator::validate(OpenAPIValue::string(std::move(text)), component(document, schema), "body", document,
                                         Direction::request, OpenAPIViolation::Location::body, 50)
            .empty();
    };
    // Long enough to stand apart from the one-letter texts that follow it, so that a leftover of
    // the long text in a reused matcher would show.
    const std::string longWord(300, 'a');
    struct Case {
        std::string_view schema;
        std::string text;
        bool fits;
    };
    // The order matters. Short, long, accented and empty texts alternate on one pattern, and "b"
    // comes right after the search that runs out: it must be refused, not inherit the lenient
    // answer. "\xC3" "a" is written as two literals because a hex escape would otherwise take in
    // the a as a further digit.
    const std::vector<Case> cases = {
        {"Word", "abc", true}, {"Word", "caf\u00e9", true}, {"Word", "ab1", false},
        {"Word", longWord, true}, {"Word", longWord + "1", false}, {"Word", "x", true},
        {"Word", longWord + "\u00e9", true}, {"Word", "", false}, {"Word", "z", true},
        {"One", "\xC3", true},        // ill-formed: one replacement character
        {"One", "\xC3\xA9", true}, {"One", "ab", false}, {"One", "\xC3" "a", false}, {"One", "a", true},
        {"Catastrophic", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true},   // runs out: no violation
        {"Catastrophic", "b", false}, {"Catastrophic", "xa", true},
    };
    // The second round repeats the cases with matchers that have already been used, including the
    // one whose search ran out.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.schema) + " " + c.text.substr(0, 20));
            EXPECT_EQ(verdict(c.schema, c.text), c.fits);
        }
    }
}

// With a limit of 1 the first wrong item uses up the report. Items 1 and 2 are wrong as well, and
// contains finds no string, but neither may add a text.
TEST(SchemaValidator, LimitStopsItemsAndContains)
{
    const auto document = schemaDocument("3.1.0", R"({"S": {"items": {"type": "string"}, "contains": {"type": "string"}}})");
    EXPECT_THAT(check(document, "S", "[1, 2, 3]", Direction::request, 1), ElementsAre("body[0] must be a string, got the number 1 (type)"));
}

// Covers the object keywords, and how properties declared in one part of a composed schema count
// for additionalProperties in another. It also shows how the direction changes what readOnly asks
// for.
TEST(SchemaValidator, Objects)
{
    // Sizes contradicts itself on purpose: one property is below 2 and above 0, so both texts
    // appear. A minProperties of 1.5 isn't a count and is ignored, while 2.0 counts as 2. ViaAllOf
    // reaches its readOnly mark only through an allOf and a $ref.
    const auto document = schemaDocument("3.1.0", R"({
        "Sizes": {"minProperties": 2, "maxProperties": 0},
        "AtLeastOne": {"minProperties": 1}, "Fraction": {"minProperties": 1.5}, "TwoPointZero": {"minProperties": 2.0},
        "Card": {"dependentRequired": {"card": ["zip"]}},
        "Closed": {"properties": {"a": {}, "b": {}}, "additionalProperties": false},
        "ClosedEmpty": {"additionalProperties": false},
        "Thirteen": {"properties": {"p1":{},"p2":{},"p3":{},"p4":{},"p5":{},"p6":{},"p7":{},"p8":{},"p9":{},"p10":{},"p11":{},"p12":{},"p13":{}},
                     "additionalProperties": false},
        "Patterns": {"patternProperties": {"^x-": {"type": "integer"}, "[": {}}, "additionalProperties": false},
        "Extra": {"properties": {"a": {}}, "additionalProperties": {"type": "integer"}},
        "ExtraNull": {"additionalProperties": null},
        "Composed": {"allOf": [{"properties": {"a": {}}}, {"properties": {"b": {}}, "additionalProperties": false}]},
        "Outer": {"properties": {"kind": {}}, "oneOf": [{"properties": {"x": {}}, "additionalProperties": false}]},
        "Stamped": {"required": ["id"], "properties": {"id": {"readOnly": true, "type": "integer"}}},
        "ReadOnlyThing": {"readOnly": true},
        "ViaAllOf": {"required": ["id"], "properties": {"id": {"allOf": [{"$ref": "#/components/schemas/ReadOnlyThing"}]}}}
    })");
    // patternProperties serves only to allow names: x-a passes with a string although its schema
    // wants an integer, and the pattern "[", which doesn't compile, allows nothing. Closed
    // branches accept names from their surroundings: in Composed, a comes from the other allOf
    // branch, and in Outer, kind comes from the enclosing schema. In a request a readOnly property
    // is neither demanded nor checked, so Stamped accepts both {} and an id of the wrong type.
    checkRows(document, {
        {"Sizes", R"({"a":1})", {"body must have at least 2 properties, got 1 (minProperties)",
                                 "body must have at most 0 properties, got 1 (maxProperties)"}},
        {"AtLeastOne", "{}", {"body must have at least 1 property, got 0 (minProperties)"}},
        {"Fraction", "{}", {}},
        {"TwoPointZero", R"({"a":1})", {"body must have at least 2 properties, got 1 (minProperties)"}},
        {"Card", R"({"card":1})", {"body.zip is required when card is there (missing)"}},
        {"Card", "{}", {}},
        {"Closed", R"({"a":1,"c":2})", {"body.c isn't allowed: the file allows a, b (additionalProperties)"}},
        {"ClosedEmpty", R"({"c":2})", {"body.c isn't allowed: the file allows none (additionalProperties)"}},
        {"Thirteen", R"({"z":1})",
         {"body.z isn't allowed: the file allows p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, … (additionalProperties)"}},
        {"Patterns", R"({"x-a":"not checked"})", {}},
        {"Patterns", R"({"[":1})", {"body[\"[\"] isn't allowed: the file allows none (additionalProperties)"}},
        {"Extra", R"({"a":"s","b":"t"})", {"body.b must be an integer, got the string \"t\" (type)"}},
        {"ExtraNull", R"({"b":"t"})", {}},
        {"Composed", R"({"a":1,"b":2})", {}},
        {"Outer", R"({"kind":1,"x":2})", {}},
        {"Stamped", "{}", {}},
        {"Stamped", R"({"id":"x"})", {}},
        {"ViaAllOf", "{}", {}},
    });
    // The same schema and value in a response: now the readOnly id is required.
    EXPECT_THAT(check(document, "Stamped", "{}", Direction::response), ElementsAre("body.id is required (missing)"));
}

// Covers the choice between alternatives: which one is called the closest, how a discriminator
// replaces the search, and how failures nest in the report.
TEST(SchemaValidator, Composition)
{
    // Tagged maps only dog, yet Cat and Dog can also be chosen by their component names. The
    // alternatives of InlineTagged are written in place and have no such names, so its
    // discriminator doesn't restrict petType.
    const auto document = schemaDocument("3.1.0", R"({
        "Cat": {"type": "string"},
        "Dog": {"type": "object", "required": ["name"]},
        "Either": {"oneOf": [{"type": "string"}, {"type": "integer"}]},
        "Both": {"oneOf": [{"type": "number"}, {"type": "integer"}]},
        "Pet": {"oneOf": [{"$ref": "#/components/schemas/Cat"}, {"$ref": "#/components/schemas/Dog"}]},
        "Tagged": {"oneOf": [{"$ref": "#/components/schemas/Cat"}, {"$ref": "#/components/schemas/Dog"}],
                   "discriminator": {"propertyName": "petType", "mapping": {"dog": "#/components/schemas/Dog"}}},
        "InlineTagged": {"oneOf": [{"type": "object"}, {"type": "string"}], "discriminator": {"propertyName": "petType"}},
        "Not": {"not": {"type": "string"}},
        "EmptyOneOf": {"oneOf": []},
        "OneAndAny": {"oneOf": [{"type": "string"}], "anyOf": [{"minLength": 2}]},
        "Inner": {"type": "object", "properties": {"x": {"oneOf": [{"type": "integer"}, {"type": "boolean"}]},
                                                   "y": {"not": {"const": 1}}}},
        "Outer": {"oneOf": [{"type": "string"}, {"$ref": "#/components/schemas/Inner"}]}
    })");
    // An empty object has the right type for Dog and lacks just the name, while Cat fails on the
    // type, so Dog is the closest. A discriminator that picks an alternative leaves only that
    // one's violations, without the "matches none" line; a petType that isn't a string falls back
    // to trying them. The value 1 fits both alternatives of Both and is accepted.
    checkRows(document, {
        {"Both", "1", {}},
        {"Pet", "{}", {"body matches none of the 2 alternatives in oneOf; the closest is Dog (oneOf)", "body.name is required (missing)"}},
        {"Tagged", R"({"petType":"dog"})", {"body.name is required (missing)"}},
        {"Tagged", R"({"petType":"Cat"})", {"body must be a string, got an object (type)"}},
        {"Tagged", R"({"petType":"bird"})",
         {"body.petType must be one of \"Cat\", \"dog\", \"Dog\", got \"bird\" (discriminator)"}},
        {"InlineTagged", R"({"petType":"x"})", {}},
        {"Tagged", R"({"petType":5})", {"body matches none of the 2 alternatives in oneOf; the closest is Dog (oneOf)",
                                        "body.name is required (missing)"}},
        {"Not", "\"a\"", {"body must not match the schema in «not» (not)"}},
        {"Not", "5", {}},
        {"EmptyOneOf", "5", {}},
        {"OneAndAny", "\"a\"", {"body matches none of the 1 alternatives in anyOf; the closest is 0 (anyOf)",
                                "body must be at least 2 characters, got 1 (minLength)"}},
        // The closest alternative is told in full, its own failed alternatives and "not" included.
        {"Outer", R"({"x":"s","y":1})", {"body matches none of the 2 alternatives in oneOf; the closest is Inner (oneOf)",
                                         "body.x matches none of the 2 alternatives in oneOf; the closest is 0 (oneOf)",
                                         "body.x must be an integer, got the string \"s\" (type)",
                                         "body.y must not match the schema in «not» (not)"}},
        {"Outer", R"({"x":true,"y":2})", {}},
    });
    // Outside the components an inline alternative is named by its position.
    const OpenAPISchema inline_{json(R"({"oneOf": [{"type": "string"}, {"type": "integer"}]})"), OpenAPIPlace{0, "/paths/~1a/post"}};
    // The value true fits neither alternative and fails both on the type; the first of the two is
    // then named, counted from 1.
    EXPECT_THAT(DavazureTest::violationTexts(SchemaValidator::validate(json("true"), inline_, "body", document, Direction::request,
                                                                       OpenAPIViolation::Location::body, 50)),
                ElementsAre("body matches none of the 2 alternatives in oneOf; the closest is number 1 (oneOf)",
                            "body must be a string, got true (type)"));
}

// One validator keeps a count of steps across its calls to check, and the limit on violations
// stands apart from that budget. The test meets the limit first, then uses up the budget, and last
// counts the steps of a small check.
TEST(SchemaValidator, BudgetAndCaches)
{
    const auto document = schemaDocument("3.1.0", R"({
        "Big": {"type": "array", "items": {"type": "integer"}},
        "Alt": {"oneOf": [{"type": "string"}, {"type": "integer"}]}
    })");
    // Used for three checks in a row, because the steps add up in the object; the static validate
    // used elsewhere takes no validator from the caller.
    SchemaValidator validator(document, Direction::request, OpenAPIViolation::Location::body, 50);
    std::string items = "[";
    for (int i = 0; i < 250000; ++i)
        items += i ? ",\"x\"" : "\"x\"";
    items += "]";
    SchemaValidator::Violations list;
    validator.check(json(items), component(document, "Big"), "body", list);
    // All 250000 items have the wrong type, but the list stops at the limit of 50.
    EXPECT_EQ(list.size(), 50u);
    list.clear();
    // Fill the budget with valid items, then nothing more is reported for any value.
    std::string numbers = "[";
    // Valid items add nothing to the list, so here only the budget can end the work. If stepBudget
    // grows beyond what this array uses, the array has to grow too.
    for (int i = 0; i < 250000; ++i)
        numbers += i ? ",1" : "1";
    numbers += "]";
    validator.check(json(numbers), component(document, "Big"), "body", list);
    // The count stops exactly at the budget and doesn't run past it.
    EXPECT_EQ(validator.steps(), SchemaValidator::stepBudget);
    // The value true fits neither alternative of Alt and would be reported by a fresh validator,
    // as the check below shows. An empty list therefore means that the spent budget silenced it.
    validator.check(json("true"), component(document, "Alt"), "body", list);
    EXPECT_THAT(list, IsEmpty());

    // Telling the closest of the failed alternatives takes no steps of the budget beyond trying them.
    SchemaValidator fresh(document, Direction::request, OpenAPIViolation::Location::body, 50);
    // The list is still empty at this point, so its size afterwards counts this check alone: the
    // "matches none" line and the type violation of the closest alternative.
    fresh.check(json("true"), component(document, "Alt"), "body", list);
    EXPECT_EQ(list.size(), 2u);
    // Three steps are one for Alt itself and one for each of its two alternatives.
    EXPECT_EQ(fresh.steps(), 3);
}

// The id is readOnly and the password writeOnly, so a response must require only the id and a
// request only the password. If a result prepared for one direction were reused for the other, the
// wrong name would appear.
TEST(SchemaValidator, WhatADocumentKeepsForItsSchemasServesBothDirectionsAndNotAChangedCopy)
{
    const std::string_view account = R"(
        "Account": {"required": ["id", "password"], "additionalProperties": false,
                    "allOf": [{"properties": {"extra": {}}}],
                    "properties": {"id": {"readOnly": true, "type": "integer"},
                                   "password": {"$ref": "#/components/schemas/Secret"}}})";
    const auto document = schemaDocument("3.1.0", std::string(R"({"Secret": {"writeOnly": true, "type": "string"},)") + std::string(account) + "}");
    // The second round meets whatever the first one left with the document and must give the same
    // answers.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_THAT(check(document, "Account", "{}", Direction::response), ElementsAre("body.id is required (missing)"));
        EXPECT_THAT(check(document, "Account", "{}", Direction::request), ElementsAre("body.password is required (missing)"));
        // The extra property is allowed through the allOf branch, although the message lists just
        // the schema's own properties, id and password.
        EXPECT_THAT(check(document, "Account", R"({"id":1,"password":"p","extra":0,"other":0})", Direction::request),
                    ElementsAre("body.other isn't allowed: the file allows id, password (additionalProperties)"));
    }
    // A copy starts afresh: after a change, its checks see the changed schema.
    OpenAPIDocument changed = document;
    // Only the content of the first file is replaced in the copy, by a document whose Secret is no
    // longer writeOnly. Anything else that had come along from the original and still described
    // the old Secret would make the next check miss the password.
    changed.files.front().value =
        schemaDocument("3.1.0", std::string(R"({"Secret": {"type": "string"},)") + std::string(account) + "}").files.front().value;
    // Without the writeOnly mark the password is required in a response too.
    EXPECT_THAT(check(changed, "Account", "{}", Direction::response),
                ElementsAre("body.id is required (missing)", "body.password is required (missing)"));
    // The original must keep answering by its own schema after the copy was changed and checked.
    EXPECT_THAT(check(document, "Account", "{}", Direction::response), ElementsAre("body.id is required (missing)"));
}

// The schemas here are very deep or refer to themselves. What counts is that each call comes back
// without exhausting the stack or looping.
TEST(SchemaValidator, HostileSchemasReturn)
{
    // S0 leads through 100000 allOf references to S100000, which wants a string. The number 5
    // would break that, but the check gives up on the way down.
    std::string chain = "{";
    for (int i = 0; i < 100000; ++i)
        chain += "\"S" + std::to_string(i) + "\":{\"allOf\":[{\"$ref\":\"#/components/schemas/S" + std::to_string(i + 1) + "\"}]},";
    chain += "\"S100000\":{\"type\":\"string\"},";
    chain += R"("NotSelf": {"not": {"$ref": "#/components/schemas/NotSelf"}},
        "OneSelf": {"oneOf": [{"$ref": "#/components/schemas/OneSelf"}, {"type": "integer"}]},
        "ItemsSelf": {"items": {"$ref": "#/components/schemas/ItemsSelf"}},
        "PropSelf": {"properties": {"a": {"$ref": "#/components/schemas/PropSelf"}}}})";
    const auto document = schemaDocument("3.1.0", chain);
    EXPECT_THAT(check(document, "S0", "5"), IsEmpty());   // past the nesting bound: no report
    // The results of these two calls are ignored on purpose: NotSelf would be valid exactly when
    // it isn't, so there is no verdict to expect, and the test asks only that both calls return.
    check(document, "NotSelf", "5");
    check(document, "OneSelf", "\"x\"");
    // Builds 100 arrays inside each other. ItemsSelf goes one level deeper into the value with
    // each reference, so this recursion ends with the innermost, empty array.
    std::string nested;
    for (int i = 0; i < 100; ++i)
        nested += "[";
    for (int i = 0; i < 100; ++i)
        nested += "]";
    EXPECT_THAT(check(document, "ItemsSelf", nested), IsEmpty());
    EXPECT_THAT(check(document, "PropSelf", R"({"a":{"a":{"a":{}}}})"), IsEmpty());
}

// The 2.0 forms are checked by what they become: type file behaves as a string, and x-nullable
// lets null through as nullable does in 3.0.
TEST(SchemaValidator, SwaggerSchemasAreUpgraded)
{
    const auto document = schemaDocument("2.0", R"({
        "File": {"type": "file"},
        "Maybe": {"type": "string", "x-nullable": true}
    })");
    checkRows(document, {
        {"File", "5", {"body must be a string, got the number 5 (type)"}},
        {"Maybe", "null", {}},
    });
}

// The description is the place and the message joined by a space; the kind isn't part of it, which
// is why violationTexts adds it separately.
TEST(SchemaValidator, ViolationDescriptionAndEquality)
{
    const OpenAPIViolation a{OpenAPIViolation::Location::query, "query.limit", "must be an integer, got the string \"abc\"",
                             OpenAPIViolation::Kind::schema("type")};
    EXPECT_EQ(a.description(), "query.limit must be an integer, got the string \"abc\"");
    auto b = a;
    EXPECT_EQ(a, b);
    // Equal violations must have equal hashes, or a hashed container would keep both.
    EXPECT_EQ(a.hash(), b.hash());
    // Only the keyword changes, from type to enum, while the place, the message and the location
    // stay the same. Equality therefore has to reach down to the keyword.
    b.kind = OpenAPIViolation::Kind::schema("enum");
    EXPECT_NE(a, b);
    EXPECT_EQ(violationLocation("cookie"), OpenAPIViolation::Location::cookie);
    // Location names are matched with their case; a name that doesn't match gives an empty result
    // instead of a default location.
    EXPECT_EQ(violationLocation("Cookie"), std::nullopt);
}
