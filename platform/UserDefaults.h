#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorPlatform {

// The application's settings: one JSON object in a file (AppPaths::userDefaultsFile()).
//
// A missing, unreadable or malformed file reads as empty, so every key takes its default.
// A malformed file is never overwritten: the first write moves it aside to
// "<name>.corrupt-<UTC time>" and starts a new file. Writes are atomic; the file is 0600.
//
// A getter gives none when the key is absent or holds another type. Setters write the
// file at once (nothing when the value is unchanged) and throw FileError when it cannot be
// written; the new value is kept in memory either way. Any thread.
class UserDefaults {
public:
    enum class Access {
        readWrite,   // the application: loads once, then memory is the truth
        readOnly,    // the helper programs: read the file afresh on every get, never write
    };

    explicit UserDefaults(std::filesystem::path file, Access = Access::readWrite);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The application's own file.
    [[nodiscard]] static std::unique_ptr<UserDefaults> standard(Access);

    const std::filesystem::path& file() const;
    Access access() const;

    bool contains(std::string_view key) const;
    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<double> numberValue(std::string_view key) const;          // integers too
    std::optional<std::int64_t> integerValue(std::string_view key) const;   // only whole numbers
    std::optional<std::string> stringValue(std::string_view key) const;
    std::optional<std::vector<std::string>> stringListValue(std::string_view key) const;   // every element a string

    // Writing in readOnly access is a programming error (std::logic_error).
    void setBool(std::string_view key, bool);
    void setNumber(std::string_view key, double);   // not finite: stored as absent
    void setInteger(std::string_view key, std::int64_t);
    void setString(std::string_view key, std::string_view);
    void setStringList(std::string_view key, const std::vector<std::string>&);
    void remove(std::string_view key);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace KelvorPlatform
