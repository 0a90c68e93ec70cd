#pragma once
// The one-line reports a test or a benchmark reads off the running window.
#include <QString>

namespace KelvorTrevix::ui {

// Writes `line` over `file` whole, through a renamed file, so a reader never sees half of it;
// not synced to disk: a sync on a busy machine would hold the window thread that a benchmark is
// timing. True once the file holds it.
bool writeReportLine(const QString& file, const QString& line);

} // namespace KelvorTrevix::ui
