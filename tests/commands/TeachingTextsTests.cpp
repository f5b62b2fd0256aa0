// The teaching texts built from a model: the signal path of each kind of track, the inspector's
// details that depend on values (sample rates, repeats, sends, missing devices), which selection
// wins, and the glossary; each in French and in English, where no French may remain.

#include "commands/TeachingTextsSupport.h"

namespace zendrel::test
{
namespace
{
using pedagogical::ProjectModel;

// Builds small project models by hand and compares the teaching texts made from them with complete
// expected strings. The interface language is shared state that the text functions read when they
// are called, so a test selects the language first and then builds the text; the same model and
// selection serve for both languages. Availability of inputs comes from callbacks passed in by the
// test, so no device is needed. Selections hold ids rather than references, and a text is built
// from whatever the model contains at that moment.
class TeachingTexts : public ::testing::Test
{
protected:
    // Runs after a failed check too, so each test closes the interface settings it may have
    // touched.
    void TearDown() override { closeInterfaceSettings(); }
};

//==============================================================================
// Signal path

struct PathCase
{
    const char* name;
    // Fills an empty model and returns the selection to explain. It runs once per case, before the
    // first language is set.
    std::function<TeachingSelection (ProjectModel&)> build;
    // The answer given for any instrument track when the text asks whether its MIDI input is
    // there.
    bool midiInputAvailable;
    // The expected texts are UTF-8 literals and must go through utf8() before a comparison,
    // because a juce::String made straight from a char pointer expects ASCII.
    const char* titleFr;
    const char* messageFr;
    const char* titleEn;
    const char* messageEn;
};

// A selection with only a mixer strip: no clip and no time range, so nothing else competes for the
// explanation.
TeachingSelection strip (const juce::String& trackId)
{
    TeachingSelection selection;
    selection.mixerTrackId = trackId;
    return selection;
}

pedagogical::AuxTrack aux (const char* id, const char* name, pedagogical::AuxEffect effect)
{
    pedagogical::AuxTrack a;
    a.id = id;
    a.name = name;
    // The model stores the effect as a number, so the enum has to be converted.
    a.effect = pedagogical::toInt (effect);
    return a;
}

// The id is what a track's output refers to; the name is what the texts show.
pedagogical::GroupTrack group (const char* id, const char* name)
{
    pedagogical::GroupTrack g;
    g.id = id;
    g.name = name;
    return g;
}

// Each case is a description, a builder, the input's availability and the four expected texts. A
// send appears as S1 for the first auxiliary and S2 for the second, and the order of EQ and COMP
// follows compressorBeforeEq.
const PathCase pathCases[] = {
    { "mono audio, EQ on and compressor bypassed, to the master, no auxiliary",
      [] (ProjectModel& m) {
          auto& t = m.addAudioTrack (1, "Voice");
          // Only the EQ is switched on; the compressor keeps its default and must still be listed,
          // as bypassed.
          t.eqEnabled = true;
          return strip (t.id);
      },
      true,
      "Trajet du signal — Voice", "MONO — Voice\n\nENTRÉE → CLIPS → EQ [ACTIF] → COMP [BYPASS] → FADER / PAN → MASTER",
      "Signal path — Voice", "MONO — Voice\n\nINPUT → CLIPS → EQ [ACTIVE] → COMP [BYPASS] → FADER / PAN → MASTER" },

    { "stereo audio, compressor first, through a group, a muted pre-fader send and a post-fader one",
      [] (ProjectModel& m) {
          // The second auxiliary has no effect, so its line has to say so instead of leaving the
          // place empty.
          m.auxTracks = { aux ("a1", "Echo", pedagogical::AuxEffect::delay), aux ("a2", "Room", pedagogical::AuxEffect::none) };
          m.groupTracks = { group ("g1", "Bus") };
          auto& t = m.addAudioTrack (2, "Pads");
          // Names the group by id, while the text shows its name, Bus, between the fader and the
          // master.
          t.output = "g1";
          t.compressorBeforeEq = t.eqEnabled = t.compressorEnabled = true;
          // The two levels sit on each side of the display floor: -59.9 dB is written as −∞, while
          // -59.8 dB on the other send is still written as a number.
          t.delaySendDb = -59.9;
          t.delaySendMuted = t.delaySendPreFader = true;
          t.reverbSendDb = -59.8;
          return strip (t.id);
      },
      true,
      "Trajet du signal — Pads",
      "STÉRÉO — Pads\n\nENTRÉE → CLIPS → COMP [ACTIF] → EQ [ACTIF] → FADER / PAN → Bus → MASTER\n\nChemins parallèles :"
      "\nS1 [−∞ · MUTE · PRÉ-FADER] → Echo / Delay → MASTER\nS2 [-59,8 dB · POST-FADER] → Room / Aucun insert → MASTER",
      "Signal path — Pads",
      "STEREO — Pads\n\nINPUT → CLIPS → COMP [ACTIVE] → EQ [ACTIVE] → FADER / PAN → Bus → MASTER\n\nParallel paths:"
      "\nS1 [−∞ · MUTE · PRE-FADER] → Echo / Delay → MASTER\nS2 [-59.8 dB · POST-FADER] → Room / No insert → MASTER" },

    { "reverb and chorus returns; an output whose group was removed goes to the master",
      [] (ProjectModel& m) {
          // The sends go by position, not by effect: delaySendDb feeds the first auxiliary, here a
          // reverb, and reverbSendDb the second, here a chorus.
          m.auxTracks = { aux ("a1", "Verb", pedagogical::AuxEffect::reverb), aux ("a2", "Wide", pedagogical::AuxEffect::chorus) };
          auto& t = m.addAudioTrack (1, "Voice");
          // No group has this id, so the path must go straight to the master and not show the
          // stale id.
          t.output = "removed-group";
          t.delaySendDb = -6.0;
          t.reverbSendDb = 0.0;
          t.reverbSendPreFader = true;
          return strip (t.id);
      },
      true,
      "Trajet du signal — Voice",
      "MONO — Voice\n\nENTRÉE → CLIPS → EQ [BYPASS] → COMP [BYPASS] → FADER / PAN → MASTER\n\nChemins parallèles :"
      "\nS1 [-6,0 dB · POST-FADER] → Verb / Réverbération → MASTER\nS2 [0,0 dB · PRÉ-FADER] → Wide / Chorus → MASTER",
      "Signal path — Voice",
      "MONO — Voice\n\nINPUT → CLIPS → EQ [BYPASS] → COMP [BYPASS] → FADER / PAN → MASTER\n\nParallel paths:"
      "\nS1 [-6.0 dB · POST-FADER] → Verb / Reverb → MASTER\nS2 [0.0 dB · PRE-FADER] → Wide / Chorus → MASTER" },

    { "armed synthesiser on every input, with one send",
      [] (ProjectModel& m) {
          m.auxTracks = { aux ("a1", "Echo", pedagogical::AuxEffect::delay) };
          // A new instrument track needs no further setup for this case: it listens to all inputs
          // and plays the FOUR OSC synthesiser.
          auto& t = m.addInstrumentTrack ("Lead");
          // Arming changes R only; IN follows inputMonitoring and stays inactive.
          t.recordArmed = true;
          // One auxiliary gives one line. On an instrument track the line names the auxiliary
          // without its effect: Echo, not Echo / Delay.
          t.delaySendDb = -12.0;
          return strip (t.id);
      },
      true,
      "Trajet du signal — Lead",
      "ENTRÉE MIDI [Toutes les entrées]\nR [ACTIF] → capture vers un nouveau clip · IN [INACTIF] → trajet MIDI en direct"
      "\n\nCLIPS MIDI + ENTRÉE MONITORÉE → SYNTHÉ [FOUR OSC] → AUDIO STÉRÉO → EQ [BYPASS] → COMP [BYPASS] → FADER / PAN → MASTER"
      "\n\nChemins parallèles :\nS1 [-12,0 dB · POST-FADER] → Echo → MASTER",
      "Signal path — Lead",
      "MIDI INPUT [All inputs]\nR [ACTIVE] → capture to a new clip · IN [INACTIVE] → live MIDI path"
      "\n\nMIDI CLIPS + MONITORED INPUT → SYNTH [FOUR OSC] → STEREO AUDIO → EQ [BYPASS] → COMP [BYPASS] → FADER / PAN → MASTER"
      "\n\nParallel paths:\nS1 [-12.0 dB · POST-FADER] → Echo → MASTER" },

    { "monitored sampler on a missing input, compressor first, through a group",
      [] (ProjectModel& m) {
          m.groupTracks = { group ("g1", "Bus") };
          auto& t = m.addInstrumentTrack ("Kit");
          t.instrument = pedagogical::samplerInstrumentType;
          // juce::File wants an absolute path, hence the working directory. The text shows the
          // file name only, which keeps the expected string the same on each machine.
          t.samplerSource = juce::File::getCurrentWorkingDirectory().getChildFile ("kick.wav");
          t.samplerRootNote = 36;
          // With the id emptied and a name kept, the text shows the remembered device, and the
          // callback's false marks it as unavailable.
          t.midiInputId = {};
          t.midiInputName = "Keys";
          t.inputMonitoring = true;
          t.output = "g1";
          // The compressor comes first in the chain but stays bypassed, so order and state are
          // checked separately.
          t.compressorBeforeEq = t.eqEnabled = true;
          return strip (t.id);
      },
      false,
      "Trajet du signal — Kit",
      "ENTRÉE MIDI [Keys · INDISPONIBLE]\nR [INACTIF] → capture vers un nouveau clip · IN [ACTIF] → trajet MIDI en direct"
      "\n\nCLIPS MIDI + ENTRÉE MONITORÉE → SAMPLER [kick.wav · RACINE 36] → AUDIO STÉRÉO → COMP [BYPASS] → EQ [ACTIF] → FADER / PAN → Bus → MASTER",
      "Signal path — Kit",
      "MIDI INPUT [Keys · UNAVAILABLE]\nR [INACTIVE] → capture to a new clip · IN [ACTIVE] → live MIDI path"
      "\n\nMIDI CLIPS + MONITORED INPUT → SAMPLER [kick.wav · ROOT 36] → STEREO AUDIO → COMP [BYPASS] → EQ [ACTIVE] → FADER / PAN → Bus → MASTER" },

    { "groovebox",
      [] (ProjectModel& m) {
          auto& t = m.addInstrumentTrack ("Beat");
          // The instrument type alone selects the groovebox block; no voices or steps are set up
          // here.
          t.instrument = pedagogical::grooveboxInstrumentType;
          return strip (t.id);
      },
      true,
      "Trajet du signal — Beat",
      "ENTRÉE MIDI [Toutes les entrées]\nR [INACTIF] → capture vers un nouveau clip · IN [INACTIF] → trajet MIDI en direct"
      "\n\nCLIPS MIDI + ENTRÉE MONITORÉE → GROOVEBOX [6 VOIX · 8 PAS] → AUDIO STÉRÉO → EQ [BYPASS] → COMP [BYPASS] → FADER / PAN → MASTER",
      "Signal path — Beat",
      "MIDI INPUT [All inputs]\nR [INACTIVE] → capture to a new clip · IN [INACTIVE] → live MIDI path"
      "\n\nMIDI CLIPS + MONITORED INPUT → GROOVEBOX [6 VOICES · 8 STEPS] → STEREO AUDIO → EQ [BYPASS] → COMP [BYPASS] → FADER / PAN → MASTER" },

    { "external MIDI on a reachable output lists no parallel route even with auxiliaries",
      [] (ProjectModel& m) {
          m.auxTracks = { aux ("a1", "Echo", pedagogical::AuxEffect::delay) };
          auto& t = m.addInstrumentTrack ("Ext");
          t.instrument = pedagogical::externalInstrumentType;
          t.midiOutputName = "Synth Out";
          // The name alone does not make an output reachable: this flag does, as the next case
          // shows by leaving it out.
          t.midiOutputAvailable = true;
          t.midiChannel = 10;
          // At 0 dB with an auxiliary present, an audio track would list this send. An external
          // track makes no audio here, so the section must be absent.
          t.delaySendDb = 0.0;
          return strip (t.id);
      },
      true,
      "Trajet MIDI — Ext",
      "ENTRÉE MIDI [Toutes les entrées]\nR [INACTIF] → capture vers un nouveau clip · IN [INACTIF] → trajet MIDI en direct"
      "\n\nCLIPS MIDI + ENTRÉE MONITORÉE → Synth Out · canal 10\n\nAucun signal audio n’est produit dans cette tranche.",
      "MIDI path — Ext",
      "MIDI INPUT [All inputs]\nR [INACTIVE] → capture to a new clip · IN [INACTIVE] → live MIDI path"
      "\n\nMIDI CLIPS + MONITORED INPUT → Synth Out · channel 10\n\nNo audio signal is produced in this strip." },

    { "external MIDI whose output device is missing",
      [] (ProjectModel& m) {
          auto& t = m.addInstrumentTrack ("Ext");
          t.instrument = pedagogical::externalInstrumentType;
          // The availability flag keeps its default, so the name is reported as the expected
          // device rather than as the destination.
          t.midiOutputName = "Synth Out";
          return strip (t.id);
      },
      true,
      "Trajet MIDI — Ext",
      "ENTRÉE MIDI [Toutes les entrées]\nR [INACTIF] → capture vers un nouveau clip · IN [INACTIF] → trajet MIDI en direct"
      "\n\nCLIPS MIDI + ENTRÉE MONITORÉE → SORTIE NON ASSIGNÉE (périphérique attendu : Synth Out)\n\nAucun signal audio n’est produit dans cette tranche.",
      "MIDI path — Ext",
      "MIDI INPUT [All inputs]\nR [INACTIVE] → capture to a new clip · IN [INACTIVE] → live MIDI path"
      "\n\nMIDI CLIPS + MONITORED INPUT → OUTPUT UNASSIGNED (expected device: Synth Out)\n\nNo audio signal is produced in this strip." },

    { "external MIDI without output",
      [] (ProjectModel& m) {
          // With neither name nor flag there is no device to expect, so the text stops after
          // saying the output is unassigned.
          auto& t = m.addInstrumentTrack ("Ext");
          t.instrument = pedagogical::externalInstrumentType;
          return strip (t.id);
      },
      true,
      "Trajet MIDI — Ext",
      "ENTRÉE MIDI [Toutes les entrées]\nR [INACTIF] → capture vers un nouveau clip · IN [INACTIF] → trajet MIDI en direct"
      "\n\nCLIPS MIDI + ENTRÉE MONITORÉE → SORTIE NON ASSIGNÉE\n\nAucun signal audio n’est produit dans cette tranche.",
      "MIDI path — Ext",
      "MIDI INPUT [All inputs]\nR [INACTIVE] → capture to a new clip · IN [INACTIVE] → live MIDI path"
      "\n\nMIDI CLIPS + MONITORED INPUT → OUTPUT UNASSIGNED\n\nNo audio signal is produced in this strip." },

    { "no clip and no strip",
      [] (ProjectModel& m) {
          // A track exists but is not selected; the text must ask for a selection instead of
          // falling back on the only track.
          m.addAudioTrack (1, "Voice");
          return TeachingSelection {};
      },
      true,
      "Aucune piste sélectionnée", "Sélectionnez un clip dans la piste dont vous souhaitez examiner le trajet.",
      "No track selected", "Select a clip in the track whose path you want to examine." },
};

TEST_F (TeachingTexts, TheSignalPathOfEachKindOfTrackInBothLanguages)
{
    for (const auto& c : pathCases)
    {
        SCOPED_TRACE (c.name);
        ProjectModel model;
        const auto selection = c.build (model);
        // Captures the case by reference, which holds because the callback is used only within
        // this turn of the loop.
        auto available = [&c] (const pedagogical::InstrumentTrack&) { return c.midiInputAvailable; };

        // The language has to be set before the text is built; a box that already exists keeps the
        // words it was made with.
        setActiveInterfaceLanguage (InterfaceLanguage::French);
        const auto french = makeSignalPathBox (model, selection, available);
        EXPECT_EQ (french.title, utf8 (c.titleFr));
        EXPECT_EQ (french.message, utf8 (c.messageFr));

        setActiveInterfaceLanguage (InterfaceLanguage::English);
        const auto english = makeSignalPathBox (model, selection, available);
        EXPECT_EQ (english.title, utf8 (c.titleEn));
        EXPECT_EQ (english.message, utf8 (c.messageEn));
        // The comparisons above only prove that the text equals the table. This also catches a
        // French piece left in the expected English itself.
        expectNoFrenchLeft (english.title);
        expectNoFrenchLeft (english.message);
    }
}

TEST_F (TeachingTexts, TheSelectedClipsTrackIsExplainedBeforeTheMixerStrip)
{
    ProjectModel model;
    // Copies the id at once, so nothing depends on the track's place in memory when more is added
    // to the model.
    const auto voice = model.addAudioTrack (1, "Voice").id;
    auto& lead = model.addInstrumentTrack ("Lead");
    pedagogical::MidiClip riff;
    // The id is the one thing the selection needs to find the clip and, through it, the track.
    riff.id = "riff";
    lead.clips.push_back (riff);
    const auto leadId = lead.id;
    auto available = [] (const pedagogical::InstrumentTrack&) { return true; };

    TeachingSelection clipAndStrip;
    clipAndStrip.clipId = "riff";
    clipAndStrip.mixerTrackId = voice;
    // The strip belongs to Voice, so a message equal to that of Lead's own strip shows that the
    // clip decided.
    EXPECT_EQ (makeSignalPathBox (model, clipAndStrip, available).message, makeSignalPathBox (model, strip (leadId), available).message);

    // A clip that no longer exists leaves the choice to the strip.
    clipAndStrip.clipId = "deleted";
    // No language is set in this test: it relies on French being the one a test starts with.
    EXPECT_EQ (makeSignalPathBox (model, clipAndStrip, available).title, utf8 ("Trajet du signal — Voice"));
}

//==============================================================================
// Inspector details

// The part of a text between a label and the next line break.
juce::String lineAfter (const juce::String& text, const char* label)
{
    // The labels passed in begin with a line break, which ties the match to the start of a line.
    // Converting to a juce::String first makes length() count characters rather than bytes, so
    // accented labels are skipped correctly.
    const auto key = utf8 (label);
    const int at = text.indexOf (key);
    if (at < 0)
        return "<no line " + key.trim() + ">";
    // On the last line there is no further break, and the rest of the text is returned whole.
    return text.substring (at + key.length()).upToFirstOccurrenceOf ("\n", false, false);
}

TEST_F (TeachingTexts, AClipsMediaRateIsComparedWithTheProjectsAndItsRepeatSourceIsNamed)
{
    ProjectModel model;
    model.sampleRate = 44100.0;
    auto& track = model.addAudioTrack (1, "Voice");
    // The file is never created: the inspector's text is made from the model's fields, and the
    // rate is set by hand below.
    auto& original = model.appendAudioClip (track, juce::File::getCurrentWorkingDirectory().getChildFile ("take.wav"), 2.0);
    original.name = "Take 1";
    const auto originalId = original.id;

    struct RateCase
    {
        // In hertz, as stored in the clip; zero stands for a project file that did not record the
        // rate.
        double rate;
        const char* french;
        const char* english;
    };
    // Against the session's 44100 Hz, a rate 0.9 Hz away reads as the same and prints as 44,1 kHz,
    // while 48000 Hz adds the remark on adapted playback. French writes a decimal comma, English a
    // point.
    const RateCase rates[] = {
        { 0.0, "inconnue (ancien manifeste)", "unknown (old manifest)" },
        { 48000.0, "48,0 kHz — différente de la session, lecture adaptée sans modifier le fichier",
          "48.0 kHz — differs from the session, playback adapted without changing the file" },
        { 44100.0, "44,1 kHz", "44.1 kHz" },
        { 44100.9, "44,1 kHz", "44.1 kHz" },
    };
    for (const auto& r : rates)
    {
        SCOPED_TRACE (r.rate);
        track.clips[0].sourceSampleRate = r.rate;
        setActiveInterfaceLanguage (InterfaceLanguage::French);
        EXPECT_EQ (lineAfter (makeAudioClipInspectorText (model, track, track.clips[0]), "\nFréquence média : "), utf8 (r.french));
        setActiveInterfaceLanguage (InterfaceLanguage::English);
        EXPECT_EQ (lineAfter (makeAudioClipInspectorText (model, track, track.clips[0]), "\nMedia sample rate: "), utf8 (r.english));
    }

    setActiveInterfaceLanguage (InterfaceLanguage::French);
    // A copy that is not added to the track. It can therefore still be described after the track's
    // clips are cleared.
    auto repeat = track.clips[0];
    repeat.id = "repeat";
    repeat.name = "Take 1 (2)";
    // The link is the original's id; the name Take 1 in the text has to be looked up through it.
    repeat.repeatSourceId = originalId;
    EXPECT_EQ (lineAfter (makeAudioClipInspectorText (model, track, repeat), "\nRépétition : "), utf8 ("OUI — source : Take 1"));
    EXPECT_EQ (lineAfter (makeAudioClipInspectorText (model, track, track.clips[0]), "\nRépétition : "), utf8 ("NON"));

    // Removes the clip the id points to, so the lookup fails and the text must say that the source
    // was not found.
    track.clips.clear();
    EXPECT_EQ (lineAfter (makeAudioClipInspectorText (model, track, repeat), "\nRépétition : "), utf8 ("OUI — source : source introuvable"));
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    EXPECT_EQ (lineAfter (makeAudioClipInspectorText (model, track, repeat), "\nRepeat: "), utf8 ("YES — source: source not found"));
}

TEST_F (TeachingTexts, SendLinesFollowTheAuxiliariesThatExist)
{
    ProjectModel model;
    auto& track = model.addAudioTrack (1, "Voice");
    // Both sends get values before any auxiliary exists, so that the lines appear by virtue of the
    // auxiliaries and not of the levels.
    track.delaySendDb = -60.0;
    track.reverbSendDb = 0.0;
    track.reverbSendMuted = true;
    track.reverbSendPreFader = true;
    setActiveInterfaceLanguage (InterfaceLanguage::French);

    // Builds the text anew at each call, so it sees auxiliaries added in between. The prefix is
    // French, so it works only while French is active.
    auto sendLines = [&] {
        juce::StringArray lines;
        lines.addLines (makeAudioTrackInspectorText (model, track, true));
        juce::StringArray sends;
        for (auto& line : lines)
            if (line.startsWith (utf8 ("Départ vers ")))
                sends.add (line);
        return sends;
    };

    EXPECT_TRUE (sendLines().isEmpty());

    // Although named for a delay, the first send is the one that feeds this reverb: position
    // decides. At -60 dB the line says SILENCE rather than ACTIF.
    model.auxTracks = { aux ("a1", "Verb", pedagogical::AuxEffect::reverb) };
    EXPECT_EQ (sendLines(), juce::StringArray (utf8 ("Départ vers AUX 1 — Verb : −∞ · SILENCE · POST-FADER")));

    // The name repeats the default label, and the line must then read AUX 2 once, not AUX 2 — AUX
    // 2.
    model.auxTracks.push_back (aux ("a2", "AUX 2", pedagogical::AuxEffect::delay));
    // The second send is at 0 dB but muted: the level is still shown and the state reads MUTE,
    // which keeps it apart from a send turned fully down.
    EXPECT_EQ (sendLines(), juce::StringArray (utf8 ("Départ vers AUX 1 — Verb : −∞ · SILENCE · POST-FADER"),
                                               utf8 ("Départ vers AUX 2 : 0,0 dB · MUTE · PRÉ-FADER")));

    // The same lines close an instrument track's text.
    auto& lead = model.addInstrumentTrack ("Lead");
    // Only the first send is raised; the second keeps its default and reads as −∞.
    lead.delaySendDb = -3.0;
    EXPECT_TRUE (makeInstrumentTrackInspectorText (model, lead, true)
                     .endsWith (utf8 ("\nDépart vers AUX 1 — Verb : -3,0 dB · ACTIF · POST-FADER\nDépart vers AUX 2 : −∞ · SILENCE · POST-FADER")));

    setActiveInterfaceLanguage (InterfaceLanguage::English);
    EXPECT_TRUE (makeInstrumentTrackInspectorText (model, lead, true)
                     .endsWith (utf8 ("\nSend to AUX 1 — Verb: -3.0 dB · ACTIVE · POST-FADER\nSend to AUX 2: −∞ · SILENCE · POST-FADER")));
}

TEST_F (TeachingTexts, MissingInputsAndOutputsAreSaidAndAnExternalTrackShowsNoMixer)
{
    ProjectModel model;
    // Present so that the external track's text below has a send it could list; its full
    // comparison shows that it does not.
    model.auxTracks = { aux ("a1", "Verb", pedagogical::AuxEffect::reverb) };
    auto& voice = model.addAudioTrack (1, "Voice");
    // The input is named but reported as absent by the false passed below, so the name has to be
    // kept and marked.
    voice.inputName = "In 7";
    voice.recordArmed = true;
    auto& ext = model.addInstrumentTrack ("Ext");
    ext.instrument = pedagogical::externalInstrumentType;
    // Neither id nor name: the track still reads as listening to all inputs, and the false passed
    // below adds that no device is available.
    ext.midiInputId = {};
    setActiveInterfaceLanguage (InterfaceLanguage::French);

    const auto audio = makeAudioTrackInspectorText (model, voice, false);
    EXPECT_EQ (lineAfter (audio, "\nEntrée : "), utf8 ("In 7 — INDISPONIBLE dans le format attendu"));
    EXPECT_EQ (lineAfter (audio, "\nArmement : "), utf8 ("ACTIF"));
    // Without a name the input is unassigned, and availability no longer matters.
    voice.inputName = {};
    EXPECT_EQ (lineAfter (makeAudioTrackInspectorText (model, voice, false), "\nEntrée : "), utf8 ("non assignée"));

    // Compares the whole text, not single lines, because the point is also what is absent: no
    // output, level or send after the MIDI destination.
    EXPECT_EQ (makeInstrumentTrackInspectorText (model, ext, false),
               utf8 ("PISTE MIDI EXTERNE\n\nNom : Ext\nEntrée MIDI : Toutes les entrées — AUCUN PÉRIPHÉRIQUE DISPONIBLE"
                     "\nArmement MIDI : INACTIF\nMonitoring MIDI : INACTIF\nDestination MIDI : non assignée"));

    ext.midiOutputName = "Synth Out";
    ext.midiOutputAvailable = true;
    ext.midiChannel = 3;
    ext.recordArmed = true;
    EXPECT_EQ (makeInstrumentTrackInspectorText (model, ext, true),
               utf8 ("PISTE MIDI EXTERNE\n\nNom : Ext\nEntrée MIDI : Toutes les entrées"
                     "\nArmement MIDI : ACTIF\nMonitoring MIDI : INACTIF\nDestination MIDI : Synth Out · canal 3"));

    setActiveInterfaceLanguage (InterfaceLanguage::English);
    // Only the language differs from the previous text, so a field lost in translation would show
    // here.
    const auto english = makeInstrumentTrackInspectorText (model, ext, true);
    EXPECT_EQ (english, utf8 ("EXTERNAL MIDI TRACK\n\nName: Ext\nMIDI input: All inputs"
                              "\nMIDI arming: ACTIVE\nMIDI monitoring: INACTIVE\nMIDI destination: Synth Out · channel 3"));
}

// A clip wins over a time selection, a time selection of 0.01 s or more over the mixer's strip.
TEST_F (TeachingTexts, TheSelectionDescribedIsTheClipThenTheRangeThenTheStrip)
{
    ProjectModel model;
    auto& voice = model.addAudioTrack (1, "Voice");
    auto& clip = model.appendAudioClip (voice, juce::File::getCurrentWorkingDirectory().getChildFile ("take.wav"), 2.0);
    clip.name = "Take 1";
    const auto clipId = clip.id;
    const auto voiceId = voice.id;
    // Two callbacks, audio tracks first and instrument tracks second. Both answer false, which
    // must not affect which selection is described.
    const InputAvailability none { [] (const pedagogical::AudioTrack&) { return false; },
                                   [] (const pedagogical::InstrumentTrack&) { return false; } };
    setActiveInterfaceLanguage (InterfaceLanguage::French);

    struct Case
    {
        // Each row fills the four selection fields and gives the heading of the inspector and the
        // title of the explanation, which have to agree on the winner.
        const char* name;
        juce::String clip;
        double start, end;
        juce::String strip;
        const char* inspectorHeading;
        const char* explanationTitle;
    };
    // The limit is inclusive: 1.0 to 1.01 s is described as a range, 1.0 to 1.009 s gives way to
    // the strip. A clip id that no longer exists, with no range or strip behind it, counts as no
    // selection at all.
    const Case cases[] = {
        { "clip, range and strip", clipId, 1.0, 3.0, voiceId, "CLIP AUDIO", "Comprendre — clip audio" },
        { "range of 0.01 s and strip", {}, 1.0, 1.01, voiceId, "SÉLECTION TEMPORELLE", "Comprendre — sélection temporelle" },
        { "range under 0.01 s and strip", {}, 1.0, 1.009, voiceId, "PISTE AUDIO", "Comprendre — piste audio" },
        { "a clip that is gone", "deleted", 0.0, 0.0, {}, "AUCUNE SÉLECTION", "Aucune sélection" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Filled by position: clip, start, end, strip. Two of the fields are strings, so swapping
        // them would still compile.
        const TeachingSelection selection { c.clip, c.start, c.end, c.strip };
        EXPECT_TRUE (makeInspectorText (model, selection, none).startsWith (utf8 (c.inspectorHeading)));
        EXPECT_EQ (makeSelectionExplanation (model, selection).title, utf8 (c.explanationTitle));
    }
}

// An explanation that reaches the composite translation whole, in French, keeps its name.
TEST_F (TeachingTexts, FrenchExplanationsAroundANameTranslateAsComposites)
{
    setActiveInterfaceLanguage (InterfaceLanguage::French);
    ProjectModel model;
    auto& voice = model.addAudioTrack (1, "Voice");
    auto& clip = model.appendAudioClip (voice, juce::File::getCurrentWorkingDirectory().getChildFile ("take.wav"), 2.0);
    TeachingSelection clipSelection;
    clipSelection.clipId = clip.id;
    // Both messages are built while French is active and kept, because the translation is to be
    // given finished French text with a name already inside.
    const auto clipMessage = makeSelectionExplanation (model, clipSelection).message;
    const auto trackMessage = makeSelectionExplanation (model, strip (voice.id)).message;

    setActiveInterfaceLanguage (InterfaceLanguage::English);
    // The file name sits in the middle of the sentence and must come through unchanged, with
    // English quotation marks around it.
    EXPECT_EQ (translateComposite (clipMessage),
               utf8 ("This clip is a non-destructive occurrence of “take.wav”. Moving it, trimming it, or changing its gain or fades does "
                     "not change this source file."));
    EXPECT_EQ (translateComposite (trackMessage),
               utf8 ("The track “Voice” receives a hardware signal, organises its clips, applies its inserts and sends its output to a "
                     "group or the master."));
}

//==============================================================================
TEST_F (TeachingTexts, TheGlossaryHoldsItsFifteenEntriesInOrderInBothLanguages)
{
    // Takes the words before the dash of each entry, so order and number are checked without
    // repeating the definitions.
    auto terms = [] (const juce::String& message) {
        juce::StringArray entries;
        // addTokens splits at any single character of its separator string, so a blank line cannot
        // be given as one. It is first replaced by a control character that the text does not
        // contain.
        entries.addTokens (message.replace ("\n\n", "\x01"), "\x01", {});
        juce::StringArray found;
        for (auto& entry : entries)
            found.add (entry.upToFirstOccurrenceOf (utf8 (" — "), false, false));
        return found;
    };

    setActiveInterfaceLanguage (InterfaceLanguage::French);
    const auto french = makeGlossaryBox();
    EXPECT_EQ (french.title, utf8 ("Glossaire MAO"));
    // Joined into one string, so a missing, extra or misplaced term fails a single comparison that
    // shows the whole list.
    EXPECT_EQ (terms (french.message).joinIntoString ("|"),
               utf8 ("PISTE|CLIP|MÉDIA SOURCE|INSERT|SEND / DÉPART|AUXILIAIRE|GROUPE|ARMEMENT|MONITORING|MONO / STÉRÉO"
                     "|FADER / PANORAMIQUE|PRÉ / POST-FADER|MIDI|INSTRUMENT|MASTER"));
    // The first and last entries are checked with their definitions, which the list of terms above
    // leaves out.
    EXPECT_TRUE (french.message.startsWith (utf8 ("PISTE — canal qui organise, traite et route un signal.\n\nCLIP — ")));
    EXPECT_TRUE (french.message.endsWith (utf8 ("\n\nMASTER — somme interne finale du projet avant la sortie matérielle.")));

    // One wrong character anywhere would leave the whole glossary in French.
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    const auto english = makeGlossaryBox();
    EXPECT_EQ (english.title, "DAW glossary");
    // SEND / DÉPART becomes a single SEND, so the English terms are compared with their own list
    // and not matched word for word.
    EXPECT_EQ (terms (english.message).joinIntoString ("|"),
               "TRACK|CLIP|SOURCE MEDIA|INSERT|SEND|AUXILIARY|GROUP|ARMING|MONITORING|MONO / STEREO|FADER / PAN|PRE / POST-FADER"
               "|MIDI|INSTRUMENT|MASTER");
    expectNoFrenchLeft (english.message);
}
} // namespace
} // namespace zendrel::test
