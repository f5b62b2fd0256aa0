// The inspector panel and the explanation commands of the main window, reached as the user reaches
// them: selections made with the mouse in the arrangement, the toolbar button, the menu items
// and keys, the main timer, undo and a dialog's commit, and a take in progress.

#include "app/LiveShellSupport.h"
#include "commands/TeachingTextsSupport.h"
#include "support/UiTestSupport.h"

namespace zendrel::test
{
namespace
{
// A project with every kind of track on the dummy device: audio inputs "In 1" to "In 4" and the
// MIDI input "Keys" exist; "Gone", "Missing" and the MIDI output "Synth Out" do not.
class Teaching : public LiveShellFixture
{
public:
    // Runs in a fixed order: the base fixture and window first, then the whole model, then one
    // engine sync, then the few settings that must come after that sync. The expected texts of the
    // selection cases quote the values set here, so changing a number means changing both
    // languages there.
    void SetUp() override
    {
        LiveShellFixture::SetUp();
        makeLiveMain();
        main->setSize (1400, 1300);

        auto& m = model();
        // The single aux gives each track that mixes audio exactly one send line, "AUX 1 — Verb".
        // Tracks that never set a send level are expected to read "−∞ · SILENCE · POST-FADER".
        pedagogical::AuxTrack verb;
        verb.id = "aux-verb";
        verb.name = "Verb";
        verb.effect = pedagogical::toInt (pedagogical::AuxEffect::reverb);
        m.auxTracks = { verb };
        pedagogical::GroupTrack bus;
        bus.id = "grp-bus";
        bus.name = "Bus";
        m.groupTracks = { bus };

        // Voice carries the non-default audio settings: a group as output, a pan left of centre,
        // arming and a pre-fader send. EQ and compressor are left untouched, which is why the
        // signal path shows both as bypassed.
        auto& voice = m.addAudioTrack (1, "Voice");
        voice.inputName = "In 1";
        voice.output = "grp-bus";
        voice.volumeDb = -6.0;
        voice.pan = -0.25;
        voice.recordArmed = true;
        voice.delaySendDb = -12.0;
        voice.delaySendPreFader = true;
        voiceId = voice.id;
        // Two seconds of a four-second file, starting half a second into it. Its 48 kHz rate is
        // the one expected to be reported as different from the session, while the 44.1 kHz of the
        // next clip gets no such remark.
        take1 = addClip (voice, "Take 1", wav ("take1.wav", 1, 48000.0, 4.0), 0.0, 2.0, 0.5, 48000.0);
        // Starts at 2.0 s, exactly where Take 1 ends (0.0 + 2.0). That shared edge is the junction
        // one of the cases clicks, so moving or shortening either clip would open a gap or an
        // overlap there.
        take2 = addClip (*m.findAudioTrack (voiceId), "Take 2", wav ("take2.wav", 1, 44100.0, 4.0), 2.0, 1.5, 0.0, 44100.0);
        // Taken only after both clips are appended, because a reference to an element can dangle
        // when its container grows.
        auto& first = m.findAudioTrack (voiceId)->clips[0];
        first.gainDb = -3.0;
        first.fadeInSeconds = 0.1;
        first.fadeOutSeconds = 0.25;
        // A disabled clip can still be selected and described; only its state line changes, to
        // "INACTIF".
        m.findAudioTrack (voiceId)->clips[1].enabled = false;

        // Two channels and an input name that matches no device: the description must keep the
        // name and mark it as unavailable, rather than drop it.
        auto& pads = m.addAudioTrack (2, "Pads");
        pads.inputName = "Gone";
        padsId = pads.id;

        // The inserts are deliberately uneven: EQ on, compressor off but placed first. The order
        // line and the two state lines therefore cannot be right by accident. The send has a level
        // of 0.0 dB and is muted, so the text must show both the level and "MUTE".
        auto& lead = m.addInstrumentTrack ("Lead");
        lead.recordArmed = true;
        lead.eqEnabled = true;
        lead.compressorBeforeEq = true;
        lead.volumeDb = -3.5;
        lead.pan = 0.5;
        lead.delaySendDb = 0.0;
        lead.delaySendMuted = true;
        // At two beats per second the clip covers beats 8 to 12, that is 4 s to 6 s, so a click at
        // 5.0 s on Lead's row lands in its middle.
        pedagogical::MidiClip riff;
        riff.id = "riff";
        riff.name = "Riff";
        riff.startBeats = 8.0;
        riff.lengthBeats = 4.0;
        // The window onto the source runs from beat 1 to beat 5 (offset 1 plus length 4). The note
        // at 0 ends exactly at 1 and the one at 6 starts too late, so neither counts. The note at
        // 2 counts, and so does the one at 4.5, although it runs on to 6.5. Hence "Notes visibles
        // : 2 · notes source : 4".
        riff.sourceOffsetBeats = 1.0;
        riff.sourceLengthBeats = 8.0;
        // Two notes lie outside the clip's window (before and after it), two inside.
        for (auto [start, length] : { std::pair { 0.0, 1.0 }, { 2.0, 1.0 }, { 4.5, 2.0 }, { 6.0, 1.0 } })
            riff.notes.push_back ({ "n" + juce::String (start), 60, start, length, 100 });
        lead.clips.push_back (riff);
        leadId = lead.id;

        // Kit and Beat both clear the input id, so the name is what tells them apart: "Keys" is
        // found, "Missing" is not.
        auto& kit = m.addInstrumentTrack ("Kit");
        kit.instrument = pedagogical::samplerInstrumentType;
        kit.samplerSource = wav ("kick.wav", 1, 48000.0, 0.5);
        kit.samplerRootNote = 36;
        kit.midiInputId = {};
        kit.midiInputName = "Keys";
        kit.output = "grp-bus";
        kitId = kit.id;

        auto& beat = m.addInstrumentTrack ("Beat");
        beat.instrument = pedagogical::grooveboxInstrumentType;
        beat.midiInputId = {};
        beat.midiInputName = "Missing";
        beatId = beat.id;

        // An external track sends MIDI and makes no sound here, so its description stops at the
        // MIDI destination, with no volume, pan, insert or send lines. The output name matches no
        // device and must appear as the expected one.
        auto& ext = m.addInstrumentTrack ("Ext");
        ext.instrument = pedagogical::externalInstrumentType;
        ext.midiInputId = {};
        ext.midiInputName = "Keys";
        ext.midiOutputName = "Synth Out";
        ext.midiChannel = 2;
        extId = ext.id;

        // Placed at 5.0 s because the marker case clicks at that time, at the top of the view.
        m.addMarker (5.0, "Verse");

        // Comes once the model is complete, so the engine is built from all the tracks together.
        // Boxes shown up to this point are then dropped, otherwise takeOneBox would count them
        // with those of the test.
        main->syncEngineFromProject (false);
        dialogs.shown.clear();

        // Monitoring asked for before these inputs went away: a rebuild would switch it off.
        m.findAudioTrack (padsId)->inputMonitoring = true;
        m.findInstrumentTrack (beatId)->inputMonitoring = true;
        view().seekOnTrackClick = false;
    }

