/*
 * Follows the mouse across the arrangement, choosing the tooltip and cursor and repainting only
 * what the hover changes. mouseMove deals with the two scroll strips, then has analyseHover
 * collect the hits that headerTooltip, timelineTooltip and cursorFor share. The hover fields
 * remember the last targets, and hoverFootprint turns them into areas, so it has to run once
 * before they are updated and once after. The remaining handles are tested again for the tooltip
 * and for the cursor, in an order that puts small targets before the clips they lie on.
 */
#include "views/ArrangementView.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{
namespace
{
bool isExternal (const pedagogical::InstrumentTrack& track)
{
    return track.instrument == pedagogical::externalInstrumentType;
}

// Built on first use and then shared, so the reference stays valid. The dot is not ASCII, which is
// why the text must go through fromUTF8.
const juce::String& separator()
{
    static const auto text = juce::String::fromUTF8 (" · ");
    return text;
}
} // namespace

// Without an assigned input the availability is not mentioned, since there is no input it could
// refer to.
juce::String audioTrackInputText (const pedagogical::AudioTrack& track, bool inputAvailable)
{
    if (track.inputName.isEmpty())
        return translateInterfaceText (juce::String::fromUTF8 ("Entrée non assignée"));

    auto text = translateInterfaceText (juce::String::fromUTF8 ("Entrée : ")) + track.inputName;
    if (! inputAvailable)
        text << translateInterfaceText (juce::String::fromUTF8 (" · INDISPONIBLE"));
    return text;
}

// An empty name means that the track listens to all MIDI inputs, not that it has none. The
// unavailable case therefore has its own wording, which says that no device is present.
juce::String instrumentTrackInputText (const pedagogical::InstrumentTrack& track, bool inputAvailable)
{
    if (track.midiInputName.isEmpty())
    {
        auto text = translateInterfaceText (juce::String::fromUTF8 ("Entrée MIDI : Toutes les entrées"));
        if (! inputAvailable)
            text << translateInterfaceText (juce::String::fromUTF8 (" · AUCUN PÉRIPHÉRIQUE DISPONIBLE"));
        return text;
    }

    auto text = translateInterfaceText (juce::String::fromUTF8 ("Entrée MIDI : ")) + track.midiInputName;
    if (! inputAvailable)
        text << translateInterfaceText (juce::String::fromUTF8 (" · INDISPONIBLE"));
    return text;
}

// The channel is shown whether or not an output is assigned. The availability flag is read only
// when there is a named output.
juce::String instrumentTrackOutputText (const pedagogical::InstrumentTrack& track)
{
    if (track.midiOutputName.isEmpty())
        return translateInterfaceText (juce::String::fromUTF8 ("Sortie MIDI non assignée · canal ")) + juce::String (track.midiChannel);

    auto text = translateInterfaceText ("Sortie MIDI : ") + track.midiOutputName
                + translateInterfaceText (juce::String::fromUTF8 (" · canal ")) + juce::String (track.midiChannel);
    if (! track.midiOutputAvailable)
        text << translateInterfaceText (juce::String::fromUTF8 (" · INDISPONIBLE"));
    return text;
}

// The text starts with its own separator, so callers append it directly to what they have.
juce::String clipStateText (bool enabled)
{
    return enabled ? translateInterfaceText (juce::String::fromUTF8 (" · ACTIF"))
                   : translateInterfaceText (juce::String::fromUTF8 (" · INACTIF — silencieux"));
}

//==============================================================================

