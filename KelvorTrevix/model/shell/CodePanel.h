#pragma once
// The code inspector's decisions: the targets offered for the selected tab, the remembered
// choice (one for requests, one per connection kind), the code made for it, and the same code
// with its secrets masked for the screen. Main thread.
#include <TrevixKit/execution/SecretMask.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Connection.h>

#include <optional>
#include <string>
#include <vector>

namespace KelvorPlatform {
class UserDefaults;
}

namespace KelvorTrevix {

class AppModel;
class Tab;

namespace CodePanel {

// One option of the target picker.
struct Target {
    std::string value;   // what the user defaults keep, the target's case name
    std::string title;   // shown as is, never translated
    bool isJavaScript = false;
    bool operator==(const Target&) const = default;
};

inline constexpr std::string_view requestKey = "codeLanguage";
// "codeLanguage." followed by the kind's key ("codeLanguage.mqtt").
std::string connectionKey(TrevixKit::Connection::Kind);

std::vector<Target> requestTargets();
std::vector<Target> connectionTargets(TrevixKit::Connection::Kind);

// What the inspector shows for the selected tab.
struct Shown {
    std::vector<Target> targets;
    std::optional<std::size_t> selected;   // none: the stored choice names no offered target
    std::string defaultsKey;
    std::string code;                      // what Copy copies
    std::string masked;                    // what the view shows
    std::string note;                      // the line under the code (note())
    bool isJavaScript = false;
    bool operator==(const Shown&) const = default;
};

// The code of the selected tab for its stored choice. A request choice that names no target
// gives cURL, a connection choice the kind's first target; a request that can't be built
// gives the builder's sentence in place of code. No request tab and no connection tab: no
// code, with the request targets.
Shown make(AppModel&);
// Remembers the choice for the selected tab's kind of code (at once, in the user defaults).
void choose(AppModel&, const std::string& value);

// Hides what the code must not show: the variables' secret values as "{{name}}", and the
// credentials of the authorization in force (password, token, key value, and the Basic
// credential made of them) as "[hidden]" in the language shown.
TrevixKit::SecretMask mask(const TrevixKit::VariableContext&, const std::optional<TrevixKit::Auth>&);

struct Texts {
    std::string title;   // "Code"
    std::string copy;
    std::string language;
};
Texts texts();

// The line under the code: what was filled in, and, when the shown code hides secret values,
// that it does and that Copy copies them.
std::string note(bool secretsHidden);

} // namespace CodePanel

} // namespace KelvorTrevix
