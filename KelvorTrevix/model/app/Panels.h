#pragma once
// The window's file panels, as the application model asks for them. Each answer arrives
// later on the model's executor; a cancelled panel gives nothing. The default cancels every
// panel, so a model without a window chooses nothing.
#include <platform/Task.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix {

// A modal panel that opens folders or files.
struct OpenPanelRequest {
    std::optional<std::filesystem::path> directory;   // where it opens; the panel's choice when none
    bool chooseFolders = true;
    bool chooseFiles = false;
    bool multiple = false;
    bool canCreateFolders = false;
    // The file name extensions (without the dot) files must have; empty: any file.
    std::vector<std::string> fileExtensions;
    std::string prompt;
    std::string message;
};

// A modal panel that names a new file or folder.
struct SavePanelRequest {
    std::optional<std::filesystem::path> directory;   // where it opens; the user's home when none
    std::string suggestedName;
    std::optional<std::string> message;
    std::string prompt;        // the default button; the panel's own when empty
    std::string nameLabel;     // the name field's label; the panel's own when empty
    bool canCreateFolders = true;
    // Checks a chosen location before the panel closes: a text keeps the panel open and is
    // shown in it; none accepts. Absent: every location is accepted.
    std::function<std::optional<std::string>(const std::filesystem::path&)> validate;
};

class Panels {
public:
    virtual ~Panels() = default;
    // The chosen locations in the panel's order; empty when cancelled.
    virtual KelvorPlatform::Task<std::vector<std::filesystem::path>> open(OpenPanelRequest request);
    // The chosen location; none when cancelled.
    virtual KelvorPlatform::Task<std::optional<std::filesystem::path>> save(SavePanelRequest request);
};

} // namespace KelvorTrevix
