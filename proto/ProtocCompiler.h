#pragma once
#include <proto/ProtoSchema.h>
#include <platform/CancelToken.h>
#include <platform/Error.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixProto {

// Compiles .proto files of a space's proto folder into a schema by running protoc for a
// descriptor set of the files and everything they import. Blocking: call it through
// onWorker. Every call is independent; nothing outlives it, the descriptor-set file included.
class ProtocCompiler {
public:
    // The largest descriptor set read back.
    static constexpr std::size_t maxDescriptorSetBytes = 64 * 1024 * 1024;

    // protoc's complaints, or one sentence of the runner.
    class Failure final : public KelvorPlatform::Error {
    public:
        explicit Failure(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
        const std::vector<std::string>& lines() const { return m_lines; }
        // The lines joined with line feeds, or "protoc couldn’t read the .proto files."
        std::string description() const override;

    private:
        std::vector<std::string> m_lines;
    };

    // A path, or a bare name looked up on PATH.
    explicit ProtocCompiler(std::filesystem::path executable = "protoc") : m_executable(std::move(executable)) {}
    const std::filesystem::path& executable() const { return m_executable; }

    // `files` are relative to `root` (protoc's working folder and only import path) and are
    // passed in this order. Refuses before any process starts: no files, or a name that
    // fails isAcceptedFile or leaves the folder through a link. Throws Failure, the
    // CancellationError of `cancel`, or the error of reading or decoding the descriptor set.
    ProtoSchema compile(const std::vector<std::string>& files, const std::filesystem::path& root,
                        std::chrono::milliseconds timeout, const KelvorPlatform::CancelToken& cancel) const;

    // Ends in ".proto"; no leading "-", "@" or "/"; no NUL; no empty and no ".." piece
    // between slashes. The text alone decides.
    static bool isAcceptedFile(std::string_view name);

private:
    std::filesystem::path m_executable;
};

} // namespace TrevixProto
