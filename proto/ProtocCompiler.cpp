/*
 * Checks the file names, runs protoc in the proto folder and decodes the descriptor set it leaves
 * in a temporary file. Each stage must succeed before the next begins, and problems with the names
 * or the protoc run surface as Failure with text for the user. Cancellation is checked before the
 * launch and again after the run. The temporary file is removed on return and on every exception
 * thrown after its guard exists.
 */
#include <proto/ProtocCompiler.h>

#include <platform/Files.h>
#include <platform/Process.h>
#include <platform/Text.h>
#include <platform/Translate.h>
#include <platform/UUID.h>

#include <algorithm>
#include <system_error>

namespace TrevixProto {

using KelvorPlatform::tr;

std::string ProtocCompiler::Failure::description() const
{
    if (m_lines.empty())
        return tr("protoc couldn’t read the .proto files.");
    std::string text;
    for (const auto& line : m_lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

bool ProtocCompiler::isAcceptedFile(std::string_view name)
{
    // Names become protoc arguments, where a leading "-" would be read as an option and "@" as a
    // file of further arguments.
    if (!name.ends_with(".proto") || name.starts_with('-') || name.starts_with('@') || name.starts_with('/'))
        return false;
    if (name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        // The last piece has no slash after it, so npos is passed as the length and takes the
        // rest.
        const std::string_view piece = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (piece.empty() || piece == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

namespace {

// Removes the descriptor-set file however the call ends; it may never have been written.
struct TemporaryFile {
    std::filesystem::path path;
    ~TemporaryFile()
    {
        std::error_code ignored;
        // The overload with an error code doesn't throw for a failed removal, which matters in a
        // destructor that may run during unwinding.
        std::filesystem::remove(path, ignored);
    }
};

std::vector<std::string> nonEmptyLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Clamping npos to the size keeps a last line without a line feed; start then passes the
        // size and ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

ProtoSchema ProtocCompiler::compile(const std::vector<std::string>& files, const std::filesystem::path& root,
                                    std::chrono::milliseconds timeout, const KelvorPlatform::CancelToken& cancel) const
{
    if (files.empty())
        throw Failure({tr("Choose the .proto files of the service.")});
    for (const auto& name : files) {
        if (!isAcceptedFile(name) || !KelvorPlatform::isInside(root, name)) {
            std::string text = tr("“%1” isn’t a .proto file in the space’s proto folder. Remove it from the connection.");
            // A translation that lacks the placeholder is used unchanged.
            if (const auto at = text.find("%1"); at != std::string::npos)
                text.replace(at, 2, name);
            throw Failure({std::move(text)});
        }
    }
    cancel.throwIfCancelled();

    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    std::string id = KelvorPlatform::UUID::random().string();
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The random id keeps simultaneous compiles apart. The guard exists before protoc starts, so
    // the exits below all clean up.
    const TemporaryFile descriptorSet {folder / ("trevix-protoc-" + id + ".pb")};

    KelvorPlatform::Process::Options options;
    options.program = m_executable.string();
    options.workingDirectory = root;
    // The import path is relative to the working directory set above. The imports are included so
    // that the set holds the definitions its files depend on.
    options.arguments = {"--proto_path=.", "--include_imports", "--descriptor_set_out=" + descriptorSet.path.string()};
    options.arguments.insert(options.arguments.end(), files.begin(), files.end());
    options.timeLimit = timeout;

    KelvorPlatform::Process::Result result;
    try {
        result = KelvorPlatform::Process::run(options, cancel);
    } catch (const KelvorPlatform::ProcessError& launch) {
        throw Failure({tr("protoc couldn’t start: ") + launch.description()});
    }
    // Tested before the exit code, so that a timeout gets its own sentence instead of whatever
    // protoc had printed.
    if (result.timedOut)
        throw Failure({tr("protoc took too long.")});
    // A cancelled run must end as a cancellation, not as a list of protoc errors.
    cancel.throwIfCancelled();
    // If protoc fails without printing anything, the list is empty and description() falls back to
    // its general sentence.
    if (result.exitCode != 0)
        throw Failure(nonEmptyLines(KelvorPlatform::repairedUTF8(result.standardError)));

    const auto bytes = KelvorPlatform::readFileBytes(descriptorSet.path, maxDescriptorSetBytes);
    return ProtoSchema::fromDescriptorSet(bytes);
}

} // namespace TrevixProto
