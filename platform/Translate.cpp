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
    std::lock_guard lock(translatorMutex());
    if (auto& translator = currentTranslator())
        return translator(english);
    return std::string(english);
}

void setTranslator(Translator translator)
{
    std::lock_guard lock(translatorMutex());
    currentTranslator() = std::move(translator);
}

} // namespace KelvorPlatform
