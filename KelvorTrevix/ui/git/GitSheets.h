#pragma once
// The git sheets and the delete-branch alert of a main window: each shows while its model
// property holds a value and clears it when it closes (the credential sheet closes only when
// the answerer moves on).
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitModel.h>

#include <memory>

class QDialog;
class QWidget;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class Presenter;
struct ViewContext;

// Registers the git sheets with the window's presenter, in the order they take precedence:
// credential, problem, identity, move token, add space, switch branch, new branch, delete branch.
void registerGitSheets(Presenter& presenter, ViewContext& context);

// The sheets, one per question; each is a window-modal dialog not yet opened.
QDialog* makeCredentialSheet(const std::shared_ptr<Credentials>& credentials, const Credentials::Prompt& prompt,
                             QWidget* window);
QDialog* makeProblemSheet(const std::shared_ptr<GitModel>& git, const GitProblem& problem, QWidget* window);
QDialog* makeIdentitySheet(const std::shared_ptr<GitModel>& git, QWidget* window);
QDialog* makeSwitchBranchSheet(const std::shared_ptr<GitModel>& git, GitModel::SwitchRequest request, QWidget* window);
QDialog* makeNewBranchSheet(const std::shared_ptr<GitModel>& git, QWidget* window);
QDialog* makeMoveTokenSheet(AppModel& model, const std::string& itemID, QWidget* window);
QDialog* makeChooseFilesSheet(AppModel& model, const ChooseFilesRequest& request, QWidget* window);
QDialog* makeDeleteBranchAlert(const std::shared_ptr<GitModel>& git, const GitModel::BranchDeletion& request, QWidget* window);

} // namespace KelvorTrevix::ui
