// What a user meets in the real window during big work: the built kelvortrevix runs on an X
// server of its own with openbox (its own HOME, runtime folder and no session bus), over spaces
// prepared for it, and is driven with xdotool as a person would, with keys and menus where it
// has them. Meanwhile a probe pings its main window every 20 ms (`_NET_WM_PING`) and keeps the
// longest time a ping waited for its answer: the longest the window could not be used. An
// action's figure counts from its key press until its result is in place (checked: files whole
// on disk, counts, exact bytes) and the program has gone quiet. An action whose result is
// wrong or never comes prints no line, and says why on stderr.
//   bench_window [part of a row's name...]     runs the rows whose names hold one of the words
// KT_BENCH_WINDOW_SHOTS=<folder> keeps a picture of the screen after each step there;
// KT_BENCH_WINDOW_KEEP=1 keeps the spaces made; KT_BENCH_WINDOW_PROGRAM measures another build.
#include "BigSpaces.h"
#include "Desktop.h"
#include "PingProbe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace KtBench;
using namespace std::chrono_literals;

namespace {

constexpr double target = 50;
const std::string termsDefaults = R"("termsAcceptedVersion": "2026-12-02", "termsAcceptedAt": "2026-12-10T09:00:00Z")";
const std::string teamID = "5b7c1d2e-3f40-4a51-8b62-7c83d94ea0b1";

std::vector<std::string> g_words;
// The program measured: the one built beside the benchmark, or KT_BENCH_WINDOW_PROGRAM.
std::string g_program = KT_APP_PROGRAM;
std::vector<std::string> g_lines;

bool wanted(const std::string& row)
{
    if (g_words.empty())
        return true;
    for (const auto& word : g_words)
        if (row.find(word) != std::string::npos)
            return true;
    return false;
}

void failed(const std::string& row, const std::string& why)
{
    std::fprintf(stderr, "bench_window: %s: no figure: %s\n", row.c_str(), why.c_str());
}

struct Gap {
    double wallMs = 0;
    double cpuMs = 0;   // the window thread's own CPU time meanwhile
};

// "ratio: <name> = <wall> (target <= 50); …its own CPU time <cpu> ms": on a busy machine the
// line is judged by the CPU figure, as the offscreen stall lines are.
void measured(const std::string& row, Gap gap)
{
    std::fprintf(stderr, "bench_window: %s: longest unanswered ping %.1f ms (%.0f ms of the window thread's CPU)\n", row.c_str(), gap.wallMs,
                 gap.cpuMs);
    char line[320];
    std::snprintf(line, sizeof line, "ratio: %s = %.1f (target <= %g); window thread's CPU time during that gap %.0f ms", row.c_str(),
                  gap.wallMs, target, gap.cpuMs);
    g_lines.emplace_back(line);
}

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// With KT_BENCH_WINDOW_SHOTS=<folder> (and the screen kept there, see main), each step leaves
// a picture of the screen, to see where a run went wrong.
void shot(const std::string& name)
{
    const char* folder = std::getenv("KT_BENCH_WINDOW_SHOTS");
    if (!folder)
        return;
    run({"python3", std::string(KT_SOURCE_DIR) + "/tests/KelvorTrevix/ui/shell/screen-pixels.py", std::string(folder) + "/Xvfb_screen0",
         "png", std::string(folder) + "/" + name + ".png"});
}

// The measure of one action: the probe restarted, the action, then the wait for its result
// (`done`, checked every 100 ms up to `limit`) and for the program to go quiet. Empty when the
// result never came.
std::optional<Gap> measure(App& app, PingProbe& probe, const std::function<bool()>& act, const std::function<bool()>& done,
                              std::chrono::seconds limit, std::string& why)
{
    // Work left from the steps before (or a row before) is not this action's.
    app.settle(limit);
    probe.restart();
    if (!act()) {
        why = "the keys could not be pressed";
        return std::nullopt;
    }
    if (!waitFor([&] { return done() || !app.alive(); }, limit) || !app.alive()) {
        why = app.alive() ? "the result did not come in " + std::to_string(limit.count()) + " s" : "the program ended:\n" + app.log();
        return std::nullopt;
    }
    if (!app.settle(limit))
        std::fprintf(stderr, "bench_window: the program was still busy %lld s after the result came\n", static_cast<long long>(limit.count()));
    const Gap gap {probe.longestGapMs(), probe.longestGapCPUMs()};
    if (probe.answered() == 0) {
        why = "the window answered no ping";
        return std::nullopt;
    }
    return gap;
}

fs::path personalSpace(const fs::path& home)
{
    return home / ".local/share/com.kelvor.kelvortrevix/Personal";
}

void writeDefaults(const fs::path& home, const std::string& extra)
{
    writeFile(home / ".config/com.kelvor.kelvortrevix/defaults.json", "{" + termsDefaults + extra + "}\n");
    writeFile(personalSpace(home) / "kelvortrevix.json", "{\"format\": 1}\n");
}

std::vector<std::string> gitEnvironment(const fs::path& home)
{
    return {"HOME=" + home.string(), "GIT_CONFIG_NOSYSTEM=1", "GIT_AUTHOR_NAME=Bench", "GIT_AUTHOR_EMAIL=bench@example.invalid",
            "GIT_COMMITTER_NAME=Bench", "GIT_COMMITTER_EMAIL=bench@example.invalid"};
}

bool git(const fs::path& home, const fs::path& folder, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"git", "-C", folder.string()});
    return run(arguments, gitEnvironment(home)).ok();
}

