// What a user meets in the real window during big work: the built kelvortrevix runs on an X
// server of its own with openbox (its own HOME, runtime folder and no session bus), over spaces
// prepared for it, and is driven with xdotool as a person would, with keys and menus where it
// has them. Meanwhile a probe pings its main window every 20 ms (`_NET_WM_PING`) and keeps the
// longest time a ping waited for its answer: the longest the window could not be used. An
// action's figure counts from its key press until the window shows its result (text copied
// out of the view, or the space's counts and the commit page's rows the program reports with
// KT_REPORT_SPACE; besides, files whole on disk) and the program has gone quiet. An action whose
// result is wrong or never shown, or whose program never goes quiet, prints no line, and says
// why on stderr.
//   bench_window [part of a row's name...]     runs the rows whose names hold one of the words
// KT_BENCH_WINDOW_SHOTS=<folder> keeps a picture of the screen after each step there;
// KT_BENCH_WINDOW_KEEP=1 keeps the spaces made; KT_BENCH_WINDOW_PROGRAM measures another build.
// KT_BENCH_WINDOW_KILL=1 measures nothing: each row's action is cut short by a kill -9 of the
// program while its store works, then every file is checked whole (old or new, never half,
// nothing saved before lost), the program is started again and must open the space without an
// alert and leave it so; a row whose work was not seen starting before the kill fails; each
// row prints pass or FAIL on stderr, and a failure ends the run with status 1.
#include "BigSpaces.h"
#include "Desktop.h"
#include "PingProbe.h"

#include <json/JSONSource.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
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
// The third space: a repository whose 100,001 requests are all new files, none committed.
const std::string changesID = "8d9e0f1a-2b3c-4d5e-9f60-718293a4b5c6";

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

// KT_BENCH_WINDOW_KILL: the rows are cut short by a kill -9 instead of measured.
bool g_kill = false;
int g_killPassed = 0, g_killFailed = 0;

void failed(const std::string& row, const std::string& why)
{
    if (g_kill) {
        ++g_killFailed;
        std::fprintf(stderr, "bench_window: kill: %s: FAIL: %s\n", row.c_str(), why.c_str());
        return;
    }
    std::fprintf(stderr, "bench_window: %s: no figure: %s\n", row.c_str(), why.c_str());
}

struct Gap {
    double wallMs = 0;
    double cpuMs = 0;   // the window thread's own CPU time meanwhile
    double fromSeconds = 0;   // when it began, on the steady clock
};

// "ratio: <name> = <wall> (target <= 50); …its own CPU time <cpu> ms": on a busy machine the
// line is judged by the CPU figure, as the offscreen stall lines are.
void measured(const std::string& row, Gap gap)
{
    std::fprintf(stderr, "bench_window: %s: longest unanswered ping %.1f ms (%.0f ms of the window thread's CPU), from %.3f s of the steady clock\n",
                 row.c_str(), gap.wallMs, gap.cpuMs, gap.fromSeconds);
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

// The start of a measured action: the program quiet first (work left from the steps before, or
// a row before, is not this action's), the probe restarted, the action. False, with why, when
// it can't start.
bool startAction(App& app, PingProbe& probe, const std::function<bool()>& act, std::chrono::seconds limit, std::string& why)
{
    if (!app.settle(limit)) {
        why = "the program was still busy " + std::to_string(limit.count()) + " s before the action";
        return false;
    }
    probe.restart();
    if (!act()) {
        why = "the keys could not be pressed";
        return false;
    }
    return true;
}

// The measure of one action: the probe restarted, the action, then the wait for its result
// (`done`, checked every 100 ms up to `limit`) and for the program to go quiet. Empty when the
// result never came.
std::optional<Gap> measure(App& app, PingProbe& probe, const std::function<bool()>& act, const std::function<bool()>& done,
                              std::chrono::seconds limit, std::string& why)
{
    if (!startAction(app, probe, act, limit, why))
        return std::nullopt;
    if (!waitFor([&] { return done() || !app.alive(); }, limit) || !app.alive()) {
        why = app.alive() ? "the result did not come in " + std::to_string(limit.count()) + " s" : "the program ended:\n" + app.log();
        return std::nullopt;
    }
    // A figure taken while the program still works would leave that work's gaps out.
    if (!app.settle(limit)) {
        why = "the program was still busy " + std::to_string(limit.count()) + " s after the result came";
        return std::nullopt;
    }
    const Gap gap {probe.longestGapMs(), probe.longestGapCPUMs(), probe.longestGapFromSeconds()};
    if (probe.answered() == 0) {
        why = "the window answered no ping";
        return std::nullopt;
    }
    return gap;
}

// The same for a result that is seen only through the window's own work (a copy of what a
// field holds, which a long text makes dear): each look waits for the program to go quiet,
// and the figure is the one taken before the look that saw the result.
std::optional<Gap> measureShown(App& app, PingProbe& probe, const std::function<bool()>& act, const std::function<bool()>& shown,
                                std::chrono::seconds limit, std::string& why)
{
    if (!startAction(app, probe, act, limit, why))
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && app.alive()) {
        if (!app.settle(std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()) + 1s))
            continue;
        const Gap gap {probe.longestGapMs(), probe.longestGapCPUMs(), probe.longestGapFromSeconds()};
        if (probe.answered() == 0) {
            why = "the window answered no ping";
            return std::nullopt;
        }
        if (shown())
            return gap;
        std::this_thread::sleep_for(500ms);
    }
    why = app.alive() ? "the result was not shown in " + std::to_string(limit.count()) + " s" : "the program ended:\n" + app.log();
    return std::nullopt;
}

// ---- kill -9 in the middle of an action (KT_BENCH_WINDOW_KILL=1) ----------------------------

// The files of a folder by their path inside it, with their bytes. Hidden entries (the
// program's staging folders and temporary files, a repository's .git) are not read: only their
// paths are kept, less .git's.
struct Snapshot {
    std::map<std::string, std::string> files;
    std::vector<std::string> hidden;
};

Snapshot snapshot(const fs::path& root, const fs::path& skip = {})
{
    Snapshot result;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if ((!skip.empty() && entry->path() == skip) || (name.starts_with(".") && entry->is_directory())) {
            if (name != ".git" && entry->path() != skip)
                result.hidden.push_back(fs::relative(entry->path(), root).string() + "/");
            entry.disable_recursion_pending();
            continue;
        }
        if (!entry->is_regular_file())
            continue;
        const std::string relative = fs::relative(entry->path(), root).string();
        if (name.starts_with("."))
            result.hidden.push_back(relative);
        else
            result.files.emplace(relative, readFile(entry->path()));
    }
    return result;
}

// The first JSON file of the snapshot that does not parse, and why; empty when all do.
std::string unparsable(const Snapshot& shot, const std::string& where)
{
    for (const auto& [path, bytes] : shot.files) {
        if (!path.ends_with(".json"))
            continue;
        try {
            (void)KelvorJSON::JSONSource::parse(std::string_view(bytes));
        } catch (const std::exception& error) {
            return where + path + " does not parse (" + std::to_string(bytes.size()) + " bytes): " + error.what();
        }
    }
    return {};
}

// What changed between two snapshots, by path.
struct Changes {
    std::vector<std::string> lost, changed, added;
};

Changes compare(const Snapshot& before, const Snapshot& after)
{
    Changes changes;
    for (const auto& [path, bytes] : before.files) {
        const auto found = after.files.find(path);
        if (found == after.files.end())
            changes.lost.push_back(path);
        else if (found->second != bytes)
            changes.changed.push_back(path);
    }
    for (const auto& [path, bytes] : after.files)
        if (!before.files.contains(path))
            changes.added.push_back(path);
    return changes;
}

std::string firstFew(const std::vector<std::string>& paths)
{
    std::string text;
    for (std::size_t index = 0; index < paths.size() && index < 3; ++index)
        text += (index ? ", " : "") + paths[index];
    if (paths.size() > 3)
        text += " and " + std::to_string(paths.size() - 3) + " more";
    return text;
}

// A row's account of the space after the kill: which state it is in ("old", "new", …), or
// what is wrong with it.
struct Verdict {
    std::string state;
    std::string problem;
};
// `restarted`: the program was started again since the kill and has settled, so that whatever
// it carries on at start (a journaled move) is done.
using Judge = std::function<Verdict(const Snapshot& before, const Snapshot& after, bool restarted)>;

// The files the program shows that would say a change stopped half-way: a move's parked file.
std::string leftoverShown(const Snapshot& shot)
{
    for (const auto& path : shot.hidden)
        if (fs::path(path).filename().string().starts_with(".kelvortrevix-move-") && !path.ends_with("/"))
            return path + " is a move's leftover the window shows";
    return {};
}

std::string hiddenLeft(const Snapshot& shot)
{
    std::vector<std::string> staging;
    for (const auto& path : shot.hidden)
        if (path.find(".kelvortrevix-") != std::string::npos)
            staging.push_back(path);
    return staging.empty() ? std::string() : "; the program's hidden entries left: " + firstFew(staging);
}

// The hidden entries directly in a folder: the program's staging and temporary names.
std::set<std::string> hiddenNames(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (const std::string name = entry->path().filename().string(); name.starts_with("."))
            names.insert(name);
    return names;
}

// Request files inside the program's hidden folders in `folder` (a copy or an import staged
// there) but those in `earlier` (left by a row before).
std::size_t stagedFiles(const fs::path& folder, const std::set<std::string>& earlier)
{
    std::size_t count = 0;
    for (const auto& name : hiddenNames(folder))
        if (name.starts_with(".kelvortrevix-") && !earlier.contains(name) && fs::is_directory(folder / name))
            count += requestFiles(folder / name);
    return count;
}

