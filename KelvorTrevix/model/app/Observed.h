#pragma once
#include <platform/Task.h>

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>

#include <type_traits>
#include <utility>

namespace KelvorTrevix {

// When an observed property tells its observers about a store.
enum class Notify {
    onChange,   // only when the new value differs from the stored one (by ==)
    always,     // on every store: for values without equality, or where every store counts
};

// One observed property of a main-thread model: the value and the signal its views connect to.
// `changed` fires after the value is stored, following the rule for set(); modify() is an
// in-place change (append, insert, change of an element) and always fires. Observers may read
// the model, and change it, from inside the signal. Main thread only, like its owner.
template<class T, Notify rule = Notify::onChange>
class Observed {
public:
    Observed() = default;
    explicit Observed(T value) : m_value(std::move(value)) {}
    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;

    const T& get() const { return m_value; }
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }

    // Stores the value; true when observers were told.
    bool set(T value)
    {
        if constexpr (rule == Notify::onChange) {
            if (value == m_value)
                return false;
        }
        ++m_writes;
        m_value = std::move(value);
        changed();
        return true;
    }

    // Stores the value as set() does and hands back the one it replaced (or the one given, when
    // equal), so that a big value can be freed off the main thread.
    T replace(T value)
    {
        if constexpr (rule == Notify::onChange) {
            if (value == m_value)
                return value;
        }
        ++m_writes;
        std::swap(m_value, value);
        changed();
        return value;
    }

    // As replace(), the comparison made already (off the main thread, for a big value): `same`
    // says whether the value equals the stored one.
    T replaceKnown(T value, bool same)
    {
        if constexpr (rule == Notify::onChange) {
            if (same)
                return value;
        }
        ++m_writes;
        std::swap(m_value, value);
        changed();
        return value;
    }

    // Changes the value in place and tells the observers, without comparing.
    template<class F>
    auto modify(F&& change)
    {
        ++m_writes;   // first: a change that throws half-way still counts
        if constexpr (std::is_void_v<std::invoke_result_t<F, T&>>) {
            std::forward<F>(change)(m_value);
            changed();
        } else {
            auto result = std::forward<F>(change)(m_value);
            changed();
            return result;
        }
    }

    // How many stores and in-place changes there have been. While it stays the same the value
    // holds the very same bytes, which == (canonical equivalence for texts) cannot promise:
    // for caches of what is derived from the value.
    std::uint64_t writes() const { return m_writes; }

    boost::signals2::signal<void()> changed;

private:
    T m_value{};
    std::uint64_t m_writes = 0;
};

// The handle of a spawned task as an observed value: two are equal when they name the same
// task, and a finished task's handle stays until it is replaced.
class TaskRef {
public:
    explicit TaskRef(KelvorPlatform::TaskHandle handle) : m_handle(std::move(handle)), m_serial(nextSerial()) {}
    void cancel() const { m_handle.cancel(); }
    bool isDone() const { return m_handle.isDone(); }
    const KelvorPlatform::TaskHandle& handle() const { return m_handle; }
    bool operator==(const TaskRef& other) const { return m_serial == other.m_serial; }

private:
    static std::uint64_t nextSerial()
    {
        static std::atomic<std::uint64_t> serial {0};
        return ++serial;
    }
    KelvorPlatform::TaskHandle m_handle;
    std::uint64_t m_serial;
};

} // namespace KelvorTrevix
