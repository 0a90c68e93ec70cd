#pragma once
class QLabel;
class QString;
class QWidget;

namespace KelvorTrevix::ui {

// A label that shows its text as written, never as markup.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

} // namespace KelvorTrevix::ui
