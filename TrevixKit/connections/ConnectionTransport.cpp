#include <TrevixKit/connections/ConnectionTransport.h>

namespace TrevixKit {

KelvorPlatform::Task<std::vector<std::string>> ConnectionTransport::deliver(ConnectionPayload payload)
{
    co_await send(std::move(payload));
    co_return std::vector<std::string> {};
}

KelvorPlatform::Task<void> ConnectionTransport::updateSubscriptions(std::vector<MQTTSubscription>)
{
    co_return;
}

KelvorPlatform::Task<void> ConnectionTransport::endStream()
{
    co_return;
}

} // namespace TrevixKit
