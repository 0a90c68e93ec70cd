// libcurl, loaded when first called. libcurl and the twenty-odd libraries it needs (TLS, Kerberos,
// LDAP, SSH, HTTP/2, IDN...) took a noticeable share of the window's start while the first
// request may come much later or never. These definitions stand in for libcurl's own: each one
// loads the library once and forwards to its function of the same name. When libcurl can't be
// loaded, each reports the failure the way libcurl itself reports one (a null handle,
// CURLE_FAILED_INIT...), and the reason goes to the log once.
#define CURL_DISABLE_TYPECHECK   // the definitions below have the plain signatures
#include <curl/curl.h>

#include <TrevixKit/execution/LoadedLibrary.h>
#include <platform/Log.h>

#include <dlfcn.h>

#include <cstdarg>
#include <string>

namespace {

using VoidFunction = void (*)();

struct CurlFunctions {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_reset) easyReset = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_setopt) multiSetopt = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_socket_action) multiSocketAction = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_share_init) shareInit = nullptr;
    decltype(&::curl_share_cleanup) shareCleanup = nullptr;
    decltype(&::curl_share_setopt) shareSetopt = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_getdate) getdate = nullptr;
};

// Null when the library or one of its functions is missing. Loaded once, whichever thread asks
// first (a function-local static is initialized exactly once).
const CurlFunctions* loadCurl()
{
    static const CurlFunctions* const loaded = []() -> const CurlFunctions* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = dlerror();
            KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error,
                                std::string("libcurl could not be loaded: ") + (reason ? reason : "unknown reason"));
            return nullptr;
        }
        static CurlFunctions functions;
        std::string missing;
        const bool complete = TrevixKit::resolveFunction(library, "curl_global_init", functions.globalInit, missing)
            && TrevixKit::resolveFunction(library, "curl_easy_init", functions.easyInit, missing)
            && TrevixKit::resolveFunction(library, "curl_easy_cleanup", functions.easyCleanup, missing)
            && TrevixKit::resolveFunction(library, "curl_easy_reset", functions.easyReset, missing)
            && TrevixKit::resolveFunction(library, "curl_easy_perform", functions.easyPerform, missing)
            && TrevixKit::resolveFunction(library, "curl_easy_setopt", functions.easySetopt, missing)
            && TrevixKit::resolveFunction(library, "curl_easy_getinfo", functions.easyGetinfo, missing)
            && TrevixKit::resolveFunction(library, "curl_easy_strerror", functions.easyStrerror, missing)
            && TrevixKit::resolveFunction(library, "curl_multi_init", functions.multiInit, missing)
            && TrevixKit::resolveFunction(library, "curl_multi_cleanup", functions.multiCleanup, missing)
            && TrevixKit::resolveFunction(library, "curl_multi_setopt", functions.multiSetopt, missing)
            && TrevixKit::resolveFunction(library, "curl_multi_add_handle", functions.multiAddHandle, missing)
            && TrevixKit::resolveFunction(library, "curl_multi_remove_handle", functions.multiRemoveHandle, missing)
            && TrevixKit::resolveFunction(library, "curl_multi_socket_action", functions.multiSocketAction, missing)
            && TrevixKit::resolveFunction(library, "curl_multi_info_read", functions.multiInfoRead, missing)
            && TrevixKit::resolveFunction(library, "curl_share_init", functions.shareInit, missing)
            && TrevixKit::resolveFunction(library, "curl_share_cleanup", functions.shareCleanup, missing)
            && TrevixKit::resolveFunction(library, "curl_share_setopt", functions.shareSetopt, missing)
            && TrevixKit::resolveFunction(library, "curl_url", functions.url, missing)
            && TrevixKit::resolveFunction(library, "curl_url_cleanup", functions.urlCleanup, missing)
            && TrevixKit::resolveFunction(library, "curl_url_set", functions.urlSet, missing)
            && TrevixKit::resolveFunction(library, "curl_url_get", functions.urlGet, missing)
            && TrevixKit::resolveFunction(library, "curl_free", functions.free, missing)
            && TrevixKit::resolveFunction(library, "curl_slist_append", functions.slistAppend, missing)
            && TrevixKit::resolveFunction(library, "curl_slist_free_all", functions.slistFreeAll, missing)
            && TrevixKit::resolveFunction(library, "curl_getdate", functions.getdate, missing);
        if (!complete) {
            KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error,
                                "libcurl could not be loaded: it has no " + missing);
            return nullptr;
        }
        // libcurl's global state before any handle, as its first use would otherwise set it up
        // behind the caller's back (and not thread-safely in older versions).
        functions.globalInit(CURL_GLOBAL_DEFAULT);
        return &functions;
    }();
    return loaded;
}

// Options carry one argument whose type the option's number tells, in ranges of 10000 as libcurl
// numbers them; it is read here as libcurl would read it and passed on as that type.
template <typename Handle, typename Option, typename Code, typename Setopt>
Code forwardOption(Setopt setopt, Handle* handle, Option option, va_list arguments)
{
    const long number = option;
    if (number < CURLOPTTYPE_OBJECTPOINT)
        return setopt(handle, option, va_arg(arguments, long));
    if (number < CURLOPTTYPE_FUNCTIONPOINT)
        return setopt(handle, option, va_arg(arguments, void*));
    if (number < CURLOPTTYPE_OFF_T)
        return setopt(handle, option, va_arg(arguments, VoidFunction));
    if (number < CURLOPTTYPE_BLOB)
        return setopt(handle, option, va_arg(arguments, curl_off_t));
    return setopt(handle, option, va_arg(arguments, void*));
}

} // namespace

