// The instrument of a track: its menu, what each pick does, the sampler's sample chosen from good
// and bad files, and what a change of instrument does to the open editors, the standalone
// groovebox list and playback.

#include "InstrumentHostSupport.h"

namespace zendrel::test
{
namespace
{
// The box shown for a refused file is checked against these two texts, title and message together,
// so a change to the wording in the application has to be repeated here.
const char* const incompatibleTitle = "Échantillon incompatible";
const char* const incompatibleText = "Choisissez un fichier WAV, AIF ou AIFF mono ou stéréo, non vide et doté d’une fréquence valide.";

// Base of the plain tests and of the three table-driven fixtures below, which each add a
// WithParamInterface for their own row type.
class InstrumentChoice : public InstrumentHostFixture
{
protected:
    // Hands back the track's id, with which the tests call the commands and then look up the
    // track, its plugin and its editor afresh after a change.
    juce::String makeTrack (const juce::String& type) { return makeInstrumentProject (type); }
};

//==============================================================================
struct MenuCase
{
    // Becomes the suffix of the test's name through the lambda at the end of the table, so it has
    // to be unique there and made of letters, digits and underscores.
    const char* name;
    const char* type;
    bool english;
    // The expected menu, one string per line: "# " marks a heading, "--" a separator and "(v)" the
    // ticked item. The leading number is the item's id, the same one that the pick table further
    // down hands to chooseMenuItem.
    std::vector<const char*> lines;
};

class InstrumentMenu : public InstrumentChoice, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P (InstrumentMenu, OffersTheBuiltInInstrumentsWithTheTracksOneTicked)
{
    const auto& c = GetParam();
    // The language has to be set before the menu is asked for, since the labels are compared as
    // displayed. Rows without the flag expect French.
    if (c.english)
        setActiveInterfaceLanguage (InterfaceLanguage::English);
    const auto id = makeTrack (c.type);

    main->chooseInstrumentType (id);

