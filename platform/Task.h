#pragma once
// Task<T>: a lazy coroutine that runs on one Executor and can be cancelled.
//
//   Task<std::string> loadTitle(std::filesystem::path file)   // parameters by value
//   {
//       co_await sleepFor(std::chrono::milliseconds(300));    // executor timer (virtual in tests)
//       auto text = co_await onWorker([file](const CancelToken& cancel) {
//           return readFile(file, cancel);                     // blocking, on the WorkerPool
//       });                                                    // back on the executor here
//       co_return firstLine(text);
//   }
//   TaskHandle handle = spawn(executor, loadTitle(path), [](Outcome<std::string> outcome) {
//       /* on the executor */ showTitle(outcome.get()); });    // get() rethrows an error
//   handle.cancel();   // any thread: the task throws CancellationError at its next co_await
//
// Rules:
// - A task starts only when spawned (or co_awaited by another task); it then runs, and is
//   resumed, only on that executor. Awaited tasks share the awaiting task's executor and token.
// - Write coroutines as free or member functions taking parameters by value. Never make a
//   capturing lambda a coroutine: its captures die before the coroutine's first resumption.
// - Inside a task, co_await only Task, sleepFor, sleepUntil, onWorker, fromCallback,
//   currentCancelToken and currentExecutor (anything else does not compile).
// - Once cancelled, every later co_await throws CancellationError (derived from Error) at
//   once. Catch it where a cancelled flow must end quietly.
// - Exceptions thrown in a task reach whoever awaits it, or the spawn completion. An error
//   other than CancellationError escaping a task spawned without a completion is a bug: it is
//   rethrown from the executor's run (ManualExecutor: to the test).
// - A task that can no longer be resumed (its executor was destroyed) is destroyed with its
//   frame; its completion is not called.
#include <platform/CancelToken.h>
#include <platform/Executor.h>
#include <platform/WorkerPool.h>

#include <atomic>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace KelvorPlatform {

// Raised where awaited work was dropped without giving a result (a fromCallback callback
// destroyed without being called).
class AbandonedError : public Error {
public:
    std::string description() const override;
};

template<class T = void>
class Task;
template<class T = void>
class Resolver;

namespace detail {

template<class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template<class>
inline constexpr bool alwaysFalse = false;

// One per spawned task, shared by the chain of tasks awaiting each other. It owns the
// outermost frame; every pending resumption (a posted step, a timer, a worker job, a
// callback) holds a reference. When none is left the whole chain is destroyed, so a task
// that nothing can resume does not leak.
struct Root : std::enable_shared_from_this<Root> {
    Root(Executor& executor, CancelToken token) : executor(executor), ref(executor.ref()), token(std::move(token)) {}
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    ~Root()
    {
        done->store(true);
        if (frame)
            frame.destroy();
    }

    Executor& executor;
    ExecutorRef ref;
    CancelToken token;
    std::coroutine_handle<> frame;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

// Any thread: resumes `handle` on the task's executor; dropped if the executor is gone.
inline void resumeOnExecutor(std::shared_ptr<Root> root, std::coroutine_handle<> handle)
{
    const ExecutorRef ref = root->ref;
    ref.post([root = std::move(root), handle] { handle.resume(); });
}

// Where a suspended task's result waits. The first claim() decides how it resumes
// (result, error or cancellation); others are ignored.
template<class T>
struct Waiter {
    std::atomic<bool> claimed{false};
    std::coroutine_handle<> handle;
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    bool cancelled = false;

    bool claim() { return !claimed.exchange(true, std::memory_order_acq_rel); }
    T take()
    {
        if (cancelled)
            throw CancellationError();
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*value);
    }
};

// Base of the awaitables a task may co_await; the task hands them its Root.
struct AwaitableBase {
    Root* root = nullptr;
};

template<class U>
class TaskAwaiter;

struct PromiseBase {
    Root* root = nullptr;

    template<class A>
        requires std::derived_from<std::remove_cvref_t<A>, AwaitableBase> && (!std::is_lvalue_reference_v<A>)
    std::remove_cvref_t<A> await_transform(A&& awaitable) noexcept
    {
        awaitable.root = root;
        return std::move(awaitable);
    }
    template<class U>
    TaskAwaiter<U> await_transform(Task<U>&& task) noexcept;

