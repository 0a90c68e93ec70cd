#pragma once
// libsecret is loaded when the keyring is first asked (SecretLoader.cpp): the libsecret_*
// functions the store and the gRPC identities call are forwarders of its own. What it needs of
// GObject besides comes through here, so that nothing binds GObject or GIO at start either.
#include <libsecret/secret.h>

namespace TrevixKit {

// g_object_unref of the loaded GObject; for lists of items a search hands out.
void secretObjectUnref(gpointer object);

// GIO's and D-Bus's error domains, by name: G_IO_ERROR and G_DBUS_ERROR would bind GIO.
inline GQuark gioErrorDomain()
{
    return g_quark_from_static_string("g-io-error-quark");
}
inline GQuark dbusErrorDomain()
{
    return g_quark_from_static_string("g-dbus-error-quark");
}
// Our own "no keyring answers" errors, whose message is an English text of ours.
inline GQuark unreachableErrorDomain()
{
    return g_quark_from_static_string("kelvortrevix-keyring-unreachable-quark");
}

// An item of a list a search handed out (SECRET_ITEM without GObject's type check).
inline SecretItem* secretItem(gpointer data)
{
    return static_cast<SecretItem*>(data);
}

} // namespace TrevixKit
