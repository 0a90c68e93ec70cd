#pragma once
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/git/KeyedLoad.h>

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QHBoxLayout;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

// The band above a request or connection editor: what git knows about its item now (a
// conflict waiting, changes not committed, a conflict resolved by the last pull, or who
// changed it last), with the actions that fit.
class RequestGitStrip : public QWidget {
public:
    RequestGitStrip(AppModel& model, std::shared_ptr<GitModel> git, QWidget* parent = nullptr);

    // The item the editor shows; none hides the strip.
    void setItem(std::optional<std::string> itemID);
    // The time relative dates are counted from (scenes fix it).
    void setNow(std::function<std::chrono::system_clock::time_point()> now) { m_now = std::move(now); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void clearBand();

    AppModel& m_model;
    std::shared_ptr<GitModel> m_git;
    std::optional<std::string> m_itemID;
    std::optional<TrevixKit::FileHistoryEntry> m_last;
    QHBoxLayout* m_band;
    QColor m_fill;
    KeyedLoad<std::string, std::vector<TrevixKit::FileHistoryEntry>> m_load;
    std::function<std::chrono::system_clock::time_point()> m_now = [] { return std::chrono::system_clock::now(); };
};

} // namespace KelvorTrevix::ui
