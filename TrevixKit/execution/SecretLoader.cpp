// libsecret, loaded when first called. It and the GIO stack it needs (GIO, GObject, libmount,
// libselinux...) took a few milliseconds of the window's every start, while the keyring is asked
// only when secret values or client certificates are read or written. These definitions stand in
// for libsecret's own: each one loads the library once and forwards to its function. When it
// can't be loaded, each fails as libsecret fails when no keyring answers (a null result and an
// error in GIO's domain), so callers say what they say then; the reason goes to the log once.
// Where no session bus can be found or started, the calls that ask the keyring fail so without
// loading it.
#include <TrevixKit/execution/SecretLoader.h>

#include <TrevixKit/execution/LoadedLibrary.h>
#include <platform/Log.h>
#include <platform/Translate.h>

#include <dlfcn.h>

#include <cstdarg>
#include <memory>
#include <string>

namespace {

struct SecretFunctions {
    decltype(&::secret_attributes_buildv) attributesBuildv = nullptr;
    decltype(&::secret_service_search_sync) serviceSearchSync = nullptr;
    decltype(&::secret_service_store_sync) serviceStoreSync = nullptr;
    decltype(&::secret_password_storev_sync) passwordStorevSync = nullptr;
    decltype(&::secret_item_get_secret) itemGetSecret = nullptr;
    decltype(&::secret_item_set_secret_sync) itemSetSecretSync = nullptr;
    decltype(&::secret_item_get_attributes) itemGetAttributes = nullptr;
    decltype(&::secret_item_get_label) itemGetLabel = nullptr;
    decltype(&::secret_item_get_locked) itemGetLocked = nullptr;
    decltype(&::secret_service_get_sync) serviceGetSync = nullptr;
    decltype(&::secret_collection_for_alias_sync) collectionForAliasSync = nullptr;
    decltype(&::secret_collection_get_locked) collectionGetLocked = nullptr;
    decltype(&::secret_service_unlock_sync) serviceUnlockSync = nullptr;
    decltype(&::secret_value_new) valueNew = nullptr;
    decltype(&::secret_value_get) valueGet = nullptr;
    decltype(&::secret_value_unref) valueUnref = nullptr;
    decltype(&::g_object_unref) objectUnref = nullptr;
};

std::string& secretLoadFailure()
{
    static std::string reason;
    return reason;
}

// Null when the library or one of its functions is missing. Loaded once, whichever thread asks
// first (a function-local static is initialized exactly once).
const SecretFunctions* loadSecret()
{
    static const SecretFunctions* const loaded = []() -> const SecretFunctions* {
        const auto failed = [](const std::string& reason) -> const SecretFunctions* {
            secretLoadFailure() = "libsecret could not be loaded: " + reason;
            KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error, secretLoadFailure());
            return nullptr;
        };
        // Kept for the program's life: GLib's types can't be unloaded.
        void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library) {
            const char* reason = dlerror();
            return failed(reason ? reason : "unknown reason");
        }
        static SecretFunctions functions;
        std::string missing;
        const bool complete = TrevixKit::resolveFunction(library, "secret_attributes_buildv", functions.attributesBuildv, missing)
            && TrevixKit::resolveFunction(library, "secret_service_search_sync", functions.serviceSearchSync, missing)
            && TrevixKit::resolveFunction(library, "secret_service_store_sync", functions.serviceStoreSync, missing)
            && TrevixKit::resolveFunction(library, "secret_password_storev_sync", functions.passwordStorevSync, missing)
            && TrevixKit::resolveFunction(library, "secret_item_get_secret", functions.itemGetSecret, missing)
            && TrevixKit::resolveFunction(library, "secret_item_set_secret_sync", functions.itemSetSecretSync, missing)
            && TrevixKit::resolveFunction(library, "secret_item_get_attributes", functions.itemGetAttributes, missing)
            && TrevixKit::resolveFunction(library, "secret_item_get_label", functions.itemGetLabel, missing)
            && TrevixKit::resolveFunction(library, "secret_item_get_locked", functions.itemGetLocked, missing)
            && TrevixKit::resolveFunction(library, "secret_service_get_sync", functions.serviceGetSync, missing)
            && TrevixKit::resolveFunction(library, "secret_collection_for_alias_sync", functions.collectionForAliasSync, missing)
            && TrevixKit::resolveFunction(library, "secret_collection_get_locked", functions.collectionGetLocked, missing)
            && TrevixKit::resolveFunction(library, "secret_service_unlock_sync", functions.serviceUnlockSync, missing)
            && TrevixKit::resolveFunction(library, "secret_value_new", functions.valueNew, missing)
            && TrevixKit::resolveFunction(library, "secret_value_get", functions.valueGet, missing)
            && TrevixKit::resolveFunction(library, "secret_value_unref", functions.valueUnref, missing)
            && TrevixKit::resolveFunction(library, "g_object_unref", functions.objectUnref, missing);
        if (!complete)
            return failed("it has no " + missing);
        return &functions;
    }();
    return loaded;
}

// The error libsecret gives when no keyring answers, saying why.
gboolean secretUnavailable(GError** error, const std::string& reason)
{
    g_set_error_literal(error, TrevixKit::unreachableErrorDomain(), 0, reason.c_str());
    return FALSE;
}

// A text GLib hands over, freed with g_free.
using GlibText = std::unique_ptr<gchar, decltype(&g_free)>;

