#pragma once
#include <QWidget>

#include <string>

namespace KelvorTrevix {
class GitModel;
}

namespace KelvorTrevix::ui {

class ChangeLetter;
class SymbolView;

// The mark at the end of a sidebar row: the row's change letter, or an orange pencil on a
// closed container that holds changes, or nothing. Follows the git model's letters and
// changed containers.
class ChangeMark : public QWidget {
public:
    ChangeMark(GitModel& git, std::string id, bool isOpen, QWidget* parent = nullptr);

    void setOpen(bool isOpen);
    ChangeLetter* letter() const { return m_letter; }   // visible only while a letter shows
    SymbolView* pencil() const { return m_pencil; }     // visible only while the pencil shows

private:
    void refresh();

    GitModel& m_git;
    std::string m_id;
    bool m_isOpen;
    ChangeLetter* m_letter = nullptr;
    SymbolView* m_pencil = nullptr;
};

} // namespace KelvorTrevix::ui
