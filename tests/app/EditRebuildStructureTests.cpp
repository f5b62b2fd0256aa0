// The engine objects a rebuild makes carry exactly the model's settings, in the track order and
// plugin order the in-place commands rely on.

#include "RebuildTestSupport.h"

#include "editors/AuxEditorParameters.h"
#include "app/InstrumentSettings.h"
#include "engine/DeviceTestSupport.h"
#include "plugins/InsertTestSupport.h"
#include "plugins/InstrumentTestPeers.h"

#include <engine/ChorusPlugin.h>

namespace zendrel::test
{
namespace
{
using pedagogical::StandardCompressorPlugin;
using pedagogical::StandardEqualiserPlugin;

// Reads the types in list order, so comparing the result with an expected array checks presence,
// number and order of the plugins together.
juce::StringArray pluginTypes (engine::PluginList& list)
{
    juce::StringArray types;
    for (auto* p : list)
        types.add (p->getPluginType());
    return types;
}

// Settings whose every field differs from its default and from the others, inside the ranges
// the plugins keep, so that a field handed to the wrong place shows.
pedagogical::StandardInsertParameters distinctInserts()
{
    // The values go in as doubles, while the plugins publish floats. Neighbouring fields differ in
    // size or sign, as with 3.5 dB, 900 Hz and 1.7 for one band, so two swapped fields fail the
    // comparison instead of passing by chance.
    pedagogical::StandardInsertParameters p;
    p.eqInputGainDb = 1.5;
    p.eqHighPassEnabled = true;
    p.eqHighPassFrequencyHz = 95.0;
    p.eqLowGainDb = -2.5;
    p.eqLowFrequencyHz = 140.0;
    p.eqMidGainDb = 3.5;
    p.eqMidFrequencyHz = 900.0;
    p.eqMidQ = 1.7;
    p.eqHighMidGainDb = -4.5;
    p.eqHighMidFrequencyHz = 4200.0;
    p.eqHighMidQ = 0.8;
    p.eqHighGainDb = 5.5;
    p.eqHighFrequencyHz = 9000.0;
    p.eqLowPassEnabled = true;
    p.eqLowPassFrequencyHz = 15000.0;
    p.eqOutputGainDb = -1.25;
    p.compressorInputGainDb = 2.25;
    p.compressorThresholdDb = -21.0;
    p.compressorRatio = 3.0;
    p.compressorAttackMs = 12.0;
    p.compressorReleaseMs = 180.0;
    p.compressorOutputGainDb = 4.75;
    return p;
}

// Checks one strip's equaliser and compressor against the model's settings. It finds each plugin
// by type and not by position, so it also suits strips whose compressor comes first. A failed
// ASSERT leaves only this helper; the calling test goes on, and the label in where tells which
// strip was wrong.
void expectInsertsCarry (engine::PluginList& list, const pedagogical::StandardInsertParameters& m, const juce::String& where)
{
    auto* eq = list.findFirst<StandardEqualiserPlugin>();
    auto* comp = list.findFirst<StandardCompressorPlugin>();
    ASSERT_NE (eq, nullptr) << where;
    ASSERT_NE (comp, nullptr) << where;

    // The peer reaches the settings the plugin has published, and copyFields gives a plain copy
    // that the checks below can read field by field.
    const auto e = inserttest::Peer::published (*eq).copyFields();
    // Each pair holds the published value and then the model's. The failure message prints the
    // index, so the order matters when reading it: 0 is the input gain, 6 the mid Q and 13 the
    // output gain.
    const std::pair<float, double> eqFields[] = {
        { e.inputGainDb, m.eqInputGainDb }, { e.highPassFrequencyHz, m.eqHighPassFrequencyHz },
        { e.lowGainDb, m.eqLowGainDb }, { e.lowFrequencyHz, m.eqLowFrequencyHz },
        { e.midGainDb, m.eqMidGainDb }, { e.midFrequencyHz, m.eqMidFrequencyHz }, { e.midQ, m.eqMidQ },
        { e.highMidGainDb, m.eqHighMidGainDb }, { e.highMidFrequencyHz, m.eqHighMidFrequencyHz },
        { e.highMidQ, m.eqHighMidQ }, { e.highGainDb, m.eqHighGainDb }, { e.highFrequencyHz, m.eqHighFrequencyHz },
        { e.lowPassFrequencyHz, m.eqLowPassFrequencyHz }, { e.outputGainDb, m.eqOutputGainDb },
    };
    // The model's double is narrowed to float before comparing. A value such as 1.7 has no exact
    // binary form, so its float and double versions differ slightly, and only a float comparison
    // is fair.
    for (size_t i = 0; i < std::size (eqFields); ++i)
        EXPECT_FLOAT_EQ (eqFields[i].first, (float) eqFields[i].second) << where << ", equaliser field " << i;
    // The two filter switches are booleans and do not fit the table of numbers, so they are
    // compared on their own.
    EXPECT_EQ (e.highPassEnabled, m.eqHighPassEnabled) << where;
    EXPECT_EQ (e.lowPassEnabled, m.eqLowPassEnabled) << where;

    const auto c = inserttest::Peer::published (*comp).copyFields();
    // Same layout as the equaliser table: published value first, model value second. Index 2 is
    // the ratio.
    const std::pair<float, double> compFields[] = {
        { c.inputGainDb, m.compressorInputGainDb }, { c.thresholdDb, m.compressorThresholdDb },
        { c.ratio, m.compressorRatio }, { c.attackMs, m.compressorAttackMs },
        { c.releaseMs, m.compressorReleaseMs }, { c.outputGainDb, m.compressorOutputGainDb },
    };
    for (size_t i = 0; i < std::size (compFields); ++i)
        EXPECT_FLOAT_EQ (compFields[i].first, (float) compFields[i].second) << where << ", compressor field " << i;
}

// Adds nothing to RebuildFixture; it only gives these tests a suite name of their own while they
// share the fixture's model and build().
struct RebuildStructure : public RebuildFixture {};

// Fills one model with every kind of track, builds it once, then checks the edit one aspect at a
// time. Engine tracks are addressed by index below: audio tracks at 0 and 1, instruments at 2 and
// 3, the group at 4, the auxiliaries at 5 and 6. Adding a track to the model shifts these indices
// in all the tables.
TEST_F (RebuildStructure, TracksAndPluginsFollowTheModelsOrderAndSettings)
{
    const auto file = dc ("dc.wav", 1, 0.5f);
    const auto inserts = distinctInserts();

    // The id is copied instead of holding on to the returned track, so it stays usable however the
    // model moves its tracks when more are added.
    const auto voice = model.addAudioTrack (1, "Voix").id;
    addClip (voice, file, 0.5, 1.0);
    model.setTrackInsertParameters (voice, inserts);
    // The switches are given as equaliser, then compressor. One on and one off makes an exchange
    // of the two visible in the switch table below.
    model.setAudioTrackInsertsEnabled (voice, true, false);
    model.setAudioTrackMix (voice, -3.0, 0.25, true, false);

    const auto guitar = model.addAudioTrack (2, "Guitare").id;
    // The guitar gets a reversed insert order and its switches but no insert parameters, which is
    // why it is left out of the expectInsertsCarry calls further down.
    model.setCompressorBeforeEq (guitar, true);
    model.setAudioTrackInsertsEnabled (guitar, false, true);
    model.setAudioTrackMix (guitar, 2.0, -0.75, false, true);

    const auto synth = model.addInstrumentTrack ("Synth").id;
    model.setTrackInsertParameters (synth, inserts);
    model.setInstrumentTrackInsertsEnabled (synth, true, true);
    model.setCompressorBeforeEq (synth, true);
    model.setInstrumentTrackMix (synth, -1.0, 0.5, false, false);

    const auto external = model.addInstrumentTrack ("Externe").id;
    // The type is set straight on the track. An external instrument is expected to end with only
    // the fader and the level meter: no synthesiser, no inserts and no sends.
    model.findInstrumentTrack (external)->instrument = pedagogical::externalInstrumentType;

    const auto group = model.addGroupTrack ("Bus")->id;
    model.setTrackInsertParameters (group, inserts);
    model.setGroupInsertsEnabled (group, false, true);
    model.setGroupTrackLevel (group, -4.0, true);
    // The group must exist before its id can be given as an output, so the routing of the guitar
    // and the synthesiser is set only here.
    model.setAudioTrackOutput (guitar, group);
    model.setInstrumentTrackOutput (synth, group);

    const auto delay = model.addAuxTrack()->id;
    model.setAuxEffect (delay, pedagogical::toInt (pedagogical::AuxEffect::delay));
    model.setAuxTrackLevel (delay, -5.0, false);
    const auto chorus = model.addAuxTrack()->id;
    model.setAuxEffect (chorus, pedagogical::toInt (pedagogical::AuxEffect::chorus));
    // Starts from the settings the auxiliary already has, so only the four fields changed below
    // differ. Index 1 is the chorus, because the delay was added first.
    auto chorusSettings = makeAuxEffectSettings (model.auxTracks[1]);
    chorusSettings.chorusDepthMs = 6.5;
    chorusSettings.chorusSpeedHz = 1.25;
    chorusSettings.chorusWidth = 0.6;
    // Switching the effect off has two expected results: the chorus plugin is disabled, and the
    // whole return track comes out muted.
    chorusSettings.effectEnabled = false;
    model.setAuxEffectSettings (chorus, chorusSettings);

    model.setAudioTrackSendLevel (voice, 0, -9.0);
    // The two flags are mute and pre-fader, in that order. Bus 0 is audible and pre-fader, bus 1
    // muted and post-fader, so the voice track ends with one send on each side of its volume
    // plugin.
    model.setAudioTrackSendOptions (voice, 0, false, true);
    model.setAudioTrackSendLevel (voice, 1, -12.0);
    model.setAudioTrackSendOptions (voice, 1, true, false);
    // Only bus 1 is set for the synthesiser, and the guitar's sends are not touched at all. Both
    // tracks are still expected to hold a send for each of the two auxiliaries.
    model.setInstrumentTrackSendLevel (synth, 1, -7.0);

    model.setMasterInsertParameters (inserts);
    model.setMasterInsertsEnabled (false, true);
    model.setMasterLevel (-2.0, false);

    // The result holds the edit, so it must outlive the reference taken from it on the next line.
    auto built = build();
    auto& edit = *built.edit;
    // Two audio tracks, two instruments, one group and two auxiliaries make 7. It is an ASSERT
    // because the checks below index the tracks without looking again.
    ASSERT_EQ (edit.getNumAudioTracks(), 7);

    // The test gives the auxiliaries no names, so the last two entries are the names the model
    // assigns.
    const juce::StringArray names { "Voix", "Guitare", "Synth", "Externe", "Bus", "AUX 1", "AUX 2" };
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (edit.getAudioTrack (i)->getName(), names[i]) << i;

    // The two insert types are taken from the plugins' identities; the others are written out as
    // the type names the engine reports.
    const juce::String eqType = pedagogical::identities::standardEqualiser.typeId;
    const juce::String compType = pedagogical::identities::standardCompressor.typeId;
    struct Layout { int track; juce::StringArray plugins; };
    // Reading track 0: the first auxsend is the pre-fader bus 0, the last the post-fader bus 1.
    // Tracks 1 and 2 have the compressor first, as set above, and an instrument's own plugin comes
    // before its inserts. On a return, the bus input precedes the effect, and both precede the
    // fader.
    const Layout layouts[] = {
        { 0, { eqType, compType, "auxsend", "volume", "level", "auxsend" } },
        { 1, { compType, eqType, "volume", "level", "auxsend", "auxsend" } },
        { 2, { "4osc", compType, eqType, "volume", "level", "auxsend", "auxsend" } },
        { 3, { "volume", "level" } },
        { 4, { eqType, compType, "volume", "level" } },
        { 5, { "auxreturn", "zendrelAuxDelay", "volume", "level" } },
        { 6, { "auxreturn", "chorus", "volume", "level" } },
    };
    for (auto& l : layouts)
        EXPECT_EQ (pluginTypes (edit.getAudioTrack (l.track)->getPluginList()), l.plugins) << "track " << l.track;
    // The compressor-first option was not set for the master, so the equaliser leads.
    const juce::StringArray masterPlugins { eqType, compType, "volume", "level" };
    EXPECT_EQ (pluginTypes (edit.getMasterPluginList()), masterPlugins);

    // Inserts: the strip's settings and switches.
    expectInsertsCarry (edit.getAudioTrack (0)->getPluginList(), inserts, "audio track");
    // This strip has its compressor first, so the call also shows that the settings follow the
    // plugin type and not the slot.
    expectInsertsCarry (edit.getAudioTrack (2)->getPluginList(), inserts, "instrument track");
    expectInsertsCarry (edit.getAudioTrack (4)->getPluginList(), inserts, "group");
    expectInsertsCarry (edit.getMasterPluginList(), inserts, "master");
    // Switches are checked apart from the settings because a disabled insert must still carry its
    // values: the voice's compressor is off here, yet it passed expectInsertsCarry above.
    struct Switches { engine::PluginList* list; bool eq, comp; };
    const Switches switches[] = {
        { &edit.getAudioTrack (0)->getPluginList(), true, false }, { &edit.getAudioTrack (1)->getPluginList(), false, true },
        { &edit.getAudioTrack (2)->getPluginList(), true, true }, { &edit.getAudioTrack (4)->getPluginList(), false, true },
        { &edit.getMasterPluginList(), false, true },
    };
    for (auto& s : switches)
    {
        EXPECT_EQ (s.list->findFirst<StandardEqualiserPlugin>()->isEnabled(), s.eq);
        EXPECT_EQ (s.list->findFirst<StandardCompressorPlugin>()->isEnabled(), s.comp);
    }

    // Faders, mute and solo; groups and returns keep their neutral pan law.
    struct Fader { int track; float volume, pan; int law; bool muted, solo; };
    // The external track 3 is missing since no mix was set for it. The chorus return was given no
    // level either, so it shows 0 dB; the delay return has the -5 dB set above and stays audible.
    const Fader faders[] = {
        { 0, -3.0f, 0.25f, 2, true, false }, { 1, 2.0f, -0.75f, 2, false, true }, { 2, -1.0f, 0.5f, 2, false, false },
        { 4, -4.0f, 0.0f, 0, true, false }, { 5, -5.0f, 0.0f, 0, false, false },
        { 6, 0.0f, 0.0f, 0, true, false },   // the chorus is switched off: its return is silent
    };
    for (auto& f : faders)
    {
        auto* t = edit.getAudioTrack (f.track);
        EXPECT_FLOAT_EQ (t->getVolumePlugin()->getVolumeDb(), f.volume) << f.track;
        EXPECT_FLOAT_EQ (t->getVolumePlugin()->getPan(), f.pan) << f.track;
        EXPECT_EQ (t->getVolumePlugin()->getPanLaw(), f.law) << f.track;
        EXPECT_EQ (t->isMuted(), f.muted) << f.track;
        EXPECT_EQ (t->isSolo(), f.solo) << f.track;
    }
    // The master has its volume plugin outside the tracks, so it cannot be a row in the fader
    // table.
    EXPECT_FLOAT_EQ (edit.getMasterVolumePlugin()->getVolumeDb(), -2.0f);

    // Routing: the guitar and the synthesiser feed the group; the external track has no device here.
    using Kind = engine::AudioTrack::OutputKind;
    // No output was chosen for the voice, and that leads to the master.
    EXPECT_EQ (edit.getAudioTrack (0)->getOutputKind(), Kind::master);
    EXPECT_EQ (edit.getAudioTrack (1)->getOutputTrack(), edit.getAudioTrack (4));
    EXPECT_EQ (edit.getAudioTrack (2)->getOutputTrack(), edit.getAudioTrack (4));
    // The kind stays midiDevice even when no device is found; the empty device name is what says
    // there is no output.
    EXPECT_EQ (edit.getAudioTrack (3)->getOutputKind(), Kind::midiDevice);
    EXPECT_EQ (edit.getAudioTrack (3)->getOutputMidiDeviceName(), juce::String());
    // The rebuild writes what it found back into the model, so the model is changed by a build and
    // not merely read.
    EXPECT_FALSE (model.findInstrumentTrack (external)->midiOutputAvailable);
    EXPECT_EQ (edit.getAudioTrack (4)->getOutputKind(), Kind::master);

    // Sends: bus, level and mute; a muted send keeps its level for when it is unmuted.
    struct Send { int track, bus; float gain; bool muted; };
    // The last row is a send nobody set. It exists all the same, at -60 dB and muted, so turning
    // it up later needs no new plugin.
    const Send sends[] = { { 0, 0, -9.0f, false }, { 0, 1, -12.0f, true }, { 2, 1, -7.0f, false }, { 1, 0, -60.0f, true } };
    for (auto& s : sends)
    {
        // Looked up by bus number and not by position, since the voice's two sends lie on
        // different sides of the fader.
        auto* send = edit.getAudioTrack (s.track)->getAuxSendPlugin (s.bus);
        ASSERT_NE (send, nullptr) << s.track << "/" << s.bus;
        EXPECT_FLOAT_EQ (send->getGainDb(), s.gain) << s.track << "/" << s.bus;
        EXPECT_EQ (send->isMute(), s.muted) << s.track << "/" << s.bus;
    }

    // Returns: their bus, and the effect with the auxiliary's settings.
    EXPECT_EQ (edit.getAudioTrack (5)->getPluginList().findFirst<engine::AuxReturnPlugin>()->getBusNumber(), 0);
    // The bus number is the auxiliary's index in the model: the delay was added first and has bus
    // 0, the chorus bus 1. Sends address the same numbers.
    EXPECT_EQ (edit.getAudioTrack (6)->getPluginList().findFirst<engine::AuxReturnPlugin>()->getBusNumber(), 1);
    auto* chorusPlugin = edit.getAudioTrack (6)->getPluginList().findFirst<engine::ChorusPlugin>();
    EXPECT_DOUBLE_EQ (chorusPlugin->getDepthMs(), 6.5);
    EXPECT_DOUBLE_EQ (chorusPlugin->getSpeedHz(), 1.25);
    EXPECT_DOUBLE_EQ (chorusPlugin->getWidth(), 0.6);
    // The mix is not among the settings changed above. A return is expected to carry the effect
    // alone, hence a full proportion.
    EXPECT_DOUBLE_EQ (chorusPlugin->getMixProportion(), 1.0);
    EXPECT_FALSE (chorusPlugin->isEnabled());

    // Running the routing again finds everything in place.
    syncBusRoutingToEngine (edit, model);
    for (auto& l : layouts)
        EXPECT_EQ (pluginTypes (edit.getAudioTrack (l.track)->getPluginList()), l.plugins) << "again, track " << l.track;
}

TEST_F (RebuildStructure, TempoClickCountInAndMidiClipsComeFromTheModel)
{
    // Counts of 0, 1 and 2 bars map to the mode with the same number. Values outside that range,
    // here 3 and -1, fall back to mode 0.
    struct Case { int countInBars, mode; };
    for (auto c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 3, 0 }, Case { -1, 0 } })
    {
        // Each case needs its own build, as the count-in is read from the model when the edit is
        // made.
        model.countInBars = c.countInBars;
        EXPECT_EQ (build().edit->getCountInMode(), c.mode) << c.countInBars;
    }