// ---- The personal space: imports, duplicate, move, a big row's click, a composer's paste ----

// The outline's rows, in the main window's points, as the window lays them out at 1600×1000
// with the sidebar's collections in file-browser order.
struct Layout {
    int sidebarX = 60;
    int firstRowY = 185;   // the first collection's row
    int rowHeight = 24;
};

class PersonalRun {
public:
    PersonalRun(const fs::path& scratch) : m_home(scratch / "personal")
    {
        writeDefaults(m_home, "");
        const fs::path space = personalSpace(m_home);
        // File-browser order: Alpha, Beta, Download, Echoes, Thirty (the imports come after).
        writeCollection(space, "Alpha", "alpha", 1, 10000);
        writeCollection(space, "Beta", "beta", 0, 0);
        m_peerStarted = startPeer(scratch);
        writeFile(space / "collections/Download/_collection.json", "{\"name\": \"Download\", \"id\": \"download\"}\n");
        writeFile(space / "collections/Download/Big.json", "{\"name\": \"Big\", \"id\": \"download-big\", \"request\": {\"method\": \"GET\", "
                                                              "\"url\": {\"raw\": \"http://127.0.0.1:" + m_port + "/big\"}}}\n");
        writeConnectionCollection(space, "Echoes", "ws://127.0.0.1:9/socket");
        writeCollection(space, "Thirty", "thirty", 30, 1000);
    }

    ~PersonalRun()
    {
        if (m_peer > 0) {
            ::kill(m_peer, SIGTERM);
            ::waitpid(m_peer, nullptr, 0);
        }
    }

    void runAll()
    {
        App app(g_program, m_home, {"KT_REPORT_TAB_STRIP=" + tabStrip().string()});
        if (const std::string problem = app.start(); !problem.empty()) {
            std::fprintf(stderr, "bench_window: the personal space's rows: %s\n", problem.c_str());
            return;
        }
        if (!app.settle(120s))
            std::fprintf(stderr, "bench_window: the program was still busy 2 min after start\n");
        PingProbe probe(app.mainWindow(), app.pid());
        if (!probe.problem().empty()) {
            std::fprintf(stderr, "bench_window: %s\n", probe.problem().c_str());
            return;
        }
        shot("personal-start");
        m_app = &app;
        m_probe = &probe;
        // Rows from the bottom of the outline up: a row unfolded pushes down only those below it.
        if (wanted("window_open_30k_collection_max_gap_ms"))
            openCollection();
        if (wanted("window_duplicate_30k_max_gap_ms"))
            duplicate();
        if (wanted("window_paste_1mib_max_gap_ms"))
            paste();
        if (wanted("window_send_pretty_20mb_max_gap_ms"))
            sendPretty();
        if (wanted("window_move_10k_max_gap_ms"))
            move();
        if (wanted("window_import_30k_max_gap_ms"))
            import("window_import_30k_max_gap_ms", collectionV21("Imported Big", 30, 1000), "Imported Big");
        if (wanted("window_import_openapi_30k_max_gap_ms"))
            import("window_import_openapi_30k_max_gap_ms", openAPI("Big API", 30000, 30), "Big API");
    }

private:
    fs::path collections() const { return personalSpace(m_home) / "collections"; }
    int rowY(int row) const { return m_layout.firstRowY + row * m_layout.rowHeight; }
    // Selects a collection row with a click, its children folded.
    bool clickRow(int row) const { return m_app->activate() && click(m_app->mainWindow(), m_layout.sidebarX, rowY(row)); }