ArrangementView::HoverInfo ArrangementView::analyseHover (juce::Point<int> p) const
{
    HoverInfo info;
    // A row of -1 means that the pointer is not over a track header. The tooltip and the cursor
    // both use this to choose between header and timeline behaviour.
    info.row = findTrackRowAt (p);

    if (info.row >= 0)
    {
        // One layout serves both tests, so the part and the menu flag come from the same
        // rectangles.
        const auto layout = getTrackHeaderLayout (info.row);
        info.part = hitTestHeaderLayout (layout, p);
        info.overMenu = rectangleContains (layout.menuButton, p);
    }

    info.marker = findMarkerAt (p);
    info.midiHit = findMidiClipAt (p);
    info.midiZone = getClipEdgeZone (info.midiHit, p);
    // A marker flag takes priority over the ruler it sits on. The x position is not checked, so
    // the corner above the headers counts as ruler too.
    info.overRuler = p.y <= arrangement::rulerHeight - 1 && info.marker == nullptr;
    return info;
}

juce::String ArrangementView::headerTooltip (juce::Point<int> p, const HoverInfo& hover) const
{
    const auto trackId = getTrackIdForRow (hover.row);
    const auto* audioTrack = model.findAudioTrack (trackId);
    // The instrument tracks are searched only if no audio track has the id, so at most one of the
    // two pointers is set.
    const auto* instrumentTrack = audioTrack == nullptr ? model.findInstrumentTrack (trackId) : nullptr;

    String inputText, outputText;

    if (audioTrack != nullptr)
        inputText = audioTrackInputText (*audioTrack, audioInputAvailable (*audioTrack));
    else if (instrumentTrack != nullptr)
    {
        inputText = instrumentTrackInputText (*instrumentTrack, midiInputAvailable (*instrumentTrack));
        // Only an external instrument sends to a MIDI output, so for other tracks the output text
        // stays empty.
        if (isExternal (*instrumentTrack))
            outputText = instrumentTrackOutputText (*instrumentTrack);
    }

    // While editing is disabled, the controls that are locked explain why. Mute, solo, level and
    // pan leave this switch and get their usual text below.
    if (! editingEnabled)
    {
        // Puts the current output in front of the notice when there is one, so an external track
        // still shows where it is routed.
        const auto routingLocked = [&] {
            const auto locked = translateInterfaceText ("Routage et options indisponibles pendant la prise");
            return outputText.isNotEmpty() ? outputText + separator() + locked : locked;
        };

        if (hover.overMenu)
            return routingLocked();

        switch (hover.part)
        {
            case HeaderPart::name:
                return translateInterfaceText (juce::String::fromUTF8 ("Clic : sélectionner · Renommage indisponible pendant la prise"));
            case HeaderPart::recordArm:
                return translateInterfaceText (juce::String::fromUTF8 ("Armement verrouillé pendant la prise · ")) + inputText;
            case HeaderPart::inputMonitor:
                return translateInterfaceText (juce::String::fromUTF8 ("Monitoring verrouillé pendant la prise · ")) + inputText;
            case HeaderPart::instrumentChooser:
            case HeaderPart::midiOutput:
                return routingLocked();
            // The parts without a special text are listed instead of covered by a default, so a
            // compiler that checks enum switches can point out a new part that nobody has handled
            // here.
            case HeaderPart::none:
            case HeaderPart::menuButton:
            case HeaderPart::mute:
            case HeaderPart::solo:
            case HeaderPart::level:
            case HeaderPart::pan:
                break;
        }
    }

    if (hover.overMenu)
        return translateInterfaceText ("Options de la piste");

    switch (hover.part)
    {
        case HeaderPart::name:
            return translateInterfaceText (juce::String::fromUTF8 ("Clic : sélectionner · Double-clic : renommer · Clic droit : options"));
        case HeaderPart::mute:
            return translateInterfaceText (juce::String::fromUTF8 ("Muet — coupe cette piste"));
        case HeaderPart::solo:
            return translateInterfaceText (juce::String::fromUTF8 ("Solo — écoute cette piste seule"));
        case HeaderPart::recordArm:
            return translateInterfaceText (juce::String::fromUTF8 ("Armer l’enregistrement · ")) + inputText;
        case HeaderPart::inputMonitor:
            return translateInterfaceText (juce::String::fromUTF8 ("Écouter l’entrée de cette piste · ")) + inputText;
        case HeaderPart::instrumentChooser:
            // The last 17 pixels of the chooser open the instrument and the rest picks one. The
            // chooser runs from 122 to 186, so from x 169 on the text changes.
            if (p.x < getTrackHeaderLayout (hover.row).instrumentChooser.getRight() - 17)
                return translateInterfaceText (juce::String::fromUTF8 ("Choisir l’instrument interne : synthétiseur, sampler ou groovebox"));
            return translateInterfaceText (juce::String::fromUTF8 ("Ouvrir l’instrument"));
        case HeaderPart::level:
            return translateInterfaceText (juce::String::fromUTF8 ("Glisser horizontalement : niveau · Double-clic : 0 dB · Maj : précision"));
        case HeaderPart::pan:
            return translateInterfaceText (juce::String::fromUTF8 ("Glisser horizontalement : panoramique · Double-clic : centre · Maj : précision"));
        case HeaderPart::midiOutput:
            // The output box exists only in the layout of an external instrument, the same tracks
            // for which the output text was filled above.
            return outputText + translateInterfaceText (juce::String::fromUTF8 (" · Clic : choisir…"));
        case HeaderPart::none:
        case HeaderPart::menuButton:
            break;
    }

    // Reached over the gaps between the controls and over the input badge and the external label,
    // which hit testing leaves out.
    return translateInterfaceText (juce::String::fromUTF8 ("Clic : sélectionner la piste · Clic droit : options"));
}

