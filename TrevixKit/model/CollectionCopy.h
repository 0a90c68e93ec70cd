#pragma once
// A collection copied a slice at a time, so that copying one of thousands of items never holds
// its thread for long. The source must stay as it is between slices (its owner starts a new
// copy when it changes); the copy, once whole, equals it.
#include <TrevixKit/model/Collection.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace TrevixKit {

class CollectionCopy {
public:
    explicit CollectionCopy(const Collection& source);
    CollectionCopy(const CollectionCopy&) = delete;
    CollectionCopy& operator=(const CollectionCopy&) = delete;

    // Copies on until the deadline passes or the copy is whole; true once it is.
    bool step(std::chrono::steady_clock::time_point deadline);
    bool whole() const { return m_frames.empty(); }
    // The copy, whole or not; the copier is done with it.
    Collection take() { return std::move(m_copy); }

private:
    struct Frame {
        const std::vector<Item>* from;
        std::vector<Item>* to;
        std::size_t next;
    };
    Collection m_copy;
    std::vector<Frame> m_frames;
};

} // namespace TrevixKit