    void paste()
    {
        const std::string row = "window_paste_1mib_max_gap_ms";
        // The connection's tab: Echoes unfolded, Echo selected (which opens it).
        clickRow(3);
        keys({"Right", "Down"});
        if (!waitFor([&] { return windowName(m_app->mainWindow()).find("Echo") == 0; }, 20s))
            return failed(row, "the Echo tab did not open (the title is \"" + windowName(m_app->mainWindow()) + "\")");
        shot("paste-tab");
        std::string json = "{\"items\": [";
        for (int index = 0; json.size() < (1u << 20) - 64; ++index)
            json += (index ? ", " : "") + std::string("{\"id\": ") + std::to_string(index) + ", \"name\": \"item " + std::to_string(index) + "\"}";
        json += "]}";
        if (!setClipboard(json))
            return failed(row, "xclip could not take the clipboard");
        click(m_app->mainWindow(), m_composerX, m_composerY);
        keys({"ctrl+a", "BackSpace"});
        std::string why;
        const auto gap = measure(
            *m_app, *m_probe, [] { return keys({"ctrl+v"}); },
            [] { return true; }, 60s, why);
        shot("paste-done");
        if (!gap)
            return failed(row, why);
        // The composer holds the bytes pasted, exactly: copied back out of it.
        setClipboard("not yet copied");
        keys({"ctrl+a", "ctrl+c"});
        const auto back = clipboard();
        if (!back || *back != json)
            return failed(row, "the composer holds " + std::to_string(back ? back->size() : 0) + " bytes, not the " + std::to_string(json.size())
                                   + " pasted");
        measured(row, *gap);
    }

