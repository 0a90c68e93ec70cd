#pragma once
// The sheet that adds a team space: clones a repository into a folder of this computer, or
// hands the choice of a folder to the application model. While it is up it asks its clone's
// questions itself (the credential sheet shows over it, not over the window).
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/CloneRun.h>
#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <platform/Task.h>

#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace KelvorTrevix::ui {

class AddSpaceSheet final : public GitSheet {
public:
    enum class Mode { clone, open };

    AddSpaceSheet(AppModel& model, QWidget* window);
    ~AddSpaceSheet() override;

    void reject() override;
    QSize sizeHint() const override;

    // The folder the clone goes into and where it was made; for tests and scenes.
    std::filesystem::path parentFolder() const { return m_parent; }
    void setParentFolder(const std::filesystem::path& parent);
    void setMode(Mode mode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startClone();
    void cancelClone();
    void chooseParent();
    void finish(CloneRun::Finished finished);
    void showPrompt();
    // Shows the part of the current state and its buttons.
    void refresh();

    AppModel& m_model;
    std::shared_ptr<GitModel> m_git;
    Mode m_mode = Mode::clone;
    std::filesystem::path m_parent;
    std::string m_exactAddress;   // the address field's text, its marks standing for what they are
    std::optional<std::string> m_progress;
    std::optional<std::string> m_lastLine;
    std::optional<KelvorPlatform::TaskHandle> m_task;
    std::optional<std::string> m_error;
    std::optional<std::filesystem::path> m_cloned;

    QWidget* m_formPart = nullptr;
    QWidget* m_clonePart = nullptr;
    QWidget* m_openPart = nullptr;
    QWidget* m_cloningPart = nullptr;
    QWidget* m_finishedPart = nullptr;
    QButtonGroup* m_modes = nullptr;
    QLineEdit* m_address = nullptr;
    QLabel* m_where = nullptr;
    QLabel* m_errorLine = nullptr;
    QLabel* m_noGit = nullptr;
    QPushButton* m_cloneButton = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QLabel* m_cloningTitle = nullptr;
    QLabel* m_line = nullptr;
    QPushButton* m_cancelClone = nullptr;
    QWidget* m_outcomeSymbol = nullptr;
    QHBoxLayout* m_outcomeRow = nullptr;
    QLabel* m_outcome = nullptr;
    QPushButton* m_openSpace = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_chooseInside = nullptr;
    QPointer<QDialog> m_promptSheet;
    std::optional<std::string> m_promptID;
};

} // namespace KelvorTrevix::ui
