#pragma once
// The git area's registrations, called from its one registration block.
namespace KelvorTrevix::ui {

void registerGitSheetScenes();
// The slots the git views fill (the toolbar group, …) and their scenes.
void registerGitViews();

} // namespace KelvorTrevix::ui