juce::String ArrangementView::timelineTooltip (juce::Point<int> p, const HoverInfo& hover) const
{
    // The order of these tests decides what the user reads where targets overlap. Handles come
    // before the audio clip body, because they lie on it and would otherwise never be described.
    if (hover.marker != nullptr)
        return translateInterfaceText (juce::String::fromUTF8 ("Repère « ")) + hover.marker->name
               + translateInterfaceText (juce::String::fromUTF8 (" » · Clic : placer la tête · Clic droit : supprimer"));

    if (hover.overRuler)
        return translateInterfaceText (juce::String::fromUTF8 ("Clic : placer · Glisser : sélectionner · Double-clic : ajouter un repère"));

    if (hover.midiHit.clip != nullptr)
    {
        // The ends of a MIDI clip trim it, so they are described before the text for the whole
        // clip.
        if (hover.midiZone != ClipEdgeZone::none)
            return translateInterfaceText (juce::String::fromUTF8 ("Glisser : trim MIDI non destructif · Alt : sans magnétisme"));

        return translateInterfaceText (juce::String::fromUTF8 ("Clip MIDI « ")) + hover.midiHit.clip->name
               + translateInterfaceText (juce::String::fromUTF8 (" »")) + clipStateText (hover.midiHit.clip->enabled)
               + translateInterfaceText (juce::String::fromUTF8 (" · Glisser : déplacer · Alt : sans magnétisme · Double-clic : piano roll · Clic droit : options"));
    }

    if (const auto gain = findGainLineAt (p); gain.clip != nullptr)
        return translateInterfaceText (juce::String::fromUTF8 ("Glisser verticalement : gain du clip · Double-clic : 0 dB"))
               + clipStateText (gain.clip->enabled);

    if (findCrossfadeHandleAt (p).crossfade != nullptr)
        return translateInterfaceText (juce::String::fromUTF8 ("Glisser : durée du crossfade · Double-clic : 0,5 s nominal"));

    if (const auto fade = findFadeHandleAt (p); fade.clip != nullptr)
        return translateInterfaceText (juce::String::fromUTF8 ("Glisser : durée du fondu · Double-clic : aucun fondu"))
               + clipStateText (fade.clip->enabled);

    // The empty text is returned on purpose at this point: going on would describe the clip
    // beneath the junction.
    if (findClipJunctionAt (p).left != nullptr)
        return {};

    if (const auto clip = findAudioClipAt (p); clip.clip != nullptr)
    {
        const auto& body = clip.bounds;

        // Only the inside of the clip has a text. Within edgeHandlePixels of either end the result
        // is empty, and cursorFor shows the resize cursor there.
        if (p.x > body.getX() + arrangement::edgeHandlePixels && p.x < body.getRight() - arrangement::edgeHandlePixels)
            return translateInterfaceText (juce::String::fromUTF8 ("Clip audio « ")) + clip.clip->name
                   + translateInterfaceText (juce::String::fromUTF8 (" »")) + clipStateText (clip.clip->enabled)
                   + translateInterfaceText (juce::String::fromUTF8 (" · Glisser : déplacer · Alt : sans magnétisme · Clic droit : options"));
    }

    return {};
}

