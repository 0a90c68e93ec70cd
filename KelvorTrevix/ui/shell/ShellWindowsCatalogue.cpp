// The texts of the console and settings windows that the models give (their context is the
// core modules' "KelvorTrevix"), listed here so that the shell's catalogue carries their Italian.
#include <QtGlobal>

namespace {

// The array serves extraction of the texts, not run time. QT_TRANSLATE_NOOP leaves the literal as
// it is and only marks it for Qt's lupdate tool, with "KelvorTrevix" as the context. A translation
// is found by context and source text together, so an entry has to match the model's text
// character for character, curly quotes and %1 included; a text reworded in one place alone shows
// up untranslated. One and many are separate entries here, "1 request" and "%1 requests", so each
// needs its own translation. Nothing in this file reads the array, hence maybe_unused.
[[maybe_unused]] const char* const shellWindowModelTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "Console"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Filter"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Clear"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Nothing logged yet"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Requests and console.log output from scripts appear here."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Settings"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "General"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "AI"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Language"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "KelvorTrevix changes language when it relaunches."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Open connections close and running mocks stop."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Relaunch Now"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Requests"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Request timeout"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "0 waits for as long as the server takes."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Timeout"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "seconds"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Automatically follow redirects"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "A request can change this in its Settings tab."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "SSL certificate verification"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Turn off only for servers you trust, like a local one with a self-signed certificate."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "History"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Keep"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Sent requests"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Clear History"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Data"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Each request is a file of its own in the space folder, so a team can share it with git. Globals and history stay on this computer, and secret values stay in your keyring. Export makes a Collection v2.1 file."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Each request and the globals are files in the space folder, so a team can share them with git. History stays on this computer, and secret values stay in your keyring. Export makes a Collection v2.1 file."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Show in File Manager"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Updates"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "KelvorTrevix doesn’t look for updates by itself and sends nothing to check for them: new versions come from your system’s package manager."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Check for updates automatically"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Check Now"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Application"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Version"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "KelvorTrevix is free. If you’d like to support the project and help us keep it maintained, you can buy us a coffee."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Same as Linux"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "1 request"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 requests"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "1,000"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Personal space folder"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "“%1” folder"),
};

} // namespace