// The options' last named parameter is an enum, as in libcurl's own declarations; an enum of
// int's size goes through the ellipsis machinery unchanged on every ABI we build for.
#pragma clang diagnostic ignored "-Wvarargs"

extern "C" {

CURLcode curl_global_init(long flags)
{
    const auto* curl = loadCurl();
    return curl ? curl->globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init()
{
    const auto* curl = loadCurl();
    return curl ? curl->easyInit() : nullptr;
}

// A handle other than null was made by the loaded library, so cleanups of null never load it.
void curl_easy_cleanup(CURL* handle)
{
    if (handle)
        loadCurl()->easyCleanup(handle);
}

void curl_easy_reset(CURL* handle)
{
    if (handle)
        loadCurl()->easyReset(handle);
}

CURLcode curl_easy_perform(CURL* handle)
{
    const auto* curl = loadCurl();
    return curl ? curl->easyPerform(handle) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    const auto* curl = loadCurl();
    if (!curl)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    const auto code = forwardOption<CURL, CURLoption, CURLcode>(curl->easySetopt, handle, option, arguments);
    va_end(arguments);
    return code;
}

// Every piece of information is written through a pointer, whatever its type.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    const auto* curl = loadCurl();
    if (!curl)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    void* destination = va_arg(arguments, void*);
    va_end(arguments);
    return curl->easyGetinfo(handle, info, destination);
}

const char* curl_easy_strerror(CURLcode code)
{
    const auto* curl = loadCurl();
    return curl ? curl->easyStrerror(code) : "libcurl could not be loaded";
}

CURLM* curl_multi_init()
{
    const auto* curl = loadCurl();
    return curl ? curl->multiInit() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* handle)
{
    return handle ? loadCurl()->multiCleanup(handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_setopt(CURLM* handle, CURLMoption option, ...)
{
    const auto* curl = loadCurl();
    if (!curl)
        return CURLM_BAD_HANDLE;
    va_list arguments;
    va_start(arguments, option);
    const auto code = forwardOption<CURLM, CURLMoption, CURLMcode>(curl->multiSetopt, handle, option, arguments);
    va_end(arguments);
    return code;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy)
{
    const auto* curl = loadCurl();
    return curl ? curl->multiAddHandle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy)
{
    const auto* curl = loadCurl();
    return curl ? curl->multiRemoveHandle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_socket_action(CURLM* multi, curl_socket_t socket, int eventMask, int* runningHandles)
{
    const auto* curl = loadCurl();
    return curl ? curl->multiSocketAction(multi, socket, eventMask, runningHandles) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* messagesLeft)
{
    const auto* curl = loadCurl();
    return curl ? curl->multiInfoRead(multi, messagesLeft) : nullptr;
}

CURLSH* curl_share_init()
{
    const auto* curl = loadCurl();
    return curl ? curl->shareInit() : nullptr;
}

CURLSHcode curl_share_cleanup(CURLSH* handle)
{
    return handle ? loadCurl()->shareCleanup(handle) : CURLSHE_INVALID;
}

// The share options' arguments: what to share is read as an int (an enum passed through the
// ellipsis), the lock functions as function pointers, the user data as a pointer.
CURLSHcode curl_share_setopt(CURLSH* handle, CURLSHoption option, ...)
{
    const auto* curl = loadCurl();
    if (!curl)
        return CURLSHE_INVALID;
    va_list arguments;
    va_start(arguments, option);
    CURLSHcode code = CURLSHE_BAD_OPTION;
    switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE:
        code = curl->shareSetopt(handle, option, va_arg(arguments, int));
        break;
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC:
        code = curl->shareSetopt(handle, option, va_arg(arguments, VoidFunction));
        break;
    case CURLSHOPT_USERDATA:
        code = curl->shareSetopt(handle, option, va_arg(arguments, void*));
        break;
    default:
        code = curl->shareSetopt(handle, option);
        break;
    }
    va_end(arguments);
    return code;
}

CURLU* curl_url()
{
    const auto* curl = loadCurl();
    return curl ? curl->url() : nullptr;
}

void curl_url_cleanup(CURLU* handle)
{
    if (handle)
        loadCurl()->urlCleanup(handle);
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags)
{
    const auto* curl = loadCurl();
    return curl ? curl->urlSet(handle, what, part, flags) : CURLUE_BAD_HANDLE;
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags)
{
    const auto* curl = loadCurl();
    if (!curl) {
        if (part)
            *part = nullptr;
        return CURLUE_BAD_HANDLE;
    }
    return curl->urlGet(handle, what, part, flags);
}

void curl_free(void* pointer)
{
    if (pointer)
        loadCurl()->free(pointer);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    const auto* curl = loadCurl();
    return curl ? curl->slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (list)
        loadCurl()->slistFreeAll(list);
}

time_t curl_getdate(const char* text, const time_t* unused)
{
    const auto* curl = loadCurl();
    return curl ? curl->getdate(text, unused) : -1;
}

} // extern "C"
