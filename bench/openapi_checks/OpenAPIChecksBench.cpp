// Request checking and routing against their npm references, measured in the same run:
// RequestChecker on 10,000 JSON bodies against ajv (2020-12, all errors, ajv-formats) with
// JSON.parse in Node; OpenAPIRouter on 10,000 paths of a 1,000-operation document against
// find-my-way with the same templates. Both sides: the best of five passes after a warm-up, on
// one and the same core (the references inherit the pin): the cores of a shared machine can differ
// in speed by more than the margins measured here.
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPIRouter.h>
#include <Davazure/RequestChecker.h>
#include <platform/Process.h>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Davazure;

namespace {

// KT_SOURCE_DIR is set by the build, so the Node scripts are found whatever the working directory
// is.
const std::string peers = std::string(KT_SOURCE_DIR) + "/tests/peers";

// MARK: Bodies

const char* const orderSchemas = R"({
  "Order": {"type": "object", "required": ["id", "status", "createdAt", "customer", "items"], "additionalProperties": false,
    "properties": {
      "id": {"type": "string", "format": "uuid"},
      "status": {"enum": ["new", "paid", "shipped", "cancelled"]},
      "createdAt": {"type": "string", "format": "date-time"},
      "customer": {"$ref": "#/components/schemas/Customer"},
      "items": {"type": "array", "minItems": 1, "maxItems": 50, "items": {"$ref": "#/components/schemas/Line"}},
      "payment": {"oneOf": [{"$ref": "#/components/schemas/Card"}, {"$ref": "#/components/schemas/Transfer"}]},
      "notes": {"type": ["string", "null"], "maxLength": 500},
      "tags": {"type": "array", "uniqueItems": true, "items": {"type": "string", "pattern": "^[a-z][a-z0-9-]*$"}}}},
  "Customer": {"type": "object", "required": ["name", "email"], "properties": {
      "name": {"type": "string", "minLength": 1, "maxLength": 100},
      "email": {"type": "string", "format": "email"},
      "address": {"type": "object", "required": ["city"], "properties": {
          "street": {"type": "string"}, "city": {"type": "string"},
          "zip": {"type": "string", "pattern": "^[0-9]{5}$"}, "country": {"enum": ["IT", "FR", "DE", "ES"]}}}}},
  "Line": {"type": "object", "required": ["sku", "quantity", "price"], "properties": {
      "sku": {"type": "string", "pattern": "^[A-Z]{3}-[0-9]{4}$"},
      "quantity": {"type": "integer", "minimum": 1, "maximum": 1000},
      "price": {"type": "number", "exclusiveMinimum": 0, "multipleOf": 0.01}}},
  "Card": {"type": "object", "required": ["kind", "last4"], "properties": {"kind": {"const": "card"}, "last4": {"type": "string", "pattern": "^[0-9]{4}$"}}},
  "Transfer": {"type": "object", "required": ["kind", "iban"], "properties": {"kind": {"const": "transfer"}, "iban": {"type": "string", "minLength": 15, "maxLength": 34}}}
})";

std::string orderDocument()
{
    // The schema text is inserted as it stands and is the same text that printRatios writes for
    // ajv, so both sides check one set of rules. The two closing braces end components and the
    // document.
    return std::string(R"({"openapi":"3.1.0","info":{"title":"Orders","version":"1"},"paths":{"/orders":{"post":{
        "requestBody":{"required":true,"content":{"application/json":{"schema":{"$ref":"#/components/schemas/Order"}}}},
        "responses":{"201":{"description":"made"}}}}},"components":{"schemas":)")
        + orderSchemas + "}}";
}

