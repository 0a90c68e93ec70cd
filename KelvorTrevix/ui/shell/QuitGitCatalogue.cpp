// The texts of the question of a quit while git works (their context is the core modules'
// "KelvorTrevix"), listed here so that the shell catalogue carries their Italian.
#include <QtGlobal>

namespace {

[[maybe_unused]] const char* const quitGitModelTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "Stop Git and Quit?"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Git is still working. Stopping it puts everything back as it was before this step; your changes stay on this computer."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Stop Git and Quit"),
};

} // namespace
