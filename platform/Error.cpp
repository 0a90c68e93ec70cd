#include <platform/Error.h>

namespace KelvorPlatform {

const char* Error::what() const noexcept
{
    try {
        m_whatCache = description();
        return m_whatCache.c_str();
    } catch (...) {
        return "KelvorPlatform::Error";
    }
}

} // namespace KelvorPlatform
