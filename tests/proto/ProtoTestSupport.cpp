/*
 * Runs the real protoc over the fixture .proto files and hands the resulting descriptor set to the
 * tests, as raw bytes or parsed into a schema. The schema is built from the cached bytes, and both
 * sit in function-local statics, so the first test that asks pays for the protoc run and later
 * ones share the result by reference. The two small helpers turn lists of numbers into buffers and
 * buffers into hex text that a test can compare.
 */
#include "ProtoTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace ProtoTestSupport {

using TrevixProto::Bytes;

Bytes compileDescriptorSet(const std::vector<std::string>& files)
{
    const std::string fixtures = std::string(KT_SOURCE_DIR) + "/tests/fixtures/proto";
    char pattern[] = "/tmp/kt-proto-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        throw std::runtime_error("mkdtemp failed");
    const std::string out = std::string(dir) + "/set.pb";
    // Arguments go to protoc one by one; no shell sees them.
    std::vector<std::string> args = {"protoc", "-I" + fixtures, "-I/usr/include", "--include_imports",
                                     "--descriptor_set_out=" + out};
    args.insert(args.end(), files.begin(), files.end());
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn call
    // returns.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "protoc", nullptr, nullptr, argv.data(), environ);
    if (spawned != 0)
        throw std::runtime_error("protoc could not be started (install protobuf-compiler)");
    int status = 0;
    // A wait interrupted by a signal returns -1 and is simply repeated.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // WEXITSTATUS means something only after a normal exit, so a protoc ended by a signal is
    // caught by the first test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("protoc failed");
    std::ifstream in(out, std::ios::binary);
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    return data;
}

const Bytes& labDescriptorSet()
{
    // If compiling throws, the static stays uninitialised and the next call tries again.
    static const Bytes set = compileDescriptorSet({"lab.proto", "legacy.proto"});
    return set;
}

const TrevixProto::ProtoSchema& labSchema()
{
    static const TrevixProto::ProtoSchema schema = TrevixProto::ProtoSchema::fromDescriptorSet(labDescriptorSet());
    return schema;
}

Bytes bytes(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

std::string hex(const Bytes& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : data) {
        // The space goes before each byte except the first, so 0x12 0x00 gives "12 00" and empty
        // data gives "".
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

} // namespace ProtoTestSupport
