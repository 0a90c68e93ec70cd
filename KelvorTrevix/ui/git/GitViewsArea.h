#pragma once
// The git area's registrations, called from its one registration block.
namespace KelvorTrevix::ui {

void registerGitSheetScenes();

} // namespace KelvorTrevix::ui
