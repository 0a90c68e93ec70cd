/*
 * Each request becomes a window-modal dialog, and its outcome becomes the result of a coroutine
 * task. open() and save() pass a resolver to showOpen or showSave, which set up the dialog, show
 * it without blocking and return; the dialog's finished signal later gives the choice to the
 * resolver. Cancelling the task rejects the dialog, so it ends through that same signal with an
 * empty answer. The dialogs belong to the GUI thread.
 */
#include <KelvorTrevix/ui/foundation/FilePanels.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <QMetaObject>

#include <memory>

namespace KelvorTrevix::ui {
namespace {

using Paths = std::vector<std::filesystem::path>;
using Path = std::optional<std::filesystem::path>;

std::filesystem::path toPath(const QString& text)
{
    return std::filesystem::path(text.toStdString());
}

// A save dialog whose chosen location is checked before it closes: a refusal stays in the
// dialog, shown as an alert on it.
class CheckedSaveDialog final : public QFileDialog {
public:
    CheckedSaveDialog(QWidget* parent, std::function<std::optional<std::string>(const std::filesystem::path&)> validate)
        : QFileDialog(parent)
        , m_validate(std::move(validate))
    {
    }

    // Returning without the base call keeps the dialog open and finished unsent, so the task goes
    // on waiting while the user picks another name. The check comes before Qt's own handling in
    // the base, such as its question about overwriting.
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (m_validate && !chosen.isEmpty()) {
            if (auto refusal = m_validate(toPath(chosen.first()))) {
                auto* alert = new QMessageBox(QMessageBox::Warning, windowTitle(), QString::fromStdString(*refusal),
                                              QMessageBox::Ok, this);
                alert->setObjectName(QStringLiteral("panel.save.refusal"));
                // The refusal may quote a file name, and Qt would otherwise guess whether the text
                // is markup.
                alert->setTextFormat(Qt::PlainText);
                alert->setAttribute(Qt::WA_DeleteOnClose);
                alert->setWindowModality(Qt::WindowModal);
                alert->open();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    std::function<std::optional<std::string>(const std::filesystem::path&)> m_validate;
};

void prepare(QFileDialog* dialog, const std::optional<std::filesystem::path>& directory, const std::string& prompt)
{
    // Qt's own dialog: the same on every desktop, window-modal as a sheet, and testable.
    useOwnFileDialog(dialog);
    // Window modality blocks only the parent window, and the dialog deletes itself once closed,
    // which also ends its cancel registration.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (directory)
        dialog->setDirectory(QString::fromStdString(directory->string()));
    if (!prompt.empty())
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
}

// A cancelled task closes its panel: nobody waits for the answer any more.
void closeOnCancel(QFileDialog* dialog, const KelvorPlatform::CancelToken& token)
{
    // Cancellation may arrive after the dialog is gone. The pointer is tested inside the queued
    // call, on the GUI thread where the dialog is also destroyed, so it can't vanish between the
    // test and reject().
    QPointer<QFileDialog> guarded = dialog;
    auto registration = std::make_shared<KelvorPlatform::CancelRegistration>(token.onCancel([guarded] {
        // Any thread: the dialog is closed on its own.
        QMetaObject::invokeMethod(qApp, [guarded] {
            if (guarded)
                guarded->reject();
        }, Qt::QueuedConnection);
    }));
    // The handler's shared copy keeps the registration until the dialog is destroyed, then drops
    // it.
    QObject::connect(dialog, &QObject::destroyed, [registration] { registration->reset(); });
}

void showOpen(QWidget* window, const OpenPanelRequest& request, KelvorPlatform::Resolver<Paths> resolve)
{
    // Answers at once with no paths, so the waiting coroutine isn't left without a result when
    // there is no window to show the dialog on.
    if (!window || resolve.cancelToken().isCancelled()) {
        resolve(Paths {});
        return;
    }
    auto* dialog = new QFileDialog(window);
    dialog->setObjectName(QString::fromLatin1(FilePanels::openPanelName));
    prepare(dialog, request.directory, request.prompt);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // When folders are chosen, `multiple` has no effect: the mode is a single directory.
    if (request.chooseFiles)
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, !request.chooseFiles);
    // Read-only mode takes away creating folders in the dialog, and renaming and deleting with it.
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    // Extensions come without their dot: "json" and "yaml" make the single filter "*.json *.yaml".
    // An empty list leaves all files visible.
    if (request.chooseFiles && !request.fileExtensions.empty()) {
        QStringList patterns;
        for (const auto& extension : request.fileExtensions)
            patterns << QStringLiteral("*.") + QString::fromStdString(extension);
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    if (!request.message.empty())
        dialog->setWindowTitle(QString::fromStdString(request.message));
    // finished comes for acceptance and rejection alike, while the dialog still exists, so its
    // selection can be read here; a rejection leaves the list empty.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, resolve](int result) {
        Paths chosen;
        if (result == QDialog::Accepted) {
            for (const QString& file : dialog->selectedFiles())
                chosen.push_back(toPath(file));
        }
        resolve(std::move(chosen));
    });
    closeOnCancel(dialog, resolve.cancelToken());
    dialog->open();
}

void showSave(QWidget* window, const SavePanelRequest& request, KelvorPlatform::Resolver<Path> resolve)
{
    if (!window || resolve.cancelToken().isCancelled()) {
        resolve(Path {});
        return;
    }
    auto* dialog = new CheckedSaveDialog(window, request.validate);
    dialog->setObjectName(QString::fromLatin1(FilePanels::savePanelName));
    // Without a directory in the request, saving starts in the home folder, whereas opening leaves
    // the start to Qt.
    prepare(dialog, request.directory ? request.directory : std::optional(toPath(QDir::homePath())), request.prompt);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user type the name of a file that doesn't exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    if (!request.nameLabel.empty())
        dialog->setLabelText(QFileDialog::FileName, QString::fromStdString(request.nameLabel));
    if (request.message)
        dialog->setWindowTitle(QString::fromStdString(*request.message));
    if (!request.suggestedName.empty())
        dialog->selectFile(QString::fromStdString(request.suggestedName));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, resolve](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            resolve(Path(toPath(chosen.first())));
        else
            resolve(Path {});
    });
    closeOnCancel(dialog, resolve.cancelToken());
    dialog->open();
}

} // namespace

