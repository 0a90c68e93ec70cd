/*
 * Times another program's window thread by sending it numbered pings from a thread of its own and
 * matching the answers by number. That thread alone uses the X connection between the constructor
 * and the join in the destructor; the measures it shares with the callers are guarded by m_lock. A
 * caller checks problem() first, calls restart() just before the action to measure, and reads the
 * gaps afterwards.
 */
#include "PingProbe.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace KtBench {

namespace {

// The period bounds the error: a 300 ms freeze that begins just after an answered ping is met by
// the next one up to 20 ms later, and may read as 280 ms.
constexpr auto period = std::chrono::milliseconds(20);

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create the name if it does not exist yet, so XCB_ATOM_NONE comes
    // back only when the request failed.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

// On Linux the main thread's id equals the process id, so the path with the number twice names the
// window thread alone and leaves out the program's other threads.
PingProbe::PingProbe(xcb_window_t window, int program)
    : m_window(window), m_stat("/proc/" + std::to_string(program) + "/task/" + std::to_string(program) + "/stat")
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and the destructor still has to release it.
    // Returning early leaves m_thread unstarted, which is why the destructor tests joinable().
    if (!m_connection || xcb_connection_has_error(m_connection)) {
        m_problem = "the probe could not connect to the X server";
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int index = 0; index < screenNumber && screens.rem; ++index)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
    m_protocols = atom(m_connection, "WM_PROTOCOLS");
    m_ping = atom(m_connection, "_NET_WM_PING");
    // The answer goes to the root window, to the clients that listen there for structure
    // changes (and to the window manager, which redirects them).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The checked form waits for the server's verdict, so a refusal is known before the thread
    // starts. An event mask belongs to one client, so other listeners on the root window keep
    // theirs.
    const auto cookie = xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
        std::free(error);
        m_problem = "the probe could not listen on the root window";
        return;
    }
    m_thread = std::thread([this] { run(); });
}

PingProbe::~PingProbe()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    // The thread looks at m_stop each turn and sleeps about 20 ms at most, so the join is short.
    // It must come before the disconnect, since the thread uses the connection until it returns.
    if (m_thread.joinable())
        m_thread.join();
    if (m_connection)
        xcb_disconnect(m_connection);
}

void PingProbe::restart()
{
    // Pings still waiting stay in m_waiting: a window that is already stuck goes on counting, but
    // only from this moment.
    std::lock_guard guard(m_lock);
    m_since = Clock::now();
    m_longest = {};
    m_longestCPU = 0;
    m_answered = 0;
}

double PingProbe::longestGapMs()
{
    std::lock_guard guard(m_lock);
    Clock::duration longest = m_longest;
    // Numbers rise, so the first entry is the oldest ping. Sent at 100 ms, with a restart at 150
    // and now at 400, it counts as 250 ms.
    if (!m_waiting.empty())
        longest = std::max(longest, Clock::now() - std::max(m_waiting.begin()->second.at, m_since));
    return std::chrono::duration<double, std::milli>(longest).count();
}

double PingProbe::longestGapCPUMs()
{
    std::lock_guard guard(m_lock);
    return m_longestCPU;
}

double PingProbe::longestGapFromSeconds()
{
    std::lock_guard guard(m_lock);
    return std::chrono::duration<double>(m_longestFrom.time_since_epoch()).count();
}

double PingProbe::threadCPUMs() const
{
    std::FILE* file = std::fopen(m_stat.c_str(), "r");
    if (!file)
        return 0;
    char text[1024];
    const std::size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[size] = 0;
    // The fields after the thread's name, which is in parentheses and may hold spaces: the
    // 14th and 15th are its user and system time in clock ticks.
    const char* at = std::strrchr(text, ')');
    if (!at)
        return 0;
    unsigned long long user = 0, system = 0;
    // The eleven starred items skip fields 3 to 13 and are not counted in the result, so 2 means
    // that both times were read.
    if (std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return 0;
    return double(user + system) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

long PingProbe::answered()
{
    std::lock_guard guard(m_lock);
    return m_answered;
}

void PingProbe::send()
{
    xcb_client_message_event_t ping {};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = m_window;
    ping.type = m_protocols;
    ping.data.data32[0] = m_ping;
    // The client sends the message back with its data intact, so the window here and the number in
    // slot 1, where a window manager puts a timestamp, identify the answer.
    ping.data.data32[2] = m_window;
    // Read before taking the lock, so callers do not wait on the /proc file.
    const double cpu = threadCPUMs();
    {
        std::lock_guard guard(m_lock);
        ping.data.data32[1] = m_next;
        m_waiting.emplace(m_next++, Sent {Clock::now(), cpu});
    }
    // No event mask: a client message with none goes to the window's own client.
    xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
    // xcb only queues requests; unflushed, the ping would sit in the buffer while its waiting time
    // ran.
    xcb_flush(m_connection);
}

void PingProbe::receive(Clock::time_point now)
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        // The top bit marks events made by a client with SendEvent, as these answers are, so it is
        // masked off before the comparison.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            continue;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // The window manager pings too, and its answers come here as well: only ours count.
        if (message->type != m_protocols || message->data.data32[0] != m_ping || message->data.data32[2] != m_window)
            continue;
        const double cpu = threadCPUMs();
        std::lock_guard guard(m_lock);
        const auto found = m_waiting.find(message->data.data32[1]);
        if (found == m_waiting.end())
            continue;
        const auto waited = now - std::max(found->second.at, m_since);
        if (waited > m_longest) {
            m_longest = waited;
            m_longestCPU = cpu - found->second.cpuMs;
            m_longestFrom = std::max(found->second.at, m_since);
        }
        // A ping sent before restart() can set the longest gap with its remaining wait, but is not
        // counted as an answer of the new measure.
        if (found->second.at >= m_since)
            ++m_answered;
        // Answers come in order: an older ping still waiting was lost, not late.
        m_waiting.erase(m_waiting.begin(), std::next(found));
    }
}

void PingProbe::run()
{
    auto next = Clock::now();
    const int descriptor = xcb_get_file_descriptor(m_connection);
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            if (m_stop)
                return;
        }
        if (xcb_connection_has_error(m_connection))
            return;
        auto now = Clock::now();
        if (now >= next) {
            send();
            next += period;
            if (next < now)
                next = now + period;   // the probe itself was held up: no burst to catch up
        }
        // The wait is clamped at 0 below because a negative timeout would make poll() sleep
        // without limit. Rounding down to whole milliseconds may wake the loop slightly early; it
        // then goes round again until the ping is due.
        const int wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count());
        pollfd ready {descriptor, POLLIN, 0};
        ::poll(&ready, 1, std::max(wait, 0));
        receive(Clock::now());
    }
}

} // namespace KtBench
