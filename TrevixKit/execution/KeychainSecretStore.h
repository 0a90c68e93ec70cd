#pragma once
#include <TrevixKit/execution/SecretStore.h>
#include <platform/Error.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit {

// All secret values of one space in one item of the user's keyring (Secret Service,
// through libsecret), found by its service and account attributes. The item's secret is
// the compact JSON text of the whole map, keys sorted at both levels.
// There is deliberately no fallback: when no keyring answers, every call fails.
// Blocking (D-Bus round trips; loadUnlocking waits on the unlock prompt): call through onWorker.
// A locked collection fails as locked, whether its items show (locked) or not (a collection read
// locked from disk hides them from a search): found empty there is not read empty.
class KeychainSecretStore final : public SecretStore {
public:
    // The keyring refused, or could not be reached. `status` is the platform's error code
    // (0 when the keyring answered without the data).
    class KeychainError final : public KelvorPlatform::Error {
    public:
        // Why no keyring answered: in the platform's words, or in ours (English, translated
        // when described, since the keyring may be asked before the language is chosen).
        enum class Unreachable { no, platformWords, ownWords };

        explicit KeychainError(std::int32_t status, std::optional<std::string> platformMessage = std::nullopt,
                               Unreachable unreachable = Unreachable::no)
            : m_status(status), m_platformMessage(std::move(platformMessage)), m_unreachable(unreachable)
        {
        }
        // The item is in a locked collection, which the user didn't unlock when asked.
        static KeychainError locked()
        {
            KeychainError error(0);
            error.m_locked = true;
            return error;
        }
        std::int32_t status() const { return m_status; }
        bool isLocked() const { return m_locked; }
        std::string description() const override;

    private:
        std::int32_t m_status;
        std::optional<std::string> m_platformMessage;
        Unreachable m_unreachable;
        bool m_locked = false;
    };

    // The application's service: its bundle identifier followed by ".secrets".
    static constexpr std::string_view applicationService = "com.kelvor.kelvortrevix.secrets";

    KeychainSecretStore(std::string service, std::string account)
        : service(std::move(service)), account(std::move(account))
    {
    }

    // The whole map; empty when the item does not exist (no item is created). Never prompts.
    // Throws KeychainError, or the JSON reader's error when the item holds something else.
    SecretValues load() const override;
    // As load, first asking the user to unlock the item's collection when it is locked.
    SecretValues loadUnlocking() const override;
    // Updates the item's secret, creating the item when needed; an empty map creates nothing.
    // An existing item is never deleted. Never prompts. Throws KeychainError.
    void save(const SecretValues&) override;

    std::string service;
    std::string account;

private:
    SecretValues read(bool unlock) const;
};

} // namespace TrevixKit
