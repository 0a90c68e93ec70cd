#pragma once
// Lists and tables that lie on the page's surface, as the window's other lists do: no slab of
// the desktop's field colour beside the surface, and rows as tall as elsewhere.
class QAbstractItemView;

namespace KelvorTrevix::ui {

// The height of a row in the window's lists and tables (the key-value tables' rows).
inline constexpr int listRowHeight = 30;

// The view shows the surface of what holds it (no field colour, no two-toned rows) and its rows
// are at least listRowHeight tall; its own delegate, if any, keeps drawing the rows.
void showOnSurface(QAbstractItemView*);

} // namespace KelvorTrevix::ui