    template<class A>
        requires(!std::derived_from<std::remove_cvref_t<A>, AwaitableBase>)
    void await_transform(A&&)
    {
        static_assert(alwaysFalse<A>, "A Task can co_await only a Task (as an rvalue: co_await std::move(task)), "
                                      "sleepFor, sleepUntil, onWorker, fromCallback, currentCancelToken, currentExecutor");
    }
};

template<class T>
struct TaskPromiseBase : PromiseBase {
    std::coroutine_handle<> continuation;
    std::variant<std::monostate, Stored<T>, std::exception_ptr> result;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template<class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> handle) noexcept
        {
            auto next = handle.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { result.template emplace<2>(std::current_exception()); }

    T take()
    {
        if (result.index() == 2)
            std::rethrow_exception(std::get<2>(result));
        if constexpr (!std::is_void_v<T>)
            return std::move(std::get<1>(result));
    }
};

template<class T>
struct TaskPromise : TaskPromiseBase<T> {
    Task<T> get_return_object() noexcept;
    void return_value(T value) { this->result.template emplace<1>(std::move(value)); }
};

template<>
struct TaskPromise<void> : TaskPromiseBase<void> {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept { this->result.template emplace<1>(); }
};

} // namespace detail

template<class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;

    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            if (m_handle)
                m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    // Destroying a task that never started frees its frame and its parameters.
    ~Task()
    {
        if (m_handle)
            m_handle.destroy();
    }

private:
    friend promise_type;
    template<class>
    friend class detail::TaskAwaiter;
    explicit Task(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    std::coroutine_handle<promise_type> m_handle;
};

namespace detail {

template<class T>
Task<T> TaskPromise<T>::get_return_object() noexcept
{
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept
{
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

template<class U>
class TaskAwaiter {
public:
    TaskAwaiter(Root* root, Task<U> task) : m_root(root), m_task(std::move(task)) {}
    bool await_ready() const noexcept { return m_root->token.isCancelled(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_started = true;
        auto& promise = m_task.m_handle.promise();
        promise.root = m_root;
        promise.continuation = awaiting;
        return m_task.m_handle;   // start the awaited task right away, on this executor
    }
    U await_resume()
    {
        if (!m_started)
            throw CancellationError();
        return m_task.m_handle.promise().take();
    }

private:
    Root* m_root;
    Task<U> m_task;
    bool m_started = false;
};

template<class U>
TaskAwaiter<U> PromiseBase::await_transform(Task<U>&& task) noexcept
{
    return TaskAwaiter<U>(root, std::move(task));
}

} // namespace detail

// The result of a spawned task, handed to its completion.
template<class T = void>
class Outcome {
public:
    static Outcome success(detail::Stored<T> value)
    {
        Outcome outcome;
        outcome.m_value.emplace(std::move(value));
        return outcome;
    }
    static Outcome failure(std::exception_ptr error)
    {
        Outcome outcome;
        outcome.m_error = std::move(error);
        return outcome;
    }

    bool succeeded() const { return !m_error; }
    std::exception_ptr error() const { return m_error; }
    bool isCancelled() const
    {
        if (!m_error)
            return false;
        try {
            std::rethrow_exception(m_error);
        } catch (const CancellationError&) {
            return true;
        } catch (...) {
            return false;
        }
    }
    // The value (moved out: call once), or rethrows the task's error.
    T get()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_value);
    }

private:
    Outcome() = default;
    std::optional<detail::Stored<T>> m_value;
    std::exception_ptr m_error;
};

// Refers to a spawned task; copies refer to the same task. Dropping the handle does not
// stop the task (use cancel()). A default-constructed handle refers to no task.
class TaskHandle;
namespace detail {
template<class T, class C>
TaskHandle spawnTask(Executor&, Task<T>, C, CancelToken);
} // namespace detail

class TaskHandle {
public:
    TaskHandle() = default;
    void cancel() const   // any thread
    {
        if (m_done)
            m_token.cancel();
    }
    // True once the task has finished (or was destroyed), and for an empty handle.
    bool isDone() const { return !m_done || m_done->load(); }
    const CancelToken& cancelToken() const { return m_token; }

private:
    template<class T, class C>
    friend TaskHandle detail::spawnTask(Executor&, Task<T>, C, CancelToken);
    TaskHandle(CancelToken token, std::shared_ptr<const std::atomic<bool>> done)
        : m_token(std::move(token)), m_done(std::move(done))
    {
    }
    CancelToken m_token;
    std::shared_ptr<const std::atomic<bool>> m_done;
};

namespace detail {

// The outermost coroutine of a spawned task: runs it and hands the outcome on.
struct RootTask {
    struct promise_type : PromiseBase {
        RootTask get_return_object() noexcept { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> handle) noexcept { handle.promise().root->done->store(true); }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Only an error escaping a task without a completion gets here: let it surface from
        // the executor that resumed the task. The frame then counts as finished.
        void unhandled_exception() { throw; }
    };
    std::coroutine_handle<promise_type> handle;
};

template<class T>
RootTask runRoot(Task<T> task, std::function<void(Outcome<T>)> completion)
{
    std::optional<Outcome<T>> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome = Outcome<T>::success({});
        } else {
            outcome = Outcome<T>::success(co_await std::move(task));
        }
    } catch (...) {
        outcome = Outcome<T>::failure(std::current_exception());
    }
    if (completion)
        completion(std::move(*outcome));
    else if (!outcome->succeeded() && !outcome->isCancelled())
        std::rethrow_exception(outcome->error());
}

} // namespace detail

