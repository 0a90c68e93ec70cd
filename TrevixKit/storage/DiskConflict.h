#pragma once
#include <TrevixKit/model/Hashing.h>

#include <optional>
#include <string>

namespace TrevixKit {

// An item or environment edited in the application whose file also changed, or vanished,
// on disk. Identified by unitID.
struct DiskConflict {
    std::optional<std::string> collectionID;   // none for an environment
    std::string unitID;
    std::string name;
    bool deletedOnDisk = false;

    bool operator==(const DiskConflict&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::DiskConflict> {
    std::size_t operator()(const TrevixKit::DiskConflict& conflict) const noexcept
    {
        std::size_t seed = 0;
        TrevixKit::Hashing::text(seed, conflict.collectionID);
        TrevixKit::Hashing::text(seed, conflict.unitID);
        TrevixKit::Hashing::text(seed, conflict.name);
        TrevixKit::Hashing::combine(seed, conflict.deletedOnDisk);
        return seed;
    }
};
