// The model's side of quitting and terminating: live connections end before anything else,
// and a quit waits for the transports of the ended connections to close.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitModel.h>

#include <TrevixKit/connections/ConnectionTransport.h>

#include <memory>

namespace KelvorTrevix {

namespace {

// Closes every transport at once; ends when the last close has ended, whatever its outcome.
// `left` counts the closes still going.
KelvorPlatform::Task<void> closeTogether(std::vector<std::shared_ptr<TrevixKit::ConnectionTransport>> transports,
                                         std::shared_ptr<std::size_t> left)
{
    KelvorPlatform::Executor& executor = co_await KelvorPlatform::currentExecutor();
    co_await KelvorPlatform::fromCallback<void>([&](KelvorPlatform::Resolver<void> done) {
        if (transports.empty()) {
            done();
            return;
        }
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
    auto closing = closeConnectionsForQuit();
    if (!closing)
        return std::nullopt;
    return std::move(closing->closed);
}

std::optional<AppModel::QuitClosing> AppModel::closeConnectionsForQuit()
{
    if (!hasActiveConnections())
        return std::nullopt;
    auto transports = prepareConnectionsForQuit();
    auto left = std::make_shared<std::size_t>(transports.size());
    return QuitClosing {closeTogether(std::move(transports), left), left};
}

void AppModel::terminate()
{
    stopAILink();
    endAllConnections();
    // No worker is left waiting on git at exit: a check still running ends now.
    if (const auto link = std::dynamic_pointer_cast<GitModelLink>(git.get()))
        link->model()->stopAll();
    saveWorkspace(true);
}

} // namespace KelvorTrevix
