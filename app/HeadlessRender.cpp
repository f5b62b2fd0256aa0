// The headless render of the demonstration views: demonstration projects built in memory, the
// mixer, the piano roll and the arrangement put through a series of states, one checked PNG per
// state. No engine, edit, audio device or window takes part.

#include "app/HeadlessRender.h"
#include "language/InterfaceTranslation.h"
#include "app/MainComponent.h"
#include "editors/PianoRollComponent.h"

#include <cmath>
#include <iostream>

namespace zendrel
{
namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Every failure is named on the error stream: the exit code alone does not say which view broke.
bool note (bool passed, const juce::String& what)
{
    if (! passed)
        std::cerr << "Headless render: " << what.toStdString() << " failed." << std::endl;
    // The result passes straight through, so callers write allPassed = note (...) && allPassed.
    // With the new check on the left it still runs after an earlier failure, and one run reports
    // all the broken views it reaches.
    return passed;
}

juce::Image paintArgbImage (juce::Component& component)
{
    // A component not yet given a size would make an empty image, hence the minimum of one pixel
    // each way. The image starts transparent, and painting into it needs no window.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

//==============================================================================
// The demonstration project and the ids the steps come back to.
struct Demonstration
{
    pedagogical::ProjectModel model;
    // Later steps look the tracks up again by id instead of holding references while the model
    // grows.
    juce::String voiceId, synthId, droneId, drumGroupId;
};

// Builds one audio track, eleven instrument tracks and two groups. No return exists yet, although
// send settings are already stored: renderMixerStates adds the returns one at a time to show the
// rack with none, one and two.
void buildDemonstrationProject (Demonstration& demo)
{
    auto& model = demo.model;

    {
        // The braces end each track reference before the next track is added to the model.
        auto& voice = model.addAudioTrack (1, "Voix mono");
        demo.voiceId = voice.id;
        voice.inputName = "Micro 1";
        voice.recordArmed = true;
        voice.pan = -0.42;
        voice.eqEnabled = true;
        voice.compressorEnabled = false;
        voice.delaySendDb = -12.0;
        voice.reverbSendDb = -18.0;
        voice.delaySendMuted = false;
        voice.reverbSendMuted = true;
        voice.delaySendPreFader = true;
    }
    {
        auto& synth = model.addInstrumentTrack (utf8 ("Synthé interne"));
        demo.synthId = synth.id;
        synth.recordArmed = true;
        synth.pan = 0.36;
        // The equaliser and compressor switches are the reverse of the voice's, so the two strips
        // together show both states.
        synth.eqEnabled = false;
        synth.compressorEnabled = true;
        synth.compressorBeforeEq = true;
        synth.delaySendDb = -9.0;
        synth.reverbSendDb = -24.0;
        synth.delaySendMuted = false;
        synth.reverbSendMuted = false;
        synth.reverbSendPreFader = true;
    }
    {
        auto& external = model.addInstrumentTrack ("MIDI externe");
        external.instrument = pedagogical::externalInstrumentType;
        external.midiOutputName = "Clavier externe";
        // No device is asked in this render, so the output's availability is written by hand.
        external.midiOutputAvailable = true;
    }

    // The bytes C2 B7 are the middle dot in UTF-8. The space after them matters: a hex escape
    // swallows all hex digits that follow, so a name starting with A to F would otherwise join the
    // escape. droneId is overwritten on each pass and ends as the last track's id.
    for (const auto* name : { "04 \xc2\xb7 Pad", "05 \xc2\xb7 Basse", "06 \xc2\xb7 Lead", "07 \xc2\xb7 Perc", "08 \xc2\xb7 FX",
                              "09 \xc2\xb7 Keys", "10 \xc2\xb7 Sub", "11 \xc2\xb7 Arp", "12 \xc2\xb7 Drone" })
        demo.droneId = model.addInstrumentTrack (utf8 (name)).id;

    // A null group leaves drumGroupId empty.
    if (auto* group = model.addGroupTrack (translateInterfaceText ("Groupe batterie")))
    {
        demo.drumGroupId = group->id;
        model.setGroupInsertsEnabled (group->id, true, false);
    }

    if (auto* group = model.addGroupTrack (translateInterfaceText ("Groupe de percussions longues")))
        model.setGroupInsertsEnabled (group->id, false, true);
}

//==============================================================================
bool renderMixerStates (Demonstration& demo, const juce::File& folder)
{
    auto& model = demo.model;
    MixerView mixer (model);
    // Both availability callbacks answer yes, because there are no devices to question and the
    // strips should be drawn as if their inputs were connected.
    mixer.isAudioInputAvailable = [] (const pedagogical::AudioTrack&) { return true; };
    mixer.isMidiInputAvailable = [] (const pedagogical::InstrumentTrack&) { return true; };
    mixer.compact = false;
    mixer.layoutNavigationBar();
    mixer.updateNavigation();
    mixer.setVisible (true);

    bool allPassed = true;
    // The heights follow the state: 380 with a strip unfolded, 270 with all folded, 200 for the
    // compact mixer.
    const auto image = [&] (const char* name, int height) {
        allPassed = note (renderMixerPreviewImage (mixer, model, folder, name, height), name) && allPassed;
    };
    const auto unfold = [&] (const juce::String& id, bool unfolded) {
        if (unfolded)
            mixer.expandedStripIds.addIfNotAlreadyThere (id);
        else
            mixer.expandedStripIds.removeString (id);
        mixer.repaint();
    };
    // The view keeps its first strip both as an index and as a track id, so the two are set
    // together and name the same strip.
    const auto setFirstStrip = [&] (int n) {
        mixer.firstVisibleStrip = n;
        mixer.firstVisibleTrackId = mixer.getTrackIdForStrip (n);
        mixer.updateNavigation();
        mixer.repaint();
    };
    // The snapshot and the view's own answer must agree on the largest first strip.
    const auto largestFirstStrip = [&] {
        const auto largest = mixer.getNavigationState().maxFirstVisibleStrip;
        allPassed = note (largest == mixer.getMaxFirstVisibleStrip(), "the mixer's largest first strip") && allPassed;
        return largest;
    };
    // addAuxTrack can return null; the test before the rename turns that into a reported failure
    // instead of a crash.
    const auto addNamedAux = [&] (const juce::String& name) {
        auto* aux = model.addAuxTrack();
        allPassed = note (aux != nullptr && model.renameAuxTrack (aux->id, name), "adding the return " + name) && allPassed;
    };

    unfold (demo.voiceId, true);
    image ("rack-audio-deplie-aux0", 380);
    addNamedAux ("Delay voix");
    image ("rack-audio-deplie-aux1", 380);
    addNamedAux ("Hall");
    image ("rack-audio-deplie", 380);
    unfold (demo.voiceId, false);
    image ("rack-replie", 270);
    image ("rack-groupes-replies", 270);

    setFirstStrip (0);
    image ("navigation-debut", 270);
    // Integer division rounds down, so a largest first strip of 7 gives 3. The limit is asked for
    // again at each step, which repeats the agreement check.
    setFirstStrip (largestFirstStrip() / 2);
    image ("navigation-milieu", 270);
    setFirstStrip (largestFirstStrip());
    image ("navigation-fin", 270);

    // Selecting the last track brings it into view.
    mixer.selectedTrackIds.clear();
    mixer.selectedTrackIds.add (demo.droneId);
    mixer.selectTrack (demo.droneId);
    // The image is taken only when the check holds; otherwise its name goes to discardPreviewImage
    // and the run counts as failed.
    if (note (mixer.getNavigationState().firstVisibleStrip == largestFirstStrip(), "revealing the selected track"))
        image ("navigation-selection-revelee", 270);
    else
    {
        discardPreviewImage (folder, "navigation-selection-revelee");
        allPassed = false;
    }

    setFirstStrip (0);
    unfold (demo.drumGroupId, true);
    image ("rack-groupe-deplie", 380);
    unfold (demo.voiceId, true);
    image ("rack-groupe-et-piste-deplies", 380);
    unfold (demo.voiceId, false);
    unfold (demo.drumGroupId, false);
    unfold (demo.synthId, true);
    image ("rack-instrument-deplie", 380);

    if (auto* synth = model.findInstrumentTrack (demo.synthId))
        synth->name = "Ridivarov 808";
    // The synth strip is still unfolded, so the next image shows the same strip with its new
    // instrument. The model is shared with the later steps, which find the track under the same
    // id.
    model.setInstrumentType (demo.synthId, pedagogical::grooveboxInstrumentType, juce::File());
    image ("rack-groovebox-deplie", 380);

    // Compact mode comes last because the mixer is not switched back. The navigation bar is laid
    // out again, as it was after the first choice of mode.
    mixer.compact = true;
    mixer.layoutNavigationBar();
    mixer.updateNavigation();
    image ("mixeur-compact", 200);

    return allPassed;
}

// Two clips of each kind, the first of each disabled; false when the instrument track is gone.
bool addArrangementClips (Demonstration& demo, const juce::File& folder, juce::String& disabledAudioId,
                          juce::String& disabledMidiId)
{
    auto& model = demo.model;
    // The model stores a clip's start in seconds and in beats, and both must agree. At a tempo of
    // 120 this gives 2 beats per second, so a start of 5.2 s becomes 10.4 beats.
    const auto beatsPerSecond = model.tempo / 60.0;
    const auto media = folder.getChildFile (utf8 ("aperçu-audio.wav"));

    // A missing voice track leaves disabledAudioId empty and the function goes on; the instrument
    // track alone decides the result.
    if (auto* voice = model.findAudioTrack (demo.voiceId))
    {
        {
            auto& clip = model.appendAudioClip (*voice, media, 1.6);
            clip.name = translateInterfaceText (utf8 ("Audio désactivé"));
            // This clip ends at 5.2 + 1.6 = 6.8 s, clear of the next one at 7.1 s.
            clip.startSeconds = 5.2;
            clip.startBeats = 5.2 * beatsPerSecond;
            clip.enabled = false;
            disabledAudioId = clip.id;
        }
        auto& clip = model.appendAudioClip (*voice, media, 1.25);
        clip.name = translateInterfaceText ("Audio actif");
        clip.startSeconds = 7.1;
        clip.startBeats = 7.1 * beatsPerSecond;
    }

    auto* synth = model.findInstrumentTrack (demo.synthId);
    if (synth == nullptr)
        return false;

    {
        auto& clip = model.addMidiClip (*synth, 10.4, 3.2, translateInterfaceText (utf8 ("MIDI désactivé")));
        model.addMidiNote (clip, 60, 0.0, 0.8, 86);
        model.addMidiNote (clip, 64, 1.0, 0.8, 96);
        clip.enabled = false;
        disabledMidiId = clip.id;
    }
    auto& clip = model.addMidiClip (*synth, 14.2, 2.5, translateInterfaceText ("MIDI actif"));
    model.addMidiNote (clip, 67, 0.2, 0.8, 104);
    return true;
}

bool renderPianoRoll (Demonstration& demo, const juce::File& folder)
{
    auto& model = demo.model;
    // This track is added after the mixer images, so they do not contain it, but the arrangement
    // does, and renderNavigationEnd counts it among its rows.
    auto& track = model.addInstrumentTrack (utf8 ("Piano-roll de contrôle"));
    auto& clip = model.addMidiClip (track, 0.0, 8.0, "Phrase dynamique");
    // The velocities run from 34 to 112 to show soft and loud notes. The last note ends at 6.5 +
    // 1.0 = 7.5, inside the clip's length of 8.
    model.addMidiNote (clip, 60, 0.0, 0.75, 34);
    model.addMidiNote (clip, 64, 1.0, 1.5, 72);
    model.addMidiNote (clip, 67, 2.75, 0.5, 112);
    model.addMidiNote (clip, 72, 4.0, 2.0, 96);
    model.addMidiNote (clip, 55, 6.5, 1.0, 48);

    // The callbacks do nothing or return fixed answers, so the roll is drawn without an engine or
    // a transport behind it.
    PianoRollComponent roll (
        clip, [] {}, [] (int, double, double, int) { return juce::String(); }, [] (const juce::String&) {},
        [] (const juce::String&, int) {}, [] (const juce::String&, int, double, double) {}, [] {}, [] (int) {},
        [] (bool) { return false; }, [] (bool) {}, [] (double) {}, [] { return 2.25; }, [] {}, [] (int, bool) {}, 4.0);
    roll.setVisible (true);

    // Both results are stored before they are combined, so a failure at the normal width does not
    // skip the large one.
    const bool normal = note (renderViewPreviewImage (roll, folder, "piano-roll", 820), "piano-roll");
    const bool large = note (renderViewPreviewImage (roll, folder, "piano-roll-large", 1100), "piano-roll-large");
    return normal && large;
}

// The selected disabled clips, the keys and the accessibility action that toggle them.
bool renderDisabledClips (ArrangementView& arrangement, const juce::File& folder, const juce::String& disabledAudioId,
                          const juce::String& disabledMidiId)
{
    arrangement.setSelectedClips ({ disabledAudioId, disabledMidiId }, disabledAudioId);
    // Painted before the toggles are exercised, so the image that is written is the same one whose
    // badges are counted.
    const auto image = paintArgbImage (arrangement);
    // Fixed pixel areas where the two badges are expected. They depend on the 1000 by 482 view,
    // its unscrolled start, the row order and the clip positions set in addArrangementClips; move
    // any of these and the rectangles must follow.
    const auto audioBadge = countAccentPixels (image, { 727, 106, 76, 20 });
    const auto midiBadge = countAccentPixels (image, { 728, 218, 76, 20 });

    int toggles = 0;
    // The callback counts instead of changing the model. It captures a local by reference while
    // the view outlives this function, so it is removed once the keys are checked.
    arrangement.onToggleClipsEnabled = [&toggles] { ++toggles; };
    arrangement.updateSelectionDescription();

    bool checks = false;
    if (auto handler = arrangement.createAccessibilityHandler())
    {
        const auto& actions = handler->getActions();
        // The "2" is the number of selected clips. The press action must exist and, when invoked,
        // adds the first toggle; without it the key counts below fail as well.
        checks = handler->getDescription().contains ("2") && actions.contains (juce::AccessibilityActionType::press)
                 && actions.invoke (juce::AccessibilityActionType::press);
    }
    checks = note (checks, "the accessible description and press action of the clip selection");

    const juce::KeyPress zero ('0', juce::ModifierKeys(), '0');
    const juce::KeyPress ctrlZero ('0', juce::ModifierKeys::ctrlModifier, 0);
    const juce::KeyPress shiftZero ('0', juce::ModifierKeys::shiftModifier, '0');
    const juce::KeyPress keypadZero (juce::KeyPress::numberPad0, juce::ModifierKeys(), '0');
    // The counts continue from the press action: 1 becomes 2 with 0, stays 2 with Ctrl+0, which
    // must be refused, then reaches 3 with Shift+0 and 4 with the keypad. Each key is sent before
    // the earlier result is combined, so the sequence is not cut short.
    bool keys = arrangement.keyPressed (zero) && toggles == 2;
    keys = ! arrangement.keyPressed (ctrlZero) && toggles == 2 && keys;
    keys = arrangement.keyPressed (shiftZero) && toggles == 3 && keys;
    keys = arrangement.keyPressed (keypadZero) && toggles == 4 && keys;
    keys = note (keys, "the 0 keys of the clip selection");
    arrangement.onToggleClipsEnabled = nullptr;

    const bool written = writePreviewImage (arrangement, image, folder, "arrangement-clips-desactives");
    // Both badge areas need at least 21 accent pixels. The other two results were already reported
    // by name and are only added to the return value here.
    return note (written && audioBadge >= 21 && midiBadge >= 21, "arrangement-clips-desactives") && checks && keys;
}

// Scrolled past the end in time and rows, the view clamps to its last page.
bool renderNavigationEnd (ArrangementView& arrangement, const pedagogical::ProjectModel& model, const juce::File& folder)
{
    // Values far beyond the content; updateScrollBars has to bring them back into range.
    arrangement.viewStartSeconds = 999.0;
    arrangement.firstVisibleRow = 999;
    arrangement.updateScrollBars();
    arrangement.repaint();
    const auto written = writePreviewImage (arrangement, paintArgbImage (arrangement), folder, "arrangement-navigation-fin");

    // One audio track, eleven instrument tracks and the piano-roll track make 13 rows; groups are
    // not counted.
    const auto rows = (int) (model.tracks.size() + model.instrumentTracks.size());
    // The test means something only when the rows overflow the view, so their number is compared
    // with how many fit in 482 - 52 = 430 pixels. Both scroll bars must have an area, and the
    // clamped time and row must stay above zero.
    const bool passed = ! arrangement.timeScrollBar.getBounds().isEmpty() && ! arrangement.trackScrollBar.getBounds().isEmpty()
                        && rows > juce::jmax (1, (arrangement.getHeight() - 52) / arrangement::rowHeight)
                        && arrangement.viewStartSeconds > 0.0 && arrangement.firstVisibleRow > 0 && written;

    // Scroll and selection go back to the start because renderTakes checks fixed pixel columns in
    // the same view.
    arrangement.viewStartSeconds = 0.0;
    arrangement.firstVisibleRow = 0;
    arrangement.updateScrollBars();
    arrangement.repaint();
    arrangement.clearClipSelection();
    return note (passed, "arrangement-navigation-fin");
}

// A waveform that grows louder, as a take's live thumbnail would show it.
void fillSyntheticTakeThumbnail (juce::AudioThumbnail& thumbnail)
{
    // At 8000 samples per second this makes 3 s, the span of the demonstration take from 1.0 s to
    // 4.0 s.
    constexpr int totalSamples = 24000;
    thumbnail.reset (1, 8000.0, totalSamples);
    juce::AudioBuffer<float> block (1, 1024);

    for (int start = 0; start < totalSamples; start += block.getNumSamples())
    {
        // The last block is shorter: 23 blocks of 1024 reach 23552, leaving 448 samples.
        const auto count = juce::jmin (block.getNumSamples(), totalSamples - start);
        for (int i = 0; i < count; ++i)
        {
            // Counted from the start of the take and not of the block, so the sine runs on without
            // a jump at block borders.
            const auto n = (float) (start + i);
            // The amplitude climbs from 0.18 to just under 0.90, so the samples stay within full
            // scale.
            block.setSample (0, i, std::sin (0.071f * n) * (0.72f * n / (float) totalSamples + 0.18f));
        }
        thumbnail.addBlock (start, block, 0, count);
    }
}

bool renderTakes (ArrangementView& arrangement, const Demonstration& demo, const juce::File& folder,
                  juce::AudioThumbnail& takeThumbnail)
{
    // One base take, from which the other states are derived: the voice shows a waveform and the
    // synth shows notes.
    TakeState recording;
    recording.phase = 2;
    recording.startSeconds = 1.0;
    recording.positionSeconds = 4.0;
    recording.endSeconds = 4.0;
    recording.limitSeconds = 6.0;
    {
        TakeTrack voice;
        voice.trackId = demo.voiceId;
        voice.kind = 0;
        voice.recordStartSeconds = 1.0;
        voice.capturing = true;
        // The take holds a pointer, not a copy; the caller's thumbnail must live until the images
        // are done.
        voice.audioThumbnail = &takeThumbnail;
        recording.tracks.push_back (voice);

        TakeTrack synth;
        synth.trackId = demo.synthId;
        synth.kind = 2;
        synth.recordStartSeconds = 1.0;
        synth.capturing = true;
        synth.notes = { LiveTakeNote { 36, 118, 1, 1.25, 1.55, false }, LiveTakeNote { 42, 72, 1, 2.0, 2.25, false },
                        LiveTakeNote { 38, 96, 1, 3.0, 3.0, true } };
        recording.tracks.push_back (synth);
    }
    // Copies the base take and changes the phase and the position alone, so the tracks, start and
    // end stay those of the full recording.
    const auto variant = [&recording] (int phase, double position) {
        auto take = recording;
        take.phase = phase;
        take.positionSeconds = position;
        return take;
    };
    const auto recordingStart = variant (2, 2.0);
    const auto finalising = variant (3, 5.0);
    const auto countIn = variant (1, -1.0);

    bool allPassed = true;
    // redX and notRedX are the pixel columns expected to be red and not red; the flags choose the
    // other checks of that state.
    const auto image = [&] (const char* name, const TakeState& take, bool overlay, bool finalisingColour, bool countInChecks,
                            int redX, int notRedX, bool phaseColour, bool capturedNotes) {
        const bool passed = renderArrangementPreviewImage (arrangement, folder, name, &take, overlay, finalisingColour,
                                                           countInChecks, redX, notRedX, phaseColour, capturedNotes);
        allPassed = note (passed, name) && allPassed;
    };

    image ("arrangement-enregistrement", recording, true, false, false, 500, 600, true, true);
    // The position is 2.0 s here instead of 4.0 s, so both checked columns move left, from 500 and
    // 600 to 350 and 430.
    image ("arrangement-enregistrement-debut", recordingStart, true, false, false, 350, 430, false, false);
    image ("arrangement-finalisation", finalising, true, true, false, 500, 600, true, false);
    image ("arrangement-decompte", countIn, false, false, true, -1, -1, true, false);

    // The take states are locals and the view lives on in the caller, so its pointer is cleared
    // before they go.
    arrangement.takeState = nullptr;
    return allPassed;
}

bool checkMainWindowKeys()
{
    using M = juce::ModifierKeys;
    // Each key is paired with the number getTrackCreationShortcut must return. Ctrl+A alone must
    // give 0, as only the versions with Shift or Alt create a track.
    const struct
    {
        juce::KeyPress key;
        int chord;
    } chords[] = { { juce::KeyPress ('a', M::ctrlModifier | M::shiftModifier, 0), 1 },
                   { juce::KeyPress ('a', M::ctrlModifier | M::altModifier, 0), 2 },
                   { juce::KeyPress ('i', M::ctrlModifier | M::shiftModifier, 0), 3 },
                   { juce::KeyPress ('m', M::ctrlModifier | M::shiftModifier, 0), 4 },
                   { juce::KeyPress ('u', M::ctrlModifier | M::shiftModifier, 0), 5 },
                   { juce::KeyPress ('g', M::ctrlModifier | M::shiftModifier, 0), 6 },
                   { juce::KeyPress ('a', M::ctrlModifier, 0), 0 } };

    bool passed = true;
    for (const auto& c : chords)
        passed = getTrackCreationShortcut (c.key) == c.chord && passed;

    // With Ctrl held, a letter can arrive as its control character: 3 for C, the third letter, and
    // 22 for V, the twenty-second. Both must still be recognised.
    passed = isMainWindowShortcut (juce::KeyPress ('c', M::ctrlModifier, (juce::juce_wchar) 3)) && passed;
    passed = isMainWindowShortcut (juce::KeyPress ('v', M::ctrlModifier, (juce::juce_wchar) 22)) && passed;
    return note (passed, "the main window's shortcuts");
}
} // namespace

//==============================================================================
double renderScaleFromText (const juce::String& text)
{
    // Returns 0 for empty text, text left over after the number, or a value that is not finite.
    // "2" gives 2, "2x" and "2,5" give 0, and "9" is held to 4 to bound the image size. A negative
    // number comes back as it is, and writeScaledSnapshot ignores it.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return 0.0;

    auto p = trimmed.getCharPointer();
    // Reading moves p past the number, so whatever p still points at is unwanted text.
    const auto value = juce::CharacterFunctions::readDoubleValue (p);
    if (! p.isEmpty() || ! std::isfinite (value))
        return 0.0;

    return juce::jmin (value, 4.0);
}

void writeScaledSnapshot (juce::Component& component, const juce::File& pngFile)
{
    const auto scale = renderScaleFromText (juce::SystemStats::getEnvironmentVariable (renderScaleVariable, {}));
    // A scale of 1 or less, which includes an unset variable, writes no copy.
    if (! (scale > 1.0))
        return;

    // nearbyint rounds halves to the even number by default: 1000 by 482 at 1.25 becomes 1250 by
    // 602, from 602.5.
    const auto width = (int) std::nearbyint (component.getWidth() * scale);
    const auto height = (int) std::nearbyint (component.getHeight() * scale);
    if (width <= 0 || height <= 0)
        return;

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        // The component is painted again under a scaling transform, so text and lines are drawn at
        // the larger size instead of being stretched from pixels.
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        component.paintEntireComponent (g, true);
    }

