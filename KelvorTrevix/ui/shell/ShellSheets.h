#pragma once
// The main window's own sheets on its presenter: Import (showsImport) before the git sheets,
// then Save (saveTarget) and Cookies (showsCookies).
namespace KelvorTrevix::ui {

class Presenter;
struct ViewContext;

void registerImportSheet(Presenter&, ViewContext&);
void registerSaveAndCookiesSheets(Presenter&, ViewContext&);

} // namespace KelvorTrevix::ui
