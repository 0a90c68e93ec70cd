#include <grpc/GRPCReflection.h>

#include <grpc/GRPCChannel.h>
#include <grpc/GRPCFailure.h>
#include <grpc/RawCall.h>

#include <TrevixKit/connections/GRPCCall.h>
#include <proto/ReflectionMessages.h>
#include <platform/Translate.h>

#include <grpcpp/channel.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

namespace TrevixGRPC {

using KelvorPlatform::tr;

namespace {

// What one attempt's call reports, handed from grpc's threads to the waiting worker.
struct Inbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<KelvorPlatform::Bytes> messages;
    std::size_t received = 0;   // bytes of every answer so far
    bool overflowed = false;    // past the byte bound: what comes later is dropped unread
    std::optional<grpc::Status> status;
    std::vector<TrevixKit::HTTPHeader> trailers;
};

// The call of an attempt ended with a status other than OK.
struct CallStatus {
    grpc::Status status;
    std::vector<TrevixKit::HTTPHeader> trailers;
};

using Outcome = std::variant<GRPCReflection::Loaded, CallStatus>;
using Clock = std::chrono::steady_clock;

// How long a finished collection waits for the server to end the call after our half of the
// stream closed, before it cancels the call: a server that keeps it open gains nothing.
constexpr auto endGrace = std::chrono::milliseconds(250);

// Ends an attempt's call whichever way the attempt leaves, and waits until grpc is done with it,
// so that nothing of the call runs after the load has returned.
class CallEnd {
public:
    explicit CallEnd(std::shared_ptr<RawCall> call) : m_call(std::move(call)) {}
    ~CallEnd()
    {
        m_call->cancel();   // nothing when the call is over already
        m_call->wait();
    }
    CallEnd(const CallEnd&) = delete;
    CallEnd& operator=(const CallEnd&) = delete;

private:
    std::shared_ptr<RawCall> m_call;
};

Outcome attempt(const std::string& version, const GRPCChannel& channel, const GRPCMetadata& metadata, double deadline,
                const KelvorPlatform::CancelToken& cancel)
{
    // grpc ends the call at the deadline too; this clock makes sure the answers already queued
    // are not worked through past it.
    std::optional<Clock::time_point> expires;
    if (deadline > 0) {
        const double seconds = std::min(deadline, 365.0 * 24 * 3600);   // a year: no overflow
        expires = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    const auto inbox = std::make_shared<Inbox>();
    RawCall::Handlers handlers;
    handlers.message = [inbox](KelvorPlatform::Bytes bytes) {
        std::lock_guard lock(inbox->mutex);
        if (inbox->overflowed)
            return;
        inbox->received += bytes.size();
        if (inbox->received > TrevixProto::ReflectionCollector::maxBytes) {
            inbox->overflowed = true;
            inbox->messages.clear();
        } else {
            inbox->messages.push_back(std::move(bytes));
        }
        inbox->changed.notify_all();
    };
    handlers.done = [inbox](const grpc::Status& status, std::vector<TrevixKit::HTTPHeader> trailers) {
        std::lock_guard lock(inbox->mutex);
        inbox->status = status;
        inbox->trailers = std::move(trailers);
        inbox->changed.notify_all();
    };
    const std::string method = "/grpc.reflection." + version + ".ServerReflection/ServerReflectionInfo";
    const auto call = RawCall::start(channel.makeTransport(), method, metadata, deadline, std::move(handlers),
                                     RawCall::Ending::waited);
    const CallEnd end(call);
    call->write(TrevixProto::ReflectionCollector::firstRequest().encoded());

    TrevixProto::ReflectionCollector collector;
    bool cancelled = false;
    while (true) {
        std::unique_lock lock(inbox->mutex);
        auto wake = Clock::now() + std::chrono::milliseconds(50);
        if (expires)
            wake = std::min(wake, *expires);
        inbox->changed.wait_until(lock, wake,
                                  [&] { return !inbox->messages.empty() || inbox->status || inbox->overflowed; });
        if (cancel.isCancelled() && !cancelled) {
            cancelled = true;
            call->cancel();
        }
        if (cancelled) {
            if (inbox->status)
                throw KelvorPlatform::CancellationError();
            continue;
        }
        // A failed call fails the attempt, whatever answers are still queued.
        if (inbox->status && !inbox->status->ok())
            return CallStatus {*inbox->status, inbox->trailers};
        if (expires && Clock::now() >= *expires)
            return CallStatus {grpc::Status(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded"), {}};
        if (inbox->overflowed)
            throw GRPCReflection::Failure(TrevixProto::ReflectionLimitError::tooManyBytes().description());
        if (!inbox->messages.empty()) {
            const auto bytes = std::move(inbox->messages.front());
            inbox->messages.pop_front();
            lock.unlock();
            try {
                for (const auto& request : collector.handle(TrevixProto::ReflectionResponse::decode(bytes)))
                    call->write(request.encoded());
            } catch (const TrevixProto::ReflectionLimitError& error) {
                throw GRPCReflection::Failure(error.description());
            } catch (const KelvorPlatform::Error& error) {
                // A broken answer ends the call; its reason is the failure.
                return CallStatus {grpc::Status(grpc::StatusCode::INTERNAL, error.description()), {}};
            }
            if (collector.isFinished()) {
                // Every request has its answer: end our half, read no further, and give the
                // server a moment to end the call itself before it is cancelled.
                call->endWrites();
                auto until = Clock::now() + endGrace;
                if (expires)
                    until = std::min(until, *expires);
                lock.lock();
                inbox->changed.wait_until(lock, until, [&] { return inbox->status.has_value(); });
                break;
            }
            continue;
        }
        if (inbox->status)
            break;   // the server ended normally, maybe with answers missing: what came is used
    }
    return GRPCReflection::Loaded {collector.schema(), version, collector.problems()};
}

GRPCReflection::Failure failure(const CallStatus& outcome, const GRPCChannel& channel, double deadline)
{
    const auto classified = GRPCFailure::classify(outcome.status.error_code(), outcome.status.error_message(),
                                                  outcome.trailers, channel, deadline, false);
    if (classified.kind == GRPCFailure::Kind::text)
        return GRPCReflection::Failure(classified.text);
    return GRPCReflection::Failure(tr("Reflection failed: ")
                                   + TrevixKit::GRPCStatus {classified.code, classified.message}.summary());
}

} // namespace

GRPCReflection::Loaded GRPCReflection::load(const std::string& address, const std::vector<TrevixKit::HTTPHeader>& headers,
                                            bool verifyTLS, std::optional<std::string> serverName,
                                            std::optional<std::string> identity, double deadline,
                                            const KelvorPlatform::CancelToken& cancel)
{
    const GRPCChannel channel = GRPCChannel::make(address, verifyTLS, std::move(serverName), std::move(identity),
                                                  maxMessageBytes);
    const GRPCMetadata metadata = GRPCChannel::metadata(headers);
    cancel.throwIfCancelled();

    Outcome outcome = attempt("v1", channel, metadata, deadline, cancel);
    if (auto* loaded = std::get_if<Loaded>(&outcome))
        return std::move(*loaded);
    if (std::get<CallStatus>(outcome).status.error_code() != grpc::StatusCode::UNIMPLEMENTED)
        throw failure(std::get<CallStatus>(outcome), channel, deadline);

    outcome = attempt("v1alpha", channel, metadata, deadline, cancel);
    if (auto* loaded = std::get_if<Loaded>(&outcome))
        return std::move(*loaded);
    if (std::get<CallStatus>(outcome).status.error_code() == grpc::StatusCode::UNIMPLEMENTED)
        throw Failure(tr("The server doesn’t offer reflection. Import its .proto files instead (Service Definition › "
                         ".proto Files)."));
    throw failure(std::get<CallStatus>(outcome), channel, deadline);
}

} // namespace TrevixGRPC