namespace detail {

template<class T, class C>
TaskHandle spawnTask(Executor& executor, Task<T> task, C completion, CancelToken token)
{
    auto root = std::make_shared<detail::Root>(executor, token);
    auto rootTask = detail::runRoot<T>(std::move(task), std::move(completion));
    rootTask.handle.promise().root = root.get();
    root->frame = rootTask.handle;
    TaskHandle handle(std::move(token), root->done);
    executor.post([root] { root->frame.resume(); });
    return handle;
}

} // namespace detail

// Any thread. Starts `task` on `executor` (its first step is posted, never run inline).
// `completion` runs on the executor with the outcome, unless the task is destroyed unfinished.
template<class T>
TaskHandle spawn(Executor& executor, Task<T> task, std::type_identity_t<std::function<void(Outcome<T>)>> completion,
                 CancelToken token = {})
{
    return detail::spawnTask(executor, std::move(task), std::move(completion), std::move(token));
}

// Any thread. Starts `task` detached; keep the handle to cancel it.
template<class T>
TaskHandle spawn(Executor& executor, Task<T> task, CancelToken token = {})
{
    return detail::spawnTask(executor, std::move(task), std::function<void(Outcome<T>)>(), std::move(token));
}

// Runs `task` on `executor` and waits for it on the calling thread, which must not be the
// executor's own thread (for a program's main on a ThreadExecutor). Rethrows its error.
template<class T>
T blockOn(Executor& executor, Task<T> task, CancelToken token = {})
{
    auto promise = std::make_shared<std::promise<Outcome<T>>>();
    auto future = promise->get_future();
    spawn(
        executor, std::move(task), [promise](Outcome<T> outcome) { promise->set_value(std::move(outcome)); },
        std::move(token));
    return future.get().get();
}

// ---- Awaitables --------------------------------------------------------------------------

namespace detail {

class [[nodiscard]] SleepAwaiter : public AwaitableBase {
public:
    explicit SleepAwaiter(Duration delay) : m_delay(delay) {}
    explicit SleepAwaiter(TimePoint deadline) : m_deadline(deadline) {}
    bool await_ready() const noexcept { return root->token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const;

private:
    Duration m_delay{};
    std::optional<TimePoint> m_deadline;
    std::shared_ptr<Waiter<void>> m_waiter;
    TimerHandle m_timer;
    CancelRegistration m_registration;
};

template<class F>
auto invokeWork(F& work, const CancelToken& token)
{
    if constexpr (std::is_invocable_v<F&, const CancelToken&>)
        return work(token);
    else
        return work();
}

template<class F>
using WorkResult = decltype(invokeWork(std::declval<F&>(), std::declval<const CancelToken&>()));

// Lives in the pool's queue; runs on a worker thread.
template<class F>
struct WorkerJob {
    using R = WorkResult<F>;
    std::shared_ptr<Root> root;
    std::shared_ptr<Waiter<R>> waiter;
    std::optional<F> work;
    CancelToken token;

