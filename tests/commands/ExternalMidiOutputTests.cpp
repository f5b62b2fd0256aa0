// The output port and channel of an external MIDI track, on fake MIDI ports: the track's port is
// found by identifier, then by name; ports the engine cannot reach by name are shown but cannot be
// newly chosen; a port that went away is kept and shown.

#include "TrackCommandsSupport.h"

namespace zendrel::test
{
namespace
{
class ExternalMidiOutput : public TrackCommandsFixture
{
protected:
    // Outputs "Expandeur" and two ports both named "Jumeau".
    MainComponent& makeMainWithOutputs()
    {
        // The twins share a name but have distinct identifiers, which is what makes them
        // unreachable by name. Ports are numbered 0 to 2 here, and the dialog lists them at 1 to 3
        // because its entry 0 means no port.
        midi->outputs = enginetest::ports ({ { "Expandeur", "30:0" }, { "Jumeau", "31:0" }, { "Jumeau", "32:0" } });
        auto& m = makeLiveMain();
        trackId = model().addInstrumentTrack ("Externe").id;
        // The model is written directly and then synced, so the undo history is still empty when a
        // test starts counting its entries.
        model().findInstrumentTrack (trackId)->instrument = pedagogical::externalInstrumentType;
        m.syncEngineFromProject (false);
        return m;
    }

    // Asks the engine for the identifier it gives the port, so the tests do not assume that it
    // equals the text passed to the fake ports.
    juce::String outputId (int index) { return main->getEngine().getDeviceManager().getMidiOutDevice (index)->getDeviceID(); }

    // Looks the record up again on each call, because an undo replaces the model's content and a
    // reference kept from before could be stale.
    pedagogical::InstrumentTrack& track() { return *model().findInstrumentTrack (trackId); }

    // Plays the part of a project loaded with this output already chosen: nothing is recorded for
    // undo and no rebuild is started.
    void store (const juce::String& id, const juce::String& name, int channel = 1)
    {
        track().midiOutputId = id;
        track().midiOutputName = name;
        track().midiChannel = channel;
    }

    // Opens the dialog and returns its port list, the first field of the latest prompt. An
    // expectation is used because a fatal assertion cannot return a value, so a missing prompt
    // gives an empty field.
    PromptField openedList()
    {
        main->showExternalMidiOutputEditor (trackId);
        const auto shown = prompts();
        EXPECT_FALSE (shown.empty());
        return shown.empty() ? PromptField() : shown.back().fields[0];
    }

    // Confirms the dialog just opened with an entry and a channel text.
    void confirm (int entry, const juce::String& channel)
    {
        // The chosen entry travels as text holding its index in the list, and the channel as the
        // raw text typed, so the command itself has to read and check both.
        PromptAnswer answer;
        answer.accepted = true;
        answer.values.set ("output", juce::String (entry));
        answer.values.set ("channel", channel);
        ASSERT_TRUE (dialogs.answerPrompt (answer));
    }

