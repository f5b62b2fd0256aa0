// The mix export: the format menu and its rules, the choosers, the files as outside programs read
// them (soxi, ffprobe), their content against a render of the same edit, the tail of the whole mix, what
// an export leaves of the session, failing destinations and the extension question.

#include "ClipTestSupport.h"
#include "commands/MixExport.h"
#include "model/DocumentTestSupport.h"

#include <plugins/GrooveboxPlugin.h>

#include <csignal>
#include <sys/resource.h>

namespace zendrel::test
{
namespace
{
    // soxi's answer for one field: -r rate, -c channels, -b bits, -s samples, -D seconds, -e encoding, -B bit rate.
    juce::String soxi (const juce::File& file, const char* field)
    {
        // Field by field, the answer comes back as trimmed text, so tests compare it with literal
        // strings. If soxi cannot start, the failure is recorded here and an empty string is
        // returned, which then fails the caller's comparison too.
        juce::ChildProcess process;
        if (! process.start (juce::StringArray { "soxi", field, file.getFullPathName() }, juce::ChildProcess::wantStdOut))
        {
            ADD_FAILURE() << "soxi could not be started";
            return {};
        }
        // The output is read to its end before the wait: a child that fills its pipe blocks until
        // somebody reads, and waiting first could use up the whole timeout.
        const auto output = process.readAllProcessOutput().trim();
        process.waitForProcessToFinish (10000);
        return output;
    }

    // What ffprobe reads of the first audio stream and of the file: codec_name, sample_rate,
    // channels, bit_rate, duration.
    juce::StringPairArray ffprobe (const juce::File& file)
    {
        // Keys are ffprobe's own names. duration is asked of the container only and the other
        // fields of the stream only, so no key is set twice by the two sections. A field ffprobe
        // does not print reads as an empty string.
        juce::StringPairArray fields;
        juce::ChildProcess process;
        if (! process.start (juce::StringArray { "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                                 "stream=codec_name,sample_rate,channels,bit_rate:format=duration",
                                                 "-of", "default=noprint_wrappers=1", file.getFullPathName() },
                             juce::ChildProcess::wantStdOut))
        {
            ADD_FAILURE() << "ffprobe could not be started";
            return fields;
        }
        // With the wrappers turned off each value stands on a line such as sample_rate=48000. The
        // split is at the first equals sign, and lines without one are skipped.
        for (auto& line : juce::StringArray::fromLines (process.readAllProcessOutput()))
            if (line.contains ("="))
                fields.set (line.upToFirstOccurrenceOf ("=", false, false).trim(), line.fromFirstOccurrenceOf ("=", false, false).trim());
        process.waitForProcessToFinish (10000);
        return fields;
    }

    // The file as sox decodes it, 32-bit float WAV beside it, read back.
    juce::AudioBuffer<float> decodeWithSox (const juce::File& file)
    {
        // The decoded copy lies in the same folder as the source and is deleted after reading, so
        // a successful decode adds nothing to a folder whose entries a test may count.
        const auto decoded = file.getSiblingFile (file.getFileNameWithoutExtension() + "-decoded.wav");
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (juce::StringArray { "sox", file.getFullPathName(), "-e", "floating-point", "-b", "32",
                                                        decoded.getFullPathName() }));
        // No output is wanted from sox, but reading until the pipe closes keeps the process from
        // blocking on it. The file is opened only after the process has finished.
        process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);

        juce::WavAudioFormat wav;
        // The stream's ownership passes to the format call; the true argument makes it delete the
        // stream when no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (decoded.createInputStream().release(), true));
        juce::AudioBuffer<float> out;
        if (reader == nullptr)
        {
            ADD_FAILURE() << "sox did not decode " << file.getFullPathName();
            return out;
        }
        // The size comes from the decoded file, not from the project: an MP3 decodes to a little
        // more than the mix it was made from, so callers must look at it by time and not expect an
        // equal sample count.
        out.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&out, 0, out.getNumSamples(), 0, true, true);
        decoded.deleteFile();
        return out;
    }

    // An unreadable file gives an empty buffer and records no failure here. Callers therefore need
    // a check that an empty buffer cannot pass, such as an equal sample count or a level above a
    // threshold.
    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> out;
        if (reader != nullptr)
        {
            out.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&out, 0, out.getNumSamples(), 0, true, true);
        }
        return out;
    }

    // Level of the first channel between two times in seconds. At 48000 Hz, 2.01 to 2.99 covers
    // samples 96480 to 143520. Both ends are clamped to the buffer, and an empty or reversed range
    // gives 0, so a bare upper limit also passes on a buffer that is too short; pair it with a
    // lower limit elsewhere.
    float rmsBetween (const juce::AudioBuffer<float>& b, double rate, double from, double to)
    {
        const int start = juce::jlimit (0, b.getNumSamples(), (int) std::lround (from * rate));
        const int end = juce::jlimit (0, b.getNumSamples(), (int) std::lround (to * rate));
        return end > start ? b.getRMSLevel (0, start, end - start) : 0.0f;
    }

    // PATH set to another value for the object's lifetime.
    struct ScopedPath
    {
        // The old value is taken in the initialiser, before the body overwrites it. The
        // environment belongs to the whole process and is inherited by its children, so while the
        // object lives soxi, ffprobe and sox are looked up in the new PATH as well.
        explicit ScopedPath (const juce::String& path) : previous (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
        {
            ::setenv ("PATH", path.toRawUTF8(), 1);
        }
        ~ScopedPath() { ::setenv ("PATH", previous.toRawUTF8(), 1); }

        // Written back by the destructor, which also runs when a failed ASSERT leaves the test
        // early.
        juce::String previous;
    };

    // PATH without the folders that hold the encoder (the build folder holds none).
    struct ScopedPathWithoutEncoder : ScopedPath
    {
        // No program at all is found by name inside this scope, so tests must close it before they
        // call an outside tool.
        ScopedPathWithoutEncoder() : ScopedPath ("/nonexistent") {}
    };

    // The default value stands for an item that is not in the menu: looking up an unknown id with
    // operator[] yields neither present nor enabled.
    struct MenuItemState
    {
        bool present = false;
        bool enabled = false;
    };

    // Maps item ids to their state. Id 0 belongs to headings and separators, which cannot be
    // chosen, so it is left out. The iterator does not descend into submenus, so only top-level
    // items are seen.
    std::map<int, MenuItemState> menuItemStates (const juce::PopupMenu& menu)
    {
        std::map<int, MenuItemState> states;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID != 0)
                states[it.getItem().itemID] = { true, it.getItem().isEnabled };
        return states;
    }
} // namespace