    juce::String message;
    // The clip positions in seconds below depend on this tempo, so the test stops here if the
    // model refuses it.
    ASSERT_TRUE (model.setTempo (90.0, message));
    model.metronomeEnabled = true;
    const auto id = model.addInstrumentTrack ("Synth").id;
    model.findInstrumentTrack (id)->midiChannel = 5;
    // Start and length are in beats: the clip covers beats 4 to 6.
    auto& clip = model.addMidiClip (*model.findInstrumentTrack (id), 4.0, 2.0, "Motif");
    model.addMidiNote (clip, 60, 0.5, 1.0, 90);
    model.addMidiNote (clip, 64, 1.5, 2.0, 70); // runs past the clip's end: cut there
    // Copied while the clip reference is fresh; the later calls and checks identify the clip by
    // id.
    const auto clipId = clip.id;
    model.setClipEnabled (clipId, false);

    auto built = build();
    auto& edit = *built.edit;
    EXPECT_DOUBLE_EQ (edit.getTempoSequence().getBpm(), 90.0);
    EXPECT_TRUE (edit.clickTrackEnabled.load());
    EXPECT_TRUE (edit.clickTrackEmphasiseBars.load());
    EXPECT_FALSE (edit.clickTrackRecordingOnly.load());
    EXPECT_EQ (edit.getEditFile(), mediaFolder().getChildFile ("session.tracktionedit"));
    EXPECT_TRUE (built.mediaFolderWritable);

