#include <platform/UUID.h>

#include <platform/Crypto.h>
#include <platform/PercentEncoding.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace KelvorPlatform {

namespace {

// Bumped in a forked child, so that it never hands out its parent's pooled bytes. (Asking
// getpid() per id would cost a system call each.)
std::atomic<unsigned> forkGeneration {0};

void noteFork()
{
    forkGeneration.fetch_add(1, std::memory_order_relaxed);
}

// Secure random bytes taken from the generator a page at a time: every row of the model gets
// a fresh id, and one generator call per id costs more than reading a whole file.
void fillFromPool(std::uint8_t* destination, std::size_t count)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, noteFork); });
    thread_local std::array<std::uint8_t, 4096> pool;
    thread_local std::size_t used = pool.size();
    thread_local unsigned generation = 0;
    const unsigned current = forkGeneration.load(std::memory_order_relaxed);
    if (generation != current) {
        generation = current;
        used = pool.size();
    }
    if (pool.size() - used < count) {
        fillSecureRandom(pool.data(), pool.size());
        used = 0;
    }
    std::memcpy(destination, pool.data() + used, count);
    // Bytes handed out are not kept.
    std::memset(pool.data() + used, 0, count);
    used += count;
}

} // namespace

UUID UUID::random()
{
    Octets octets;
    fillFromPool(octets.data(), octets.size());
    octets[6] = static_cast<std::uint8_t>((octets[6] & 0x0F) | 0x40);   // version 4
    octets[8] = static_cast<std::uint8_t>((octets[8] & 0x3F) | 0x80);   // RFC 4122 variant
    return UUID(octets);
}

namespace {

bool isHyphenPosition(std::size_t index)
{
    return index == 8 || index == 13 || index == 18 || index == 23;
}

} // namespace

std::optional<UUID> UUID::fromString(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Octets octets {};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        const int value = hexDigitValue(text[i]);
        if (value < 0)
            return std::nullopt;
        octets[nibble / 2] = static_cast<std::uint8_t>(octets[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
        ++nibble;
    }
    return UUID(octets);
}

std::string UUID::string() const
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < m_octets.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(digits[m_octets[i] >> 4]);
        text.push_back(digits[m_octets[i] & 0x0F]);
    }
    return text;
}

bool UUID::isNil() const
{
    for (auto octet : m_octets)
        if (octet != 0)
            return false;
    return true;
}

} // namespace KelvorPlatform

std::size_t std::hash<KelvorPlatform::UUID>::operator()(const KelvorPlatform::UUID& uuid) const noexcept
{
    // The octets are random already; fold them rather than hashing again.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, uuid.octets().data(), 8);
    std::memcpy(&low, uuid.octets().data() + 8, 8);
    return static_cast<std::size_t>(high ^ (low * 0x9E3779B97F4A7C15ull));
}