// GIO finds the session bus in DBUS_SESSION_BUS_ADDRESS, else at "bus" in the runtime folder,
// else forks this whole process to run dbus-launch, which starts one. With neither there and no
// dbus-launch installed, that fork can only fail: the answer is known without loading libsecret
// and GIO, or forking a process of many threads while the window starts.
bool noSessionBusCanBeFound()
{
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const GlibText socket(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr), g_free);
    if (g_file_test(socket.get(), G_FILE_TEST_EXISTS))
        return false;
    // Found as GLib's spawn finds it.
    const GlibText launcher(g_find_program_in_path("dbus-launch"), g_free);
    return !launcher;
}

// libsecret for a call that asks the keyring, or null with `error` set as libsecret sets it when
// no keyring answers, if the keyring plainly can't be asked.
const SecretFunctions* keyring(GError** error)
{
    if (noSessionBusCanBeFound()) {
        secretUnavailable(error, KT_TR_NOOP("no D-Bus session bus is set, and dbus-launch, which would start one, isn't installed"));
        return nullptr;
    }
    const auto* secret = loadSecret();
    if (!secret)
        secretUnavailable(error, secretLoadFailure());
    return secret;
}

} // namespace

void TrevixKit::secretObjectUnref(gpointer object)
{
    if (const auto* secret = loadSecret())
        secret->objectUnref(object);
}

extern "C" {

GHashTable* secret_attributes_build(const SecretSchema* schema, ...)
{
    // The search or store these are for fails before it asks: nothing to load them for.
    const auto* secret = noSessionBusCanBeFound() ? nullptr : loadSecret();
    if (!secret)
        return g_hash_table_new(g_str_hash, g_str_equal);
    va_list arguments;
    va_start(arguments, schema);
    GHashTable* attributes = secret->attributesBuildv(schema, arguments);
    va_end(arguments);
    return attributes;
}

GList* secret_service_search_sync(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                                  SecretSearchFlags flags, GCancellable* cancellable, GError** error)
{
    const auto* secret = keyring(error);
    if (!secret)
        return nullptr;
    return secret->serviceSearchSync(service, schema, attributes, flags, cancellable, error);
}

gboolean secret_service_store_sync(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                                   const gchar* collection, const gchar* label, SecretValue* value,
                                   GCancellable* cancellable, GError** error)
{
    const auto* secret = keyring(error);
    if (!secret)
        return FALSE;
    return secret->serviceStoreSync(service, schema, attributes, collection, label, value, cancellable, error);
}

gboolean secret_password_store_sync(const SecretSchema* schema, const gchar* collection, const gchar* label,
                                    const gchar* password, GCancellable* cancellable, GError** error, ...)
{
    const auto* secret = keyring(error);
    if (!secret)
        return FALSE;
    va_list arguments;
    va_start(arguments, error);
    GHashTable* attributes = secret->attributesBuildv(schema, arguments);
    va_end(arguments);
    if (!attributes)
        return secretUnavailable(error, secretLoadFailure());
    const gboolean stored = secret->passwordStorevSync(schema, attributes, collection, label, password, cancellable, error);
    g_hash_table_unref(attributes);
    return stored;
}

SecretValue* secret_item_get_secret(SecretItem* self)
{
    const auto* secret = loadSecret();
    return secret ? secret->itemGetSecret(self) : nullptr;
}

gboolean secret_item_set_secret_sync(SecretItem* self, SecretValue* value, GCancellable* cancellable, GError** error)
{
    const auto* secret = keyring(error);
    if (!secret)
        return FALSE;
    return secret->itemSetSecretSync(self, value, cancellable, error);
}

GHashTable* secret_item_get_attributes(SecretItem* self)
{
    const auto* secret = loadSecret();
    return secret ? secret->itemGetAttributes(self) : nullptr;
}

gchar* secret_item_get_label(SecretItem* self)
{
    const auto* secret = loadSecret();
    return secret ? secret->itemGetLabel(self) : nullptr;
}

gboolean secret_item_get_locked(SecretItem* self)
{
    const auto* secret = loadSecret();
    return secret ? secret->itemGetLocked(self) : FALSE;
}

SecretService* secret_service_get_sync(SecretServiceFlags flags, GCancellable* cancellable, GError** error)
{
    const auto* secret = keyring(error);
    if (!secret)
        return nullptr;
    return secret->serviceGetSync(flags, cancellable, error);
}

SecretCollection* secret_collection_for_alias_sync(SecretService* service, const gchar* alias, SecretCollectionFlags flags,
                                                   GCancellable* cancellable, GError** error)
{
    const auto* secret = keyring(error);
    if (!secret)
        return nullptr;
    return secret->collectionForAliasSync(service, alias, flags, cancellable, error);
}

gboolean secret_collection_get_locked(SecretCollection* self)
{
    const auto* secret = loadSecret();
    return secret ? secret->collectionGetLocked(self) : FALSE;
}

gint secret_service_unlock_sync(SecretService* service, GList* objects, GCancellable* cancellable, GList** unlocked,
                                GError** error)
{
    const auto* secret = keyring(error);
    if (!secret)
        return 0;
    return secret->serviceUnlockSync(service, objects, cancellable, unlocked, error);
}

SecretValue* secret_value_new(const gchar* secret, gssize length, const gchar* contentType)
{
    const auto* functions = loadSecret();
    return functions ? functions->valueNew(secret, length, contentType) : nullptr;
}

const gchar* secret_value_get(SecretValue* value, gsize* length)
{
    const auto* secret = loadSecret();
    return secret ? secret->valueGet(value, length) : nullptr;
}

void secret_value_unref(gpointer value)
{
    if (const auto* secret = loadSecret())
        secret->valueUnref(value);
}

} // extern "C"
