/*
 * Keeps settings as one JSON object in a file. With readWrite access the file is loaded once,
 * reads are answered from memory under a mutex, and a setter that changes something rewrites the
 * whole file before it returns. With readOnly access nothing is cached: each read loads the file
 * again, so it sees what others have saved since, and writes throw. The typed getters give nothing
 * for a missing key or a value of another type.
 */
#include <platform/UserDefaults.h>

#include <platform/AppPaths.h>
#include <platform/Files.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace KelvorPlatform {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Settings are a few kilobytes; anything near this is not ours.
constexpr std::size_t maximumFileSize = 4 * 1024 * 1024;

struct Loaded {
    Json values = Json::object();
    bool malformed = false;   // present but not a readable JSON object: keep it aside before writing
};

Loaded load(const fs::path& file)
{
    Loaded loaded;
    std::string text;
    try {
        text = readFile(file, maximumFileSize);
    } catch (const FileError& error) {
        // A missing file is an ordinary first start with empty settings; any other FileError marks
        // the file to be kept aside before a save.
        loaded.malformed = error.kind() != FileError::Kind::notFound;
        return loaded;
    }
    // With exceptions off, a syntax error gives a discarded value. Valid JSON such as [1, 2] is
    // refused as well, since keys need an object at the top.
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions*/ false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        loaded.malformed = true;
        return loaded;
    }
    loaded.values = std::move(parsed);
    return loaded;
}

std::string utcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    ::gmtime_r(&now, &parts);
    char text[32];
    // Sixteen characters in UTC, from year down to second, so the names sort by time. Two stamps
    // within one second are equal, which keepAside() settles with a number.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

void keepAside(const fs::path& file)
{
    const std::string base = file.filename().string() + ".corrupt-" + utcStamp();
    // The first try uses the plain name, the second appends "-2", and so on while the name is
    // taken. Any other error, or a hundredth taken name, goes to the caller.
    for (int attempt = 1;; ++attempt) {
        const fs::path aside = file.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        try {
            renameNoReplace(file, aside);
            return;
        } catch (const FileError& error) {
            if (error.kind() == FileError::Kind::notFound)
                return;   // gone already: nothing left to keep
            if (error.kind() != FileError::Kind::alreadyExists || attempt >= 100)
                throw;
        }
    }
}

void persist(const fs::path& file, const Json& values, bool& malformed)
{
    if (malformed) {
        // The flag is cleared only after the rename: if keepAside() throws, nothing is written
        // over the unreadable file and the next save tries again.
        keepAside(file);
        malformed = false;
    }
    if (file.has_parent_path() && !fs::exists(file.parent_path()))
        createPrivateFolder(file.parent_path());
    // Texts that are not valid UTF-8 are written with U+FFFD rather than failing the save.
    writeFileAtomically(file, values.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", 0600);
}

std::optional<Json> lookUp(const Json& values, std::string_view key)
{
    const auto found = values.find(std::string(key));
    if (found == values.end())
        return std::nullopt;
    // A copy, so the caller can use it after get() has released the lock.
    return *found;
}

} // namespace

struct UserDefaults::State {
    // `file` and `access` must stay the first two members, in this order: State has no
    // constructor, and make_unique fills its members in the order declared.
    const fs::path file;
    const Access access;
    mutable std::mutex mutex;
    Json values = Json::object();   // readWrite only
    bool malformed = false;

    std::optional<Json> get(std::string_view key) const
    {
        // Needs no lock, as the load works on its own object and reads only const members. Two
        // calls in a row may see different file contents.
        if (access == Access::readOnly)
            return lookUp(load(file).values, key);
        std::lock_guard lock(mutex);
        return lookUp(values, key);
    }

    void checkWritable() const
    {
        if (access == Access::readOnly)
            throw std::logic_error("UserDefaults opened read-only cannot be written");
    }

    void store(std::string_view key, Json replacement)
    {
        checkWritable();
        // Held through the file write as well, so saves from several threads reach the disk in the
        // order of their changes, and readers wait for a save to finish.
        std::lock_guard lock(mutex);
        const auto found = values.find(std::string(key));
        // nlohmann compares 1 and 1.0 as equal: the type must match too.
        if (found != values.end() && found->type() == replacement.type() && *found == replacement)
            return;
        values[std::string(key)] = std::move(replacement);
        persist(file, values, malformed);
    }

    void erase(std::string_view key)
    {
        checkWritable();
        std::lock_guard lock(mutex);
        // Removing a key that is not there leaves the file untouched, even one marked malformed.
        if (values.erase(std::string(key)) != 0)
            persist(file, values, malformed);
    }
};

UserDefaults::UserDefaults(fs::path file, Access access)
    : m_state(std::make_unique<State>(std::move(file), access))
{
    // A readOnly instance leaves `values` empty, because get() goes to the file instead.
    if (access == Access::readWrite) {
        Loaded loaded = load(m_state->file);
        m_state->values = std::move(loaded.values);
        m_state->malformed = loaded.malformed;
    }
}

UserDefaults::~UserDefaults() = default;

std::unique_ptr<UserDefaults> UserDefaults::standard(Access access)
{
    return std::make_unique<UserDefaults>(AppPaths::userDefaultsFile(), access);
}

const fs::path& UserDefaults::file() const
{
    return m_state->file;
}

UserDefaults::Access UserDefaults::access() const
{
    return m_state->access;
}

bool UserDefaults::contains(std::string_view key) const
{
    return m_state->get(key).has_value();
}

std::optional<bool> UserDefaults::boolValue(std::string_view key) const
{
    const auto value = m_state->get(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<double> UserDefaults::numberValue(std::string_view key) const
{
    const auto value = m_state->get(key);
    // Integers count as numbers too: a stored 3 reads as 3.0.
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<std::int64_t> UserDefaults::integerValue(std::string_view key) const
{
    const auto value = m_state->get(key);
    // True for signed and unsigned integers but not for floating point, so a stored 3.0 gives
    // nothing here.
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // The parser keeps non-negative integers as unsigned. 9223372036854775807 still fits, while
    // 9223372036854775808 would turn negative in the conversion and gives nothing instead.
    if (value->is_number_unsigned()
        && value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return value->get<std::int64_t>();
}

std::optional<std::string> UserDefaults::stringValue(std::string_view key) const
{
    const auto value = m_state->get(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::vector<std::string>> UserDefaults::stringListValue(std::string_view key) const
{
    const auto value = m_state->get(key);
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<std::string> list;
    for (const auto& element : *value) {
        // One element of another type refuses the whole list rather than shortening it; an empty
        // array gives an empty list, not nothing.
        if (!element.is_string())
            return std::nullopt;
        list.push_back(element.get<std::string>());
    }
    return list;
}

void UserDefaults::setBool(std::string_view key, bool value)
{
    m_state->store(key, value);
}

void UserDefaults::setNumber(std::string_view key, double value)
{
    // JSON has no NaN or infinity, and the library would write them as null. Removing the key
    // makes the getter give nothing both now and after a reload.
    if (!std::isfinite(value))
        return remove(key);
    m_state->store(key, value);
}

void UserDefaults::setInteger(std::string_view key, std::int64_t value)
{
    m_state->store(key, value);
}

void UserDefaults::setString(std::string_view key, std::string_view value)
{
    m_state->store(key, std::string(value));
}

void UserDefaults::setStringList(std::string_view key, const std::vector<std::string>& value)
{
    m_state->store(key, value);
}

void UserDefaults::remove(std::string_view key)
{
    m_state->erase(key);
}

} // namespace KelvorPlatform