juce::String ArrangementView::tooltipFor (juce::Point<int> p, const HoverInfo& hover) const
{
    return hover.row >= 0 ? headerTooltip (p, hover) : timelineTooltip (p, hover);
}

juce::MouseCursor::StandardCursorType ArrangementView::cursorFor (juce::Point<int> p, const HoverInfo& hover) const
{
    using Cursor = juce::MouseCursor;

    if (hover.row >= 0)
    {
        // Level and pan are dragged sideways, so they show the horizontal arrows.
        if (hover.part == HeaderPart::level || hover.part == HeaderPart::pan)
            return Cursor::LeftRightResizeCursor;
        // Apart from the name, everything else in a header gets the hand, including the blank
        // space, where a click selects the track.
        return hover.part == HeaderPart::name ? Cursor::IBeamCursor : Cursor::PointingHandCursor;
    }

    if (hover.midiHit.clip != nullptr)
        return hover.midiZone != ClipEdgeZone::none ? Cursor::LeftRightResizeCursor : Cursor::DraggingHandCursor;

    if (hover.marker != nullptr)
        return Cursor::PointingHandCursor;

    if (hover.overRuler)
        return Cursor::CrosshairCursor;

    // The header case has already returned, so this catches points in the header column that
    // belong to no row, such as the space below the last track.
    if (p.x < arrangement::headerWidth)
        return Cursor::NormalCursor;

    // The gain line is tested before the other handles, as in timelineTooltip, so that the cursor
    // and the text speak of the same target.
    if (findGainLineAt (p).clip != nullptr)
        return Cursor::UpDownResizeCursor;

    if (findCrossfadeHandleAt (p).crossfade != nullptr || findFadeHandleAt (p).clip != nullptr
        || findClipJunctionAt (p).left != nullptr)
        return Cursor::LeftRightResizeCursor;

    if (const auto clip = findAudioClipAt (p); clip.clip != nullptr)
    {
        // The exact opposite of the inner range in timelineTooltip: a pixel that resizes here has
        // no clip text there. Both must change together.
        const auto nearEnd = p.x <= clip.bounds.getX() + arrangement::edgeHandlePixels
                             || p.x >= clip.bounds.getRight() - arrangement::edgeHandlePixels;
        return nearEnd ? Cursor::LeftRightResizeCursor : Cursor::DraggingHandCursor;
    }

    return Cursor::IBeamCursor;
}

