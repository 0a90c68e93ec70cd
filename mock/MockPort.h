#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>

// What the system knows about mock ports: the default, whether something answers on a loopback
// port, and the first free one of a run. No state; any thread; probes block their thread.
namespace TrevixMock::MockPort {

inline constexpr int defaultPort = 4010;
inline constexpr std::chrono::milliseconds probeTimeout{200};

// One non-blocking connection attempt to 127.0.0.1 or ::1. True (in use) when it connects, or is
// still pending after `timeout`; false when refused, when it fails, or when no socket can be made.
bool probe(bool ipv6, int port, std::chrono::milliseconds timeout);
// 127.0.0.1, then ::1 when the first says free; false without a probe outside 1…65535.
bool inUse(std::int64_t port, std::chrono::milliseconds timeout = probeTimeout);
// The first of `count` candidates from `from` (at least 1) that is not excluded and free on both
// addresses; excluded ports use up a turn; nothing from 65536 on.
std::optional<int> firstFree(std::int64_t from, const std::set<int>& excluding, std::int64_t count);

} // namespace TrevixMock::MockPort
