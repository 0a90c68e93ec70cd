#pragma once
// What the mock benchmarks share: an OpenAPI document of 100 operations on 75 paths, wrk's mix
// of example, sample, parameter and 404 paths over it, the servers started as processes of
// their own (the benchmark binary, started again) and wrk's load on them.
#include <platform/Process.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace KtBench::MockLoad {

// Every server, the mock and its reference, answers on this many threads.
constexpr std::size_t serverThreads = 2;

// 100 operations on 75 paths, behind the server base path /api.
inline std::string documentText()
{
    std::ostringstream out;
    out << R"({"openapi":"3.1.0","info":{"title":"Bench","version":"1"},"servers":[{"url":"http://localhost/api"}],)"
        << R"("components":{"schemas":{"Item":{"type":"object","required":["id","name"],"properties":{)"
        << R"("id":{"type":"integer","format":"int64"},"name":{"type":"string","minLength":3},"tags":{"type":"array","items":{"type":"string"},"maxItems":3},)"
        << R"("created":{"type":"string","format":"date-time"},"email":{"type":"string","format":"email"},"price":{"type":"number","minimum":0}}}}},)"
        << R"("paths":{)";
    for (int index = 0; index < 25; ++index) {
        if (index)
            out << ",";
        out << R"("/r)" << index << R"(/items":{"get":{"parameters":[{"name":"limit","in":"query","schema":{"type":"integer","maximum":100}}],)"
            << R"("responses":{"200":{"description":"list","content":{"application/json":{"schema":{"type":"array","items":{"$ref":"#/components/schemas/Item"}},)"
            << R"("example":[{"id":1,"name":"Rex","tags":["a","b"]},{"id":2,"name":"Tom","tags":[]},{"id":3,"name":"Ada","tags":["c"]}]}}},"404":{"description":"no"}}},)"
            << R"("post":{"requestBody":{"content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}},)"
            << R"("responses":{"201":{"description":"made","content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}}}}},)";
        out << R"("/r)" << index << R"(/items/{id}":{"get":{"parameters":[{"name":"id","in":"path","required":true,"schema":{"type":"integer"}}],)"
            << R"("responses":{"200":{"description":"one","headers":{"X-Rate-Limit":{"schema":{"type":"integer"},"example":100}},)"
            << R"("content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}},"404":{"description":"no"}}}},)";
        out << R"("/r)" << index << R"(/search":{"get":{"parameters":[{"name":"q","in":"query","required":true,"schema":{"type":"string"}},)"
            << R"({"name":"offset","in":"query","schema":{"type":"integer","minimum":0}}],)"
            << R"("responses":{"200":{"description":"found","content":{"application/json":{"examples":{"few":{"value":{"total":2,"items":[1,2]}},)"
            << R"("none":{"value":{"total":0,"items":[]}}}}}}}}})";
    }
    out << "}}";
    return out.str();
}

inline const char* const pathsScript = R"(local paths = {
  "/api/r3/items", "/api/r7/items/42", "/api/r9/search?q=cat&offset=2", "/api/r12/items?limit=5",
  "/api/r21/items/7?__code=404", "/api/r5/search?q=x&__example=none", "/api/nowhere", "/api/r18/items"
}
local index = 0
request = function()
  index = index % #paths + 1
  return wrk.format("GET", paths[index])
end
)";

// A line from a pipe, without its end; none at the end of input.
inline std::optional<std::string> readLine(int fd)
{
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

// One run's folder ("kt-bench-<name>-XXXXXX" in /tmp) with the document and the paths script,
// removed with it, and this binary's path for starting the servers. Not ready, and nothing to
// measure, when the folder or the path could not be had or wrk is missing (which it says).
struct Run {
    std::filesystem::path folder;
    std::string document;
    std::string script;
    std::string self;
    bool ready = false;

    explicit Run(const std::string& name)
    {
        std::string pattern = "/tmp/kt-bench-" + name + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        folder = pattern;
        document = (folder / "bench.json").string();
        script = (folder / "paths.lua").string();
        std::ofstream(document) << documentText();
        std::ofstream(script) << pathsScript;
        char path[4096];
        const auto length = ::readlink("/proc/self/exe", path, sizeof path - 1);
        if (length <= 0)
            return;
        self.assign(path, static_cast<std::size_t>(length));
        if (::access("/usr/bin/wrk", X_OK) != 0) {
            std::printf("wrk is missing: no measurement\n");
            return;
        }
        ready = true;
    }
    ~Run()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

// A server: this binary started again with `arguments`, and the port it printed first.
struct Server {
    std::unique_ptr<KelvorPlatform::Process::Child> child;   // ended with it
    std::string port;
};

inline std::optional<Server> startServer(const std::string& self, std::vector<std::string> arguments)
{
    KelvorPlatform::Process::Options options;
    options.program = self;
    options.arguments = std::move(arguments);
    Server server {KelvorPlatform::Process::start(options), {}};
    auto port = readLine(server.child->output());
    if (!port)
        return std::nullopt;
    server.port = *port;
    return server;
}

// wrk's load on the server at `port`: the paths script, 2 threads, 64 connections, 5 s, with
// `options` of wrk's before them.
inline KelvorPlatform::Process::Result runWrk(const std::string& script, const std::string& port, std::vector<std::string> options = {})
{
    KelvorPlatform::Process::Options wrk;
    wrk.program = "wrk";
    wrk.arguments = std::move(options);
    wrk.arguments.insert(wrk.arguments.end(), {"-t2", "-c64", "-d5s", "-s", script, "http://127.0.0.1:" + port});
    wrk.timeLimit = std::chrono::seconds(60);
    return KelvorPlatform::Process::run(wrk);
}

// The requests per second wrk reports; 0, with its output on standard error, when it gave none.
inline double requestRate(const KelvorPlatform::Process::Result& wrk)
{
    std::smatch match;
    if (std::regex_search(wrk.standardOutput, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        if (const double rate = std::stod(match[1]); rate > 0)
            return rate;
    std::cerr << "wrk gave no rate:\n" << wrk.standardOutput << wrk.standardError << "\n";
    return 0;
}

} // namespace KtBench::MockLoad
