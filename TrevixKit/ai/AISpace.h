#pragma once
#include <TrevixKit/ai/AIJSON.h>
#include <TrevixKit/execution/SecretMask.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/Forward.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/ProtocolProfileBehavior.h>
#include <TrevixKit/model/Request.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace TrevixKit {

struct ResolvedRequest;
struct HTTPResponse;
struct HTTPHeader;
struct TestResult;

// The open space as the AI link's tools see it: a value snapshot taken on the main thread for
// one call. Every tool is a pure function of the snapshot and the call's arguments; every text
// that leaves through it has the space's secret values hidden. Any thread.
struct AISpace {
    // A list of variables as stored in the space's files (`shared`) and as in effect on this
    // computer, with local values applied and secrets filled in (`current`).
    struct Rows {
        std::vector<KeyValue> shared;
        std::vector<KeyValue> current;
    };

    struct Answer {
        std::string text;
        bool isError = false;
        bool operator==(const Answer&) const = default;
    };

    // A refusal: an answer with its error flag set, as an error value.
    struct Refusal {
        Answer answer;
        static Refusal message(std::string text) { return Refusal {Answer {std::move(text), true}}; }
    };

    struct Found {
        const Collection* collection;
        const Item* item;
        const Request* request;
    };

    // One change an AI app asked for in a send, with secret values hidden.
    struct Change {
        enum class Kind { query, variable, body };
        Kind kind = Kind::query;
        std::string name;
        std::optional<std::string> old;
        std::string newValue;

        static std::string_view rawValue(Kind);
        static std::optional<Kind> kindFrom(std::string_view rawValue);
        // "body replaced", "<name>: <old> → <new>" or "<name>: <new>".
        std::string summary() const;
        bool operator==(const Change&) const = default;
    };

    // A send_request call made ready: the changed request beside the saved one.
    struct Send {
        std::string collectionID;
        std::string itemID;
        std::string name;
        std::string place;   // "Collection › Folder › Subfolder"
        Request request;
        Request saved;
        std::vector<Event> events;
        ProtocolProfileBehavior behavior;
        std::map<std::string, std::string> variables;   // for this send only
        std::vector<Change> changes;
    };

    // ready, or the refusal text.
    using Prepared = std::variant<Send, std::string>;

    static constexpr std::size_t rowBudget = 40'000;       // UTF-8 bytes of list_requests rows
    static constexpr std::size_t textLimit = 20'000;       // characters per text of get_request
    static constexpr std::size_t bodyTextLimit = 40'000;   // characters of a response body shown
    static constexpr std::size_t bodyDecodeLimit = 1'048'576;

    std::string spaceName;
    std::optional<std::string> environmentName;
    Rows environment;
    Rows globals;
    std::vector<Collection> collections;
    // When set, the tools read these instead of `collections`: the model's own collections,
    // borrowed for an answer made at once on the model's thread. Such a snapshot must not
    // outlive that turn of the thread, nor leave it.
    const std::vector<Collection>* borrowedCollections = nullptr;
    [[nodiscard]] const std::vector<Collection>& spaceCollections() const { return borrowedCollections ? *borrowedCollections : collections; }
    std::map<std::string, Rows> collectionVariables;
    std::vector<std::vector<KeyValue>> otherEnvironments;
    // When set, secretMask() gives this instead of collecting the values: the snapshot's maker
    // vouches that it is what secretValues() would give for exactly these contents.
    std::shared_ptr<const SecretMask> knownSecrets;

    // Read tools: list_requests, get_request, list_variables, and any other name refused.
    [[nodiscard]] Answer answer(std::string_view tool, std::string_view arguments) const;
    [[nodiscard]] std::variant<Found, Refusal> findRequest(std::string_view id) const;
    [[nodiscard]] Answer listRequests(const std::optional<std::string>& search) const;
    [[nodiscard]] Answer getRequest(std::string_view id) const;
    [[nodiscard]] Answer listVariables(const std::optional<std::string>& request) const;
    [[nodiscard]] VariableContext variableContext(const std::optional<std::string>& collectionID) const;

    // The envelope {"space", "environment", members…, "hiddenSecrets", "hiddenNote"} with every
    // value masked; texts longer than `limit` characters cut unless `whole`.
    [[nodiscard]] Answer answerText(AIJSON::Object fields, const std::optional<SecretMask>& mask = std::nullopt,
                                    std::size_t limit = textLimit, bool whole = false, std::set<std::string> hidden = {}) const;
    // The secret values of the whole space, collected from its contents.
    [[nodiscard]] SecretMask secretValues() const;
    // The same, as known or else collected now.
    [[nodiscard]] std::shared_ptr<const SecretMask> secretMask() const;

    // send_request.
    [[nodiscard]] Prepared prepareSend(std::string_view arguments) const;
    // Sorted name/value pairs of an object argument, or the refusal text.
    static std::variant<std::vector<std::pair<std::string, std::string>>, std::string> pairs(const JSONValue* value,
                                                                                              std::string_view argument);
    static std::vector<KeyValue> urlencodedRows(std::string_view text);

    // Same-server rule: none when the send may go on, else the refusal text.
    static std::optional<std::string> checkServer(const std::optional<std::string>& savedURL, const std::string& sendingURL);
    static std::optional<std::string> serverKey(std::string_view url);
    static std::string serverDisplay(std::string_view key);

    [[nodiscard]] Answer sendAnswer(const Send& send, const ResolvedRequest& sent, const HTTPResponse& response,
                                    const std::vector<TestResult>& tests, const std::vector<std::string>& scriptErrors,
                                    const std::optional<SecretMask>& earlier) const;
    [[nodiscard]] Answer errorAnswer(std::string_view text, const ResolvedRequest* sent, const std::optional<SecretMask>& earlier) const;
    [[nodiscard]] SecretMask hideSecrets(const ResolvedRequest& request) const;

    static std::string timeText(double seconds);
    static bool isText(const std::vector<std::uint8_t>& body, const std::optional<std::string>& contentType);
    static std::string bodyText(const std::vector<std::uint8_t>& body);
    static std::vector<std::string> headerSecrets(const std::vector<HTTPHeader>& headers);
    static std::vector<std::string> requestSecrets(const ResolvedRequest& request);
    static std::vector<std::string> responseSecrets(const HTTPResponse& response);
    static std::vector<std::string> bodySecrets(std::string_view text);

    // Name and value tests of secret hiding.
    static bool isSecretName(std::string_view name);
    static bool looksLikeSecret(std::string_view value);
    static std::string dropAuthWord(std::string_view text);

    // {"key", then "file" (its src) for a file row or "value", then "enabled": false only
    // when the row is switched off}.
    [[nodiscard]] static AIJSON rowObject(const KeyValue& row);
    // The value with every string masked (keys never), cut past `limit` characters unless
    // `whole`; the labels hidden join `hidden`.
    static AIJSON masked(const AIJSON& value, const SecretMask& mask, std::set<std::string>& hidden, std::size_t limit, bool whole);
};

} // namespace TrevixKit
