/*
 * Runs the link server while both flags given to update are true, and turns a failed start into
 * text for the user. The answerer sits behind a shared pointer with its own mutex, so setAnswerer
 * can replace it under a running server and the next call uses the new one. A null m_server means
 * not listening.
 */
#include <KelvorTrevix/model/ai/AILinkServer.h>

#include <mcp-link/TrevixMCP.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

namespace {

// The sentence ends with its own full stop; a description that ends with one ("“…” is not a
// folder.") gives it up rather than doubling it.
std::string cantListen(std::string description)
{
    // Removes a single closing stop; text ending in ".." or "..." keeps its dots.
    if (description.ends_with('.') && !description.ends_with(".."))
        description.pop_back();
    return KelvorPlatform::tr("KelvorTrevix can\u2019t listen for the AI apps: %1.", {description});
}

} // namespace

AILinkServer::AILinkServer(boost::asio::io_context& context, std::string socketPath)
    : m_context(context)
    , m_socketPath(std::move(socketPath))
{
}

AILinkServer::~AILinkServer()
{
    stop();
}

void AILinkServer::setAnswerer(Answerer answerer)
{
    std::lock_guard lock(*m_answererLock);
    *m_answerer = std::move(answerer);
}

std::optional<std::string> AILinkServer::update(bool aiAccess, bool termsAccepted)
{
    if (!(aiAccess && termsAccepted)) {
        stop();
        return std::nullopt;
    }
    if (m_server)
        return std::nullopt;
    try {
        // The callback holds the answerer and its lock by shared pointer, not through this, so a
        // late call still finds both after this object is gone.
        m_server = MCPLinkServer::create(m_context, m_socketPath,
                                         [answerer = m_answerer, lock = m_answererLock](MCPLink::Call call, KelvorPlatform::CancelToken cancel,
                                                                                        MCPLinkServer::Reply reply) {
                                             Answerer current;
                                             {
                                                 // The lock covers the copy alone. The answerer runs
                                                 // after it is released, so it may call setAnswerer
                                                 // without deadlocking on this mutex.
                                                 std::lock_guard guard(*lock);
                                                 current = *answerer;
                                             }
                                             if (current)
                                                 current(std::move(call), std::move(cancel), std::move(reply));
                                             else
                                                 reply(MCPLink::Answer {"KelvorTrevix is quitting.", true});
                                         },
                                         [](const MCPLink::Call& call) { return TrevixMCP::answeredAtOnce(call.tool); });
    } catch (const MCPLink::LinkError& error) {
        // A throwing create leaves m_server null, so the next wanted update tries again.
        if (error.kind() == MCPLink::LinkError::Kind::inUse)
            return KelvorPlatform::tr("Another copy of KelvorTrevix already answers the AI apps. Quit it, then turn this off and on again.");
        return cantListen(error.description());
    } catch (const KelvorPlatform::Error& error) {
        return cantListen(error.description());
    }
    return std::nullopt;
}

void AILinkServer::stop()
{
    if (m_server) {
        // Other owners may share the server, so resetting the pointer alone need not end it.
        m_server->stop();
        m_server.reset();
    }
}

} // namespace KelvorTrevix
