// Arbitrary bytes as git's output, through every reader of it: no crash, nothing unbounded.
#include <TrevixKit/git/CommitFile.h>
#include <TrevixKit/git/GitBranch.h>
#include <TrevixKit/git/GitCommit.h>
#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitOutput.h>
#include <TrevixKit/git/GitPrompt.h>
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/git/GitStatus.h>
#include <TrevixKit/git/ItemID.h>

#include <cstdint>
#include <string_view>

using namespace TrevixKit;

// Hands the input to git's readers in two forms: the text readers see a view over the raw bytes,
// while the status, name-status and log parsers take the fields or text of a GitOutput holding a
// copy. The results are thrown away, so no parsed value is compared with anything. Nothing is
// caught either, so an escaping exception ends the run like a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GitOutput output;
    output.data.assign(data, data + size);
    const auto fields = output.fields();
    (void)GitStatus::parse(fields, "");
    (void)GitStatus::parse(fields, "s/");
    (void)CommitFile::parseNameStatus(fields, "s/");
    (void)GitCommit::parseLog(output.text());
    (void)GitRepository::logRecords(text, "");
    (void)GitFailure::classify(text);
    (void)GitFailure::summarize(text);
    (void)GitBranch::parseTrack(text);
    (void)GitPrompt::parse(text);
    (void)itemID(text);
    (void)GitRepository::host(text);
    return 0;
}
