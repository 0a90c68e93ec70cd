// The texts of the clone run that the model gives (their context is the core modules'
// "KelvorTrevix"), listed here so that the git catalogue carries their Italian.
#include <QtGlobal>

namespace {

// Nothing reads this array at run time: QT_TRANSLATE_NOOP leaves the text as it is and only marks
// it for Qt's lupdate tool, and maybe_unused keeps the compiler quiet. Translations are looked up
// by context and source text, so each entry has to match the model's wording to the character,
// curly quotes and %1 included; a changed text there needs the same change here. Literals split
// over two lines are joined by the compiler and count as one text. Singular and plural forms are
// whole entries of their own, so 1 collection with 3 environments uses the one with a single %1.
[[maybe_unused]] const char* const addSpaceModelTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "There’s already a folder called “%1” there. Choose another place."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Couldn’t make the folder “%1”: %2"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Couldn’t reach the server. Check the address and the connection. Git said: %1"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The server’s key wasn’t accepted, so KelvorTrevix didn’t connect. Git said: %1"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The server refused the sign-in, so nothing was cloned. With an SSH address, load your key in a "
                                      "terminal (%1) or use the HTTPS address. Git said: %2"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Found 1 collection and 1 environment."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Found 1 collection and %1 environments."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Found %1 collections and 1 environment."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Found %1 collections and %2 environments."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "1 secret value is empty on this computer: the sidebar reminds you until you enter it."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 secret values are empty on this computer: the sidebar reminds you until you enter them."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The repository was made with a newer version of KelvorTrevix. Update the app to open it."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The repository is empty. KelvorTrevix sets it up as a team space: your first commit shares it."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Cloned. The repository has code too: choose the collection files to show."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Cloned. The repository holds collection files: choose the ones to show."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Cloned. The repository has no collection or environment files yet: choose one, or create a "
                                      "folder for the team space in it."),
};

} // namespace
