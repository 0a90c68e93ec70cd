#include <grpc/GRPCReflection.h>

#include <grpc/GRPCChannel.h>
#include <grpc/GRPCFailure.h>
#include <grpc/RawCall.h>

#include <TrevixKit/connections/GRPCCall.h>
#include <proto/ReflectionMessages.h>
#include <platform/Translate.h>

#include <grpcpp/channel.h>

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
    std::optional<grpc::Status> status;
    std::vector<TrevixKit::HTTPHeader> trailers;
};

// The call of an attempt ended with a status other than OK.
struct CallStatus {
    grpc::Status status;
    std::vector<TrevixKit::HTTPHeader> trailers;
};

using Outcome = std::variant<GRPCReflection::Loaded, CallStatus>;

Outcome attempt(const std::string& version, const GRPCChannel& channel, const GRPCMetadata& metadata, double deadline,
                const KelvorPlatform::CancelToken& cancel)
{
    const auto inbox = std::make_shared<Inbox>();
    RawCall::Handlers handlers;
    handlers.message = [inbox](KelvorPlatform::Bytes bytes) {
        std::lock_guard lock(inbox->mutex);
        inbox->messages.push_back(std::move(bytes));
        inbox->changed.notify_all();
    };
    handlers.done = [inbox](const grpc::Status& status, std::vector<TrevixKit::HTTPHeader> trailers) {
        std::lock_guard lock(inbox->mutex);
        inbox->status = status;
        inbox->trailers = std::move(trailers);
        inbox->changed.notify_all();
    };
    const std::string method = "/grpc.reflection." + version + ".ServerReflection/ServerReflectionInfo";
    const auto call = RawCall::start(channel.makeTransport(), method, metadata, deadline, std::move(handlers));
    call->write(TrevixProto::ReflectionCollector::firstRequest().encoded());

    TrevixProto::ReflectionCollector collector;
    bool cancelled = false;
    while (true) {
        std::unique_lock lock(inbox->mutex);
        inbox->changed.wait_for(lock, std::chrono::milliseconds(50),
                                [&] { return !inbox->messages.empty() || inbox->status; });
        if (cancel.isCancelled() && !cancelled) {
            cancelled = true;
            call->cancel();
        }
        if (!inbox->messages.empty()) {
            const auto bytes = std::move(inbox->messages.front());
            inbox->messages.pop_front();
            lock.unlock();
            if (cancelled || collector.isFinished())
                continue;
            try {
                for (const auto& request : collector.handle(TrevixProto::ReflectionResponse::decode(bytes)))
                    call->write(request.encoded());
            } catch (const KelvorPlatform::Error& error) {
                // A broken answer ends the call; its reason is the failure.
                call->cancel();
                return CallStatus {grpc::Status(grpc::StatusCode::INTERNAL, error.description()), {}};
            }
            if (collector.isFinished()) {
                // Every request has its answer: end our half and read no further.
                call->endWrites();
                break;
            }
            continue;
        }
        if (inbox->status) {
            const grpc::Status status = *inbox->status;
            if (cancelled)
                throw KelvorPlatform::CancellationError();
            if (!status.ok())
                return CallStatus {status, inbox->trailers};
            break;   // the server ended normally, maybe with answers missing: what came is used
        }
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
