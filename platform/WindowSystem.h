#pragma once

namespace zendrel::platform
{
// JUCE 7 looks some window-manager atoms up without creating them and then uses them as they
// are; on a display without a window manager (a virtual display under test) "WM_STATE" does not
// exist and the first dialog window ends the process with an X error. Creating the atoms, as any
// window manager does, makes the lookups succeed. Call before the framework opens its display
// (JUCE reads the atoms once, then). The connection stays open for the process's life, since a
// display without clients may reset and forget the atoms.
void createWindowManagerAtoms();

// Tells the window manager that a window belongs to another (the X transient-for hint, which
// JUCE 7 never sets): it is kept above its owner, as the boxes and tool windows of a desktop
// application are, without being put above other programs. Both are native window handles
// (ComponentPeer::getNativeHandle); call before the window is shown. Does nothing without X.
void keepWindowAboveOwner (void* window, void* owner);

// Puts a window that has not shown yet where its client area (not its frame) is to show, with
// that size and within those size limits. JUCE 7 hands the client area's corner as the window's
// position, which a window manager takes for its frame's (the window then opens a title bar
// lower than asked), and its first size hints may be overwritten before the window manager reads
// them. The window manager is asked for the frame it will draw (_NET_REQUEST_FRAME_EXTENTS)
// and the frame is placed accordingly. Physical pixels; call just before the window shows. Does
// nothing without X.
struct WindowPlacement
{
    int x = 0, y = 0, width = 0, height = 0;
    int minimumWidth = 0, minimumHeight = 0, maximumWidth = 0, maximumHeight = 0;
};
void placeWindow (void* window, const WindowPlacement& placement);

// Returns once the window manager has shown a window just asked to show (at most about half a
// second: a window manager that never shows it is not waited for), moved to the place asked for
// when the window manager framed it elsewhere (it had not told its frame in time). Does nothing
// without X.
void waitUntilPlaced (void* window, const WindowPlacement& placement);
} // namespace zendrel::platform
