#pragma once
// The main window of a shell over a real application model on a stage (a temporary home and
// personal space), for the tests of its sheets and code inspector.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <TrevixKit/execution/HTTPResponse.h>

#include <QDialog>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace KelvorTrevix::ui::Testing {

class SheetsTest : public GuiTest {
protected:
    // Before start(): what the model is built with.
    Stage stage;

    void start()
    {
        stage.model().terms()->isAccepted = true;
        Shell::Options options;
        options.shortVersion = "1.0";
        options.build = "1";
        options.exit = [](int) {};
        options.openURL = [](const std::string&) { return true; };
        options.background = true;
        shell = std::make_unique<Shell>(stage.model(), stage.defaults(), std::move(options));
        shell->start();
        stage.settle();
        ASSERT_TRUE(shell->mainWindow());
    }

    void TearDown() override
    {
        shell.reset();
        stage.settle();
    }

    AppModel& model() { return stage.model(); }
    MainWindow* window() { return shell->mainWindow(); }
    Presenter& presenter() { return window()->presenter(); }

    // The sheet the window shows now under that name, once it is up.
    template<class T>
    T* sheet(const std::string& name)
    {
        waitFor([&] {
            stage.settle();
            return presenter().currentName() == name && presenter().current();
        }, std::chrono::seconds(5));
        return presenter().currentName() == name ? dynamic_cast<T*>(presenter().current()) : nullptr;
    }
    bool sheetClosed()
    {
        return waitFor([&] {
            stage.settle();
            return presenter().current() == nullptr;
        }, std::chrono::seconds(10));
    }

    // Sends the tab through the model and waits, in real time, for its answer.
    const TrevixKit::HTTPResponse* send(const std::shared_ptr<RequestTab>& tab)
    {
        model().sendOpenTab(tab);
        const bool done = waitFor([&] {
            stage.settle();
            return !tab->state->isSending() && !tab->state->isEmpty();
        }, std::chrono::seconds(30));
        EXPECT_TRUE(done);
        stage.settle();
        return tab->state->response();
    }
    std::shared_ptr<RequestTab> requestTab(const std::string& url)
    {
        openNewRequestTab(model());
        auto tab = model().selectedTab()->requestTab();
        tab->request.modify([&](TrevixKit::Request& request) { request.url = TrevixKit::RequestURL(url); });
        return tab;
    }
    static std::string bodyOf(const TrevixKit::HTTPResponse* response)
    {
        return response ? std::string(response->body.begin(), response->body.end()) : std::string();
    }

    std::unique_ptr<Shell> shell;
};

inline std::filesystem::path importFixture(const std::string& name)
{
    return std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures/import" / name;
}

} // namespace KelvorTrevix::ui::Testing
