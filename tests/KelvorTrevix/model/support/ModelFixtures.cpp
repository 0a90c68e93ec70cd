/*
 * Gives model tests a temporary home and an application model that runs on a hand-driven executor.
 * AppHome redirects the process's home variables for its lifetime, and ModelHarness lays out a
 * space and its store on top. A test seeds files, calls start, then alternates its actions with
 * advance or waitForSpace; end takes the model down and may be followed by another start. The item
 * builders at the end make content with fixed ids that tests can look up.
 */
#include "ModelFixtures.h"

#include <platform/Files.h>
#include <platform/WorkerJobs.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace KelvorTrevix::Testing {

AppHome::AppHome()
{
    // mkdtemp replaces the six X's in place, so it needs a writable string, and the pattern then
    // holds the real name, such as kt-model-a1B2c3.
    std::string pattern = (fs::temp_directory_path() / "kt-model-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    // Links are resolved now because pathOf compares paths as text: a temporary folder reached
    // through a link wouldn't match its resolved form.
    m_path = fs::canonical(pattern);
    const std::map<std::string, fs::path> variables {
        {"HOME", m_path},
        {"XDG_DATA_HOME", m_path / ".local/share"},
        {"XDG_CONFIG_HOME", m_path / ".config"},
    };
    for (const auto& [name, value] : variables) {
        const char* old = std::getenv(name.c_str());
        // Copied before setenv, which may invalidate the pointer from getenv. An empty optional
        // means the variable was unset, so the destructor removes it instead of leaving it as an
        // empty string.
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    m_defaults = std::make_unique<KelvorPlatform::UserDefaults>(m_path / "defaults.json");
}

AppHome::~AppHome()
{
    // The defaults go first, while their folder still exists and the variables still point into
    // it.
    m_defaults.reset();
    for (const auto& [name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the test process.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

// The argument must be relative: joining an absolute path would drop m_path and create the folder
// outside the home.
fs::path AppHome::folder(const std::string& relative) const
{
    fs::path made = m_path / relative;
    fs::create_directories(made);
    return made;
}

void AppHome::write(const fs::path& file, const std::string& text) const
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A file that can't be opened gives an empty text and no error.
std::string AppHome::read(const fs::path& file) const
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace KelvorTrevix::Testing

namespace KelvorTrevix::Testing {

ModelHarness::ModelHarness()
    : space(Space::personal())
{
    TrevixKit::WorkspaceFiles::createSpace(space.path);
    store = std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(), secrets);
}

ModelHarness::~ModelHarness()
{
    end();
}

// The model is released before the wait, and the executor runs last to take what the finished jobs
// posted. Calling it again is harmless, so a test may end early and the destructor still runs it.
void ModelHarness::end()
{
    m_model.reset();
    // A read still on the worker pool comes back here, not after the executor is gone.
    KelvorPlatform::waitForWorkerJobs(std::chrono::seconds(30));
    executor.runUntilIdle();
}

// With no model there is nothing to wait for. Otherwise both the switch and the read of the space
// must be over.
void ModelHarness::waitForSpace()
{
    executor.runUntil([this] { return !m_model || (!m_model->switchingTo.get() && !m_model->readingSpace.get()); }, std::chrono::seconds(30));
    executor.runUntilIdle();
}

// Writes through a second store over the same folder and secrets, so the harness's own store isn't
// told of the change. Loading first lets repeated seeds build on what is already there.
void ModelHarness::seed(const TrevixKit::Collection& collection)
{
    TrevixKit::WorkspaceFiles writer(space.path, space.dataFolder(), secrets);
    writer.load();
    writer.save(collection, true);
}

void ModelHarness::seedEnvironment(const TrevixKit::VariableEnvironment& environment)
{
    TrevixKit::WorkspaceFiles writer(space.path, space.dataFolder(), secrets);
    writer.load();
    writer.saveEnvironment(environment, true);
}

AppModel& ModelHarness::start()
{
    AppModel::Services services {executor, home.defaults()};
    services.git = git;
    // Called after the git service is set, so a test's tweak has the last word on it.
    if (tweak)
        tweak(services);
    m_model = std::make_unique<AppModel>(std::move(services), space, store, terms);
    executor.runUntilIdle();
    return *m_model;
}

std::string ModelHarness::pathOf(const std::string& id) const
{
    auto path = store->fileURL(id);
    if (!path)
        throw std::runtime_error("no file for " + id);
    return path->lexically_relative(space.path).string();
}

std::string ModelHarness::read(const std::string& relative) const
{
    return home.read(fs::path(space.path) / relative);
}

void ModelHarness::write(const std::string& relative, const std::string& text) const
{
    home.write(fs::path(space.path) / relative, text);
}

void ModelHarness::advance(std::chrono::milliseconds duration)
{
    // The clock moves first so that due work starts; then the store's thread is awaited, and the
    // last run handles what it handed back.
    executor.advance(duration);
    // A save or a reread that fell due does its work on the store's own thread: what the test
    // looks at next is its result.
    if (m_model)
        executor.runUntil([this] { return !m_model->storeBusy(); }, std::chrono::seconds(30));
    executor.runUntilIdle();
}

// The id is set after construction so that it is the caller's, letting a test find "r1" again in
// the model or through pathOf.
TrevixKit::Item requestItem(std::string id, std::string name, std::string url, std::optional<std::int64_t> seq)
{
    TrevixKit::Item item(std::move(name), TrevixKit::Request("GET", url));
    item.id = std::move(id);
    item.seq = seq;
    return item;
}

TrevixKit::Item folderItem(std::string id, std::string name, std::vector<TrevixKit::Item> children, std::optional<std::int64_t> seq)
{
    TrevixKit::Item item = TrevixKit::Item::folder(std::move(name), std::move(children));
    item.id = std::move(id);
    item.seq = seq;
    return item;
}

TrevixKit::Item connectionItem(std::string id, std::string name, TrevixKit::Connection connection)
{
    TrevixKit::Item item(std::move(name), std::move(connection));
    item.id = std::move(id);
    return item;
}

} // namespace KelvorTrevix::Testing
