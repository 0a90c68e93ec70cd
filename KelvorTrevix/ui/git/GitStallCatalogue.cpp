// The texts the git model gives when a server stays silent (their context is the core modules'
// "KelvorTrevix"), listed here so that the git catalogue carries their Italian.
#include <QtGlobal>

namespace {

[[maybe_unused]] const char* const gitStallModelTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 sent nothing for %2, so KelvorTrevix stopped waiting. Nothing on this computer was changed."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 isn’t answering"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 sent nothing for %2, so the clone was stopped."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The server sent nothing for %1, so git was stopped."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "1 minute"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 minutes"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "1 second"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 seconds"),
};

} // namespace
