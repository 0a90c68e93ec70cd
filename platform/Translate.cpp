/*
 * Passes texts through one process-wide translator guarded by a mutex, and returns a copy of the
 * English while none is set. The overload with arguments translates first and fills in the
 * placeholders once the lock is released.
 */
#include <platform/Translate.h>

#include <mutex>

namespace KelvorPlatform {
namespace {
std::mutex& translatorMutex()
{
    static std::mutex mutex;
    return mutex;
}
Translator& currentTranslator()
{
    static Translator translator;
    return translator;
}
} // namespace

std::string tr(std::string_view english)
{
    // Held while the translator runs, so a translator must not call tr() or setTranslator()
    // itself: the mutex is not recursive.
    std::lock_guard lock(translatorMutex());
    if (auto& translator = currentTranslator())
        return translator(english);
    return std::string(english);
}

std::string tr(std::string_view english, std::initializer_list<std::string_view> arguments)
{
    const auto translated = tr(english);
    std::string out;
    out.reserve(translated.size());
    for (std::size_t index = 0; index < translated.size(); ++index) {
        const char c = translated[index];
        // With two arguments, "%2" gives index 1 and is replaced, while "%3" gives index 2 and
        // stays as written.
        if (c == '%' && index + 1 < translated.size() && translated[index + 1] >= '1' && translated[index + 1] <= '9') {
            const auto argument = static_cast<std::size_t>(translated[index + 1] - '1');
            if (argument < arguments.size()) {
                out += *(arguments.begin() + argument);
                ++index;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void setTranslator(Translator translator)
{
    std::lock_guard lock(translatorMutex());
    currentTranslator() = std::move(translator);
}

} // namespace KelvorPlatform