std::vector<std::string> orderBodies(int count)
{
    std::vector<std::string> bodies;
    bodies.reserve(static_cast<std::size_t>(count));
    // Reused for the order lines and then for the whole body. That works because the lines are
    // first copied into a string: snprintf must not read from the buffer it writes to.
    char buffer[2048];
    for (int i = 0; i < count; ++i) {
        // One body in ten is broken, those with i = 9, 19, 29 and so on, which makes 1,000 of the
        // 10,000.
        const bool broken = i % 10 == 9;
        std::string lines;
        for (int l = 0; l < 3 + i % 3; ++l) {
            std::snprintf(buffer, sizeof buffer, R"(%s{"sku":"%s-%04d","quantity":%d,"price":%d.%02d})", l ? "," : "",
                          broken && l == 1 ? "ab" : "ABC", (i + l) % 10000, broken && l == 2 ? 0 : 1 + (i + l) % 20, 1 + i % 90, l * 7 % 100);
            lines += buffer;
        }
        // Alternates the two branches of the oneOf, so that both get exercised.
        const char* payment = i % 2 ? R"({"kind":"card","last4":"4242"})" : R"({"kind":"transfer","iban":"IT60X0542811101000000123456"})";
        // The remainders keep varied values within the schema: days run from 1 to 28 and the zip
        // has five digits. A broken body also gets a status outside the enum and an invalid email,
        // so the checker has several errors to collect.
        std::snprintf(buffer, sizeof buffer,
                      R"({"id":"3fa85f64-5717-4562-b3fc-%012d","status":"%s","createdAt":"2026-01-%02dT09:30:00Z",)"
                      R"("customer":{"name":"Customer %d","email":"%s","address":{"street":"Via Roma 1","city":"Roma","zip":"00%03d","country":"IT"}},)"
                      R"("items":[%s],"payment":%s,"notes":%s,"tags":["priority","gift-%d"]})",
                      i, broken ? "lost" : "paid", 1 + i % 28, i, broken ? "not an address" : "customer@example.com", i % 1000,
                      lines.c_str(), payment, i % 3 ? "null" : R"("Leave at the door.")", i % 7);
        bodies.emplace_back(buffer);
    }
    return bodies;
}

struct BodyCase {
    // The members are initialized in the order they are declared, so document and bodies are ready
    // when the constructor's body runs.
    OpenAPIDocument document = OpenAPIDocument::read(orderDocument(), std::nullopt);
    std::vector<std::string> bodies = orderBodies(10000);
    std::vector<OpenAPIRequest> requests;
    BodyCase()
    {
        // The requests are made up front, so a pass times the checks and not the copying. The
        // texts are kept as well, since the Node reference is given those.
        for (const auto& body : bodies) {
            OpenAPIRequest request;
            request.headers = {{"Content-Type", "application/json"}};
            request.body.assign(body.begin(), body.end());
            requests.push_back(std::move(request));
        }
    }
    std::size_t pass() const
    {
        std::size_t failing = 0;
        // The document has a single operation, so front() is POST /orders. Returning the count of
        // failing bodies gives the optimizer a result to keep and printRatios a figure to show.
        for (const auto& request : requests)
            failing += RequestChecker::check(request, document.operations.front(), document, 50).empty() ? 0 : 1;
        return failing;
    }
};

const BodyCase& bodyCase()
{
    // Built on the first call and shared by the benchmark and the ratio, so both work on the same
    // bodies.
    static const BodyCase instance;
    return instance;
}

// MARK: Routes

struct RouteCase {
    // Templates are kept without the server's prefix and with lower-case methods, as in the
    // document. printRatios adds the prefix and changes the case for find-my-way.
    std::vector<std::pair<std::string, std::string>> routes;     // method, template
    std::vector<std::pair<std::string, std::string>> requests;   // method, path
    OpenAPIDocument document;

