#include <TrevixKit/execution/KeychainSecretStore.h>
#include <TrevixKit/execution/SecretLoader.h>
#include <TrevixKit/execution/SecretValuesCoding.h>
#include <platform/Translate.h>

#include <memory>

namespace TrevixKit {
namespace {

// The item's kind, shown by keyring tools in place of a description attribute of its own.
constexpr const char* itemDescription = "Secret variable values";

const SecretSchema* schema()
{
    static const SecretSchema secretValues = {
        "com.kelvor.kelvortrevix.SecretValues",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"description", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &secretValues;
}

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GListUnref {
    void operator()(GList* list) const { g_list_free_full(list, secretObjectUnref); }
};
struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { secretObjectUnref(object); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// A session without a reachable Secret Service fails inside GIO or D-Bus; say so plainly
// rather than repeat the transport's wording alone.
bool meansNoKeyring(const GError* error)
{
    if (error->domain == unreachableErrorDomain())
        return true;
    if (error->domain == gioErrorDomain())
        return true;
    // No session bus to ask, and none can be started (dbus-launch is missing).
    if (error->domain == G_SPAWN_ERROR)
        return true;
    if (error->domain == dbusErrorDomain()) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
            return true;
        default:
            break;
        }
    }
    return false;
}

[[noreturn]] void fail(GError* rawError)
{
    std::unique_ptr<GError, GErrorFree> error(rawError);
    using Unreachable = KeychainSecretStore::KeychainError::Unreachable;
    const std::string message = error->message ? error->message : "";
    const Unreachable unreachable = !meansNoKeyring(error.get()) ? Unreachable::no
        : error->domain == unreachableErrorDomain()             ? Unreachable::ownWords
                                                                : Unreachable::platformWords;
    throw KeychainSecretStore::KeychainError(error->code, message.empty() ? std::nullopt : std::optional(message),
                                             unreachable);
}

std::unique_ptr<GList, GListUnref> findItems(const std::string& service, const std::string& account,
                                             SecretSearchFlags flags)
{
    std::unique_ptr<GHashTable, HashTableUnref> attributes(
        secret_attributes_build(schema(), "service", service.c_str(), "account", account.c_str(), nullptr));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, schema(), attributes.get(), flags, nullptr, &error);
    if (error)
        fail(error);
    return std::unique_ptr<GList, GListUnref>(items);
}

// The collection new items go to; none when the keyring has no default one.
std::unique_ptr<SecretCollection, ObjectUnref> defaultCollection()
{
    GError* error = nullptr;
    std::unique_ptr<SecretService, ObjectUnref> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
    if (error)
        fail(error);
    SecretCollection* collection =
        secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (error)
        fail(error);
    return std::unique_ptr<SecretCollection, ObjectUnref>(collection);
}

bool defaultCollectionLocked()
{
    const auto collection = defaultCollection();
    return collection && secret_collection_get_locked(collection.get());
}

// Asks the keyring to unlock the default collection, which shows the system's prompt and waits
// for its answer; a dismissed prompt leaves it locked, without an error.
void unlockDefaultCollection()
{
    const auto collection = defaultCollection();
    if (!collection || !secret_collection_get_locked(collection.get()))
        return;
    GError* error = nullptr;
    std::unique_ptr<SecretService, ObjectUnref> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
    if (error)
        fail(error);
    GList objects {collection.get(), nullptr, nullptr};
    secret_service_unlock_sync(service.get(), &objects, nullptr, nullptr, &error);
    if (error)
        fail(error);
}

} // namespace

std::string KeychainSecretStore::KeychainError::description() const
{
    if (m_locked)
        return KelvorPlatform::tr("The keyring refused the secret values: ") + KelvorPlatform::tr("your keyring is locked. Unlock it, then try again.");
    std::string reason = m_platformMessage ? *m_platformMessage : "error " + std::to_string(m_status);
    if (m_unreachable == Unreachable::ownWords)
        reason = KelvorPlatform::tr(reason);
    if (m_unreachable != Unreachable::no)
        reason = KelvorPlatform::tr("no keyring answers in this session. Start a Secret Service keyring "
                                    "(such as GNOME Keyring or KWallet), unlock it and try again. ")
            + "(" + reason + ")";
    return KelvorPlatform::tr("The keyring refused the secret values: ") + reason;
}

SecretValues KeychainSecretStore::load() const
{
    return read(false);
}

SecretValues KeychainSecretStore::loadUnlocking() const
{
    return read(true);
}

SecretValues KeychainSecretStore::read(bool unlock) const
{
    // The first matching item is the one both load and save use.
    const auto flags = SecretSearchFlags(SECRET_SEARCH_LOAD_SECRETS | (unlock ? SECRET_SEARCH_UNLOCK : SECRET_SEARCH_NONE));
    auto items = findItems(service, account, flags);
    if (!items) {
        // Nothing found in a locked collection may be only what its lock hides.
        if (unlock && defaultCollectionLocked()) {
            unlockDefaultCollection();
            items = findItems(service, account, SECRET_SEARCH_LOAD_SECRETS);
        }
        if (!items) {
            if (defaultCollectionLocked())
                throw KeychainError::locked();
            return {};
        }
    }
    // A locked item comes back without its secret when the unlock prompt was dismissed.
    if (secret_item_get_locked(secretItem(items->data)))
        throw KeychainError::locked();
    std::unique_ptr<SecretValue, SecretValueUnref> value(secret_item_get_secret(secretItem(items->data)));
    if (!value)
        throw KeychainError(0);
    gsize length = 0;
    const gchar* data = secret_value_get(value.get(), &length);
    if (!data)
        throw KeychainError(0);
    return decodeSecretValues(std::string_view(data, length));
}

void KeychainSecretStore::save(const SecretValues& secrets)
{
    // Writing the JSON first: a writer failure leaves the item untouched.
    const std::string json = encodeSecretValues(secrets);
    auto items = findItems(service, account, SECRET_SEARCH_NONE);
    GError* error = nullptr;
    if (items) {
        if (secret_item_get_locked(secretItem(items->data)))
            throw KeychainError::locked();
        std::unique_ptr<SecretValue, SecretValueUnref> value(secret_value_new(json.data(), gssize(json.size()), "text/plain"));
        secret_item_set_secret_sync(secretItem(items->data), value.get(), nullptr, &error);
        if (error)
            fail(error);
        return;
    }
    if (secrets.empty())
        return;
    // A store into a locked collection would ask to unlock it; an item it hides would be doubled.
    if (defaultCollectionLocked())
        throw KeychainError::locked();
    const std::string label = service + " (" + account + ")";
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), json.c_str(), nullptr, &error,
                               "service", service.c_str(), "account", account.c_str(), "description", itemDescription,
                               nullptr);
    if (error)
        fail(error);
}

} // namespace TrevixKit