    // Comparing whole arrays catches a line that is missing, added or out of order, as well as a
    // wrong label or tick.
    juce::StringArray expected;
    for (auto* line : c.lines)
        expected.add (utf8Text (line));
    EXPECT_EQ (lastMenu(), expected);
    EXPECT_TRUE (boxes().empty());
}

// The first six lines are common to the three rows apart from the tick and the language. A sampler
// then adds item 3 and a groovebox item 5, so the ids are not in display order: 6 stands before
// either of them.
INSTANTIATE_TEST_SUITE_P (
    Table, InstrumentMenu,
    ::testing::Values (
        MenuCase { "synthesiser", "synth", false,
                   { "# Instrument interne", "1 Synthétiseur (Zevi/Dud) (v)", "2 Sampler", "4 Groovebox", "--", "6 Ouvrir l’instrument…" } },
        MenuCase { "sampler", "sampler", false,
                   { "# Instrument interne", "1 Synthétiseur (Zevi/Dud)", "2 Sampler (v)", "4 Groovebox", "--", "6 Ouvrir l’instrument…",
                     "3 Changer l’échantillon…" } },
        MenuCase { "groovebox_in_english", "groovebox", true,
                   { "# Built-in instrument", "1 Synthesizer (Zevi/Dud)", "2 Sampler", "4 Groovebox (v)", "--", "6 Open instrument…",
                     "5 Open groovebox…" } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (InstrumentChoice, TheMenuIsRefusedDuringATakeAndAbsentForAnExternalTrack)
{
    // Three situations in turn: the menu asked for during a take, asked for on an external track,
    // and asked for while idle but answered during a take.
    const auto id = makeTrack (pedagogical::synthInstrumentType);

    setBusy (true);
    main->chooseInstrumentType (id);
    expectTakeGuardBox ("changer l’instrument de la piste");
    EXPECT_TRUE (menus().empty());

    setBusy (false);
    // The box from the first part is still recorded; without this the emptiness check below would
    // fail. An external track is expected to stay silent, with neither a menu nor a box.
    dialogs.shown.clear();
    // Written straight into the model, so it adds no undo entry and the count of 0 at the end
    // still speaks for the picks alone.
    model().findInstrumentTrack (id)->instrument = pedagogical::externalInstrumentType;
    main->chooseInstrumentType (id);
    EXPECT_TRUE (dialogs.shown.empty());

    // A pick that arrives once a take has started is refused too.
    model().findInstrumentTrack (id)->instrument = pedagogical::synthInstrumentType;
    // The check made on opening cannot cover this case, because the menu is already up when the
    // take begins. Item 4 would turn the synthesiser into a groovebox; the unchanged type and the
    // empty undo history show that the pick was dropped.
    main->chooseInstrumentType (id);
    setBusy (true);
    dialogs.chooseMenuItem (4);
    expectTakeGuardBox ("changer l’instrument de la piste");
    EXPECT_EQ (track (id).instrument, pedagogical::synthInstrumentType);
    EXPECT_EQ (undoDepth(), 0u);
    setBusy (false);
}

//==============================================================================
enum class StoredSample
{
    // The track's source is left just as makeInstrumentProject set it up.
    none,
    usable,
    // A file that exists and is named .wav but holds text, so testing for existence or extension
    // would not be enough to reject it.
    unreadable
};

struct PickCase
{
    const char* name;
    const char* type;
    // What samplerSource refers to before the pick. It decides whether item 2 can switch at once
    // or has to ask for a file first.
    StoredSample stored;
    // The id of the picked item; 0 is a menu closed without a choice.
    int item;
    const char* typeAfter;
    // The expected depth after the pick. It stays 0 when a chooser opens, because the change waits
    // for the file.
    size_t undoEntries;
    bool chooser;
    const char* windowPrefix; // the editor window that opens, or null
};

class InstrumentMenuPick : public InstrumentChoice, public ::testing::WithParamInterface<PickCase>
{
};

TEST_P (InstrumentMenuPick, ChangesTheInstrumentOrOpensWhatItNames)
{
    // One pick is checked for four effects: the track's type, the undo depth, a file chooser and
    // an editor window. A row names the effects it expects, and the others must be absent.
    const auto& c = GetParam();
    const auto id = makeTrack (c.type);
    // The source goes directly into the model rather than through a command, so the undo depth
    // below counts the pick and not this preparation.
    if (c.stored == StoredSample::usable)
        model().findInstrumentTrack (id)->samplerSource = sine ("ancien.wav", 330.0);
    if (c.stored == StoredSample::unreadable)
    {
        const auto text = home.folder.getChildFile ("texte.wav");
        text.replaceWithText ("pas du son");
        model().findInstrumentTrack (id)->samplerSource = text;
    }

    main->chooseInstrumentType (id);
    // If the menu had not been answered, the rows that expect no change would pass without testing
    // anything, so the test stops here.
    ASSERT_TRUE (dialogs.chooseMenuItem (c.item));

    EXPECT_EQ (track (id).instrument, juce::String (c.typeAfter));
    EXPECT_EQ (undoDepth(), c.undoEntries);
    EXPECT_TRUE (boxes().empty());

    const auto choosers = shownOfKind (RecordingDialogs::Kind::fileChooser);
    // Has to be an assertion that ends the test, since choosers[0] is read next.
    ASSERT_EQ (choosers.size(), c.chooser ? 1u : 0u);
    if (c.chooser)
    {
        EXPECT_EQ (choosers[0].title, utf8Text ("Choisir l’échantillon du sampler"));
        EXPECT_EQ (choosers[0].chooser.patterns, "*.wav;*.aif;*.aiff");
        // With a stored source the chooser starts in the test's folder, where that source lies,
        // even when the file turned out to be unreadable. With none it starts in the user's music
        // folder.
        EXPECT_EQ (choosers[0].chooser.initialFileOrFolder, c.stored == StoredSample::none
                                                                ? juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                                                                : home.folder);
        // Cancelling leaves the track as it was.
        dialogs.chooseFileAnswer ({});
        EXPECT_EQ (track (id).instrument, juce::String (c.typeAfter));
        EXPECT_EQ (undoDepth(), c.undoEntries);
    }

    // Both lists are added up, so a window that opens in the wrong one, or a second window beside
    // the expected one, is noticed.
    const auto windows = MainComponentTestAccess::editorWindows (*main).size() + MainComponentTestAccess::grooveboxWindows (*main).size();
    if (c.windowPrefix == nullptr)
    {
        EXPECT_EQ (windows, 0);
    }
    else
    {
        // A window's id is its prefix followed by the track's id, and the prefix also tells which
        // list to search. Asking for the instrument of a groovebox must therefore end up in the
        // groovebox list.
        const auto windowId = juce::String (c.windowPrefix) + id;
        auto& list = windowId.startsWith ("groovebox:") ? MainComponentTestAccess::grooveboxWindows (*main)
                                                        : MainComponentTestAccess::editorWindows (*main);
        EXPECT_EQ (windows, 1);
        EXPECT_NE (findEditorWindow (list, windowId), nullptr);
    }
}

// Two rows pick an id that the synthesiser's menu does not list, 3 and 5. The answer still
// arrives, so its handler has to check the track's type itself and do nothing. Picking the type
// that the track already has adds no undo entry, while a real switch adds one.
INSTANTIATE_TEST_SUITE_P (
    Table, InstrumentMenuPick,
    ::testing::Values (
        PickCase { "synthesiser_again_changes_nothing", "synth", StoredSample::none, 1, "synth", 0, false, nullptr },
        PickCase { "groovebox", "synth", StoredSample::none, 4, "groovebox", 1, false, nullptr },
        PickCase { "synthesiser_from_groovebox", "groovebox", StoredSample::none, 1, "synth", 1, false, nullptr },
        PickCase { "sampler_without_sample_asks_for_one", "synth", StoredSample::none, 2, "synth", 0, true, nullptr },
        PickCase { "sampler_with_an_unreadable_sample_asks_for_one", "synth", StoredSample::unreadable, 2, "synth", 0, true, nullptr },
        PickCase { "sampler_with_its_earlier_sample_switches_at_once", "synth", StoredSample::usable, 2, "sampler", 1, false, nullptr },
        PickCase { "sampler_again_changes_nothing", "sampler", StoredSample::usable, 2, "sampler", 0, false, nullptr },
        PickCase { "change_sample", "sampler", StoredSample::usable, 3, "sampler", 0, true, nullptr },
        PickCase { "change_sample_of_a_synthesiser_does_nothing", "synth", StoredSample::usable, 3, "synth", 0, false, nullptr },
        PickCase { "open_groovebox", "groovebox", StoredSample::none, 5, "groovebox", 0, false, "groovebox:" },
        PickCase { "open_groovebox_of_a_synthesiser_does_nothing", "synth", StoredSample::none, 5, "synth", 0, false, nullptr },
        PickCase { "open_instrument", "sampler", StoredSample::usable, 6, "sampler", 0, false, "instrument:" },
        PickCase { "open_instrument_of_a_groovebox_opens_the_groovebox", "groovebox", StoredSample::none, 6, "groovebox", 0, false,
                   "groovebox:" },
        PickCase { "dismissed", "synth", StoredSample::none, 0, "synth", 0, false, nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// An 8-bit mono WAV whose header claims more samples than the sampler can hold.
juce::File writeOverlongWav (const juce::File& file)
{
    // One channel at 8 bits makes a sample one byte, so the size patched in below, 0xfffffff0 =
    // 4294967280, is also the number of samples claimed, above the 2147483647 that a signed 32-bit
    // int can hold. The file itself stays tiny, with 100 real samples.
    enginetest::writeWav (file, 1, 48000.0, 100, [] (int, int) { return 0.25f; }, 8);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    // The search starts after the 12 bytes of "RIFF", the overall size and "WAVE". The bound i + 8
    // keeps the chunk's name and its four size bytes inside the buffer, for the comparison as well
    // as for the copy.
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            // The chunk's size follows its name, little-endian: 0xfffffff0 bytes.
            const juce::uint8 size[] { 0xf0, 0xff, 0xff, 0xff };
            std::memcpy (data + i + 4, size, 4);
            break;
        }
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

struct SampleCase
{
    const char* name;
    // A function rather than a finished file, because the table is built before the fixture and
    // its folder exist.
    std::function<juce::File (const juce::File& folder)> make;
    int loadedLength; // samples the sampler holds afterwards; 0: the file is refused
};

class SampleFile : public InstrumentChoice, public ::testing::WithParamInterface<SampleCase>
{
};

TEST_P (SampleFile, IsLoadedByTheSamplerOrRefusedWithItsMessage)
{
    const auto& c = GetParam();
    const auto id = makeTrack (pedagogical::synthInstrumentType);
    // A copy and not a reference, taken before the file is chosen, so that a refused file can be
    // shown to leave the document's text untouched.
    const auto before = model();
    const auto file = c.make (home.folder);

    main->chooseSamplerSource (id);
    ASSERT_TRUE (dialogs.chooseFileAnswer (file));

    // A refusal has to come before any change is made: same document, no undo entry, and the
    // synthesiser's plugin still in the edit. The checks after the return apply to accepted files.
    if (c.loadedLength == 0)
    {
        expectOnlyBox (incompatibleTitle, incompatibleText);
        EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
        EXPECT_EQ (undoDepth(), 0u);
        EXPECT_NE (synthPlugin (id), nullptr) << "the edit still plays the synthesiser";
        return;
    }

    EXPECT_TRUE (boxes().empty());
    EXPECT_EQ (track (id).instrument, pedagogical::samplerInstrumentType);
    EXPECT_EQ (track (id).samplerSource, file);
    // The new type and the new source share one entry, so a single undo takes both back.
    EXPECT_EQ (undoDepth(), 1u);
    auto* sampler = samplerPlugin (id);
    ASSERT_NE (sampler, nullptr);
    // The length is counted per channel, as seconds times rate: 0.5 s at 48000 Hz is 24000, and
    // the stereo AIFF of 0.5 s at 44100 Hz is 22050, not twice that.
    EXPECT_EQ (pedagogical::SamplerTestPeer::sampleLength (*sampler), c.loadedLength);
    EXPECT_GT (peak (renderEdit (0.5)), 0.1f) << "the note plays the sample";
}

// The refused rows differ in their reason. The .bwf row holds proper WAV audio and fails on its
// extension, the text row has the right extension and fails on its content, and the three-channel
// row is readable but neither mono nor stereo.
INSTANTIATE_TEST_SUITE_P (
    Table, SampleFile,
    ::testing::Values (
        SampleCase { "mono_wav", [] (auto& folder) { return enginetest::writeDc (folder.getChildFile ("kick.wav"), 1, 48000.0, 0.5, 0.5f); },
                     24000 },
        SampleCase { "stereo_aiff", [] (auto& folder) { return writeAiff (folder.getChildFile ("pad.aiff"), 2, 44100.0, 0.5, 0.5f); }, 22050 },
        SampleCase { "stereo_aif", [] (auto& folder) { return writeAiff (folder.getChildFile ("pad.aif"), 2, 44100.0, 0.25, 0.5f); }, 11025 },
        SampleCase { "empty_wav", [] (auto& folder) { return enginetest::writeWav (folder.getChildFile ("vide.wav"), 1, 48000.0, 0, {}); }, 0 },
        SampleCase { "three_channels",
                     [] (auto& folder) { return enginetest::writeDc (folder.getChildFile ("trois.wav"), 3, 48000.0, 0.5, 0.5f); }, 0 },
        SampleCase { "text_named_wav",
                     [] (auto& folder) {
                         // The text begins with the four letters of a real WAV header, so a look
                         // at the extension and those first bytes would not reject it.
                         auto f = folder.getChildFile ("texte.wav");
                         f.replaceWithText ("RIFF mais pas du son");
                         return f;
                     },
                     0 },
        SampleCase { "wav_data_named_bwf",
                     [] (auto& folder) { return enginetest::writeDc (folder.getChildFile ("diffusion.bwf"), 1, 48000.0, 0.5, 0.5f); }, 0 },
        SampleCase { "longer_than_the_sampler_holds", [] (auto& folder) { return writeOverlongWav (folder.getChildFile ("long.wav")); }, 0 },
        SampleCase { "missing_file", [] (auto& folder) { return folder.getChildFile ("absent.wav"); }, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (InstrumentChoice, ASampleTheSamplerRefusesAtALaterRebuildIsNamed)
{
    const auto id = makeTrack (pedagogical::samplerInstrumentType);
    // Shows that a sample was loaded at first; without this the length of 0 at the end could not
    // be put down to the rebuild.
    ASSERT_GT (pedagogical::SamplerTestPeer::sampleLength (*samplerPlugin (id)), 0);

    // The project keeps the same path while the bytes behind it change, so the bad file is met by
    // the rebuild and not by the check made when a file is chosen.
    writeOverlongWav (track (id).samplerSource);
    main->syncEngineFromProject (true);

    const auto shown = boxes();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, utf8Text ("Médias manquants"));
    EXPECT_TRUE (shown[0].message.contains (utf8Text ("Basse — sampler : La durée ou la fréquence de l’échantillon est invalide.")))
        << shown[0].message;
    // The sampler is still there but empty; it must not go on holding the audio of the earlier
    // file.
    EXPECT_EQ (pedagogical::SamplerTestPeer::sampleLength (*samplerPlugin (id)), 0);
}

TEST_F (InstrumentChoice, TheSampleChooserAndItsAnswerAreRefusedDuringATake)
{
    const auto id = makeTrack (pedagogical::synthInstrumentType);

    setBusy (true);
    main->chooseSamplerSource (id);
    expectTakeGuardBox ("changer l’échantillon du sampler");
    EXPECT_TRUE (shownOfKind (RecordingDialogs::Kind::fileChooser).empty());

    setBusy (false);
    dialogs.shown.clear();
    // The chooser opens while idle and is answered during the take. The answer is a proper sine
    // file, so the refusal comes from the take and not from the file.
    main->chooseSamplerSource (id);
    setBusy (true);
    dialogs.chooseFileAnswer (sine ("plus-tard.wav", 440.0));
    expectTakeGuardBox ("changer l’échantillon du sampler");
    EXPECT_EQ (track (id).instrument, pedagogical::synthInstrumentType);
    EXPECT_EQ (undoDepth(), 0u);
    setBusy (false);
}

//==============================================================================
TEST_F (InstrumentChoice, ANewSampleKeepsTheSamplerEditorOpenAndAnotherInstrumentClosesIt)
{
    const auto id = makeTrack (pedagogical::samplerInstrumentType);
    main->showInstrumentEditor (id);
    // Kept to compare addresses: the same pointer after the new sample means that the editor was
    // not closed and made again.
    auto* editor = instrumentEditor (id);
    ASSERT_NE (editor, nullptr);

    const auto other = sine ("autre.wav", 440.0);
    main->setSamplerSourceFromChooser (id, other);
    EXPECT_EQ (undoDepth(), 1u);
    ASSERT_EQ (instrumentEditor (id), editor);
    // The editor takes in the new source when it polls, so one poll is run by hand before its
    // state is read.
    poll (*editor);
    EXPECT_EQ (editor->getState().samplerSource, other);

    // This closes the editor, so the pointer taken above must not be used from here on.
    main->changeTrackInstrument (id, pedagogical::grooveboxInstrumentType, {});
    EXPECT_EQ (undoDepth(), 2u);
    EXPECT_EQ (instrumentEditor (id), nullptr);
    EXPECT_EQ (track (id).instrument, pedagogical::grooveboxInstrumentType);
}

TEST_F (InstrumentChoice, AGrooveboxPlayingOnItsOwnStopsWhenTheTrackTakesAnotherInstrument)
{
    const auto id = makeTrack (pedagogical::grooveboxInstrumentType);
    // Set in the model alone at first; the sync passes it to the engine before standalone playback
    // is switched on.
    model().findInstrumentTrack (id)->groovebox.syncMode = 1;
    main->syncEngineFromProject (true);
    main->setGrooveboxStandalonePlayback (id, true);
    main->showGrooveboxEditor (id);
    ASSERT_TRUE (MainComponentTestAccess::standaloneGrooveboxTrackIds (*main).contains (id));

    main->changeTrackInstrument (id, pedagogical::synthInstrumentType, {});

    // The track's id has to leave the list together with the groovebox, or the list would name a
    // track that has no groovebox to play.
    EXPECT_TRUE (MainComponentTestAccess::standaloneGrooveboxTrackIds (*main).isEmpty());
    EXPECT_EQ (grooveboxEditor (id), nullptr);
    EXPECT_NE (synthPlugin (id), nullptr);
}

TEST_F (InstrumentChoice, AChangeDuringPlaybackRebuildsAndPlaysOn)
{
    const auto id = makeTrack (pedagogical::synthInstrumentType);
    // Playback starts before the change, so the transport has to be running again once the
    // synthesiser's plugin has been replaced by a groovebox.
    main->getEdit()->getTransport().play();

    main->changeTrackInstrument (id, pedagogical::grooveboxInstrumentType, {});

    EXPECT_NE (main->findGrooveboxPlugin (id), nullptr);
    EXPECT_TRUE (main->getEdit()->getTransport().isPlaying());
    main->getEdit()->getTransport().stop (false, false);
}

TEST_F (InstrumentChoice, AChangeIsRefusedDuringATake)
{
    const auto id = makeTrack (pedagogical::synthInstrumentType);
    // The command is called directly, without the menu, so it needs a guard of its own besides the
    // one that protects the menu.
    setBusy (true);
    main->changeTrackInstrument (id, pedagogical::grooveboxInstrumentType, {});
    expectTakeGuardBox ("changer l’instrument de la piste");
    EXPECT_EQ (track (id).instrument, pedagogical::synthInstrumentType);
    EXPECT_EQ (undoDepth(), 0u);
    setBusy (false);
}
} // namespace
} // namespace zendrel::test