//==============================================================================
TEST (MixExportTail, LongestPluginTailGrooveboxAndReturns)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // The inputs are the longest plugin tail, the groovebox's own tail and the tail of the
    // returns, in seconds.
    struct Case
    {
        const char* name;
        double engineTail, grooveboxTail, returnTail, expected;
    };
    // Each expected value is the larger of the plugin tail and the sum of groovebox and return
    // tails, once a negative or non-finite input has become 0. With 6, 6 and 3 the sum 9 wins over
    // 6; with 12, 6 and 3 the plugin's 12 wins over 9.
    const Case cases[] = {
        { "nothing rings", 0.0, 0.0, 0.0, 0.0 },
        { "plugin tail alone", 2.5, 0.0, 0.0, 2.5 },
        { "groovebox without return: the plugin tail", 6.0, 6.0, 0.0, 6.0 },
        { "a short return tail is raised to 3 s", 0.4, 0.0, 3.0, 3.0 },
        { "a long plugin tail beats the return's 3 s", 4.2, 0.0, 3.0, 4.2 },
        { "groovebox and return add up", 6.0, 6.0, 3.0, 9.0 },
        { "a longer plugin tail beats their sum", 12.0, 6.0, 3.0, 12.0 },
        { "not finite counts as 0", nan, 6.0, 3.0, 9.0 },
        { "infinite counts as 0", inf, 0.0, 0.0, 0.0 },
        { "negative counts as 0", -1.0, -6.0, 3.0, 3.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (mixExportTail (c.engineTail, c.grooveboxTail, c.returnTail), c.expected) << c.name;
}

TEST (MixExportSpan, SelectionWholeMixAndGrooveboxBar)
{
    // The plan has two ranges: render is what the file will hold, and grooveboxes is the part in
    // which the grooveboxes may play. They differ when a tail follows, because the pattern must
    // stop before the tail starts.
    struct Case
    {
        const char* name;
        std::optional<engine::TimeRange> selection;
        engine::TimeRange edit;
        double grooveboxBar, engineTail, grooveboxTail, returnTail;
        engine::TimeRange render, grooveboxes;
    };
    // A selection is taken as it is, whatever the tails. Without one, the second case adds
    // max(0.5, 0 + 3) = 3 s to the 10 s edit, giving 13 s with grooveboxes until 10 s. In the
    // third case the edit is empty, so the 2 s bar takes its place and the 6 s tail brings the end
    // to 8 s.
    const Case cases[] = {
        { "a selection exactly, no tail", engine::TimeRange { 1.5, 4.0 }, { 0.0, 10.0 }, 2.0, 6.0, 6.0, 3.0, { 1.5, 4.0 }, { 1.5, 4.0 } },
        { "the edit then its tail", std::nullopt, { 0.0, 10.0 }, 2.0, 0.5, 0.0, 3.0, { 0.0, 13.0 }, { 0.0, 10.0 } },
        { "an empty timeline plays one groovebox bar", std::nullopt, { 0.0, 0.0 }, 2.0, 6.0, 6.0, 0.0, { 0.0, 8.0 }, { 0.0, 2.0 } },
        { "nothing at all", std::nullopt, { 0.0, 0.0 }, 0.0, 0.0, 0.0, 0.0, { 0.0, 0.0 }, { 0.0, 0.0 } },
        { "nothing but a ringing return", std::nullopt, { 0.0, 0.0 }, 0.0, 0.0, 0.0, 3.0, { 0.0, 3.0 }, { 0.0, 0.0 } },
    };

    for (const auto& c : cases)
    {
        const auto span = planMixExportSpan (c.selection, c.edit, c.grooveboxBar, c.engineTail, c.grooveboxTail, c.returnTail);
        EXPECT_DOUBLE_EQ (span.render.start, c.render.start) << c.name;
        EXPECT_DOUBLE_EQ (span.render.end, c.render.end) << c.name;
        EXPECT_DOUBLE_EQ (span.grooveboxes.start, c.grooveboxes.start) << c.name;
        EXPECT_DOUBLE_EQ (span.grooveboxes.end, c.grooveboxes.end) << c.name;
    }
}

//==============================================================================
class MixExport : public ClipCommandFixture
{
protected:
    // The base fixture must be set up first, as the model and the home folder used here come from
    // it. The project rate equals the fixture's rate, so an export and a reference render can be
    // compared sample by sample. Tests that make a new main component have to set the rate again
    // themselves.
    void SetUp() override
    {
        ClipCommandFixture::SetUp();
        model().sampleRate = rate;
        exports = home.folder.getChildFile ("exports");
        exports.createDirectory();
    }

public:
    // A 1 kHz sine at half scale, both channels.
    juce::File tone (const juce::String& name, double seconds)
    {
        // The same sample goes to both channels. A sine with a peak of 0.5 has an RMS level of
        // about 0.35, which is the measure behind the level thresholds of the tests.
        return enginetest::writeWav (home.folder.getChildFile (name), 2, rate, (int) std::lround (seconds * rate),
                                     [] (int, int i) { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate); });
    }

    // A stereo track playing a one-second tone from 2 s to 3 s; the edit built, nothing modified.
    juce::String addToneTrack()
    {
        auto& track = addTrack (2, "Voix");
        const auto id = addClip (track.id, tone ("tone.wav", 1.0), 2.0, 1.0, 0.0, 1.0);
        // The order matters: building comes before remembering the saved state, so whatever the
        // build does to the project is already part of what counts as saved.
        build();
        m().rememberSavedProjectState();
        return id;
    }

    // Adds a groovebox with one kick on the first step. Building the edit is left to the caller.
    // Standalone mode alone does not make it play: the caller must also add its id to the list of
    // running standalone grooveboxes.
    pedagogical::InstrumentTrack& addGroovebox (const juce::String& name, bool standalone, double standaloneTempo = 120.0)
    {
        auto& track = model().addInstrumentTrack (name);
        // The id is copied and the track is looked up again after each change, so nothing here
        // depends on the first reference staying valid while the model is edited.
        const auto id = track.id;
        EXPECT_TRUE (model().setInstrumentType (id, pedagogical::grooveboxInstrumentType, {}));
        EXPECT_TRUE (model().setGrooveboxStep (id, pedagogical::toInt (pedagogical::GrooveboxVoice::kick), 0, 3));
        if (standalone)
        {
            EXPECT_TRUE (model().setGrooveboxSyncMode (id, pedagogical::toInt (pedagogical::GrooveboxSyncMode::standalone)));
            // The tempo is written straight into the model and matters only in standalone mode; a
            // groovebox that follows the project ignores the argument.
            model().findInstrumentTrack (id)->groovebox.standaloneTempo = standaloneTempo;
        }
        return *model().findInstrumentTrack (id);
    }

    // The two ends are stored as given, in seconds, without sorting. A test relies on this to pass
    // a selection dragged backwards.
    void selectTime (double start, double end)
    {
        view().rangeStartSeconds = start;
        view().rangeEndSeconds = end;
    }

    // The export as the menu's item and the chooser's answer make it.
    void exportItem (int itemId, const juce::File& chosen)
    {
        // The answer has to be in place before the menu result is handled, because the file
        // chooser takes it during that call. It is cleared afterwards, so a later chooser stays
        // open until a test answers it. Callers read the file right away and so count on the
        // export being finished on return.
        dialogs.chosenFile = chosen;
        m().handleExportMenuResult (itemId);
        dialogs.chosenFile.reset();
    }

    // The format menu exportWav shows, or none when it showed a box instead.
    std::optional<juce::PopupMenu> showFormatMenu()
    {
        // Only what this call adds counts: exactly one new entry, and it must be a menu. A box in
        // place of the menu, or a box beside it, gives none.
        const auto before = dialogs.shown.size();
        m().exportWav();
        if (dialogs.shown.size() == before + 1 && dialogs.shown.back().kind == RecordingDialogs::Kind::menu)
        {
            // Result 0 closes the menu without a choice, so none is left pending and no export
            // starts.
            dialogs.chooseMenuItem (0);
            return dialogs.shown.back().menu;
        }
        return std::nullopt;
    }

    // With no box shown this returns a blank one, so a missing report fails the caller's title
    // comparison instead of reading the end of an empty list.
    RecordingDialogs::Shown lastBox() const
    {
        const auto shown = boxes();
        return shown.empty() ? RecordingDialogs::Shown {} : shown.back();
    }

    // Tests count the entries of this folder to find leftover temporary files, so helpers must not
    // leave anything in it.
    juce::File exports;
};

