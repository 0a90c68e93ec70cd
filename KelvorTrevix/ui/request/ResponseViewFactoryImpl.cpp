/*
 * Defines makeResponseView strongly, so a program linked with this object gets a ResponseView
 * instead of the placeholder note.
 */
#include <KelvorTrevix/ui/request/ResponseView.h>
#include <KelvorTrevix/ui/request/ResponseViewFactory.h>

namespace KelvorTrevix::ui {

QWidget* makeResponseView(ViewContext& context, std::shared_ptr<RequestTab> tab, QWidget* parent)
{
    return new ResponseView(context, std::move(tab), parent);
}

} // namespace KelvorTrevix::ui
