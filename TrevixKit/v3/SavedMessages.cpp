#include <TrevixKit/v3/YAMLMapping.h>

#include <platform/Text.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TrevixKit::YAMLMapping {

namespace {

constexpr std::string_view messageSuffix = ".message.yaml";

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

std::vector<SavedMessage> savedMessages(const YAML& messages, std::string_view requestFolder, std::string_view defaultFolder,
                                        const CollectionV3::FolderFiles& files, const CollectionV3::FolderIndex& index)
{
    std::vector<SavedMessage> result;
    if (messages.isSequence()) {
        for (const YAML& item : messages.items())
            result.push_back({item, item["name"].string().value_or("")});
        return result;
    }

    std::string folder = messages.string().value_or("");
    if (folder.empty())
        folder = std::string(defaultFolder);
    if (!requestFolder.empty())
        folder = std::string(requestFolder) + "/" + folder;
    folder = CollectionV3::normalizedPath(folder);

    const auto* entry = index.entry(folder);
    if (!entry)
        return result;
    struct Found {
        SavedMessage message;
        double order;
    };
    std::vector<Found> found;
    for (const auto& name : entry->files) {
        if (!endsWith(name, messageSuffix))
            continue;
        const auto bytes = files.find(folder.empty() ? name : folder + "/" + name);
        if (bytes == files.end())
            continue;
        auto parsed = YAML::parse(bytes->second);
        if (!parsed || !parsed.yaml->isMapping())
            continue;
        const YAML& yaml = *parsed.yaml;
        const std::string defaultName = name.substr(0, name.size() - messageSuffix.size());
        const double order = yaml["order"].doubleValue().value_or(std::numeric_limits<double>::infinity());
        found.push_back({{yaml, yaml["name"].string().value_or(defaultName)}, std::isnan(order) ? std::numeric_limits<double>::infinity() : order});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return KelvorPlatform::fileBrowserLess(a.message.name, b.message.name);
    });
    for (auto& item : found)
        result.push_back(std::move(item.message));
    return result;
}

std::pair<ConnectionMessage::Format, ConnectionMessage::Encoding> messageFormat(const std::optional<std::string>& word)
{
    using Format = ConnectionMessage::Format;
    using Encoding = ConnectionMessage::Encoding;
    if (word == std::optional<std::string>("json"))
        return {Format::json, Encoding::hex};
    if (word == std::optional<std::string>("xml"))
        return {Format::xml, Encoding::hex};
    if (word == std::optional<std::string>("hex"))
        return {Format::binary, Encoding::hex};
    if (word == std::optional<std::string>("base64"))
        return {Format::binary, Encoding::base64};
    return {Format::text, Encoding::hex};
}

int qos(const YAML& value)
{
    const auto number = value.doubleValue();
    if (!number || std::isnan(*number) || *number <= 0)
        return 0;
    if (*number >= 2)
        return 2;
    return static_cast<int>(*number);
}

ConnectionMessage message(const SavedMessage& saved, Connection::Kind kind)
{
    const YAML& yaml = saved.yaml;
    ConnectionMessage result;
    result.name = saved.name;
    if (kind == Connection::Kind::socketio) {
        result.format = ConnectionMessage::Format::text;
        result.encoding = ConnectionMessage::Encoding::hex;
        result.event = yaml["eventName"].string().value_or("");
        for (const YAML& item : yaml["args"].items()) {
            MessageArgument argument;
            if (item.isMapping()) {
                const auto [format, encoding] = messageFormat(item["contentType"].string());
                argument.format = format;
                argument.encoding = encoding;
                argument.text = item["content"].string().value_or("");
            }
            result.args.push_back(std::move(argument));
        }
        result.ack = yaml["acknowledgement"].boolValue() == true;
        return result;
    }

    const auto [format, encoding] = messageFormat(yaml["contentType"].string());
    result.format = format;
    result.encoding = encoding;
    result.text = yaml["content"].string().value_or("");
    if (kind != Connection::Kind::mqtt)
        return result;

    result.topic = yaml["topic"].string().value_or("");
    result.qos = qos(yaml["qos"]);
    result.retain = yaml["retain"].boolValue() == true;
    const YAML properties = yaml["properties"];
    result.properties.contentType = properties["contentType"].string().value_or("");
    result.properties.responseTopic = properties["responseTopic"].string().value_or("");
    result.properties.correlationData = properties["correlationData"].string().value_or("");
    if (const auto expiry = properties["messageExpiryInterval"].doubleValue(); expiry && !std::isnan(*expiry)) {
        constexpr double largest = 4294967295.0;
        result.properties.messageExpiry = static_cast<std::int64_t>(std::clamp(*expiry, 0.0, largest));
    }
    result.properties.userProperties = rows(properties["userProperties"]);
    return result;
}

} // namespace TrevixKit::YAMLMapping