    juce::String trackId;
};

TEST_F (ExternalMidiOutput, TheDialogListsEveryEnabledPortAndDisablesTheOnesSharingAName)
{
    makeMainWithOutputs();
    // Channel 7 differs from the default of 1, so the last expectation proves that the field is
    // filled from the track.
    store ({}, {}, 7);

    main->showExternalMidiOutputEditor (trackId);
    const auto shown = prompts();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Sortie MIDI externe");
    EXPECT_EQ (shown[0].message, utf8Text ("Cette piste ne produit pas de son dans le logiciel. Choisissez le périphérique destinataire et son canal."));
    EXPECT_EQ (shown[0].buttons, lines ({ "Appliquer", "Annuler" }));
    ASSERT_EQ (shown[0].fields.size(), 2u);

    const auto& list = shown[0].fields[0];
    EXPECT_EQ (list.name, "output");
    EXPECT_EQ (list.label, "Sortie MIDI");
    EXPECT_EQ (list.choices, lines ({ utf8Text ("Non assignée"), "Expandeur",
                                      utf8Text ("Indisponible — nom partagé par plusieurs ports : Jumeau — identifiant ") + outputId (1),
                                      utf8Text ("Indisponible — nom partagé par plusieurs ports : Jumeau — identifiant ") + outputId (2) }));
    // Entries 2 and 3 are the twins, ports 1 and 2. Their labels carry the identifier because the
    // name alone would not tell them apart.
    EXPECT_EQ (list.disabledChoices, juce::Array<int> ({ 2, 3 }));
    EXPECT_EQ (list.initialChoice, 0);

    const auto& channel = shown[0].fields[1];
    EXPECT_EQ (channel.name, "channel");
    EXPECT_EQ (channel.label, utf8Text ("Canal MIDI 1–16"));
    EXPECT_EQ (channel.initialText, "7");
}

struct PreselectionCase
{
    const char* name;
    // Index of a port whose identifier is looked up when the test runs, since the engine gives it
    // out only once the ports exist.
    int storedIdOfPort;      // -1: the identifier below
    const char* storedId;
    const char* storedName;
    int expectedChoice;
    const char* appendedLabel; // empty: nothing appended
};

class OutputPreselection : public ExternalMidiOutput, public ::testing::WithParamInterface<PreselectionCase>
{
};

TEST_P (OutputPreselection, FindsTheTracksPortByIdentifierThenByName)
{
    const auto& c = GetParam();
    makeMainWithOutputs();
    // A port index of 0 or more takes precedence over the written identifier.
    store (c.storedIdOfPort >= 0 ? outputId (c.storedIdOfPort) : juce::String (c.storedId), utf8Text (c.storedName));

    const auto list = openedList();

    EXPECT_EQ (list.initialChoice, c.expectedChoice);
    if (juce::String (c.appendedLabel).isEmpty())
    {
        // The four entries are the unassigned one and the three ports: nothing was added for a
        // port that could be found.
        EXPECT_EQ (list.choices.size(), 4);
        return;
    }
    // A remembered port that is gone becomes a fifth entry, at index 4. It is preselected so that
    // confirming keeps it, yet disabled like the other ports that cannot be reached.
    ASSERT_EQ (list.choices.size(), 5);
    EXPECT_EQ (list.choices[4], utf8Text (c.appendedLabel));
    EXPECT_TRUE (list.disabledChoices.contains (4));
}

// The two "Jumeau" rows show the order of the search. With the identifier of port 2 the match is
// entry 3, but the name alone stops at the first twin, entry 2. "Ancien nom" shows that a matching
// identifier wins over a different name.
INSTANTIATE_TEST_SUITE_P (
    Table, OutputPreselection,
    ::testing::Values (
        PreselectionCase { "nothing_stored", -1, "", "", 0, "" },
        PreselectionCase { "by_identifier_even_under_another_name", 0, "", "Ancien nom", 1, "" },
        PreselectionCase { "by_identifier_among_namesakes", 2, "", "Jumeau", 3, "" },
        PreselectionCase { "by_name_without_identifier", -1, "", "Expandeur", 1, "" },
        PreselectionCase { "by_name_the_first_namesake", -1, "", "Jumeau", 2, "" },
        PreselectionCase { "an_unplugged_port_is_remembered", -1, "midiout:parti", "Vieux synthé", 4,
                           "Mémorisée mais indisponible : Vieux synthé — identifiant midiout:parti" },
        PreselectionCase { "a_remembered_name_alone", -1, "", "Vieux synthé", 4, "Mémorisée mais indisponible : Vieux synthé" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (ExternalMidiOutput, ChoosingAReachablePortStoresItAndTheChannelAndTheRebuildFindsIt)
{
    auto& m = makeMainWithOutputs();
    // Kept only to be compared: a different pointer afterwards shows that the confirmation built a
    // new edit.
    auto* editBefore = m.getEdit();

    m.showExternalMidiOutputEditor (trackId);
    // Entry 1 is port 0, one less than the entry because the list opens with the unassigned line.
    confirm (1, "5");

    EXPECT_EQ (track().midiOutputId, outputId (0));
    EXPECT_EQ (track().midiOutputName, "Expandeur");
    EXPECT_EQ (track().midiChannel, 5);
    EXPECT_TRUE (track().midiOutputAvailable) << "the rebuild reached the port";
    EXPECT_NE (m.getEdit(), editBefore);
    EXPECT_EQ (undoDepth(), 1u);

    // "Non assignée" clears both the identifier and the name.
    m.showExternalMidiOutputEditor (trackId);
    confirm (0, "5");
    EXPECT_EQ (track().midiOutputId, "");
    EXPECT_EQ (track().midiOutputName, "");
    EXPECT_EQ (undoDepth(), 2u);

    // Takes back only the second confirmation, so the port chosen by the first one returns.
    m.undo();
    EXPECT_EQ (track().midiOutputName, "Expandeur");
}

TEST_F (ExternalMidiOutput, APortSharingItsNameCanBeKeptButNotNewlyChosen)
{
    auto& m = makeMainWithOutputs();

    m.showExternalMidiOutputEditor (trackId);
    // The answer picks a disabled entry, which the fake dialog lets through. The command must turn
    // it down by itself, without a box or an undo entry.
    confirm (2, "1");
    EXPECT_EQ (track().midiOutputId, "");
    EXPECT_EQ (undoDepth(), 0u);
    EXPECT_TRUE (boxes().empty());

    // Now entry 2 is the port the track already has. Confirming it unchanged adds no entry, and
    // changing the channel from 1 to 9 is accepted although the port is still disabled.
    store (outputId (1), "Jumeau", 1);
    m.showExternalMidiOutputEditor (trackId);
    confirm (2, "1");
    EXPECT_EQ (undoDepth(), 0u) << "nothing changed";
    m.showExternalMidiOutputEditor (trackId);
    confirm (2, "9");
    EXPECT_EQ (track().midiOutputId, outputId (1));
    EXPECT_EQ (track().midiChannel, 9);
    EXPECT_EQ (undoDepth(), 1u);
}

TEST_F (ExternalMidiOutput, AnUnpluggedPortIsKeptWhenOnlyTheChannelChanges)
{
    auto& m = makeMainWithOutputs();
    store ("midiout:parti", utf8Text ("Vieux synthé"), 2);

    m.showExternalMidiOutputEditor (trackId);
    // Entry 4 is the remembered port added after the three real ones. With the stored channel 2
    // nothing differs, so no edit is made.
    confirm (4, "2");
    EXPECT_EQ (undoDepth(), 0u);

    m.showExternalMidiOutputEditor (trackId);
    confirm (4, "3");
    EXPECT_EQ (track().midiOutputId, "midiout:parti");
    EXPECT_EQ (track().midiOutputName, utf8Text ("Vieux synthé"));
    EXPECT_EQ (track().midiChannel, 3);
    // The rebuild looks for the port and does not find it. It only marks it as unavailable and
    // leaves the stored identifier and name alone.
    EXPECT_FALSE (track().midiOutputAvailable);
    EXPECT_EQ (undoDepth(), 1u);
}

struct ChannelCase
{
    const char* name;
    const char* typed;
    int stored; // 0: refused
};

class ChannelValidation : public ExternalMidiOutput, public ::testing::WithParamInterface<ChannelCase>
{
};

TEST_P (ChannelValidation, TakesTheLeadingNumberFrom1To16)
{
    const auto& c = GetParam();
    auto& m = makeMainWithOutputs();
    m.showExternalMidiOutputEditor (trackId);
    confirm (1, c.typed);

    if (c.stored == 0)
    {
        expectOnlyBox ("Canal invalide", "Le canal MIDI doit être compris entre 1 et 16.");
        // A wrong channel refuses the whole confirmation, so a valid port chosen with it is
        // dropped too.
        EXPECT_EQ (track().midiOutputId, "") << "the port is not stored either";
        EXPECT_EQ (undoDepth(), 0u);
        return;
    }
    EXPECT_EQ (track().midiChannel, c.stored);
    EXPECT_EQ (track().midiOutputName, "Expandeur");
}

// Leading spaces and trailing words are ignored, so "5 voix" gives 5. Text without a leading
// number, such as "dix" or an empty field, is refused just like 0, 17 and -3.
INSTANTIATE_TEST_SUITE_P (Table, ChannelValidation,
                          ::testing::Values (ChannelCase { "zero", "0", 0 }, ChannelCase { "seventeen", "17", 0 },
                                             ChannelCase { "letters", "dix", 0 }, ChannelCase { "empty", "", 0 },
                                             ChannelCase { "negative", "-3", 0 }, ChannelCase { "spaces_before", "   5", 5 },
                                             ChannelCase { "letters_after", "5 voix", 5 }, ChannelCase { "sixteen", "16", 16 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ExternalMidiOutput, OnlyAnExternalTrackHasTheDialogAndATakeRefusesTheConfirmation)
{
    auto& m = makeMainWithOutputs();
    const auto synth = model().addInstrumentTrack ("Synth").id;
    m.showExternalMidiOutputEditor (synth);
    EXPECT_TRUE (prompts().empty());

    m.showExternalMidiOutputEditor (trackId);
    // The take starts while the dialog is already open, so the guard has to act when the answer
    // arrives and not only when the dialog is opened.
    setBusy (true);
    confirm (1, "5");
    expectTakeGuardBox ("changer une sortie MIDI");
    EXPECT_EQ (track().midiOutputId, "");

    // The arrangement's hook leaves other tracks alone; the mixer only shows it on external strips.
    setBusy (false);
    // Prompts add up over the test: the count stays at 1 for the synth track and reaches 2 for the
    // external one.
    m.getArrangementView()->onEditMidiOutput (synth);
    EXPECT_EQ (prompts().size(), 1u);
    m.getArrangementView()->onEditMidiOutput (trackId);
    EXPECT_EQ (prompts().size(), 2u);
}
} // namespace
} // namespace zendrel::test
