#include <grpc/RawCall.h>

#include <grpc/RawMessages.h>

#include <platform/Base64.h>
#include <platform/WorkerPool.h>

#include <grpcpp/channel.h>
#include <grpcpp/completion_queue.h>

#include <thread>

namespace TrevixGRPC {

RawCall::RawCall(std::shared_ptr<grpc::Channel> channel, Handlers handlers)
    : m_channel(std::move(channel)), m_stub(m_channel), m_handlers(std::move(handlers))
{
}

RawCall::~RawCall() = default;

std::shared_ptr<RawCall> RawCall::start(std::shared_ptr<grpc::Channel> channel, const std::string& method,
                                        const GRPCMetadata& metadata, double deadline, Handlers handlers, Ending ending)
{
    std::shared_ptr<RawCall> call(new RawCall(std::move(channel), std::move(handlers)));
    call->m_self = call;
    if (ending == Ending::waited)
        call->m_handover = std::make_shared<Handover>();
    GRPCChannel::applyCallOptions(call->m_context, deadline);
    GRPCChannel::addMetadata(call->m_context, metadata);
    call->m_stub.PrepareBidiStreamingCall(&call->m_context, method, grpc::StubOptions(), call.get());
    // Writes start from other threads: the hold keeps the call from finishing under them.
    call->AddHold();
    call->StartRead(&call->m_reading);
    call->StartCall();
    return call;
}

bool RawCall::write(const KelvorPlatform::Bytes& bytes)
{
    {
        std::lock_guard lock(m_writeMutex);
        if (m_endRequested || m_holdReleased)
            return false;
        m_queue.push_back(RawSerializer::serialize(bytes));
    }
    pump();
    return true;
}

void RawCall::endWrites()
{
    {
        std::lock_guard lock(m_writeMutex);
        if (m_endRequested)
            return;
        m_endRequested = true;
    }
    pump();
}

void RawCall::cancel()
{
    m_context.TryCancel();
}

void RawCall::wait()
{
    std::shared_ptr<RawCall> handed;
    {
        std::unique_lock lock(m_handover->mutex);
        m_handover->done.wait(lock, [&] { return m_handover->handed; });
        handed = std::move(m_handover->call);
    }
    // The owner still holds the call: this is never the last reference.
}

bool RawCall::pumpLocked()
{
    if (m_holdReleased || m_writeInFlight)
        return false;
    if (m_readsEnded || m_writeFailed) {
        m_queue.clear();
        m_holdReleased = true;
        return true;
    }
    if (!m_queue.empty()) {
        m_writing = std::move(m_queue.front());
        m_queue.pop_front();
        m_writeInFlight = true;
        StartWrite(&m_writing);
        return false;
    }
    if (m_endRequested && !m_endStarted) {
        m_endStarted = true;
        StartWritesDone();
        m_holdReleased = true;
        return true;
    }
    return false;
}

void RawCall::pump()
{
    bool release = false;
    {
        std::lock_guard lock(m_writeMutex);
        release = pumpLocked();
    }
    // Outside the lock: the last hold may finish the call.
    if (release)
        RemoveHold();
}

void RawCall::OnWriteDone(bool ok)
{
    const auto keep = shared_from_this();
    {
        std::lock_guard lock(m_writeMutex);
        m_writeInFlight = false;
        if (!ok)
            m_writeFailed = true;
    }
    pump();
}

void RawCall::OnWritesDoneDone(bool) {}

void RawCall::emitMetadataLocked()
{
    if (m_metadataSent)
        return;
    m_metadataSent = true;
    if (m_handlers.metadata)
        m_handlers.metadata(headers(m_context.GetServerInitialMetadata()));
}

void RawCall::OnReadInitialMetadataDone(bool ok)
{
    std::lock_guard lock(m_eventMutex);
    if (ok)
        emitMetadataLocked();
    else
        m_metadataSent = true;   // rejected: no headers to report
}

void RawCall::OnReadDone(bool ok)
{
    const auto keep = shared_from_this();
    if (ok) {
        {
            std::lock_guard lock(m_eventMutex);
            emitMetadataLocked();   // a message implies the headers came
            if (m_handlers.message)
                m_handlers.message(RawDeserializer::deserialize(m_reading));
        }
        StartRead(&m_reading);
        return;
    }
    {
        std::lock_guard lock(m_writeMutex);
        m_readsEnded = true;
    }
    pump();
}

void RawCall::OnDone(const grpc::Status& status)
{
    auto self = std::move(m_self);
    {
        std::lock_guard lock(m_eventMutex);
        if (m_handlers.done)
            m_handlers.done(status, headers(m_context.GetServerTrailingMetadata()));
        m_handlers = {};
    }
    if (const auto handover = m_handover) {
        // The owner takes the last reference in wait(); `this` may go as soon as the lock is released.
        std::lock_guard lock(handover->mutex);
        handover->call = std::move(self);
        handover->handed = true;
        handover->done.notify_all();
        return;
    }
    // Released on a worker, never here: were this the last channel, grpc would shut down its
    // callback queue from this very thread, which is one of that queue's own threads.
    KelvorPlatform::WorkerPool::shared().submit([self = std::move(self)]() mutable { self.reset(); });
}

namespace {

// The queue every unary and server-streaming call reports to, and the thread that waits on
// it; both last as long as the process (grpc stays initialised for it too).
grpc::CompletionQueue& completionQueue()
{
    static grpc::CompletionQueue* const queue = [] {
        auto* created = new grpc::CompletionQueue;
        std::thread([created] {
            void* tag = nullptr;
            bool ok = false;
            while (created->Next(&tag, &ok))
                static_cast<CompletionTag*>(tag)->completed(ok);
        }).detach();
        return created;
    }();
    return *queue;
}

} // namespace

RawUnaryCall::RawUnaryCall(std::shared_ptr<grpc::Channel> channel, RawCall::Handlers handlers)
    : m_channel(std::move(channel)), m_stub(m_channel), m_handlers(std::move(handlers))
{
}

RawUnaryCall::~RawUnaryCall() = default;

std::shared_ptr<RawUnaryCall> RawUnaryCall::start(std::shared_ptr<grpc::Channel> channel, const std::string& method,
                                                  const GRPCMetadata& metadata, double deadline,
                                                  const KelvorPlatform::Bytes& request, RawCall::Handlers handlers)
{
    std::shared_ptr<RawUnaryCall> call(new RawUnaryCall(std::move(channel), std::move(handlers)));
    call->m_self = call;
    GRPCChannel::applyCallOptions(call->m_context, deadline);
    GRPCChannel::addMetadata(call->m_context, metadata);
    call->m_reader = call->m_stub.PrepareUnaryCall(&call->m_context, method, RawSerializer::serialize(request),
                                                   &completionQueue());
    call->m_reader->StartCall();
    // Without a separate read of the headers, the whole call is one batch.
    call->m_reader->Finish(&call->m_response, &call->m_status, static_cast<CompletionTag*>(call.get()));
    return call;
}

void RawUnaryCall::cancel()
{
    m_context.TryCancel();
}

void RawUnaryCall::completed(bool)
{
    auto self = std::move(m_self);
    const auto handlers = std::move(m_handlers);
    m_handlers = {};
    // One batch can't tell headers that were empty from a call rejected without any; an OK
    // call always had them.
    const auto& initial = m_context.GetServerInitialMetadata();
    if (handlers.metadata && (m_status.ok() || !initial.empty()))
        handlers.metadata(RawCall::headers(initial));
    if (m_response.Valid() && handlers.message)
        handlers.message(RawDeserializer::deserialize(m_response));
    if (handlers.done)
        handlers.done(m_status, RawCall::headers(m_context.GetServerTrailingMetadata()));
    // Not a thread of grpc's: the call, and a channel it may hold last, can go here.
}

RawServerStreamCall::RawServerStreamCall(std::shared_ptr<grpc::Channel> channel, RawCall::Handlers handlers)
    : m_channel(std::move(channel)), m_stub(m_channel), m_handlers(std::move(handlers))
{
    m_writeTag.call = m_readTag.call = m_finishTag.call = this;
    m_writeTag.step = Step::write;
    m_readTag.step = Step::read;
    m_finishTag.step = Step::finish;
}

RawServerStreamCall::~RawServerStreamCall() = default;

std::shared_ptr<RawServerStreamCall> RawServerStreamCall::start(std::shared_ptr<grpc::Channel> channel,
                                                                const std::string& method, const GRPCMetadata& metadata,
                                                                double deadline, const KelvorPlatform::Bytes& request,
                                                                RawCall::Handlers handlers)
{
    std::shared_ptr<RawServerStreamCall> call(new RawServerStreamCall(std::move(channel), std::move(handlers)));
    call->m_self = call;
    GRPCChannel::applyCallOptions(call->m_context, deadline);
    GRPCChannel::addMetadata(call->m_context, metadata);
    // The headers wait for the request, so that both and the end of the stream are one batch.
    call->m_context.set_initial_metadata_corked(true);
    call->m_request = RawSerializer::serialize(request);
    call->m_stream = call->m_stub.PrepareCall(&call->m_context, method, &completionQueue());
    call->m_outstanding = 2;   // before any completion can come
    call->m_stream->StartCall(nullptr);   // corked: no operation of its own
    call->m_stream->Write(call->m_request, grpc::WriteOptions().set_last_message(), &call->m_writeTag);
    call->m_stream->Read(&call->m_reading, &call->m_readTag);
    return call;
}

void RawServerStreamCall::cancel()
{
    m_context.TryCancel();
}

void RawServerStreamCall::emitMetadata()
{
    if (m_metadataSent)
        return;
    m_metadataSent = true;
    if (m_handlers.metadata)
        m_handlers.metadata(RawCall::headers(m_context.GetServerInitialMetadata()));
}

void RawServerStreamCall::completed(Step step, bool ok)
{
    --m_outstanding;
    switch (step) {
    case Step::write: break;   // a failed write shows in the status
    case Step::read:
        if (ok) {
            emitMetadata();   // a message implies the headers came
            auto bytes = RawDeserializer::deserialize(m_reading);
            // The next message is read while this one is handed over.
            ++m_outstanding;
            m_stream->Read(&m_reading, &m_readTag);
            if (m_handlers.message)
                m_handlers.message(std::move(bytes));
        } else {
            ++m_outstanding;
            m_stream->Finish(&m_status, &m_finishTag);
        }
        break;
    case Step::finish: {
        m_finished = true;
        auto handlers = std::move(m_handlers);
        m_handlers = {};
        // As for a unary call: an OK call always had headers; a rejected one only when it sent some.
        const auto& initial = m_context.GetServerInitialMetadata();
        if (!m_metadataSent && handlers.metadata && (m_status.ok() || !initial.empty()))
            handlers.metadata(RawCall::headers(initial));
        m_metadataSent = true;
        if (handlers.done)
            handlers.done(m_status, RawCall::headers(m_context.GetServerTrailingMetadata()));
        break;
    }
    }
    // Not a thread of grpc's: the call, and a channel it may hold last, can go here.
    if (m_finished && m_outstanding == 0) {
        auto last = std::move(m_self);
    }
}

std::vector<TrevixKit::HTTPHeader> RawCall::headers(const std::multimap<grpc::string_ref, grpc::string_ref>& metadata)
{
    std::vector<TrevixKit::HTTPHeader> rows;
    rows.reserve(metadata.size());
    for (const auto& [key, value] : metadata) {
        const std::string_view name(key.data(), key.size());
        if (name.starts_with(':'))
            continue;
        const std::string_view text(value.data(), value.size());
        rows.push_back({std::string(name), name.ends_with("-bin") ? KelvorPlatform::base64Encoded(text) : std::string(text)});
    }
    return rows;
}

} // namespace TrevixGRPC
