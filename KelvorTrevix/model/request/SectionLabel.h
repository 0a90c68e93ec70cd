#pragma once
#include <KelvorTrevix/model/request/RequestTab.h>

#include <optional>
#include <string>

namespace KelvorTrevix {

// What a section bar shows for one section: the title, a count and a dot.
struct SectionLabel {
    std::string title;
    std::optional<std::string> badge;   // a decimal count
    bool marked = false;                // something is set in the section

    bool operator==(const SectionLabel&) const = default;
};

// The request editor's section bar: Params and Headers count their enabled rows with a key
// (no badge for none); Authorization, Body and Scripts are marked when they hold something.
SectionLabel sectionLabel(const RequestTab&, RequestSection);
// The response view's section bar: Cookies and Headers count a received response's rows (0
// included); Test Results reads passed "/" all whenever there are tests or script errors.
SectionLabel sectionLabel(const RequestTab&, ResponseSection);

// The Save button: disabled exactly when a tab placed in a collection has nothing unsaved,
// so a tab that was never placed can always be saved.
bool isSaveEnabled(const RequestTab&);

} // namespace KelvorTrevix
