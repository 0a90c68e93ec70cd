/*
 * Decides what the MQTT panes show and store, as functions over plain values plus MQTTTopicCounts,
 * which keeps state between calls. Row filters pass through mqttResolvedFilter before they are
 * checked, matched or offered in the picker, so these agree on the same text. MQTTTopicCounts
 * resolves its filters only in reset, which therefore has to run again when the rows or the
 * variables change; follow then brings the counts up to date with the log.
 */
#include <KelvorTrevix/model/connection/MQTTTexts.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/model/MQTTSettings.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>

namespace KelvorTrevix {

using KelvorPlatform::tr;
using TrevixKit::ConnectionMessage;
using TrevixKit::LogEntry;
using TrevixKit::MQTTTopic;

namespace {

std::string trimmedSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // A first character was found, so a last one exists too. For " a/b" and a tab, first is 1 and
    // last is 3, which gives the three characters "a/b".
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The topic of a received message, when it has one.
const std::string* receivedTopic(const LogEntry& entry)
{
    if (entry.kind != LogEntry::Kind::received || !entry.label || entry.label->kind != TrevixKit::MessageLabel::Kind::topic)
        return nullptr;
    return &entry.label->name;
}

} // namespace

std::string mqttResolvedFilter(const std::string& filter, const TrevixKit::VariableContext& variables)
{
    // Substitution comes before trimming, so spaces that a variable's value brings to either end
    // go as well.
    return trimmedSpaces(variables.resolve(filter));
}

std::optional<std::string> mqttFilterProblem(const std::string& filter, const TrevixKit::VariableContext& variables)
{
    return MQTTTopic::filterProblem(mqttResolvedFilter(filter, variables));
}

void MQTTTopicCounts::reset(const std::vector<MQTTTopic>& topics, const TrevixKit::VariableContext& variables,
                            const std::deque<LogEntry>& entries)
{
    m_filters.clear();
    for (const auto& topic : topics) {
        auto filter = mqttResolvedFilter(topic.filter, variables);
        // A filter with a problem still takes a slot: m_filters, m_counts and the caller's rows
        // share one index.
        if (MQTTTopic::filterProblem(filter))
            m_filters.emplace_back(std::nullopt);
        else
            m_filters.emplace_back(std::move(filter));
    }
    m_counts.assign(topics.size(), 0);
    // The follower remembers row numbers of the old list. Restarting drops them before the whole
    // log is counted against the new filters; otherwise they could be subtracted from the wrong
    // rows.
    m_follower.restart();
    follow(entries);
}

// Hands the follower three steps: zero the counts, take back one entry, count one entry. Taking
// back uses the rows noted when the entry was counted, so its topic is not matched again.
void MQTTTopicCounts::follow(const std::deque<LogEntry>& entries)
{
    m_follower.follow(
        entries, [this] { std::fill(m_counts.begin(), m_counts.end(), 0); },
        [this](const std::vector<std::size_t>& rows) {
            for (auto row : rows)
                --m_counts[row];
        },
        [this](const LogEntry& entry) { return count(entry); });
}

// Does not look at whether a row is switched on. With the rows "home/#" and "home/+", a message on
// "home/kitchen" raises both and gives {0, 1}; an entry that counts nowhere gives none, as there
// is nothing to take back later.
std::optional<std::vector<std::size_t>> MQTTTopicCounts::count(const LogEntry& entry)
{
    const auto* topic = receivedTopic(entry);
    if (!topic)
        return std::nullopt;
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < m_filters.size(); ++row)
        if (m_filters[row] && MQTTTopic::matches(*m_filters[row], *topic)) {
            ++m_counts[row];
            rows.push_back(row);
        }
    if (rows.empty())
        return std::nullopt;
    return rows;
}

bool mqttAddTopic(std::vector<MQTTTopic>& topics, std::string& newFilter)
{
    const auto filter = connectionListAddedText(newFilter);
    // Compares the text as written, without substitution, so "{{room}}/temp" and the filter it
    // resolves to can both be listed.
    if (!filter || std::any_of(topics.begin(), topics.end(), [&](const MQTTTopic& topic) { return topic.filter == *filter; }))
        return false;
    topics.push_back(MQTTTopic {*filter, 0, true});
    return true;
}

