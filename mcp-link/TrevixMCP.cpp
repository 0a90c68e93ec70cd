/*
 * Holds the catalogue of tools and the small decisions that go with it: which calls need no
 * waiting, where the socket lies, and what the stored defaults permit. The catalogue is built once
 * and shared by reference; the other functions keep no state and work from their arguments or the
 * home folder at each call. recordTermsAcceptance writes two values, but termsAccepted looks at
 * the version alone.
 */
#include <mcp-link/TrevixMCP.h>

#include <platform/AppPaths.h>
#include <platform/ISODate.h>
#include <platform/UserDefaults.h>

#include <exception>

namespace TrevixMCP {

namespace {

// A bare member without outer braces, so that it can be spliced into a "properties" object. A
// change here alters the schemas of both get_request and send_request.
constexpr std::string_view idProperty =
    R"("request":{"type":"string","description":"The request's id from list_requests."})";

std::vector<Tool> makeTools()
{
    std::vector<Tool> list;
    list.push_back({"list_requests", "List requests",
                    "Lists the collections, folders and requests of the space open in KelvorTrevix: each request's id, "
                    "method and URL as saved, with variables as {{name}}.",
                    R"({"type":"object","properties":{"search":{"type":"string","description":"Only the requests whose collection, folder, name or URL contains this text, ignoring case."}}})",
                    true});
    list.push_back({"get_request", "Get a request",
                    "Shows a saved request: URL, query parameters, headers, body, the kind of authorization (never its "
                    "values) and its scripts.",
                    std::string(R"({"type":"object","properties":{)") + std::string(idProperty) + R"(},"required":["request"]})",
                    true});
    list.push_back({"list_variables", "List variables",
                    "Lists the variables a request would use with the environment open in KelvorTrevix, and where each "
                    "comes from. Secret variables show only whether they are set.",
                    R"({"type":"object","properties":{"request":{"type":"string","description":"The request's id from list_requests. Without it, the variables of the environment and the globals."}}})",
                    true});
    // The schema is joined from pieces: the first opens "properties", the lone brace with its
    // comma closes it, and the last adds "required" and closes the whole. Each property but "body"
    // ends in a comma, so one added after "body" must bring its own.
    list.push_back({"send_request", "Send a request",
                    "Sends a saved request with the environment open in KelvorTrevix and returns the response. GET, HEAD "
                    "and OPTIONS go at once; other methods wait up to 50 seconds for the user's OK. The changes apply to "
                    "this send only and can't move it to another server.",
                    std::string(R"({"type":"object","properties":{)") + "\n" + std::string(idProperty) + ",\n" +
                        R"("query":{"type":"object","additionalProperties":{"type":"string"},"description":"Query parameters to set for this send, by name."},)" "\n"
                        R"("variables":{"type":"object","additionalProperties":{"type":"string"},"description":"Values for variables that aren't secret, for this send."},)" "\n"
                        R"("body":{"type":"string","description":"A body to send instead of the saved one."})" "\n"
                        R"(},)" "\n"
                        R"("required":["request"]})",
                    false});
    return list;
}

} // namespace

const std::vector<Tool>& tools()
{
    static const std::vector<Tool> list = makeTools();
    return list;
}

bool answeredAtOnce(std::string_view tool)
{
    // Decides by exclusion: "get_request" and an unknown "abc" both give true, "send_request"
    // gives false. A new tool that has to wait must be named here too.
    return tool != "list_requests" && tool != "send_request";
}

std::string socketPath(std::string_view bundleIdentifier)
{
    // With the home folder /home/u and the identifier org.example this gives
    // /home/u/.local/share/org.example/mcp.sock.
    return (KelvorPlatform::AppPaths::homeFolder() / ".local/share" / std::string(bundleIdentifier) / "mcp.sock").string();
}

bool termsAccepted(const KelvorPlatform::UserDefaults& defaults)
{
    // Compares for equality, not order, so a stored version later than the current one doesn't
    // count either.
    return defaults.stringValue(termsAcceptedVersionKey) == currentTermsVersion;
}

void recordTermsAcceptance(KelvorPlatform::UserDefaults& defaults, std::chrono::system_clock::time_point at)
{
    // The moment first, so a version on disk always has its date beside it. A failed write
    // still sets both in memory before it is reported: this process counts as accepted.
    std::exception_ptr failure;
    // Each write has its own try, so a failure of the first doesn't keep the second from running.
    try {
        defaults.setString(termsAcceptedAtKey, KelvorPlatform::isoDateText(at));
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        defaults.setString(termsAcceptedVersionKey, currentTermsVersion);
    } catch (...) {
        // The first failure wins; a second one is dropped.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool accessIsOn(const KelvorPlatform::UserDefaults& defaults)
{
    return defaults.boolValue(aiAccessKey).value_or(false);
}

} // namespace TrevixMCP
