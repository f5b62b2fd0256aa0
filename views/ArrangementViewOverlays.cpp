/*
 * Draws what lies over the arrangement for a while, namely the file drop preview, the live
 * recording regions and the recording banner, and keeps the texts read by assistive technology up
 * to date. The free functions build the wording from plain values, and the paint methods read the
 * stored drop hint or takeState. A null takeState or phase 0 means that no take is shown; phase 1
 * is the count-in and phase 3 the finalising of the clips. repaintTakeProgress marks the areas the
 * two recording painters cover, so a change to their measurements must be repeated there.
 */
#include "views/ArrangementView.h"

#include "language/InterfaceTranslation.h"
#include "views/DrawingPrimitives.h"

#include <cmath>

namespace zendrel
{
namespace
{
const juce::Colour recordingRed { 0xffe15b64 };
const juce::Colour finalisingOrange { 0xffffa552 };
const juce::Colour dropTeal { 0xff63b3a4 };
const juce::Colour dropWarning { 0xffffb35c };

// The kind has to match as well as the id, 2 being the MIDI kind, so an audio track and an
// instrument track with equal ids are not confused. The pointer leads into the take's own list and
// lives no longer than that.
const TakeTrack* findTakeTrack (const TakeState& take, const juce::String& trackId, bool midi)
{
    for (const auto& track : take.tracks)
        if (track.trackId == trackId && (track.kind == 2) == midi)
            return &track;

    return nullptr;
}
} // namespace

juce::String makeSelectionDescription (int selectedClips, int disabledClips)
{
    auto text = translateInterfaceText (juce::String::fromUTF8 (
        "Sélectionnez un ou plusieurs clips ; le menu Clip, le clic droit ou la touche 0 permet de les désactiver ou de les réactiver."));

    // A count of zero or less gives the help sentence and the notice that nothing is selected,
    // without any number.
    if (selectedClips <= 0)
        return text + translateInterfaceText (juce::String::fromUTF8 (" Aucun clip sélectionné."));

    // The two counts choose singular or plural independently: 3 selected with 1 disabled joins a
    // plural and a singular form.
    text << " " << selectedClips
         << (selectedClips == 1 ? translateInterfaceText (juce::String::fromUTF8 (" clip sélectionné, dont "))
                                : translateInterfaceText (juce::String::fromUTF8 (" clips sélectionnés, dont ")))
         << disabledClips
         << (disabledClips == 1 ? translateInterfaceText (juce::String::fromUTF8 (" inactif."))
                                : translateInterfaceText (juce::String::fromUTF8 (" inactifs.")));
    return text;
}

juce::String makeRecordingStatusText (bool finalising, bool midi, int visibleWidth, double elapsedSeconds, int noteCount)
{
    // Below 70 pixels there is room only for the short form. Finalising keeps its full wording at
    // any width, since REC would be wrong by then.
    if (! finalising && visibleWidth < 70)
        return "REC";

    juce::String status = finalising ? translateInterfaceText (juce::String::fromUTF8 ("FINALISATION DE LA PRISE…"))
                          : midi     ? translateInterfaceText ("ENREGISTREMENT MIDI")
                                     : translateInterfaceText ("ENREGISTREMENT AUDIO");

    // From 140 pixels on the time is added, and for MIDI also the number of notes once there is
    // one. Between 70 and 139 only the status itself appears.
    if (visibleWidth >= 140)
    {
        status << juce::String::fromUTF8 (" · ") << formatLocalisedNumber (elapsedSeconds, 1) << " s";

        if (midi && noteCount > 0)
            status << juce::String::fromUTF8 (" · ") << noteCount
                   << (noteCount == 1 ? translateInterfaceText (" NOTE") : translateInterfaceText (" NOTES"));
    }

    return status;
}

juce::String makeRecordingBannerText (int phase, double secondsBeforeStart, double secondsPerBeat, int trackCount)
{
    if (phase == 1)
    {
        // Whole beats left before the take starts, never below one.
        const auto beats = std::ceil (secondsBeforeStart / secondsPerBeat);
        // With 1.2 s left and 0.5 s per beat, 2.4 is rounded up to 3. A beat length of zero gives
        // a value that is not finite, and it is replaced before the cast because converting it to
        // int is undefined.
        return translateInterfaceText (juce::String::fromUTF8 ("DÉCOMPTE")) + juce::String::fromUTF8 (" · ")
               + juce::String ((int) juce::jmax (1.0, std::isfinite (beats) ? beats : 1.0));
    }

    if (phase == 3)
        return translateInterfaceText (juce::String::fromUTF8 ("FINALISATION DES CLIPS…"));

    // Any phase other than 1 and 3 is worded as recording. The caller is expected to have ruled
    // out phase 0.
    return juce::String::fromUTF8 ("● REC · ") + juce::String (trackCount)
           + (trackCount == 1 ? translateInterfaceText (" PISTE") : translateInterfaceText (" PISTES"));
}

//==============================================================================
// File drop

void ArrangementView::setFileDropHint (const String& trackId, bool accepted, String message, bool createsNewTrack,
                                       String formatLabel)
{
    // Only stores the hint and asks for a repaint. Nothing of it is visible until fileDragActive
    // is set, which paintFileDropOverlay checks first.
    fileDropTrackId = trackId;
    fileDropAccepted = accepted;
    fileDropMessage = std::move (message);
    fileDropCreatesTrack = createsNewTrack;
    fileDropFormatLabel = std::move (formatLabel);
    repaint();
}

void ArrangementView::paintFileDropOverlay (juce::Graphics& g)
{
    if (! fileDragActive)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    // Leaves 14 pixels at the left, right and bottom and 48 at the top: a view of 800 by 600 gets
    // a panel of 772 by 538. The lower limit of 0 keeps the size from going negative in a tiny
    // view.
    const juce::Rectangle<int> panel (14, 48, juce::jmax (w - 28, 0), juce::jmax (h - 62, 0));

    g.setColour (juce::Colour (0xcc171a1f));
    g.fillRoundedRectangle (panel.toFloat(), 8.0f);

    if (fileDropTrackId.isNotEmpty())
    {
        // Starts at the first visible row, so a target that is scrolled out above is not tinted.
        for (int i = firstVisibleRow; i < (int) model.tracks.size(); ++i)
        {
            if (model.tracks[(size_t) i].id != fileDropTrackId)
                continue;

            g.setColour ((fileDropAccepted ? dropTeal : dropWarning).withAlpha (0.42f));
            g.fillRect (arrangement::headerWidth, rowTop (i), w - arrangement::headerWidth, arrangement::rowHeight);
        }
    }

    if (fileDropCreatesTrack)
    {
        // Without a known target, the new track is previewed just after the last audio track.
        auto previewRow = (int) model.tracks.size();

        for (int i = (int) model.tracks.size(); --i >= 0;)
            if (fileDropTrackId.isNotEmpty() && model.tracks[(size_t) i].id == fileDropTrackId)
            {
                // The new track goes directly below the target: with the target at index 1, the
                // preview is at row 2. The loop covers rows outside the view too, because the
                // target may be scrolled away while the place below it is visible.
                previewRow = i + 1;
                break;
            }

        const auto top = rowTop (previewRow);

        if (top < h)
        {
            // Cuts the preview off at the bottom of the view, so its border and text fit the part
            // that can be seen.
            const auto hh = juce::jmin (h - top, arrangement::rowHeight);
            g.setColour (juce::Colour (0x554f5968));
            g.fillRect (arrangement::headerWidth, top, w - arrangement::headerWidth, hh);
            g.setColour (dropWarning);
            g.drawRect (197, top + 1, w - 198, hh - 2, 2);

            // Shares the width between the icon and the label. In a view 500 wide, f is 280 and a
            // is 24, so the icon is 18 wide and the label runs from x 232 to 488. In a narrow view
            // the sizes fall to 0 and not below.
            const auto f = juce::jmax (w - 220, 0);
            const auto a = juce::jmin (f, 24);
            const auto i = juce::jmax (hh - 24, 0);
            // The label is compared before it is translated, so setFileDropHint must be given the
            // untranslated word. Any label other than MONO shows the stereo icon.
            drawIcon (g, fileDropFormatLabel == "MONO" ? IconType::monoTrack : IconType::stereoTrack,
                      juce::Rectangle<int> (211, top + 15, juce::jmax (a - 6, 0), juce::jmax (i - 6, 0)).toFloat(), dropWarning, 1.0f);
            g.setColour (dropWarning);
            g.setFont (juce::Font (12.0f, juce::Font::bold));
            g.drawText (translateInterfaceText ("NOUVELLE PISTE ") + translateInterfaceText (fileDropFormatLabel),
                        juce::Rectangle<int> (208 + a, top + 12, f - a, i), juce::Justification::centredLeft, true);
        }
    }

    // The frame and the message come after the row tints, so these cannot cover them.
    const auto accent = dropTeal.brighter (0.25f);
    g.setColour (accent);
    g.drawRoundedRectangle (panel.toFloat().reduced (1.0f), 8.0f, 2.0f);

    // An empty message falls back to the general invitation to drop files.
    const auto message = fileDropMessage.isNotEmpty()
                             ? translateInterfaceText (fileDropMessage)
                             : translateInterfaceText (juce::String::fromUTF8 ("Déposez les fichiers audio pour créer les pistes appropriées"));
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (message, panel.reduced (30), juce::Justification::centred, true);
}

//==============================================================================
// Recording

void ArrangementView::paintTrackRecordingState (juce::Graphics& g, int row, const String& trackId, bool midi)
{
    if (takeState == nullptr || takeState->phase == 0)
        return;

    const auto& take = *takeState;
    const auto* takeTrack = findTakeTrack (take, trackId, midi);

    // A track that takes no part in the current take has nothing to draw.
    if (takeTrack == nullptr)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto rowY = rowTop (row);
    const auto t = takeTrack->recordStartSeconds;
    // The track also waits when its own start lies ahead of the play position, even after the
    // count-in. The millionth of a second absorbs rounding: a start at 10.0000005 s counts as
    // reached at 10 s.
    const bool waiting = take.phase == 1 || t - 1.0e-6 > take.positionSeconds;
    const bool finalising = take.phase == 3;
    // While finalising, the region ends at the take's fixed end and no longer follows the play
    // position.
    const auto e0 = finalising ? take.endSeconds : take.positionSeconds;
    const auto xt = xOf (t);
    const auto top = rowY + arrangement::clipTopInset;

    // The lane is the part of the row to the right of the header. It rejects rows outside the view
    // early and then serves as the clip region.
    const juce::Rectangle<int> lane (arrangement::headerWidth, rowY + 2, juce::jmax (w - arrangement::headerWidth, 0), 108);
    if (lane.getBottom() <= arrangement::rulerHeight || lane.getY() >= h)
        return;

    juce::Graphics::ScopedSaveState laneState (g);
    // Keeps a region that began left of the visible time from being painted over the track header.
    // The saved state restores the clipping on each way out of the method.
    g.reduceClipRegion (lane);

    // There is no recorded material yet, so a marker at the start and a small label stand in for
    // the region: red while counting in, orange while the input is still connecting.
    if (waiting || ! takeTrack->capturing)
    {
        const auto marker = waiting ? recordingRed : finalisingOrange;
        g.setColour (marker.withAlpha (0.2f));
        g.fillRect (xt - 5, rowY + 2, 10, 108);
        g.setColour (marker);
        g.fillRect (xt - 1, rowY + 2, 3, 108);
        g.setColour (juce::Colour (0xee2b2529));
        g.fillRoundedRectangle (juce::Rectangle<int> (xt + 7, top, 152, 22).toFloat(), 5.0f);
        g.setColour (marker);
        g.setFont (juce::Font (10.5f, juce::Font::bold));
        g.drawFittedText (waiting ? translateInterfaceText (juce::String::fromUTF8 ("DÉCOMPTE"))
                                  : translateInterfaceText (juce::String::fromUTF8 ("CONNEXION À L’ENTRÉE…")),
                          juce::Rectangle<int> (xt + 14, top + 1, 138, 20), juce::Justification::centredLeft, 1);
        return;
    }

    const auto accent = finalising ? finalisingOrange : recordingRed;
    // The end is capped by the take's limit and never lies before the start. With a start at 5 s,
    // a limit at 12 s and the position at 14 s, it is 12 s.
    const auto e = juce::jmax (juce::jmin (take.limitSeconds, e0), t);
    const auto rx = xt + 1;
    // At least 4 pixels wide, so a take that has only just begun can be seen.
    const auto regionWidth = juce::jmax (xOf (e) - xt - 1, 4);
    // From here, vl and vr bound the visible part of the region. The status and the hatching are
    // placed from vl, so they stay in view when the start has scrolled off to the left.
    const auto vl = juce::jmax (rx, arrangement::headerWidth);
    const auto vr = juce::jmin (juce::jmax (w, arrangement::headerWidth), rx + regionWidth);
    const auto vw = vr - vl;

    if (vw <= 0)
        return;

    g.setColour (juce::Colour (finalising ? 0xff4a3b32 : 0xff492b31).withAlpha (0.96f));
    g.fillRoundedRectangle (juce::Rectangle<int> (rx, top, regionWidth, 80).toFloat(), 5.0f);

    {
        // The hatching has its own saved state, because its tighter clip region must not cut the
        // text, the notes and the outline drawn afterwards.
        juce::Graphics::ScopedSaveState hatchState (g);
        g.reduceClipRegion (rx + 1, top + 1, regionWidth - 2, 78);
        g.setColour (accent.withAlpha (finalising ? 0.18f : 0.13f));

        // Each line rises 80 pixels over 80 pixels to the right, at steps of 12. Starting 80
        // pixels left of the visible edge fills the corner there, and bounding the loop by vr
        // keeps the work small however long the take is.
        for (int k = 0; vl - 80 + 12 * k < vr; ++k)
            g.drawLine ((float) (vl - 80 + 12 * k), (float) (top + 80), (float) (vl + 12 * k), (float) top, 1.0f);
    }

    // Leaves 7 pixels free on each side of the visible part.
    const auto p = juce::jmax (vw - 14, 0);

    // Under 18 pixels neither the dot nor the text would fit, so both are left out.
    if (vw >= 18)
    {
        g.setColour (accent);
        g.fillEllipse ((float) (vl + 7), (float) (top + 11), 6.0f, 6.0f);

        // The time shown is measured to the capped end, so it stops counting when the limit is
        // reached.
        const auto status = makeRecordingStatusText (finalising, midi, vw, juce::jmax (e - t, 0.0), (int) takeTrack->notes.size());
        const auto indent = juce::jmin (p, 10);
        g.setColour (juce::Colour (0xffe9edf2));
        g.setFont (juce::Font (10.5f, juce::Font::bold));
        g.drawFittedText (status, juce::Rectangle<int> (vl + 7 + indent, top + 5, p - indent, 18),
                          juce::Justification::centredLeft, 1);
    }

    const juce::Rectangle<int> content (vl + 7, top + 24, p, 50);

    if (midi)
    {
        // The time at the right edge of the view, used to pass over notes that are entirely
        // outside it.
        const auto viewEnd = viewStartSeconds + (double) juce::jmax (w - arrangement::headerWidth, 0) / pixelsPerSecond;

        for (const auto& note : takeTrack->notes)
        {
            // A note that is still held has no end yet, so it is drawn up to the end of the region
            // and grows with it.
            const auto end = note.sounding ? e : note.endSeconds;

            if (end < viewStartSeconds || note.startSeconds > viewEnd)
                continue;

            // Notes are trimmed to the take. One that lies wholly outside has its start at or
            // after its end and is skipped.
            const auto s = juce::jmax (note.startSeconds, t);
            const auto n = juce::jmin (end, e);

            if (s >= n)
                continue;

            const auto xs = xOf (s);
            const auto velocity = juce::jlimit (1, 127, note.velocity);
            // Louder notes are more opaque: velocity 1 gives 0.42, 64 gives 0.69 and 127 gives
            // 0.96.
            g.setColour (juce::Colour (0xfff0c4df).withAlpha ((float) ((velocity - 1) * 0.54 / 126.0 + 0.42)));
            // Higher notes sit higher, over a range of 47 pixels: note 0 lies at rowY + 88, note
            // 60 at rowY + 66 and note 127 at rowY + 41. A width of at least 3 keeps very short
            // notes visible.
            g.fillRoundedRectangle (juce::Rectangle<int> (xs, rowY + 88 - (47 * juce::jlimit (0, 127, note.noteNumber)) / 127,
                                                          juce::jmax (xOf (n) - xs, 3), 5).toFloat(), 2.0f);
        }

        if (takeTrack->notes.empty() && vw >= 130)
        {
            g.setColour (juce::Colour (0xff9ca6b3).brighter (0.25f));
            g.setFont (juce::Font (10.0f, juce::Font::italic));
            g.drawFittedText (translateInterfaceText ("EN ATTENTE DE NOTES MIDI"), content, juce::Justification::centred, 1);
        }
    }
    else if (takeTrack->audioThumbnail != nullptr && p > 0)
    {
        const auto sx = juce::jmax (content.getX(), arrangement::headerWidth);
        const auto ex = juce::jmin (juce::jmax (w, arrangement::headerWidth), content.getX() + p);

        if (ex > sx)
        {
            // The pixel edges are turned back into times and held within the take, so the waveform
            // is asked only for what has been recorded and is on screen.
            const auto ts = juce::jmax (timeAtX (sx), t);
            const auto te = juce::jmin (timeAtX (ex), e);

            if (te > ts)
            {
                g.setColour (juce::Colour (0xfff3c1c5).withAlpha (0.86f));
                // The thumbnail counts time from the start of the recording, hence the
                // subtraction. For a take started at 4 s, the view from 6 s to 10 s shows its
                // seconds 2 to 6.
                takeTrack->audioThumbnail->drawChannels (g, { sx, top + 24, ex - sx, 50 }, ts - t, te - t, 1.0f);
            }
        }
    }

    g.setColour (accent);
    // The outline and the bar at the moving end come last, so notes and waveform cannot hide them.
    g.drawRoundedRectangle ((float) rx + 0.5f, (float) top + 0.5f, (float) juce::jmax (regionWidth - 1, 0), 79.0f, 5.0f, 2.0f);
    g.fillRect (rx + regionWidth - 3, top, 3, 80);
}

void ArrangementView::paintRecordingBanner (juce::Graphics& g)
{
    if (takeState == nullptr || takeState->phase == 0)
        return;

    const auto& take = *takeState;
    const bool finalising = take.phase == 3;
    const auto accent = finalising ? finalisingOrange : recordingRed;
    const auto text = makeRecordingBannerText (take.phase, take.startSeconds - take.positionSeconds, secondsPerBeat (model),
                                               (int) take.tracks.size());

    const auto w = getWidth();
    // A view 1000 wide puts the banner at 730 with a width of 258. At 400 wide, it stays at 204,
    // clear of the left side, and narrows to 188. repaintTakeProgress repeats both formulas, so
    // they must change together.
    const auto bx = juce::jmax (w - 270, 204);
    const auto bw = juce::jmin (juce::jmax (w - 212, 80), 258);

    g.setColour (juce::Colour (0xee241f24));
    g.fillRoundedRectangle (juce::Rectangle<int> (bx, 5, bw, 24).toFloat(), 7.0f);
    g.setColour (accent);
    g.drawRoundedRectangle ((float) bx + 0.5f, 5.5f, (float) bw - 1.0f, 23.0f, 7.0f, 1.5f);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawFittedText (text, juce::Rectangle<int> (bx + 9, 6, juce::jmax (bw - 18, 0), 22), juce::Justification::centred, 1);

    // The dashed line shows where the take will stop. It is drawn only if a limit is set and its
    // position falls inside the visible timeline.
    if (take.limitSeconds < arrangement::unlimited)
    {
        const auto x = xOf (take.limitSeconds);

        if (x >= arrangement::headerWidth && x < w)
        {
            const float dashes[] = { 5.0f, 4.0f };
            g.setColour (finalisingOrange.withAlpha (0.85f));
            g.drawDashedLine ({ (float) x + 0.5f, 0.0f, (float) x + 0.5f, (float) getHeight() }, dashes, 2, 1.0f);
        }
    }
}

void ArrangementView::repaintTakeProgress()
{
    if (takeState == nullptr || takeState->phase == 0)
        return;

    const auto& take = *takeState;
    const auto w = getWidth();
    const auto audioRows = (int) model.tracks.size();
    // The same end as in paintTrackRecordingState, so the marked area reaches as far as the region
    // drawn there.
    const auto e = juce::jmin (take.limitSeconds, take.phase == 3 ? take.endSeconds : take.positionSeconds);

    // The kind decides which list is searched, as in findTakeTrack, and instrument rows are offset
    // by the number of audio tracks. A track missing from the model gives -1.
    const auto rowOf = [this, audioRows] (const TakeTrack& takeTrack) {
        if (takeTrack.kind == 2)
        {
            for (size_t i = 0; i < model.instrumentTracks.size(); ++i)
                if (model.instrumentTracks[i].id == takeTrack.trackId)
                    return audioRows + (int) i;
        }
        else
        {
            for (size_t i = 0; i < model.tracks.size(); ++i)
                if (model.tracks[i].id == takeTrack.trackId)
                    return (int) i;
        }
        return -1;
    };

    for (const auto& takeTrack : take.tracks)
    {
        const auto row = rowOf (takeTrack);
        // Passes over rows scrolled out above the view, and with them the -1 of a missing track as
        // long as firstVisibleRow is not negative.
        if (row < firstVisibleRow)
            continue;

        // From the waiting marker's glow to the right of its label box, or of the live region
        // and the notes drawn at its end (at least 3 px wide).
        const auto xt = xOf (takeTrack.recordStartSeconds);
        const auto left = juce::jmax (arrangement::headerWidth, xt - 5);
        // The label box of a waiting track ends at xt + 159, so 160 covers it. A longer region
        // extends the area, and the width of the view limits it.
        const auto right = juce::jmin (w, juce::jmax (xt + 160, xOf (juce::jmax (e, takeTrack.recordStartSeconds)) + 4));
        if (right > left)
            repaint (left, rowTop (row) + 2, right - left, 108);
    }

    const auto bx = juce::jmax (w - 270, 204);
    const auto bw = juce::jmin (juce::jmax (w - 212, 80), 258);
    // One pixel taller than the banner's 24, which leaves room for the edge of its outline.
    repaint (bx, 5, bw, 25);
}

//==============================================================================
// Accessibility

void ArrangementView::updateAccessibilityTexts()
{
    // The texts are translated here and stored in the components, so a change of language shows
    // only after this method is called again.
    setTitle (translateInterfaceText ("Arrangement multipiste"));
    timeScrollBar.setTitle (translateInterfaceText (juce::String::fromUTF8 ("Navigation temporelle de l’arrangement")));
    timeScrollBar.setDescription (translateInterfaceText ("Faites glisser pour parcourir le temps sans modifier le zoom."));
    trackScrollBar.setTitle (translateInterfaceText (juce::String::fromUTF8 ("Navigation des pistes de l’arrangement")));
    // The full description names the rows shown and ends with the help sentence.
    trackScrollBar.setDescription (makeTrackScrollDescription (firstVisibleRow, visibleRowCount(), rowCount()));
    timeBackButton.setTitle (translateInterfaceText (juce::String::fromUTF8 ("Temps précédent")));
    timeBackButton.setHelpText (translateInterfaceText (juce::String::fromUTF8 ("Reculer dans l’arrangement")));
    timeForwardButton.setTitle (translateInterfaceText ("Temps suivant"));
    timeForwardButton.setHelpText (translateInterfaceText (juce::String::fromUTF8 ("Avancer dans l’arrangement")));
    tracksUpButton.setTitle (translateInterfaceText (juce::String::fromUTF8 ("Piste précédente")));
    tracksUpButton.setHelpText (translateInterfaceText (juce::String::fromUTF8 ("Afficher les pistes précédentes")));
    tracksDownButton.setTitle (translateInterfaceText ("Piste suivante"));
    tracksDownButton.setHelpText (translateInterfaceText ("Afficher les pistes suivantes"));
    // The view's own description depends on the selection, so it is built by the method that also
    // serves selection changes.
    updateSelectionDescription();
}

// Counts by walking through the model instead of taking the size of selectedClipIds, so ids whose
// clip is gone are left out and the disabled ones can be told apart.
void ArrangementView::updateSelectionDescription()
{
    int selected = 0, disabled = 0;

    // A generic lambda, because the audio and instrument tracks hold different types of clip that
    // share the id and enabled members.
    const auto count = [&] (const auto& clip) {
        if (selectedClipIds.contains (clip.id))
        {
            ++selected;
            if (! clip.enabled)
                ++disabled;
        }
    };

    for (const auto& track : model.tracks)
        for (const auto& clip : track.clips)
            count (clip);

    for (const auto& track : model.instrumentTracks)
        for (const auto& clip : track.clips)
            count (clip);

    setDescription (makeSelectionDescription (selected, disabled));

    // There may be no handler, for instance when the view is not on screen. The event follows
    // setDescription, so a listener that reacts at once reads the new text.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::structureChanged);
}

std::unique_ptr<juce::AccessibilityHandler> ArrangementView::createAccessibilityHandler()
{
    // Pressing the view toggles the selected clips, as the 0 key does.
    juce::AccessibilityActions actions;
    // The handler may keep this action for longer than the view exists. The safe pointer turns
    // null when the view is deleted, and the callback itself may be unset, so both are checked
    // before the call.
    actions.addAction (juce::AccessibilityActionType::press, [safeThis = juce::Component::SafePointer<ArrangementView> (this)] {
        if (safeThis != nullptr && safeThis->onToggleClipsEnabled)
            safeThis->onToggleClipsEnabled();
    });

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group, std::move (actions));
}

} // namespace zendrel
