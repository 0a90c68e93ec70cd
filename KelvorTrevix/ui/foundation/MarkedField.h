#pragma once
// A line edit over outside text: it shows the text's invisible and bidi characters as marks
// (the model's visibleText) while the owner keeps the exact text, and maps each edit of the
// shown text back onto it (the model's MarkedText), so that what the user didn't touch stays.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QLineEdit;

namespace KelvorTrevix::ui {

// Shows `exact` with its marks; the caret stays when the field shows it already.
void showMarked(QLineEdit*, std::string_view exact);
// The exact text after the user's edit of a field that showed `before` with its marks. The
// field then shows the result's marks (pasted controls become marks), the caret after the edit.
std::string markedEdit(QLineEdit*, std::string_view before);
// Keeps `exact` the field's exact text through every change of it, typed or set: what the user
// typed or pasted (the same text over a selection too, which changes nothing Qt tells of as a
// change of the text) through textEdited, a text the program set through textChanged.
void followEveryChange(QLineEdit*, std::shared_ptr<std::string> exact);
// Copy and cut, with the keys or from the field's context menu, give the exact characters the
// selected marks stand for; `exact` gives the text whose marks the field shows. Undo and redo,
// with the keys or from the menu, bring back exact texts (the field's own history would bring
// back a mark's letters); the owner hears of them as of an edit, through markedEdit.
void copyExactText(QLineEdit*, std::function<std::string()> exact);

} // namespace KelvorTrevix::ui
