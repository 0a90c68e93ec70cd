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

} // namespace KelvorTrevix::PasteLimits
