/*
 * Supplies defaults for operations a transport may leave alone: deliver sends and returns no
 * detail lines, the subscription and stream-end calls finish without effect, and queue throws,
 * matching the default queuesSends.
 */
#include <TrevixKit/connections/ConnectionTransport.h>

#include <stdexcept>

namespace TrevixKit {

KelvorPlatform::Task<std::vector<std::string>> ConnectionTransport::deliver(ConnectionPayload payload)
{
    co_await send(std::move(payload));
    co_return std::vector<std::string> {};
}

void ConnectionTransport::queue(ConnectionPayload, std::uint64_t)
{
    throw std::logic_error("this transport has no write queue");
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
