#pragma once
// A page's load of data for a key: a new key cancels the running load and starts another; a
// cancelled or superseded load stores nothing, and the old data stays until new data comes.
#include <platform/Executor.h>
#include <platform/Task.h>

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace KelvorTrevix::ui {

template<class Key, class T>
class KeyedLoad {
public:
    using Make = std::function<KelvorPlatform::Task<T>()>;
    using Store = std::function<void(T)>;

    KeyedLoad(QObject* owner, KelvorPlatform::Executor& executor) : m_owner(owner), m_executor(executor) {}
    ~KeyedLoad() { m_handle.cancel(); }
    KeyedLoad(const KeyedLoad&) = delete;
    KeyedLoad& operator=(const KeyedLoad&) = delete;

    // Starts a load unless the key is the one loaded or loading.
    void load(const Key& key, Make make, Store store)
    {
        if (m_key && *m_key == key)
            return;
        m_key = key;
        m_handle.cancel();
        const auto generation = ++*m_generation;
        std::weak_ptr<std::uint64_t> current = m_generation;
        QPointer<QObject> owner = m_owner;
        m_handle = KelvorPlatform::spawn(m_executor, make(),
                                         [current, generation, owner, store = std::move(store)](KelvorPlatform::Outcome<T> outcome) {
                                             auto latest = current.lock();
                                             if (!latest || *latest != generation || !owner)
                                                 return;
                                             try {
                                                 store(outcome.get());
                                             } catch (const std::exception&) {
                                                 // A cancelled or failed load keeps what is shown.
                                             }
                                         });
    }
    const std::optional<Key>& key() const { return m_key; }

private:
    QObject* m_owner;
    KelvorPlatform::Executor& m_executor;
    std::optional<Key> m_key;
    std::shared_ptr<std::uint64_t> m_generation = std::make_shared<std::uint64_t>(0);
    KelvorPlatform::TaskHandle m_handle;
};

} // namespace KelvorTrevix::ui
