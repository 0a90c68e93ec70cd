#pragma once
#include <TrevixKit/connections/ConnectionTransport.h>

#include <vector>

namespace KtTest {

// A transport the test plays the server of, through its sink; it records the subscriptions
// the session hands it.
class ScriptedTransport final : public TrevixKit::ConnectionTransport {
public:
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override { sink = std::move(events); }
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    KelvorPlatform::Task<void> updateSubscriptions(std::vector<TrevixKit::MQTTSubscription> subscriptions) override
    {
        updates.push_back(std::move(subscriptions));
        co_return;
    }
    KelvorPlatform::Task<void> close() override { co_return; }

    TrevixKit::TransportEventSink sink;
    std::vector<std::vector<TrevixKit::MQTTSubscription>> updates;
};

} // namespace KtTest
