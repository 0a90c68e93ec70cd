// Arbitrary bytes as an askpass question or answer line: no crash; a question that reads
// writes back to the same question.
#include <askpass/AskPass.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    if (const auto question = AskPass::Question::decode(line)) {
        if (AskPass::Question::decode(question->encode()) != question)
            std::abort();
        (void)question->values();
    }
    try {
        (void)AskPass::Answer::decode(line);
    } catch (const KelvorPlatform::Error&) {
    }
    return 0;
}
