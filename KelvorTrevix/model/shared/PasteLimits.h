#pragma once
// What a paste takes from another program's clipboard (or a drop from its drag), and why it may take nothing. The owner
// is another program, which may never answer, stop half-way or send without end: its transfer
// is bounded in size and in time, and past either bound nothing is inserted.
#include <chrono>
#include <cstddef>
#include <string>

namespace KelvorTrevix::PasteLimits {

// The largest text a paste takes: larger ones are refused whole rather than cut.
inline constexpr std::size_t largestBytes = std::size_t(64) * 1024 * 1024;
// The whole transfer, from the request to its last piece.
inline constexpr std::chrono::seconds longest {5};

enum class Problem { tooLarge, tooSlow };

// Why the paste inserted nothing, for the user.
std::string problemText(Problem);
// Why a drop from another program, whose data is read within the same bounds, dropped nothing.
std::string dropProblemText(Problem);

} // namespace KelvorTrevix::PasteLimits
