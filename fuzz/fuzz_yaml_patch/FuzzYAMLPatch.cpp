// The input is a YAML file followed, after a NUL byte, by the bytes that choose edits of its
// tree. A patch either fails with its message or gives bytes that read back as the edited
// tree and scan again; never a crash, never bytes that read otherwise.
#include <TrevixKit/v3/YAMLPatch.h>

#include <tests/support/YAMLTreeEdits.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace TrevixKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const std::string file = input.substr(0, split);
    const std::string choices = split == std::string::npos ? std::string() : input.substr(split + 1);
    std::optional<YAMLPatch> patch;
    try {
        patch.emplace(file);
    } catch (const YAMLPatch::Failure&) {
        return 0;
    }
    if (patch->apply(patch->tree()) != file)
        std::abort();
    YAMLTree tree = patch->tree();
    std::size_t position = 0;
    auto next = [&]() -> std::uint32_t {
        std::uint32_t value = 0;
        for (int i = 0; i < 2; ++i)
            value = (value << 8) | (position < choices.size() ? std::uint8_t(choices[position++]) : 0);
        return value;
    };
    const std::size_t edits = choices.empty() ? 1 : 1 + std::uint8_t(choices[0]) % 4;
    for (std::size_t i = 0; i < edits; ++i)
        KtTest::editTree(tree, next);
    try {
        const std::string written = patch->apply(tree);
        const auto readBack = YAMLTree::parse(written);
        if (!readBack || !(*readBack == tree))
            std::abort();
        if (!YAMLSpans(written).root())
            std::abort();
    } catch (const YAMLPatch::Failure&) {
        // A refusal with its message is a valid outcome.
    }
    return 0;
}
