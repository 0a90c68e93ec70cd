#include <TrevixKit/execution/ScriptWorker.h>

#include <TrevixKit/model/JSONReader.h>
#include <TrevixKit/model/JSONWriter.h>
#include <platform/Error.h>
#include <platform/Process.h>
#include <platform/Translate.h>

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

namespace TrevixKit {

namespace {

using Clock = std::chrono::steady_clock;

// The pipes carry frames: a kind byte, then for jobs and answers a length and the bytes.
// To the worker: 'J' (a job: the count of fields, then each field as length and bytes) and
// 'S' (stop). From the worker: 'A' (the scripts are starting) and 'D' (the answer, JSON).
constexpr char jobFrame = 'J';
constexpr char stopFrame = 'S';
constexpr char armedFrame = 'A';
constexpr char answerFrame = 'D';

// What the worker may grow by past the budget before allocations fail: the engine's
// overhead, code and thread stacks, and one check interval of growth before the heap check
// ends the script with its own sentence.
constexpr std::size_t addressSpaceSlack = 256ULL * 1024 * 1024;
// A worker that holds more than this after a job is ended rather than kept.
constexpr std::size_t keptResidentBytes = 256ULL * 1024 * 1024;
constexpr std::size_t keptWorkers = 2;

void appendNumber(std::string& to, std::uint64_t number)
{
    for (int i = 0; i < 8; ++i)
        to.push_back(static_cast<char>((number >> (8 * i)) & 0xff));
}

std::uint64_t numberAt(std::string_view bytes)
{
    std::uint64_t number = 0;
    for (int i = 0; i < 8; ++i)
        number |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return number;
}

void appendField(std::string& to, std::string_view field)
{
    appendNumber(to, field.size());
    to.append(field);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::write(fd, bytes.data(), bytes.size());
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool readExactly(int fd, std::size_t size, std::string& into)
{
    into.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, into.data() + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

std::string encodeJob(const ScriptEngine::Job& job)
{
    const std::string header = JSONWriter::write(JSONObject {{"limit", job.limit},
                                                             {"budget", static_cast<double>(job.memoryBudget)},
                                                             {"hasBody", job.body.has_value()}});
    std::string frame(1, jobFrame);
    appendNumber(frame, 3 + job.scripts.size());
    appendField(frame, header);
    appendField(frame, job.state);
    appendField(frame, job.body.value_or(""));
    for (const std::string& script : job.scripts)
        appendField(frame, script);
    return frame;
}

std::string startErrorText(const std::string& detail)
{
    return KelvorPlatform::tr("The script engine couldn’t start: ") + detail;
}

std::string endedEarlyText()
{
    // The engine ends its process when it cannot reserve the address space it starts with.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return KelvorPlatform::tr("its process ended before it was ready. The address-space limit of this session "
                                  "(ulimit -v) leaves the engine too little room.");
    return KelvorPlatform::tr("its process ended before it was ready.");
}

std::optional<std::size_t> residentBytes(int pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return std::nullopt;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

using Worker = KelvorPlatform::Process::Child;

// Idle workers, each ready for its next job.
struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<Worker>> idle;

    std::unique_ptr<Worker> take()
    {
        std::lock_guard lock(mutex);
        if (idle.empty())
            return nullptr;
        auto worker = std::move(idle.back());
        idle.pop_back();
        return worker;
    }
    void give(std::unique_ptr<Worker> worker)
    {
        std::lock_guard lock(mutex);
        if (idle.size() < keptWorkers)
            idle.push_back(std::move(worker));
    }
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

std::unique_ptr<Worker> startWorker(const std::filesystem::path& program)
{
    KelvorPlatform::Process::Options options;
    options.program = program.string();
    // No WebAssembly (nothing a script here needs it for, and its loops ignore the time
    // limit), so no shared memory either. Without the gigacage typed arrays come from the
    // ordinary heap, where the address-space cap bounds them.
    options.environment.set = {{"JSC_useWasm", "false"}, {"JSC_useSharedArrayBuffer", "false"},
                               {"GIGACAGE_ENABLED", "no"}};
    return KelvorPlatform::Process::start(options);
}

// Sets an address-space cap for one job and restores the previous one when it ends.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(std::size_t budget)
    {
        if (::getrlimit(RLIMIT_AS, &m_previous) != 0)
            return;
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        if (!(statm >> pages))
            return;
        const std::size_t now = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t room = budget > (SIZE_MAX - addressSpaceSlack) / 2 ? SIZE_MAX : 2 * budget + addressSpaceSlack;
        rlim_t cap = room > SIZE_MAX - now ? RLIM_INFINITY : static_cast<rlim_t>(now + room);
        if (m_previous.rlim_cur != RLIM_INFINITY)
            cap = std::min(cap, m_previous.rlim_cur);
        struct rlimit limit = m_previous;
        limit.rlim_cur = cap;
        m_set = ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceCap()
    {
        if (m_set)
            ::setrlimit(RLIMIT_AS, &m_previous);
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    struct rlimit m_previous {};
    bool m_set = false;
};

std::optional<ScriptEngine::Job> readJob(int input)
{
    std::string bytes;
    if (!readExactly(input, 8, bytes))
        return std::nullopt;
    const std::uint64_t count = numberAt(bytes);
    if (count < 3)
        return std::nullopt;
    std::vector<std::string> fields;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!readExactly(input, 8, bytes))
            return std::nullopt;
        std::string field;
        if (!readExactly(input, numberAt(bytes), field))
            return std::nullopt;
        fields.push_back(std::move(field));
    }
    ScriptEngine::Job job;
    try {
        const JSONValue header = JSONReader::read(fields[0]);
        if (const JSONValue* limit = header.member("limit"); limit && limit->isNumber())
            job.limit = *limit->asNumber();
        if (const JSONValue* budget = header.member("budget"); budget && budget->isNumber())
            job.memoryBudget = static_cast<std::size_t>(std::clamp(*budget->asNumber(), 0.0, 1e18));
        if (const JSONValue* hasBody = header.member("hasBody"); hasBody && hasBody->asBool() == true)
            job.body = std::move(fields[2]);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
    job.state = std::move(fields[1]);
    job.scripts.assign(std::make_move_iterator(fields.begin() + 3), std::make_move_iterator(fields.end()));
    return job;
}

// Whether the parent has asked the running job to stop, without waiting: a stop frame, or
// the end of the input (the parent is gone). The parent sends nothing else until the job
// has answered.
bool stopArrived(int input)
{
    pollfd fd {input, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0)
        return false;
    std::string kind;
    readExactly(input, 1, kind);   // the stop frame, or nothing at the end of the input
    return true;
}

} // namespace

std::optional<std::filesystem::path> ScriptWorker::program()
{
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(self.parent_path() / programName);
        candidates.push_back(self.parent_path().parent_path() / "libexec" / "kelvortrevix" / programName);
    }
#ifdef KT_SCRIPT_WORKER_BUILD_PATH
    candidates.emplace_back(KT_SCRIPT_WORKER_BUILD_PATH);
#endif
    for (const auto& candidate : candidates) {
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

ScriptEngine::Outcome ScriptWorker::run(const ScriptEngine::Job& job, const ScriptStop& stop)
{
    ScriptEngine::Outcome outcome;
    const auto failed = [&](const std::string& detail) {
        outcome.startError = startErrorText(detail);
        return outcome;
    };
    static const std::optional<std::filesystem::path> path = program();
    if (!path)
        return failed(KelvorPlatform::tr("its helper program ") + programName +
                      KelvorPlatform::tr(" is missing. Install KelvorTrevix again."));

    const std::string frame = encodeJob(job);
    std::unique_ptr<Worker> worker = pool().take();
    // A kept worker may have ended since its last job (killed from outside): one fresh try.
    if (worker && !writeAll(worker->input(), frame))
        worker.reset();
    if (!worker) {
        try {
            worker = startWorker(*path);
        } catch (const KelvorPlatform::Error& error) {
            return failed(error.description());
        }
        if (!writeAll(worker->input(), frame))
            return failed(endedEarlyText());
    }

    const auto started = Clock::now();
    const auto seconds = [](double value) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::clamp(value, 0.0, 1e9)));
    };
    // The limit counts from the moment the scripts start, as the engine's own check does;
    // a worker that never gets there (a fresh one starting on a busy machine) has longer.
    auto deadline = started + seconds(job.limit + killGrace + startAllowance);
    std::optional<Clock::time_point> armedAt;
    std::optional<Clock::time_point> stopSentAt;
    std::optional<ScriptWatchdog::Reason> killedFor;
    bool ended = false;
    std::string received;
    std::optional<std::string> answer;

