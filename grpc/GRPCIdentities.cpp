#include <grpc/GRPCIdentities.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/execution/SecretLoader.h>
#include <platform/Text.h>
#include <platform/Translate.h>
#include <platform/UUID.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

namespace TrevixGRPC {
namespace {

using KelvorPlatform::tr;

const SecretSchema* schema()
{
    static const SecretSchema identities = {
        "com.kelvor.kelvortrevix.GRPCClientIdentity",
        SECRET_SCHEMA_NONE,
        {
            {"reference", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &identities;
}

// The PEM key block starts here; everything before it is the certificate chain.
constexpr std::string_view keyMarker = "-----BEGIN PRIVATE KEY-----";

struct GErrorFree { void operator()(GError* error) const { g_error_free(error); } };
struct GListUnref { void operator()(GList* list) const { g_list_free_full(list, TrevixKit::secretObjectUnref); } };
struct HashTableUnref { void operator()(GHashTable* table) const { g_hash_table_unref(table); } };
struct SecretValueUnref { void operator()(SecretValue* value) const { secret_value_unref(value); } };
struct GFree { void operator()(gchar* text) const { g_free(text); } };
struct BIOFree { void operator()(BIO* bio) const { BIO_free(bio); } };
struct X509Free { void operator()(X509* x) const { X509_free(x); } };
struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct PKCS12Free { void operator()(PKCS12* p) const { PKCS12_free(p); } };
struct ChainFree { void operator()(STACK_OF(X509)* chain) const { sk_X509_pop_free(chain, X509_free); } };

using X509Pointer = std::unique_ptr<X509, X509Free>;
using KeyPointer = std::unique_ptr<EVP_PKEY, KeyFree>;

// Unlocking shows the system's prompt and waits for its answer: only where the user asked for
// the key (a connection), never for a list the window shows. A locked keyring still lists its
// items.
std::unique_ptr<GList, GListUnref> search(GHashTable* attributes, SecretSearchFlags flags, GError** error)
{
    return std::unique_ptr<GList, GListUnref>(secret_service_search_sync(nullptr, schema(), attributes, flags, nullptr, error));
}

std::string pem(X509* certificate)
{
    std::unique_ptr<BIO, BIOFree> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string pem(EVP_PKEY* key)
{
    std::unique_ptr<BIO, BIOFree> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);   // PKCS #8, unencrypted
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string commonName(X509* certificate)
{
    X509_NAME* subject = X509_get_subject_name(certificate);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return {};
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return {};
    std::string name(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return name;
}

// Leaf first: the certificate that matches the key leads, the others follow in file order.
struct Parsed {
    X509Pointer leaf;
    std::vector<X509Pointer> others;
    KeyPointer key;
};

std::optional<Parsed> parsePEM(std::string_view contents)
{
    std::unique_ptr<BIO, BIOFree> bio(BIO_new_mem_buf(contents.data(), static_cast<int>(contents.size())));
    std::vector<X509Pointer> certificates;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        certificates.emplace_back(certificate);
    ERR_clear_error();
    bio.reset(BIO_new_mem_buf(contents.data(), static_cast<int>(contents.size())));
    // An empty password callback: an encrypted key fails instead of prompting on a terminal.
    KeyPointer key(PEM_read_bio_PrivateKey(bio.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr));
    ERR_clear_error();
    if (certificates.empty() && !key)
        return std::nullopt;
    Parsed parsed;
    parsed.key = std::move(key);
    for (auto& certificate : certificates) {
        if (!parsed.leaf && parsed.key && X509_check_private_key(certificate.get(), parsed.key.get()) == 1)
            parsed.leaf = std::move(certificate);
        else
            parsed.others.push_back(std::move(certificate));
    }
    ERR_clear_error();
    return parsed;
}

std::optional<Parsed> parsePKCS12(std::string_view contents, std::string_view password)
{
    const auto* data = reinterpret_cast<const unsigned char*>(contents.data());
    std::unique_ptr<PKCS12, PKCS12Free> bundle(d2i_PKCS12(nullptr, &data, static_cast<long>(contents.size())));
    if (!bundle) {
        ERR_clear_error();
        return std::nullopt;
    }
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    const std::string secret(password);
    if (PKCS12_parse(bundle.get(), secret.c_str(), &key, &certificate, &chain) != 1) {
        ERR_clear_error();
        throw GRPCIdentities::ImportError(tr("The password doesn’t open this PKCS #12 file."));
    }
    std::unique_ptr<STACK_OF(X509), ChainFree> others(chain);
    Parsed parsed;
    parsed.key.reset(key);
    parsed.leaf.reset(certificate);
    for (int index = 0; others && index < sk_X509_num(others.get()); ++index) {
        X509* next = sk_X509_value(others.get(), index);
        X509_up_ref(next);
        parsed.others.emplace_back(next);
    }
    return parsed;
}

} // namespace

std::vector<GRPCIdentities::Identity> GRPCIdentities::list()
{
    std::unique_ptr<GHashTable, HashTableUnref> attributes(g_hash_table_new(g_str_hash, g_str_equal));
    GError* rawError = nullptr;
    auto items = search(attributes.get(), SECRET_SEARCH_ALL, &rawError);
    if (rawError) {
        g_error_free(rawError);
        return {};
    }
    std::vector<Identity> identities;
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = TrevixKit::secretItem(node->data);
        std::unique_ptr<GHashTable, HashTableUnref> itemAttributes(secret_item_get_attributes(item));
        const auto* reference = itemAttributes
            ? static_cast<const gchar*>(g_hash_table_lookup(itemAttributes.get(), "reference")) : nullptr;
        if (!reference || !*reference)
            continue;
        std::unique_ptr<gchar, GFree> label(secret_item_get_label(item));
        std::string name = label && *label ? label.get() : tr("Certificate");
        identities.push_back({reference, std::move(name)});
    }
    std::sort(identities.begin(), identities.end(), [](const Identity& a, const Identity& b) {
        if (KelvorPlatform::fileBrowserLess(a.name, b.name))
            return true;
        return !KelvorPlatform::fileBrowserLess(b.name, a.name) && a.reference < b.reference;
    });
    return identities;
}

GRPCIdentities::Credentials GRPCIdentities::credentials(std::string_view reference)
{
    const auto gone = [] {
        return TrevixKit::ConnectionError::invalidMessage(
            tr("The client certificate isn’t in the keyring anymore. Choose another in Settings."));
    };
    const std::string key(reference);
    std::unique_ptr<GHashTable, HashTableUnref> attributes(secret_attributes_build(schema(), "reference", key.c_str(), nullptr));
    GError* rawError = nullptr;
    auto items = search(attributes.get(), SecretSearchFlags(SECRET_SEARCH_LOAD_SECRETS | SECRET_SEARCH_UNLOCK), &rawError);
    if (rawError) {
        g_error_free(rawError);
        throw gone();
    }
    if (!items)
        throw gone();
    // Still locked: the prompt was dismissed. The certificate is there, the keyring shut.
    if (secret_item_get_locked(TrevixKit::secretItem(items->data)))
        throw TrevixKit::ConnectionError::invalidMessage(tr("The keyring refused the client certificate: ")
                                                         + tr("your keyring is locked. Unlock it, then try again."));
    std::unique_ptr<SecretValue, SecretValueUnref> value(secret_item_get_secret(TrevixKit::secretItem(items->data)));
    gsize length = 0;
    const gchar* data = value ? secret_value_get(value.get(), &length) : nullptr;
    if (!data)
        throw gone();
    const std::string_view text(data, length);
    const std::size_t split = text.find(keyMarker);
    if (split == std::string_view::npos)
        throw gone();
    return {std::string(text.substr(0, split)), std::string(text.substr(split))};
}

GRPCIdentities::Identity GRPCIdentities::importIdentity(std::string_view contents, std::string_view password,
                                                        std::optional<std::string> label)
{
    std::optional<Parsed> parsed = parsePEM(contents);
    if (!parsed || (!parsed->leaf && parsed->others.empty()))
        parsed = parsePKCS12(contents, password);
    if (!parsed || (!parsed->leaf && parsed->others.empty()))
        throw ImportError(tr("This file holds no certificate. Choose a PEM or PKCS #12 file."));
    if (!parsed->key)
        throw ImportError(tr("This file holds no private key (or only an encrypted one). Choose a file with the "
                             "certificate and its key."));
    if (!parsed->leaf)
        throw ImportError(tr("The private key in this file belongs to none of its certificates."));

    std::string secret = pem(parsed->leaf.get());
    for (const auto& other : parsed->others)
        secret += pem(other.get());
    secret += pem(parsed->key.get());

    Identity identity;
    identity.reference = KelvorPlatform::UUID::random().string();
    identity.name = label && !label->empty() ? *label : commonName(parsed->leaf.get());
    if (identity.name.empty())
        identity.name = tr("Certificate");

    std::unique_ptr<SecretValue, SecretValueUnref> value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/x-pem-file"));
    std::unique_ptr<GHashTable, HashTableUnref> attributes(
        secret_attributes_build(schema(), "reference", identity.reference.c_str(), nullptr));
    GError* rawError = nullptr;
    secret_service_store_sync(nullptr, schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, identity.name.c_str(),
                              value.get(), nullptr, &rawError);
    OPENSSL_cleanse(secret.data(), secret.size());
    if (rawError) {
        std::unique_ptr<GError, GErrorFree> error(rawError);
        throw ImportError(tr("The keyring refused the client certificate: ") + (error->message ? error->message : ""));
    }
    return identity;
}

} // namespace TrevixGRPC
