/*
 * Fills a folder with keys and a configuration, then runs sshd from it. The constructor follows
 * the order of need: the keys, the authorized list copied from the user's public key, the port,
 * the configuration that names them all, and only then the server. It returns once sshd accepts
 * connections, so url() can be used at once.
 */
#include <tests/support/SshServer.h>

#include <platform/Process.h>

#include <fstream>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace KtTest {

bool SshServer::isInstalled()
{
    return fs::exists("/usr/sbin/sshd");
}

std::string SshServer::run(std::vector<std::string> arguments)
{
    KelvorPlatform::Process::Options options;
    options.program = arguments.front();
    options.arguments.assign(arguments.begin() + 1, arguments.end());
    options.timeLimit = std::chrono::seconds(60);
    const auto result = KelvorPlatform::Process::run(options);
    if (!result.succeeded())
        throw std::runtime_error(arguments.front() + " failed: " + result.standardError);
    return result.standardOutput;
}

SshServer::SshServer(fs::path folder, const std::string& passphrase) : m_folder(std::move(folder))
{
    fs::create_directories(m_folder);
    run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "host", "-f", (m_folder / "host_key").string()});
    run({"ssh-keygen", "-q", "-t", "ed25519", "-N", passphrase, "-C", "user", "-f", userKey().string()});
    fs::copy_file(m_folder / "user_key.pub", m_folder / "authorized_keys", fs::copy_options::overwrite_existing);
    m_port = freeLoopbackPort();
    {
        // The block closes the stream, and so flushes the file, before sshd reads it.
        std::ofstream config(m_folder / "sshd_config", std::ios::trunc);
        // StrictModes no stops sshd from refusing authorized_keys over the ownership or modes of
        // the folders above it.
        config << "Port " << m_port << "\nListenAddress 127.0.0.1\nHostKey " << (m_folder / "host_key").string()
               << "\nAuthorizedKeysFile " << (m_folder / "authorized_keys").string() << "\nPidFile "
               << (m_folder / "sshd.pid").string()
               << "\nUsePAM no\nStrictModes no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                  "PubkeyAuthentication yes\nPermitRootLogin prohibit-password\n";
        if (!config)
            throw std::runtime_error("cannot write sshd_config");
    }
    if (::geteuid() == 0)
        ::mkdir("/run/sshd", 0755);   // sshd's privilege separation folder, when run by root
    // -D keeps sshd in the foreground, so the process held here is the server itself and not a
    // parent that exits at once.
    m_sshd = std::make_unique<PeerProcess>(
        std::vector<std::string> {"/usr/sbin/sshd", "-D", "-e", "-f", (m_folder / "sshd_config").string()});
    if (!m_sshd->waitForPort(m_port))
        throw std::runtime_error("sshd does not accept connections");
}

std::string SshServer::url(const fs::path& repository) const
{
    const passwd* user = ::getpwuid(::geteuid());
    // The path follows the port with no separator, so it must start with a slash: port 2222 and
    // /srv/a.git end the result as :2222/srv/a.git.
    return "ssh://" + std::string(user ? user->pw_name : "root") + "@127.0.0.1:" + std::to_string(m_port) + repository.string();
}

} // namespace KtTest
