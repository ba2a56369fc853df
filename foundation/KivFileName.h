// Picture names are free text but also name folders and exported files: this turns such a
// name, in place, into one safe path component.
#pragma once

// Replaces every control character and each of " * . / : < > ? \ | by a space, up to the
// terminating 0; all other bytes (Mac Roman letters included) stay. The length never
// changes; a null pointer is left alone.
void KivText_SanitiseFileName(char* name);