    // The pair list is indexed right after this, so a wrong size has to end the test.
    ASSERT_EQ (built.midiClipsById.size(), 1u);
    EXPECT_EQ (built.midiClipsById[0].first, clipId);
    auto* engineClip = built.midiClipsById[0].second;
    EXPECT_EQ (engineClip->getName(), "Motif");
    // Beats become seconds through the tempo: 4 beats at 90 BPM are 4 * 60 / 90, about 2.667 s,
    // and the end at beat 6 is 4 s.
    EXPECT_DOUBLE_EQ (engineClip->getPosition().start, 4.0 * 60.0 / 90.0);
    EXPECT_DOUBLE_EQ (engineClip->getPosition().end, 6.0 * 60.0 / 90.0);
    EXPECT_EQ (engineClip->getMidiChannel(), 5);
    // A clip disabled in the model is still built, but muted, so it can be switched on again
    // without a rebuild.
    EXPECT_TRUE (engineClip->isMuted());
    const auto& notes = engineClip->getSequence().getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].noteNumber, 60);
    // Note starts count from the clip's start and not from the song's, so this is 0.5 and not 4.5.
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 0.5);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 1.0);
    EXPECT_EQ (notes[0].velocity, 90);
    // The note starts at 1.5 in a clip of 2 beats, so 0.5 of its 2 beats remains.
    EXPECT_DOUBLE_EQ (notes[1].lengthBeats, 0.5);
}

