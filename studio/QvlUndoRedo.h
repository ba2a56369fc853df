// The undo and redo actions shared by the panels' buttons, the system menu's items and the
// keys: each runs the current picture's undo history as a busy job, so the working message
// is drawn before the work starts.
#pragma once

#include <cstdint>

class cKiv_Window;
struct KivMouseZone;
struct KivSysMenuItem;

// Command tags of undo and redo: the panel buttons' zone ids and the menu items' tags.
enum QvlCommandId : int32_t {
    kQvlCommandUndo = 317,
    kQvlCommandRedo = 318,
};

// The busy job. With a window: a zone's action whose integer argument is 0 (undo) or 1
// (redo); without one, `value` is a command tag, kQvlCommandRedo meaning redo and any other
// value undo. Queues itself and returns; the repeated call does the move.
void QvlUndoRedoAction(cKiv_Window* window, KivMouseZone* zone, intptr_t value);
// The zone callback form of the same action (value = the zone's id).
void QvlUndoRedoAction(cKiv_Window* window, KivMouseZone* zone);
// The system menu's Undo and Redo items: the action without a window, the item's tag as
// value.
void QvlUndoRedoMenuItem(KivSysMenuItem* item, const char* selector, void* sender);
