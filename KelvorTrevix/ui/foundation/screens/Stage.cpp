/*
 * Runs the application model inside a temporary home folder and puts the process back as it was
 * afterwards. The constructor redirects HOME and the XDG variables, builds the executor, defaults
 * and file store over that folder and sets the application palette. Seeded units are written to
 * disk first; the first call of model() then starts the model over them. advance() and settle()
 * pump Qt's events until the model's background work has come back. Environment and palette belong
 * to the whole process, so stages whose lives overlap must end in reverse order.
 */
#include <KelvorTrevix/ui/foundation/screens/Stage.h>

#include <KelvorTrevix/ui/foundation/FinishWork.h>
#include <KelvorTrevix/ui/foundation/ThemePalette.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>

#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/UserDefaults.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace KelvorTrevix::ui {

// The colours are fixed here, so a render doesn't depend on the desktop it runs on.
QPalette stagePalette(Appearance appearance)
{
    if (appearance == Appearance::light) {
        // The one-colour constructor derives the other roles from this grey, window included; the
        // lines below replace the ones that must be exact.
        QPalette light(QColor(0xf6, 0xf5, 0xf4));
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Text, QColor(0x1e, 0x1e, 0x1e));
        light.setColor(QPalette::WindowText, QColor(0x1e, 0x1e, 0x1e));
        light.setColor(QPalette::ButtonText, QColor(0x1e, 0x1e, 0x1e));
        light.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
        light.setColor(QPalette::HighlightedText, Qt::white);
        light.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        // setColor without a group writes the active, inactive and disabled colours alike, so the
        // disabled ones have to come after the general ones.
        light.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9a, 0x9a, 0x9a));
        light.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9a, 0x9a, 0x9a));
        light.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9a, 0x9a, 0x9a));
        return light;
    }
    // The first colour is the button's, the second the window's; the remaining roles are derived
    // from them.
    QPalette dark(QColor(0x30, 0x30, 0x30), QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::BrightText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return dark;
}

