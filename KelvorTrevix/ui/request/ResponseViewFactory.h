#pragma once
// The response pane of a request tab, built by the request page without knowing its type.
#include <memory>

class QWidget;

namespace KelvorTrevix {
class RequestTab;
}

namespace KelvorTrevix::ui {

struct ViewContext;

QWidget* makeResponseView(ViewContext&, std::shared_ptr<RequestTab>, QWidget* parent);

} // namespace KelvorTrevix::ui
