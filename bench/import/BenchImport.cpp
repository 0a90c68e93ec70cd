// Importing a generated OpenAPI 3 YAML document of about 5 MB and 1,000 operations (the read,
// then the collection with its examples and samples), against libyaml's bare event parse of
// the same text, measured in the same run.
#include <TrevixKit/importing/Importer.h>

#include <bench/support/LibyamlEvents.h>
#include <bench/support/TimeRecorder.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// 500 resources with a GET and a POST each; every schema has twenty described properties, so
// samples, examples and parameter rows all have work to do. `padding` lengthens the
// descriptions until the text reaches the size wanted.
std::string generatedYAML(std::size_t padding)
{
    // The filler goes into 500 * 20 = 10,000 descriptions, so one more character of padding makes
    // the text 10,000 bytes longer.
    const std::string filler(padding, 'x');
    std::string yaml = "openapi: 3.0.3\ninfo:\n  title: Generated\n  version: '1.0'\nservers:\n  - url: https://api.example.test/v1\n"
                       "components:\n  securitySchemes:\n    bearer:\n      type: http\n      scheme: bearer\n  schemas:\n";
    for (int r = 0; r < 500; ++r) {
        yaml += "    Resource" + std::to_string(r) + ":\n      type: object\n      required: [field0, field1]\n      properties:\n";
        for (int p = 0; p < 20; ++p) {
            // The remainder picks the type: field0 is an integer, field1 a string, field2 a
            // boolean, field3 an integer again.
            yaml += "        field" + std::to_string(p) + ":\n          type: " + (p % 3 == 0 ? "integer" : p % 3 == 1 ? "string" : "boolean")
                + "\n          description: 'Field " + std::to_string(p) + " " + filler + "'\n";
            // The strings are fields 1, 4, 7 and so on, alternately odd and even: field1 gets the
            // format email, field4 gets date-time.
            if (p % 3 == 1)
                yaml += "          format: " + std::string(p % 2 ? "email" : "date-time") + "\n";
        }
    }
    yaml += "security:\n  - bearer: []\ntags:\n  - name: resources\n    description: All resources\npaths:\n";
    // This count and the names must match the schema loop above, because each operation refers to
    // its schema as Resource0 to Resource499.
    for (int r = 0; r < 500; ++r) {
        const std::string name = "Resource" + std::to_string(r);
        // The id parameter stands at path level, where OpenAPI applies it to both operations below
        // it.
        yaml += "  /resources" + std::to_string(r) + "/{id}:\n    parameters:\n      - name: id\n        in: path\n        required: true\n"
                "        schema:\n          type: integer\n          example: 42\n";
        yaml += "    get:\n      tags: [resources]\n      summary: Read one " + name + "\n      parameters:\n"
                "        - name: fields\n          in: query\n          style: form\n          explode: false\n          schema:\n"
                "            type: array\n            items:\n              type: string\n              enum: [a, b, c]\n"
                "        - name: X-Trace\n          in: header\n          schema:\n            type: string\n            format: uuid\n"
                "      responses:\n        '200':\n          description: ok\n          content:\n            application/json:\n"
                "              schema:\n                $ref: '#/components/schemas/" + name + "'\n";
        yaml += "    post:\n      tags: [resources]\n      operationId: create" + name + "\n      requestBody:\n        required: true\n"
                "        content:\n          application/json:\n            schema:\n              $ref: '#/components/schemas/" + name + "'\n"
                "      responses:\n        '201':\n          description: created\n";
    }
    return yaml;
}

const std::string& document()
{
    // Built once, at the first call. main makes that call before the benchmarks run, so the
    // generation stays out of their times.
    static const std::string text = [] {
        std::size_t padding = 100;
        std::string yaml = generatedYAML(padding);
        while (yaml.size() < 5'000'000) {
            // Scales the padding as if the whole text grew with it. At padding 100, a text of
            // 2,500,000 bytes would give 100 * 5,100,000 / 2,500,000 + 1 = 205. That adds only 105
            // * 10,000 bytes, since the YAML around the descriptions keeps its size, so the loop
            // may need several rounds. The + 1 makes each round grow.
            padding = padding * 5'100'000 / yaml.size() + 1;
            yaml = generatedYAML(padding);
        }
        return yaml;
    }();
    return text;
}

void libyamlEvents(benchmark::State& state)
{
    for (auto _ : state) {
        // The qualifier is needed: the plain name is this benchmark function itself.
        if (!KtBench::libyamlEvents(document())) {
            state.SkipWithError("libyaml failed");
            // SkipWithError does not leave the loop, so the break has to.
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

void importYAML(benchmark::State& state)
{
    for (auto _ : state) {
        // The result is destroyed inside the loop, so its release is part of the measured time.
        auto imported = TrevixKit::Importer::importText(document());
        benchmark::DoNotOptimize(imported.collection());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

} // namespace

// The function names become the benchmark names, which main gives to printRatio as strings; rename
// them together.
BENCHMARK(libyamlEvents)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(importYAML)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto first = TrevixKit::Importer::importText(document());
    std::size_t requests = 0;
    // Counts one level deep: a folder with three children and a request beside it give 4, and a
    // folder within a folder counts as one.
    for (const auto& folder : first.collection()->items)
        requests += folder.children ? folder.children->size() : 1;
    std::printf("generated document: %zu bytes of YAML, %zu requests imported\n", document().size(), requests);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("import_openapi_yaml_vs_libyaml_events", "importYAML", "libyamlEvents", "<= 5.0");
    return 0;
}