Stage::Stage(Appearance appearance)
    : m_appearance(appearance)
    , m_previousPalette(QApplication::palette())
{
    // mkdtemp overwrites the six X's in place, so the string afterwards holds the path of the
    // folder it made.
    std::string pattern = (fs::temp_directory_path() / "kt-stage-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder for the stage");
    // Resolved, so that home() holds no symbolic link even when the system's temporary folder is
    // one.
    m_home = fs::canonical(pattern);
    // Paths are taken from HOME; the XDG variables point inside too, for Qt's own files.
    const std::map<std::string, fs::path> variables {
        {"HOME", m_home},
        {"XDG_DATA_HOME", m_home / ".local/share"},
        {"XDG_CONFIG_HOME", m_home / ".config"},
        {"XDG_CACHE_HOME", m_home / ".cache"},
    };
    for (const auto& [name, value] : variables) {
        const char* old = std::getenv(name.c_str());
        // Copied before setenv, which may invalidate the pointer getenv gave. An unset variable is
        // kept as nullopt, apart from one set to an empty string.
        m_savedEnvironment[name] = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    m_executor = std::make_unique<QtExecutor>(m_clock);
    m_defaults = std::make_unique<KelvorPlatform::UserDefaults>(m_home / "defaults.json");
    // Must follow the redirection above, since the space's path comes from HOME.
    m_space = Space::personal();
    TrevixKit::WorkspaceFiles::createSpace(m_space.path);
    m_files = std::make_shared<TrevixKit::WorkspaceFiles>(m_space.path, m_space.dataFolder(), m_secrets);
    // As the application does over the desktop's palette.
    QApplication::setPalette(themedPalette(stagePalette(appearance)));
}

// The order matters: the context is built over the model, and the model uses the store, executor
// and defaults, so each goes before what it rests on.
Stage::~Stage()
{
    m_context.reset();
    m_model.reset();
    // The model's work still running comes back and ends here, not on a worker thread after
    // the executor (or the whole test program) is gone.
    finishWork(std::chrono::seconds(30));
    m_files.reset();
    m_executor.reset();
    m_defaults.reset();
    QApplication::setPalette(m_previousPalette);
    // A variable that was unset is removed again, while one that was empty gets its empty value
    // back.
    for (const auto& [name, value] : m_savedEnvironment) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // The error_code form doesn't throw, which a destructor must not do; a folder that can't be
    // removed stays behind.
    std::error_code ignored;
    fs::remove_all(m_home, ignored);
}

namespace {

// The names a space's files bring, hostile when scenes are built so (see outsideName).
void makeNamesOutside(std::vector<TrevixKit::KeyValue>& values)
{
    // Just the keys change; the values stay as the scene wrote them.
    for (auto& value : values)
        value.key = outsideName(value.key);
}

// Walks the tree depth first: for a folder holding one request, the folder's name and variables
// change, then the request's name, variables and header names.
void makeNamesOutside(std::vector<TrevixKit::Item>& items)
{
    for (auto& item : items) {
        item.name = outsideName(item.name);
        makeNamesOutside(item.variables);
        if (item.request)
            makeNamesOutside(item.request->headers);
        if (item.children)
            makeNamesOutside(*item.children);
    }
}

} // namespace

// Writes through a store of its own that shares the stage's secrets; m_files isn't told of the new
// unit.
void Stage::seed(const TrevixKit::Collection& collection)
{
    TrevixKit::WorkspaceFiles writer(m_space.path, m_space.dataFolder(), m_secrets);
    writer.load();
    if (!hostileNames()) {
        writer.save(collection, true);
        return;
    }
    TrevixKit::Collection outside = collection;
    outside.name = outsideName(outside.name);
    makeNamesOutside(outside.variables);
    makeNamesOutside(outside.items);
    writer.save(outside, true);
}

void Stage::seedEnvironment(const TrevixKit::VariableEnvironment& environment)
{
    TrevixKit::WorkspaceFiles writer(m_space.path, m_space.dataFolder(), m_secrets);
    writer.load();
    // No branch on hostileNames() is needed here, because outsideName() returns the name as
    // written when it is off.
    TrevixKit::VariableEnvironment outside = environment;
    outside.name = outsideName(outside.name);
    makeNamesOutside(outside.values);
    writer.saveEnvironment(outside, true);
}

AppModel& Stage::model()
{
    // tweak runs once, just before the model is made; setting it later changes nothing. m_model is
    // assigned before settle(), which looks at it to know what to wait for.
    if (!m_model) {
        AppModel::Services services {*m_executor, *m_defaults};
        if (tweak)
            tweak(services);
        m_model = std::make_unique<AppModel>(std::move(services), m_space, m_files, m_terms);
        settle();
    }
    return *m_model;
}

// Starts the model if need be. Later calls return the same object, so a window or presenter the
// scene has set stays.
ViewContext& Stage::context()
{
    if (!m_context)
        m_context = std::make_unique<ViewContext>(ViewContext {model()});
    return *m_context;
}

void Stage::advance(KelvorPlatform::Duration duration)
{
    // The ui:: is needed: a plain advance would find this member. The wait below is measured in
    // real time, as the virtual clock stands still during it, and after 30 seconds it ends without
    // an error.
    ui::advance(*m_executor, m_clock, duration);
    // A save or a reread that fell due does its work on the store's own thread: what comes
    // next looks at its result.
    QElapsedTimer waited;
    waited.start();
    while (m_model && m_model->storeBusy() && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        ui::settle();
    }
}

void Stage::settle()
{
    // Posted work runs first, since it may be what starts a switch or a reading; only then is it
    // worth asking the model whether one is under way.
    ui::settle();
    // A switch's save comes back from the store's thread and a space being read from the
    // worker pool: posted work still to come.
    QElapsedTimer waited;
    waited.start();
    while (m_model && (m_model->switchingTo.get() || m_model->readingSpace.get()) && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        ui::settle();
    }
}

} // namespace KelvorTrevix::ui
