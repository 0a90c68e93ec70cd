#pragma once
// The git area's registrations, called from its one registration block.
#include <TrevixKit/model/Item.h>

#include <string>

namespace KelvorTrevix::ui {

// A scene's request with a Basic user and password written in it, as a person may commit one.
TrevixKit::Item requestWithBasicPassword(std::string id, std::string name, TrevixKit::Request request, std::string user,
                                         std::string password);

void registerGitSheetScenes();
// The slots the git views fill (the toolbar group, …) and their scenes.
void registerGitViews();

} // namespace KelvorTrevix::ui
