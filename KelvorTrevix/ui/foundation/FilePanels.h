#pragma once
// The model's file panels as window-modal Qt file dialogs on the main window. Each answer is
// the result of the panel's task: the chosen paths, or empty/none when cancelled.
#include <KelvorTrevix/model/app/Panels.h>

#include <QPointer>
#include <QWidget>

class QFileDialog;

namespace KelvorTrevix::ui {

// Qt's own file dialog, as every panel of the window shows it: the same on every desktop, and its
// columns as wide as their titles and what they show (longer in Italian than Qt's defaults).
void useOwnFileDialog(QFileDialog* dialog);

class FilePanels final : public Panels {
public:
    // `window` is the panels' parent; with none (or once it is gone) every panel cancels.
    explicit FilePanels(QWidget* window);

    KelvorPlatform::Task<std::vector<std::filesystem::path>> open(OpenPanelRequest request) override;
    KelvorPlatform::Task<std::optional<std::filesystem::path>> save(SavePanelRequest request) override;

    // Object names of the dialogs, for tests and accessibility.
    static constexpr const char* openPanelName = "panel.open";
    static constexpr const char* savePanelName = "panel.save";

private:
    QPointer<QWidget> m_window;
};

} // namespace KelvorTrevix::ui
