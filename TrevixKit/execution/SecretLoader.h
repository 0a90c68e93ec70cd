#pragma once
// libsecret is loaded when the keyring is first asked (SecretLoader.cpp): the libsecret_*
// functions the store and the gRPC identities call are forwarders of its own. What it needs of
// GObject besides comes through here, so that nothing binds GObject or GIO at start either.
#include <libsecret/secret.h>

namespace TrevixKit {

// g_object_unref of the loaded GObject; for lists of items a search hands out.
void secretObjectUnref(gpointer object);

// An item of a list a search handed out (SECRET_ITEM without GObject's type check).
inline SecretItem* secretItem(gpointer data)
{
    return static_cast<SecretItem*>(data);
}

} // namespace TrevixKit