    // Appends the clip through the model, then overwrites its placement with the wanted values.
    // Returns the id rather than the clip, so callers look the clip up again when they need it.
    // Offset plus duration has to stay within the four seconds of source.
    juce::String addClip (pedagogical::AudioTrack& track, const char* name, const juce::File& file, double start, double duration,
                          double offset, double rate)
    {
        auto& clip = model().appendAudioClip (track, file, 4.0);
        clip.name = name;
        clip.startSeconds = start;
        // Seconds and beats are stored side by side and must agree. The factor assumes two beats
        // per second, so Take 2 at 2.0 s is described as starting at beat 4.000.
        clip.startBeats = start * 2.0;
        clip.durationSeconds = duration;
        clip.sourceOffsetSeconds = offset;
        clip.sourceDurationSeconds = 4.0;
        clip.sourceSampleRate = rate;
        return clip.id;
    }

    ArrangementView& view() { return *main->getArrangementView(); }
    juce::TextEditor& inspector() { return MainComponentTestAccess::inspector (*main); }

    // Rows count the audio tracks first, then the instrument tracks: 0 Voice, 1 Pads, 2 Lead, 3
    // Kit, 4 Beat, 5 Ext. dy is the distance in pixels below the top of the row; the junction and
    // the MIDI clip are clicked at 56 instead of the default.
    juce::Point<float> at (double seconds, int row, int dy = 80)
    {
        return { (float) view().xOf (seconds), (float) (view().rowTop (row) + dy) };
    }

