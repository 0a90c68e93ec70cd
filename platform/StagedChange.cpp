#include <platform/StagedChange.h>

#include <platform/PercentEncoding.h>
#include <platform/UUID.h>

#include <algorithm>
#include <charconv>
#include <sstream>

namespace KelvorPlatform {

namespace fs = std::filesystem;

namespace {

using Type = FileOperations::Status::Type;

constexpr std::string_view markerName = "stage";
constexpr std::string_view journalName = "journal";
constexpr std::string_view logName = "progress";
constexpr std::string_view journalHeader = "kelvortrevix staged change 1";
constexpr std::size_t journalLimit = std::size_t(256) << 20;

std::string escaped(std::string_view text)
{
    return percentEncoded(text, [](unsigned char c) { return c > 0x20 && c != '%' && c < 0x7F; });
}

char kindLetter(StagedChange::Step::Kind kind)
{
    switch (kind) {
    case StagedChange::Step::Kind::takeAside: return 'a';
    case StagedChange::Step::Kind::place: return 'p';
    case StagedChange::Step::Kind::ensureFolder: return 'f';
    case StagedChange::Step::Kind::write: return 'w';
    case StagedChange::Step::Kind::removeIfEmpty: return 't';
    }
    return '?';
}

std::optional<StagedChange::Step::Kind> kindOf(std::string_view letter)
{
    using Kind = StagedChange::Step::Kind;
    if (letter == "a")
        return Kind::takeAside;
    if (letter == "p")
        return Kind::place;
    if (letter == "f")
        return Kind::ensureFolder;
    if (letter == "w")
        return Kind::write;
    if (letter == "t")
        return Kind::removeIfEmpty;
    return std::nullopt;
}

std::vector<std::string_view> fields(std::string_view line)
{
    // Every field between spaces, an empty last one included.
    std::vector<std::string_view> out;
    if (line.empty())
        return out;
    for (;;) {
        const auto space = line.find(' ');
        out.push_back(line.substr(0, space));
        if (space == std::string_view::npos)
            break;
        line.remove_prefix(space + 1);
    }
    return out;
}

std::optional<std::size_t> number(std::string_view text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Whether an entry of a staging folder has a name this class gives: a staged name ("a0",
// "w12", "w12-old"), the progress log or a journal being written.
bool isStagedName(std::string_view name)
{
    if (name == logName || name == journalName || name == markerName || name == "journal.tmp")
        return true;
    if (name.ends_with("-old"))
        name.remove_suffix(4);
    if (name.size() < 2 || std::string_view("acfwt").find(name.front()) == std::string_view::npos)
        return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isSafeRelative(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
        return false;
    for (std::string_view rest = path; !rest.empty();) {
        const auto slash = rest.find('/');
        const auto component = rest.substr(0, slash);
        if (component == ".." || component == "." || component.empty())
            return false;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

} // namespace

StagedChange::StagedChange(fs::path folder, FileOperations& operations)
    : m_folder(std::move(folder))
    , m_operations(operations)
{
    if (m_operations.status(m_folder).type != Type::folder)
        throw FileError::notFolder(m_folder);
    m_staging = m_folder / (std::string(stagingPrefix) + UUID::random().string());
    m_operations.makeFolder(m_staging);
    try {
        // Nothing to keep in it: no need to sync it.
        m_operations.append(m_staging / markerName, {});
    } catch (const Error&) {
        try {
            m_operations.removeTree(m_staging);
        } catch (const Error&) {
        }
        throw;
    }
}

StagedChange::StagedChange(fs::path folder, fs::path staging, FileOperations& operations, std::vector<Step> steps,
                           std::vector<Progress> progress)
    : m_folder(std::move(folder))
    , m_staging(std::move(staging))
    , m_operations(operations)
    , m_steps(std::move(steps))
    , m_progress(std::move(progress))
    , m_journaled(true)
{
}

StagedChange::~StagedChange()
{
    // Before the journal nothing outside the staging folder changed: it simply goes. After it,
    // a staging folder that is still here holds what recover needs.
    if (m_finished || m_journaled)
        return;
    try {
        removeStaging(m_operations, m_staging);
    } catch (...) {
    }
}

void StagedChange::removeStaging(FileOperations& operations, const fs::path& staging)
{
    // Only called once the change is finished or undone. A removal cut off half-way must still
    // be recognised as this class's: the journal goes first (a staging folder with its marker
    // and no journal is removed by recover without a look inside), the marker last.
    try {
        operations.append(staging / markerName, {});
    } catch (const Error&) {
    }
    std::vector<std::string> entries = operations.list(staging);
    std::stable_partition(entries.begin(), entries.end(), [](const std::string& name) { return name == journalName; });
    for (const auto& name : entries) {
        if (name != markerName)
            operations.removeTree(staging / name);
    }
    operations.removeTree(staging);
}

fs::path StagedChange::full(std::string_view relative) const
{
    return m_folder / relative;
}

fs::path StagedChange::stagedPath(std::string_view name) const
{
    return m_staging / name;
}

std::string StagedChange::newName(char kind)
{
    return std::string(1, kind) + std::to_string(m_names++);
}

void StagedChange::checkInside(std::string_view relative) const
{
    if (!isSafeRelative(relative) || !isInside(m_folder, fs::path(relative)))
        throw FileError::outsideRoot(m_folder / relative);
}

std::string StagedChange::stageCopy(std::string_view from)
{
    checkInside(from);
    const std::string name = newName('c');
    // Depth first with an explicit stack: a deep tree can't overflow the call stack.
    std::vector<std::pair<fs::path, fs::path>> pending {{full(from), stagedPath(name)}};
    bool first = true;
    while (!pending.empty()) {
        auto [source, target] = std::move(pending.back());
        pending.pop_back();
        const auto status = m_operations.status(source);
        if (status.type == Type::none && first)
            throw FileError::fromErrno(ENOENT, FileError::Kind::readFailed, source);
        first = false;
        if (status.type == Type::folder) {
            m_operations.makeFolder(target);
            for (const auto& entry : m_operations.list(source))
                pending.emplace_back(source / entry, target / entry);
        } else {
            m_operations.copyEntry(source, target);
        }
    }
    return name;
}

std::string StagedChange::stageFolder()
{
    const std::string name = newName('c');
    m_operations.makeFolder(stagedPath(name));
    if (m_ownerOnly)
        m_operations.setMode(stagedPath(name), 0700);
    m_stagedFolders.insert(name);
    return name;
}

void StagedChange::stageFile(std::string_view staged, std::string_view relative, std::string_view bytes)
{
    if (!m_stagedFolders.contains(std::string(staged)) || !isSafeRelative(relative))
        throw FileError::outsideRoot(stagedPath(staged) / relative);
    std::string folder(staged);
    for (std::size_t end = relative.find('/'); end != std::string_view::npos; end = relative.find('/', end + 1)) {
        folder = std::string(staged) + "/" + std::string(relative.substr(0, end));
        if (m_stagedFolders.insert(folder).second) {
            m_operations.makeFolder(stagedPath(folder));
            if (m_ownerOnly)
                m_operations.setMode(stagedPath(folder), 0700);
        }
    }
    m_operations.writeNewFile(stagedPath(std::string(staged) + "/" + std::string(relative)), bytes, m_ownerOnly ? 0600 : 0666);
}

std::string StagedChange::takeAside(std::string_view path)
{
    checkInside(path);
    std::string name = newName('a');
    m_steps.push_back({Step::Kind::takeAside, std::string(path), name, {}});
    return name;
}

void StagedChange::ensureFolders(std::string_view path)
{
    for (std::size_t end = path.find('/'); end != std::string_view::npos; end = path.find('/', end + 1)) {
        std::string folder(path.substr(0, end));
        if (m_ensured.insert(folder).second)
            m_steps.push_back({Step::Kind::ensureFolder, std::move(folder), newName('f'), {}});
    }
}

void StagedChange::place(std::string_view staged, std::string_view path)
{
    checkInside(path);
    ensureFolders(path);
    m_steps.push_back({Step::Kind::place, std::string(path), std::string(staged), {}});
}

void StagedChange::write(std::string_view path, std::string_view bytes)
{
    checkInside(path);
    const std::string name = newName('w');
    m_operations.writeNewFile(stagedPath(name), bytes);
    ensureFolders(path);
    m_steps.push_back({Step::Kind::write, std::string(path), name, {}});
}

void StagedChange::removeIfEmpty(std::string_view path, const std::set<std::string>& ignoring)
{
    checkInside(path);
    m_steps.push_back({Step::Kind::removeIfEmpty, std::string(path), newName('t'), ignoring});
}

bool StagedChange::isIntact() const
{
    if (m_journaled || m_finished)
        return false;
    try {
        if (m_operations.status(stagedPath(markerName)).type != Type::file)
            return false;
        for (const auto& step : m_steps) {
            // Taken-aside names are made by the commit; what preparing made must be there.
            const bool made = step.kind == Step::Kind::write || (step.kind == Step::Kind::place && step.staged.starts_with('c'));
            if (made && m_operations.status(stagedPath(step.staged)).type == Type::none)
                return false;
        }
    } catch (const Error&) {
        return false;
    }
    return true;
}

void StagedChange::writeJournal()
{
    const auto staging = m_operations.status(m_staging);
    std::string text(journalHeader);
    text += ' ' + std::to_string(staging.device) + ' ' + std::to_string(staging.inode) + '\n';
    for (const auto& step : m_steps) {
        std::string ignoring;
        for (const auto& name : step.ignoring)
            ignoring += (ignoring.empty() ? "" : "/") + name;
        text += kindLetter(step.kind);
        text += ' ' + escaped(step.path) + ' ' + escaped(step.staged) + ' ' + escaped(ignoring) + '\n';
    }
    text += "end\n";
    const auto temporary = stagedPath("journal.tmp");
    m_operations.writeNewFile(temporary, text);
    m_operations.move(temporary, stagedPath(journalName));
    m_operations.syncFolder(m_staging);
    m_journaled = true;
}

void StagedChange::record(std::string_view line)
{
    m_operations.append(stagedPath(logName), line);
}

void StagedChange::commit()
{
    if (commitSingleWrite())
        return;
    m_progress.assign(m_steps.size(), {});
    writeJournal();
    run(0);
}

bool StagedChange::commitSingleWrite()
{
    // One file written, or one new folder placed, into folders that are there: its one rename is
    // all-or-nothing by itself, so no journal needs to be written and synced to finish or undo
    // it after a crash (the staged bytes were synced before). The common save of one edited
    // request takes this way, and so does a new collection made whole ahead.
    const Step* write = nullptr;
    for (const auto& step : m_steps) {
        if ((step.kind == Step::Kind::write || step.kind == Step::Kind::place) && !write)
            write = &step;
        else if (step.kind != Step::Kind::ensureFolder)
            return false;
    }
    if (!write)
        return false;
    for (const auto& step : m_steps)
        if (step.kind == Step::Kind::ensureFolder && m_operations.status(full(step.path)).type != Type::folder)
            return false;
    const fs::path target = full(write->path);
    const fs::path staged = stagedPath(write->staged);
    const auto existing = m_operations.status(target);
    if (write->kind == Step::Kind::place) {
        if (existing.type != Type::none || m_operations.status(staged).type != Type::folder)
            return false;
        m_operations.move(staged, target);
    } else if (existing.type == Type::none) {
        m_operations.move(staged, target);
    } else {
        if (existing.type != Type::file)
            throw FileError::notRegularFile(target);
        m_operations.setMode(staged, existing.mode);
        m_operations.replace(staged, target);
    }
    m_finished = true;
    try {
        removeStaging(m_operations, m_staging);
    } catch (const Error&) {
        // The file is in place; recover removes what is left of the staging folder.
    }
    return true;
}

void StagedChange::run(std::size_t first)
{
    for (std::size_t index = first; index < m_steps.size(); ++index) {
        try {
            execute(index);
        } catch (const Error&) {
            // A crash (anything that is not a file error) stops here with nothing undone.
            const auto failure = std::current_exception();
            try {
                // The failure may have come after the step's rename, while recording it.
                if (m_progress[index].state == State::begun)
                    m_progress[index].state = isDone(index) ? State::done : State::waiting;
            } catch (const Error&) {
                std::rethrow_exception(failure);   // undecided: recover sorts it out
            }
            try {
                record("U\n");
            } catch (const Error&) {
            }
            if (undo()) {
                try {
                    removeStaging(m_operations, m_staging);
                    m_finished = true;
                } catch (const Error&) {
                }
            }
            std::rethrow_exception(failure);
        }
    }
    finish();
}

void StagedChange::finish()
{
    // Every step is done: the change stands whatever happens to the bookkeeping now (recover
    // finds nothing left to do and removes the staging folder).
    m_finished = true;
    try {
        record("C\n");
    } catch (const Error&) {
    }
    try {
        removeStaging(m_operations, m_staging);
    } catch (const Error&) {
        // The change is complete; recover removes what is left of the staging folder.
    }
}

void StagedChange::execute(std::size_t index)
{
    const Step& step = m_steps[index];
    Progress& progress = m_progress[index];
    const std::string number = std::to_string(index);
    const auto skip = [&] {
        record("s " + number + "\n");
        progress.state = State::skipped;
    };
    const auto begin = [&](char variant) {
        record("b " + number + " " + variant + "\n");
        progress = {State::begun, variant};
    };
    const auto done = [&] {
        record("d " + number + " " + progress.variant + "\n");
        progress.state = State::done;
    };
    const fs::path target = full(step.path);
    const fs::path staged = stagedPath(step.staged);
    switch (step.kind) {
    case Step::Kind::takeAside:
        if (m_operations.status(target).type == Type::none)
            return skip();
        begin('-');
        m_operations.move(target, staged);
        return done();
    case Step::Kind::place:
        if (m_operations.status(staged).type == Type::none)
            return skip();
        begin('-');
        m_operations.move(staged, target);
        return done();
    case Step::Kind::ensureFolder:
        if (m_operations.status(target).type != Type::none)
            return skip();
        if (m_operations.status(staged).type == Type::none)
            m_operations.makeFolder(staged);
        begin('-');
        m_operations.move(staged, target);
        return done();
    case Step::Kind::write: {
        const auto existing = m_operations.status(target);
        if (existing.type == Type::none) {
            begin('n');
            m_operations.move(staged, target);
            return done();
        }
        if (existing.type != Type::file)
            throw FileError::notRegularFile(target);
        // The old file keeps a second name in the staging folder, so the step can be undone.
        const fs::path old = stagedPath(step.staged + "-old");
        if (m_operations.status(old).type != Type::none)
            m_operations.removeTree(old);
        m_operations.setMode(staged, existing.mode);
        begin('r');
        m_operations.link(target, old);
        m_operations.replace(staged, target);
        return done();
    }
    case Step::Kind::removeIfEmpty:
        try {
            if (m_operations.status(target).type != Type::folder)
                return skip();
            for (const auto& name : m_operations.list(target))
                if (!step.ignoring.contains(name))
                    return skip();
            begin('-');
            m_operations.move(target, staged);
            return done();
        } catch (const Error&) {
            // Tidying never fails a save; the folder simply stays.
            if (progress.state == State::begun && isDone(index))
                return done();
            return skip();
        }
    }
}

bool StagedChange::isDone(std::size_t index)
{
    const Step& step = m_steps[index];
    const bool stagedExists = m_operations.status(stagedPath(step.staged)).type != Type::none;
    switch (step.kind) {
    case Step::Kind::takeAside:
    case Step::Kind::removeIfEmpty:
        return stagedExists;
    case Step::Kind::place:
    case Step::Kind::ensureFolder:
    case Step::Kind::write:
        return !stagedExists;
    }
    return false;
}

bool StagedChange::undo()
{
    for (std::size_t index = m_steps.size(); index-- > 0;) {
        if (m_progress[index].state != State::done)
            continue;
        try {
            undoStep(index);
        } catch (const Error&) {
            return false;
        }
        m_progress[index].state = State::undone;
        try {
            record("u " + std::to_string(index) + "\n");
        } catch (const Error&) {
            // Undoing checks the disk before each step, so a missing record does no harm.
        }
    }
    return true;
}

void StagedChange::undoStep(std::size_t index)
{
    // Each undo first checks whether it already happened, so a crash while undoing can be
    // followed by undoing again.
    const Step& step = m_steps[index];
    const fs::path target = full(step.path);
    const fs::path staged = stagedPath(step.staged);
    const bool stagedExists = m_operations.status(staged).type != Type::none;
    switch (step.kind) {
    case Step::Kind::takeAside:
    case Step::Kind::removeIfEmpty:
        if (stagedExists)
            m_operations.move(staged, target);
        return;
    case Step::Kind::place:
    case Step::Kind::ensureFolder:
        if (!stagedExists)
            m_operations.move(target, staged);
        return;
    case Step::Kind::write:
        if (m_progress[index].variant == 'r') {
            const fs::path old = stagedPath(step.staged + "-old");
            if (m_operations.status(old).type != Type::none)
                m_operations.replace(old, target);
        } else if (!stagedExists) {
            m_operations.move(target, staged);
        }
        return;
    }
}

void StagedChange::recover(const fs::path& folder, FileOperations& operations)
{
    if (operations.status(folder).type != Type::folder)
        return;
    for (const auto& name : operations.list(folder)) {
        if (!std::string_view(name).starts_with(stagingPrefix))
            continue;
        const fs::path staging = folder / name;
        const auto status = operations.status(staging);
        if (status.type != Type::folder)
            continue;
        const auto removeStaging = [&] {
            try {
                StagedChange::removeStaging(operations, staging);
            } catch (const Error&) {
            }
        };
        std::vector<std::string> entries;
        try {
            entries = operations.list(staging);
        } catch (const Error&) {
            continue;
        }
        const auto holds = [&](std::string_view entry) { return std::find(entries.begin(), entries.end(), entry) != entries.end(); };
        if (!holds(journalName)) {
            // Preparing never changes the folder: a staging folder without a journal just goes.
            // So does one whose removal was cut off before its marker went (an earlier version
            // removed the marker first): named as this class names them, holding only staged names.
            const bool ours = name.size() == stagingPrefix.size() + 36
                && UUID::fromString(std::string_view(name).substr(stagingPrefix.size()))
                && std::all_of(entries.begin(), entries.end(), [](const std::string& entry) { return isStagedName(entry); });
            if (holds(markerName) || entries.empty() || ours)
                removeStaging();
            continue;
        }

        std::string journal;
        std::string log;
        try {
            journal = operations.readFile(staging / journalName, journalLimit);
            if (holds(logName))
                log = operations.readFile(staging / logName, journalLimit);
        } catch (const Error&) {
            continue;
        }
        std::istringstream lines(journal);
        std::string line;
        std::getline(lines, line);
        // A staging folder copied from elsewhere (a checkout, say) is not the one this journal
        // was written in: only the folder that was made here may be acted on.
        const auto header = fields(line);
        if (header.size() != 6 || std::string_view(line).substr(0, journalHeader.size()) != journalHeader
            || number(header[4]) != std::optional<std::size_t>(status.device) || number(header[5]) != std::optional<std::size_t>(status.inode))
            continue;
        std::vector<Step> steps;
        bool complete = false;
        bool valid = true;
        while (valid && std::getline(lines, line)) {
            if (line == "end") {
                complete = true;
                break;
            }
            const auto parts = fields(line);
            const auto kind = parts.size() == 4 ? kindOf(parts[0]) : std::nullopt;
            const auto path = kind ? percentDecoded(parts[1]) : std::nullopt;
            const auto staged = kind ? percentDecoded(parts[2]) : std::nullopt;
            const auto ignoring = kind ? percentDecoded(parts[3]) : std::nullopt;
            if (!kind || !path || !staged || !ignoring || !isSafeRelative(*path) || !isSafeRelative(*staged)
                || staged->find('/') != std::string::npos) {
                valid = false;
                break;
            }
            Step step {*kind, *path, *staged, {}};
            for (std::string_view rest = *ignoring; !rest.empty();) {
                const auto slash = rest.find('/');
                step.ignoring.insert(std::string(rest.substr(0, slash)));
                rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            }
            steps.push_back(std::move(step));
        }
        if (!valid)
            continue;
        if (!complete) {
            // Cut off while being written: the changes never began.
            removeStaging();
            continue;
        }

        std::vector<Progress> progress(steps.size());
        bool undoing = false;
        bool committed = false;
        std::istringstream logLines(log);
        while (std::getline(logLines, line)) {
            if (logLines.eof())
                break;   // a last line without its line feed was cut off
            const auto parts = fields(line);
            if (parts.empty())
                continue;
            if (parts[0] == "U")
                undoing = true;
            else if (parts[0] == "C")
                committed = true;
            const auto index = parts.size() >= 2 ? number(parts[1]) : std::nullopt;
            if (!index || *index >= steps.size())
                continue;
            const char variant = parts.size() >= 3 && !parts[2].empty() ? parts[2][0] : ' ';
            if (parts[0] == "b")
                progress[*index] = {State::begun, variant};
            else if (parts[0] == "d")
                progress[*index] = {State::done, variant};
            else if (parts[0] == "s")
                progress[*index].state = State::skipped;
            else if (parts[0] == "u")
                progress[*index].state = State::undone;
        }
        if (committed) {
            removeStaging();
            continue;
        }

        StagedChange change(folder, staging, operations, std::move(steps), std::move(progress));
        try {
            for (std::size_t index = 0; index < change.m_steps.size(); ++index)
                if (change.m_progress[index].state == State::begun)
                    change.m_progress[index].state = change.isDone(index) ? State::done : State::waiting;
            if (undoing) {
                if (change.undo())
                    removeStaging();
                continue;
            }
            std::size_t first = 0;
            while (first < change.m_steps.size()
                   && (change.m_progress[first].state == State::done || change.m_progress[first].state == State::skipped))
                ++first;
            change.run(first);
        } catch (const Error&) {
            // Undone as far as it goes; a staging folder still here is tried again next time.
        }
    }
}

} // namespace KelvorPlatform
