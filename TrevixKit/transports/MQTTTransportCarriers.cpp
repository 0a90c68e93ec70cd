// The application's MQTT transport: its own strand on the io runtime, and the real carriers.
#include <TrevixKit/transports/MQTTTransport.h>

#include <TrevixKit/transports/StreamTransport.h>
#include <TrevixKit/transports/WebSocketTransport.h>
#include <platform/IoRuntime.h>
#include <platform/StrandExecutor.h>

#include <boost/asio/strand.hpp>

namespace TrevixKit {

MQTTTransport::MQTTTransport(KelvorPlatform::IoRuntime& runtime, HTTPClient& client)
    : m_ownedExecutor(std::make_unique<KelvorPlatform::StrandExecutor>(boost::asio::make_strand(runtime.context())))
    , m_executor(*m_ownedExecutor)
    , m_carrierFactory([&runtime, &client](CarrierKind kind) -> std::shared_ptr<ConnectionTransport> {
        if (kind == CarrierKind::webSocket)
            return std::make_shared<WebSocketTransport>(runtime, client);
        return std::make_shared<StreamTransport>(runtime);
    })
    , m_lastSent(m_executor.now())
{
}

} // namespace TrevixKit
