#pragma once

// What the instrument and groovebox editor hosts share: the undo record of an editor's gesture
// and the engine track that plays an instrument track.

#include "model/ProjectModel.h"

#include <functional>

namespace engine
{
class AudioTrack;
class Edit;
} // namespace engine

namespace zendrel
{
class MainComponent;

// One undo entry per gesture of an editor, holding the project as it was just before the
// gesture's first change. The entry is taken at that change, not when the gesture begins: an
// edit made elsewhere after the begin (a fader, a take's clips) stays out of it, so undoing the
// gesture never reverts it. Every begin starts afresh, so a gesture whose commits changed
// nothing leaves nothing behind for the next one; a change made outside any gesture gets an
// entry of its own.
class EditorGestureUndo
{
public:
    void beginGesture() noexcept  { entryMade = false; }
    void endGesture() noexcept    { entryMade = false; }

    // Runs a commit (true when it changed the project) and makes the gesture's entry when it is
    // the gesture's first change. Returns the commit's answer.
    bool commit (MainComponent& main, const std::function<bool()>& change);

private:
    bool entryMade = false;
};

// The edit's track of an instrument track (the rebuild lays out audio tracks first, then the
// instrument tracks), or null without an edit, a track of that id or an engine track for it.
engine::AudioTrack* findInstrumentEngineTrack (engine::Edit* edit, const pedagogical::ProjectModel& project,
                                               const juce::String& trackId);

} // namespace zendrel