// The build moves these flags out of the model into two id lists in its result and clears them in
// the model. A caller that wants them back has to reapply them from the lists.
TEST_F (RebuildStructure, ArmingAndMonitoringLeaveTheModelForTheBuild)
{
    auto& a = model.addAudioTrack (1, "A");
    a.recordArmed = true;
    const auto aId = a.id;
    auto& b = model.addAudioTrack (2, "B");
    b.inputMonitoring = true;
    const auto bId = b.id;
    auto& i = model.addInstrumentTrack ("I");
    i.recordArmed = true;
    i.inputMonitoring = true;
    const auto iId = i.id;

    auto built = build();
    // Audio tracks come before instrument tracks in both lists. The instrument has both flags set
    // and so appears in each.
    EXPECT_EQ (built.armedTrackIds, juce::StringArray (aId, iId));
    EXPECT_EQ (built.monitoredTrackIds, juce::StringArray (bId, iId));
    for (auto& t : model.tracks)
        EXPECT_FALSE (t.recordArmed || t.inputMonitoring);
    EXPECT_FALSE (model.instrumentTracks[0].recordArmed || model.instrumentTracks[0].inputMonitoring);
}

TEST_F (RebuildStructure, AnUnwritableMediaFolderStillGivesAnEdit)
{
    // A plain file stands where a parent folder would be needed. No folder can be created under
    // it, whatever rights the test runs with.
    const auto blocker = te.folder.getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    // Calls the builder directly, because build() would use the fixture's own media folder.
    auto built = buildEditFromProject (te.engine, model, blocker.getChildFile ("Media"), {});
    ASSERT_NE (built.edit, nullptr);
    EXPECT_FALSE (built.mediaFolderWritable);
}