//==============================================================================
TEST_F (MixExport, FormatMenuFollowsContentSelectionAndEncoder)
{
    // The flags on the last line are the expected menu. whole and wholeMp3 are about items being
    // enabled; selectionItems is about the range items being in the menu at all; selectionMp3 is
    // about their MP3 entries being enabled.
    struct Case
    {
        const char* name;
        std::function<void (MixExport&)> prepare;
        bool selection, encoder;
        bool whole, wholeMp3, selectionItems, selectionMp3;
    };
    // Content and selection are judged apart: an empty track blocks the whole mix, yet a selection
    // over it can still be exported, as the last case shows. A missing encoder turns off the MP3
    // items and leaves the WAV ones alone.
    const Case cases[] = {
        { "clips, encoder on the path", [] (MixExport& f) { f.addToneTrack(); }, false, true, true, true, false, false },
        { "clips, no encoder", [] (MixExport& f) { f.addToneTrack(); }, false, false, true, false, false, false },
        { "clips and a selection", [] (MixExport& f) { f.addToneTrack(); }, true, true, true, true, true, true },
        { "only a project groovebox pattern",
          [] (MixExport& f) { f.addGroovebox ("Beat", false); f.build(); }, false, true, true, true, false, false },
        { "only a standalone groovebox playing",
          [] (MixExport& f) {
              // A standalone groovebox counts as content only while it runs. Its id in this list
              // is what makes it run; the same groovebox without it appears in the next test as
              // nothing to export.
              const auto id = f.addGroovebox ("Beat", true).id;
              MainComponentTestAccess::standaloneGrooveboxes (f.m()).add (id);
              f.build();
          },
          false, true, true, true, false, false },
        { "an empty track with a selection, no encoder",
          [] (MixExport& f) { f.addTrack (1, "Vide"); f.build(); }, true, false, false, false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh main component for each case, so that tracks and a time selection from the case
        // before do not carry over. The recorded dialogs belong to the fixture and have to be
        // cleared separately.
        makeLiveMain();
        dialogs.shown.clear();
        c.prepare (*this);
        if (c.selection)
            selectTime (0.5, 1.5);

        // Lives until the end of the iteration, so PATH is still without the encoder when the menu
        // is built and is back before the next case.
        std::optional<ScopedPathWithoutEncoder> noEncoder;
        if (! c.encoder)
            noEncoder.emplace();

        const auto menu = showFormatMenu();
        ASSERT_TRUE (menu.has_value());
        // The map is not const because operator[] adds a blank state for an absent id, which then
        // reads as disabled.
        auto items = menuItemStates (*menu);
        // The item id carries the format: 16, 24 and 32 are WAV bit depths, 192 and 320 are MP3
        // bit rates. Adding 1000 asks for the time selection instead of the whole mix, so 1320 is
        // the selection as a 320 kbit/s MP3.
        for (int id : { 16, 24, 32 })
            EXPECT_EQ (items[id].enabled, c.whole) << id;
        for (int id : { 192, 320 })
            EXPECT_EQ (items[id].enabled, c.wholeMp3) << id;
        // Without a selection these items are left out, not greyed. With one they are all present,
        // and without an encoder the MP3 pair is there but disabled.
        for (int id : { 1016, 1024, 1032, 1192, 1320 })
            EXPECT_EQ (items[id].present, c.selectionItems) << id;
        for (int id : { 1016, 1024, 1032 })
            EXPECT_EQ (items[id].enabled, c.selectionItems) << id;
        for (int id : { 1192, 1320 })
            EXPECT_EQ (items[id].enabled, c.selectionMp3) << id;
    }
}

TEST_F (MixExport, NothingToExportShowsWhy)
{
    struct Case
    {
        const char* name;
        std::function<void (MixExport&)> prepare;
    };
    // The third groovebox has a pattern, but its id is not in the running list, so it would add no
    // sound to the mix.
    const Case cases[] = {
        { "no track", [] (MixExport&) {} },
        { "an empty audio track", [] (MixExport& f) { f.addTrack (1, "Vide"); } },
        { "a standalone groovebox that is stopped", [] (MixExport& f) { f.addGroovebox ("Beat", true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeLiveMain();
        dialogs.shown.clear();
        c.prepare (*this);
        build();
        // No menu may come up at all: the explanation replaces it, and the next line checks that
        // it is the only box.
        EXPECT_FALSE (showFormatMenu().has_value());
        expectOneBox ("Export impossible", fr ("Le projet ne contient aucun média à exporter."), c.name);
    }
}

TEST_F (MixExport, UnusableMediaBlockTheExportUntilTheirClipsAreDisabled)
{
    auto& mono = addTrack (1, "Basse");
    // Two channels on a one-channel track: the file exists and can be read, but no longer fits its
    // track.
    const auto stereoFile = wav ("stereo.wav", 2);
    const auto missing = home.folder.getChildFile ("parti.wav");
    // The file has to exist while the clips are added and the edit is built. It is deleted
    // afterwards, so the source disappears from a project that was complete.
    wav ("parti.wav", 1);
    const auto a = addClip (mono.id, missing, 0.0, 1.0);
    const auto b = addClip (mono.id, missing, 1.0, 1.0);   // the same name and file: one line
    const auto c = addClip (mono.id, stereoFile, 2.0, 1.0);
    // The two clips now share track, name and file, so their lines would read the same and the
    // message must show that line once.
    model().findAudioTrack (mono.id)->clips[1].name = model().findAudioTrack (mono.id)->clips[0].name;
    build();
    missing.deleteFile();
    dialogs.shown.clear();   // the rebuild's own report of the stereo file

    const auto clipName = clip (a)->name;
    // Lines follow the order of the clips, with the duplicate merged into the first: the missing
    // file, then the stereo file with the channel count its track expects.
    const auto expected = fr ("Le mix serait incomplet. Rendez d’abord ces sources disponibles :\n\n• ")
                        + "Basse" + fr (" — ") + clipName + fr (" — ") + missing.getFullPathName() + " [introuvable]" + fr ("\n• ")
                        + "Basse" + fr (" — ") + clip (c)->name + fr (" — ") + stereoFile.getFullPathName()
                        + fr (" [le média ne correspond plus au format de la piste] 1 canal(aux) attendu(s)");
    EXPECT_FALSE (showFormatMenu().has_value());
    expectOneBox (fr ("Export bloqué — médias indisponibles"), expected, "blocked");

    // Only the enabled flag in the model changes and the edit is not rebuilt, so the check before
    // the menu has to read the model as it is now. The clips and their unusable files stay in the
    // project.
    for (const auto& id : { a, b, c })
        for (auto& track : model().tracks)
            for (auto& each : track.clips)
                if (each.id == id)
                    each.enabled = false;
    EXPECT_TRUE (showFormatMenu().has_value());
}

TEST (MixExportMedia, EachProblemGivesItsLine)
{
    documenttest::ScratchFolder scratch;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto mono = enginetest::writeDc (scratch / "mono.wav", 1, 48000.0, 0.1, 0.2f);
    const auto four = enginetest::writeDc (scratch / "four.wav", 4, 48000.0, 0.1, 0.2f);
    // A WAV with a proper header and zero samples: it opens like any other file, so it has to be
    // refused for its length and not as unreadable.
    const auto empty = enginetest::writeWav (scratch / "empty.wav", 2, 48000.0, 0, [] (int, int) { return 0.0f; });
    const auto text = documenttest::writeText (scratch / "text.wav", "not audio");

    struct Case
    {
        const char* name;
        juce::File media;
        // 1 or 2 is the channel count of the clip's track. 0 stands for a sampler, which has no
        // fixed count and takes mono or stereo.
        int expectedChannels;
        const char* suffix; // empty: usable
    };
    const Case cases[] = {
        { "usable mono clip", mono, 1, "" },
        { "usable sampler sample", mono, 0, "" },
        { "missing", scratch / "absent.wav", 1, " [introuvable]" },
        { "not audio", text, 2, " [illisible]" },
        { "no samples", empty, 2, " [audio vide ou fréquence invalide]" },
        { "mono file on a stereo track", mono, 2, " [le média ne correspond plus au format de la piste] 2 canal(aux) attendu(s)" },
        { "four channels in a sampler", four, 0, " [le sampler accepte seulement un média mono ou stéréo]" },
    };

    for (const auto& c : cases)
    {
        // The result is one finished line of the blocking message, or an empty string when the
        // media can be used. The channel count at the end of the mismatch line is the expected
        // one, not the file's.
        const auto line = describeUnavailableExportMedia ("Piste", "Clip", c.media, c.expectedChannels, formats);
        const juce::String suffix = fr (c.suffix);
        EXPECT_EQ (line, suffix.isEmpty() ? juce::String() : "Piste" + fr (" — ") + "Clip" + fr (" — ") + c.media.getFullPathName() + suffix)
            << c.name;
    }
}

TEST_F (MixExport, MenuResultsReadTheSelectionAgainAndOpenTheRightChooser)
{
    addToneTrack();

    // 0 is a menu closed without a choice; 17 and 1017 name no format. All of them end without a
    // box or a chooser, so the test can ask for an empty list.
    m().handleExportMenuResult (0);
    m().handleExportMenuResult (17);
    m().handleExportMenuResult (1017);
    EXPECT_TRUE (dialogs.shown.empty());

    // The selection is read when the result arrives, not when the menu was shown. A range item
    // chosen after the selection has gone gets an explanation and does not fall back to the whole
    // mix.
    m().handleExportMenuResult (1024);
    expectOneBox (fr ("Sélection indisponible"), fr ("La sélection temporelle a été retirée avant l’export."), "no selection");

    struct Case
    {
        int item;
        const char* title;
        const char* pattern;
    };
    for (const auto& c : { Case { 24, "Exporter le mixage WAV", "*.wav" }, Case { 320, "Exporter le mixage MP3", "*.mp3" },
                           Case { 1192, "Exporter le mixage MP3", "*.mp3" } })
    {
        // Start and end are reversed on purpose: a selection from 2.5 back to 0.5 s must still
        // count as a selection for item 1192.
        selectTime (2.5, 0.5);
        dialogs.shown.clear();
        m().handleExportMenuResult (c.item);
        const auto choosers = dialogs.shownOfKind (RecordingDialogs::Kind::fileChooser);
        // Stops the test on a wrong count, because the lines below read the first chooser.
        ASSERT_EQ (choosers.size(), 1u) << c.item;
        EXPECT_EQ (choosers[0].title, fr (c.title));
        EXPECT_EQ (choosers[0].chooser.patterns, c.pattern);
        EXPECT_EQ (choosers[0].chooser.mode, FileChooserRequest::Mode::saveFile);
        EXPECT_TRUE (choosers[0].chooser.warnAboutOverwriting);
        // No answer was set beforehand, so the chooser is still open here. An empty answer is a
        // cancelled chooser, which must end the export without any report.
        dialogs.chooseFileAnswer ({});   // cancelled: nothing happens
        EXPECT_TRUE (boxes().empty());
    }
}

//==============================================================================
TEST_F (MixExport, EachFormatAndRangeReadsBackAsAsked)
{
    // Checked first, so that a missing encoder is named as such and does not show up as a row of
    // failed MP3 cases.
    ASSERT_TRUE (engine::findLameEncoder().existsAsFile()) << "the lame encoder is part of the setup";

    struct Case
    {
        int item;
        double projectRate;
        const char* name;
        const char* rate;
        const char* bits;       // soxi -b ("0": compressed)
        const char* encoding;   // start of soxi -e
        const char* codec;      // ffprobe's codec_name
        double seconds;         // the whole mix ends with the tone at 3 s; the selection runs 0.5 to 2.5 s
        const char* report;
    };
    // The whole mix lasts 3 s, since the clip ends there and nothing rings on; at 44100 Hz that
    // makes 132300 samples. Item 1024 takes 0.5 to 2.5 s, so 2 s at 48000 Hz, or 96000 samples.
    // Dither is reported for 16 bits only.
    const Case cases[] = {
        { 16, 48000.0, "w16.wav", "48000", "16", "Signed Integer PCM", "pcm_s16le", 3.0, "w16.wav — WAV stéréo 48,0 kHz · 16 bits · dither actif" },
        { 24, 44100.0, "w24.wav", "44100", "24", "Signed Integer PCM", "pcm_s24le", 3.0, "w24.wav — WAV stéréo 44,1 kHz · 24 bits · sans dither" },
        { 32, 96000.0, "w32.wav", "96000", "32", "Floating Point PCM", "pcm_f32le", 3.0, "w32.wav — WAV stéréo 96,0 kHz · 32 bits · sans dither" },
        { 1024, 48000.0, "s24.wav", "48000", "24", "Signed Integer PCM", "pcm_s24le", 2.0, "s24.wav — WAV stéréo 48,0 kHz · 24 bits · sans dither" },
        { 192, 44100.0, "m192.mp3", "44100", "0", "MPEG audio", "mp3", 3.0, "m192.mp3 — MP3 stéréo 44,1 kHz · 192 kbit/s" },
        // The encoder writes no MPEG rate above 48 kHz; the report says what was written.
        { 320, 96000.0, "m320.mp3", "48000", "0", "MPEG audio", "mp3", 3.0, "m320.mp3 — MP3 stéréo 48,0 kHz · 320 kbit/s" },
        { 1192, 48000.0, "s192.mp3", "48000", "0", "MPEG audio", "mp3", 2.0, "s192.mp3 — MP3 stéréo 48,0 kHz · 192 kbit/s" },
    };

    addToneTrack();
    // The selection stays set for every case, so the items below 1000 also show that a whole-mix
    // export ignores it.
    selectTime (0.5, 2.5);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only the model's rate changes, without a rebuild, so each export has to take the rate
        // from the model when it runs.
        model().sampleRate = c.projectRate;
        dialogs.shown.clear();
        const auto file = exports.getChildFile (c.name);
        exportItem (c.item, file);

        ASSERT_EQ (boxes().size(), 1u);
        EXPECT_EQ (lastBox().title, fr ("Export terminé"));
        EXPECT_EQ (lastBox().message, fr (c.report));

        EXPECT_EQ (soxi (file, "-r"), c.rate);
        EXPECT_EQ (soxi (file, "-c"), "2");
        EXPECT_EQ (soxi (file, "-b"), c.bits);
        // Only the start is compared, because soxi may add more words after the name of the
        // encoding.
        EXPECT_TRUE (soxi (file, "-e").startsWith (c.encoding)) << soxi (file, "-e");

        const auto probed = ffprobe (file);
        EXPECT_EQ (probed["codec_name"], c.codec);
        EXPECT_EQ (probed["sample_rate"], c.rate);
        EXPECT_EQ (probed["channels"], "2");

        if (file.hasFileExtension ("wav"))
        {
            // A WAV must have exactly the planned number of samples. The duration below gets a
            // small tolerance because ffprobe prints it rounded to six decimals.
            EXPECT_EQ (soxi (file, "-s").getLargeIntValue(), (juce::int64) std::llround (c.seconds * c.projectRate));
            EXPECT_NEAR (probed["duration"].getDoubleValue(), c.seconds, 1.0e-5);
        }
        else
        {
            // The remainder drops the selection's 1000, so 1192 is checked as 192 kbit/s and both
            // 320 items would be checked as 320.
            const bool high = c.item % 1000 == 320;
            EXPECT_EQ (soxi (file, "-B"), high ? "320k" : "192k");
            EXPECT_EQ (probed["bit_rate"], high ? "320000" : "192000");
            // The encoder's delay and the padding of the last frame make it a little longer, never shorter.
            for (const double seconds : { soxi (file, "-D").getDoubleValue(), probed["duration"].getDoubleValue() })
            {
                // The lower limit shows that nothing was cut off the end. The upper limit of 0.1 s
                // leaves room for about four frames, one frame of 1152 samples lasting 24 ms at
                // 48000 Hz.
                EXPECT_GE (seconds, c.seconds);
                EXPECT_LT (seconds, c.seconds + 0.1);
            }
        }
    }

    // Nothing but the exports in their folder: no temporary file stays behind.
    EXPECT_EQ (exports.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), (int) std::size (cases));
}

TEST_F (MixExport, TheMixHoldsTheToneAtItsTimeAndLevel)
{
    addToneTrack();
    // The reference is rendered from the same edit before any export, over the 3 s that the whole
    // mix is expected to last.
    const auto reference = render (3.0);

    const auto floatFile = exports.getChildFile ("float.wav");
    exportItem (32, floatFile);
    const auto exported = readWav (floatFile);
    // The lengths must agree before the samples are compared; this also catches a file that could
    // not be read, as it gives an empty buffer.
    ASSERT_EQ (exported.getNumSamples(), reference.getNumSamples());
    EXPECT_LT (largestDifference (exported, reference), 1.0e-6f);

    // The tone, and only the tone, between 2 and 3 s.
    EXPECT_LT (rmsBetween (exported, rate, 0.0, 1.99), 1.0e-5f);
    // The limit lies far below the tone's own 0.35, so track gain does not matter here; it only
    // tells the tone from silence. The 10 ms kept off each side avoid the edges.
    EXPECT_GT (rmsBetween (exported, rate, 2.01, 2.99), 0.1f);

    // 16 bits: the same mix within the step and the dither's noise.
    const auto shortFile = exports.getChildFile ("short.wav");
    exportItem (16, shortFile);
    // One 16-bit step is 1/32768, so three steps, about 0.00009, cover rounding and dither
    // together while a wrong gain or a shift in time would go far beyond.
    EXPECT_LT (largestDifference (readWav (shortFile), reference), 3.0f / 32768.0f);

    // MP3: the tone's level at its time, as an outside decoder reads it.
    const auto mp3File = exports.getChildFile ("tone.mp3");
    exportItem (192, mp3File);
    const auto decoded = decodeWithSox (mp3File);
    // The window stays 0.2 s inside the tone at both ends. The encoder's delay moves the decoded
    // sound by some milliseconds, and near the edges that shift would change the level.
    const auto toneLevel = rmsBetween (reference, rate, 2.2, 2.8);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rmsBetween (decoded, rate, 2.2, 2.8)), juce::Decibels::gainToDecibels (toneLevel), 0.5);
    // One hundredth of the tone is 40 dB below it. The check stops at 1.9 s because a lossy
    // encoder spreads a little sound ahead of a sudden start.
    EXPECT_LT (rmsBetween (decoded, rate, 0.0, 1.9), toneLevel * 0.01f);
}

