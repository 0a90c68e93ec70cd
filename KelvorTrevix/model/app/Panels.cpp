/*
 * Answers both requests without showing anything: the coroutines ignore what was asked and finish
 * with the empty results that mean cancelled.
 */
#include <KelvorTrevix/model/app/Panels.h>

namespace KelvorTrevix {

KelvorPlatform::Task<std::vector<std::filesystem::path>> Panels::open(OpenPanelRequest request)
{
    (void)request;
    co_return std::vector<std::filesystem::path> {};
}

KelvorPlatform::Task<std::optional<std::filesystem::path>> Panels::save(SavePanelRequest request)
{
    (void)request;
    co_return std::nullopt;
}

} // namespace KelvorTrevix
