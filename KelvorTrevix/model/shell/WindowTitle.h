#pragma once
// The main window's title, kept in step with everything it is made of. Main thread.
#include <KelvorTrevix/model/app/Observed.h>

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace KelvorTrevix {

class AppModel;

// windowTitle() of the model, stored anew whenever the selected tab, that tab's name, the
// environments or the active environment change: a save under a new name or a rename shows at
// once. The model may go first; the watch then stops.
class WindowTitle {
public:
    explicit WindowTitle(AppModel&);
    WindowTitle(const WindowTitle&) = delete;
    WindowTitle& operator=(const WindowTitle&) = delete;

    Observed<std::string> text;

private:
    void update();

    AppModel& m_model;
    std::vector<boost::signals2::scoped_connection> m_watch;
    boost::signals2::scoped_connection m_tabName;
};

} // namespace KelvorTrevix
