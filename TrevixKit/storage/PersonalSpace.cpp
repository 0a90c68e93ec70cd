/*
 * Makes the folder private before the space is created in it, then narrows the marker file's own
 * permissions.
 */
#include <TrevixKit/storage/PersonalSpace.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Files.h>

namespace TrevixKit {

void createPersonalSpace(const std::filesystem::path& folder)
{
    KelvorPlatform::createPrivateFolder(folder);
    WorkspaceFiles::createSpace(folder);
    KelvorPlatform::makePrivate(folder / WorkspaceFiles::markerFileName);
}

} // namespace TrevixKit
