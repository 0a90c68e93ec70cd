#pragma once
#include <optional>
#include <string>

namespace TrevixKit {

// A space file that cannot be read, with what is wrong with it.
struct BrokenFile {
    enum class Kind { collection, folder, request, environment };

    std::string path;   // relative to the space
    std::string name;
    Kind kind = Kind::request;
    std::optional<std::string> collectionID;
    std::optional<std::string> parentID;
    bool hasConflictMarkers = false;
    bool isMissing = false;
    std::optional<std::string> problem;

    // The sentence shown for the file: missing, then conflict markers, then the problem,
    // then the general one.
    std::string message() const;
    // The problem of a file or folder that a save which stopped half-way left behind.
    static std::string leftoverHint();

    bool operator==(const BrokenFile&) const = default;
};

} // namespace TrevixKit
