// Standard folders of the host, mapped onto XDG and the program's own location.
//
// Every path here is an absolute UTF-8 path without a trailing '/'. The environment is read
// on every call, so a test that points HOME or an XDG variable elsewhere is obeyed at once.
#pragma once

#include <string>

// The folder a standard-folder kind names, "" when the kind is unknown or the folder cannot
// be worked out. Kinds: 0 the Data folder, 1 Documents, 2 Pictures, 3 and 4 Application
// Support, 5 the shared data folder (Application Support here: one user per machine), 6 the
// folder that holds the program, 7 Preferences.
std::string KivHost_StandardFolder(int kind);

// The user's home folder: $HOME, else the password database.
std::string KivHost_HomeFolder();
// Whether $HOME is unset or empty, so that the home folder is the password database's.
bool KivHost_HomeUnset();
// For tests: the home folder the password database stands for ("" asks the database).
void KivHost_SetAccountHomeForTests(const std::string& path);
// The folder of the running executable (/proc/self/exe); "" when it cannot be read.
std::string KivHost_ExecutableFolder();
// $KIV_DATA_DIR, else Data/ beside the executable, else the installed share folder
// (<prefix>/share/wimblecraw/Data beside <prefix>/bin); when none exists, the executable's
// own folder, as a program whose resources lack a Data folder would see it.
std::string KivHost_DataFolder();
