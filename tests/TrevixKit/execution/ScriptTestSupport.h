#pragma once
#include <TrevixKit/execution/ScriptRunner.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ScriptTest {

inline TrevixKit::ScriptInput input(TrevixKit::Event::Listen listen = TrevixKit::Event::Listen::test())
{
    TrevixKit::ScriptInput in;
    in.listen = std::move(listen);
    in.requestID = "req-1";
    in.requestName = "Get user";
    in.request = TrevixKit::Request("GET", "https://api.test/users/1");
    return in;
}

inline TrevixKit::HTTPResponse response(int status, std::string body, std::vector<TrevixKit::HTTPHeader> headers = {})
{
    TrevixKit::HTTPResponse r;
    r.statusCode = status;
    r.body.assign(body.begin(), body.end());
    r.headers = std::move(headers);
    r.duration = 0.1234;
    r.headerBytes = 100;
    r.bodyBytes = static_cast<std::int64_t>(body.size());
    return r;
}

inline TrevixKit::ScriptOutput run(const std::string& script, const TrevixKit::ScriptInput& in, double limit = 30)
{
    TrevixKit::ScriptStop stop;
    return TrevixKit::ScriptRunner::run({script}, in, stop, limit);
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sets a stop flag from another thread after a delay, as a user's stop button would.
class StopLater {
public:
    StopLater(TrevixKit::ScriptStop& stop, std::chrono::milliseconds delay)
        : m_thread([&stop, delay] {
            std::this_thread::sleep_for(delay);
            stop.stop();
        })
    {
    }
    ~StopLater() { m_thread.join(); }

private:
    std::thread m_thread;
};

} // namespace ScriptTest
