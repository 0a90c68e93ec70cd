// The texts the git model gives for a check, pull or step that came to nothing (their context
// is the core modules' "KelvorTrevix"), listed here so that the git catalogue carries their Italian.
#include <QtGlobal>

namespace {

[[maybe_unused]] const char* const gitSyncModelTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "Not Checked"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "not checked with %1"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "not checked with the server"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "the check failed"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "the pull failed"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "the push failed"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "the commit failed"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "the discard failed"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "the switch failed"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "the branch change failed"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The sign-in was cancelled."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The check was cancelled."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The pull was cancelled."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Nothing to push: %1 already has every commit."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Move the password to a secret variable"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Move the passwords to secret variables"),
};

} // namespace