    // A loopback HTTP peer that answers GET /big with a 20 MB one-line JSON document, and
    // notes each answer sent whole.
    bool startPeer(const fs::path& scratch)
    {
        const fs::path script = scratch / "peer.py";
        m_peerLog = scratch / "peer.log";
        writeFile(script, R"(import http.server, os, sys
folder = sys.argv[1]
parts = []
size = 0
index = 0
while size < 20000000:
    part = '{"id": %d, "name": "item %d", "tags": ["a", "b"], "value": %d.5}' % (index, index, index)
    parts.append(part)
    size += len(part) + 2
    index += 1
body = ('{"items": [' + ', '.join(parts) + ']}').encode()
with open(os.path.join(folder, 'big.json'), 'wb') as out:
    out.write(body)
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        with open(os.path.join(folder, 'peer.log'), 'a') as log:
            log.write('served %d\n' % len(body))
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
with open(os.path.join(folder, 'port.tmp'), 'w') as out:
    out.write(str(server.server_address[1]))
os.replace(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))
server.serve_forever()
)");
        m_peer = ::fork();
        if (m_peer == 0) {
            ::execlp("python3", "python3", script.c_str(), scratch.c_str(), nullptr);
            ::_exit(127);
        }
        if (!waitFor([&] { return fs::exists(scratch / "port"); }, 60s))
            return false;
        m_port = readFile(scratch / "port");
        m_body = readFile(scratch / "big.json");
        return true;
    }

    void sendPretty()
    {
        const std::string row = "window_send_pretty_20mb_max_gap_ms";
        if (!m_peerStarted)
            return failed(row, "the loopback peer did not start");
        clickRow(2);
        keys({"Right", "Down"});
        if (!waitFor([&] { return windowName(m_app->mainWindow()).find("Big") == 0; }, 20s))
            return failed(row, "the Big tab did not open (the title is \"" + windowName(m_app->mainWindow()) + "\")");
        m_app->settle(30s);
        std::string why;
        const std::string served = "served " + std::to_string(m_body.size()) + "\n";
        const auto gap = measure(
            *m_app, *m_probe, [] { return keys({"ctrl+Return"}); }, [&] { return readFile(m_peerLog) == served; }, 120s, why);
        shot("send-done");
        if (!gap)
            return failed(row, why);
        // The response's body, shown Pretty (JSON's first mode), copied whole with the Body
        // section's copy button: the body as received.
        setClipboard("not yet copied");
        click(m_app->mainWindow(), m_copyBodyX, m_copyBodyY);
        std::optional<std::string> copied;
        waitFor([&] { return (copied = clipboard()) && copied->size() >= m_body.size(); }, 30s);
        if (!copied || copied->size() < m_body.size() || copied->front() != '{')
            return failed(row, "the response's view holds " + std::to_string(copied ? copied->size() : 0) + " bytes, not the "
                                   + std::to_string(m_body.size()) + " sent");
        measured(row, *gap);
    }

    void openCollection()
    {
        const std::string row = "window_open_30k_collection_max_gap_ms";
        m_app->activate();
        const int before = tabs();
        std::string why;
        const auto gap = measure(
            *m_app, *m_probe, [&] { return click(m_app->mainWindow(), m_layout.sidebarX, rowY(4)); },
            [&] { return tabs() == before + 1; }, 120s, why);
        shot("open-done");
        if (!gap)
            return failed(row, why + " (" + std::to_string(tabs()) + " tabs, " + std::to_string(before) + " before)");
        measured(row, *gap);
    }

    void duplicate()
    {
        const std::string row = "window_duplicate_30k_max_gap_ms";
        const auto before = collectionFolders();
        clickRow(4);
        // The collection's menu: Add Request, Add Connection, Add Folder, Edit Collection,
        // Rename…, Duplicate.
        keys({"Menu"});
        std::this_thread::sleep_for(500ms);
        keys({"Down", "Down", "Down", "Down", "Down", "Down"});
        shot("duplicate-menu");
        std::string why;
        fs::path copy;
        const auto gap = measure(
            *m_app, *m_probe, [] { return keys({"Return"}); },
            [&] {
                for (const auto& folder : collectionFolders())
                    if (!before.contains(folder) && requestFiles(folder) == 30000) {
                        copy = folder;
                        return true;
                    }
                return false;
            },
            300s, why);
        shot("duplicate-done");
        if (!gap)
            return failed(row, why);
        std::string problem;
        if (!filesWhole(copy, &problem) || requestFiles(collections() / "Thirty") != 30000)
            return failed(row, problem.empty() ? "the original lost requests" : problem);
        measured(row, *gap);
    }

    void move()
    {
        const std::string row = "window_move_10k_max_gap_ms";
        // Alpha unfolded, its folder selected; the folder's menu: Add Request, Add Connection,
        // Add Folder, Edit Folder, Rename…, Duplicate, Move To; its places open on the first
        // one that can take the folder: Beta (Alpha, where it is, can't).
        clickRow(0);
        keys({"Right", "Down"});
        std::this_thread::sleep_for(500ms);
        keys({"Menu"});
        std::this_thread::sleep_for(500ms);
        keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right"});
        std::this_thread::sleep_for(500ms);
        shot("move-menu");
        std::string why;
        const fs::path moved = collections() / "Beta" / "Folder 0";
        const auto gap = measure(
            *m_app, *m_probe, [] { return keys({"Return"}); },
            [&] { return requestFiles(moved) == 10000 && !fs::exists(collections() / "Alpha" / "Folder 0"); }, 300s, why);
        shot("move-done");
        if (!gap)
            return failed(row, why + " (Beta holds " + std::to_string(requestFiles(collections() / "Beta")) + " requests, Alpha "
                                   + std::to_string(requestFiles(collections() / "Alpha")) + ")");
        std::string problem;
        if (!filesWhole(collections() / "Beta", &problem))
            return failed(row, problem);
        measured(row, *gap);
    }

    void import(const std::string& row, const std::string& document, const std::string& name)
    {
        const fs::path folder = collections() / name;
        m_app->activate();
        keys({"ctrl+o"});
        std::vector<std::uint32_t> sheets;
        if (!waitFor([&] { return !(sheets = m_app->dialogs()).empty(); }, 20s))
            return failed(row, "Ctrl+O showed no Import sheet");
        if (!setClipboard(document))
            return failed(row, "xclip could not take the clipboard");
        // The paste field, then the Import button: the sheet's last.
        click(sheets.front(), m_pasteX, m_pasteY);
        keys({"ctrl+v"});
        m_app->settle(120s);
        shot(row + "-pasted");
        std::string why;
        const auto gap = measure(
            *m_app, *m_probe, [&] { return click(sheets.front(), m_importX, m_importY); },
            [&] { return m_app->dialogs().empty() && requestFiles(folder) == 30000; }, 300s, why);
        shot(row + "-done");
        if (!gap)
            return failed(row, why + " (" + std::to_string(requestFiles(folder)) + " requests on disk)");
        std::string problem;
        if (!filesWhole(folder, &problem))
            return failed(row, problem);
        measured(row, *gap);
    }

    fs::path tabStrip() const { return m_home / "tab-strip.txt"; }
    // How many tabs the window shows, from the line it keeps in the tab strip's report.
    int tabs() const
    {
        const std::string line = readFile(tabStrip());
        return line.starts_with("tabs ") ? std::atoi(line.c_str() + 5) : -1;
    }

    std::set<fs::path> collectionFolders() const
    {
        std::set<fs::path> found;
        // Hidden folders are the program's staging, not collections yet.
        for (const auto& entry : fs::directory_iterator(collections()))
            if (!entry.path().filename().string().starts_with("."))
                found.insert(entry.path());
        return found;
    }

    fs::path m_home;
    Layout m_layout;
    App* m_app = nullptr;
    PingProbe* m_probe = nullptr;
    pid_t m_peer = -1;
    bool m_peerStarted = false;
    std::string m_port, m_body;
    fs::path m_peerLog;
    int m_copyBodyX = 1256, m_copyBodyY = 486;
    int m_composerX = 896, m_composerY = 370;
    int m_pasteX = 275, m_pasteY = 290;     // in the Import sheet
    int m_importX = 504, m_importY = 391;
};

