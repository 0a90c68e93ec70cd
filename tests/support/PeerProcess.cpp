#include <tests/support/PeerProcess.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace KtTest {

namespace {

sockaddr_in loopback(unsigned short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Inodes of the sockets listening on `port` (any address), from the kernel's tables.
std::set<unsigned long> listeningInodes(unsigned short port)
{
    std::set<unsigned long> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(table);
        std::string line;
        std::getline(file, line);   // the heading
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                  timeout >> inode))
                continue;
            const auto colon = local.rfind(':');
            if (state != "0A" || colon == std::string::npos)
                continue;
            if (std::stoul(local.substr(colon + 1), nullptr, 16) == port)
                inodes.insert(inode);
        }
    }
    return inodes;
}

struct ProcessEntry {
    int pid = 0;
    int parent = 0;
    int group = 0;
    char state = '?';
};

// Every process the kernel lists, from /proc/<pid>/stat.
std::vector<ProcessEntry> processTable()
{
    std::vector<ProcessEntry> table;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& entry = it->path();
        const std::string name = entry.filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry / "stat");
        std::string stat;
        std::getline(file, stat);
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        ProcessEntry process;
        process.pid = std::stoi(name);
        if (rest >> process.state >> process.parent >> process.group)
            table.push_back(process);
    }
    return table;
}

// An ended process waiting for its parent to collect it runs nothing.
bool running(const ProcessEntry& process)
{
    return process.state != 'Z' && process.state != 'X' && process.state != 'x';
}

// The process and every process below it (a peer may listen from a child it started).
std::vector<int> processTree(int root, const std::vector<ProcessEntry>& table = processTable())
{
    std::map<int, std::vector<int>> children;
    for (const ProcessEntry& process : table)
        children[process.parent].push_back(process.pid);
    std::vector<int> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const int child : children[tree[i]])
            tree.push_back(child);
    return tree;
}

// The groups of the peers alive in this process, for the last resort below: a test ended by a
// signal runs no destructor, and its peers, in groups of their own, would not see a terminal's
// Ctrl+C either. Each slot names the process that started the peer: a child forked by a test
// inherits the table and must not end its parent's peers.
struct GroupSlot {
    std::atomic<int> group {0};
    std::atomic<int> owner {0};
};
std::array<GroupSlot, 64> liveGroups;

void endLiveGroups(int signal)
{
    const int self = ::getpid();
    for (GroupSlot& slot : liveGroups) {
        const int group = slot.group.load();
        if (group > 0 && slot.owner.load() == self)
            ::kill(-group, SIGKILL);
    }
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

void rememberGroup(int group)
{
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction current {};
            // Only where the signal would end the process anyway: a test's own handler stays.
            if (::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
                current.sa_handler == SIG_DFL)
                std::signal(signal, endLiveGroups);
        }
    });
    for (GroupSlot& slot : liveGroups) {
        int empty = 0;
        if (slot.group.compare_exchange_strong(empty, group)) {
            slot.owner = ::getpid();
            return;
        }
    }
}

void forgetGroup(int group)
{
    for (GroupSlot& slot : liveGroups) {
        int expected = group;
        if (slot.owner.load() == ::getpid() && slot.group.compare_exchange_strong(expected, 0))
            return;
    }
}

// Whether the socket listening on `port` belongs to `pid` or a process below it. Another test's
// peer may hold the port for a moment before ours fails to bind it; its answer must not count.
bool listenerBelongsTo(int pid, unsigned short port)
{
    const auto inodes = listeningInodes(port);
    if (inodes.empty())
        return true;   // not visible in the tables: nothing to tell it apart by
    for (const int member : processTree(pid)) {
        std::error_code error;
        const std::filesystem::path folder = "/proc/" + std::to_string(member) + "/fd";
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            const std::string target = std::filesystem::read_symlink(it->path(), ignored).string();
            if (target.starts_with("socket:[") &&
                inodes.contains(std::stoul(target.substr(8))))
                return true;
        }
    }
    return false;
}

} // namespace

// Test processes run side by side, and a port released here is free until its peer binds it: a
// second process could be handed the same number in that gap, and its client would then talk to
// the first process's peer. So each port handed out is also locked, for the life of the process,
// through a file named after it in a folder every test process shares; a port whose file another
// process holds is passed over.
unsigned short freeLoopbackPort()
{
    static const std::string folder = "/tmp/kt-test-ports-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make the folder of test port locks: " + folder);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        auto address = loopback(0);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd >= 0)
                ::close(fd);
            throw std::runtime_error("no free loopback port");
        }
        const unsigned short port = ntohs(address.sin_port);
        const std::string lockFile = folder + "/" + std::to_string(port);
        const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0) {
            ::close(fd);
            throw std::runtime_error("cannot open the test port lock " + lockFile);
        }
        // Held until the process ends; the descriptor is left open on purpose.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            ::close(fd);
            return port;
        }
        ::close(lock);
        ::close(fd);
    }
    throw std::runtime_error("no free loopback port without a lock held by another test");
}

bool underCI()
{
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

bool programExists(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

PeerProcess::PeerProcess(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A group of its own, so that stopping reaches what the peer starts; the signals that stop
    // it are delivered whatever the test's threads block.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    const int rc = posix_spawnp(&m_pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + arguments.front());
    m_group = m_pid;
    rememberGroup(m_group);
}

PeerProcess::~PeerProcess()
{
    stop();
}

void PeerProcess::stop()
{
    if (m_group <= 0)
        return;
    // Everything to end: the group, and whatever below the peer left it (a daemon's own session).
    std::set<int> members;
    const auto gather = [&] {
        const auto table = processTable();
        if (m_pid > 0)
            for (const int below : processTree(m_pid, table))
                members.insert(below);
        for (const ProcessEntry& process : table)
            if (process.group == m_group)
                members.insert(process.pid);
        std::set<int> left;
        for (const ProcessEntry& process : table)
            if (members.contains(process.pid) && running(process))
                left.insert(process.pid);
        members = left;
        return !members.empty();
    };
    const auto reapPeer = [&] {
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            m_pid = -1;
    };
    const auto signalAll = [&](int signal) {
        if (members.empty())   // the group is gone: its number may be another's by now
            return;
        ::kill(-m_group, signal);
        for (const int member : members)
            ::kill(member, signal);
    };
    gather();
    signalAll(SIGTERM);
    bool left = true;
    for (int i = 0; i < 50 && left; ++i) {
        reapPeer();
        left = gather();
        if (left)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What ignored SIGTERM ends now; a process in the kernel's uninterruptible sleep still takes
    // a moment after SIGKILL, so the wait goes on until the table is clear.
    for (int i = 0; left && i < 500; ++i) {
        signalAll(SIGKILL);
        reapPeer();
        left = gather();
        if (left)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, 0);
    forgetGroup(m_group);
    m_pid = -1;
    m_group = -1;
}

bool PeerProcess::waitForPort(unsigned short port, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto address = loopback(port);
        const bool up = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (up && listenerBelongsTo(m_pid, port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace KtTest
