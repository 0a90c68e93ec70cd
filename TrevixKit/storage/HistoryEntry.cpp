/*
 * Builds history records and carries them to and from JSON, with equality and hashing over the
 * same fields. Whether connection is set decides a record's shape: encode writes either the
 * connection members or the request, and decode recognises a live connection by connectionKind.
 * Values that encode leaves out are the ones decode puts back as defaults, so the two have to
 * change together.
 */
#include <TrevixKit/storage/HistoryEntry.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/Item.h>
#include <platform/ISODate.h>

namespace TrevixKit {

// Inside the parentheses a name such as request means the parameter, not the field. sentBy and
// changes start empty.
HistoryEntry::HistoryEntry(std::string name, Request request, std::optional<int> statusCode, std::optional<double> duration,
                           std::chrono::system_clock::time_point date)
    : id(newID())
    , date(date)
    , name(std::move(name))
    , request(std::move(request))
    , statusCode(statusCode)
    , duration(duration)
{
}

// statusCode stays empty and request stays blank; encode writes neither for a record with a
// connection.
HistoryEntry::HistoryEntry(std::string name, Connection connection, const ConnectionSummary& summary,
                           std::chrono::system_clock::time_point date)
    : id(newID())
    , date(date)
    , name(std::move(name))
    , duration(summary.duration)
    , connection(std::move(connection))
    , messages(summary.messages)
    , outcome(summary.ending.text())
    , failed(summary.ending.isFailure())
{
}

HistoryEntry HistoryEntry::decode(const JSONValue& json, const CodingOptions& options)
{
    Coding::requireObject(json);
    HistoryEntry entry;
    const std::string* id = Coding::string(json.member("id"));
    if (!id)
        throw DecodingError::keyNotFound("id");
    entry.id = *id;
    const std::string* dateText = Coding::string(json.member("date"));
    // A missing date and one that can't be parsed both end up as none here and give the same
    // error.
    const auto date = dateText ? KelvorPlatform::isoDate(*dateText) : std::nullopt;
    if (!date)
        throw DecodingError::dataCorrupted("Expected date string to be ISO8601-formatted.").under("date");
    entry.date = *date;
    if (const JSONValue* name = json.member("name"); !Coding::isNull(name)) {
        const std::string* text = Coding::string(name);
        if (!text)
            throw DecodingError::typeMismatch("String").under("name");
        entry.name = *text;
    }
    if (const JSONValue* request = json.member("request"); Coding::isObject(request)) {
        try {
            entry.request = Request::decode(*request, options);
        } catch (const KelvorPlatform::Error&) {
            // A request that can't be decoded becomes a blank one, so a single bad member doesn't
            // cost the whole record.
            entry.request = Request();
        }
    }
    // The range is checked before narrowing: 2147483648 leaves statusCode empty instead of
    // wrapping to a negative number.
    if (auto code = Coding::integer(json.member("statusCode")); code && *code >= INT32_MIN && *code <= INT32_MAX)
        entry.statusCode = static_cast<int>(*code);
    // The kind is tested first, so a duration written as the text "1.5" is not taken as a number.
    if (const JSONValue* duration = json.member("duration"); duration && duration->kind() == JSONValue::Kind::number)
        entry.duration = Coding::number(duration);
    // An unknown kind leaves connection empty, and encode then treats the record as an HTTP send.
    if (const std::string* kindText = Coding::string(json.member("connectionKind"))) {
        if (const auto kind = Connection::kindFrom(*kindText)) {
            // The kind alone is enough to make a default connection, so a record with a null or
            // absent connection member still counts as a live one.
            entry.connection.emplace(*kind);
            if (const JSONValue* connection = json.member("connection"); connection && !Coding::isNull(connection)) {
                try {
                    entry.connection = Connection::decode(*kind, *connection, options);
                } catch (const KelvorPlatform::Error&) {
                    entry.connection = Connection(*kind);
                }
            }
        }
    }
    if (auto messages = Coding::integer(json.member("messages")); messages && *messages >= INT32_MIN && *messages <= INT32_MAX)
        entry.messages = static_cast<int>(*messages);
    if (const std::string* outcome = Coding::string(json.member("outcome")))
        entry.outcome = *outcome;
    if (const JSONValue* failed = json.member("failed"); failed && failed->kind() == JSONValue::Kind::boolean)
        entry.failed = Coding::boolean(failed).value_or(false);
    if (const std::string* sentBy = Coding::string(json.member("sentBy")))
        entry.sentBy = *sentBy;
    // All or nothing: ["a", 3] leaves changes empty instead of keeping a partial list.
    if (const auto* changes = Coding::array(json.member("changes"))) {
        std::vector<std::string> texts;
        bool allTexts = true;
        for (const JSONValue& change : *changes) {
            const std::string* text = Coding::string(&change);
            if (!text) {
                allTexts = false;
                break;
            }
            texts.push_back(*text);
        }
        if (allTexts)
            entry.changes = std::move(texts);
    }
    return entry;
}

JSONValue HistoryEntry::encode(const CodingOptions& options) const
{
    JSONObject members;
    members.set("id", id);
    members.set("date", KelvorPlatform::isoDateText(date));
    members.set("name", name);
    if (statusCode)
        members.set("statusCode", *statusCode);
    if (duration)
        members.set("duration", *duration);
    if (connection) {
        members.set("connectionKind", std::string(Connection::rawValue(connection->kind())));
        members.set("connection", connection->encode(options));
        if (messages)
            members.set("messages", *messages);
        if (outcome)
            members.set("outcome", *outcome);
        // Written only when true, because decode starts from false.
        if (failed)
            members.set("failed", true);
    } else {
        members.set("request", request.encode(options));
    }
    if (sentBy)
        members.set("sentBy", *sentBy);
    if (!changes.empty()) {
        std::vector<JSONValue> texts;
        for (const auto& change : changes)
            texts.emplace_back(change);
        members.set("changes", JSONValue(std::move(texts)));
    }
    return members;
}

bool HistoryEntry::operator==(const HistoryEntry& other) const
{
    return id == other.id && date == other.date && name == other.name && request == other.request
        && statusCode == other.statusCode && duration == other.duration && connection == other.connection
        && messages == other.messages && outcome == other.outcome && failed == other.failed && sentBy == other.sentBy
        && changes == other.changes;
}

} // namespace TrevixKit

// Covers the fields that equality compares and no others, so equal entries hash alike; a new field
// belongs in both.
std::size_t std::hash<TrevixKit::HistoryEntry>::operator()(const TrevixKit::HistoryEntry& entry) const noexcept
{
    using namespace TrevixKit;
    std::size_t seed = 0;
    Hashing::text(seed, entry.id);
    // The time goes in as its tick count, the value that comparing two time points also rests on.
    Hashing::combine(seed, std::hash<long long> {}(entry.date.time_since_epoch().count()));
    Hashing::text(seed, entry.name);
    Hashing::value(seed, entry.request);
    Hashing::optional(seed, entry.statusCode);
    Hashing::optional(seed, entry.duration);
    Hashing::optional(seed, entry.connection);
    Hashing::optional(seed, entry.messages);
    Hashing::text(seed, entry.outcome);
    Hashing::combine(seed, entry.failed);
    Hashing::text(seed, entry.sentBy);
    // The count goes in ahead of the texts, so lists of different lengths already differ here.
    Hashing::combine(seed, entry.changes.size());
    for (const auto& change : entry.changes)
        Hashing::text(seed, change);
    return seed;
}