    void run()   // on a worker thread
    {
        try {
            if constexpr (std::is_void_v<R>) {
                invokeWork(*work, token);
                waiter->value.emplace();
            } else {
                waiter->value.emplace(invokeWork(*work, token));
            }
        } catch (...) {
            waiter->error = std::current_exception();
        }
        finish();
    }
    void finish()
    {
        work.reset();   // captures go before the task resumes, not later on this thread
        waiter->claim();
        resumeOnExecutor(std::move(root), waiter->handle);
    }
    ~WorkerJob()
    {
        if (root) {   // dropped without running
            waiter->error = std::make_exception_ptr(AbandonedError());
            finish();
        }
    }
};

template<class F>
class [[nodiscard]] WorkerAwaiter : public AwaitableBase {
public:
    using R = WorkResult<F>;
    static_assert(!std::is_reference_v<R>, "onWorker work must return a value, not a reference");

    WorkerAwaiter(WorkerPool& pool, F work) : m_pool(&pool), m_work(std::move(work)) {}
    bool await_ready() const noexcept { return root->token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_waiter = std::make_shared<Waiter<R>>();
        m_waiter->handle = handle;
        auto job = std::make_shared<WorkerJob<F>>();
        job->root = root->shared_from_this();
        job->waiter = m_waiter;
        job->work.emplace(std::move(*m_work));
        job->token = root->token;
        m_pool->submit([job] { job->run(); });
    }
    // The work's result or error; CancellationError when the task was cancelled meanwhile.
    R await_resume()
    {
        if (!m_waiter || root->token.isCancelled())
            throw CancellationError();
        return m_waiter->take();
    }

private:
    WorkerPool* m_pool;
    std::optional<F> m_work;
    std::shared_ptr<Waiter<R>> m_waiter;
};

template<class T>
struct ResolverState {
    std::mutex mutex;
    std::shared_ptr<Root> root;
    std::shared_ptr<Waiter<T>> waiter;
    CancelToken token;

