// The desktop's entries for the platform shell: the quit request, the key report and the
// grid vector font's one-time set-up. main puts them into the shell's service table.
#pragma once

struct KivShellServices;

// Fills the desktop's entries of `services`; the others are left as they are.
void KivUi_FillShellServices(KivShellServices* services);