// ---- The team space of 120,000 requests: a switch to it, a save, an outside pull -------------

class TeamRun {
public:
    explicit TeamRun(const fs::path& scratch) : m_home(scratch / "team-home"), m_space(scratch / "team"), m_remote(scratch / "remote.git")
    {
    }

    // The space and its remote, with a teammate's commit there that renames one request.
    std::string prepare()
    {
        const auto started = std::chrono::steady_clock::now();
        fs::create_directories(m_space);
        fs::create_directories(m_home);
        writeFile(m_space / "kelvortrevix.json", "{\n  \"format\" : 1\n}\n");
        for (int c = 0; c < 12; ++c)
            writeCollection(m_space, "Collection " + std::to_string(c), "team" + std::to_string(c), 10, 1000);
        if (!git(m_home, m_space, {"init", "-q", "-b", "main"}) || !git(m_home, m_space, {"add", "-A"})
            || !git(m_home, m_space, {"commit", "-q", "-m", "Start"}))
            return "the team space's first commit failed";
        if (!run({"git", "clone", "-q", "--bare", "--local", m_space.string(), m_remote.string()}, gitEnvironment(m_home)).ok()
            || !git(m_home, m_space, {"remote", "add", "origin", m_remote.string()}) || !git(m_home, m_space, {"fetch", "-q", "origin"})
            || !git(m_home, m_space, {"branch", "-q", "--set-upstream-to=origin/main", "main"}))
            return "the team space's remote could not be made";
        // The teammate's rename, made in a temporary index so that the work tree stays as it is.
        const std::string from = "collections/Collection 5/Folder 5/Request 5-500.json";
        m_renamed = "collections/Collection 5/Folder 5/Renamed 5-500.json";
        std::string bytes = readFile(m_space / from);
        const auto at = bytes.find("Request 5-500");
        if (at == std::string::npos)
            return "the request to rename has no name";
        bytes.replace(at, std::string("Request 5-500").size(), "Renamed 5-500");
        m_renamedBytes = bytes;
        auto environment = gitEnvironment(m_home);
        environment.push_back("GIT_INDEX_FILE=" + (m_home / "teammate.index").string());
        const auto gitIn = [&](std::vector<std::string> arguments, const std::string* input = nullptr) {
            arguments.insert(arguments.begin(), {"git", "-C", m_space.string()});
            return run(arguments, environment, input);
        };
        const Ran blob = gitIn({"hash-object", "-w", "--stdin"}, &bytes);
        if (!gitIn({"read-tree", "HEAD"}).ok() || !blob.ok() || !gitIn({"update-index", "--remove", "--force-remove", from}).ok()
            || !gitIn({"update-index", "--add", "--cacheinfo", "100644," + blob.out.substr(0, blob.out.find('\n')) + "," + m_renamed}).ok())
            return "the teammate's rename could not be staged";
        const Ran tree = gitIn({"write-tree"});
        const std::string message = "Rename one request";
        const Ran commit = gitIn({"commit-tree", tree.out.substr(0, tree.out.find('\n')), "-p", "HEAD", "-m", message});
        if (!tree.ok() || !commit.ok())
            return "the teammate's commit failed";
        if (!git(m_home, m_space, {"push", "-q", "origin", commit.out.substr(0, commit.out.find('\n')) + ":refs/heads/main"}))
            return "the teammate's commit could not reach the remote";
        writeDefaults(m_home, ", \"teamSpaces\": \"[{\\\"id\\\":\\\"" + teamID + "\\\",\\\"path\\\":\\\"" + m_space.string()
                                  + "\\\"}]\"");
        std::fprintf(stderr, "bench_window: the team space of 120,000 requests took %.0f s to make\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        return {};
    }

    void runAll()
    {
        if (const std::string problem = prepare(); !problem.empty()) {
            for (const char* row : {"window_space_switch_120k_max_gap_ms", "window_save_120k_max_gap_ms", "window_outside_pull_120k_max_gap_ms"})
                if (wanted(row))
                    failed(row, problem);
            return;
        }
        App app(g_program, m_home, {"GIT_CONFIG_NOSYSTEM=1"});
        if (const std::string problem = app.start(); !problem.empty()) {
            std::fprintf(stderr, "bench_window: the team space's rows: %s\n", problem.c_str());
            return;
        }
        app.settle(60s);
        PingProbe probe(app.mainWindow(), app.pid());
        if (!probe.problem().empty()) {
            std::fprintf(stderr, "bench_window: %s\n", probe.problem().c_str());
            return;
        }
        m_app = &app;
        m_probe = &probe;
        shot("team-start");
        // The switch opens the team space; the other rows need it open.
        switchSpace();
        if (wanted("window_save_120k_max_gap_ms"))
            save();
        if (wanted("window_outside_pull_120k_max_gap_ms"))
            pull();
    }

private:
    void switchSpace()
    {
        const std::string row = "window_space_switch_120k_max_gap_ms";
        const fs::path defaults = m_home / ".config/com.kelvor.kelvortrevix/defaults.json";
        // The space menu's button, then its second choice: the team space.
        m_app->activate();
        click(m_app->mainWindow(), m_spaceButtonX, m_spaceButtonY);
        std::this_thread::sleep_for(500ms);
        keys({"Down", "Down"});
        shot("switch-menu");
        std::string why;
        const auto gap = measure(
            *m_app, *m_probe, [] { return keys({"Return"}); },
            [&] { return readFile(defaults).find("\"currentSpace\"") != std::string::npos && readFile(defaults).find(teamID) != std::string::npos; },
            300s, why);
        shot("switch-done");
        if (!gap)
            return failed(row, why);
        if (wanted(row))
            measured(row, *gap);
    }

    void save()
    {
        const std::string row = "window_save_120k_max_gap_ms";
        const fs::path file = m_space / "collections/Collection 0/Folder 0/Request 0-0.json";
        // The first collection unfolded, its first folder unfolded, its first request selected
        // (which opens it); the URL field, a change, Ctrl+S.
        m_app->activate();
        click(m_app->mainWindow(), 60, 185);
        keys({"Right", "Down", "Right", "Down"});
        if (!waitFor([&] { return windowName(m_app->mainWindow()).find("Request 0-0") == 0; }, 60s))
            return failed(row, "the request's tab did not open (the title is \"" + windowName(m_app->mainWindow()) + "\")");
        // A team space's request shows who changed it last above the URL field, once git has
        // answered: the field lies lower than in a personal space.
        m_app->settle(60s);
        click(m_app->mainWindow(), 600, 184);
        keys({"End"});
        typeText("&saved=1");
        m_app->settle(30s);
        shot("save-typed");
        std::string why;
        const auto gap = measure(
            *m_app, *m_probe, [] { return keys({"ctrl+s"}); }, [&] { return readFile(file).find("saved=1") != std::string::npos; }, 120s,
            why);
        shot("save-done");
        if (!gap)
            return failed(row, why);
        const Ran status = run({"git", "-C", m_space.string(), "status", "--porcelain"}, gitEnvironment(m_home));
        if (std::count(status.out.begin(), status.out.end(), '\n') != 1)
            return failed(row, "the save changed other files than the request's:\n" + status.out);
        measured(row, *gap);
    }

    void pull()
    {
        const std::string row = "window_outside_pull_120k_max_gap_ms";
        const fs::path old = m_space / "collections/Collection 5/Folder 5/Request 5-500.json";
        std::string why;
        Ran pulled;
        // The pull runs from outside, as in a terminal beside the window.
        const auto gap = measure(
            *m_app, *m_probe,
            [&] {
                pulled = run({"git", "-C", m_space.string(), "pull", "-q", "--no-rebase", "--no-edit"}, gitEnvironment(m_home));
                return true;
            },
            [&] { return !fs::exists(old) && readFile(m_space / m_renamed) == m_renamedBytes; }, 300s, why);
        shot("pull-done");
        if (!pulled.ok())
            return failed(row, "git pull failed");
        if (!gap)
            return failed(row, why);
        // The window rereads the space; the renamed file stays as pulled and no request is lost.
        std::size_t total = 0;
        for (int c = 0; c < 12; ++c)
            total += requestFiles(m_space / "collections" / ("Collection " + std::to_string(c)));
        if (total != 120000 || readFile(m_space / m_renamed) != m_renamedBytes)
            return failed(row, "after the reread the space holds " + std::to_string(total) + " requests, or the renamed one changed");
        measured(row, *gap);
    }

    fs::path m_home, m_space, m_remote;
    std::string m_renamed, m_renamedBytes;
    App* m_app = nullptr;
    PingProbe* m_probe = nullptr;
    int m_spaceButtonX = 100, m_spaceButtonY = 75;
};

bool hasTools()
{
    for (const char* tool : {"openbox", "xdotool", "xprop", "xclip", "git", "python3"}) {
        if (!run({"sh", "-c", std::string("command -v ") + tool}, {}, nullptr, true).ok()) {
            std::printf("bench_window needs %s\n", tool);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index)
        g_words.emplace_back(argv[index]);
    if (const char* program = std::getenv("KT_BENCH_WINDOW_PROGRAM"))
        g_program = program;
    // First, a display of our own: the benchmark starts itself again under with-xvfb.sh.
    if (!std::getenv("KT_BENCH_WINDOW_DISPLAY")) {
        std::string server = "-screen 0 1600x1000x24";
        if (const char* folder = std::getenv("KT_BENCH_WINDOW_SHOTS"))
            server += std::string(" -fbdir ") + folder;
        std::vector<std::string> command {std::string(KT_SOURCE_DIR) + "/tests/support/with-xvfb.sh", "-s", server, fs::read_symlink("/proc/self/exe").string()};
        for (int index = 1; index < argc; ++index)
            command.emplace_back(argv[index]);
        const Ran inner = run(command, {"KT_BENCH_WINDOW_DISPLAY=1"});
        std::fputs(inner.out.c_str(), stdout);
        return 0;
    }
    if (!hasTools())
        return 0;
    char pattern[] = "/tmp/kt-bench-window-XXXXXX";
    if (!::mkdtemp(pattern))
        return 0;
    const fs::path scratch = pattern;

    // The window manager, which the window's placement and activation wait on.
    const fs::path wmHome = scratch / "wm";
    fs::create_directories(wmHome);
    const pid_t wm = ::fork();
    if (wm == 0) {
        ::execlp("sh", "sh", "-c", "HOME=\"$0\" exec openbox --sm-disable >\"$0/wm.log\" 2>&1", wmHome.c_str(), nullptr);
        ::_exit(127);
    }
    if (!waitFor([] { return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {}, nullptr, true).out.find("window id") != std::string::npos; },
                 30s)) {
        std::printf("bench_window: openbox did not take over the display\n");
    } else {
        if (wanted("window_paste") || wanted("window_open") || wanted("window_duplicate") || wanted("window_move")
            || wanted("window_import")) {
            PersonalRun personal(scratch);
            personal.runAll();
        }
        if (wanted("window_space_switch") || wanted("window_save") || wanted("window_outside_pull")) {
            TeamRun team(scratch);
            team.runAll();
        }
    }
    if (wm > 0) {
        ::kill(wm, SIGTERM);
        ::waitpid(wm, nullptr, 0);
    }
    if (!std::getenv("KT_BENCH_WINDOW_KEEP")) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    for (const auto& line : g_lines)
        std::printf("%s\n", line.c_str());
    return 0;
}
