#pragma once
#include <grpc/GRPCChannel.h>

#include <TrevixKit/execution/HTTPHeader.h>
#include <platform/Bytes.h>

#include <grpcpp/client_context.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/client_callback.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TrevixGRPC {

// One call of any kind, made as a bidirectional stream of raw protobuf bytes on a channel of
// its own. grpc++ aborts the process on a second pending write or a second end of stream, so
// the call keeps one write in flight, queues the rest, and ends its stream once.
//
// The handlers run on grpc's threads, one at a time and in order: metadata (at most once,
// before the first message), each message, then done (exactly once, last).
class RawCall final : public grpc::ClientBidiReactor<grpc::ByteBuffer, grpc::ByteBuffer>,
                      public std::enable_shared_from_this<RawCall> {
public:
    struct Handlers {
        std::function<void(std::vector<TrevixKit::HTTPHeader>)> metadata;
        std::function<void(KelvorPlatform::Bytes)> message;
        std::function<void(const grpc::Status&, std::vector<TrevixKit::HTTPHeader> trailers)> done;
    };

    // Who gets the call's own reference when it is over. A detached call lets it go on a worker
    // (never on the grpc thread that ran done). A waited call hands it to wait(), so that no
    // code of the call runs on grpc's threads once wait() has returned; its owner must call wait().
    enum class Ending { detached, waited };

    // Starts the call on `method` ("/service/method"). The call keeps itself alive until
    // done has run.
    static std::shared_ptr<RawCall> start(std::shared_ptr<grpc::Channel> channel, const std::string& method,
                                          const GRPCMetadata& metadata, double deadline, Handlers handlers,
                                          Ending ending = Ending::detached);
    ~RawCall() override;

    // A waited call's owner, on a thread of its own (never one of grpc's): blocks until done
    // has run and grpc's last reaction has handed the call back. Call it once.
    void wait();

    // Any thread. Queues one message; false once the stream was ended or the call is over.
    bool write(const KelvorPlatform::Bytes& bytes);
    // Any thread. Ends the client's stream after the queued messages; later calls do nothing.
    void endWrites();
    // Any thread. The call ends with CANCELLED unless it ended already.
    void cancel();

    // gRPC metadata as header rows: pseudo-headers left out, "-bin" values as Base64 text.
    static std::vector<TrevixKit::HTTPHeader> headers(const std::multimap<grpc::string_ref, grpc::string_ref>& metadata);

private:
    RawCall(std::shared_ptr<grpc::Channel> channel, Handlers handlers);

    void OnReadInitialMetadataDone(bool ok) override;
    void OnReadDone(bool ok) override;
    void OnWriteDone(bool ok) override;
    void OnWritesDoneDone(bool ok) override;
    void OnDone(const grpc::Status& status) override;

    // Starts the next write or the end of the stream; gives the hold back once no more
    // operations will start from outside the reactions. Returns whether to release it.
    bool pumpLocked();
    void pump();
    void emitMetadataLocked();

    std::shared_ptr<grpc::Channel> m_channel;
    grpc::GenericStub m_stub;
    grpc::ClientContext m_context;
    Handlers m_handlers;
    std::shared_ptr<RawCall> m_self;   // until OnDone

    // Where OnDone of a waited call hands m_self; shared, so that the grpc thread may still
    // release its lock after the owner has gone.
    struct Handover {
        std::mutex mutex;
        std::condition_variable done;
        std::shared_ptr<RawCall> call;
        bool handed = false;
    };
    std::shared_ptr<Handover> m_handover;   // waited calls only

    std::recursive_mutex m_writeMutex;
    std::deque<grpc::ByteBuffer> m_queue;
    grpc::ByteBuffer m_writing;
    bool m_writeInFlight = false;
    bool m_endRequested = false;
    bool m_endStarted = false;
    bool m_readsEnded = false;
    bool m_writeFailed = false;
    bool m_holdReleased = false;

    std::mutex m_eventMutex;
    grpc::ByteBuffer m_reading;
    bool m_metadataSent = false;
};

// What this module's completion thread calls for a tag of its queue, with grpc's ok.
class CompletionTag {
public:
    virtual void completed(bool ok) = 0;

protected:
    ~CompletionTag() = default;
};