// The action, then a kill -9 once `working` (given the program's CPU time since the action, in
// ms, and polled every few ms) says its store is at work, or after a minute; then the space is
// judged, the program started again, and the space judged once more after it settled. The
// HOME's own files (settings, the spaces' records) must parse too.
void killDuring(App& app, const std::string& row, const fs::path& space, const std::function<bool()>& act,
                const std::function<bool(double)>& working, const Judge& judge)
{
    const fs::path data = app.home() / ".local/share", config = app.home() / ".config";
    app.settle(300s);
    const Snapshot before = snapshot(space);
    if (const std::string problem = unparsable(before, "before the action: "); !problem.empty())
        return failed(row, problem);
    const double cpuBefore = app.cpuMs();
    const auto started = std::chrono::steady_clock::now();
    if (!act())
        return failed(row, "the keys could not be pressed");
    bool seen = false;
    while (app.alive() && std::chrono::steady_clock::now() - started < 60s)
        if ((seen = working(app.cpuMs() - cpuBefore)))
            break;
        else
            std::this_thread::sleep_for(2ms);
    if (!app.alive())
        return failed(row, "the program ended before the kill:\n" + app.log());
    // A kill before the row's work was seen proves nothing about that work: the space "as
    // before" would pass for an action that never ran.
    if (!seen)
        return failed(row, "the row's work was not seen starting within 60 s");
    const double cpu = app.cpuMs() - cpuBefore;
    const double after = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    app.kill9();
    const std::size_t staged = stagedFiles(space / "collections", {});
    std::fprintf(stderr, "bench_window: kill: %s: killed %.0f ms after the action, %.0f ms of the program's CPU into it%s\n", row.c_str(),
                 after, cpu, staged ? (", " + std::to_string(staged) + " request files staged").c_str() : "");
    const fs::copy_options overwrite = fs::copy_options::overwrite_existing;
    std::error_code ignored;
    fs::copy_file(app.home() / "app.log", app.home() / ("killed-" + row + ".log"), overwrite, ignored);

    const auto check = [&](const std::string& when) -> std::optional<std::string> {
        const Snapshot shot = snapshot(space);
        std::string problem = unparsable(shot, when + ": ");
        if (problem.empty())
            problem = unparsable(snapshot(data, space), when + ": ~/.local/share/");
        if (problem.empty())
            problem = unparsable(snapshot(config), when + ": ~/.config/");
        if (problem.empty())
            problem = leftoverShown(shot);
        Verdict verdict;
        if (problem.empty() && !(verdict = judge(before, shot, when != "after the kill")).problem.empty())
            problem = when + ": " + verdict.problem;
        if (!problem.empty()) {
            failed(row, problem + hiddenLeft(shot));
            return std::nullopt;
        }
        return verdict.state + hiddenLeft(shot);
    };
    const auto killed = check("after the kill");
    if (!killed)
        return;
    if (const std::string problem = app.start(); !problem.empty())
        return failed(row, "started again: " + problem + "\n" + app.log());
    if (app.alertsAtStart() > 0)
        return failed(row, "started again, the window opened with " + std::to_string(app.alertsAtStart()) + " alert(s):\n" + app.log());
    if (!app.settle(300s))
        return failed(row, "started again, the program was still busy after 5 min");
    const auto reopened = check("after the restart");
    if (!reopened)
        return;
    ++g_killPassed;
    std::fprintf(stderr, "bench_window: kill: %s: pass: after the kill %s; after the restart %s\n", row.c_str(), killed->c_str(),
                 reopened->c_str());
}

// Judges for the rows: the space as before but for the files `may` allows to change, come or
// go (each still parses, checked before); `state` may judge those further.
Judge unchangedBut(const std::function<bool(const std::string&)>& may,
                   std::function<Verdict(const Changes&, const Snapshot&)> state = {})
{
    return [may, state](const Snapshot& before, const Snapshot& after, bool) -> Verdict {
        const Changes changes = compare(before, after);
        const auto wrong = [&](const std::vector<std::string>& paths) {
            std::vector<std::string> found;
            for (const auto& path : paths)
                if (!may(path))
                    found.push_back(path);
            return found;
        };
        if (const auto lost = wrong(changes.lost); !lost.empty())
            return {{}, "lost " + firstFew(lost)};
        if (const auto added = wrong(changes.added); !added.empty())
            return {{}, "added " + firstFew(added)};
        if (const auto changed = wrong(changes.changed); !changed.empty())
            return {{}, "changed " + firstFew(changed)};
        if (state)
            return state(changes, after);
        std::vector<std::string> all = changes.changed;
        all.insert(all.end(), changes.added.begin(), changes.added.end());
        all.insert(all.end(), changes.lost.begin(), changes.lost.end());
        return {all.empty() ? "the space as before" : "changed only what may change: " + firstFew(all), {}};
    };
}

// A JSON text without the white space between its tokens: two layouts of one document compare equal.
std::string compact(const std::string& json)
{
    std::string out;
    out.reserve(json.size());
    bool inString = false, escaped = false;
    for (const char each : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (each == '\\')
                escaped = true;
            else if (each == '"')
                inString = false;
            out += each;
        } else if (each == '"') {
            inString = true;
            out += each;
        } else if (each != ' ' && each != '\n' && each != '\r' && each != '\t') {
            out += each;
        }
    }
    return out;
}

// A JSON text indented two spaces a level, a value a line, as an editor writes it.
std::string indented(const std::string& json)
{
    std::string out;
    out.reserve(json.size() * 2);
    int depth = 0;
    bool inString = false, escaped = false;
    const auto line = [&] { out += '\n'; out.append(static_cast<std::size_t>(depth) * 2, ' '); };
    for (const char each : json) {
        if (inString) {
            out += each;
            if (escaped)
                escaped = false;
            else if (each == '\\')
                escaped = true;
            else if (each == '"')
                inString = false;
            continue;
        }
        switch (each) {
        case '"': inString = true; out += each; break;
        case '{':
        case '[': out += each; ++depth; line(); break;
        case '}':
        case ']': --depth; line(); out += each; break;
        case ',': out += each; line(); break;
        case ' ':
        case '\n': break;
        case ':': out += ": "; break;
        default: out += each;
        }
    }
    return out + '\n';
}

bool outsideCollections(const std::string& path)
{
    return !path.starts_with("collections/");
}

// The space as before plus, at most, one new collection folder holding all its `requests`.
Judge asBeforeOrOneWholeNewCollection(std::size_t requests)
{
    return [requests](const Snapshot& before, const Snapshot& after, bool) -> Verdict {
        const Changes changes = compare(before, after);
        if (!changes.lost.empty() || !changes.changed.empty())
            return {{}, "the space's files changed: lost " + firstFew(changes.lost) + "; changed " + firstFew(changes.changed)};
        if (changes.added.empty())
            return {"old: no new collection", {}};
        std::set<std::string> folders;
        std::size_t added = 0;
        bool settings = false;
        for (const auto& path : changes.added) {
            const fs::path file(path);
            auto part = file.begin();
            if (part == file.end() || *part != "collections" || ++part == file.end())
                return {{}, "added " + path + " outside a collection"};
            folders.insert(part->string());
            const std::string name = file.filename().string();
            if (name == "_collection.json")
                settings = true;
            else if (name != "_folder.json")
                ++added;
        }
        if (folders.size() != 1 || !settings || added != requests)
            return {{}, "added " + std::to_string(folders.size()) + " collection folder(s) holding " + std::to_string(added) + " of the "
                            + std::to_string(requests) + " requests" + (settings ? "" : ", without _collection.json") + ": "
                            + firstFew(changes.added)};
        return {"new: \"" + *folders.begin() + "\" whole, " + std::to_string(added) + " requests", {}};
    };
}

