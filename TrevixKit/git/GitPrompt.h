#pragma once
#include <string>
#include <string_view>
#include <variant>

namespace TrevixKit {

// What a prompt of git or ssh asks for, read from its (English) text.
struct GitPrompt {
    struct Passphrase {
        std::string key;   // the key file as the prompt quotes it, or empty
        bool operator==(const Passphrase&) const = default;
    };
    struct NewHost {
        std::string host;          // lower case, without brackets or port
        std::string keyType;       // "ED25519", "RSA", ...
        std::string fingerprint;   // "SHA256:" and 43 base64 characters, or empty
        bool operator==(const NewHost&) const = default;
    };
    struct Username {
        std::string address;   // what the prompt quotes, or empty
        bool operator==(const Username&) const = default;
    };
    struct Password {
        std::string address;   // the quoted address, "user@host" of ssh, or empty
        bool operator==(const Password&) const = default;
    };
    struct Other {
        std::string prompt;
        bool operator==(const Other&) const = default;
    };

    std::variant<Passphrase, NewHost, Username, Password, Other> value;

    // Never fails: a text it does not know is Other.
    static GitPrompt parse(std::string_view prompt);

    bool operator==(const GitPrompt&) const = default;
};

// The published SSH host keys of well-known git hosting services.
namespace KnownHosts {

enum class Verdict { trusted, mismatch, unknown };

// Whether a host's key fingerprint is one its service publishes. Hosts compare in lower case,
// fingerprints exactly. Any thread.
Verdict verdict(std::string_view host, std::string_view fingerprint);

} // namespace KnownHosts

} // namespace TrevixKit
