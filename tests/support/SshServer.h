#pragma once
#include <tests/support/PeerProcess.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace KtTest {

// sshd as the current user on a free loopback port, with keys made by ssh-keygen at start: a
// host key without passphrase and a user key (ed25519) with the given passphrase, which is the
// only key the server accepts. Stopped when the object goes.
class SshServer {
public:
    // The keys and the configuration go into `folder`. Throws std::runtime_error when a key
    // cannot be made or sshd does not accept connections.
    SshServer(std::filesystem::path folder, const std::string& passphrase);

    static bool isInstalled();
    // Runs a program to its end within a minute; its standard output. Throws when it fails.
    static std::string run(std::vector<std::string> arguments);

    unsigned short port() const { return m_port; }
    std::filesystem::path userKey() const { return m_folder / "user_key"; }
    std::filesystem::path hostPublicKey() const { return m_folder / "host_key.pub"; }
    // "ssh://<user>@127.0.0.1:<port><repository>".
    std::string url(const std::filesystem::path& repository) const;

private:
    std::filesystem::path m_folder;
    unsigned short m_port = 0;
    std::unique_ptr<PeerProcess> m_sshd;
};

} // namespace KtTest
