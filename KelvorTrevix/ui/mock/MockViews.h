#pragma once
// The mock views: the page of a mock's tab, the mocks section of the sidebar and the new-mock
// sheet. They keep no state of their own: everything lives in the space's mocks and their items.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/mock/MockItem.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QString>

#include <filesystem>

#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace KelvorTrevix {
class SpaceMocks;
class Tab;
} // namespace KelvorTrevix

namespace KelvorTrevix::ui {

class Presenter;

QWidget* makeMockPage(ViewContext&, const Tab&, QWidget* parent);
QWidget* makeMocksList(ViewContext&, QWidget* parent);
QDialog* makeNewMockSheet(ViewContext&, QWidget* window);
// What a file confirmed in the sheet's open panel does (scenes and tests choose without a panel).
void chooseSheetFile(QDialog* sheet, const std::filesystem::path& file);
// The shell calls this once per window: the sheet shows while AppModel::showsNewMock is set.
void registerNewMockSheet(Presenter&, ViewContext&);

namespace MockTexts {
// "Swagger 2.0, read as OpenAPI 3" or "OpenAPI 3.1.0".
QString format(const std::string& version);
// The line under the mock's name: file, format and read time, or "reading…".
QString fileLine(const MockItem&);
// The file-problem banner's sentence; empty when the status holds no problem.
QString fileProblem(const MockItem&);
QString leftOut(std::size_t issues);
// Whether a row passes the operations filter (trimmed, any letter case).
bool matches(const MockOperationRow&, const QString& filter);
QString answerLabel(const MockItem::ShownAnswer&);
// A port typed into a field: 1…65535 in the user's locale, else none.
std::optional<int> parsePort(const QString&);
} // namespace MockTexts

// Long work of a view on the model's executor; errors other than a cancel are logged.
void runTask(AppModel&, KelvorPlatform::Task<void>);

} // namespace KelvorTrevix::ui

namespace KelvorTrevix::ui {
// A symbol drawn in the application's accent colour.
QWidget* accentSymbol(const std::string& symbol, int size, QWidget* parent);
} // namespace KelvorTrevix::ui
