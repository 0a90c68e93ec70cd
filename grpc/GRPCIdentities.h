#pragma once
#include <platform/Error.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixGRPC {

// The client certificates a TLS call can present: one keyring item each, holding the PEM
// certificate chain and its private key under a label. An item's random reference is all a
// connection keeps (in this computer's user defaults), so the key never leaves the keyring.
// Blocking (D-Bus); any thread.
class GRPCIdentities {
public:
    struct Identity {
        std::string reference;   // the item's random id
        std::string name;        // the label, or "Certificate"
        bool operator==(const Identity&) const = default;
    };

    // What TLS needs of one identity.
    struct Credentials {
        std::string certificateChain;   // PEM, leaf first
        std::string privateKey;         // PEM (PKCS #8)
    };

    // A certificate file that cannot become an identity; the description is the user's sentence.
    class ImportError final : public KelvorPlatform::Error {
    public:
        explicit ImportError(std::string text) : m_text(std::move(text)) {}
        std::string description() const override { return m_text; }

    private:
        std::string m_text;
    };

    // Every identity of the keyring, sorted by name as a file manager sorts ("Client 9"
    // before "Client 10"). Never asks to unlock the keyring (a locked one lists its items) and
    // never fails: a missing keyring gives an empty list.
    static std::vector<Identity> list();

    // The certificate chain and key of a reference, for a connection the user makes: a locked
    // keyring shows the system's unlock prompt, waited for. Throws ConnectionError::invalidMessage
    // "The client certificate isn’t in the keyring anymore. Choose another in Settings.", or,
    // when the prompt was dismissed, that the keyring is locked.
    static Credentials credentials(std::string_view reference);

    // Stores the identity of a PEM file (certificates and an unencrypted private key) or a
    // PKCS #12 file (with its password) as a new keyring item. The label, when none is given,
    // is the certificate's common name. Throws ImportError for a file without a certificate
    // and its matching key, and the keyring's refusal as an ImportError too.
    static Identity importIdentity(std::string_view fileContents, std::string_view password,
                                   std::optional<std::string> label = std::nullopt);
};

} // namespace TrevixGRPC
