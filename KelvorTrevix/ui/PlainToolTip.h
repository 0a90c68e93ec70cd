#pragma once
#include <QString>

namespace KelvorTrevix::ui {

// A tooltip that shows outside text exactly as written: Qt shows a tooltip that looks like
// markup as rich text, so the escaped text goes inside markup of our own.
QString plainToolTip(const QString& text);

} // namespace KelvorTrevix::ui
