#pragma once
// Qt's own texts (the buttons of message boxes and dialogs: Yes, No, OK, Cancel) in Chinese, as
// the windows around them are written in Chinese whatever the system's language.

namespace orvanta::qtshell {

// Installs Qt's Chinese translation into the application: at once when it exists, else as soon
// as it is created (a shell may call this before it creates its application). Without the
// system's translation files (Debian: qt6-translations-l10n) Qt's English texts stay.
void UseChineseQtTexts();

// Loads the translation into the running application; false when there is no application or no
// translation file.
bool InstallChineseQtTexts();

}  // namespace orvanta::qtshell
