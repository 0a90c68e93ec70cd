/*
 * Ties three model properties to the sheets they open, each made anew by a factory that the
 * presenter calls with the window. The factories hold the model by reference, so it must outlive
 * their use.
 */
#include <KelvorTrevix/ui/shell/ShellSheets.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/shell/CookiesView.h>
#include <KelvorTrevix/ui/shell/ImportView.h>
#include <KelvorTrevix/ui/shell/SaveRequestSheet.h>

namespace KelvorTrevix::ui {

void registerImportSheet(Presenter& presenter, ViewContext& context)
{
    AppModel& model = context.model;
    presenter.add("showsImport", model.showsImport, [&model](QWidget* window) -> QDialog* { return new ImportView(model, window); });
}

void registerSaveAndCookiesSheets(Presenter& presenter, ViewContext& context)
{
    AppModel& model = context.model;
    presenter.add<SaveTarget>("saveTarget", model.saveTarget, [&model](const SaveTarget& target, QWidget* window) -> QDialog* {
        // A target without a tab gives no sheet, as there would be nothing to save.
        return target.tab ? new SaveRequestSheet(model, target.tab, window) : nullptr;
    });
    presenter.add("showsCookies", model.showsCookies, [&model](QWidget* window) -> QDialog* { return new CookiesView(model, window); });
}

} // namespace KelvorTrevix::ui