TEST_F (RebuildStructure, AGrooveboxIsHandedItsPatternTempoAndClock)
{
    juce::String message;
    ASSERT_TRUE (model.setTempo (100.0, message));
    const auto id = model.addInstrumentTrack ("Drums").id;
    model.setInstrumentType (id, pedagogical::grooveboxInstrumentType, {});
    // Voice 0, step 2, value 3: the three numbers differ, so an exchanged argument would show in
    // the check on the built plugin.
    model.setGrooveboxStep (id, 0, 2, 3);
    model.setGrooveboxSyncMode (id, pedagogical::toInt (pedagogical::GrooveboxSyncMode::standalone));

    // Whether a standalone groovebox is running is not kept in the model. It is passed to the
    // build as a list of track ids, so the same model is built twice, without and with the id.
    for (bool running : { false, true })
    {
        auto built = build (running ? juce::StringArray { id } : juce::StringArray {});
        auto* groovebox = built.edit->getAudioTrack (0)->getPluginList().findFirst<pedagogical::GrooveboxPlugin>();
        ASSERT_NE (groovebox, nullptr);
        const auto p = groovebox->getParameters();
        EXPECT_EQ (p.voices[0].steps[2], 3);
        EXPECT_FALSE (p.syncToProject);
        EXPECT_EQ (p.standaloneRunning, running);
        // The project tempo is handed over even though the pattern runs on its own clock, and
        // whether or not it is running.
        EXPECT_DOUBLE_EQ (pedagogical::GrooveboxTestPeer (*groovebox).projectTempo(), 100.0);
    }
}

