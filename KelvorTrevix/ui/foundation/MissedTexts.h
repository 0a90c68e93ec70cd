#pragma once
// A translator installed below every catalogue that records each lookup none of them answered:
// the checks that an Italian window shows no English text use it, in the gui tests and, through
// KT_MISSED_TEXTS_FILE, in the real program under a whole-window flow.
#include <QString>
#include <QTranslator>

#include <mutex>
#include <set>
#include <utility>

namespace KelvorTrevix::ui {

class MissedTexts : public QTranslator {
public:
    // With a file, each new miss is also appended to it at once as "context<TAB>text" on one
    // line (line breaks and tabs in the text written as \n and \t), so a flow that ends the
    // program with a signal loses none.
    explicit MissedTexts(QString file = {});

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override;
    bool isEmpty() const override { return false; }

    // Context and text of every lookup no translator above this one answered.
    std::set<std::pair<QString, QString>> missed() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    mutable std::set<std::pair<QString, QString>> m_missed;
    QString m_file;
};

// Installs a MissedTexts writing to the file the environment's KT_MISSED_TEXTS_FILE names,
// when it does; call before the catalogues are installed, so it is asked after them.
void recordMissedTextsIfAsked();

} // namespace KelvorTrevix::ui
