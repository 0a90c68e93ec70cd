#pragma once
// The response pane under the request editor. The response view's own file defines it; until
// then a placeholder note stands in (a weak definition that the real one replaces).
#include <KelvorTrevix/ui/ViewContext.h>

#include <memory>

class QWidget;

namespace KelvorTrevix {
class RequestTab;
}

namespace KelvorTrevix::ui {

QWidget* makeResponseView(ViewContext&, std::shared_ptr<RequestTab>, QWidget* parent);

} // namespace KelvorTrevix::ui
