#pragma once
// What every registered view is built with: the window's model and the window it lives in.
class QWidget;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class Presenter;

struct ViewContext {
    AppModel& model;
    QWidget* window = nullptr;          // the top-level window; parent of its sheets
    Presenter* presenter = nullptr;     // that window's presenter, when it has one
};

} // namespace KelvorTrevix::ui
