// New tracks from the Track menu and its keys: the kind, the name counted by kind, a usable input,
// one undo entry and an edit that holds the track; the limits of two auxiliaries and two groups.

#include "TrackCommandsSupport.h"

namespace zendrel::test
{
namespace
{
// Runs track creation through a live main component and checks the project model, the undo depth
// and the engine edit together. The table drives one test body twice per row, once through the
// menu and once through the key, so both routes must give the same result. The rule tests below
// call the add methods directly and cover the limit on auxiliaries and groups, naming after a
// removal, missing inputs and the interface language. Each test builds its main component before
// it touches the model.
struct CreationCase
{
    const char* name;
    int menuItem;
    juce::KeyPress key;
    // What the project holds afterwards, beside the stereo track "Voix" it starts with.
    size_t audioTracks, instrumentTracks, auxTracks, groups;
    const char* newName;
    int channels;             // audio tracks
    const char* inputName;    // audio tracks
    const char* instrument;   // instrument tracks
};

const auto ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
const auto ctrlAlt = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;

// The four counts include the starting track, so an audio row expects 2 and the other rows keep 1.
// "Audio 2" follows from that count, although no track is called "Audio 1".
const CreationCase creationCases[] {
    { "mono", 24, juce::KeyPress ('a', ctrlShift, 0), 2, 0, 0, 0, "Audio 2", 1, "In 1", "" },
    { "stereo", 25, juce::KeyPress ('a', ctrlAlt, 0), 2, 0, 0, 0, "Audio 2", 2, "In 1 + In 2", "" },
    { "instrument", 26, juce::KeyPress ('i', ctrlShift, 0), 1, 1, 0, 0, "Instrument 1", 0, "", "synth" },
    { "external", 27, juce::KeyPress ('m', ctrlShift, 0), 1, 1, 0, 0, "MIDI externe", 0, "", "external" },
    { "auxiliary", 28, juce::KeyPress ('u', ctrlShift, 0), 1, 0, 1, 0, "AUX 1", 0, "", "" },
    { "group", 29, juce::KeyPress ('g', ctrlShift, 0), 1, 0, 0, 1, "GROUPE 1", 0, "", "" },
};

class TrackCreation : public TrackCommandsFixture, public ::testing::WithParamInterface<std::tuple<CreationCase, bool>>
{
};

TEST_P (TrackCreation, AddsTheKindWithItsNameAndInputInOneUndoEntry)
{
    const auto& [c, byKey] = GetParam();
    auto& m = makeLiveMain();
    model().addAudioTrack (2, "Voix");
    // The starting track went straight into the model, so the edit has to be brought level with it
    // before the command runs. This setup leaves no undo entry, which is why the depth checked
    // later is exactly 1.
    m.syncEngineFromProject (false);
    // A copy taken after "Voix" is added, so the undo below must return to one track, not to an
    // empty project.
    const auto before = model();

    if (byKey)
        EXPECT_TRUE (m.keyPressed (c.key));
    else
        m.menuItemSelected (c.menuItem, 2);

    // These are assertions that end the test on failure, because the branches below call back() on
    // the lists and that is undefined on an empty one.
    ASSERT_EQ (model().tracks.size(), c.audioTracks);
    ASSERT_EQ (model().instrumentTracks.size(), c.instrumentTracks);
    ASSERT_EQ (model().auxTracks.size(), c.auxTracks);
    ASSERT_EQ (model().groupTracks.size(), c.groups);
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_TRUE (m.hasUnsavedChanges());

    // The expected counts tell which kind the row creates. Audio is tested against 2 because the
    // starting track already accounts for 1.
    if (c.audioTracks == 2)
    {
        const auto& track = model().tracks.back();
        EXPECT_EQ (track.name, utf8Text (c.newName)) << "counted by kind: the existing track's name plays no part";
        EXPECT_EQ (track.channels, c.channels);
        EXPECT_EQ (track.inputName, utf8Text (c.inputName));
        EXPECT_TRUE (m.isAudioInputAvailable (track));
    }
    else if (c.instrumentTracks == 1)
    {
        const auto& track = model().instrumentTracks.back();
        EXPECT_EQ (track.name, utf8Text (c.newName));
        EXPECT_EQ (track.instrument, c.instrument);
        EXPECT_EQ (track.midiChannel, 1);
    }
    else if (c.auxTracks == 1)
    {
        EXPECT_EQ (model().auxTracks.back().name, c.newName);
    }
    else
    {
        EXPECT_EQ (model().groupTracks.back().name, c.newName);
    }

    EXPECT_EQ (m.getEdit()->getNumAudioTracks(), makeEngineTrackLayout (model()).total()) << "the edit was rebuilt";

    // Only the external track asks for its destination at once.
    const auto shownPrompts = prompts();
    ASSERT_EQ (shownPrompts.size(), juce::String (c.instrument) == "external" ? 1u : 0u);
    if (! shownPrompts.empty())
    {
        EXPECT_EQ (shownPrompts[0].title, "Sortie MIDI externe");
    }

    // A single undo must restore both sides: the document text and the edit, which goes back to
    // the one engine track of "Voix".
    m.undo();
    EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
    EXPECT_EQ (m.getEdit()->getNumAudioTracks(), 1);
}

INSTANTIATE_TEST_SUITE_P (Table, TrackCreation, ::testing::Combine (::testing::ValuesIn (creationCases), ::testing::Bool()),
                          [] (const auto& info) {
                              // GoogleTest needs unique names made of letters, digits and
                              // underscores, so the route is appended, as in "mono_by_key" and
                              // "mono_by_menu".
                              return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) ? "_by_key" : "_by_menu");
                          });