// A unary call as one batch, the way grpc++'s generated stubs make it: the request, the end of
// the client's stream, and the reading of the headers, the answer and the status all go out
// together, and one completion reports them, on a thread of this module's own that waits on
// every unary call's queue. The handlers run there, in RawCall's order: metadata (the headers
// the server sent; none when it rejected the call at once without any), the answer if one
// came (also before a failing status, as a stream would show it), then done, once.
class RawUnaryCall final : private CompletionTag {
public:
    // Starts the call on `method` with its one request. The call keeps itself alive until
    // done has run.
    static std::shared_ptr<RawUnaryCall> start(std::shared_ptr<grpc::Channel> channel, const std::string& method,
                                               const GRPCMetadata& metadata, double deadline,
                                               const KelvorPlatform::Bytes& request, RawCall::Handlers handlers);
    ~RawUnaryCall();
    RawUnaryCall(const RawUnaryCall&) = delete;
    RawUnaryCall& operator=(const RawUnaryCall&) = delete;

    // Any thread. The call ends with CANCELLED unless it ended already.
    void cancel();

private:
    RawUnaryCall(std::shared_ptr<grpc::Channel> channel, RawCall::Handlers handlers);
    // On the completion thread: the call is over.
    void completed(bool ok) override;

    std::shared_ptr<grpc::Channel> m_channel;
    grpc::GenericStub m_stub;
    grpc::ClientContext m_context;
    RawCall::Handlers m_handlers;            // used once, on the completion thread
    std::shared_ptr<RawUnaryCall> m_self;    // until finished
    std::unique_ptr<grpc::GenericClientAsyncResponseReader> m_reader;
    grpc::ByteBuffer m_response;
    grpc::Status m_status;
};

// A server-streaming call with its one request, driven the way grpc++'s generated synchronous
// reader drives it, but on the completion thread of RawUnaryCall: the call's headers, the
// request and the end of the client's stream go out as one batch, then each read of a message
// is one batch and one completion, and the next read starts as soon as a message is handed
// over. No hop to grpc's callback threads per message. The handlers run on the completion
// thread in RawCall's order: metadata (before the first message; for a call without messages,
// as RawUnaryCall reports it), each message, then done, once.
class RawServerStreamCall final {
public:
    static std::shared_ptr<RawServerStreamCall> start(std::shared_ptr<grpc::Channel> channel, const std::string& method,
                                                      const GRPCMetadata& metadata, double deadline,
                                                      const KelvorPlatform::Bytes& request, RawCall::Handlers handlers);
    ~RawServerStreamCall();
    RawServerStreamCall(const RawServerStreamCall&) = delete;
    RawServerStreamCall& operator=(const RawServerStreamCall&) = delete;

    // Any thread. The call ends with CANCELLED unless it ended already.
    void cancel();

private:
    enum class Step { write, read, finish };
    // One outstanding operation of the call, as a tag of the queue.
    struct Tag final : CompletionTag {
        RawServerStreamCall* call = nullptr;
        Step step = Step::write;
        void completed(bool ok) override { call->completed(step, ok); }
    };

    RawServerStreamCall(std::shared_ptr<grpc::Channel> channel, RawCall::Handlers handlers);
    // On the completion thread.
    void completed(Step step, bool ok);
    void emitMetadata();

    std::shared_ptr<grpc::Channel> m_channel;
    grpc::GenericStub m_stub;
    grpc::ClientContext m_context;
    RawCall::Handlers m_handlers;                    // used on the completion thread
    std::shared_ptr<RawServerStreamCall> m_self;     // until every operation is over
    std::unique_ptr<grpc::GenericClientAsyncReaderWriter> m_stream;
    grpc::ByteBuffer m_request;
    grpc::ByteBuffer m_reading;
    grpc::Status m_status;
    Tag m_writeTag;
    Tag m_readTag;
    Tag m_finishTag;
    int m_outstanding = 0;       // operations whose completion has not come yet
    bool m_metadataSent = false;
    bool m_finished = false;
};

} // namespace TrevixGRPC
