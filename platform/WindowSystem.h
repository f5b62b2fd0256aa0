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
} // namespace zendrel::platform
