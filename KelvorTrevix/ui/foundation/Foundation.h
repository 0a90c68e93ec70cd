#pragma once
// Starting the window layer inside a QApplication.
#include <QLocale>

class QApplication;

namespace KelvorTrevix::ui {

// Sets the application style over the desktop's (ReadableStyle.h), makes every tooltip and
// label plain text unless marked ours (PlainToolTip.h), runs every area's registration,
// points icon lookups at the installed theme and installs the translations for `locale`
// (see installTranslations). Once, at start, GUI thread.
void startFoundation(QApplication&, const QLocale& locale = QLocale());

// Installs each area's catalogue for the locale's language (English, the source language,
// needs none), with Qt's own below them, and binds the core modules' texts (KelvorPlatform::tr)
// to Qt's translators, context "KelvorTrevix". Makes the locale the default for dates, times,
// numbers and lists, Qt's and the models' alike. True when a catalogue of ours was found for a
// language other than English.
bool installTranslations(const QLocale&);

} // namespace KelvorTrevix::ui
