#pragma once
// How wide an alert's texts are laid out, so every alert of the window reads the same: one
// column of text as wide as a sentence wants, never a narrow box that wraps a short question
// onto many lines, and wide enough that a long unbreakable word (an address, a path) stays on
// one line where it can.

namespace KelvorDesign::AlertLayout {

// The narrowest and widest column of an alert's texts, in logical pixels.
inline constexpr int minimumTextWidth = 360;
inline constexpr int maximumTextWidth = 600;

// The width of the text column for texts whose widest line, laid out without wrapping, is
// `naturalWidth` and whose longest run without a break (spaces only) is `longestWordWidth`.
// Short texts get the minimum; a long word widens the column up to the maximum; a long
// sentence wraps at the minimum width plus what its longest word needs.
int textWidth(int naturalWidth, int longestWordWidth);

} // namespace KelvorDesign::AlertLayout
