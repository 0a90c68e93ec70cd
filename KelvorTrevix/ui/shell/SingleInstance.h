#pragma once
// One running application per user. The first launch holds a lock file and listens on a local
// socket (mode 0600, peers of another user refused) in /run/user/<uid>/<bundle id>/ when that
// folder is the user's own, else in the data folder; a second launch finds the lock held, tells
// the first to come forward (unless started in the background) and exits. A lock whose owner is
// gone is taken over. A socket path that is not ours (another owner, not a socket) is left
// alone: the launch goes on without the link, and the log says why.
#include <QObject>

#include <filesystem>
#include <functional>
#include <string>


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
    void listen(std::function<void(bool activate)> reopen);
    void stop();

    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path socketPath() const { return m_folder / "instance.socket"; }
    std::filesystem::path lockPath() const { return m_folder / "instance.lock"; }
    bool holdsLock() const { return m_lock >= 0; }

    // The folder for the lock and the socket of this user.
    static std::filesystem::path defaultFolder(const std::string& bundleIdentifier);

private:
    std::filesystem::path m_folder;
    int m_lock = -1;
    int m_listener = -1;
    QObject* m_notifier = nullptr;
    std::function<void(bool)> m_reopen;
};

} // namespace KelvorTrevix::ui