void ArrangementView::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    // The scroll strips lie over the rows, so they are tested before any hit testing. In the
    // corner where the two meet, the time strip wins.
    if (p.y >= getHeight() - arrangement::scrollStrip)
    {
        setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Navigation temporelle · glissez la barre ou utilisez les flèches")));
        setMouseCursor (juce::MouseCursor::NormalCursor);
        return;
    }

    if (p.x >= getWidth() - arrangement::scrollStrip)
    {
        setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Navigation des pistes · glissez la barre ou utilisez les flèches")));
        setMouseCursor (juce::MouseCursor::NormalCursor);
        return;
    }

    // Has to be read before the fields change, since it covers the highlight that is about to
    // disappear.
    auto dirty = hoverFootprint();
    const auto hover = analyseHover (p);
    // Targets are remembered by id and not by pointer, so the comparison still works after the
    // model's lists have changed.
    const auto markerId = hover.marker != nullptr ? hover.marker->id : String();
    const auto midiClipId = hover.midiHit.clip != nullptr ? hover.midiHit.clip->id : String();

    // Over the headers and the ruler every movement counts: their highlights follow the pointer.
    const bool sameTargets = hover.row == hoverRow && hover.overMenu == hoverMenuButton && markerId == hoverMarkerId
                             && midiClipId == hoverMidiClipId && hover.overRuler == hoverRuler;
    // Moving over empty timeline with the same targets repaints nothing, while one pixel of
    // movement on the ruler does. The comparison with the last position lets a repeated event at
    // the same point pass without a repaint.
    const bool quietPlace = (hover.row == -1 && ! hover.overRuler) || p == lastMousePosition;
    const bool changed = ! (sameTargets && quietPlace);

    hoverRow = hover.row;
    hoverMenuButton = hover.overMenu;
    hoverMarkerId = markerId;
    hoverMidiClipId = midiClipId;
    hoverRuler = hover.overRuler;
    lastMousePosition = p;

    // Set on each move, even without a repaint, because fades, gain lines and junctions change the
    // text but are not among the remembered targets.
    setTooltip (tooltipFor (p, hover));

    if (changed)
    {
        // The list now holds the old and the new places. It merges what is added without overlaps,
        // so no pixel is asked for twice.
        dirty.add (hoverFootprint());
        for (const auto& area : dirty)
            repaint (area);
    }

    setMouseCursor (cursorFor (p, hover));
}

// Where the hover shows: the ruler's tint, pointer line and flags, the header under the pointer
// and the hovered row's header, the hovered MIDI clip with its thick outline.
juce::RectangleList<int> ArrangementView::hoverFootprint() const
{
    juce::RectangleList<int> area;

    if (hoverRuler || hoverMarkerId.isNotEmpty())
        area.add ({ 0, 0, getWidth(), arrangement::rulerHeight });

    // The row under the pointer is worked out again from the last position, because it can differ
    // from the stored row if the view has scrolled in between. Adding the same row twice does no
    // harm.
    const auto pointerRow = lastMousePosition.x >= 0 && lastMousePosition.x < arrangement::headerWidth ? findTrackRowAt (lastMousePosition) : -1;
    for (const auto row : { hoverRow, pointerRow })
        if (row >= 0)
            area.add ({ 0, rowTop (row), arrangement::headerWidth, arrangement::rowHeight });

    // Finds the clip again by id. If it has been deleted, no area is added. Instrument rows start
    // after the audio tracks, hence the sum used as row.
    if (hoverMidiClipId.isNotEmpty())
        for (size_t i = 0; i < model.instrumentTracks.size(); ++i)
            for (const auto& clip : model.instrumentTracks[i].clips)
                if (clip.id == hoverMidiClipId)
                    area.add (getMidiClipBounds ((int) (model.tracks.size() + i), clip.startBeats, clip.lengthBeats).expanded (3));

    return area;
}

void ArrangementView::mouseExit (const juce::MouseEvent&)
{
    // Only the old areas need repainting: after the reset below, the footprint is empty.
    const auto dirty = hoverFootprint();

    hoverRow = -1;
    hoverMenuButton = false;
    hoverMarkerId.clear();
    hoverMidiClipId.clear();
    hoverRuler = false;
    // The negative x keeps hoverFootprint from finding a header row under a pointer that has left.
    lastMousePosition = { -1, -1 };
    setTooltip ({});
    setMouseCursor (juce::MouseCursor::NormalCursor);

    for (const auto& area : dirty)
        repaint (area);
}

} // namespace zendrel
