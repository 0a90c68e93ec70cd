#pragma once
#include <tests/support/PeerProcess.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace KtTest {

// One listener of a test broker, always on 127.0.0.1.
struct MosquittoListener {
    bool tls = false;                  // with TestCertificate::shared()'s certificate and key
    bool websockets = false;           // MQTT over WebSocket instead of plain MQTT; Debian's
                                       // mosquitto 2.0.11 starts only with a plain listener too
    std::vector<std::string> lines;    // listener options, e.g. "max_qos 1"
};

// A mosquitto broker run by a test as the current user, with a configuration generated in a
// fresh temporary folder (removed with the object): anonymous clients allowed, no persistence,
// log to stderr (discarded). Each listener gets a free loopback port; the constructor returns
// once every port accepts connections and throws std::runtime_error when the broker cannot start.
class MosquittoPeer {
public:
    static constexpr const char* program = "/usr/sbin/mosquitto";

    // `general` holds broker-wide options written before the listeners, e.g. "max_packet_size
    // 2048", "max_keepalive 20", "retain_available false".
    explicit MosquittoPeer(std::vector<MosquittoListener> listeners = {MosquittoListener{}},
                           std::vector<std::string> general = {});
    ~MosquittoPeer();
    MosquittoPeer(const MosquittoPeer&) = delete;
    MosquittoPeer& operator=(const MosquittoPeer&) = delete;

    // Port of the listener at `index`, in the order given to the constructor.
    unsigned short port(std::size_t index = 0) const { return m_ports.at(index); }
    const std::filesystem::path& configFile() const { return m_configFile; }

    // Stops the broker (SIGTERM, then SIGKILL) by its pid; the ports go dead. Safe to repeat.
    void stop();

    // Freezes the broker (SIGSTOP): connections stay open but nothing is answered, as with a
    // broker that hangs. resume() lets it go on; stop() resumes it first.
    void pause();
    void resume();

    // Whether the broker program is installed.
    static bool available();

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_configFile;
    std::vector<unsigned short> m_ports;
    std::unique_ptr<PeerProcess> m_process;
    bool m_paused = false;

    int pid() const;   // from the broker's pid file
};

} // namespace KtTest
