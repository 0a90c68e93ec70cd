// Ids and file names of the personal layout.
#include <TrevixKit/storage/SpaceLayout.h>

#include <TrevixKit/model/TextScan.h>
#include <platform/Text.h>

#include <unicode/utf8.h>

#include <charconv>

namespace TrevixKit::SpaceLayout {

namespace {

// Limits the stem only: the extension and a number such as " 2" come on top.
constexpr std::size_t maxFileNameBytes = 200;

// The view must not be empty, since U8_NEXT reads a byte before it looks at the length. Malformed
// UTF-8 gives a negative value, which becomes the replacement character.
char32_t firstScalar(std::string_view character)
{
    std::int32_t offset = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(character.data()), offset, static_cast<std::int32_t>(character.size()), c);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A character that cannot stand in a file name: a path or shell-reserved sign, a line
// break, or anything holding a C0 control (tab included).
bool isUnsafe(std::string_view character)
{
    if (character.size() == 1 && std::string_view(R"(/\:*?"<>|)").find(character[0]) != std::string_view::npos)
        return true;
    if (isLineBreak(firstScalar(character)))
        return true;
    // The first scalar alone would not show a control further on in the character, so every byte
    // is looked at.
    for (const char byte : character) {
        // Without the cast, the bytes of multi-byte UTF-8 would be negative where char is signed
        // and would count as controls.
        if (static_cast<unsigned char>(byte) < 0x20)
            return true;
    }
    return false;
}

} // namespace

std::string uniqueID(std::string_view candidate, std::string_view key, std::unordered_set<std::string>& used)
{
    // A candidate already in use gives way to the key, so a copied file that repeats an id gets
    // one made from its own path.
    std::string result = !candidate.empty() && !used.contains(std::string(candidate)) ? std::string(candidate) : stableID(key);
    // Each round hashes the result before it, so the outcome depends only on the key and the ids
    // already taken.
    while (used.contains(result))
        result = stableID(result);
    used.insert(result);
    return result;
}

std::string safeFileName(std::string_view name)
{
    // The name keeps its direction controls and zero-width characters; a file name would show
    // them to a terminal or file manager as reordered or hidden text.
    const std::string composed = KelvorPlatform::toNFC(KelvorPlatform::withoutInvisibleMarks(name));
    std::string replaced;
    replaced.reserve(composed.size());
    for (const std::string_view character : KelvorPlatform::characters(composed))
        replaced.append(isUnsafe(character) ? std::string_view("-") : character);
    // Tabs have become "-" by now, so only spaces are left to trim: a tab followed by "A" gives
    // "-A".
    std::string result = TextScan::trimSpacesAndTabs(replaced);
    // Has to follow the trimming, or the dot in " .env" would not be in front yet; the result is
    // "_env".
    if (!result.empty() && result.front() == '.')
        result.front() = '_';
    if (result.empty())
        return "Untitled";
    // With 3-byte characters the cut falls at 198 bytes, because a 67th character would reach 201.
    if (result.size() > maxFileNameBytes) {
        // Cut whole characters only.
        std::size_t length = 0;
        for (const std::string_view character : KelvorPlatform::characters(result)) {
            if (length + character.size() > maxFileNameBytes)
                break;
            length += character.size();
        }
        result.resize(length);
    }
    return result;
}

bool fileName(std::string_view existing, std::string_view safeName, bool isFolder)
{
    const std::string_view extension = isFolder ? "" : ".json";
    if (!existing.ends_with(extension))
        return false;
    const std::string_view stem = existing.substr(0, existing.size() - extension.size());
    if (KelvorPlatform::textEqual(stem, safeName))
        return true;
    // Names are compared as the file system holds them; "Orders 2" fits "Orders".
    if (stem.size() <= safeName.size() + 1 || stem[safeName.size()] != ' ' || stem.substr(0, safeName.size()) != safeName)
        return false;
    // The check above leaves at least one byte behind the space: "Orders 2" against "Orders" gives
    // "2".
    std::string_view rest = stem.substr(safeName.size() + 1);
    if (!KelvorPlatform::isASCII(rest))
        return false;
    // from_chars accepts no leading plus sign, so one is dropped first and "Orders +2" fits as
    // well.
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    if (rest.empty())
        return false;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // The whole rest has to be the number: "2b" ends too early, "1" is too small, and a value
    // beyond 64 bits reports an error.
    return error == std::errc() && end == rest.data() + rest.size() && number > 1;
}

// Three passes give names already on disk precedence over new ones: when one entry holds
// "Orders.json", a new entry named "Orders" gets "Orders 2.json" even if it comes first in the
// list. Ids must be distinct, since the result is keyed by them. `used` is a copy, so the caller's
// set does not change.
std::unordered_map<std::string, std::string> fileNames(const std::vector<NameEntry>& entries,
                                                      const std::unordered_map<std::string, std::string>& current,
                                                      std::unordered_set<std::string> used,
                                                      const std::unordered_set<std::string>& kept)
{
    used.insert("_collection.json");
    used.insert("_folder.json");
    std::unordered_map<std::string, std::string> result;
    // Files whose items the user did not rename keep their names as they are, whoever chose
    // them: two such files already lie side by side in the folder.
    for (const NameEntry& entry : entries) {
        const auto now = current.find(entry.id);
        // Not even an unrenamed item may hold on to a settings file's name; it goes on to the
        // passes below.
        if (now == current.end() || !kept.contains(entry.id) || now->second == "_collection.json" || now->second == "_folder.json")
            continue;
        // Whether the key was already there does not matter: the name stays, and the key only
        // blocks later entries.
        used.insert(KelvorPlatform::foldedKey(now->second));
        result[entry.id] = now->second;
    }
    std::vector<std::string> safeNames(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const NameEntry& entry = entries[index];
        safeNames[index] = safeFileName(entry.name);
        if (result.contains(entry.id))
            continue;
        const auto now = current.find(entry.id);
        if (now == current.end() || !fileName(now->second, safeNames[index], entry.isFolder))
            continue;
        // When two fitting names share a key, the earlier entry holds it and the other is numbered
        // in the last pass.
        if (used.insert(KelvorPlatform::foldedKey(now->second)).second)
            result[entry.id] = now->second;
    }
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const NameEntry& entry = entries[index];
        if (result.contains(entry.id))
            continue;
        const std::string extension = entry.isFolder ? "" : ".json";
        std::string candidate = safeNames[index] + extension;
        // The insert both tests and claims a name, so the loop ends with the candidate reserved.
        // With "a.json" and "a 2.json" taken, the next is "a 3.json".
        for (long number = 2; !used.insert(KelvorPlatform::foldedKey(candidate)).second; ++number)
            candidate = safeNames[index] + " " + std::to_string(number) + extension;
        result[entry.id] = std::move(candidate);
    }
    return result;
}

Item itemFromJSON(std::string_view bytes)
{
    return Item::decode(JSONValue::parse(bytes), CodingOptions::spaceFile());
}

Item requestItem(std::string_view bytes)
{
    Item item = itemFromJSON(bytes);
    if (!item.request && !item.connection)
        item.request = Request();
    return item;
}

} // namespace TrevixKit::SpaceLayout
