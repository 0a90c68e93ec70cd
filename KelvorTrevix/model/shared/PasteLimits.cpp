/*
 * Turns a Problem into the translated sentence shown to the user, with one function worded for a
 * paste and one for a drop. The figures 64 MiB and 5 seconds are spelled out in the sentences, so
 * a change to largestBytes or longest has to be made in these four texts too.
 */
#include <KelvorTrevix/model/shared/PasteLimits.h>

#include <platform/Translate.h>

namespace KelvorTrevix::PasteLimits {

std::string problemText(Problem problem)
{
    switch (problem) {
    case Problem::tooLarge:
        return KelvorPlatform::tr("The clipboard’s text is larger than 64 MiB, so nothing was pasted.");
    case Problem::tooSlow:
        return KelvorPlatform::tr("The program that holds the clipboard didn’t hand over its text within 5 seconds, so nothing was pasted.");
    }
    return {};
}

std::string dropProblemText(Problem problem)
{
    switch (problem) {
    case Problem::tooLarge:
        return KelvorPlatform::tr("The dragged text is larger than 64 MiB, so nothing was dropped.");
    case Problem::tooSlow:
        return KelvorPlatform::tr("The program the text was dragged from didn’t hand it over within 5 seconds, so nothing was dropped.");
    }
    return {};
}

} // namespace KelvorTrevix::PasteLimits