// Whether a file beside `file` holds its next bytes under a hidden temporary name (a write in
// progress), or the file has new bytes already.
bool writing(const fs::path& file, const std::string& bytes)
{
    std::error_code error;
    const std::string prefix = "." + file.filename().string() + ".tmp-";
    for (fs::directory_iterator entry(file.parent_path(), error), end; !error && entry != end; entry.increment(error))
        if (entry->path().filename().string().starts_with(prefix))
            return true;
    return readFile(file) != bytes;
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
            g_killFailed += g_kill ? 1 : 0;
            return;
        }
        if (!app.settle(120s))
            std::fprintf(stderr, "bench_window: the program was still busy 2 min after start\n");
        // A kill ends the window the probe pings: the kill rows measure nothing.
        std::optional<PingProbe> probe;
        if (!g_kill && !probe.emplace(app.mainWindow(), app.pid()).problem().empty()) {
            std::fprintf(stderr, "bench_window: %s\n", probe->problem().c_str());
            return;
        }
        shot("personal-start");
        m_app = &app;
        m_probe = probe ? &*probe : nullptr;
        // Rows from the bottom of the outline up: a row unfolded pushes down only those below it.
        if (wanted("window_open_30k_collection_max_gap_ms"))
            openCollection();
        if (wanted("window_duplicate_30k_max_gap_ms"))
            duplicate();
        if (wanted("window_paste_1mib_max_gap_ms"))
            paste();
        if (wanted("window_send_pretty_20mb_max_gap_ms") || wanted("window_find_20mb_max_gap_ms"))
            sendPretty();
        if (wanted("window_find_20mb_max_gap_ms"))
            find();
        if (wanted("window_move_10k_max_gap_ms"))
            move();
        if (wanted("window_import_30k_max_gap_ms"))
            import("window_import_30k_max_gap_ms", collectionV21("Imported Big", 30, 1000), "Imported Big");
        if (wanted("window_import_openapi_30k_max_gap_ms"))
            import("window_import_openapi_30k_max_gap_ms", openAPI("Big API", 30000, 30), "Big API");
        if (wanted("window_import_sheet_paste_indented_max_gap_ms"))
            importPaste();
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
        if (g_kill) {
            // The paste itself only changes the tab (a message is written at once only in a
            // collection of the newer format): Ctrl+S saves it, killed while the connection's
            // file is written (or just after).
            const std::string echo = "collections/Echoes/Echo.json";
            keys({"ctrl+v"});
            m_app->settle(60s);
            const std::string old = readFile(personalSpace(m_home) / echo);
            return killDuring(
                *m_app, row, personalSpace(m_home), [] { return keys({"ctrl+s"}); },
                [&](double) { return writing(personalSpace(m_home) / echo, old); },
                unchangedBut([&](const std::string& path) { return path == echo; },
                             [&](const Changes& changes, const Snapshot& after) -> Verdict {
                                 if (changes.changed.empty())
                                     return {"old: the connection as before", {}};
                                 if (after.files.at(echo).size() < json.size())
                                     return {{}, echo + " holds " + std::to_string(after.files.at(echo).size()) + " bytes, less than the paste"};
                                 return {"new: the connection with the message pasted", {}};
                             }));
        }
        std::string why;
        std::size_t held = 0;
        const auto gap = measureShown(
            *m_app, *m_probe, [] { return keys({"ctrl+v"}); }, [&] { return holds(json, held); }, 60s, why);
        shot("paste-done");
        if (!gap)
            return failed(row, why + " (the composer holds " + std::to_string(held) + " bytes, not the " + std::to_string(json.size())
                                   + " pasted)");
        measured(row, *gap);
    }

    // Whether the focused text holds exactly these bytes, copied back out of it (the window's
    // own copy, so only what it shows counts); `held` the size it had.
    static bool holds(const std::string& bytes, std::size_t& held)
    {
        setClipboard("not yet copied");
        keys({"ctrl+a", "ctrl+c"});
        // A long text takes the window a moment to offer.
        std::optional<std::string> back;
        waitFor([&] { return (back = clipboard()) && *back != "not yet copied"; }, 20s);
        held = back ? back->size() : 0;
        return back && *back == bytes;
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
        // Killed as the response has come in, while the program takes it in and keeps it.
        if (g_kill)
            return killDuring(
                *m_app, row, personalSpace(m_home), [] { return keys({"ctrl+Return"}); },
                [&](double) { return readFile(m_peerLog) == served; }, unchangedBut(outsideCollections));
        // The row ends when the body shows Pretty (JSON's first mode): the view's own text,
        // copied out of it, is the body as received laid out on lines, as far as the view shows
        // it (its first 16 MB). (The Body section's copy button copies the body as received,
        // shown or not.)
        const std::string compactBody = compact(m_body);
        constexpr std::size_t shownBytes = 16'000'000;
        std::size_t held = 0;
        const auto pretty = [&] {
            if (readFile(m_peerLog) != served)
                return false;
            setClipboard("not yet copied");
            click(m_app->mainWindow(), m_bodyViewX, m_bodyViewY);
            keys({"ctrl+a", "ctrl+c"});
            std::optional<std::string> copied;
            waitFor([&] { return (copied = clipboard()) && *copied != "not yet copied"; }, 20s);
            held = copied ? copied->size() : 0;
            if (!copied || copied->size() < shownBytes || !copied->starts_with("{\n  "))
                return false;
            const std::string laidOut = compact(*copied);
            return compactBody.compare(0, laidOut.size(), laidOut) == 0;
        };
        const auto gap = measureShown(*m_app, *m_probe, [] { return keys({"ctrl+Return"}); }, pretty, 120s, why);
        shot("send-done");
        if (!gap)
            return failed(row, why + " (the response's view holds " + std::to_string(held) + " bytes of the " + std::to_string(m_body.size())
                                   + " sent, not laid out Pretty)");
        m_prettyShown = true;
        if (wanted(row))
            measured(row, *gap);
    }

    // Find (Ctrl+F) in the 20 MB response's Pretty view, a text met once, far down: the row
    // ends when the view has it selected (Escape closes the bar; the selection copied).
    void find()
    {
        const std::string row = "window_find_20mb_max_gap_ms";
        // In kill mode the send's row ended in a kill: the response is fetched again first.
        if (!m_prettyShown && g_kill && m_peerStarted) {
            clickRow(2);
            keys({"Right", "Down"});
            waitFor([&] { return windowName(m_app->mainWindow()).find("Big") == 0; }, 20s);
            m_app->settle(30s);
            const auto answers = [&] { const std::string log = readFile(m_peerLog); return std::count(log.begin(), log.end(), '\n'); };
            const auto before = answers();
            keys({"ctrl+Return"});
            m_prettyShown = waitFor([&] { return answers() > before; }, 120s) && m_app->settle(120s);
        }
        if (!m_prettyShown)
            return failed(row, "the response was not shown Pretty");
        const std::string needle = "item 50000\"";
        click(m_app->mainWindow(), m_bodyViewX, m_bodyViewY);
        keys({"ctrl+f"});
        std::this_thread::sleep_for(500ms);
        shot("find-bar");
        // The bar searches as the text is typed: the typing is the action.
        const auto act = [&] { return typeText(needle) && keys({"Return"}); };
        if (g_kill)
            return killDuring(*m_app, row, personalSpace(m_home), act, [](double cpu) { return cpu >= 50; }, unchangedBut(outsideCollections));
        std::string why;
        std::size_t held = 0;
        const auto found = [&] {
            keys({"Escape"});
            setClipboard("not yet copied");
            keys({"ctrl+c"});
            std::optional<std::string> copied;
            waitFor([&] { return (copied = clipboard()) && *copied != "not yet copied"; }, 10s);
            held = copied ? copied->size() : 0;
            return copied && *copied == needle;
        };
        const auto gap = measureShown(*m_app, *m_probe, act, found, 120s, why);
        shot("find-done");
        if (!gap)
            return failed(row, why + " (the view's selection holds " + std::to_string(held) + " bytes, not the text found)");
        measured(row, *gap);
    }

    // The row's figure is the longer of two: a click on the 30,000-request collection's row,
    // and the selection of a 10,000-request folder's row; each opens its tab on its page.
    void openCollection()
    {
        const std::string row = "window_open_30k_collection_max_gap_ms";
        m_app->activate();
        const int before = tabs();
        if (g_kill)
            return killDuring(
                *m_app, row, personalSpace(m_home), [&] { return click(m_app->mainWindow(), m_layout.sidebarX, rowY(4)); },
                [&](double cpu) { return cpu >= 20 || tabs() == before + 1; }, unchangedBut(outsideCollections));
        std::string why;
        const auto collection = measure(
            *m_app, *m_probe, [&] { return click(m_app->mainWindow(), m_layout.sidebarX, rowY(4)); },
            [&] { return tabs() == before + 1 && chosenTab() == "collection-thirty"; }, 120s, why);
        shot("open-done");
        if (!collection)
            return failed(row, why + " (" + std::to_string(tabs()) + " tabs, " + std::to_string(before) + " before, the chosen one \""
                                   + chosenTab() + "\")");
        // Alpha selected (its tab opens) and unfolded; then the arrow down to its folder.
        clickRow(0);
        keys({"Right"});
        if (!waitFor([&] { return tabs() == before + 2 && chosenTab() == "collection-alpha"; }, 60s))
            return failed(row, "Alpha's tab did not open (the chosen one is \"" + chosenTab() + "\")");
        const auto folder = measure(
            *m_app, *m_probe, [] { return keys({"Down"}); },
            [&] { return tabs() == before + 3 && chosenTab() == "folder-alpha-folder-0"; }, 120s, why);
        shot("open-folder-done");
        // Back as the rows after this one expect the outline: Alpha selected and folded.
        keys({"Left", "Left"});
        if (!folder)
            return failed(row, why + " (the folder's tab: " + std::to_string(tabs()) + " tabs, the chosen one \"" + chosenTab() + "\")");
        std::fprintf(stderr, "bench_window: %s: the collection's row %.1f ms, the folder's row %.1f ms\n", row.c_str(), collection->wallMs,
                     folder->wallMs);
        measured(row, collection->wallMs >= folder->wallMs ? *collection : *folder);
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
        // Killed while the copy is staged, a few thousand of its files written.
        if (g_kill) {
            const auto earlier = hiddenNames(collections());
            return killDuring(
                *m_app, row, personalSpace(m_home), [] { return keys({"Return"}); },
                [&](double) { return stagedFiles(collections(), earlier) >= 3000 || collectionFolders().size() > before.size(); },
                asBeforeOrOneWholeNewCollection(30000));
        }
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
        if (g_kill)
            return killMove(row);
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

    // Killed at the first sign of the move on disk (a temporary name, the folder gone from
    // Alpha or come to Beta), before the collections' own files follow: the folder is then whole
    // in one of the two collections, never in both or split.
    void killMove(const std::string& row)
    {
        const std::string from = "collections/Alpha/Folder 0/", to = "collections/Beta/Folder 0/";
        // A hidden name new in one of the folders the move changes: a temporary name or staging.
        std::map<fs::path, std::set<std::string>> earlier;
        for (const fs::path& folder : {collections(), collections() / "Alpha", collections() / "Beta"})
            earlier[folder] = hiddenNames(folder);
        const auto hiddenIn = [&](const fs::path& folder) { return hiddenNames(folder) != earlier[folder]; };
        killDuring(
            *m_app, row, personalSpace(m_home), [] { return keys({"Return"}); },
            [&](double) {
                return fs::exists(collections() / "Beta/Folder 0") || !fs::exists(collections() / "Alpha/Folder 0") || hiddenIn(collections())
                       || hiddenIn(collections() / "Alpha") || hiddenIn(collections() / "Beta");
            },
            [&](const Snapshot& before, const Snapshot& after, bool restarted) -> Verdict {
                std::set<std::string> names;
                for (const auto& [path, bytes] : before.files)
                    if (path.starts_with(from))
                        names.insert(path.substr(from.size()));
                std::size_t inAlpha = 0, inBeta = 0;
                for (const auto& [path, bytes] : after.files) {
                    if (path.starts_with(from) && names.contains(path.substr(from.size())))
                        ++inAlpha;
                    else if (path.starts_with(to) && names.contains(path.substr(to.size())))
                        ++inBeta;
                    else if (!before.files.contains(path))
                        return {{}, "added " + path};
                }
                for (const auto& [path, bytes] : before.files) {
                    if (path.starts_with(from))
                        continue;
                    const auto found = after.files.find(path);
                    if (found == after.files.end())
                        return {{}, "lost " + path};
                    if (found->second != bytes && !path.ends_with("/_collection.json"))
                        return {{}, "changed " + path};
                }
                if (inAlpha == names.size() && inBeta == 0)
                    return {"old: the folder whole in Alpha (" + std::to_string(inAlpha) + " files)", {}};
                if (inBeta == names.size() && inAlpha == 0)
                    return {"new: the folder whole in Beta (" + std::to_string(inBeta) + " files)", {}};
                // Killed between a rename to a journaled temporary name and the next: the folder
                // waits whole under that name, and the program puts it in place when it starts,
                // before it reads the space.
                if (inAlpha == 0 && inBeta == 0 && !restarted) {
                    for (const auto& hidden : after.hidden) {
                        const fs::path parked = personalSpace(m_home) / hidden;
                        if (parked.filename().empty() && parked.parent_path().filename().string().starts_with(".kelvortrevix-move-")
                            && requestFiles(parked) == names.size() - 1)
                            return {"parked: the folder whole under its journaled temporary name " + hidden, {}};
                    }
                }
                return {{}, "the folder's " + std::to_string(names.size()) + " files: " + std::to_string(inAlpha) + " in Alpha, "
                                + std::to_string(inBeta) + " in Beta"};
            });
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
        // Killed while the new collection is staged, a few thousand of its files written.
        if (g_kill) {
            const auto earlier = hiddenNames(collections());
            return killDuring(
                *m_app, row, personalSpace(m_home), [&] { return click(sheets.front(), m_importX, m_importY); },
                [&](double) { return stagedFiles(collections(), earlier) >= 3000 || fs::exists(folder); },
                asBeforeOrOneWholeNewCollection(30000));
        }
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

    // A document of 30,000 requests, indented as an editor writes it (880,000 lines), pasted
    // into the Import sheet's field: the row ends when the field holds it exactly.
    void importPaste()
    {
        const std::string row = "window_import_sheet_paste_indented_max_gap_ms";
        const std::string document = indented(collectionV21("Pasted Big", 30, 1000));
        std::fprintf(stderr, "bench_window: %s: %zu bytes in %zu lines\n", row.c_str(), document.size(),
                     static_cast<std::size_t>(std::count(document.begin(), document.end(), '\n')));
        m_app->activate();
        keys({"ctrl+o"});
        std::vector<std::uint32_t> sheets;
        if (!waitFor([&] { return !(sheets = m_app->dialogs()).empty(); }, 20s))
            return failed(row, "Ctrl+O showed no Import sheet");
        if (!setClipboard(document))
            return failed(row, "xclip could not take the clipboard");
        click(sheets.front(), m_pasteX, m_pasteY);
        const auto close = [&] {
            keys({"Escape"});
            waitFor([&] { return m_app->dialogs().empty(); }, 60s);
        };
        // Killed while the text goes in: a paste writes nothing.
        if (g_kill) {
            killDuring(
                *m_app, row, personalSpace(m_home), [] { return keys({"ctrl+v"}); }, [](double cpu) { return cpu >= 200; },
                unchangedBut(outsideCollections));
            return;
        }
        std::string why;
        std::size_t held = 0;
        const auto gap = measureShown(
            *m_app, *m_probe, [] { return keys({"ctrl+v"}); }, [&] { return holds(document, held); }, 300s, why);
        shot(row + "-done");
        close();
        if (!gap)
            return failed(row, why + " (the field holds " + std::to_string(held) + " bytes, not the " + std::to_string(document.size())
                                   + " pasted)");
        measured(row, *gap);
    }

    fs::path tabStrip() const { return m_home / "tab-strip.txt"; }
    // How many tabs the window shows, from the line it keeps in the tab strip's report.
    int tabs() const
    {
        const std::string line = readFile(tabStrip());
        return line.starts_with("tabs ") ? std::atoi(line.c_str() + 5) : -1;
    }

    // The id of the chosen tab (which page it shows), last on the tab strip's report line.
    std::string chosenTab() const
    {
        std::string line = readFile(tabStrip());
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        const auto at = line.find(" id ");
        return at == std::string::npos ? std::string() : line.substr(at + 4);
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
    int m_bodyViewX = 1100, m_bodyViewY = 640;   // inside the response's body view
    bool m_prettyShown = false;
    int m_composerX = 896, m_composerY = 370;
    int m_pasteX = 275, m_pasteY = 290;     // in the Import sheet
    int m_importX = 504, m_importY = 391;
};

// ---- The team space of 120,000 requests: a switch to it, a save, an outside pull -------------

const std::initializer_list<const char*> teamRows {
    "window_space_switch_120k_max_gap_ms", "window_save_120k_max_gap_ms", "window_outside_pull_120k_max_gap_ms",
    "window_switch_back_personal_max_gap_ms", "window_history_big_commit_max_gap_ms", "window_app_pull_120k_max_gap_ms",
    "window_branch_switch_120k_max_gap_ms", "window_switch_100k_changes_max_gap_ms", "window_switch_100k_changes_to_120k_max_gap_ms", "window_delete_40k_max_gap_ms",
    "window_quit_120k_max_gap_ms", "window_save_all_10_max_gap_ms"};

bool changesWanted()
{
    return wanted("window_switch_100k_changes_max_gap_ms") || wanted("window_switch_100k_changes_to_120k_max_gap_ms")
           || wanted("window_delete_40k_max_gap_ms");
}

class TeamRun {
public:
    explicit TeamRun(const fs::path& scratch)
        : m_home(scratch / "team-home"), m_space(scratch / "team"), m_remote(scratch / "remote.git"), m_changes(scratch / "changes")
    {
    }

    // The third space: its settings file committed, then 100,001 requests written and left
    // uncommitted, 40,000 of them in one collection ("Forty").
    std::string prepareChanges()
    {
        fs::create_directories(m_changes);
        writeFile(m_changes / "kelvortrevix.json", "{\n  \"format\" : 1\n}\n");
        if (!git(m_home, m_changes, {"init", "-q", "-b", "main"}) || !git(m_home, m_changes, {"add", "-A"})
            || !git(m_home, m_changes, {"commit", "-q", "-m", "Start"}))
            return "the space of new files could not be committed";
        writeCollection(m_changes, "Forty", "forty", 40, 1000);
        writeCollection(m_changes, "One", "one", 1, 1);
        writeCollection(m_changes, "Sixty", "sixty", 60, 1000);
        return {};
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
        std::string commit;
        if (const std::string problem = commitBeside("HEAD", {from}, {{m_renamed, bytes}}, "Rename one request", commit); !problem.empty())
            return problem;
        if (!git(m_home, m_space, {"push", "-q", "origin", commit + ":refs/heads/main"}))
            return "the teammate's commit could not reach the remote";
        // Another branch, from the first commit: one request more, called as the report counts.
        m_branchAdded = "collections/Collection 9/Folder 9/Renamed 5-500.json";
        if (const std::string problem = commitBeside("HEAD", {}, {{m_branchAdded, requestFile("Renamed 5-500", "team9-request-feature",
                                                                                                 1001000, "https://api.example.test/feature")}},
                                                     "Add a request", commit);
            !problem.empty())
            return problem;
        if (!git(m_home, m_space, {"branch", "-q", m_otherBranch, commit}))
            return "the other branch could not be made";
        if (changesWanted())
            if (const std::string problem = prepareChanges(); !problem.empty())
                return problem;
        // The spaces menu lists them in this order, after Personal.
        const auto entry = [](const std::string& id, const fs::path& path) {
            return "{\\\"id\\\":\\\"" + id + "\\\",\\\"path\\\":\\\"" + path.string() + "\\\"}";
        };
        writeDefaults(m_home, ", \"teamSpaces\": \"[" + entry(teamID, m_space) + (changesWanted() ? "," + entry(changesID, m_changes) : "")
                                  + "]\"");
        std::fprintf(stderr, "bench_window: the team space of 120,000 requests took %.0f s to make\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        return {};
    }

    void runAll()
    {
        if (const std::string problem = prepare(); !problem.empty()) {
            for (const char* row : teamRows)
                if (wanted(row))
                    failed(row, problem);
            return;
        }
        App app(g_program, m_home,
                {"GIT_CONFIG_NOSYSTEM=1", "KT_REPORT_SPACE=" + report().string(), "KT_REPORT_SPACE_NAME=Renamed 5-500",
                 "KT_REPORT_TAB_STRIP=" + tabReport().string()});
        if (const std::string problem = app.start(); !problem.empty()) {
            std::fprintf(stderr, "bench_window: the team space's rows: %s\n", problem.c_str());
            g_killFailed += g_kill ? 1 : 0;
            return;
        }
        app.settle(60s);
        std::optional<PingProbe> probe;
        if (!g_kill && !probe.emplace(app.mainWindow(), app.pid()).problem().empty()) {
            std::fprintf(stderr, "bench_window: %s\n", probe->problem().c_str());
            return;
        }
        m_app = &app;
        m_probe = probe ? &*probe : nullptr;
        shot("team-start");
        // The switch opens the team space; the other rows need it open.
        switchSpace();
        if (wanted("window_save_120k_max_gap_ms"))
            save();
        if (wanted("window_outside_pull_120k_max_gap_ms"))
            pull();
        if (wanted("window_history_big_commit_max_gap_ms"))
            historyBigCommit();
        if (wanted("window_app_pull_120k_max_gap_ms"))
            appPull();
        if (wanted("window_branch_switch_120k_max_gap_ms")) {
            const std::vector<std::string> before = uncommitted();
            const std::string branch = headBranch();
            branchSwitch();
            // The rows after it start from the first branch, with only the changes made before.
            if (!putBack(branch, before))
                return failed("window_branch_switch_120k_max_gap_ms", "the space could not be put back on " + branch);
        }
        if (wanted("window_switch_100k_changes_max_gap_ms") || wanted("window_switch_100k_changes_to_120k_max_gap_ms"))
            switchChanges();
        if (wanted("window_switch_back_personal_max_gap_ms")) {
            if (!openTeamAgain())
                return failed("window_switch_back_personal_max_gap_ms", "the team space did not open again");
            switchBack();
        }
        if (wanted("window_delete_40k_max_gap_ms"))
            deleteForty();
        if (wanted("window_quit_120k_max_gap_ms")) {
            // The quit needs the team space open: back to it when the row before left it.
            if (!openTeamAgain())
                return failed("window_quit_120k_max_gap_ms", "the team space did not open again");
            quit();
        }
        if (wanted("window_save_all_10_max_gap_ms"))
            saveAll(probe);
    }

private:
    fs::path report() const { return m_home / "space-report.txt"; }
    fs::path tabReport() const { return m_home / "tab-strip.txt"; }
    // The number after `word` in the tab strip's report line; -1 without one.
    long tabStrip(const std::string& word) const
    {
        std::istringstream line(readFile(tabReport()));
        for (std::string each; line >> each;)
            if (each == word) {
                long value = -1;
                line >> value;
                return value;
            }
        return -1;
    }
    // What the window holds of the open space, from its report line: "space <id> collections
    // <n> requests <n> named <n> commit <n>".
    struct Shown {
        std::string space;
        long collections = -1, requests = -1, named = -1, commit = -1, changes = -1;
        int oldestX = -1, oldestY = -1;
    };
    Shown shown() const
    {
        std::istringstream line(readFile(report()));
        Shown found;
        std::string word;
        while (line >> word) {
            if (word == "space")
                line >> found.space;
            else if (word == "collections")
                line >> found.collections;
            else if (word == "requests")
                line >> found.requests;
            else if (word == "named")
                line >> found.named;
            else if (word == "commit")
                line >> found.commit;
            else if (word == "oldest")
                line >> found.oldestX >> found.oldestY;
            else if (word == "changes")
                line >> found.changes;
        }
        return found;
    }
    // The team space open in the window with all its requests listed.
    bool teamShown() const
    {
        const Shown now = shown();
        return now.space == teamID && now.collections == 12 && now.requests == 120000;
    }

    bool teamCurrent() const
    {
        const std::string defaults = readFile(m_home / ".config/com.kelvor.kelvortrevix/defaults.json");
        return defaults.find("\"currentSpace\"") != std::string::npos && defaults.find(teamID) != std::string::npos;
    }

    // The space menu's button, then its choice `place` (1 Personal, 2 the team space, 3 the
    // space of new files; Return chooses it).
    void openSpaceMenu(int place = 2)
    {
        m_app->activate();
        click(m_app->mainWindow(), m_spaceButtonX, m_spaceButtonY);
        std::this_thread::sleep_for(500ms);
        keys(std::vector<std::string>(static_cast<std::size_t>(place), "Down"));
        shot("switch-menu");
    }

    // The space of new files open in the window: all its requests listed and, once git has
    // answered, the Changes panel counting a row for each new file at least.
    bool changesShown(long requests = 100001) const
    {
        const Shown now = shown();
        return now.space == changesID && now.requests == requests && now.changes >= requests;
    }

    // The team space opened again, unmeasured, when a row before left another one open.
    bool openTeamAgain()
    {
        if (teamShown())
            return true;
        m_app->settle(300s);
        if (teamShown())
            return true;
        openSpaceMenu();
        keys({"Return"});
        return waitFor([&] { return teamShown(); }, 300s) && m_app->settle(300s);
    }

    // From the team space into the space of 100,001 new files (the space menu's third
    // choice), then from it back to the team space. Each row ends when the window lists the
    // space it opened: its requests counted and, for the new files, the Changes panel's rows.
    void switchChanges()
    {
        const std::string into = "window_switch_100k_changes_max_gap_ms", back = "window_switch_100k_changes_to_120k_max_gap_ms";
        if (!openTeamAgain())
            return failed(into, "the team space did not open first");
        if (g_kill) {
            if (wanted(into)) {
                openSpaceMenu(3);
                killDuring(
                    *m_app, into, m_changes, [] { return keys({"Return"}); }, [](double cpu) { return cpu >= 200; },
                    unchangedBut([](const std::string&) { return false; }));
            }
            if (!changesShown()) {
                openSpaceMenu(3);
                keys({"Return"});
                if (!waitFor([&] { return changesShown(); }, 300s))
                    return failed(back, "the space of new files did not open");
                m_app->settle(300s);
            }
            if (wanted(back)) {
                openSpaceMenu();
                killDuring(
                    *m_app, back, m_changes, [] { return keys({"Return"}); }, [](double cpu) { return cpu >= 200; },
                    unchangedBut([](const std::string&) { return false; }));
            }
            return;
        }
        std::string why;
        openSpaceMenu(3);
        const auto gapInto = measure(*m_app, *m_probe, [] { return keys({"Return"}); }, [&] { return changesShown(); }, 300s, why);
        shot("switch-changes-done");
        if (!gapInto) {
            const Shown now = shown();
            failed(into, why + " (the window holds space \"" + now.space + "\", " + std::to_string(now.requests) + " requests, "
                             + std::to_string(now.changes) + " change rows)");
            if (!changesShown())
                return failed(back, "the space of new files did not open");
        } else if (wanted(into)) {
            measured(into, *gapInto);
        }
        if (!wanted(back))
            return;
        openSpaceMenu();
        const auto gapBack = measure(*m_app, *m_probe, [] { return keys({"Return"}); }, [&] { return teamCurrent() && teamShown(); }, 300s, why);
        shot("switch-changes-back-done");
        if (!gapBack)
            return failed(back, why + " (the window holds space \"" + shown().space + "\")");
        measured(back, *gapBack);
    }

    // In the space of new files, the collection "Forty" (40,000 requests, the first listed)
    // deleted from its menu (Delete…, the last choice) and its question's Delete button (after
    // Cancel, which holds the keyboard). The row ends when the window lists the other 60,001
    // requests and the collection's folder is gone from the disk.
    void deleteForty()
    {
        const std::string row = "window_delete_40k_max_gap_ms";
        const fs::path forty = m_changes / "collections/Forty";
        if (!changesShown()) {
            m_app->settle(300s);
            openSpaceMenu(3);
            keys({"Return"});
            if (!waitFor([&] { return changesShown(); }, 300s) || !m_app->settle(300s))
                return failed(row, "the space of new files did not open");
        }
        m_app->activate();
        click(m_app->mainWindow(), 60, 185);
        click(m_app->mainWindow(), 60, 185, 3);
        std::this_thread::sleep_for(500ms);
        keys({"Up", "Return"});
        if (!waitFor([&] { return !m_app->dialogs().empty(); }, 20s))
            return failed(row, "the question before the delete did not show");
        shot("delete-question");
        const auto deleted = [&] { return !fs::exists(forty) && changesShown(60001); };
        const auto press = [] { return keys({"Tab", "space"}); };
        if (g_kill) {
            // Killed once the store is at work on the disk: the folder gone, or a hidden entry
            // of the program's beside it.
            const std::size_t requests = requestFiles(forty);
            const std::set<std::string> earlier = hiddenNames(m_changes / "collections");
            return killDuring(
                *m_app, row, m_changes, press,
                [&](double) { return !fs::exists(forty) || hiddenNames(m_changes / "collections") != earlier; },
                unchangedBut([](const std::string& path) { return path.starts_with("collections/Forty/"); },
                             [&](const Changes& changes, const Snapshot&) -> Verdict {
                                 // Deleted whole or not at all: a half-deleted collection would
                                 // show with part of its requests.
                                 if (changes.lost.empty())
                                     return {"old: the collection whole", {}};
                                 if (changes.lost.size() != requests + 41)
                                     return {{}, "the collection lost " + std::to_string(changes.lost.size()) + " of its "
                                                     + std::to_string(requests + 41) + " files"};
                                 return {"new: the collection gone", {}};
                             }));
        }
        std::string why;
        const auto gap = measure(*m_app, *m_probe, press, deleted, 300s, why);
        shot("delete-done");
        if (!gap)
            return failed(row, why + " (the folder is " + (fs::exists(forty) ? "still there" : "gone") + "; the window lists "
                                   + std::to_string(shown().requests) + " requests)");
        if (requestFiles(m_changes / "collections") != 60001)
            return failed(row, "after the delete the space holds " + std::to_string(requestFiles(m_changes / "collections")) + " requests");
        measured(row, *gap);
    }

    // Ten requests of the team space edited in ten tabs, then saved all at once: Ctrl+Q asks
    // about them, and its default answer, Save All and Quit, saves every tab (the program has
    // no other command that saves all tabs). The figure is the longest unanswered ping until
    // the window goes; then each request's file holds its edit, and nothing else changed.
    void saveAll(std::optional<PingProbe>& probe)
    {
        const std::string row = "window_save_all_10_max_gap_ms";
        if (!m_app->alive()) {
            if (const std::string problem = m_app->start(); !problem.empty())
                return failed(row, "the program did not start again: " + problem);
            if (!g_kill) {
                probe.reset();
                if (!probe.emplace(m_app->mainWindow(), m_app->pid()).problem().empty())
                    return failed(row, probe->problem());
                m_probe = &*probe;
            }
        }
        if (!openTeamAgain())
            return failed(row, "the team space did not open");
        // The outline as at start: the first collection and its first folder unfolded.
        m_app->activate();
        click(m_app->mainWindow(), 60, 185);
        keys({"Right", "Down", "Right"});
        std::vector<fs::path> edited;
        for (int k = 0; k < 10; ++k) {
            const std::string name = "Request 0-" + std::to_string(k);
            click(m_app->mainWindow(), 60, 233 + 24 * k);
            if (!waitFor([&] { return windowName(m_app->mainWindow()).find(name) == 0; }, 60s))
                return failed(row, "the tab of " + name + " did not open (the title is \"" + windowName(m_app->mainWindow()) + "\")");
            m_app->settle(60s);
            click(m_app->mainWindow(), 600, 184);
            keys({"End"});
            typeText("&all=1");
            edited.push_back(m_space / "collections/Collection 0/Folder 0" / (name + ".json"));
        }
        m_app->settle(60s);
        shot("save-all-typed");
        if (tabStrip("tabs") < 10)
            return failed(row, "the tab strip shows " + std::to_string(tabStrip("tabs")) + " tabs, not the 10 edited");
        const auto hasEdit = [](const fs::path& file) { return readFile(file).find("all=1") != std::string::npos; };
        if (std::ranges::any_of(edited, hasEdit))
            return failed(row, "a request held the edit before the save");
        // Ctrl+Q, then Return once the question shows; a tip panel after it is put off.
        const auto ask = [&] {
            return m_app->activate() && keys({"ctrl+q"}) && waitFor([&] { return !m_app->dialogs().empty(); }, 20s);
        };
        if (g_kill) {
            std::map<fs::path, std::string> old;
            for (const auto& file : edited)
                old[file] = readFile(file);
            if (!ask())
                return failed(row, "the quit's question did not show");
            std::set<std::string> paths;
            for (const auto& file : edited)
                paths.insert(fs::relative(file, m_space).string());
            return killDuring(
                *m_app, row, m_space, [] { return keys({"Return"}); },
                [&](double) { return std::ranges::any_of(edited, [&](const fs::path& file) { return writing(file, old[file]); }); },
                unchangedBut([&](const std::string& path) { return paths.contains(path); },
                             [&](const Changes& changes, const Snapshot& after) -> Verdict {
                                 for (const auto& path : changes.changed)
                                     if (after.files.at(path).find("all=1") == std::string::npos)
                                         return {{}, path + " changed, but not to its edit"};
                                 return {std::to_string(changes.changed.size()) + " of the 10 requests saved, the rest as before", {}};
                             }));
        }
        if (!m_app->settle(120s))
            return failed(row, "the program was still busy before the quit");
        if (!ask())
            return failed(row, "the quit's question did not show");
        shot("save-all-question");
        const std::vector<std::uint32_t> question = m_app->dialogs();
        m_probe->restart();
        if (!keys({"Return"}))
            return failed(row, "the keys could not be pressed");
        const auto started = std::chrono::steady_clock::now();
        std::optional<Gap> gap;
        bool tipPutOff = false;
        while (std::chrono::steady_clock::now() - started < 120s) {
            if (!m_app->alive() || !windowShown(m_app->mainWindow())) {
                gap = Gap {m_probe->longestGapMs(), m_probe->longestGapCPUMs(), m_probe->longestGapFromSeconds()};
                break;
            }
            // Only a window other than the question's (a tip panel after the save) is put off.
            const auto shownNow = m_app->dialogs();
            if (!tipPutOff && std::ranges::any_of(shownNow, [&](std::uint32_t id) { return std::ranges::find(question, id) == question.end(); })) {
                shot("save-all-tip");
                tipPutOff = keys({"Escape"});
            }
            std::this_thread::sleep_for(2ms);
        }
        if (!gap) {
            shot("save-all-left");
            return failed(row, "the window was still there 120 s after Save All and Quit");
        }
        if (!waitFor([&] { return !m_app->alive(); }, 300s))
            return failed(row, "the program did not end after its window went");
        for (const auto& file : edited)
            if (!hasEdit(file))
                return failed(row, file.filename().string() + " does not hold its edit after Save All");
        const Ran status = run({"git", "-C", m_space.string(), "status", "--porcelain"}, gitEnvironment(m_home));
        if (std::count(status.out.begin(), status.out.end(), '\n') != 10)
            return failed(row, "Save All changed other files than the ten requests':\n" + status.out);
        measured(row, *gap);
    }

    void switchSpace()
    {
        const std::string row = "window_space_switch_120k_max_gap_ms";
        openSpaceMenu();
        if (g_kill) {
            // Killed while the team space is read: the switch's store work.
            if (wanted(row))
                killDuring(
                    *m_app, row, m_space, [] { return keys({"Return"}); }, [](double cpu) { return cpu >= 200; },
                    unchangedBut([](const std::string&) { return false; }));
            // The rows after it need the team space open.
            if (!teamCurrent()) {
                if (wanted(row))
                    openSpaceMenu();
                keys({"Return"});
                if (!waitFor([&] { return teamCurrent(); }, 300s))
                    std::fprintf(stderr, "bench_window: kill: the team space did not open\n");
                m_app->settle(300s);
            }
            return;
        }
        std::string why;
        // Ends when the window lists the space's 120,000 requests, not when the choice is saved.
        const auto gap = measure(
            *m_app, *m_probe, [] { return keys({"Return"}); }, [&] { return teamCurrent() && teamShown(); }, 300s, why);
        shot("switch-done");
        if (!gap)
            return failed(row, why);
        if (wanted(row))
            measured(row, *gap);
    }

    // Git › Show Changes, then a click on the oldest commit listed, the first one: it adds the
    // whole space. The row ends when its page lists every item it changed.
    void historyBigCommit()
    {
        const std::string row = "window_history_big_commit_max_gap_ms";
        const Ran start = run({"git", "-C", m_space.string(), "rev-list", "--max-parents=0", "HEAD"}, gitEnvironment(m_home));
        const Ran files = run({"git", "-C", m_space.string(), "ls-tree", "-r", "--name-only", start.out.substr(0, 40)}, gitEnvironment(m_home));
        long items = 0;
        std::istringstream lines(files.out);
        for (std::string line; std::getline(lines, line);)
            if ((line.starts_with("collections/") || line.starts_with("environments/")) && line.ends_with(".json"))
                ++items;
        if (!start.ok() || !files.ok() || items < 120000)
            return failed(row, "the first commit's files could not be listed (" + std::to_string(items) + ")");
        m_app->activate();
        click(m_app->mainWindow(), m_gitMenuX, m_gitMenuY);
        std::this_thread::sleep_for(500ms);
        // The menu's last choice, Show Changes (the choices that can't be taken are passed over).
        keys({"Up", "Return"});
        if (!waitFor([&] { return shown().oldestX >= 0; }, 60s))
            return failed(row, "the Changes panel showed no commit");
        shot("history-changes");
        const Shown at = shown();
        if (g_kill)
            return killDuring(
                *m_app, row, m_space, [&] { return click(m_app->mainWindow(), at.oldestX, at.oldestY); },
                [&](double cpu) { return cpu >= 200 || shown().commit == items; }, unchangedBut([](const std::string&) { return false; }));
        std::string why;
        const auto gap = measure(
            *m_app, *m_probe, [&] { return click(m_app->mainWindow(), at.oldestX, at.oldestY); }, [&] { return shown().commit == items; },
            600s, why);
        shot("history-done");
        if (!gap)
            return failed(row, why + " (the commit page lists " + std::to_string(shown().commit) + " of " + std::to_string(items) + " items)");
        measured(row, *gap);
    }

    // A teammate's second rename, pulled from the window's Git menu (Pull, the fourth choice
    // from the end: Commit and Push and Commit Only may be off): the row ends when the window
    // lists both renamed requests.
    // A request's address changed on disk as an editor would (a whole new file put in place);
    // the problem, or empty.
    std::string changeFromOutside(const std::string& path)
    {
        std::string bytes = readFile(m_space / path);
        const auto at = bytes.find("?page={{page}}");
        if (at == std::string::npos)
            return path + " holds no URL to change";
        bytes.insert(at + std::string("?page={{page}}").size(), "&changed=1");
        writeFile(m_space / (path + ".tmp"), bytes);
        fs::rename(m_space / (path + ".tmp"), m_space / path);
        return {};
    }

    void appPull()
    {
        const std::string row = "window_app_pull_120k_max_gap_ms";
        const std::string from = "collections/Collection 7/Folder 7/Request 7-700.json";
        const std::string to = "collections/Collection 7/Folder 7/Renamed 5-500.json";
        if (const std::string problem = teammateRename(from, to); !problem.empty())
            return failed(row, problem);
        m_app->activate();
        click(m_app->mainWindow(), m_gitMenuX, m_gitMenuY);
        std::this_thread::sleep_for(500ms);
        shot("app-pull-menu");
        const auto pulled = [&] {
            const Shown now = shown();
            return !fs::exists(m_space / from) && fs::exists(m_space / to) && now.named == 2 && now.requests == 120000;
        };
        if (g_kill) {
            // The pull brings the first rename too when the outside pull's row did not run.
            const auto pulls = [&](const std::string& path) {
                return path == from || path == to || path == "collections/Collection 5/Folder 5/Request 5-500.json" || path == m_renamed;
            };
            // The changes not committed are taken aside while git pulls: a kill then may leave
            // them aside, and the next start must bring every one back as it was. The save's row
            // leaves one unless its own kill came first; then one is written from outside.
            if (uncommitted().empty()) {
                if (const std::string problem = changeFromOutside("collections/Collection 11/Folder 0/Request 0-0.json"); !problem.empty())
                    return failed(row, problem);
                if (!m_app->settle(120s))
                    return failed(row, "the program was still busy after a change was written");
            }
            const std::vector<std::string> mine = uncommitted();
            for (const auto& path : mine)
                std::fprintf(stderr, "bench_window: kill: %s: not committed before the pull: %s\n", row.c_str(), path.c_str());
            const Judge asPulled = unchangedBut(pulls);
            const Judge mineAside = unchangedBut([&, mine](const std::string& path) {
                return pulls(path) || std::ranges::find(mine, path) != mine.end();
            });
            // With changes to take aside, the kill waits for git's stash to hold them, so that
            // the next start is what must bring them back.
            const fs::path stash = m_space / ".git/refs/stash";
            const std::string stashBefore = readFile(stash);
            return killDuring(
                *m_app, row, m_space, [] { return keys({"Up", "Up", "Up", "Up", "Return"}); },
                [&, stash, stashBefore, aside = !mine.empty()](double cpu) {
                    if (aside) {
                        const std::string now = readFile(stash);
                        return !now.empty() && now != stashBefore;
                    }
                    return cpu >= 200 || !fs::exists(m_space / from);
                },
                [asPulled, mineAside](const Snapshot& before, const Snapshot& after, bool restarted) {
                    return restarted ? asPulled(before, after, restarted) : mineAside(before, after, restarted);
                });
        }
        std::string why;
        const auto gap = measure(*m_app, *m_probe, [] { return keys({"Up", "Up", "Up", "Up", "Return"}); }, pulled, 300s, why);
        shot("app-pull-done");
        if (!gap)
            return failed(row, why + " (the window lists " + std::to_string(shown().named) + " of the 2 renamed requests)");
        measured(row, *gap);
    }

    // The branch menu, the other branch, and in the sheet that asks about the 3 changes not
    // committed, Switch Branch with "Bring my changes" (its first choice). The row ends when the
    // window lists the other branch's requests, the changes still on disk as they were.
    void branchSwitch()
    {
        const std::string row = "window_branch_switch_120k_max_gap_ms";
        // Three changes not committed: the save's row leaves one; the others are written from
        // outside, as an editor would, and the window reads them first.
        std::vector<std::string> changed = uncommitted();
        for (int folder = 0; changed.size() < 3 && folder < 10; ++folder) {
            const std::string path = "collections/Collection 11/Folder " + std::to_string(folder) + "/Request " + std::to_string(folder) + "-0.json";
            if (std::ranges::find(changed, path) != changed.end())
                continue;
            if (const std::string problem = changeFromOutside(path); !problem.empty())
                return failed(row, problem);
            changed = uncommitted();
        }
        if (changed.size() != 3)
            return failed(row, std::to_string(changed.size()) + " changes not committed, not 3");
        std::map<std::string, std::string> kept;
        for (const auto& path : changed)
            kept[path] = readFile(m_space / path);
        if (!m_app->settle(120s))
            return failed(row, "the program was still busy after the changes were written");
        // The files the switch changes, with their bytes on each branch (empty where absent).
        const Ran differ = run({"git", "-C", m_space.string(), "diff", "--name-only", "--no-renames", "HEAD", m_otherBranch}, gitEnvironment(m_home));
        std::map<std::string, std::pair<std::string, std::string>> switched;
        std::istringstream lines(differ.out);
        for (std::string path; std::getline(lines, path);)
            switched[path] = {shownAt("HEAD", path), shownAt(m_otherBranch, path)};
        if (!differ.ok() || !switched.contains(m_branchAdded))
            return failed(row, "the branches' files could not be compared");
        const std::string branchBefore = headBranch();
        m_app->activate();
        click(m_app->mainWindow(), m_branchButtonX, m_branchButtonY);
        std::this_thread::sleep_for(500ms);
        shot("branch-menu");
        // The branches on this computer, in name order: the other one is first.
        keys({"Down", "Return"});
        std::vector<std::uint32_t> sheets;
        if (!waitFor([&] { return !(sheets = m_app->dialogs()).empty(); }, 20s))
            return failed(row, "the branch menu showed no Switch Branch sheet");
        shot("branch-sheet");
        // The sheet has the keyboard; Return takes its default button, Switch Branch.
        const auto act = [] { return keys({"Return"}); };
        // Each file the switch changes as on one of the branches, all on the same one: "old" or
        // "new"; the changes not committed as they were (no other file may change).
        const auto judge = unchangedBut([&](const std::string& path) { return switched.contains(path); },
                                        [&](const Changes&, const Snapshot& after) -> Verdict {
                                            std::size_t old = 0, fresh = 0;
                                            for (const auto& [path, sides] : switched) {
                                                const auto found = after.files.find(path);
                                                const std::string bytes = found == after.files.end() ? std::string() : found->second;
                                                old += bytes == sides.first ? 1 : 0;
                                                fresh += bytes == sides.second ? 1 : 0;
                                            }
                                            const std::string head = headBranch();
                                            if (old == switched.size() && head == branchBefore)
                                                return {"old: on " + head + " with the changes", {}};
                                            if (fresh == switched.size() && head == m_otherBranch)
                                                return {"new: on " + head + " with the changes", {}};
                                            return {{}, "on \"" + head + "\" with " + std::to_string(old) + " of the switch's "
                                                            + std::to_string(switched.size()) + " files as before and " + std::to_string(fresh)
                                                            + " as on " + m_otherBranch};
                                        });
        if (g_kill) {
            // Killed once git has switched, while the program takes the other branch in.
            std::optional<double> switchedAt;
            return killDuring(
                *m_app, row, m_space, act,
                [&](double cpu) {
                    if (!switchedAt && headBranch() == m_otherBranch)
                        switchedAt = cpu;
                    return switchedAt && cpu - *switchedAt >= 200;
                },
                judge);
        }
        std::string why;
        const auto onOther = [&] {
            const Shown now = shown();
            return now.requests == 120001 && now.named == 1 && headBranch() == m_otherBranch;
        };
        const auto gap = measure(*m_app, *m_probe, act, onOther, 300s, why);
        shot("branch-switch-done");
        if (!gap)
            return failed(row, why + " (on \"" + headBranch() + "\", the window lists " + std::to_string(shown().requests) + " requests, "
                                   + std::to_string(shown().named) + " of them named as the other branch's)");
        for (const auto& [path, sides] : switched)
            if (readFile(m_space / path) != sides.second)
                return failed(row, path + " is not as on " + m_otherBranch);
        for (const auto& [path, bytes] : kept)
            if (readFile(m_space / path) != bytes)
                return failed(row, path + " did not keep its change");
        if (uncommitted() != changed)
            return failed(row, "the changes not committed are not the 3 brought along");
        std::string problem;
        if (!filesWhole(m_space / "collections", &problem))
            return failed(row, problem);
        measured(row, *gap);
    }

    // Ctrl+Q with the team space open: the figure is the longest unanswered ping until the
    // window goes (a ping the gone window never answers counts up to then).
    void quit()
    {
        const std::string row = "window_quit_120k_max_gap_ms";
        // Killed while the quit's work runs, the tip panel answered first when it shows.
        if (g_kill)
            return killDuring(
                *m_app, row, m_space,
                [&] {
                    const bool pressed = m_app->activate() && keys({"ctrl+q"});
                    if (waitFor([&] { return !m_app->dialogs().empty(); }, 5s))
                        return keys({"Escape"}) && pressed;
                    return pressed;
                },
                [](double cpu) { return cpu >= 50; },
                unchangedBut([](const std::string& path) { return path == "collections/Collection 0/Folder 0/Request 0-0.json"; }));
        if (!m_app->settle(120s))
            return failed(row, "the program was still busy before the quit");
        m_app->activate();
        m_probe->restart();
        if (!keys({"ctrl+q"}))
            return failed(row, "the keys could not be pressed");
        // A first quit may offer the tip panel: "Not Now" (Escape), and the figure counts from there.
        if (waitFor([&] { return !m_app->dialogs().empty(); }, 5s)) {
            shot("quit-tip");
            m_probe->restart();
            keys({"Escape"});
        }
        const auto started = std::chrono::steady_clock::now();
        std::optional<Gap> gap;
        while (std::chrono::steady_clock::now() - started < 120s) {
            if (!m_app->alive() || !windowShown(m_app->mainWindow())) {
                gap = Gap {m_probe->longestGapMs(), m_probe->longestGapCPUMs(), m_probe->longestGapFromSeconds()};
                break;
            }
            std::this_thread::sleep_for(2ms);
        }
        if (!gap) {
            shot("quit-left");
            return failed(row, "the window was still there 120 s after Ctrl+Q");
        }
        if (!waitFor([&] { return !m_app->alive(); }, 300s))
            return failed(row, "the program did not end after its window went");
        measured(row, *gap);
    }

    // A teammate's rename of one request, pushed to the remote from a temporary index: the
    // space's work tree stays as it is.
    std::string teammateRename(const std::string& from, const std::string& to)
    {
        std::string bytes = readFile(m_space / from);
        const std::string oldName = fs::path(from).stem().string(), newName = fs::path(to).stem().string();
        const auto at = bytes.find(oldName);
        if (at == std::string::npos)
            return "the request to rename has no name";
        bytes.replace(at, oldName.size(), newName);
        std::string commit;
        if (const std::string problem = commitBeside("origin/main", {from}, {{to, bytes}}, "Rename another request", commit); !problem.empty())
            return problem;
        if (!git(m_home, m_space, {"push", "-q", "origin", commit + ":refs/heads/main"}))
            return "the teammate's commit could not reach the remote";
        return {};
    }

    // The paths of the space's changes not committed, in git's order.
    // Back on `branch` from outside, as a terminal would, the changes written since `before`
    // undone, and the window showing the team space as before.
    bool putBack(const std::string& branch, const std::vector<std::string>& before)
    {
        if (m_app->alive())
            m_app->settle(300s);
        if (headBranch() != branch && !git(m_home, m_space, {"checkout", "-q", branch}))
            return false;
        for (const std::string& path : uncommitted()) {
            if (std::ranges::find(before, path) != before.end())
                continue;
            if (!git(m_home, m_space, {"checkout", "-q", "--", path}))
                return false;
        }
        return !m_app->alive() || (waitFor([&] { return teamShown(); }, 300s) && m_app->settle(300s));
    }

    std::vector<std::string> uncommitted() const
    {
        // NUL-separated: git quotes a path with spaces in its lines, and these all have them.
        const Ran status = run({"git", "-C", m_space.string(), "status", "--porcelain", "-z", "--no-renames"}, gitEnvironment(m_home));
        std::vector<std::string> paths;
        std::istringstream entries(status.out);
        for (std::string entry; std::getline(entries, entry, '\0');)
            if (entry.size() > 3)
                paths.push_back(entry.substr(3));
        return paths;
    }

    // A file's bytes at a revision; empty where it has none.
    std::string shownAt(const std::string& revision, const std::string& path) const
    {
        const Ran shown = run({"git", "-C", m_space.string(), "show", revision + ":" + path}, gitEnvironment(m_home), nullptr, true);
        return shown.ok() ? shown.out : std::string();
    }

    // The branch the space's work tree is on, from git's own file.
    std::string headBranch() const
    {
        std::string head = readFile(m_space / ".git/HEAD");
        const std::string prefix = "ref: refs/heads/";
        if (!head.starts_with(prefix))
            return {};
        head = head.substr(prefix.size());
        while (!head.empty() && (head.back() == '\n' || head.back() == '\r'))
            head.pop_back();
        return head;
    }

    // A commit on `parent` that takes the `removed` paths away and writes the `added` files,
    // made in a temporary index so that the work tree and the space's own index stay as they
    // are; `commit` its id.
    std::string commitBeside(const std::string& parent, const std::vector<std::string>& removed,
                             const std::vector<std::pair<std::string, std::string>>& added, const std::string& message, std::string& commit)
    {
        auto environment = gitEnvironment(m_home);
        environment.push_back("GIT_INDEX_FILE=" + (m_home / "teammate.index").string());
        const auto gitIn = [&](std::vector<std::string> arguments, const std::string* input = nullptr) {
            arguments.insert(arguments.begin(), {"git", "-C", m_space.string()});
            return run(arguments, environment, input);
        };
        const auto firstLine = [](const std::string& out) { return out.substr(0, out.find('\n')); };
        if (!gitIn({"read-tree", parent}).ok())
            return "the commit beside the work tree could not start from " + parent;
        for (const auto& path : removed)
            if (!gitIn({"update-index", "--remove", "--force-remove", path}).ok())
                return "the commit beside the work tree could not take " + path + " away";
        for (const auto& [path, bytes] : added) {
            const Ran blob = gitIn({"hash-object", "-w", "--stdin"}, &bytes);
            if (!blob.ok() || !gitIn({"update-index", "--add", "--cacheinfo", "100644," + firstLine(blob.out) + "," + path}).ok())
                return "the commit beside the work tree could not add " + path;
        }
        const Ran tree = gitIn({"write-tree"});
        const Ran made = tree.ok() ? gitIn({"commit-tree", firstLine(tree.out), "-p", parent, "-m", message}) : Ran {};
        if (!made.ok())
            return "the commit beside the work tree failed";
        commit = firstLine(made.out);
        return {};
    }

    // Back to the personal space (the space menu's first choice): the team space is let go.
    void switchBack()
    {
        const std::string row = "window_switch_back_personal_max_gap_ms";
        m_app->activate();
        click(m_app->mainWindow(), m_spaceButtonX, m_spaceButtonY);
        std::this_thread::sleep_for(500ms);
        keys({"Down"});
        shot("switch-back-menu");
        const auto personalShown = [&] {
            const Shown now = shown();
            // The personal space's own few, not the team space's requests still listed.
            return now.space == "personal" && now.requests >= 0 && now.requests < 1000;
        };
        if (g_kill)
            return killDuring(
                *m_app, row, m_space, [] { return keys({"Return"}); }, [&](double cpu) { return cpu >= 100 || personalShown(); },
                unchangedBut([](const std::string&) { return false; }));
        std::string why;
        const auto gap = measure(*m_app, *m_probe, [] { return keys({"Return"}); }, personalShown, 300s, why);
        shot("switch-back-done");
        if (!gap)
            return failed(row, why + " (the window holds space \"" + shown().space + "\")");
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
        // Killed while the request's file is written (or just after).
        if (g_kill) {
            const std::string saved = "collections/Collection 0/Folder 0/Request 0-0.json";
            const std::string old = readFile(file);
            return killDuring(
                *m_app, row, m_space, [] { return keys({"ctrl+s"}); }, [&](double) { return writing(file, old); },
                unchangedBut([&](const std::string& path) { return path == saved; },
                             [&](const Changes& changes, const Snapshot& after) -> Verdict {
                                 if (changes.changed.empty())
                                     return {"old: the request as before", {}};
                                 if (after.files.at(saved).find("saved=1") == std::string::npos)
                                     return {{}, saved + " changed, but not to the edit"};
                                 return {"new: the request saved", {}};
                             }));
        }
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
        // Killed while the window rereads what the pull changed: the space stays as pulled, the
        // program writes nothing in it.
        if (g_kill)
            return killDuring(
                *m_app, row, m_space,
                [&] { return run({"git", "-C", m_space.string(), "pull", "-q", "--no-rebase", "--no-edit"}, gitEnvironment(m_home)).ok(); },
                [](double cpu) { return cpu >= 300; },
                [&](const Snapshot& before, const Snapshot& after, bool) -> Verdict {
                    const Changes changes = compare(before, after);
                    const std::string from = fs::relative(old, m_space).string();
                    if (changes.lost != std::vector<std::string> {from} || changes.added != std::vector<std::string> {m_renamed}
                        || !changes.changed.empty() || after.files.at(m_renamed) != m_renamedBytes)
                        return {{}, "the space is not as pulled: lost " + firstFew(changes.lost) + "; added " + firstFew(changes.added)
                                        + "; changed " + firstFew(changes.changed)};
                    return {"as pulled", {}};
                });
        // The pull runs from outside, as in a terminal beside the window.
        const auto gap = measure(
            *m_app, *m_probe,
            [&] {
                pulled = run({"git", "-C", m_space.string(), "pull", "-q", "--no-rebase", "--no-edit"}, gitEnvironment(m_home));
                return true;
            },
            // The window's reread shows the renamed request (and no other change), not only git's files.
            [&] {
                const Shown now = shown();
                return !fs::exists(old) && readFile(m_space / m_renamed) == m_renamedBytes && now.named == 1 && now.requests == 120000;
            },
            300s, why);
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

    fs::path m_home, m_space, m_remote, m_changes;
    std::string m_renamed, m_renamedBytes;
    // The other branch and the request it adds.
    std::string m_otherBranch = "feature", m_branchAdded;
    App* m_app = nullptr;
    PingProbe* m_probe = nullptr;
    int m_spaceButtonX = 100, m_spaceButtonY = 75;
    int m_gitMenuX = 203, m_gitMenuY = 10;
    int m_branchButtonX = 186, m_branchButtonY = 35;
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
    g_kill = std::getenv("KT_BENCH_WINDOW_KILL") != nullptr;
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
        return g_kill && !inner.ok() ? 1 : 0;
    }
    if (!hasTools())
        return g_kill ? 1 : 0;
    char pattern[] = "/tmp/kt-bench-window-XXXXXX";
    if (!::mkdtemp(pattern))
        return g_kill ? 1 : 0;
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
        const auto anyWanted = [](std::initializer_list<const char*> rows) { return std::ranges::any_of(rows, [](const char* row) { return wanted(row); }); };
        if (anyWanted({"window_open_30k_collection_max_gap_ms", "window_duplicate_30k_max_gap_ms", "window_paste_1mib_max_gap_ms",
                       "window_send_pretty_20mb_max_gap_ms", "window_find_20mb_max_gap_ms", "window_move_10k_max_gap_ms", "window_import_30k_max_gap_ms",
                       "window_import_openapi_30k_max_gap_ms", "window_import_sheet_paste_indented_max_gap_ms"})) {
            PersonalRun personal(scratch);
            personal.runAll();
        }
        if (anyWanted(teamRows)) {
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
    if (g_kill) {
        std::fprintf(stderr, "bench_window: kill: %d row(s) passed, %d failed\n", g_killPassed, g_killFailed);
        return g_killFailed > 0 || g_killPassed == 0 ? 1 : 0;
    }
    return 0;
}