    const auto copy = pngFile.getSiblingFile (pngFile.getFileNameWithoutExtension() + "@2x.png");
    // juce::FileOutputStream writes at the end of an existing file, so an older copy has to go
    // first.
    copy.deleteFile();
    juce::FileOutputStream out (copy, 32768);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

bool MainComponent::renderMixerRackPreviewsForTesting (const juce::File& folder)
{
    if (! note (folder.createDirectory().wasOk(), "creating the folder " + folder.getFullPathName()))
        return false;

    Demonstration demo;
    buildDemonstrationProject (demo);

    // The mixer is rendered first, before the clips and the piano-roll track join the shared
    // model.
    bool allPassed = renderMixerStates (demo, folder);

    juce::String disabledAudioId, disabledMidiId;
    // Stops the run, since the arrangement steps need the clips and ids this call provides.
    if (! note (addArrangementClips (demo, folder, disabledAudioId, disabledMidiId), "finding the instrument track"))
        return false;

    allPassed = renderPianoRoll (demo, folder) && allPassed;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioThumbnailCache cache (4);
    // Declared before the view, as are the formats and the cache, so all three are destroyed after
    // it.
    juce::AudioThumbnail takeThumbnail (64, formats, cache);

    ArrangementView arrangement (demo.model, formats, cache);
    arrangement.setVisible (true);
    // The pixel areas and columns checked in the arrangement steps were chosen for this size.
    arrangement.setSize (1000, 482);
    allPassed = renderDisabledClips (arrangement, folder, disabledAudioId, disabledMidiId) && allPassed;
    allPassed = renderNavigationEnd (arrangement, demo.model, folder) && allPassed;

    fillSyntheticTakeThumbnail (takeThumbnail);
    allPassed = renderTakes (arrangement, demo, folder, takeThumbnail) && allPassed;

    // The key check stands on the left so that it runs even when an image has failed.
    return checkMainWindowKeys() && allPassed;
}

} // namespace zendrel
