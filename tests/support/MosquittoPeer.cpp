/*
 * Writes a broker configuration into a fresh temporary folder, starts mosquitto on it through
 * PeerProcess, and controls the running broker with signals. The constructor does all the setup
 * and returns only once every listener port has answered; the destructor stops the broker before
 * it deletes the folder. pause() and resume() find the broker through the pid file in that folder,
 * so they depend on the broker having written it.
 */
#include <tests/support/MosquittoPeer.h>

#include <tests/support/TestCertificate.h>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace KtTest {

namespace {

std::string currentUserName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return entry->pw_name;
    throw std::runtime_error("cannot find the current user's name for the test broker");
}

} // namespace

bool MosquittoPeer::available()
{
    return ::access(program, X_OK) == 0;
}

MosquittoPeer::MosquittoPeer(std::vector<MosquittoListener> listeners, std::vector<std::string> general)
{
    if (!available())
        throw std::runtime_error(std::string("the test broker is not installed: ") + program);
    // mkdtemp() overwrites the X's in place, so the string must be writable; afterwards it holds
    // the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kt-mosquitto-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder for the test broker");
    m_folder = pattern;
    m_configFile = m_folder / "mosquitto.conf";

    try {
        std::ofstream config(m_configFile);
        // As root, mosquitto would otherwise switch to its own user, which cannot read our
        // private certificate folder.
        config << "user " << currentUserName() << "\n"
               << "per_listener_settings true\n"
               << "persistence false\n"
               << "log_dest stderr\n"
               << "pid_file " << (m_folder / "mosquitto.pid").string() << "\n";
        for (const auto& line : general)
            config << line << "\n";
        for (const auto& listener : listeners) {
            unsigned short port = freeLoopbackPort();
            // Two listeners on one port could not both bind, so a number already in m_ports is
            // drawn again.
            while (std::find(m_ports.begin(), m_ports.end(), port) != m_ports.end())
                port = freeLoopbackPort();
            m_ports.push_back(port);
            config << "\nlistener " << port << " 127.0.0.1\n"
                   << "allow_anonymous true\n";
            if (listener.websockets)
                config << "protocol websockets\n";
            if (listener.tls) {
                const auto& certificate = TestCertificate::shared();
                config << "certfile " << certificate.certificateFile << "\n"
                       << "keyfile " << certificate.keyFile << "\n";
            }
            for (const auto& line : listener.lines)
                config << line << "\n";
        }
        // Closing flushes the buffered text, so a write that fails only then, as on a full disk,
        // shows in the check below. The broker also needs the complete file when it starts.
        config.close();
        if (!config)
            throw std::runtime_error("cannot write the test broker's configuration");

        m_process = std::make_unique<PeerProcess>(
            std::vector<std::string>{program, "-c", m_configFile.string()});
        for (const unsigned short port : m_ports)
            if (!m_process->waitForPort(port))
                throw std::runtime_error("the test broker did not start listening on port " +
                                         std::to_string(port));
    } catch (...) {
        // No destructor runs for an object whose constructor threw, so the process and then its
        // folder are released here. The error_code keeps a failed removal from replacing the
        // exception being passed on.
        m_process.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        throw;
    }
}

MosquittoPeer::~MosquittoPeer()
{
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

int MosquittoPeer::pid() const
{
    std::ifstream file(m_folder / "mosquitto.pid");
    int value = -1;
    // Zero and negative numbers must not reach kill(): 0 means the caller's own process group, and
    // -1 every process it may signal.
    if (!(file >> value) || value <= 0)
        throw std::runtime_error("the test broker wrote no pid file");
    return value;
}

void MosquittoPeer::pause()
{
    if (!m_process || m_paused)
        return;
    ::kill(pid(), SIGSTOP);
    m_paused = true;
}

void MosquittoPeer::resume()
{
    if (!m_paused)
        return;
    ::kill(pid(), SIGCONT);
    m_paused = false;
}

void MosquittoPeer::stop()
{
    // A stopped process does not act on SIGTERM until it continues, so a paused broker is resumed
    // first. On a repeated call m_process is null and nothing happens.
    if (m_process)
        resume();
    m_process.reset();
}

} // namespace KtTest
