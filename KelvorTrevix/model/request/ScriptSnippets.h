#pragma once
#include <TrevixKit/model/Event.h>

#include <string>
#include <vector>

namespace KelvorTrevix {

// A ready-made piece of script code offered by the scripts editor's "Snippets" menu.
struct Snippet {
    std::string title;   // localised; unique within one kind's menu
    std::string code;    // never localised; no line break at either end

    bool operator==(const Snippet&) const = default;
};

// The words and pictures of one script kind in the scripts editor.
struct ScriptKindTexts {
    std::string explanation;   // localised: when the script runs
    std::string placeholder;   // an example shown in the empty editor
    std::string icon;          // a symbol name
};

namespace ScriptSnippets {

// The menu of a kind: five shared snippets (variables, console), then the kind's own. A
// kind outside the five known ones gets the post-response menu.
std::vector<Snippet> snippets(const TrevixKit::Event::Listen&);
ScriptKindTexts texts(const TrevixKit::Event::Listen&);

// The script with a snippet inserted: the code alone into an empty script, else after the
// script and one line break (none added when the script already ends with one).
std::string inserted(const std::string& script, const std::string& code);
// Inserts a snippet into the events' script of the kind (through Event::setScript).
void insert(const Snippet&, const TrevixKit::Event::Listen&, std::vector<TrevixKit::Event>& events);

// The kind list's badge: whether the kind's script is not empty (spaces count).
bool hasScript(const TrevixKit::Event::Listen&, const std::vector<TrevixKit::Event>& events);
// The width of the kind list in points: 170 for fewer than three kinds, else 200.
int kindListWidth(std::size_t kindCount);

} // namespace ScriptSnippets

} // namespace KelvorTrevix
