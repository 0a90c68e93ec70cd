#pragma once
// What the review scenes of connection tabs (WebSocket, MQTT, Socket.IO, gRPC) share.
#include <memory>

class QWidget;

namespace KelvorTrevix {
class ConnectionTab;
}

namespace KelvorTrevix::ui {

class Stage;

// A window that shows the tab's connection editor, named `name` for the scene.
QWidget* connectionEditorScene(Stage&, const std::shared_ptr<ConnectionTab>&, const char* name);

} // namespace KelvorTrevix::ui