    template<class Fill>
    void complete(Fill fill)   // any thread
    {
        if (!waiter->claim())
            return;
        fill(*waiter);
        if (auto owner = releaseRoot())
            resumeOnExecutor(std::move(owner), waiter->handle);
    }
    std::shared_ptr<Root> releaseRoot()
    {
        std::lock_guard lock(mutex);
        return std::move(root);
    }
    ~ResolverState()
    {
        complete([](Waiter<T>& w) { w.error = std::make_exception_ptr(AbandonedError()); });
    }
};

template<class T, class Start>
class [[nodiscard]] CallbackAwaiter : public AwaitableBase {
public:
    explicit CallbackAwaiter(Start start) : m_start(std::move(start)) {}
    bool await_ready() const noexcept { return root->token.isCancelled(); }
    bool await_suspend(std::coroutine_handle<> handle);
    T await_resume()
    {
        if (!m_waiter)
            throw CancellationError();
        return m_waiter->take();
    }

private:
    Start m_start;
    std::shared_ptr<Waiter<T>> m_waiter;
    CancelRegistration m_registration;
};

struct TokenAwaiter : AwaitableBase {
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    CancelToken await_resume() const { return root->token; }
};

struct ExecutorAwaiter : AwaitableBase {
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    Executor& await_resume() const { return root->executor; }
};

} // namespace detail

// Completes a fromCallback wait. Copyable; call it once, from any thread. Later calls are
// ignored. If every copy is destroyed uncalled, the task resumes with AbandonedError.
template<class T>
class Resolver {
public:
    void operator()(detail::Stored<T> value) const
        requires(!std::is_void_v<T>)
    {
        m_state->complete([&](detail::Waiter<T>& waiter) { waiter.value.emplace(std::move(value)); });
    }
    void operator()() const
        requires std::is_void_v<T>
    {
        m_state->complete([](detail::Waiter<T>& waiter) { waiter.value.emplace(); });
    }
    void fail(std::exception_ptr error) const
    {
        m_state->complete([&](detail::Waiter<T>& waiter) { waiter.error = std::move(error); });
    }
    // The waiting task's token: use it to stop the underlying operation.
    const CancelToken& cancelToken() const { return m_state->token; }

private:
    template<class, class>
    friend class detail::CallbackAwaiter;
    explicit Resolver(std::shared_ptr<detail::ResolverState<T>> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::ResolverState<T>> m_state;
};

namespace detail {

template<class T, class Start>
bool CallbackAwaiter<T, Start>::await_suspend(std::coroutine_handle<> handle)
{
    m_waiter = std::make_shared<Waiter<T>>();
    m_waiter->handle = handle;
    auto state = std::make_shared<ResolverState<T>>();
    state->root = root->shared_from_this();
    state->waiter = m_waiter;
    state->token = root->token;
    std::weak_ptr<Root> weakRoot = state->root;
    std::weak_ptr<ResolverState<T>> weakState = state;
    // Cancellation resumes the task at once; a later callback finds the waiter claimed.
    m_registration = root->token.onCancel([weakRoot, weakState, waiter = m_waiter] {
        if (!waiter->claim())
            return;
        waiter->cancelled = true;
        auto owner = weakRoot.lock();
        if (auto s = weakState.lock())
            s->releaseRoot();
        if (owner)
            resumeOnExecutor(std::move(owner), waiter->handle);
    });
    // `state` stays referenced until start returns: if start throws, its error wins over
    // the AbandonedError that dropping the last resolver would otherwise give.
    try {
        m_start(Resolver<T>(state));
    } catch (...) {
        if (m_waiter->claim()) {
            m_waiter->error = std::current_exception();
            if (auto s = weakState.lock())
                s->releaseRoot();
            return false;   // resume now: await_resume rethrows
        }
    }
    return true;
}

} // namespace detail

// Suspends the task for `delay` on its executor's clock (virtual under ManualExecutor).
// Cancellation ends the sleep early with CancellationError.
inline detail::SleepAwaiter sleepFor(Duration delay)
{
    return detail::SleepAwaiter(delay);
}
// Same, until `deadline` on the executor's clock.
inline detail::SleepAwaiter sleepUntil(TimePoint deadline)
{
    return detail::SleepAwaiter(deadline);
}

// Runs `work` on the WorkerPool and resumes the task on its executor with the result, or
// the exception `work` threw. `work` is called as work(const CancelToken&) when it accepts
// the task's token, else as work(). Cancelling the task signals the token and waits for
// `work` to return; the task then throws CancellationError whatever `work` returned.
template<class F>
detail::WorkerAwaiter<F> onWorker(F work)
{
    return detail::WorkerAwaiter<F>(WorkerPool::shared(), std::move(work));
}
template<class F>
detail::WorkerAwaiter<F> onWorker(WorkerPool& pool, F work)
{
    return detail::WorkerAwaiter<F>(pool, std::move(work));
}

// Adapts a callback-style API: `start(Resolver<T>)` runs on the executor and starts the
// operation; calling the resolver (from any thread) resumes the task on its executor with
// the value, or with resolver.fail(error). Cancellation resumes the task at once with
// CancellationError; the operation itself is stopped only through resolver.cancelToken().
//     int code = co_await fromCallback<int>([pid](Resolver<int> done) { watchExit(pid, done); });
template<class T = void, class Start>
detail::CallbackAwaiter<T, Start> fromCallback(Start start)
{
    static_assert(std::is_invocable_v<Start&, Resolver<T>>, "fromCallback<T> needs a callable taking Resolver<T>");
    return detail::CallbackAwaiter<T, Start>(std::move(start));
}

// The running task's token (never throws, even when cancelled).
inline detail::TokenAwaiter currentCancelToken()
{
    return {};
}
// The executor the running task is bound to.
inline detail::ExecutorAwaiter currentExecutor()
{
    return {};
}

} // namespace KelvorPlatform
