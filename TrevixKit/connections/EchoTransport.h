#pragma once
#include <TrevixKit/connections/ConnectionTransport.h>
#include <platform/Executor.h>

#include <memory>
#include <optional>
#include <vector>

namespace TrevixKit {

// A transport that needs no server: it reports the connection open after its delay and
// sends every message back after half of it, as a test server would (a Socket.IO emit that
// asks for an acknowledgement gets one repeating its arguments; an MQTT publish comes back
// only on a switched-on topic). Confined to the executor it was made with; its delays run on
// that executor's clock.
class EchoTransport final : public ConnectionTransport {
public:
    EchoTransport(KelvorPlatform::Executor& executor, KelvorPlatform::Duration delay);

    void open(ResolvedConnection connection, TransportEventSink events) override;
    KelvorPlatform::Task<void> send(ConnectionPayload payload) override;
    KelvorPlatform::Task<std::vector<std::string>> deliver(ConnectionPayload payload) override;
    KelvorPlatform::Task<void> updateSubscriptions(std::vector<MQTTSubscription> subscriptions) override;
    KelvorPlatform::Task<void> close() override;

    // The server's side; each does nothing when the transport is not open.
    void closeByServer(int code, std::string reason);
    void loseConnection();

    bool isOpen() const { return m_stream != nullptr; }

private:
    // One opened stream; delayed work holds it and yields nothing once it is finished.
    struct Stream {
        TransportEventSink sink;
        bool finished = false;
        void yield(TransportEvent event) const
        {
            if (!finished)
                sink(std::move(event));
        }
    };

    void finishStream();
    void echo(ConnectionPayload payload);

    KelvorPlatform::Executor& m_executor;
    KelvorPlatform::Duration m_delay;
    std::shared_ptr<Stream> m_stream;
    std::optional<std::vector<MQTTSubscription>> m_subscriptions;
};

} // namespace TrevixKit