    void click (juce::Point<float> p) { MouseGesture (view()).click (p); }

    // Can be called whatever the current state: a bare toggle would hide a panel that is already
    // open.
    void showInspector()
    {
        if (! main->isInspectorShown())
            main->toggleInspector();
    }

    // The one information box shown since the last call.
    RecordingDialogs::Shown takeOneBox()
    {
        // A wrong count is reported without stopping the test. With no box the caller gets an
        // empty one, with several the last, so the comparisons that follow still run and nothing
        // reads past an empty list.
        const auto shown = boxes();
        dialogs.shown.clear();
        EXPECT_EQ (shown.size(), 1u);
        return shown.empty() ? RecordingDialogs::Shown {} : shown.back();
    }

    juce::String voiceId, padsId, leadId, kitId, beatId, extId, take1, take2;
};

//==============================================================================
// Each kind of selection as the mouse makes it, described by the inspector and by "Expliquer la
// sélection…" in both languages.

struct SelectionCase
{
    // Also becomes the name of the test once everything but letters is removed, so two cases must
    // differ in their letters.
    const char* name;
    // Performs only the mouse gesture; showing the panel, ticking and comparing are left to the
    // test body.
    std::function<void (Teaching&)> select;
    const char* inspectorFr;
    const char* inspectorEn;
    const char* titleFr;
    const char* messageFr;
    const char* titleEn;
    const char* messageEn;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in its
// reports, instead of the raw bytes of the struct.
void PrintTo (const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

// An empty spot of a track's row selects the track in both views.
std::function<void (Teaching&)> clickRow (int row)
{
    // Nine seconds lies beyond every clip: Voice's last one ends at 3.5 s and Lead's at 6 s. The
    // row is captured by value because the function is stored in the table and runs long after
    // this call has returned.
    return [row] (Teaching& t) { t.click (t.at (9.0, row)); };
}

constexpr const char* audioTrackTitleFr = "Comprendre — piste audio";
constexpr const char* audioTrackTitleEn = "Understand — audio track";
// Shared by the synthesizer, sampler, groovebox and external cases: the explanation is the same
// for all four and, unlike the audio one, does not name the track.
constexpr const char* instrumentTitleFr = "Comprendre — piste MIDI/instrument";
constexpr const char* instrumentMessageFr = "Cette piste organise des clips MIDI. Sa destination détermine si les événements deviennent du son "
                                            "dans un instrument interne ou quittent le logiciel en MIDI.";
constexpr const char* instrumentTitleEn = "Understand — MIDI/instrument track";
constexpr const char* instrumentMessageEn = "This track organises MIDI clips. Its destination decides whether the events become sound "
                                            "in a built-in instrument or leave the software as MIDI.";
// Used by two cases, no selection at all and a click on a marker, which must leave the same state
// behind.
constexpr const char* nothingInspectorFr = "AUCUNE SÉLECTION\n\nSélectionnez une piste, un clip ou une plage temporelle.";
constexpr const char* nothingInspectorEn = "NO SELECTION\n\nSelect a track, a clip or a time range.";
constexpr const char* nothingMessageFr = "Sélectionnez un clip, une plage temporelle ou une tranche de piste, puis relancez cette commande.";
constexpr const char* nothingMessageEn = "Select a clip, a time range or a track strip, then run this command again.";

// The expected texts also fix the number format, a decimal comma in French and a point in English.
// The time range is dragged from 4.02 s to 6.48 s but expected as 4.000 to 6.500, so both ends
// must snap to the nearest half second, one beat at this tempo.
const SelectionCase selectionCases[] = {
    { "nothing", [] (Teaching&) {}, nothingInspectorFr, nothingInspectorEn, "Aucune sélection", nothingMessageFr, "No selection",
      nothingMessageEn },

    { "audio clip", [] (Teaching& t) { t.click (t.at (1.0, 0)); },
      "CLIP AUDIO\n\nNom : Take 1\nPiste : Voice\nÉtat : ACTIF\nMédia source : take1.wav\nFormat : mono\nDébut : 0,000 s · 0,000 temps"
      "\nDurée : 2,000 s\nDurée du média : 4,000 s\nDécalage source : 0,500 s"
      "\nFréquence média : 48,0 kHz — différente de la session, lecture adaptée sans modifier le fichier"
      "\nGain : -3,0 dB\nFade entrée : 0,100 s\nFade sortie : 0,250 s\nRépétition : NON",
      "AUDIO CLIP\n\nName: Take 1\nTrack: Voice\nState: ACTIVE\nSource media: take1.wav\nFormat: mono\nStart: 0.000 s · 0.000 beats"
      "\nDuration: 2.000 s\nMedia duration: 4.000 s\nSource offset: 0.500 s"
      "\nMedia sample rate: 48.0 kHz — differs from the session, playback adapted without changing the file"
      "\nGain: -3.0 dB\nFade in: 0.100 s\nFade out: 0.250 s\nRepeat: NO",
      "Comprendre — clip audio",
      "Ce clip est une occurrence non destructive de « take1.wav ». Le déplacer, le trimmer, changer son gain ou ses fades ne modifie pas "
      "ce fichier source.",
      "Understand — audio clip",
      "This clip is a non-destructive occurrence of “take1.wav”. Moving it, trimming it, or changing its gain or fades does not change "
      "this source file." },

    // A junction selects the clip on its right.
    { "junction", [] (Teaching& t) { t.click (t.at (2.0, 0, 56)); },
      "CLIP AUDIO\n\nNom : Take 2\nPiste : Voice\nÉtat : INACTIF\nMédia source : take2.wav\nFormat : mono\nDébut : 2,000 s · 4,000 temps"
      "\nDurée : 1,500 s\nDurée du média : 4,000 s\nDécalage source : 0,000 s\nFréquence média : 44,1 kHz"
      "\nGain : 0,0 dB\nFade entrée : 0,000 s\nFade sortie : 0,000 s\nRépétition : NON",
      "AUDIO CLIP\n\nName: Take 2\nTrack: Voice\nState: INACTIVE\nSource media: take2.wav\nFormat: mono\nStart: 2.000 s · 4.000 beats"
      "\nDuration: 1.500 s\nMedia duration: 4.000 s\nSource offset: 0.000 s\nMedia sample rate: 44.1 kHz"
      "\nGain: 0.0 dB\nFade in: 0.000 s\nFade out: 0.000 s\nRepeat: NO",
      "Comprendre — clip audio",
      "Ce clip est une occurrence non destructive de « take2.wav ». Le déplacer, le trimmer, changer son gain ou ses fades ne modifie pas "
      "ce fichier source.",
      "Understand — audio clip",
      "This clip is a non-destructive occurrence of “take2.wav”. Moving it, trimming it, or changing its gain or fades does not change "
      "this source file." },

    { "MIDI clip", [] (Teaching& t) { t.click (t.at (5.0, 2, 56)); },
      "CLIP MIDI\n\nNom : Riff\nPiste : Lead\nÉtat : ACTIF\nDébut : 8,000 temps\nDurée : 4,000 temps"
      "\nDécalage dans la source MIDI : 1,000 temps\nLongueur de la source MIDI : 8,000 temps\nNotes visibles : 2 · notes source : 4",
      "MIDI CLIP\n\nName: Riff\nTrack: Lead\nState: ACTIVE\nStart: 8.000 beats\nDuration: 4.000 beats"
      "\nOffset in the MIDI source: 1.000 beats\nMIDI source length: 8.000 beats\nVisible notes: 2 · source notes: 4",
      "Comprendre — clip MIDI",
      "Ce clip contient des événements (hauteur, début, durée et vélocité), pas du son. La piste les dirige vers un synthétiseur, "
      "un sampler ou une sortie MIDI externe.",
      "Understand — MIDI clip",
      "This clip contains events (pitch, start, duration and velocity), not sound. The track sends them to a synthesizer, a sampler "
      "or an external MIDI output." },

    // Dragging over an empty row selects its track too; the range is described.
    { "time range", [] (Teaching& t) { MouseGesture (t.view()).dragFromTo (t.at (4.02, 1), t.at (6.48, 1)); },
      "SÉLECTION TEMPORELLE\n\nDébut : 4,000 s\nFin : 6,500 s\nDurée : 2,500 s",
      "TIME SELECTION\n\nStart: 4.000 s\nEnd: 6.500 s\nDuration: 2.500 s",
      "Comprendre — sélection temporelle",
      "Cette plage désigne une portion du temps, indépendamment des clips. Elle peut notamment limiter l’export.",
      "Understand — time selection",
      "This range marks a span of time, independent of the clips. It can, for example, limit the export." },

    // A marker is a place in time, not a selection.
    { "marker", [] (Teaching& t) { t.click ({ (float) t.view().xOf (5.0), 17.0f }); }, nothingInspectorFr, nothingInspectorEn,
      "Aucune sélection", nothingMessageFr, "No selection", nothingMessageEn },

    { "mono audio track", clickRow (0),
      "PISTE AUDIO\n\nNom : Voice\nFormat : mono\nEntrée : In 1\nArmement : ACTIF\nMonitoring : INACTIF\nSortie : Bus\nVolume : -6,0 dB"
      "\nPan : -0,25 · loi −3 dB au centre\nDépart vers AUX 1 — Verb : -12,0 dB · ACTIF · PRÉ-FADER",
      "AUDIO TRACK\n\nName: Voice\nFormat: mono\nInput: In 1\nArming: ACTIVE\nMonitoring: INACTIVE\nOutput: Bus\nVolume: -6.0 dB"
      "\nPan: -0.25 · −3 dB pan law at centre\nSend to AUX 1 — Verb: -12.0 dB · ACTIVE · PRE-FADER",
      audioTrackTitleFr,
      "La piste « Voice » reçoit un signal matériel, organise ses clips, applique ses inserts et envoie sa sortie vers un groupe ou le master.",
      audioTrackTitleEn,
      "The track “Voice” receives a hardware signal, organises its clips, applies its inserts and sends its output to a group or the master." },

    { "stereo audio track on a missing input", clickRow (1),
      "PISTE AUDIO\n\nNom : Pads\nFormat : stéréo\nEntrée : Gone — INDISPONIBLE dans le format attendu\nArmement : INACTIF"
      "\nMonitoring : DEMANDÉ — entrée indisponible\nSortie : MASTER\nVolume : 0,0 dB\nPan : 0,00 · loi −3 dB au centre"
      "\nDépart vers AUX 1 — Verb : −∞ · SILENCE · POST-FADER",
      "AUDIO TRACK\n\nName: Pads\nFormat: stereo\nInput: Gone — UNAVAILABLE in the expected format\nArming: INACTIVE"
      "\nMonitoring: REQUESTED — input unavailable\nOutput: MASTER\nVolume: 0.0 dB\nPan: 0.00 · −3 dB pan law at centre"
      "\nSend to AUX 1 — Verb: −∞ · SILENCE · POST-FADER",
      audioTrackTitleFr,
      "La piste « Pads » reçoit un signal matériel, organise ses clips, applique ses inserts et envoie sa sortie vers un groupe ou le master.",
      audioTrackTitleEn,
      "The track “Pads” receives a hardware signal, organises its clips, applies its inserts and sends its output to a group or the master." },

    { "synthesiser", clickRow (2),
      "PISTE INSTRUMENT\n\nNom : Lead\nEntrée MIDI : Toutes les entrées\nArmement MIDI : ACTIF\nMonitoring MIDI : INACTIF"
      "\nInstrument : Synthétiseur — Zevi/Dud\nSortie audio : MASTER\nOrdre inserts : Compresseur → EQ\nEQ : ACTIF\nCompresseur : BYPASS"
      "\nVolume : -3,5 dB\nPan : 0,50 · loi −3 dB au centre\nDépart vers AUX 1 — Verb : 0,0 dB · MUTE · POST-FADER",
      "INSTRUMENT TRACK\n\nName: Lead\nMIDI input: All inputs\nMIDI arming: ACTIVE\nMIDI monitoring: INACTIVE"
      "\nInstrument: Synthesizer — Zevi/Dud\nAudio output: MASTER\nInsert order: Compressor → EQ\nEQ: ACTIVE\nCompressor: BYPASS"
      "\nVolume: -3.5 dB\nPan: 0.50 · −3 dB pan law at centre\nSend to AUX 1 — Verb: 0.0 dB · MUTE · POST-FADER",
      instrumentTitleFr, instrumentMessageFr, instrumentTitleEn, instrumentMessageEn },

    { "sampler", clickRow (3),
      "PISTE INSTRUMENT\n\nNom : Kit\nEntrée MIDI : Keys\nArmement MIDI : INACTIF\nMonitoring MIDI : INACTIF"
      "\nInstrument : Sampler — kick.wav · note racine 36\nSortie audio : Bus\nOrdre inserts : EQ → Compresseur\nEQ : BYPASS"
      "\nCompresseur : BYPASS\nVolume : 0,0 dB\nPan : 0,00 · loi −3 dB au centre\nDépart vers AUX 1 — Verb : −∞ · SILENCE · POST-FADER",
      "INSTRUMENT TRACK\n\nName: Kit\nMIDI input: Keys\nMIDI arming: INACTIVE\nMIDI monitoring: INACTIVE"
      "\nInstrument: Sampler — kick.wav · root note 36\nAudio output: Bus\nInsert order: EQ → Compressor\nEQ: BYPASS"
      "\nCompressor: BYPASS\nVolume: 0.0 dB\nPan: 0.00 · −3 dB pan law at centre\nSend to AUX 1 — Verb: −∞ · SILENCE · POST-FADER",
      instrumentTitleFr, instrumentMessageFr, instrumentTitleEn, instrumentMessageEn },

    { "groovebox on a missing input", clickRow (4),
      "PISTE INSTRUMENT\n\nNom : Beat\nEntrée MIDI : Missing — INDISPONIBLE\nArmement MIDI : INACTIF"
      "\nMonitoring MIDI : DEMANDÉ — entrée indisponible\nInstrument : Groovebox — 6 voix · 8 pas\nSortie audio : MASTER"
      "\nOrdre inserts : EQ → Compresseur\nEQ : BYPASS\nCompresseur : BYPASS\nVolume : 0,0 dB\nPan : 0,00 · loi −3 dB au centre"
      "\nDépart vers AUX 1 — Verb : −∞ · SILENCE · POST-FADER",
      "INSTRUMENT TRACK\n\nName: Beat\nMIDI input: Missing — UNAVAILABLE\nMIDI arming: INACTIVE"
      "\nMIDI monitoring: REQUESTED — input unavailable\nInstrument: Groovebox — 6 voices · 8 steps\nAudio output: MASTER"
      "\nInsert order: EQ → Compressor\nEQ: BYPASS\nCompressor: BYPASS\nVolume: 0.0 dB\nPan: 0.00 · −3 dB pan law at centre"
      "\nSend to AUX 1 — Verb: −∞ · SILENCE · POST-FADER",
      instrumentTitleFr, instrumentMessageFr, instrumentTitleEn, instrumentMessageEn },

    { "external MIDI track on a missing output", clickRow (5),
      "PISTE MIDI EXTERNE\n\nNom : Ext\nEntrée MIDI : Keys\nArmement MIDI : INACTIF\nMonitoring MIDI : INACTIF"
      "\nDestination MIDI : non assignée — périphérique attendu : Synth Out",
      "EXTERNAL MIDI TRACK\n\nName: Ext\nMIDI input: Keys\nMIDI arming: INACTIVE\nMIDI monitoring: INACTIVE"
      "\nMIDI destination: unassigned — expected device: Synth Out",
      instrumentTitleFr, instrumentMessageFr, instrumentTitleEn, instrumentMessageEn },
};

// Separate from Teaching so that the plain tests below can use the same project without needing a
// parameter.
class TeachingSelections : public Teaching, public ::testing::WithParamInterface<SelectionCase>
{
};

// Each case makes its selection once and is then checked in French and in English, first in the
// panel and then in the explanation box.
TEST_P (TeachingSelections, TheInspectorAndTheExplanationDescribeTheSelectionInBothLanguages)
{
    const auto& c = GetParam();
    showInspector();
    c.select (*this);
    // One tick must be enough for the panel to take up whatever was selected.
    MainComponentTestAccess::tick (*main, 1);
    EXPECT_EQ (inspector().getText(), utf8 (c.inspectorFr));
    // Item 38 of top-level menu 6, the explanation command, called with the same arguments the
    // menu bar would pass.
    main->menuItemSelected (38, 6);
    auto box = takeOneBox();
    EXPECT_EQ (box.title, utf8 (c.titleFr));
    EXPECT_EQ (box.message, utf8 (c.messageFr));

    // Nothing is selected again after the switch. The next tick has to rebuild the text from the
    // same selection, in the new language.
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    MainComponentTestAccess::tick (*main, 1);
    const auto english = inspector().getText();
    EXPECT_EQ (english, utf8 (c.inspectorEn));
    // Catches a case whose two expected texts were left identical, which the comparison above
    // would accept.
    EXPECT_NE (english, utf8 (c.inspectorFr));
    expectNoFrenchLeft (english);

    main->menuItemSelected (38, 6);
    box = takeOneBox();
    EXPECT_EQ (box.title, utf8 (c.titleEn));
    EXPECT_EQ (box.message, utf8 (c.messageEn));
    expectNoFrenchLeft (box.title);
    expectNoFrenchLeft (box.message);
}

INSTANTIATE_TEST_SUITE_P (EachKind, TeachingSelections, ::testing::ValuesIn (selectionCases),
                          [] (const auto& info) {
                              // GoogleTest allows no spaces in parameterised test names and
                              // refuses duplicates. "mono audio track" becomes "monoaudiotrack".
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                  .toStdString();
                          });

//==============================================================================
TEST_F (Teaching, TheInspectorStartsHiddenAndTheButtonTheKeyAndTheMenuShowIt)
{
    auto& button = MainComponentTestAccess::inspectorButton (*main);
    EXPECT_FALSE (main->isInspectorShown());
    EXPECT_FALSE (inspector().isVisible());
    EXPECT_TRUE (inspector().getText().isEmpty());

    // Selected while the panel is still hidden, so the text found after opening can only come from
    // the act of showing it.
    click (at (1.0, 0));
    const int widthWithoutInspector = view().getWidth();
    button.triggerClick();
    // triggerClick only posts the click; without running the message loop, the button would not
    // have acted yet.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (main->isInspectorShown());
    EXPECT_TRUE (inspector().isVisible());
    EXPECT_TRUE (button.getToggleState());
    // Shown with the selection's text at once, without waiting for the timer.
    EXPECT_TRUE (inspector().getText().startsWith (utf8 ("CLIP AUDIO\n\nNom : Take 1")));
    // The panel takes its 240 pixels from the arrangement, so the view must narrow by exactly that
    // much.
    EXPECT_EQ (view().getWidth(), widthWithoutInspector - 240);

    // The key press goes straight to the main component, so keyboard focus plays no part. It hides
    // the panel, and the button must follow although it was not clicked.
    EXPECT_TRUE (main->keyPressed (juce::KeyPress ('i', {}, 'i')));
    EXPECT_FALSE (main->isInspectorShown());
    EXPECT_FALSE (button.getToggleState());

    main->menuItemSelected (32, 5);
    EXPECT_TRUE (main->isInspectorShown());
}

TEST_F (Teaching, AHiddenInspectorKeepsItsLastTextUntilShownAgain)
{
    showInspector();
    click (at (1.0, 0));
    // Refreshes directly instead of waiting for a tick, so the text remembered next is certainly
    // that of Take 1.
    main->updateInspectorText();
    const auto shown = inspector().getText();
    main->toggleInspector();

    click (at (5.0, 2, 56));
    // The selection is now Riff, yet several ticks must leave the hidden text as it was.
    MainComponentTestAccess::tick (*main, 3);
    EXPECT_EQ (inspector().getText(), shown);

    main->toggleInspector();
    EXPECT_TRUE (inspector().getText().startsWith (utf8 ("CLIP MIDI\n\nNom : Riff")));
}

// The reader's highlighted text survives the timer: an unchanged description is not set again.
TEST_F (Teaching, TicksLeaveAnUnchangedTextAndTheReadersSelectionAlone)
{
    showInspector();
    click (at (1.0, 0));
    MainComponentTestAccess::tick (*main, 1);
    // Setting the text again would disturb this highlight, which makes it a witness for any
    // needless refresh.
    inspector().setHighlightedRegion ({ 4, 30 });

    MainComponentTestAccess::tick (*main, 30);
    EXPECT_EQ (inspector().getHighlightedRegion(), juce::Range<int> (4, 30));

    // A change made elsewhere reaches the panel at the next tick.
    model().tracks[0].clips[0].gainDb = 4.5;
    // The gain was written straight into the model, without any command or notification. The tick
    // must therefore compare the description itself rather than wait to be told of a change.
    MainComponentTestAccess::tick (*main, 1);
    EXPECT_TRUE (inspector().getText().contains (utf8 ("\nGain : 4,5 dB\n")));
}

// No tick is run here, so each new text must come from the command itself and not from the timer.
TEST_F (Teaching, TheInspectorFollowsUndoRedoAndADialogsCommitAtOnce)
{
    showInspector();
    click (at (9.0, 0));
    ASSERT_TRUE (inspector().getText().startsWith (utf8 ("PISTE AUDIO\n\nNom : Voice\n")));

    // The rename dialog commits through the edit road.
    dialogs.promptAnswer = PromptAnswer { true, {} };
    // The answer has to be ready before the editor opens, because the new name is checked as soon
    // as the call returns.
    dialogs.promptAnswer->values.set ("trackName", "Lead vocal");
    main->showTrackNameEditor (voiceId);
    EXPECT_TRUE (inspector().getText().startsWith (utf8 ("PISTE AUDIO\n\nNom : Lead vocal\n")));

    main->undo();
    EXPECT_TRUE (inspector().getText().startsWith (utf8 ("PISTE AUDIO\n\nNom : Voice\n")));
    main->redo();
    EXPECT_TRUE (inspector().getText().startsWith (utf8 ("PISTE AUDIO\n\nNom : Lead vocal\n")));
}

// Explaining changes nothing, so the Aide menu answers during a take, and the menu reaches each box.
TEST_F (Teaching, TheAideMenuExplainsDuringATake)
{
    // Selected before the take is flagged as running, so that the menu commands alone are tried in
    // that state.
    click (at (9.0, 0));
    MainComponentTestAccess::setTakeInProgress (*main, true);
    // The whole document is compared as text at the end, so a change to any saved field would
    // show.
    const auto documentBefore = juce::JSON::toString (model().toJson());

    main->menuItemSelected (31, 6);
    auto box = takeOneBox();
    EXPECT_EQ (box.title, utf8 ("Trajet du signal — Voice"));
    // Follows Voice's settings from SetUp: both inserts bypassed, output through Bus to the
    // master, and the −12 dB pre-fader send listed apart as a parallel path.
    EXPECT_EQ (box.message,
               utf8 ("MONO — Voice\n\nENTRÉE → CLIPS → EQ [BYPASS] → COMP [BYPASS] → FADER / PAN → Bus → MASTER"
                     "\n\nChemins parallèles :\nS1 [-12,0 dB · PRÉ-FADER] → Verb / Réverbération → MASTER"));

    main->menuItemSelected (38, 6);
    EXPECT_EQ (takeOneBox().title, utf8 ("Comprendre — piste audio"));

    main->menuItemSelected (37, 6);
    box = takeOneBox();
    EXPECT_EQ (box.title, utf8 ("Glossaire MAO"));
    EXPECT_TRUE (box.message.startsWith (utf8 ("PISTE — canal qui organise")));

    // Opening the panel is allowed during the take as well, and it is filled at once, without a
    // tick.
    main->menuItemSelected (32, 5);
    EXPECT_TRUE (main->isInspectorShown());
    EXPECT_TRUE (inspector().getText().startsWith (utf8 ("PISTE AUDIO")));
    EXPECT_EQ (juce::JSON::toString (model().toJson()), documentBefore);

    // The menu offers all three while busy.
    const auto menu = main->getMenuForIndex (6, {});
    // The iterator refers to the menu it walks, so the menu is held in a local variable that
    // outlives the loop.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        // Separators have the id 0 and cannot be chosen, so their enabled state means nothing
        // here.
        if (items.getItem().itemID != 0)
        {
            EXPECT_TRUE (items.getItem().isEnabled) << items.getItem().text;
        }
    }
}
} // namespace
} // namespace zendrel::test