TEST_F (MixExport, TheWholeMixEndsAfterItsTail)
{
    struct Case
    {
        const char* name;
        bool clip, ringingAux, mutedAux, groovebox, standalone;
        double standaloneTempo;
        double seconds;
    };
    // With both kinds of tail the clip's 1 s grows by 6 + 3 to 10 s; muting the return takes its 3
    // s away and leaves 7 s. With no clip the bar replaces the edit: four beats last 2 s at 120
    // BPM and 4 s at 60 BPM, so the files last 8 s and 10 s with the 6 s tail.
    const Case cases[] = {
        { "a clip alone", true, false, false, false, false, 0.0, 1.0 },
        { "a clip and a delay return: at least 3 s more", true, true, false, false, false, 0.0, 4.0 },
        { "a clip, a return and a groovebox: 9 s more", true, true, false, true, false, 0.0, 10.0 },
        { "a muted return rings not: the groovebox's 6 s", true, true, true, true, false, 0.0, 7.0 },
        { "a project groovebox alone: one bar at 120 BPM and its tail", false, false, false, true, false, 0.0, 8.0 },
        { "a standalone groovebox at 60 BPM: its own bar", false, false, false, true, true, 60.0, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeLiveMain();
        model().snapEnabled = false;
        // Set again for each case, because the value from SetUp went to the model that the new
        // main component replaced.
        model().sampleRate = rate;
        dialogs.shown.clear();

        if (c.clip)
        {
            auto& track = addTrack (1, "Piste");
            addClip (track.id, wav ("dc.wav", 1), 0.0, 1.0, 0.0, 1.0);
        }
        if (c.ringingAux)
        {
            auto* aux = model().addAuxTrack();
            ASSERT_NE (aux, nullptr);
            EXPECT_TRUE (model().setAuxEffect (aux->id, pedagogical::toInt (pedagogical::AuxEffect::delay)));
            // The track just added is the last one. The muted case keeps its delay effect, so only
            // the mute can explain the missing 3 s.
            model().auxTracks.back().muted = c.mutedAux;
        }
        if (c.groovebox)
        {
            // Only the id is kept from the returned reference. A standalone groovebox must also be
            // entered in the running list, otherwise this case would have nothing to export.
            const auto id = addGroovebox ("Beat", c.standalone, c.standaloneTempo).id;
            if (c.standalone)
                MainComponentTestAccess::standaloneGrooveboxes (m()).add (id);
        }
        build();

        // The file name keeps only the lower-case letters of the case name, so "a clip alone" is
        // written to aclipalone.wav. Case names must still differ once spaces, digits and capitals
        // are gone.
        const auto file = exports.getChildFile (juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz") + ".wav");
        exportItem (24, file);
        EXPECT_EQ (lastBox().title, fr ("Export terminé"));
        EXPECT_EQ (soxi (file, "-s").getLargeIntValue(), (juce::int64) std::llround (c.seconds * rate));
    }
}

TEST_F (MixExport, TheGrooveboxPlaysOnlyItsBarBeforeTheTail)
{
    addGroovebox ("Beat", false);   // a kick on step 1: at 0 s, and at 2 s were it not limited
    build();

    const auto file = exports.getChildFile ("beat.wav");
    exportItem (32, file);
    const auto mix = readWav (file);
    // The level of the first kick serves as the measure for what may still sound one bar later, so
    // the test does not depend on how loud the kick is.
    const auto firstKick = rmsBetween (mix, rate, 0.0, 0.1);
    EXPECT_GT (firstKick, 0.01f);
    // The file runs on past 2 s for the tail, which is where a looping pattern would strike again.
    // Up to 5 % of the first kick is allowed for sound that is still dying away.
    EXPECT_LT (rmsBetween (mix, rate, 2.0, 2.1), firstKick * 0.05f);
}

//==============================================================================
TEST_F (MixExport, TheSessionIsAsItWasAfterAnExport)
{
    addToneTrack();
    const auto id = addGroovebox ("Beat", true).id;
    // The groovebox is running before the export, so the test can see whether it is still running
    // afterwards.
    MainComponentTestAccess::standaloneGrooveboxes (m()).add (id);
    build();
    // Adding the groovebox came after the saved state that addToneTrack remembered, so it is
    // remembered again; otherwise the project would count as changed before the export starts.
    m().rememberSavedProjectState();
    const auto documentBefore = documentText();

    auto& transport = m().getEdit()->getTransport();
    transport.setPosition (1.25);
    // The play context is allocated while the transport stands still, so an export that drops it
    // for the render has to bring it back for the check below to pass.
    transport.ensureContextAllocated();
    ASSERT_TRUE (transport.isPlayContextActive());

    exportItem (24, exports.getChildFile ("mix.wav"));
    EXPECT_EQ (lastBox().title, fr ("Export terminé"));

    EXPECT_EQ (m().getEdit(), &transport.getEdit());   // no rebuild
    EXPECT_NEAR (transport.getPosition(), 1.25, 1.0e-9);
    EXPECT_TRUE (transport.isPlayContextActive());
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_EQ (MainComponentTestAccess::standaloneGrooveboxes (m()), juce::StringArray { id });
    ASSERT_NE (m().findGrooveboxPlugin (id), nullptr);
    // The running state is kept twice, as an id in the main component's list and as a flag in the
    // plugin's parameters. Both must be as before, or the list would say running while the plugin
    // stays silent.
    EXPECT_TRUE (m().findGrooveboxPlugin (id)->getParameters().standaloneRunning);
    EXPECT_FALSE (m().hasUnsavedChanges());
    // An export must not add an undo step, even if it changes the edit for the time of the render.
    EXPECT_EQ (undoDepth(), 0u);
    EXPECT_EQ (documentText(), documentBefore);

    // Playing: the export stops the transport and leaves it stopped where it was.
    transport.play();
    // Read just before the export. The tolerance of 0.05 s covers what is still played between
    // this line and the moment the export stops the transport.
    const double playedTo = transport.getPosition();
    exportItem (16, exports.getChildFile ("mix16.wav"));
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_NEAR (transport.getPosition(), playedTo, 0.05);
    EXPECT_FALSE (m().hasUnsavedChanges());
}

TEST_F (MixExport, RefusalsLeaveNothingWritten)
{
    addToneTrack();
    const auto file = exports.getChildFile ("mix.wav");

    // The refusal must come even though a file has been chosen for it, and nothing may exist under
    // that name afterwards.
    MainComponentTestAccess::setTakeInProgress (m(), true);
    exportItem (24, file);
    expectOneBox (fr ("Action indisponible pendant la prise"),
                  fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de exporter le mixage."), "take");
    MainComponentTestAccess::setTakeInProgress (m(), false);
    EXPECT_FALSE (file.exists());

    // The encoder gone between the menu and the render.
    dialogs.shown.clear();
    // Started so that the check below has something to show: the transport is stopped even though
    // the missing encoder then ends the export.
    m().getEdit()->getTransport().play();
    {
        // The block limits the changed PATH to the export itself. Choosing the item directly skips
        // the menu, which would have shown it disabled.
        ScopedPathWithoutEncoder noEncoder;
        exportItem (192, exports.getChildFile ("mix.mp3"));
    }
    expectOneBox (fr ("Export MP3 indisponible"), fr ("L’encodeur MP3 n’est pas installé dans cette version de Zendrel."), "encoder");
    EXPECT_FALSE (m().getEdit()->getTransport().isPlaying());
    // Covers both refusals together: neither a target nor a temporary file was left by either of
    // them.
    EXPECT_EQ (exports.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// An encoder that stops half way leaves an MP3 whose header reads well: its length gives it away.
TEST_F (MixExport, AnEncoderThatStopsEarlyIsNotReportedAsDone)
{
    addToneTrack();
    // Found before PATH changes, and written into the script as a full path, so the script runs
    // the real encoder and does not call itself.
    const auto realEncoder = engine::findLameEncoder();
    ASSERT_TRUE (realEncoder.existsAsFile());

    const auto bin = home.folder.getChildFile ("bin");
    bin.createDirectory();
    const auto encoder = bin.getChildFile ("lame");
    // The script runs the real encoder, takes its last argument as the output file, cuts that file
    // to two fifths and exits with status 1. A 3 s mix at 192 kbit/s has about 72000 bytes and
    // keeps about 28800. The text is written without a byte order mark and with plain line feeds,
    // as the system must find the interpreter line at the very first byte.
    encoder.replaceWithText ("#!/bin/sh\n\"" + realEncoder.getFullPathName() + "\" \"$@\" || exit 1\n"
                             "eval out=\\${$#}\ntruncate -s $(($(stat -c %s \"$out\") * 2 / 5)) \"$out\"\nexit 1\n",
                             false, false, "\n");
    ASSERT_EQ (::chmod (encoder.getFullPathName().toRawUTF8(), 0755), 0);

    {
        // The script's folder goes in front and the rest of PATH stays, because the script itself
        // needs stat and truncate.
        ScopedPath encoderFirst (bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {}));
        // Shows that the script is found first. Without this check the real encoder could run and
        // the test would fail for an unrelated reason.
        ASSERT_EQ (engine::findLameEncoder(), encoder);
        exportItem (192, exports.getChildFile ("short.mp3"));
    }

    // The file stays, since one was produced, but the user is told to check it and the box for a
    // finished export does not appear.
    expectOneBox (fr ("Export à vérifier"),
                  fr ("Le fichier a été produit, mais son en-tête ne correspond pas exactement au format demandé."), "truncated");
}

//==============================================================================
// A destination the export cannot write keeps the file that was there and says so.
TEST_F (MixExport, AFailingDestinationKeepsThePreviousFile)
{
    // Each value makes the write fail at another point: creating a file beside the target,
    // replacing the target, or running out of room in the middle of the data.
    enum class Destination
    {
        readOnlyFolder,
        readOnlyFile,
        fullFileSystem,
        fileSizeLimit
    };
    struct Case
    {
        const char* name;
        Destination destination;
        int item;
    };
    // Both formats are too large for 64 KB: 3 s at 320 kbit/s take about 120000 bytes, and 3 s of
    // 24-bit stereo at 48000 Hz take 864000.
    const Case cases[] = {
        { "read-only folder", Destination::readOnlyFolder, 24 },
        { "read-only file", Destination::readOnlyFile, 24 },
        { "full file system, WAV", Destination::fullFileSystem, 24 },
        { "full file system, MP3", Destination::fullFileSystem, 320 },
        { "file size limit", Destination::fileSizeLimit, 32 },
    };

    addToneTrack();
    const juce::String previousText ("the previous export");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs.shown.clear();

        // A 64 KB file system holds the previous file but not a 3-second mix.
        std::optional<documenttest::SmallFileSystem> small;
        // The read-only folder is also a mount of its own, so it can be made read-only as a file
        // system and does not depend on folder permissions.
        if (c.destination == Destination::readOnlyFolder || c.destination == Destination::fullFileSystem)
        {
            small.emplace ("64k");
            if (! small->mounted)
            {
                // Mounting needs rights that the test's user may not have. Only this case is
                // passed over, with a note in the output; the rest of the loop still runs.
                std::cout << "[  SKIPPED ] " << c.name << ": cannot mount a small tmpfs here\n";
                continue;
            }
        }

        const auto folder = small.has_value() ? small->folder
                                              : exports.getChildFile (juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz"));
        folder.createDirectory();
        const auto target = folder.getChildFile (c.item == 320 ? "mix.mp3" : "mix.wav");
        // The earlier file is written before the destination is restricted, since afterwards the
        // test could not write it either.
        ASSERT_TRUE (target.replaceWithText (previousText));

        if (c.destination == Destination::readOnlyFolder)
        {
            ASSERT_TRUE (small->makeReadOnly());
        }
        if (c.destination == Destination::readOnlyFile)
        {
            // The folder stays writable, and there POSIX lets a rename replace a file that is
            // itself read-only. The file's own permission has to be respected by the export for
            // the old text to survive.
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);
        }

        rlimit previousLimit {};
        void (*previousHandler) (int) = SIG_DFL;
        if (c.destination == Destination::fileSizeLimit)
        {
            // Beyond the limit a write fails instead of the process getting SIGXFSZ.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previousLimit), 0);
            // Only the soft limit is lowered. The hard limit stays as it was, which lets the
            // process raise the soft one again without special rights.
            rlimit limited = previousLimit;
            // 65536 bytes, while 3 s of 32-bit stereo at 48000 Hz need 1152000, so the write fails
            // part of the way through.
            limited.rlim_cur = 64 * 1024;
            ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);
        }

        exportItem (c.item, target);

        // Undone before any check, because the limit holds for the whole process and would also
        // hit files the test program writes. The limit goes first and the signal handler second,
        // so no write meets the limit with the default action in force.
        if (c.destination == Destination::fileSizeLimit)
        {
            ::setrlimit (RLIMIT_FSIZE, &previousLimit);
            std::signal (SIGXFSZ, previousHandler);
        }

        // The text speaks of the WAV for the MP3 case as well, so the same message is expected
        // from every case.
        expectOneBox ("Export impossible", fr ("Le moteur n’a pas pu produire le fichier WAV."), c.name);
        EXPECT_EQ (target.loadFileAsString(), previousText);
        // The target is the only visible entry. Hidden files are left out here and counted on the
        // next line, so a leftover with a leading dot is reported as what it is.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "a temporary file stayed behind";

        ::chmod (target.getFullPathName().toRawUTF8(), 0644);
    }
}

//==============================================================================
TEST_F (MixExport, AnExtensionThatNamesAnotherFileAsksFirst)
{
    addToneTrack();
    const auto existing = exports.getChildFile ("mix.wav");
    const juce::String previousText ("an older mix");

    // existingBefore puts an older mix.wav in the folder before the export. replaced says whether
    // mix.wav must hold the new mix afterwards.
    struct Case
    {
        const char* name;
        const char* chosen;
        bool existingBefore;
        std::optional<QuestionAnswer> answer; // none: no question expected
        bool replaced;
    };
    // The chooser can only warn about the name that was typed. For mix.txt that is not the name
    // written: the extension becomes .wav, so an existing mix.wav would be lost without a warning
    // and the export has to ask. A typed mix.wav was already covered by the chooser and must not
    // raise a second question.
    const Case cases[] = {
        { "no extension, no file of that name", "mix", false, std::nullopt, true },
        { "the right extension, the chooser asked already", "mix.wav", true, std::nullopt, true },
        { "another extension naming a file: declined", "mix.txt", true, QuestionAnswer::declined, false },
        { "another extension naming a file: closed", "mix.txt", true, QuestionAnswer::dismissed, false },
        { "another extension naming a file: accepted", "mix.txt", true, QuestionAnswer::accepted, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs.shown.clear();
        // Removes what the case before left, which may be a real mix, so each case starts with
        // either no file or the known text.
        existing.deleteFile();
        if (c.existingBefore)
            existing.replaceWithText (previousText);

        // Set before the export, because the question is answered while it runs. Cases without an
        // answer expect no question at all.
        dialogs.questionAnswer = c.answer;
        exportItem (24, exports.getChildFile (c.chosen));
        dialogs.questionAnswer.reset();

        const auto questions = dialogs.shownOfKind (RecordingDialogs::Kind::question);
        // The count must be right before the first question is read below.
        ASSERT_EQ (questions.size(), c.answer.has_value() ? 1u : 0u);
        if (c.answer.has_value())
        {
            EXPECT_EQ (questions[0].title, fr ("Remplacer le fichier ?"));
            EXPECT_EQ (questions[0].message, fr ("Le nom choisi reçoit l’extension .wav, et ce fichier existe déjà : ")
                                                 + existing.getFullPathName() + fr ("\n\nLe remplacer ?"));
            EXPECT_EQ (questions[0].buttons, (juce::StringArray { "Remplacer", "Annuler" }));
        }

        // Whatever was typed, no mix.txt may appear, neither as the export nor as a leftover of
        // the chosen name.
        EXPECT_FALSE (exports.getChildFile (c.chosen).withFileExtension ("txt").exists());
        if (c.replaced)
        {
            EXPECT_EQ (lastBox().title, fr ("Export terminé"));
            EXPECT_TRUE (lastBox().message.startsWith ("mix.wav"));
            // The older file was plain text, which soxi cannot read as audio, so two channels show
            // that its content was really replaced.
            EXPECT_EQ (soxi (existing, "-c"), "2");
        }
        else
        {
            // Declining and closing the question both end the export quietly: no report, and the
            // older file is unchanged.
            EXPECT_TRUE (boxes().empty());
            EXPECT_EQ (existing.loadFileAsString(), previousText);
        }
    }
}

//==============================================================================
TEST_F (MixExport, TheProjectMenuOpensTheFormatMenu)
{
    addToneTrack();
    // Goes through the main component's menu handler instead of calling exportWav, to show that
    // the menu entry leads to the same format menu.
    m().menuItemSelected (8, 0);
    ASSERT_EQ (dialogs.pendingMenuCount(), 1u);
    // Read while the menu is still pending, with no choice made. The lookup with at throws for an
    // absent item, where operator[] would quietly add a disabled one.
    const auto items = menuItemStates (dialogs.shown.back().menu);
    EXPECT_TRUE (items.at (24).enabled);
}

TEST (Mp3StreamInfo, ReadsTheFirstFrameAndCountsTheFrames)
{
    documenttest::ScratchFolder scratch;
    const auto wav = enginetest::writeWav (scratch / "in.wav", 1, 22050.0, 22050, [] (int, int i) { return 0.3f * (float) std::sin (i * 0.1); }, 16);
    const auto mp3 = scratch / "out.mp3";
    juce::ChildProcess lame;
    // The title and the ID3v2 option put a tag in front of the audio, so the reader has to step
    // over it to find the first frame. The low rate and the single channel keep the values apart
    // from the usual 44100 or 48000 Hz stereo.
    ASSERT_TRUE (lame.start (juce::StringArray { engine::findLameEncoder().getFullPathName(), "--quiet", "--cbr", "-b", "64",
                                                 "--add-id3v2", "--tt", "Titre", wav.getFullPathName(), mp3.getFullPathName() }));
    lame.readAllProcessOutput();
    lame.waitForProcessToFinish (30000);

    const auto info = readMp3StreamInfo (mp3);
    EXPECT_EQ (info.sampleRate, 22050);   // MPEG 2 behind an ID3 tag
    EXPECT_EQ (info.channels, 1);
    // One second at 576 samples a frame, plus the encoder's own first frame and padding.
    EXPECT_GE (info.frames, 39);
    // 22050 samples divided by 576 give 38.3, so at least 39 frames are needed. The upper limit
    // leaves room for a few more and would catch a count that takes tag bytes for frames.
    EXPECT_LE (info.frames, 42);
    // The length follows from the frames counted, not from a figure in a header: 40 frames would
    // give 40 * 576 / 22050, about 1.045 s. This is what lets a shortened file be noticed.
    EXPECT_NEAR (info.seconds, info.frames * 576 / 22050.0, 1.0e-9);
    EXPECT_GE (info.seconds, 1.0);

    // A file that is not an MP3 and a file that does not exist both give a rate of 0, so callers
    // can test that one field for failure.
    EXPECT_EQ (readMp3StreamInfo (wav).sampleRate, 0);
    EXPECT_EQ (readMp3StreamInfo (scratch / "absent.mp3").sampleRate, 0);
}
} // namespace zendrel::test

namespace zendrel::test
{
TEST_F (MixExport, EnglishMenuReportAndQuestion)
{
    const auto clipId = addToneTrack();
    // Installed before the menu is built, because its texts are made at that moment.
    installInterfaceTranslations (InterfaceLanguage::English);

    const auto menu = showFormatMenu();
    ASSERT_TRUE (menu.has_value());
    // Collects headings as well as items, unlike menuItemStates, so the heading Full mix comes
    // first. There is no time selection, so no range items follow.
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
        texts.add (it.getItem().text);
    EXPECT_EQ (texts.joinIntoString (" | "), fr ("Full mix | WAV 16-bit PCM — dither applied | WAV 24-bit PCM | WAV 32-bit float | "
                                                 "MP3 192 kbit/s — streaming | MP3 320 kbit/s — high quality"));

    const auto file = exports.getChildFile ("mix.wav");
    exportItem (24, file);
    EXPECT_EQ (lastBox().title, "Export complete");
    EXPECT_EQ (lastBox().message, fr ("mix.wav — WAV stereo 48.0 kHz · 24-bit · no dither"));

    dialogs.questionAnswer = QuestionAnswer::declined;
    // The .aif name becomes mix.wav, which the export just above has written, so the question
    // about replacing it comes up.
    exportItem (32, exports.getChildFile ("mix.aif"));
    dialogs.questionAnswer.reset();
    const auto questions = dialogs.shownOfKind (RecordingDialogs::Kind::question);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].title, "Replace the file?");
    EXPECT_EQ (questions[0].message, "The chosen name gets the extension .wav, and this file already exists: " + file.getFullPathName()
                                         + "\n\nReplace it?");

    dialogs.shown.clear();
    // The path is kept before the file is deleted, as the expected message has to name it. The
    // clip itself stays in the project and now points to a missing file.
    const auto source = clip (clipId)->source;
    source.deleteFile();
    // Called directly and not through showFormatMenu, because a box is expected here in place of
    // the menu.
    m().exportWav();
    EXPECT_EQ (lastBox().title, fr ("Export blocked — media unavailable"));
    EXPECT_EQ (lastBox().message, fr ("The mix would be incomplete. First make these sources available:\n\n• Voix — ") + clip (clipId)->name
                                      + fr (" — ") + source.getFullPathName() + " [not found]");

    // The other tests compare French texts, so the language is set back before this one ends.
    setActiveInterfaceLanguage (InterfaceLanguage::French);
}
} // namespace zendrel::test
