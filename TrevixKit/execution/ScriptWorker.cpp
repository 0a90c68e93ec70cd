#include <TrevixKit/execution/ScriptWorker.h>

#include <TrevixKit/execution/ScriptFrames.h>
#include <TrevixKit/model/JSONReader.h>
#include <TrevixKit/model/JSONWriter.h>
#include <platform/Error.h>
#include <platform/Process.h>
#include <platform/Translate.h>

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

using namespace ScriptFrames;
using Clock = std::chrono::steady_clock;

// A worker that holds more than this after a job is ended rather than kept.
constexpr std::size_t keptResidentBytes = 256ULL * 1024 * 1024;
constexpr std::size_t keptWorkers = 2;

std::string encodeJob(const ScriptEngine::Job& job)
{
    const std::string header = JSONWriter::write(JSONObject {{"limit", job.limit},
                                                             {"budget", static_cast<double>(job.memoryBudget)},
                                                             {"hasBody", job.body.has_value()}});
    std::string frame(1, ScriptFrames::job);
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
        return failed(KelvorPlatform::tr("its helper program %1 is missing. Install KelvorTrevix again.", {programName}));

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
            const char stopByte = ScriptFrames::stop;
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
        if (!armedAt && !received.empty() && received[0] == ScriptFrames::armed) {
            armedAt = Clock::now();
            deadline = *armedAt + seconds(job.limit + killGrace);
            received.erase(0, 1);
        }
        if (received.size() >= 9 && received[0] == ScriptFrames::answer) {
            const std::uint64_t size = numberAt(std::string_view(received).substr(1, 8));
            if (received.size() - 9 >= size)
                answer = received.substr(9, size);
        } else if (!received.empty() && received[0] != ScriptFrames::answer && received[0] != ScriptFrames::armed) {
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

} // namespace TrevixKit
