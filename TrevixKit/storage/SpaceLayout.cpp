/*
 * Takes paths apart, spots conflict markers and converts a collection's own settings to and from
 * the JSON a space folder holds. Decoding insists on a JSON object but fills in for an absent id
 * or name, and encoding leaves out optional members that hold nothing. Items pass through neither
 * direction.
 */
#include <TrevixKit/storage/SpaceLayout.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/model/Lossy.h>
#include <platform/Crypto.h>

namespace TrevixKit::SpaceLayout {

std::string lastComponent(std::string_view path)
{
    std::string_view rest = path;
    while (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    // Nothing but slashes, or nothing at all: "//" comes back as "//".
    if (rest.empty())
        return std::string(path);
    const auto slash = rest.rfind('/');
    return std::string(slash == std::string_view::npos ? rest : rest.substr(slash + 1));
}

bool hasConflictMarkers(std::string_view bytes)
{
    // The markers are ASCII, so the replaced form of invalid bytes cannot create or hide one.
    constexpr std::string_view start = "<<<<<<< ";
    // The closing marker has to follow a line break, while the opening one may also stand at the
    // very start of the bytes.
    constexpr std::string_view end = "\n>>>>>>> ";
    const bool opens = bytes.substr(0, start.size()) == start || bytes.find("\n<<<<<<< ") != std::string_view::npos;
    return opens && bytes.find(end) != std::string_view::npos;
}

CollectionSettings decodeCollectionSettings(std::string_view bytes)
{
    return CollectionSettings::decode(JSONValue::parse(bytes), CodingOptions::spaceFile());
}

CollectionSettings CollectionSettings::decode(const JSONValue& json, const CodingOptions& options)
{
    Coding::requireObject(json);
    Collection collection;
    // In a space file a missing id stays empty, which lets the reader derive one from the path
    // through uniqueID.
    if (const std::string* id = Coding::string(json.member("id")))
        collection.id = *id;
    else
        collection.id = options.isSpaceFile ? std::string() : newID();
    // A space file without a name takes its folder's name.
    collection.name = Coding::decodeText(json, "name").value_or(options.isSpaceFile ? "" : "Untitled Collection");
    collection.description = Coding::decodeDescription(json, "description");
    if (const JSONValue* auth = json.member("auth"); !Coding::isNull(auth))
        collection.auth = Lossy<Auth>::decode(*auth, options).value;
    collection.events = decodeLossyList<Event>(json.member("event"), options);
    collection.variables = decodeLossyList<KeyValue>(json.member("variable"), options);
    // No items are set here; the reader adds them from the folder's files afterwards.
    return {std::move(collection)};
}

std::string CollectionSettings::spaceFileData() const
{
    return JSONWriter::spaceFileData(encode(CodingOptions::spaceFile()));
}

JSONValue CollectionSettings::encode(const CodingOptions& options) const
{
    JSONObject members;
    // Id and name are written even when empty, unlike the members below.
    members.set("id", collection.id);
    members.set("name", collection.name);
    // An empty description is written like an absent one, so the two give the same bytes.
    if (collection.description && !collection.description->empty())
        members.set("description", *collection.description);
    if (collection.auth)
        members.set("auth", collection.auth->encode(options));
    if (!collection.events.empty())
        members.set("event", Coding::encodeList(collection.events, [&](const Event& event) { return event.encode(options); }));
    if (!collection.variables.empty())
        members.set("variable", encodeRows(collection.variables, options));
    return members;
}

} // namespace TrevixKit::SpaceLayout
