#pragma once
// The Import sheet: a drop zone for files and Collection v3 folders, Choose Files…, and a
// field for pasted text. Shown while AppModel::showsImport is on; the presenter clears it
// when the sheet closes. Imports run as tasks on the model's executor, one after another; the
// sheet closes after one that left no problem, and otherwise lists every problem.
#include <KelvorTrevix/ui/shell/ShellSheetFrame.h>
#include <platform/Task.h>

#include <QList>
#include <QUrl>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class CodeTextView;
class FilePanels;

class ImportView : public ShellSheetFrame {
public:
    ImportView(AppModel&, QWidget* window);
    ~ImportView() override;

    // One drop: its local files and folders in one import, in order; other addresses are
    // problems and are never fetched.
    void importDropped(const QList<QUrl>& urls);
    // Chosen files (the open panel's answer) in one import.
    void importFiles(std::vector<std::filesystem::path> files);
    // Whether an import is running or waiting.
    bool isWorking() const { return m_running || !m_waiting.empty(); }

    QWidget* dropZone() const { return m_dropZone; }
    bool isTargeted() const;
    CodeTextView* pasteField() const { return m_paste; }
    QLabel* problemLabel() const { return m_problem; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* chooseButton() const { return m_choose; }

    // Closing (Cancel, Escape, a finished import) stops what has not run yet.
    void done(int result) override;

private:
    struct Batch {
        std::vector<std::filesystem::path> files;
        std::vector<std::string> problems;   // found before the import (addresses that are no files)
    };
    void enqueue(Batch);
    void runNext();
    void finished(std::vector<std::string> problems);
    void importPasted();
    void chooseFiles();
    void showProblem(const std::string& text);
    void refreshButtons();

    AppModel& m_model;
    std::unique_ptr<FilePanels> m_panels;
    QWidget* m_dropZone;
    CodeTextView* m_paste;
    QWidget* m_problemRow;
    QLabel* m_problem;
    QPushButton* m_choose;
    QPushButton* m_import = nullptr;
    std::deque<Batch> m_waiting;
    bool m_running = false;
    KelvorPlatform::TaskHandle m_task;
    KelvorPlatform::TaskHandle m_panelTask;
};

} // namespace KelvorTrevix::ui
