#pragma once
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

namespace KelvorTrevix::ui {

// Whether Beautify can format a text, tested off the window's thread: the test parses the
// whole text, so it runs once typing pauses, on a worker, and a result that comes back after a
// newer text was asked about is dropped. Until a result comes, the last one stays shown.
class BeautifyCheck : public QObject {
public:
    // `read` gives the text when the test starts; `show` gets each current result.
    BeautifyCheck(std::function<std::string()> read, std::function<void(bool)> show, QObject* parent);

    // The text changed: a test of it starts once typing pauses.
    void check();
    // A text shown anew (a page opened, a format chosen): a small one is tested here and now,
    // so the button is right from the first paint; a large one at once on a worker.
    void checkAtOnce();
    static constexpr std::size_t smallText = 64 * 1024;
    // Nothing to test any more (Beautify hidden): a result on its way is dropped.
    void cancel();
    // Whether a test is waiting or running for the current text.
    bool isPending() const { return m_pending; }
    // The current text's number; each check() and cancel() takes the next.
    std::uint64_t revision() const { return m_revision; }
    // How many results came back for a text no longer current, and were dropped.
    std::uint64_t dropped() const { return m_dropped; }

    // The test itself, run on a worker; tests replace it to see where and how often it runs.
    std::function<bool(const std::string&)> test;
    // The pause after the last change before the test runs.
    static constexpr int pauseMs = 150;

private:
    void start();

    std::function<std::string()> m_read;
    std::function<void(bool)> m_show;
    QTimer m_timer;
    std::uint64_t m_revision = 0;
    bool m_pending = false;
    std::uint64_t m_dropped = 0;
};

} // namespace KelvorTrevix::ui