void useOwnFileDialog(QFileDialog* dialog)
{
    // Must come before the lookups: the tree view and model are children of Qt's widget dialog,
    // not of a native one. They are found by Qt's internal names and types, and without them the
    // columns keep their default widths.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!files || !model)
        return;
    // The name column takes the room left; the others fit their title and each folder's entries
    // as it loads.
    const auto fit = [files] {
        for (int column = 1; column < files->header()->count(); ++column)
            files->resizeColumnToContents(column);
    };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, files, fit);
    // Fits the titles now, before any folder has loaded.
    fit();
}

FilePanels::FilePanels(QWidget* window)
    : m_window(window)
{
}

KelvorPlatform::Task<std::vector<std::filesystem::path>> FilePanels::open(OpenPanelRequest request)
{
    // The coroutine uses its own guarded copy from here on, not the member; it turns null if the
    // window is destroyed, and showOpen then answers empty.
    QPointer<QWidget> window = m_window;
    co_return co_await KelvorPlatform::fromCallback<Paths>(
        [window, request = std::move(request)](KelvorPlatform::Resolver<Paths> resolve) {
            showOpen(window, request, std::move(resolve));
        });
}

KelvorPlatform::Task<std::optional<std::filesystem::path>> FilePanels::save(SavePanelRequest request)
{
    // As in open(), but a cancelled panel gives nullopt.
    QPointer<QWidget> window = m_window;
    co_return co_await KelvorPlatform::fromCallback<Path>(
        [window, request = std::move(request)](KelvorPlatform::Resolver<Path> resolve) {
            showSave(window, request, std::move(resolve));
        });
}

} // namespace KelvorTrevix::ui
