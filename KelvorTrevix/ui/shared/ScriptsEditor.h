#pragma once
#include <TrevixKit/model/Event.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

namespace KelvorTrevix::ui {

class CodeTextView;

// The scripts of a request or a connection: the kinds on the left, and for the selected one
// when it runs, a "Snippets" menu and its code. Writes go through the two bindings at once.
class ScriptsEditor : public QWidget {
public:
    using Listen = TrevixKit::Event::Listen;
    using Events = std::vector<TrevixKit::Event>;
    ScriptsEditor(std::function<Events()> readEvents, std::function<void(Events)> writeEvents, std::function<Listen()> readListen,
                  std::function<void(Listen)> writeListen, std::vector<Listen> listens, QWidget* parent = nullptr);
    void refresh();

    QListWidget* kindList() const { return m_list; }
    QLabel* explanation() const { return m_explanation; }
    QToolButton* snippetsButton() const { return m_snippets; }
    CodeTextView* editor() const { return m_editor; }

private:
    void rebuildSnippets();

    std::function<Events()> m_readEvents;
    std::function<void(Events)> m_writeEvents;
    std::function<Listen()> m_readListen;
    std::function<void(Listen)> m_writeListen;
    std::vector<Listen> m_listens;
    QListWidget* m_list;
    std::vector<QWidget*> m_badges;
    std::vector<QLabel*> m_titles;
    std::vector<QLabel*> m_icons;
    QLabel* m_explanation;
    QToolButton* m_snippets;
    CodeTextView* m_editor;
    std::optional<Listen> m_shownListen;
};

// An editor over a tab's own scripts: its `events` and `scriptListen` properties, `fallback` the
// case shown once the tab is gone.
template<class OwnerTab>
ScriptsEditor* scriptsEditorFor(std::weak_ptr<OwnerTab> weak, ScriptsEditor::Listen fallback, std::vector<ScriptsEditor::Listen> listens,
                                QWidget* parent = nullptr)
{
    return new ScriptsEditor(
        [weak] {
            const auto tab = weak.lock();
            return tab ? tab->events.get() : ScriptsEditor::Events();
        },
        [weak](ScriptsEditor::Events events) {
            if (const auto tab = weak.lock())
                tab->events.set(std::move(events));
        },
        [weak, fallback] {
            const auto tab = weak.lock();
            return tab ? tab->scriptListen.get() : fallback;
        },
        [weak](ScriptsEditor::Listen listen) {
            if (const auto tab = weak.lock())
                tab->scriptListen.set(std::move(listen));
        },
        std::move(listens), parent);
}

} // namespace KelvorTrevix::ui
