#pragma once
#include <TrevixKit/ai/AIJSON.h>
#include <TrevixKit/model/Forward.h>
#include <TrevixKit/model/Auth.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TrevixKit {

struct VariableContext;
struct ConnectionMessage;

// The pieces of a request that the AI link puts into its answers: rows, body, the
// authorization in force with secret literals hidden, and the variables a request uses.
// Pure functions; any thread.
struct AISummary {
    // The authorization in force and where it comes from: "request", "folder “name”" or
    // "collection “name”".
    using AuthOrigin = std::pair<Auth, std::string>;

    static constexpr std::string_view hidden = "[hidden]";

    // Appends the text as a JSON string: only the quotation mark, the backslash and
    // control characters are escaped; "/" and non-ASCII pass unchanged.
    static void quote(std::string_view text, std::string& into);

    // The non-blank rows as row objects (switched-off rows kept); none when nothing is left.
    static std::optional<AIJSON> rows(const std::vector<KeyValue>& rows);
    // Header rows the same way, except that a literal value of a secret header
    // (Authorization, X-API-Key and the like) is shown as "[hidden]": a token typed into a
    // header must not reach an AI app in clear.
    static std::optional<AIJSON> headers(const std::vector<KeyValue>& rows);
    // None for a body of mode none.
    static std::optional<AIJSON> body(const RequestBody&);
    static std::optional<AuthOrigin> authOrigin(const Item&, const Collection&);
    static AIJSON auth(const std::optional<AuthOrigin>&);
    // Every variable name the request refers to, directly or through the values of the
    // variables it refers to, each once in the order first met.
    static std::vector<std::string> usedVariables(const Item&, const Collection&, const VariableContext&);
    // The same for a request as sent, with the authorization it takes (its own or inherited).
    static std::vector<std::string> usedVariables(const Request&, const std::optional<Auth>&, const VariableContext&);
    // What opening a live connection resolves, with the authorization it takes: its address,
    // headers, settings, handshake, topics and will, not its composed or saved messages.
    static std::vector<std::string> usedVariables(const Connection&, const std::optional<Auth>&, const VariableContext&);
    // What sending one message of a live connection resolves.
    static std::vector<std::string> usedVariables(const ConnectionMessage&, const VariableContext&);
};

} // namespace TrevixKit
