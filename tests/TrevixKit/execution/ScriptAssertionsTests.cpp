/*
 * Builds one script out of a table of checks, runs it once against a prepared input, and compares
 * what each check reported with the outcome the table expects. Every test here hands expectRows a
 * list of rows and a ScriptInput, which carries no response, an HTTP response from httpInput, or a
 * gRPC call filled in by hand. A row's position is its only link to its result, so results must
 * come back in script order and in equal number. The messages are compared in full, which makes
 * the wording of each failure part of what is tested.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

// The failure pointer serves as both flag and text: nullptr means the check must pass, and
// anything else is the exact message it must fail with. A row therefore can't say "fails somehow".
struct Row {
    // It may hold several statements separated by semicolons, as the row with three empty checks
    // does. The last one needs no semicolon, because expectRows adds it.
    const char* check;     // a statement run inside pm.test
    const char* failure;   // the failure message, or nullptr when the check holds
};

// Runs every row as its own test against one HTTP response, and compares the outcome.
void expectRows(const std::vector<Row>& rows, const ScriptInput& in)
{
    // All rows go into one script, so they share its globals and a syntax error in one row would
    // stop the others from running too. Row 0 of ValueChecks becomes pm.test("0", function () {
    // pm.expect(1).to.equal('1'); }); with the index as its name.
    std::string script;
    // The loop must bind by reference. The index is the distance between the row's address and the
    // start of the vector, and a copied row would have an address outside it.
    for (const Row& row : rows)
        script += std::string("pm.test(") + "\"" + std::to_string(&row - rows.data()) + "\", function () { " + row.check +
                  "; });\n";
    // pm.test catches what its function throws, so a failing row is recorded and the next one
    // still runs.
    const ScriptOutput out = ScriptTest::run(script, in);
    // An error here means the script failed outside its tests, so there is nothing to compare row
    // by row. ASSERT leaves this helper but not the calling test, so a later expectRows call in
    // the same test still runs.
    ASSERT_FALSE(out.error) << *out.error;
    // This guards the indexing below: without it, a missing result would shift the pairs or read
    // past the end of out.tests.
    ASSERT_EQ(out.tests.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Adds the text of the check to any failure reported below, since an index alone wouldn't
        // tell which row broke.
        SCOPED_TRACE(rows[i].check);
        if (rows[i].failure) {
            // The comparison with false matters because passed is an optional. EXPECT_FALSE would
            // ask whether it holds a value, so it would accept a test that never ran and reject
            // one that failed.
            EXPECT_EQ(out.tests[i].passed, false);
            EXPECT_EQ(out.tests[i].message.value_or("<passed>"), rows[i].failure);
        } else {
            // A test without an outcome is not equal to true either, so a skipped check can't
            // count as a pass. The message is printed to show why a check failed that should have
            // held.
            EXPECT_EQ(out.tests[i].passed, true) << out.tests[i].message.value_or("");
        }
    }
}

// Starts from the default input and sets only the response. X-Count holds digits as text, which
// lets the header rows tell the number 12 from the string '12'.
ScriptInput httpInput(int status, std::string body)
{
    ScriptInput in = ScriptTest::input();
    // The body is moved, so it must not be read after this call. No duration is set here, yet a
    // row expects a response time of 123, so that value comes with ScriptTest::response.
    in.response = ScriptTest::response(status, std::move(body),
                                       {{"Content-Type", "application/json"}, {"X-Count", "12"}});
    return in;
}

} // namespace

// Covers the checks that need nothing but a value. Many come in pairs that separate near
// neighbours: equal compares objects by identity where eql and deep.equal compare contents, [] is
// not deeply equal to {}, and 5 passes at.least(5) but not above(5). Strings appear in the
// messages in single quotes and objects as JSON.
TEST(ScriptAssertions, ValueChecks)
{
    // Some rows fix less obvious behaviour. Type names are compared in lower case, so 'Object' is
    // reported as object. keys('a', 'b') holds for an object that also has c, so extra keys are
    // allowed. Inherited properties count for property. Subjects such as null or undefined give an
    // ordinary assertion message rather than a TypeError, as in property('x') on null and
    // lengthOf(0) on undefined.
    expectRows({
        {"pm.expect(1).to.equal('1')", "AssertionError: expected 1 to equal '1'"},
        {"pm.expect({a: 1}).to.eql({a: 1})", nullptr},
        {"pm.expect({a: 1}).to.equal({a: 1})", "AssertionError: expected {\"a\":1} to equal {\"a\":1}"},
        {"pm.expect({a: 1}).to.deep.equal({a: 1})", nullptr},
        {"pm.expect({a: 1}).to.deep.equal({a: 2})", "AssertionError: expected {\"a\":1} to deeply equal {\"a\":2}"},
        {"pm.expect([1, {b: [2]}]).to.eql([1, {b: [2]}])", nullptr},
        {"pm.expect(NaN).to.eql(NaN)", nullptr},
        {"pm.expect([]).to.eql({})", "AssertionError: expected [] to deeply equal {}"},
        {"pm.expect(2).to.not.eql(2)", "AssertionError: expected 2 to not deeply equal 2"},
        // negation: twice cancels out, and it stays on along the chain
        {"pm.expect(1).to.not.not.equal(1)", nullptr},
        {"pm.expect(1).to.not.equal(2).and.equal(1)", "AssertionError: expected 1 to not equal 1"},
        {"pm.expect([]).to.be.an('array')", nullptr},
        {"pm.expect(null).to.be.a('null')", nullptr},
        {"pm.expect(1).to.be.an('Object')", "AssertionError: expected 1 to be an object"},
        {"pm.expect('x').to.be.an('undefined')", "AssertionError: expected 'x' to be an undefined"},
        {"pm.expect('x').to.be.a('number')", "AssertionError: expected 'x' to be a number"},
        {"pm.expect(1).to.not.be.a('number')", "AssertionError: expected 1 not to be a number"},
        {"pm.expect('hello').to.include('ell')", nullptr},
        {"pm.expect({a: 1, b: {c: 2}, d: 3}).to.include({b: {c: 2}})", nullptr},
        {"pm.expect({a: 1}).to.include({a: 2})", "AssertionError: expected {\"a\":1} to include {\"a\":2}"},
        {"pm.expect([1, {x: 1}]).to.contain({x: 1})", nullptr},
        {"pm.expect(5).to.include(5)", "AssertionError: expected 5 to include 5"},
        {"pm.expect('abc').to.not.include('b')", "AssertionError: expected 'abc' to not include 'b'"},
        // property continues the chain with the property's value
        {"pm.expect({id: 7}).to.have.property('id').that.equals(7)", nullptr},
        {"pm.expect({id: 7}).to.have.property('id').that.equals(8)", "AssertionError: expected 7 to equal 8"},
        {"pm.expect({}).to.have.property('id')", "AssertionError: expected {} to have property 'id'"},
        {"pm.expect({id: 7}).to.have.property('id', 8)",
         "AssertionError: expected {\"id\":7} to have property 'id' of 8, but got 7"},
        {"pm.expect({}).to.have.property('id', 8)", "AssertionError: expected {} to have property 'id' of 8"},
        {"pm.expect({id: 7}).to.not.have.property('id')", "AssertionError: expected {\"id\":7} to not have property 'id'"},
        {"pm.expect(Object.create({inherited: 1})).to.have.property('inherited')", nullptr},
        {"pm.expect('abc').to.have.property('length', 3)", nullptr},
        {"pm.expect(null).to.have.property('x')", "AssertionError: expected null to have property 'x'"},
        {"pm.expect([1, 2]).to.have.lengthOf(3)", "AssertionError: expected [1,2] to have a length of 3 but got 2"},
        {"pm.expect(undefined).to.have.lengthOf(0)", "AssertionError: expected undefined to have a length of 0 but got undefined"},
        {"pm.expect(5).to.be.above(5)", "AssertionError: expected 5 to be above 5"},
        {"pm.expect(5).to.be.at.least(5).and.at.most(5)", nullptr},
        {"pm.expect(5).to.be.lt(3)", "AssertionError: expected 5 to be below 3"},
        {"pm.expect(5).to.not.be.gte(1)", "AssertionError: expected 5 to not be at least 1"},
        {"pm.expect(5).to.be.within(1, 4)", "AssertionError: expected 5 to be within 1..4"},
        {"pm.expect('abc').to.match(/^x/i)", "AssertionError: expected 'abc' to match /^x/i"},
        {"pm.expect('abc').to.not.match(/b/)", "AssertionError: expected 'abc' not to match /b/"},
        {"pm.expect(2).to.be.oneOf([1, 2])", nullptr},
        {"pm.expect('2').to.be.oneOf([1, 2])", "AssertionError: expected '2' to be one of [1,2]"},
        {"pm.expect({a: 1, b: 2, c: 3}).to.have.keys('a', 'b')", nullptr},
        {"pm.expect({a: 1}).to.have.keys(['a', 'z'])", "AssertionError: expected {\"a\":1} to have keys [\"a\",\"z\"]"},
        {"pm.expect(0).to.have.keys('a')", "AssertionError: expected {} to have keys [\"a\"]"},
        {"pm.expect(0).to.be.ok", "AssertionError: expected 0 to be truthy"},
        {"pm.expect(1).to.not.be.ok", "AssertionError: expected 1 to be falsy"},
        {"pm.expect(1).to.be.true", "AssertionError: expected 1 to be true"},
        {"pm.expect(false).to.not.be.false", "AssertionError: expected false to not be false"},
        {"pm.expect(undefined).to.be.null", "AssertionError: expected undefined to be null"},
        {"pm.expect(null).to.be.undefined", "AssertionError: expected null to be undefined"},
        {"pm.expect(null).to.exist", "AssertionError: expected null to exist"},
        {"pm.expect(0).to.not.exist", "AssertionError: expected 0 to not exist"},
        {"pm.expect({}).to.be.empty; pm.expect('').to.be.empty; pm.expect(null).to.be.empty", nullptr},
        {"pm.expect([0]).to.be.empty", "AssertionError: expected [0] to be empty"},
        {"pm.expect('').to.not.be.empty", "AssertionError: expected '' not to be empty"},
    }, ScriptTest::input());
}

// Uses three responses because one status can't separate the checks: 200 satisfies both ok and
// success, 201 satisfies success but not ok, and 503 is needed for the error classes and for a
// body that isn't JSON.
TEST(ScriptAssertions, HTTPResponseChecks)
{
    // The two items give the dotted paths something to walk: 'items.1.id' takes the second element
    // and finds 2, so comparing it with 3 fails on the value, while 'items.5.id' fails because
    // there is no such path.
    const std::string body = R"({"items":[{"id":1},{"id":2}],"name":"x"})";
    // Several checks choose what to do by the type of their argument. status takes a number as the
    // code and a string as the reason. body takes nothing, a pattern, an exact text or an object,
    // and the object is compared with the parsed JSON, so the order of its keys doesn't matter.
    // Header names match in any case, but the values must also agree in type, so the number 12
    // doesn't match the text '12' even though the message prints both alike.
    expectRows({
        {"pm.response.to.have.status(200)", nullptr},
        {"pm.response.to.have.status(404)", "AssertionError: expected response to have status code 404 but got 200"},
        {"pm.response.to.not.have.status(200)", "AssertionError: expected response to not have status code 200"},
        {"pm.response.to.have.status('Created')", "AssertionError: expected response to have status reason 'Created' but got 'OK'"},
        {"pm.response.to.have.header('content-type')", nullptr},
        {"pm.response.to.have.header('X-Missing')", "AssertionError: expected response to have header with key 'X-Missing'"},
        {"pm.response.to.have.header('x-count', 12)", "AssertionError: expected 'x-count' response header to be '12' but got '12'"},
        {"pm.response.to.have.header('X-Count', '12')", nullptr},
        {"pm.response.to.have.body()", nullptr},
        {"pm.response.to.have.body(/items/)", nullptr},
        {"pm.response.to.have.body('nope')", "AssertionError: expected response body to equal 'nope'"},
        {"pm.response.to.have.body({name: 'x', items: [{id: 1}, {id: 2}]})", nullptr},
        {"pm.response.to.have.body({name: 'y'})", "AssertionError: expected response body json to equal {\"name\":\"y\"}"},
        {"pm.response.to.have.jsonBody()", nullptr},
        {"pm.response.to.be.json", nullptr},
        {"pm.response.to.have.jsonBody('items.1.id')", nullptr},
        {"pm.response.to.have.jsonBody('items.1.id', 3)", "AssertionError: expected response body json at 'items.1.id' to equal 3"},
        {"pm.response.to.have.jsonBody('items.5.id')", "AssertionError: expected response body json to have path 'items.5.id'"},
        {"pm.response.to.have.statusCode(201)", "AssertionError: expected status code 200 to be 201"},
        {"pm.response.to.not.have.statusCode(200)", "AssertionError: expected status code to not be 200"},
        {"pm.response.to.be.ok.and.be.success", nullptr},
        {"pm.response.to.be.notFound", "AssertionError: expected response code to be 404 but found 200"},
        {"pm.response.to.not.be.success", "AssertionError: expected response code to not be 2XX"},
        {"pm.response.to.have.responseTime.below(1000)", nullptr},
        // the negation before responseTime carries over to the next check
        {"pm.response.to.not.have.responseTime.below(1000)", "AssertionError: expected 123 to not be below 1000"},
        {"pm.expect(pm.response.json()).to.have.jsonSchema({type: 'object', required: ['items', 'name']})", nullptr},
        {"pm.response.to.have.jsonSchema({type: 'object', properties: {name: {type: 'integer'}}})",
         "AssertionError: expected data to match the JSON schema: data.name should be integer"},
        {"pm.response.to.have.header()", "AssertionError: expected response to have header with key 'undefined'"},
    }, httpInput(200, body));

    // With 201, ok fails and names 200 as the one code it accepts, while success takes the whole
    // 2XX class.
    expectRows({
        {"pm.response.to.be.ok", "AssertionError: expected response code to be 200 but found 201"},
        {"pm.response.to.be.success", nullptr},
    }, httpInput(201, "{}"));
    // httpInput still sends a JSON content type here, so the failing json row shows that the body
    // decides and not the header. The schema check on this body reports a mismatch at data instead
    // of a parse error. 503 counts both as serverError and as the wider error.
    expectRows({
        {"pm.response.to.be.serverError.and.be.error", nullptr},
        {"pm.response.to.be.clientError", "AssertionError: expected response code to be 4XX but found 503"},
        {"pm.response.to.be.redirection", "AssertionError: expected response code to be 3XX but found 503"},
        {"pm.response.to.be.json", "AssertionError: expected response body to be a valid json"},
        {"pm.response.to.have.jsonSchema({type: 'object'})", "AssertionError: expected data to match the JSON schema: data should be object"},
    }, httpInput(503, "down"));
}

// Each failing row breaks one schema rule, so the message has a single possible cause. The place
// is written as a path from data: data.id for a property, data[1] for the second array element,
// and plain data for the value itself.
TEST(ScriptAssertions, SchemaProblems)
{
    // The limits are inclusive: 3 passes with minimum and maximum both 3. A pattern may match
    // anywhere unless it is anchored, so 'b' accepts 'abc' and '^b' doesn't. A schema that isn't
    // an object accepts the value, and an empty one accepts it too, which is why its negation
    // fails. A broken pattern surfaces as the SyntaxError itself, not as an assertion.
    expectRows({
        {"pm.expect({id: 1}).to.have.jsonSchema({type: 'object', required: ['id', 'name']})",
         "AssertionError: expected data to match the JSON schema: data should have property 'name'"},
        {"pm.expect({id: 'x'}).to.have.jsonSchema({properties: {id: {type: 'integer'}}})",
         "AssertionError: expected data to match the JSON schema: data.id should be integer"},
        {"pm.expect(1.5).to.have.jsonSchema({type: ['integer', 'string']})",
         "AssertionError: expected data to match the JSON schema: data should be integer or string"},
        {"pm.expect(3).to.have.jsonSchema({type: 'integer', minimum: 3, maximum: 3})", nullptr},
        {"pm.expect(4).to.have.jsonSchema({maximum: 3})", "AssertionError: expected data to match the JSON schema: data should be at most 3"},
        {"pm.expect('b').to.have.jsonSchema({enum: ['a', 1]})",
         "AssertionError: expected data to match the JSON schema: data should be one of [\"a\",1]"},
        {"pm.expect('b').to.have.jsonSchema({const: 'a'})", "AssertionError: expected data to match the JSON schema: data should be 'a'"},
        {"pm.expect('ab').to.have.jsonSchema({minLength: 3})",
         "AssertionError: expected data to match the JSON schema: data should have at least 3 characters"},
        {"pm.expect('abc').to.have.jsonSchema({pattern: 'b'})", nullptr},
        {"pm.expect('abc').to.have.jsonSchema({pattern: '^b'})", "AssertionError: expected data to match the JSON schema: data should match ^b"},
        {"pm.expect({a: 1, z: 2}).to.have.jsonSchema({properties: {a: {}}, additionalProperties: false})",
         "AssertionError: expected data to match the JSON schema: data should not have property 'z'"},
        {"pm.expect([1, 'x']).to.have.jsonSchema({items: {type: 'number'}})",
         "AssertionError: expected data to match the JSON schema: data[1] should be number"},
        {"pm.expect([]).to.have.jsonSchema({minItems: 1})", "AssertionError: expected data to match the JSON schema: data should have at least 1 items"},
        {"pm.expect(1).to.have.jsonSchema('not a schema')", nullptr},
        {"pm.expect(1).to.not.have.jsonSchema({})", "AssertionError: expected data to not match the JSON schema"},
        {"pm.expect('a').to.have.jsonSchema({pattern: '('})", "SyntaxError: Invalid regular expression: missing )"},
    }, ScriptTest::input());
}

// Runs the same pm.response checks against a gRPC call, where statusCode and ok judge the gRPC
// status and its name, and messages is a list with checks of its own.
TEST(ScriptAssertions, GRPCChecks)
{
    using namespace std::chrono;
    ScriptInput in = ScriptTest::input(Event::Listen::afterResponse());
    // Replaces the HTTP request that ScriptTest::input may have filled in, so the call data set in
    // this test comes from in.grpc.
    in.request = Request();
    GRPCScriptCall call;
    call.url = "grpc://127.0.0.1:50051";
    call.methodPath = "shop.Store/List";
    GRPCScriptResponse response;
    // Status 5 is NOT_FOUND in gRPC and only 0 is OK, so ok and statusCode(0) fail with the same
    // text. A code with no name is printed bare, as the 42 row shows.
    response.statusCode = 5;
    response.statusMessage = "no such shop";
    // The name is found in any case, and the number 12 matches this text, unlike in the HTTP
    // header check.
    response.metadata = {{"x-id", "12"}};
    // There is no grpc-message entry, which is what the failing trailer row relies on.
    response.trailers = {{"grpc-status", "5"}};
    // The two messages differ on purpose. message, include and property need one message that
    // fits, so name 'b' is found in the second and 'tags.0' in the first. jsonSchema needs all of
    // them to fit and names the first that doesn't, counted from one: the second has no id, hence
    // "message 2".
    response.messages = {{R"({"id":1,"name":"a","tags":["x"]})", system_clock::time_point(milliseconds(1000))},
                         {R"({"name":"b"})", system_clock::time_point(milliseconds(2000))}};
    // Seconds here, whole milliseconds in the script: 0.0426 s is 42.6 ms, which the last row
    // reads as 43.
    response.responseTime = 0.0426;
    // The parts are joined from the inside out: response is complete before it goes into call, and
    // call before it goes into in.
    call.response = response;
    in.grpc = call;
    expectRows({
        {"pm.response.to.be.ok", "AssertionError: expected status code 5 NOT_FOUND to be 0 OK"},
        {"pm.response.to.have.statusCode(0)", "AssertionError: expected status code 5 NOT_FOUND to be 0 OK"},
        {"pm.response.to.not.have.statusCode(5)", "AssertionError: expected status code to not be 5 NOT_FOUND"},
        {"pm.expect({statusCode: 42, __isGRPC: true}).to.have.statusCode(1)", "AssertionError: expected status code 42 to be 1 CANCELLED"},
        {"pm.response.to.have.metadata('X-ID', 12)", nullptr},
        {"pm.response.to.have.metadata('x-id', '13')", "AssertionError: expected metadata 'x-id' to be '13' but got '12'"},
        {"pm.response.to.have.trailer('grpc-message')", "AssertionError: expected response to have trailer 'grpc-message'"},
        {"pm.response.to.have.message({name: 'b'})", nullptr},
        {"pm.response.to.have.message({name: 'c'})", "AssertionError: expected response to have message {\"name\":\"c\"}"},
        {"pm.response.messages.to.include({name: 'a'})", nullptr},
        {"pm.response.messages.to.not.include({name: 'a'})", "AssertionError: expected no message to include {\"name\":\"a\"}"},
        {"pm.response.messages.to.have.property('tags.0', 'x')", nullptr},
        {"pm.response.messages.to.have.property('id', 2)", "AssertionError: expected a message to have property 'id' of 2"},
        {"pm.response.messages.to.have.jsonSchema({required: ['id']})",
         "AssertionError: expected data to match the JSON schema: message 2: data should have property 'id'"},
        {"pm.expect(pm.response.messages.filter({data: {name: 'a'}}).length).to.equal(1)", nullptr},
        {"pm.expect(pm.response.responseTime).to.equal(43)", nullptr},
    }, in);
}
