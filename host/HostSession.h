// How the session around the program ends it: a hang-up (SIGHUP: the terminal closed, the
// session hung up) taken as a request to quit, as SDL takes SIGTERM and SIGINT; and the
// display or the window gone from under the program (the X server ended or dropped the
// connection, the window was destroyed from outside), after which no event can be taken.
#pragma once

// Before anything else: descriptors 0 to 2 opened on /dev/null where a launcher left them
// closed, so that no file the program opens becomes one of them (and takes its error lines);
// and SIGPIPE ignored, so that a standard stream whose reader has gone only fails its writes.
void KivHost_PrepareStandardStreams();

// Catches SIGHUP, unless it is ignored (nohup keeps it so). The handler only notes it.
void KivHost_WatchHangUp();
// Whether a hang-up came since the last call.
bool KivHost_TakeHangUp();

// What runs when the display is lost: `handler` says why (`what`) on standard error, saves
// what needs no display and answers the exit status. Without a handler the status is 1.
void KivHost_SetDisplayLostHandler(int (*handler)(const char* what));
// Runs the handler, then ends the process at once with its status, running no destructors:
// they would reach for the display, and a sound thread still running would abort the exit.
// A second loss met while the handler runs ends the process with 1.
[[noreturn]] void KivHost_EndForLostDisplay(const char* what);
