#pragma once
#include <KelvorTrevix/model/app/Observed.h>

#include <optional>
#include <string>
#include <string_view>

namespace KelvorTrevix {

// The identifiers of the application's windows; the settings window has none.
inline constexpr std::string_view mainWindowID = "main";
inline constexpr std::string_view termsWindowID = "terms";
inline constexpr std::string_view consoleWindowID = "console";

// Whether the window that last became active is the main window (true before any has). The
// menus address the main window's tabs by it. Focus leaving the application changes nothing.
// Main thread.
class FrontWindow {
public:
    Observed<bool> isMain {true};

    // A window of the application became the active one; none for a window without identifier.
    void windowBecameActive(const std::optional<std::string>& identifier) { isMain.set(identifier == mainWindowID); }
};

} // namespace KelvorTrevix
