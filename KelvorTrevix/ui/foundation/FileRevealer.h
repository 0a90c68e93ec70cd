#pragma once
// Shows a file selected in the user's file manager: the freedesktop FileManager1 service's
// ShowItems on the session bus, else xdg-open of the file's folder. What the shell hands the
// git model as its reveal function.
#include <filesystem>

namespace KelvorTrevix::ui {

class FileRevealer {
public:
    // GUI thread; returns at once, the bus answers later.
    void operator()(const std::filesystem::path& file) const;
};

} // namespace KelvorTrevix::ui
