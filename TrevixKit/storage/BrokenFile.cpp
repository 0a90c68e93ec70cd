/*
 * Turns the state of an unreadable space file into one translated sentence, except that a recorded
 * problem is passed on exactly as stored.
 */
#include <TrevixKit/storage/BrokenFile.h>

#include <platform/Translate.h>

namespace TrevixKit {

std::string BrokenFile::message() const
{
    using KelvorPlatform::tr;
    if (isMissing)
        return tr("Not on this branch.");
    if (hasConflictMarkers)
        return tr("Has conflict markers from git. Fix it in a text editor.");
    // A problem that is present but empty still wins over the general sentence.
    if (problem)
        return *problem;
    return tr("Isn\u2019t a valid KelvorTrevix file.");
}

std::string BrokenFile::leftoverHint()
{
    return KelvorPlatform::tr("Was left behind by a save that stopped half-way. Check what it holds, then move it back or delete it.");
}

} // namespace TrevixKit
