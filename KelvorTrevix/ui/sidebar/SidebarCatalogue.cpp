// The texts the sidebar's models give (their context is the core modules' "KelvorTrevix"),
// listed here so that the sidebar catalogue carries their Italian.
#include <QtGlobal>

namespace {

[[maybe_unused]] const char* const sidebarModelTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "No collections"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Group your requests in collections to save and share them."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "New Collection"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Import…"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Switch space or add a team space"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Sent by %1"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The repository’s globals file isn’t on this branch, or can’t be read, so the globals weren’t saved."),
};

} // namespace
