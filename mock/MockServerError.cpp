/*
 * Builds each kind of mock error with just the detail that kind needs, and puts it into a
 * translated sentence only when description() is called.
 */
#include <mock/MockServerError.h>

#include <platform/Translate.h>

namespace TrevixMock {

using KelvorPlatform::tr;

MockServerError MockServerError::portInUse(std::int64_t port)
{
    MockServerError error(Kind::portInUse);
    error.m_port = port;
    return error;
}

MockServerError MockServerError::invalidPort(std::int64_t port)
{
    MockServerError error(Kind::invalidPort);
    error.m_port = port;
    return error;
}

MockServerError MockServerError::file(Davazure::OpenAPIError fileError)
{
    MockServerError error(Kind::file);
    error.m_file = std::move(fileError);
    return error;
}

MockServerError MockServerError::cannotListen(std::string reason)
{
    MockServerError error(Kind::cannotListen);
    error.m_reason = std::move(reason);
    return error;
}

std::string MockServerError::description() const
{
    switch (m_kind) {
    case Kind::portInUse:
        return tr("Port %1 is in use by another app.", {std::to_string(m_port)});
    case Kind::invalidPort:
        return tr("%1 isn\u2019t a port: use 1 to 65535.", {std::to_string(m_port)});
    case Kind::file:
        // Dereferenced without a test because file() is the factory for this kind and fills m_file
        // each time; another way of making the kind must fill it too.
        return m_file->description();
    case Kind::cannotListen:
        return tr("The mock can\u2019t listen: %1", {m_reason});
    }
    return {};
}

} // namespace TrevixMock
