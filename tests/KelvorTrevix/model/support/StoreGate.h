#pragma once
// The real file system (without the syncs) that stops the store's thread once a given folder
// is in place, until released: what the window's thread does meanwhile lands while a copy or
// an import has put its files on disk and not yet handed its result back.
#include <platform/FileOperations.h>
#include <platform/Files.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace KelvorTrevix::Testing {

class StoreGate final : public KelvorPlatform::FileOperations {
public:
    using Path = std::filesystem::path;
    explicit StoreGate(Path folder) : m_folder(std::move(folder)) {}

    // Whether the store's thread waits at the gate now.
    bool reached() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reached && !m_released;
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Runs `turn` (the window's thread's work) until the store's thread is at the gate.
    template<typename Turn>
    bool runUntilReached(const Turn& turn, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!reached() && std::chrono::steady_clock::now() < deadline) {
            turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return reached();
    }

    Status status(const Path& path) override
    {
        const Status found = m_real.status(path);
        if (path == m_folder && found.type == Status::Type::folder) {
            std::unique_lock lock(m_mutex);
            if (!m_reached) {
                m_reached = true;
                m_changed.wait(lock, [this] { return m_released; });
            }
        }
        return found;
    }
    std::vector<std::string> list(const Path& folder) override { return m_real.list(folder); }
    void makeFolder(const Path& path) override { m_real.makeFolder(path); }
    void writeNewFile(const Path& path, std::string_view bytes, mode_t mode) override
    {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (file < 0)
            throw KelvorPlatform::FileError::fromErrno(errno, KelvorPlatform::FileError::Kind::writeFailed, path);
        const bool written = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(file);
        if (!written)
            throw KelvorPlatform::FileError::fromErrno(EIO, KelvorPlatform::FileError::Kind::writeFailed, path);
    }
    std::string readFile(const Path& path, std::size_t maxBytes) override { return m_real.readFile(path, maxBytes); }
    void append(const Path& path, std::string_view bytes) override { m_real.append(path, bytes); }
    void copyEntry(const Path& from, const Path& to) override { m_real.copyEntry(from, to); }
    void move(const Path& from, const Path& to) override { m_real.move(from, to); }
    void replace(const Path& from, const Path& to) override { m_real.replace(from, to); }
    void link(const Path& from, const Path& to) override { m_real.link(from, to); }
    void setMode(const Path& path, mode_t mode) override { m_real.setMode(path, mode); }
    void removeTree(const Path& path) override { m_real.removeTree(path); }
    void syncFolder(const Path&) override {}

private:
    KelvorPlatform::FileOperations& m_real = KelvorPlatform::FileOperations::system();
    Path m_folder;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false, m_released = false;
};

} // namespace KelvorTrevix::Testing