    RouteCase()
    {
        std::string paths;
        // 200 resources with five operations each give the 1,000 operations.
        for (int r = 0; r < 200; ++r) {
            const std::string base = "/resources" + std::to_string(r);
            for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
                     {"get", base}, {"post", base}, {"get", base + "/{id}"}, {"put", base + "/{id}"}, {"get", base + "/{id}/files/{name}"}})
                routes.emplace_back(method, path);
            // Writes the same five operations as JSON, grouped by path. This text and the list
            // above must change together, or the two routers would be given different routes.
            paths += std::string(r ? "," : "") + "\"" + base + "\":{\"get\":{},\"post\":{}},\"" + base + "/{id}\":{\"get\":{},\"put\":{}},\""
                + base + "/{id}/files/{name}\":{\"get\":{}}";
        }
        // The server URL has the path /api/v2, which is why the requests below start with it.
        document = OpenAPIDocument::read(R"({"openapi":"3.1.0","info":{"title":"Many","version":"1"},"servers":[{"url":"https://api.example.com/api/v2"}],"paths":{)"
                                             + paths + "}}",
                                         std::nullopt);
        for (int i = 0; i < 10000; ++i) {
            // As 7 and 200 have no common factor, the steps reach all 200 resources instead of
            // running through them in order: i = 1, 2, 3 give 7, 14, 21.
            const std::string resource = "/api/v2/resources" + std::to_string(i * 7 % 200);
            // Of ten requests, one has an unknown path, one a method its path lacks, and eight
            // name a declared operation. A full pass is thus made to find 8,000 of 10,000.
            switch (i % 10) {
            case 0: requests.emplace_back("GET", "/api/v2/nothing/" + std::to_string(i)); break;   // 404
            case 1: requests.emplace_back("DELETE", resource + "/" + std::to_string(i)); break;    // 405
            case 2: case 3: requests.emplace_back("GET", resource); break;
            case 4: requests.emplace_back("POST", resource); break;
            case 5: case 6: requests.emplace_back("GET", resource + "/" + std::to_string(i)); break;
            case 7: requests.emplace_back("PUT", resource + "/" + std::to_string(i)); break;
            // Cases 8 and 9, the longest template with two parameters. For i = 18 the path is
            // /api/v2/resources126/18/files/report-18.
            default: requests.emplace_back("GET", resource + "/" + std::to_string(i) + "/files/report-" + std::to_string(i)); break;
            }
        }
    }
};

const RouteCase& routeCase()
{
    static const RouteCase instance;
    return instance;
}

std::size_t routePass(const OpenAPIRouter& router)
{
    std::size_t found = 0;
    // Only a Route counts as found. The other outcomes of match, for an unknown path or method,
    // add nothing.
    for (const auto& [method, path] : routeCase().requests)
        found += std::holds_alternative<OpenAPIRouter::Route>(router.match(method, path)) ? 1 : 0;
    return found;
}

// MARK: Timing

template<class Pass>
double bestSeconds(Pass pass)
{
    // The warm-up pass is not timed. It fills the caches and does any work put off until first
    // use.
    pass();
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pass());
        // The minimum is kept, not the mean, because interruptions can only make a pass slower.
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

std::string jsonStringArray(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += i ? "," : "";
        // The bodies are JSON themselves, so their quotes must be escaped to become strings in the
        // array. jsonText does that, and the Node side gets each body back as text to parse.
        out += OpenAPIValue::string(texts[i]).jsonText(false);
    }
    return out + "]";
}

// The seconds a Node reference prints, or a negative number when it can't run.
double nodeSeconds(const std::string& script, const std::vector<std::pair<std::string, std::string>>& files)
{
    // The process id in the name keeps two runs at the same time from writing over each other's
    // files.
    const auto folder = std::filesystem::temp_directory_path() / ("kt-openapi-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    KelvorPlatform::Process::Options options;
    options.program = "node";
    options.arguments = {peers + "/" + script};
    for (const auto& [name, content] : files) {
        const auto path = folder / name;
        // The stream is a temporary that closes at the end of this statement, so the content is
        // written out before Node starts.
        std::ofstream(path) << content;
        // The script gets the paths as arguments in the order of files, so callers must list them
        // in the order it expects.
        options.arguments.push_back(path.string());
    }
    options.timeLimit = std::chrono::minutes(5);
    // Stays -1 if the process fails, cannot be started, or prints something other than "seconds"
    // and a number. Callers then leave out the ratio.
    double seconds = -1;
    try {
        const auto result = KelvorPlatform::Process::run(options);
        if (result.succeeded())
            std::sscanf(result.standardOutput.c_str(), "seconds %lf", &seconds);
        else
            std::fprintf(stderr, "%s: %s\n", script.c_str(), result.standardError.c_str());
    } catch (const KelvorPlatform::Error& error) {
        std::fprintf(stderr, "%s: %s\n", script.c_str(), error.description().c_str());
    }
    // Reached after a failed run too, since the error is caught above.
    std::filesystem::remove_all(folder);
    return seconds;
}

void BM_RequestBodyCheck(benchmark::State& state)
{
    const auto& c = bodyCase();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.pass());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.requests.size()));
}
BENCHMARK(BM_RequestBodyCheck)->Unit(benchmark::kMillisecond);

