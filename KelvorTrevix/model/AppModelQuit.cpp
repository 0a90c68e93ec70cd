// The model's side of quitting and terminating: live connections end before anything else,
// and a quit waits for the transports of the ended connections to close.
#include <KelvorTrevix/model/AppModel.h>

#include <TrevixKit/connections/ConnectionTransport.h>

#include <memory>

namespace KelvorTrevix {

namespace {

// Closes every transport at once; ends when the last close has ended, whatever its outcome.
KelvorPlatform::Task<void> closeTogether(std::vector<std::shared_ptr<TrevixKit::ConnectionTransport>> transports)
{
    KelvorPlatform::Executor& executor = co_await KelvorPlatform::currentExecutor();
    co_await KelvorPlatform::fromCallback<void>([&](KelvorPlatform::Resolver<void> done) {
        if (transports.empty()) {
            done();
            return;
        }
        auto left = std::make_shared<std::size_t>(transports.size());
        for (const auto& transport : transports) {
            // The completion keeps the transport until its close has ended.
            KelvorPlatform::spawn(executor, transport->close(), [left, done, transport](KelvorPlatform::Outcome<void>) {
                if (--*left == 0)
                    done();
            });
        }
    });
}

} // namespace

std::optional<KelvorPlatform::Task<void>> AppModel::endConnectionsForQuit()
{
    if (!hasActiveConnections())
        return std::nullopt;
    return closeTogether(prepareConnectionsForQuit());
}

void AppModel::terminate()
{
    stopAILink();
    endAllConnections();
    saveWorkspace(true);
}

} // namespace KelvorTrevix
