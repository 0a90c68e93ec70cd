#pragma once
// The sheets and alerts of one top-level window. Each question the window can ask is
// registered as a model property and a builder; whenever properties hold questions, the one
// registered first is shown, window-modal, one at a time.
//
// Identity: a value with an `id` is the same question while its id stays, so a re-store
// neither reopens nor duplicates it, and a new id replaces the shown dialog; a shared pointer
// is the same question while it points at the same object; a flag while it stays true; other
// values are a new question on each store. A question cleared while queued is dropped, one
// cleared while shown is closed, and when the shown dialog finishes the property is cleared
// (after the dialog's own answer, which usually clears it already). GUI thread.
#include <KelvorTrevix/model/app/Observed.h>
#include <KelvorTrevix/ui/foundation/Observe.h>

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>


class QWidget;

namespace KelvorTrevix::ui {

class Presenter : public QObject {
public:
    explicit Presenter(QWidget* window);
    ~Presenter() override;

    struct Question {
        std::string name;                                     // "diskQuestion": object names, logs
        boost::signals2::signal<void()>* changed = nullptr;   // the property's signal
        // The identity of the question the property holds; none when it holds none.
        std::function<std::optional<std::string>()> identity;
        // A new dialog for the current question, parented to the window; not yet opened.
        std::function<QDialog*(QWidget* window)> build;
        // Clears the property once its dialog finished.
        std::function<void()> clear;
    };
    void add(Question);

    // An observed optional (identity as above); cleared by storing none.
    template<class T, Notify rule>
    void add(std::string name, Observed<std::optional<T>, rule>& property,
             std::type_identity_t<std::function<QDialog*(const T&, QWidget* window)>> build)
    {
        add(Question {std::move(name), &property.changed,
                      [&property]() -> std::optional<std::string> {
                          if (!property.get())
                              return std::nullopt;
                          return identityOf(*property.get(), property.writes());
                      },
                      [&property, build = std::move(build)](QWidget* window) { return build(*property.get(), window); },
                      [&property] { property.set(std::nullopt); }});
    }
    // An observed shared pointer: asked while it points at something.
    template<class T, Notify rule>
    void add(std::string name, Observed<std::shared_ptr<T>, rule>& property,
             std::type_identity_t<std::function<QDialog*(const std::shared_ptr<T>&, QWidget* window)>> build)
    {
        add(Question {std::move(name), &property.changed,
                      [&property]() -> std::optional<std::string> {
                          if (!property.get())
                              return std::nullopt;
                          return pointerIdentity(property.get().get());
                      },
                      [&property, build = std::move(build)](QWidget* window) { return build(property.get(), window); },
                      [&property] { property.set(nullptr); }});
    }
    // An observed flag: asked while true; cleared by storing false.
    template<Notify rule>
    void add(std::string name, Observed<bool, rule>& flag, std::function<QDialog*(QWidget* window)> build)
    {
        add(Question {std::move(name), &flag.changed,
                      [&flag]() -> std::optional<std::string> {
                          if (!flag.get())
                              return std::nullopt;
                          return std::string("on");
                      },
                      std::move(build), [&flag] { flag.set(false); }});
    }

    // The dialog shown now and its question's name; null and empty when none.
    QDialog* current() const { return m_shown; }
    std::string currentName() const;

    // The identity of a stored question: its `id` (a UUID or a text, a member or a member
    // function), else the store count, so each store of a value without one is a new question.
    template<class T>
    static std::string identityOf(const T& value, std::uint64_t writes)
    {
        if constexpr (requires { value.id.string(); })
            return "id-" + value.id.string();
        else if constexpr (requires { std::string(value.id); })
            return "id-" + std::string(value.id);
        else if constexpr (requires { value.id().string(); })
            return "id-" + value.id().string();
        else if constexpr (requires { std::string(value.id()); })
            return "id-" + std::string(value.id());
        else
            return "store-" + std::to_string(writes);
    }
    static std::string pointerIdentity(const void* pointer);

private:
    struct Entry {
        Question question;
        std::optional<std::string> answered;   // the identity whose dialog finished
    };
    void update();
    void show(std::size_t index, std::string identity);
    void finished(QDialog*);
    void closeShown();

    QPointer<QWidget> m_window;
    std::vector<Entry> m_entries;
    QPointer<QDialog> m_shown;
    std::size_t m_shownIndex = 0;
    std::string m_shownIdentity;
    bool m_updateQueued = false;
};

// The buttons of an alert, from left to right as the platform places them by role.
struct AlertButton {
    enum class Role { accept, cancel, destructive, other };
    std::string name;   // objectName "alert.<alert>.<name>"
    QString text;
    Role role = Role::accept;
    std::function<void()> answer;
    bool isDefault = false;
};

// A window-modal message box with plain-text title and message (texts can come from
// outside). Escape presses the cancel button, running its answer, and so does closing the box
// from the window manager. A destructive button never takes Return: in an alert that holds one,
// Cancel is the default unless another button is; where only Cancel stands against it, Cancel
// comes first in the row. Not yet opened.
QDialog* makeAlert(QWidget* window, const std::string& name, const QString& title, const QString& message,
                   std::vector<AlertButton> buttons);

// Lays out an alert like every other: the question in bold above the message, both from the
// left edge in one column as wide as the texts want (within bounds), no empty icon column.
// makeAlert calls it; call it again after changing an alert's texts or icon.
void settleAlert(QDialog*);

} // namespace KelvorTrevix::ui
