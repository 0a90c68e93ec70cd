// The worker's side of the script worker: built into the helper program only, as it runs
// the script engine.
#include <TrevixKit/execution/ScriptFrames.h>
#include <TrevixKit/execution/ScriptWorker.h>

#include <TrevixKit/model/JSONReader.h>
#include <TrevixKit/model/JSONWriter.h>
#include <platform/Error.h>
#include <platform/Process.h>

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

namespace TrevixKit {

namespace {

using namespace ScriptFrames;

// What the worker may grow by past the budget before allocations fail: the engine's
// overhead, code and thread stacks, and one check interval of growth before the heap check
// ends the script with its own sentence.
constexpr std::size_t addressSpaceSlack = 256ULL * 1024 * 1024;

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
        if (kind[0] == ScriptFrames::stop)
            continue;   // for a job that has already answered
        auto job = kind[0] == ScriptFrames::job ? readJob(input) : std::nullopt;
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
                    const char armedByte = ScriptFrames::armed;
                    writeAll(output, std::string_view(&armedByte, 1));
                },
                [input] { return stopArrived(input); });
        }
        std::string frame(1, ScriptFrames::answer);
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
