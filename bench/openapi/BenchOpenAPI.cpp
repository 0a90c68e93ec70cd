// Reading a generated OpenAPI 3 document of about 5 MB, against references measured in the
// same run: libyaml's bare event parse for YAML, nlohmann::json::parse for JSON.
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPIValue.h>

#include <bench/support/LibyamlEvents.h>
#include <bench/support/TimeRecorder.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

using Davazure::OpenAPIArray;
using Davazure::OpenAPIValue;
using Davazure::OrderedObject;

namespace {

OpenAPIValue text(std::string value)
{
    // Takes the string by value and moves it on, so temporaries built by the generator are not
    // copied here.
    return OpenAPIValue::string(std::move(value));
}

OpenAPIValue object(std::vector<std::pair<std::string, OpenAPIValue>> pairs)
{
    return OpenAPIValue::object(OrderedObject(std::move(pairs)));
}

OpenAPIValue refTo(const std::string& target)
{
    // Gives {"$ref": target}. The target is plain text at this point and is not looked up, so a
    // schema may be referred to before it is added.
    return object({{"$ref", text(target)}});
}

// A document shaped like a large real API: many paths with parameters, bodies, responses and
// schemas in components reached through $ref.
OpenAPIValue generatedDocument(int resources)
{
    OrderedObject paths;
    OrderedObject schemas;
    // Each round adds one component schema and one path with two operations, get and put. The
    // document therefore grows about linearly with resources, which the sizing in Inputs relies
    // on.
    for (int i = 0; i < resources; ++i) {
        const std::string name = "Resource" + std::to_string(i);
        OrderedObject properties;
        for (int p = 0; p < 8; ++p) {
            // setValue takes the value first and the key second. Odd fields are strings and even
            // ones integers: field3 has the example "value 3", field2 the number 14.
            properties.setValue(object({{"type", text(p % 2 ? "string" : "integer")},
                                        {"description", text("Field " + std::to_string(p) + " of the " + name + " record.")},
                                        {"example", p % 2 ? text("value " + std::to_string(p)) : OpenAPIValue::number(std::to_string(p * 7))}}),
                                "field" + std::to_string(p));
        }
        schemas.setValue(object({{"type", text("object")},
                                 {"required", OpenAPIValue::array({text("field0"), text("field1")})},
                                 {"properties", OpenAPIValue::object(std::move(properties))}}),
                         name);
        // Wraps a schema as the content of a JSON body, for the responses and the request body
        // alike.
        const auto jsonContent = [&](OpenAPIValue schema) {
            return object({{"application/json", object({{"schema", std::move(schema)}})}});
        };
        // Built once per resource and put into both operations. The 200 answer points to the
        // resource's own schema, the default one to the Error schema that all resources share.
        const auto responses = object({
            {"200", object({{"description", text("The " + name + ".")}, {"content", jsonContent(refTo("#/components/schemas/" + name))}})},
            {"404", object({{"description", text("Not found.")}})},
            {"default", object({{"description", text("Unexpected error.")}, {"content", jsonContent(refTo("#/components/schemas/Error"))}})},
        });
        // Declared on the path item, not on an operation, so the reader has to apply it to get and
        // put alike.
        const auto idParameter = object({{"name", text("id")}, {"in", text("path")}, {"required", OpenAPIValue::boolean(true)},
                                         {"schema", object({{"type", text("integer")}, {"format", text("int64")}})}});
        paths.setValue(object({
                           {"parameters", OpenAPIValue::array({idParameter})},
                           {"get", object({{"operationId", text("get" + name)}, {"summary", text("Reads one " + name + ".")},
                                           {"tags", OpenAPIValue::array({text("resources")})},
                                           {"parameters", OpenAPIValue::array({object({{"name", text("verbose")}, {"in", text("query")},
                                                                                        {"schema", object({{"type", text("boolean")}})}})})},
                                           {"responses", responses}})},
                           {"put", object({{"operationId", text("put" + name)},
                                           {"requestBody", object({{"required", OpenAPIValue::boolean(true)},
                                                                   {"content", jsonContent(refTo("#/components/schemas/" + name))}})},
                                           {"responses", responses}})},
                       }),
                       "/resources" + std::to_string(i) + "/{id}");
    }
    // Added once after the loop, although the responses above already point to it by name.
    schemas.setValue(object({{"type", text("object")}, {"properties", object({{"message", object({{"type", text("string")}})}})}}), "Error");
    return object({
        {"openapi", text("3.1.0")},
        {"info", object({{"title", text("Generated")}, {"version", text("1.0.0")}})},
        {"servers", OpenAPIValue::array({object({{"url", text("https://api.example.com/v1")}})})},
        {"paths", OpenAPIValue::object(std::move(paths))},
        {"components", object({{"schemas", OpenAPIValue::object(std::move(schemas))}})},
    });
}

void appendQuoted(std::string& out, const std::string& value)
{
    // In a single-quoted YAML scalar the quote itself is the one character to escape, and it is
    // doubled: it's becomes 'it''s'. Backslashes stay as they are.
    out.push_back('\'');
    for (char c : value) {
        if (c == '\'')
            out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
}

// Block-style YAML as people write it.
void writeYAML(const OpenAPIValue& value, std::string& out, int indent)
{
    // indent is the column at which this value's lines begin. Scalars ignore it, so callers pass 0
    // once they have written the lead themselves.
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    if (const auto* members = value.objectValue()) {
        for (const auto& entry : *members) {
            out += pad;
            // Keys are quoted too, so that a status such as 200 is read as a string and the braces
            // in a path template are not taken for a flow mapping.
            appendQuoted(out, entry.key);
            out += ":";
            // A container with members goes on the lines below its key, two columns deeper. A
            // scalar or an empty container stays on the key's line, since an empty block would be
            // read as null.
            if ((entry.value.isObject() && !entry.value.objectValue()->empty()) || (entry.value.isArray() && !entry.value.arrayValue()->empty())) {
                out += "\n";
                writeYAML(entry.value, out, indent + 2);
            } else {
                out += " ";
                writeYAML(entry.value, out, 0);
                out += "\n";
            }
        }
        // The loop above wrote nothing for an empty object, so the flow form stands in for it.
        if (members->empty())
            out += "{}";
        return;
    }
    if (const auto* elements = value.arrayValue()) {
        for (const auto& element : *elements) {
            // The dash gets a line of its own and the element follows two columns in. At indent 4
            // the dash is in column 4 and the element in column 6, so objects and scalars share
            // one layout.
            out += pad + "-\n";
            if (element.isObject() || element.isArray())
                writeYAML(element, out, indent + 2);
            else {
                out += pad + "  ";
                writeYAML(element, out, 0);
                out += "\n";
            }
        }
        if (elements->empty())
            out += "[]";
        return;
    }
    if (const auto* string = value.stringValue()) {
        appendQuoted(out, *string);
        return;
    }
    // Numbers, booleans and null are left. Their JSON spelling is also valid YAML, and without
    // quotes they keep their type.
    out += value.jsonText(false);
}

// The same generated document in both notations, so the YAML and JSON benchmarks read equal
// content.
struct Inputs {
    std::string json;
    std::string yaml;
    Inputs()
    {
        int resources = 100;
        while (true) {
            const auto document = generatedDocument(resources);
            json = document.jsonText(true);
            yaml.clear();
            writeYAML(document, yaml, 0);
            // Both texts have to reach 5,000,000 bytes, so the smaller of the two decides.
            if (yaml.size() >= 5'000'000 && json.size() >= 5'000'000)
                break;
            // Scales the count by the smaller text and aims 4% above the limit. If 100 resources
            // gave 400,000 bytes, the next try would use 100 * 5,200,000 / 400,000 + 1 = 1301.
            resources = resources * 5'200'000 / static_cast<int>(std::min(yaml.size(), json.size())) + 1;
        }
    }
};

const Inputs& inputs()
{
    static const Inputs shared = [] {
        // The value trees are local to the constructor's loop, so they are already freed here and
        // the trim can return their pages to the system.
        Inputs made;
        malloc_trim(0);   // the generator's garbage stays out of the measured reads
        return made;
    }();
    return shared;
}

void libyamlEvents(benchmark::State& state)
{
    const auto& yaml = inputs().yaml;
    for (auto _ : state) {
        if (!KtBench::libyamlEvents(yaml)) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            state.SkipWithError("libyaml failed");
            break;
        }
    }
    // The total of bytes over all iterations, from which the library reports a throughput next to
    // the time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * yaml.size()));
}

void readYAML(benchmark::State& state)
{
    const auto& yaml = inputs().yaml;
    for (auto _ : state) {
        // The document is built and destroyed inside the loop, so the time includes freeing it.
        // The same holds for the JSON benchmarks below.
        auto document = Davazure::OpenAPIDocument::read(yaml, std::nullopt);
        benchmark::DoNotOptimize(document.operations.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * yaml.size()));
}

void nlohmannParse(benchmark::State& state)
{
    const auto& json = inputs().json;
    for (auto _ : state) {
        auto value = nlohmann::json::parse(json);
        // Using the result keeps the optimizer from dropping work whose outcome nobody reads.
        benchmark::DoNotOptimize(value.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

void readJSON(benchmark::State& state)
{
    const auto& json = inputs().json;
    for (auto _ : state) {
        auto document = Davazure::OpenAPIDocument::read(json, std::nullopt);
        benchmark::DoNotOptimize(document.operations.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

} // namespace

// Runs each benchmark for at least one second, as a single read of about 5 MB gives few samples.
// The function names are the ones main hands to printRatio, so a rename has to be made in both
// places.
BENCHMARK(libyamlEvents)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(readYAML)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(nlohmannParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(readJSON)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // This first call to inputs generates the document, which keeps that work out of the timed
    // loops.
    std::printf("generated document: %zu bytes of YAML, %zu bytes of JSON\n", inputs().yaml.size(), inputs().json.size());
    // One read of each first, so no measurement pays for growing the heap.
    (void)Davazure::OpenAPIDocument::read(inputs().yaml, std::nullopt);
    (void)nlohmann::json::parse(inputs().json);
    // Passed as the reporter, it receives the results of the run, so the ratios can be printed
    // only afterwards.
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("openapi_yaml_read_vs_libyaml_events", "readYAML", "libyamlEvents", "<= 3.0");
    recorder.printRatio("openapi_json_read_vs_nlohmann_parse", "readJSON", "nlohmannParse", "<= 0.4");
    return 0;
}