// The list is pruned in place. One id of each kind goes in: a track that does not exist, an
// instrument that is no groovebox, a groovebox left in its initial sync mode, and a standalone
// one, which alone remains.
TEST_F (RebuildStructure, PruningKeepsOnlyGrooveboxesOnTheirOwnTempo)
{
    const auto synth = model.addInstrumentTrack ("S").id;
    const auto following = model.addInstrumentTrack ("G1").id;
    model.setInstrumentType (following, pedagogical::grooveboxInstrumentType, {});
    const auto standalone = model.addInstrumentTrack ("G2").id;
    model.setInstrumentType (standalone, pedagogical::grooveboxInstrumentType, {});
    model.setGrooveboxSyncMode (standalone, pedagogical::toInt (pedagogical::GrooveboxSyncMode::standalone));

    juce::StringArray ids { "gone", synth, following, standalone };
    pruneStandaloneGrooveboxTrackIds (ids, model);
    EXPECT_EQ (ids, juce::StringArray ({ standalone }));
}

// Needs chosen MIDI ports, so it sets up its own engine instead of using the fixture. Every case
// gets a fresh model but shares the engine and its devices.
TEST (RebuildExternalOutput, TheFirstReachableDeviceTheTrackNamesBecomesItsOutput)
{
    struct Case
    {
        const char* name;
        // Identifiers carry a "midiout:" prefix before the port name. An empty string here or in
        // the name means the track states nothing.
        const char* outputId;
        const char* outputName;
        const char* expectedDevice;   // empty: no output
    };
    // Ports: "Synth A", "Synth B", two ports named "Twin" (unreachable by name), "Off" (disabled).
    const Case cases[] = {
        { "by identifier", "midiout:Synth B", "Synth A", "Synth B" },
        { "by name", "", "Synth A", "Synth A" },
        { "identifier wins over name", "midiout:Synth A", "Synth B", "Synth A" },
        { "a name shared by two ports", "", "Twin", "" },
        { "a disabled device", "midiout:Off", "", "" },
        { "an absent device", "midiout:Gone", "", "" },
        { "nothing named: the first reachable", "", "", "Synth A" },
    };

    enginetest::TestEngine te;
    registerBuiltInPlugins (te.engine);
    auto midi = std::make_shared<enginetest::FakeMidiBackend::State>();
    // The ports are filled in before initialise, so the devices already exist when one is looked
    // up and disabled below.
    midi->outputs = enginetest::ports ({ { "Synth A", "1:0" }, { "Synth B", "2:0" }, { "Twin", "3:0" }, { "Twin", "4:0" },
                                        { "Off", "5:0" } });
    te.engine.setDeviceBackends (std::make_unique<enginetest::DummyAudioBackend>(),
                                 std::make_unique<enginetest::FakeMidiBackend> (midi));
    auto& devices = te.engine.getDeviceManager();
    devices.initialise (2, 2);
    ASSERT_NE (devices.findMidiOutputDeviceForID ("midiout:Off"), nullptr);
    // Done once, before the loop, so the port stays disabled for all cases.
    devices.findMidiOutputDeviceForID ("midiout:Off")->setEnabled (false);

    for (auto& c : cases)
    {
        pedagogical::ProjectModel model;
        auto& track = model.addInstrumentTrack ("Ext");
        track.instrument = pedagogical::externalInstrumentType;
        track.midiOutputId = c.outputId;
        track.midiOutputName = c.outputName;

        auto built = buildEditFromProject (te.engine, model, te.folder.getChildFile ("Media"), {});
        auto* engineTrack = built.edit->getAudioTrack (0);
        EXPECT_EQ (engineTrack->getOutputKind(), engine::AudioTrack::OutputKind::midiDevice) << c.name;
        // Falling back to the first reachable device happens only when both fields are empty. A
        // track naming "midiout:Gone" gets no output, so its notes do not land on some other
        // device.
        EXPECT_EQ (engineTrack->getOutputMidiDeviceName(), juce::String (c.expectedDevice)) << c.name;
        // The model's flag must agree with the engine: true exactly when a device name is
        // expected.
        EXPECT_EQ (model.instrumentTracks[0].midiOutputAvailable, juce::String (c.expectedDevice).isNotEmpty()) << c.name;
    }
}

} // namespace
} // namespace zendrel::test
