#pragma once
// What the connection area's view tests share: an npm server of tests/peers on a free
// loopback port, and a new connection tab of a stage's model with its editor shown.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionEditor.h>
#include <tests/support/PeerProcess.h>

#include <QSize>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace KelvorTrevix::ui::Testing {

// Runs tests/peers/`script` with the port; throws `failure` when it does not start listening.
struct NodePeer {
    unsigned short port = KtTest::freeLoopbackPort();
    std::unique_ptr<KtTest::PeerProcess> process;

    NodePeer(const std::string& script, const char* failure)
    {
        process = std::make_unique<KtTest::PeerProcess>(
            std::vector<std::string> {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/" + script, std::to_string(port)});
        if (!process->waitForPort(port))
            throw std::runtime_error(failure);
    }
};

// A new tab of `kind` (its address `url` when given, on `section` when given) and its
// editor, shown at `size`.
struct ConnectionEditing {
    Stage stage;
    std::shared_ptr<ConnectionTab> tab;
    std::unique_ptr<ConnectionEditor> editor;

    ConnectionEditing(TrevixKit::Connection::Kind kind, QSize size, const std::string& url = {},
                      std::optional<ConnectionSection> section = std::nullopt)
    {
        stage.model().newConnectionTab(kind);
        tab = stage.model().selectedTab()->connectionTab();
        if (!url.empty())
            tab->editConnection([&](TrevixKit::Connection& c) { c.url.setRaw(url); });
        if (section)
            tab->section.set(*section);
        editor = std::make_unique<ConnectionEditor>(stage.context(), tab);
        stage.context().window = editor.get();
        editor->resize(size);
        editor->show();
        QApplication::processEvents();
    }
    void connect()
    {
        stage.model().connect(tab);
        ASSERT_TRUE(waitFor([&] { return tab->session()->isOpen(); }));
    }
};

} // namespace KelvorTrevix::ui::Testing