void BM_Routing(benchmark::State& state)
{
    // Built outside the loop, so the benchmark times matching and not the building of the router.
    const OpenAPIRouter router(routeCase().document);
    for (auto _ : state)
        benchmark::DoNotOptimize(routePass(router));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(routeCase().requests.size()));
}
BENCHMARK(BM_Routing)->Unit(benchmark::kMillisecond);

// Keeps this thread, and the processes it starts, on the core it runs on, for its life.
class OneCore {
public:
    OneCore()
    {
        // The previous mask is saved first, since the destructor needs it. The 0 stands for the
        // calling thread.
        m_saved = ::sched_getaffinity(0, sizeof m_mask, &m_mask) == 0;
        const int core = ::sched_getcpu();
        // Without a saved mask the pin could not be undone, and without a core number there is
        // nothing to pin to. Measuring then goes on unpinned.
        if (!m_saved || core < 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        if (::sched_setaffinity(0, sizeof one, &one) == 0)
            std::printf("measured on core %d\n", core);
    }
    ~OneCore()
    {
        // Gives the thread its old cores back. If the pin was never set, this changes nothing.
        if (m_saved)
            ::sched_setaffinity(0, sizeof m_mask, &m_mask);
    }
    // A copy would restore the mask when it was destroyed, ending the pin while the original still
    // counts on it.
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t m_mask{};
    bool m_saved = false;
};

void printRatios()
{
    // Has to live to the end of the function, because the Node processes inherit the mask when
    // they are started below.
    const OneCore core;
    const auto& bodies = bodyCase();
    const double ours = bestSeconds([&] { return bodies.pass(); });
    const double reference = nodeSeconds("ajv-bench.js", {{"schemas.json", std::string(R"({"root":"Order","schemas":)") + orderSchemas + "}"},
                                                          {"bodies.json", jsonStringArray(bodies.bodies)}});
    // The pass made here is not timed. It supplies the number of failing bodies for the line.
    std::printf("request bodies: ours %.4f s, ajv %.4f s, %zu of %zu failing\n", ours, reference, bodies.pass(), bodies.requests.size());
    // The ratio is reference time over our time, so higher is better: 0.30 s against 0.20 s gives
    // 1.5.
    if (reference > 0)
        std::printf("ratio: request_body_check_rate = %.3f (target >= 1)\n", reference / ours);

    const OpenAPIRouter router(routeCase().document);
    const double oursRouting = bestSeconds([&] { return routePass(router); });
    std::string routes = "[";
    for (const auto& [method, path] : routeCase().routes) {
        std::string colon = "/api/v2" + path;
        // Turns {name} into the :name form find-my-way uses, one parameter a round, until no brace
        // is left: /api/v2/resources0/{id}/files/{name} ends as
        // /api/v2/resources0/:id/files/:name.
        for (std::size_t open; (open = colon.find('{')) != std::string::npos;) {
            const auto close = colon.find('}', open);
            colon = colon.substr(0, open) + ":" + colon.substr(open + 1, close - open - 1) + colon.substr(close + 1);
        }
        // The requests have upper-case methods already, so the routes must match them.
        std::string upper = method;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // A length of 1 means just the opening bracket is there, so the first entry gets no comma.
        // Nothing is escaped, as the generated paths and methods contain no quotes or backslashes.
        routes += (routes.size() > 1 ? ",[\"" : "[\"") + upper + "\",\"" + colon + "\"]";
    }
    routes += "]";
    std::string requests = "[";
    for (const auto& [method, path] : routeCase().requests)
        requests += (requests.size() > 1 ? ",[\"" : "[\"") + method + "\",\"" + path + "\"]";
    requests += "]";
    const double referenceRouting = nodeSeconds("find-my-way-bench.js", {{"routes.json", routes}, {"requests.json", requests}});
    std::printf("routing: ours %.4f s, find-my-way %.4f s, %zu of %zu found\n", oursRouting, referenceRouting, routePass(router),
                routeCase().requests.size());
    if (referenceRouting > 0)
        std::printf("ratio: routing_rate = %.3f (target >= 0.5)\n", referenceRouting / oursRouting);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // A misspelled option stops the program here, before the long measurements start.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the library's benchmarks, so the pin to one core applies to the ratios alone. A
    // missed target does not change the exit code.
    printRatios();
    return 0;
}