//==============================================================================
class TrackCreationRules : public TrackCommandsFixture
{
};

TEST_F (TrackCreationRules, AThirdAuxiliaryOrGroupIsRefusedBeforeTheModelIsTouched)
{
    auto& m = makeLiveMain();
    for (int i = 0; i < 2; ++i)
    {
        m.addAuxTrack();
        m.addGroupTrack();
    }
    ASSERT_EQ (undoDepth(), 4u);
    const auto full = model();

    m.addAuxTrack();
    expectOnlyBox ("Limite atteinte", "Le projet accepte deux pistes auxiliaires au maximum.");
    // expectOnlyBox demands exactly one box, so the auxiliary refusal has to be cleared before the
    // group refusal is checked.
    dialogs.shown.clear();
    m.addGroupTrack();
    expectOnlyBox ("Limite atteinte", "Le projet accepte deux groupes au maximum.");

    EXPECT_EQ (undoDepth(), 4u);
    EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), full));
}

TEST_F (TrackCreationRules, AGroupIsNamedByTheCountOfGroupsNotByTheNamesInUse)
{
    auto& m = makeLiveMain();
    m.addGroupTrack();
    m.addGroupTrack();
    ASSERT_TRUE (model().removeGroupTrack (model().groupTracks[0].id));
    // With the survivor renamed, no group holds a default name. Picking the first free name would
    // give "GROUPE 1", while counting the one remaining group gives "GROUPE 2".
    model().groupTracks[0].name = "Batterie";

    m.addGroupTrack();
    ASSERT_EQ (model().groupTracks.size(), 2u);
    EXPECT_EQ (model().groupTracks[1].name, "GROUPE 2");
}

TEST_F (TrackCreationRules, ANewTrackWithoutAnInputOfItsWidthKeepsNone)
{
    auto& m = makeLiveMain();
    auto& devices = m.getEngine().getDeviceManager();
    // Leaves only the mono inputs enabled, so a stereo track finds nothing of its width while a
    // mono track still can.
    for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
        devices.getWaveInDevice (i)->setEnabled (! devices.getWaveInDevice (i)->isStereoPair());

    // The stereo track comes first and must stay without an input instead of taking a mono one;
    // the mono track then shows that "In 1" was still available.
    m.addAudioTrack (2);
    m.addAudioTrack (1);

    ASSERT_EQ (model().tracks.size(), 2u);
    EXPECT_EQ (model().tracks[0].inputName, "");
    EXPECT_FALSE (m.isAudioInputAvailable (model().tracks[0]));
    EXPECT_EQ (model().tracks[1].inputName, "In 1");
}

TEST_F (TrackCreationRules, NamesFollowTheInterfaceLanguage)
{
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    auto& m = makeLiveMain();
    m.addAudioTrack (1);
    m.addExternalMidiTrack();
    m.addGroupTrack();

    EXPECT_EQ (model().tracks[0].name, "Audio 1");
    EXPECT_EQ (model().instrumentTracks[0].name, "External MIDI");
    EXPECT_EQ (model().groupTracks[0].name, "GROUP 1");
}
} // namespace
} // namespace zendrel::test