    while (!answer && !ended && !killedFor) {
        const auto now = Clock::now();
        if (!stopSentAt && stop.isStopped()) {
            const char stopByte = stopFrame;
            writeAll(worker->input(), std::string_view(&stopByte, 1));
            stopSentAt = now;
        }
        // A stop takes effect at the engine's next check once the scripts run: a script
        // that ends before that check is not stopped.
        if (stopSentAt && armedAt &&
            now - std::max(*stopSentAt, *armedAt) >= seconds(ScriptWatchdog::checkInterval + stopGrace)) {
            killedFor = ScriptWatchdog::Reason::cancelled;
            break;
        }
        if (now >= deadline) {
            killedFor = ScriptWatchdog::Reason::timedOut;
            break;
        }
        pollfd fd {worker->output(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, 20);
        if (ready < 0 && errno != EINTR) {
            ended = true;
            break;
        }
        if (ready <= 0)
            continue;
        char buffer[65536];
        const ssize_t count = ::read(worker->output(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ended = true;
            break;
        }
        received.append(buffer, static_cast<std::size_t>(count));
        if (!armedAt && !received.empty() && received[0] == armedFrame) {
            armedAt = Clock::now();
            deadline = *armedAt + seconds(job.limit + killGrace);
            received.erase(0, 1);
        }
        if (received.size() >= 9 && received[0] == answerFrame) {
            const std::uint64_t size = numberAt(std::string_view(received).substr(1, 8));
            if (received.size() - 9 >= size)
                answer = received.substr(9, size);
        } else if (!received.empty() && received[0] != answerFrame && received[0] != armedFrame) {
            ended = true;   // not our protocol
        }
    }

    if (killedFor) {
        worker->kill();
        outcome.reason = killedFor;
        return outcome;
    }
    if (!answer) {
        // Once the scripts run, the address-space cap is what ends a worker.
        if (!armedAt)
            return failed(endedEarlyText());
        outcome.reason = ScriptWatchdog::Reason::outOfMemory;
        return outcome;
    }
    try {
        outcome = ScriptEngine::decode(JSONReader::read(*answer));
    } catch (const KelvorPlatform::Error& error) {
        outcome.readBackError = error.description();
        return outcome;
    }
    const bool reusable = !stopSentAt && !outcome.reason && !outcome.startError;
    if (reusable && residentBytes(worker->pid()).value_or(SIZE_MAX) <= keptResidentBytes)
        pool().give(std::move(worker));
    return outcome;
}

int ScriptWorker::serve(int input, int output)
{
    KelvorPlatform::ignoreSigpipe();
    // Start the engine before the first job, so a job never pays for it.
    JSContextGroupRelease(JSContextGroupCreate());
    const std::optional<ScriptWatchdog::EngineFunctions>& functions = ScriptWatchdog::engineFunctions();

    for (;;) {
        std::string kind;
        if (!readExactly(input, 1, kind))
            break;
        if (kind[0] == stopFrame)
            continue;   // for a job that has already answered
        auto job = kind[0] == jobFrame ? readJob(input) : std::nullopt;
        if (!job)
            break;
        ScriptEngine::Outcome outcome;
        if (!functions) {
            outcome.startError = ScriptWatchdog::missingFunctionsText();
        } else {
            // The watchdog's checks read the parent's stop: no thread needs to wait for it.
            const ScriptStop stop;
            AddressSpaceCap cap(job->memoryBudget);
            outcome = ScriptEngine::run(
                *job, stop, *functions,
                [&] {
                    const char armedByte = armedFrame;
                    writeAll(output, std::string_view(&armedByte, 1));
                },
                [input] { return stopArrived(input); });
        }
        std::string frame(1, answerFrame);
        std::string text;
        try {
            text = JSONWriter::write(ScriptEngine::encode(outcome));
        } catch (const KelvorPlatform::Error& error) {
            ScriptEngine::Outcome failure;
            failure.reason = outcome.reason;
            failure.readBackError = error.description();
            text = JSONWriter::write(ScriptEngine::encode(failure));
        }
        appendField(frame, text);
        if (!writeAll(output, frame))
            break;
    }
    return 0;
}

} // namespace TrevixKit
