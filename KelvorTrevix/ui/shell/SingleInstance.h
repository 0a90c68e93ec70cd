#pragma once
// One running application per user. The first launch holds a lock file and listens on a local
// socket (mode 0600, peers of another user refused) in <runtime folder>/<bundle id>/, the
// runtime folder being $XDG_RUNTIME_DIR, else /run/user/<uid>, when it is the user's own, else
// in the data folder; a second launch finds the lock held, tells the first to come forward
// (unless started in the background) and exits. A lock whose owner is gone is taken over. A
// socket path that is not ours (another owner, not a socket) is left alone: the launch goes on
// without the link, and the log says why.
#include <QObject>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

class QSocketNotifier;
class QTimer;


namespace KelvorTrevix::ui {

class SingleInstance : public QObject {
public:
    // `folder`: where the lock and socket live; empty: the folder chosen as above.
    explicit SingleInstance(std::string bundleIdentifier, std::filesystem::path folder = {});
    ~SingleInstance() override;

    // Takes the lock when it is free. When another instance holds it, asks that one to come
    // forward (`activate`) and returns true: this launch should end.
    bool forwardToRunning(bool activate);
    // Listens for later launches; `reopen` runs on the GUI loop with whether to come forward.
    // A launch's one-byte message is awaited on the loop, never blocking it: a peer that stays
    // silent for `messageWait` is dropped, and at most `maxWaiting` peers are awaited at once.
    void listen(std::function<void(bool activate)> reopen);
    static constexpr std::size_t maxWaiting = 16;
    void setMessageWait(std::chrono::milliseconds wait) { m_messageWait = wait; }
    void stop();

    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path socketPath() const { return m_folder / "instance.socket"; }
    std::filesystem::path lockPath() const { return m_folder / "instance.lock"; }
    bool holdsLock() const { return m_lock >= 0; }

    // The folder for the lock and the socket of this user.
    static std::filesystem::path defaultFolder(const std::string& bundleIdentifier);

private:
    struct Waiting {
        QSocketNotifier* notifier = nullptr;
        QTimer* timer = nullptr;
    };
    void acceptPeers();
    void readPeer(int peer);
    void dropPeer(int peer);

    std::filesystem::path m_folder;
    int m_lock = -1;
    int m_listener = -1;
    QObject* m_notifier = nullptr;
    std::function<void(bool)> m_reopen;
    std::map<int, Waiting> m_waiting;
    std::chrono::milliseconds m_messageWait {1000};
};

} // namespace KelvorTrevix::ui