std::vector<std::string> mqttFilterOptions(const std::vector<MQTTTopic>& topics, const TrevixKit::VariableContext& variables)
{
    std::vector<std::string> options;
    for (const auto& topic : topics) {
        auto filter = mqttResolvedFilter(topic.filter, variables);
        if (filter.empty())
            continue;
        // The first row's spelling is the one kept among equivalent filters.
        if (std::any_of(options.begin(), options.end(), [&](const std::string& kept) { return KelvorPlatform::textEqual(kept, filter); }))
            continue;
        options.push_back(std::move(filter));
    }
    // UTF-8 byte order is Unicode scalar order.
    std::sort(options.begin(), options.end());
    return options;
}

std::string mqttAuthValue(const std::optional<TrevixKit::Auth>& auth, const std::string& key)
{
    return auth ? auth->value(key) : std::string();
}

// Works on a copy and looks at both rows after the write, so clearing the last filled one removes
// the whole auth. With user name "sensor" and no password, writing an empty user name leaves none.
void mqttSetAuthValue(std::optional<TrevixKit::Auth>& auth, const std::string& key, const std::string& text)
{
    TrevixKit::Auth result = auth.value_or(TrevixKit::Auth {});
    result.type = "basic";
    result.setValue(text, key);
    if (result.value(mqttUsernameKey).empty() && result.value(mqttPasswordKey).empty())
        auth.reset();
    else
        auth = std::move(result);
}

bool mqttShowsPasswordWarning(const std::optional<TrevixKit::Auth>& auth)
{
    return TrevixKit::WrittenSecrets::hasLiteralValue(mqttAuthValue(auth, mqttPasswordKey));
}

std::string mqttPasswordWarning()
{
    return tr("Saved in the file as written. Use a secret variable, such as {{mqtt_password}}.");
}

std::optional<std::string> mqttWillProblem(const TrevixKit::MQTTWill& will)
{
    // An empty will is no will, so its missing topic must not be reported as a problem.
    if (will.isEmpty())
        return std::nullopt;
    return MQTTTopic::topicProblem(connectionTrimmedWhite(will.topic));
}

bool mqttShowsSessionExpiry(const std::map<std::string, TrevixKit::JSONValue>& settings)
{
    return TrevixKit::MQTTSettings(settings).version == TrevixKit::MQTT::Version::v5;
}

std::string mqttEncodingTitle(ConnectionMessage::Encoding encoding, bool narrow)
{
    if (encoding == ConnectionMessage::Encoding::base64)
        return "Base64";
    return narrow ? tr("Hex") : tr("Hexadecimal");
}

std::string mqttPayloadPlaceholder(ConnectionMessage::Format format, ConnectionMessage::Encoding encoding)
{
    switch (format) {
    case ConnectionMessage::Format::json: return tr("{ \"command\": \"pause\" }");
    case ConnectionMessage::Format::binary:
        return encoding == ConnectionMessage::Encoding::base64 ? tr("SGVsbG8=") : tr("48 65 6c 6c 6f");
    default: return tr("Write a message \u00B7 empty sends an empty payload");
    }
}

std::string mqttPropertiesSwitchTitle(bool open, bool narrow)
{
    // The narrow title is the same in both states; the help text tells them apart.
    if (narrow)
        return tr("Properties");
    return open ? tr("Hide MQTT 5 Properties") : tr("Show MQTT 5 Properties");
}

std::string mqttPropertiesSwitchHelp(bool open)
{
    return open ? tr("Hide the MQTT 5 properties") : tr("Show the MQTT 5 properties");
}

// `cleared` is tested first because an empty field does not parse either and would otherwise keep
// the old value. With 60 stored, clearing gives none, unparsable text gives 60 and -5 gives 0.
std::optional<std::int64_t> mqttExpiryToStore(bool cleared, std::optional<std::int64_t> parsed, std::optional<std::int64_t> current)
{
    if (cleared)
        return std::nullopt;
    if (!parsed)
        return current;
    return std::max<std::int64_t>(*parsed, 0);
}

bool mqttShowsProperties(const std::map<std::string, TrevixKit::JSONValue>& settings, bool open)
{
    // The caller's open flag is left alone, so the block comes back when the connection returns to
    // version 5.
    return open && mqttShowsSessionExpiry(settings);
}

std::string mqttPublishHelp(bool open)
{
    return open ? tr("Publish the message (Ctrl+Return)") : tr("Connect first (Ctrl+Return)");
}

} // namespace KelvorTrevix
