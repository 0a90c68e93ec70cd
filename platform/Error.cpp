/*
 * Turns errors into text, for what() and for captured exceptions.
 */
#include <platform/Error.h>
#include <platform/ErrorText.h>

namespace KelvorPlatform {

const char* Error::what() const noexcept
{
    try {
        // Kept in the object so the returned pointer outlives this call; the next what() replaces
        // it.
        m_whatCache = description();
        return m_whatCache.c_str();
    } catch (...) {
        return "KelvorPlatform::Error";
    }
}

std::string describe(const std::exception_ptr& error, std::string unknown)
{
    try {
        // The pointer must not be null.
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        return failure.description();
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return unknown;
    }
}

} // namespace KelvorPlatform
