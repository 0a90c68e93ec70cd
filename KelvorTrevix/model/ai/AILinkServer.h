#pragma once
// The application's AI link: the link server on the AI socket while AI access is on and the
// terms are accepted.
#include <KelvorTrevix/model/app/AppModelLinks.h>

#include <mcp-link/MCPLinkServer.h>

#include <boost/asio/io_context.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace KelvorTrevix {

class AILinkServer final : public AILink {
public:
    // The socket path is the application's (TrevixMCP::socketPath of its identifier) unless a
    // test gives another.
    AILinkServer(boost::asio::io_context& context, std::string socketPath);
    ~AILinkServer() override;

    void setAnswerer(Answerer) override;
    // Wanted and not listening: starts; listening: nothing changes; not wanted: stops. Gives
    // the problem text when it cannot listen.
    std::optional<std::string> update(bool aiAccess, bool termsAccepted) override;
    void stop() override;

    bool isListening() const { return m_server != nullptr; }
    const std::string& socketPath() const { return m_socketPath; }

private:
    boost::asio::io_context& m_context;
    std::string m_socketPath;
    std::shared_ptr<Answerer> m_answerer = std::make_shared<Answerer>();
    std::shared_ptr<std::mutex> m_answererLock = std::make_shared<std::mutex>();
    std::shared_ptr<MCPLinkServer> m_server;
};

} // namespace KelvorTrevix
