#pragma once
// Symbol names (the names views use) mapped to freedesktop icon names of the Adwaita theme, or,
// where Adwaita has no icon that says the same, to a symbolic icon of our own in the resources
// (":/symbols/branch.svg"), drawn in the palette's text colour so they follow light and dark.
// Each area adds its own table from its registration block.
#include <QIcon>

#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix::ui::Icons {

struct Entry {
    std::string symbol;        // "trash"
    std::string themeName;     // "user-trash-symbolic", or a drawn one's ":/symbols/….svg"
};

// Whether the entry names one of our own drawn symbols rather than a theme icon.
bool isDrawn(const Entry&);

// Adds an area's table. A symbol registered twice keeps its first mapping and logs a fault.
void add(const std::string& area, std::vector<Entry> table);

// The icon of a symbol, tinted to the application palette when drawn (a palette change
// repaints it). An unknown symbol, or one whose theme icon is missing, gives a visible
// placeholder and a log line, never a crash.
QIcon icon(std::string_view symbol);

// Every registered mapping, with the area that added it.
struct Registered {
    std::string area;
    Entry entry;
};
std::vector<Registered> registered();

// Registrations that were refused because their symbol already meant another icon.
std::vector<Registered> conflicts();

// Symbols asked for through icon() that had no mapping, in the order first asked.
std::vector<std::string> unknownAsked();

// Makes sure Qt looks icons up in an installed theme (Adwaita) even where no desktop
// platform theme names one (offscreen, Xvfb). Called once at start.
void useInstalledTheme();

} // namespace KelvorTrevix::ui::Icons
