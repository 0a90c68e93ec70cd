// Stands in for the response view until it is linked in: a weak definition, so the real
// makeResponseView replaces it without a change here.
#include <KelvorTrevix/ui/request/ResponseViewFactory.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>

#include <QCoreApplication>

namespace KelvorTrevix::ui {

__attribute__((weak)) QWidget* makeResponseView(ViewContext&, std::shared_ptr<RequestTab>, QWidget* parent)
{
    auto* note = new EmptyNote("paperplane.fill", QCoreApplication::translate("RequestEditorView", "No response yet"), std::nullopt, parent);
    note->setObjectName(QStringLiteral("response.placeholder"));
    return note;
}

} // namespace KelvorTrevix::ui
