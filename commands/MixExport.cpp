// The mix export: the format menu, the destination chooser, and the render of the whole mix or
// of the time selection into a WAV or MP3 file, checked and reported.
//
// The render blocks the message thread until the file is written (the UI behaviour runs the
// engine's job on the calling thread). It goes into a temporary file that replaces the
// destination only once every byte is on disk, so a failed export leaves an earlier file of
// that name as it was. Nothing of the project changes: no undo entry, no modified flag; the
// transport position, the playback context and the grooveboxes playing on their own are
// given back as they were.

#include "commands/MixExport.h"

#include "app/InstrumentSettings.h"
#include "language/InterfaceTranslation.h"
#include "app/MainComponent.h"
#include "model/FileWriting.h"

#include <plugins/GrooveboxPlugin.h>

#include <cmath>
#include <limits>

namespace zendrel
{
namespace
{
    // Less than one frame at the lowest rate the encoder writes, more than rounding.
    constexpr double mp3LengthTolerance = 0.02;

    // Negative, infinite and NaN lengths count as none, so a bad tail or bar length can neither
    // shorten the render nor make it endless.
    double positiveOrZero (double seconds) noexcept { return std::isfinite (seconds) && seconds > 0.0 ? seconds : 0.0; }

    // One bar of 4/4 at the groovebox's tempo when its pattern plays in the mix, else 0.
    double playableGrooveboxBar (const pedagogical::InstrumentTrack& track, const pedagogical::ProjectModel& model,
                                 const juce::StringArray& standaloneIds)
    {
        if (track.instrument != pedagogical::grooveboxInstrumentType)
            return 0.0;

        // A standalone groovebox keeps its own tempo and counts only while its id is in the given
        // list. One that follows the project needs no such entry.
        const bool standalone = track.groovebox.syncMode == pedagogical::toInt (pedagogical::GrooveboxSyncMode::standalone);
        if (standalone && ! standaloneIds.contains (track.id))
            return 0.0;

        // One step above level 0 in any voice is enough; a pattern without one is silent and must
        // not give the mix a length.
        bool anyStep = false;
        for (auto& voice : track.groovebox.voices)
            for (auto level : voice.steps)
                anyStep = anyStep || level > 0;
        if (! anyStep)
            return 0.0;

        // Four beats of 60 / tempo seconds each: at 120 BPM, 240 / 120 gives a bar of 2 s. A tempo
        // of zero or less gives 0, which reads as "does not play".
        const double tempo = standalone ? track.groovebox.standaloneTempo : model.tempo;
        return tempo > 0.0 ? 240.0 / tempo : 0.0;
    }

    // Serves two purposes: exportWav compares it with 0 to learn whether a project without clips
    // has anything to export, and planMixExportSpan takes it as the length of such a mix. Bars at
    // 120 and 150 BPM last 2 s and 1.6 s, so the result is 2 s.
    double longestPlayableGrooveboxBar (const pedagogical::ProjectModel& model, const juce::StringArray& standaloneIds)
    {
        double longest = 0.0;
        for (auto& track : model.instrumentTracks)
            longest = juce::jmax (longest, playableGrooveboxBar (track, model, standaloneIds));
        return longest;
    }

    // A return counts only with an effect chosen, switched on and not muted. One is enough for
    // exportMixToChosenFile to pass a return tail to the plan.
    bool hasRingingAuxReturn (const pedagogical::ProjectModel& model)
    {
        for (auto& aux : model.auxTracks)
            if (aux.effect != pedagogical::toInt (pedagogical::AuxEffect::none) && aux.effectEnabled && ! aux.muted)
                return true;
        return false;
    }

    // The bullet goes between the lines only; the messages that take this text already end with
    // the bullet of the first line.
    juce::String joinedMediaLines (const juce::StringArray& lines)
    {
        return lines.joinIntoString (juce::String::fromUTF8 ("\n• "));
    }

    // The grooveboxes limited to the exported range, given their whole timeline back however the
    // export ends.
    class GrooveboxRenderRangeGuard
    {
    public:
        explicit GrooveboxRenderRangeGuard (MainComponent& owner) : main (owner) {}
        ~GrooveboxRenderRangeGuard() { reset(); }

        // A track whose plugin is not found is neither limited nor remembered, so reset touches
        // only the plugins changed here.
        void limit (const juce::String& trackId, engine::TimeRange range)
        {
            if (auto* plugin = main.findGrooveboxPlugin (trackId))
            {
                plugin->setRenderRange (range.start, range.end);
                trackIds.add (trackId);
            }
        }

        // Looks each plugin up again by track id instead of keeping pointers, so one that has gone
        // since is passed over. The infinite range lifts the limit, and clearing the list makes a
        // second call do nothing.
        void reset()
        {
            constexpr auto infinity = std::numeric_limits<double>::infinity();
            for (auto& id : trackIds)
                if (auto* plugin = main.findGrooveboxPlugin (id))
                    plugin->setRenderRange (-infinity, infinity);
            trackIds.clear();
        }

    private:
        // A plain reference, used again by the destructor: the component must outlive the guard.
        MainComponent& main;
        juce::StringArray trackIds;

        JUCE_DECLARE_NON_COPYABLE (GrooveboxRenderRangeGuard)
    };

    // MPEG audio, layer III: the frame header's fields.
    struct MpegFrameHeader
    {
        int sampleRate = 0;
        int channels = 0;
        int samples = 0;  // per channel
        int length = 0;   // bytes, header included
    };

    // The caller must have four readable bytes at p. Nothing is returned unless the eleven sync
    // bits are set and each field used below has a usable value, which lets readMp3StreamInfo try
    // this on arbitrary bytes.
    std::optional<MpegFrameHeader> readMpegFrameHeader (const juce::uint8* p)
    {
        if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0)
            return std::nullopt;

        const int version = (p[1] >> 3) & 3;  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
        const int layer = (p[1] >> 1) & 3;    // 1 layer III
        const int bitrateIndex = (p[2] >> 4) & 15;
        const int rateIndex = (p[2] >> 2) & 3;
        // These tests also protect the tables: rate index 3 and bitrate index 15 would read past
        // their ends, and bitrate index 0 states no rate from which a length could be worked out.
        if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
            return std::nullopt;

        static constexpr int mpeg1Rates[] = { 44100, 48000, 32000 };
        static constexpr int mpeg1Bitrates[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
        static constexpr int mpeg2Bitrates[] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };

        const bool mpeg1 = version == 3;
        MpegFrameHeader header;
        // MPEG 2 halves the MPEG 1 rates and MPEG 2.5 quarters them: rate index 0 means 44100,
        // 22050 or 11025 Hz.
        header.sampleRate = mpeg1Rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
        // Channel mode 3 is mono; the other three modes all carry two channels.
        header.channels = ((p[3] >> 6) & 3) == 3 ? 1 : 2;
        header.samples = mpeg1 ? 1152 : 576;
        const int bitrate = (mpeg1 ? mpeg1Bitrates : mpeg2Bitrates)[bitrateIndex] * 1000;
        // Samples per frame / 8 gives the factor 144 or 72, and the padding bit adds one byte.
        // MPEG 1 at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 rounds down to 417 bytes, or 418
        // with padding. The division must round down, or the next frame would be sought in the
        // wrong place.
        header.length = (mpeg1 ? 144 : 72) * bitrate / header.sampleRate + ((p[2] >> 1) & 1);
        return header;
    }

    // Where the audio starts: after an ID3v2 tag when there is one.
    size_t skipId3Tag (const juce::uint8* data, size_t size)
    {
        if (size < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3')
            return 0;

        // The tag's size holds seven bits per byte, highest first: bytes 0, 0, 2, 1 make 2 * 128 +
        // 1 = 257.
        const size_t tagSize = ((size_t) (data[6] & 0x7f) << 21) | ((size_t) (data[7] & 0x7f) << 14)
                             | ((size_t) (data[8] & 0x7f) << 7) | (size_t) (data[9] & 0x7f);
        // The stored size leaves out the ten-byte header, and the footer too when its flag is set.
        // With a size of 257 and no footer the audio starts at 267. A damaged tag may point past
        // the end of the data; the caller's loop then finds no frame.
        return 10 + tagSize + ((data[5] & 0x10) != 0 ? 10 : 0);
    }
} // namespace

//==============================================================================
double mixExportTail (double engineTail, double grooveboxTail, double returnTail) noexcept
{
    const auto w = positiveOrZero (engineTail);
    const auto g = positiveOrZero (grooveboxTail);
    const auto r = positiveOrZero (returnTail);

    // A groovebox's last hit can still be sounding when it feeds a return, so the two tails add up
    // instead of overlapping. Tails of 1 s (engine), 2 s (groovebox) and 3 s (return) give max (2
    // + 3, 1) = 5 s. Without both of them the engine's tail stands alone.
    auto tail = g > 0.0 && r > 0.0 ? juce::jmax (g + r, w) : w;
    // A ringing return also sets a minimum, whatever the engine reports.
    if (r > 0.0)
        tail = juce::jmax (tail, auxReturnExportTail);
    return tail;
}

MixExportSpan planMixExportSpan (std::optional<engine::TimeRange> selection, engine::TimeRange editRange,
                                 double longestGrooveboxBar, double engineTail, double grooveboxTail, double returnTail) noexcept
{
    // A selection is rendered exactly as marked, without a tail, and the grooveboxes get the same
    // limits.
    if (selection.has_value())
        return { *selection, *selection };

    auto range = editRange;
    // An edit without length still gives a mix when a groovebox plays: one bar of the longest
    // pattern, from zero. The negated test also catches a length that is not a number.
    if (! (range.getLength() > 0.0))
        range = { 0.0, positiveOrZero (longestGrooveboxBar) };

    MixExportSpan span { range, range };
    // Only the render is extended. An edit from 0 to 10 s with a tail of 5 s renders 0 to 15 s
    // while the grooveboxes stop at 10 s, so the tail holds the ringing and no new steps.
    span.render.end = range.end + mixExportTail (engineTail, grooveboxTail, returnTail);
    span.render.start = juce::jmin (range.start, span.render.end);
    return span;
}

// An empty string means the media can be used; otherwise the line names the track, the label and
// the path, followed by the first problem found. expectedChannels is the exact count an audio
// track needs, while zero or less stands for a sampler, which takes mono or stereo.
juce::String describeUnavailableExportMedia (const juce::String& trackName, const juce::String& label, const juce::File& media,
                                             int expectedChannels, juce::AudioFormatManager& formats)
{
    const auto line = trackName + juce::String::fromUTF8 (" — ") + label + juce::String::fromUTF8 (" — ") + media.getFullPathName();

    if (! media.existsAsFile())
        return line + translateInterfaceText (juce::String::fromUTF8 (" [introuvable]"));

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (media));
    if (reader == nullptr)
        return line + translateInterfaceText (juce::String::fromUTF8 (" [illisible]"));

    if (reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0))
        return line + translateInterfaceText (juce::String::fromUTF8 (" [audio vide ou fréquence invalide]"));

    const auto channels = (int) reader->numChannels;
    if (expectedChannels <= 0 && channels != 1 && channels != 2)
        return line + translateInterfaceText (juce::String::fromUTF8 (" [le sampler accepte seulement un média mono ou stéréo]"));

    // An audio track needs an exact match: a file replaced by a mono one since it was placed on a
    // stereo track blocks the export.
    if (expectedChannels > 0 && channels != expectedChannels)
        return line + translateInterfaceText (juce::String::fromUTF8 (" [le média ne correspond plus au format de la piste] ")) + juce::String (expectedChannels)
             + translateInterfaceText (juce::String::fromUTF8 (" canal(aux) attendu(s)"));

    return {};
}

//==============================================================================
std::unique_ptr<engine::RenderOptions> makeMixExportOptions (engine::Edit& edit, const MixExportFormat& format,
                                                             const juce::File& destination)
{
    auto options = engine::RenderOptions::forGeneralExporter (edit);
    const int wanted = format.mp3 ? engine::RenderOptions::mp3 : engine::RenderOptions::wav;
    // setFormat answers with the format really in force. Another one than asked means it cannot be
    // written here, and the null result makes the caller stop before rendering.
    if (options->setFormat (wanted) != wanted)
        return {};

    // Any fraction of a hertz is cut off here; the check in renderMixExport allows for that
    // difference.
    options->setSampleRate ((double) (int) format.sampleRate);
    options->setBitDepth (format.bitDepth());
    // The menu offers two MP3 rates, 192 and 320, so whatever is not 320 takes the index of the
    // lower one.
    if (format.mp3)
        options->setQualityIndex (format.value == 320 ? 23 : 20);
    options->setIncludePlugins (true);
    options->setFilename (destination);
    options->setStereo (true);
    options->setDither (format.dither());
    return options;
}

// Starts from what the options give and fixes what the export must not leave to them: track and
// master plugins are heard, and the level stays as mixed, without normalisation.
engine::RenderParameters makeMixExportParameters (engine::Edit& edit, const engine::RenderOptions& options, const MixExportFormat& format)
{
    auto parameters = options.getRenderParameters (edit);
    parameters.usePlugins = true;
    parameters.useMasterPlugins = true;
    parameters.shouldNormalise = false;
    parameters.ditheringEnabled = format.dither();
    // The tail is part of the time range that planMixExportSpan makes, so an allowance here would
    // add it twice.
    parameters.endAllowance = 0.0;
    return parameters;
}

// The parameters are taken by value, so the replacement hook set here stays out of the caller's
// copy. The outcome separates a render that left no file from a file that exists but does not
// match the request.
MixExportOutcome renderMixExport (engine::RenderParameters parameters, const MixExportFormat& format, juce::AudioFormatManager& formats)
{
    // The renderer hands over its finished audio through fill, and the destination changes only if
    // replaceFileCompletely reports a full replacement. Any other answer reaches the renderer as
    // false.
    parameters.replaceDestination = [] (const juce::File& destination, const engine::RenderParameters::Fill& fill) {
        return pedagogical::replaceFileCompletely (destination, [&fill] (pedagogical::CheckedFileOutput& out) {
                   return fill (out.createStream());
               })
            == pedagogical::FileReplacement::replaced;
    };

    MixExportOutcome outcome;
    outcome.file = engine::Renderer::renderToFile (translateInterfaceText ("Export du mixage"), parameters, outcome.engineError);
    if (! outcome.file.existsAsFile())
    {
        outcome.result = MixExportOutcome::Result::noFile;
        return outcome;
    }

    bool matches = false;
    if (format.mp3)
    {
        // The encoder may write another rate than the project's (48 kHz for a 96 kHz project).
        // Its exit status is not known here: an encoder that stopped early shows in the length,
        // which the encoder's delay and padding only ever make longer.
        const auto info = readMp3StreamInfo (outcome.file);
        // The length asked for, tail included. A render of 10 s passes with 9.98 s of frames or
        // more.
        const auto expectedSeconds = parameters.time.getLength() + juce::jmax (0.0, parameters.endAllowance);
        outcome.writtenSampleRate = info.sampleRate;
        matches = outcome.file.getSize() > 0 && info.sampleRate > 0 && info.channels == 2
               && info.seconds >= expectedSeconds - mp3LengthTolerance;
    }
    else if (std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (outcome.file)); reader != nullptr)
    {
        // Kept even when the check fails. A file that no reader opens never gets here: matches
        // stays false and the result is headerMismatch.
        outcome.writtenSampleRate = reader->sampleRate;
        // One hertz of tolerance covers a project rate whose fraction was cut off in
        // makeMixExportOptions.
        matches = reader->numChannels == 2 && std::abs (reader->sampleRate - format.sampleRate) <= 1.0
               && (int) reader->bitsPerSample == format.bitDepth();
    }

    outcome.result = matches ? MixExportOutcome::Result::written : MixExportOutcome::Result::headerMismatch;
    return outcome;
}

//==============================================================================
Mp3StreamInfo readMp3StreamInfo (const juce::File& file)
{
    // The whole file is read into memory and its frames are walked one by one, so the duration is
    // counted and not taken from a header. An unreadable file gives the default info, which the
    // check in renderMixExport refuses.
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();
    Mp3StreamInfo info;

    // A frame counts only when the next one follows it where its length says, or the file ends.
    for (size_t at = skipId3Tag (data, size); at + 4 <= size;)
    {
        const auto header = readMpegFrameHeader (data + at);
        // Before the first frame, bytes that are no header are skipped one at a time. After it
        // they end the count, since audio frames follow each other without gaps. The length test
        // makes sure the walk moves forward.
        if (! header.has_value() || header->length < 4)
        {
            if (info.frames > 0)
                break;
            ++at;  // still looking for the first frame
            continue;
        }

        const auto next = at + (size_t) header->length;
        // With fewer than four bytes left no further header can be read, so the frame only has to
        // fit. A 417-byte frame with just 300 bytes left in the file does not, and is left out of
        // the duration; that is how a cut file comes out short.
        const bool followed = next + 4 <= size ? readMpegFrameHeader (data + next).has_value() : next <= size;
        if (! followed)
        {
            if (info.frames > 0)
                break;
            ++at;
            continue;
        }

        // The first frame accepted speaks for the whole stream's rate and channels.
        if (info.frames == 0)
        {
            info.sampleRate = header->sampleRate;
            info.channels = header->channels;
        }
        ++info.frames;
        // Each frame adds its own duration: 1152 samples at 44100 Hz are about 26.1 ms.
        info.seconds += (double) header->samples / header->sampleRate;
        at = next;
    }

    return info;
}

// Shows the rate found in the file, not the project's, because an MP3 may have been written at
// another one; 44100 Hz appears as 44.1 with the interface's decimal mark. The format's value
// reads as kbit/s for MP3 and as bits for WAV.
juce::String makeMixExportSuccessText (const juce::String& fileName, const MixExportFormat& format, double writtenSampleRate)
{
    auto text = fileName + (format.mp3 ? translateInterfaceText (juce::String::fromUTF8 (" — MP3 stéréo ")) : translateInterfaceText (juce::String::fromUTF8 (" — WAV stéréo ")))
              + formatLocalisedNumber (writtenSampleRate / 1000.0, 1) + translateInterfaceText (juce::String::fromUTF8 (" kHz · "));

    if (format.mp3)
        return text + juce::String (format.value) + translateInterfaceText (" kbit/s");

    return text + juce::String (format.value) + translateInterfaceText (" bits")
         + (format.dither() ? translateInterfaceText (juce::String::fromUTF8 (" · dither actif")) : translateInterfaceText (juce::String::fromUTF8 (" · sans dither")));
}

//==============================================================================
juce::StringArray MainComponent::listUnavailableMedia()
{
    juce::StringArray lines;
    auto checkMedia = [this, &lines] (const juce::String& trackName, const juce::String& label, const juce::File& media,
                                      int expectedChannels) {
        // Several clips of one missing file give one line each only when their names differ.
        lines.addIfNotAlreadyThere (describeUnavailableExportMedia (trackName, label, media, expectedChannels, formatManager));
    };

    // Disabled clips are left out, so a missing file behind one does not block the export.
    for (auto& track : project.tracks)
        for (auto& clip : track.clips)
            if (clip.enabled)
                checkMedia (track.name, clip.name, clip.source, track.channels == 2 ? 2 : 1);

    for (auto& track : project.instrumentTracks)
    {
        if (track.instrument != pedagogical::samplerInstrumentType)
            continue;

        // A sampler without an enabled clip needs no sample. Otherwise its one source is checked
        // once for the track, with 0 for "mono or stereo".
        const bool playsSomething = std::any_of (track.clips.begin(), track.clips.end(), [] (auto& clip) { return clip.enabled; });
        if (playsSomething)
            checkMedia (track.name, translateInterfaceText (juce::String::fromUTF8 ("échantillon du sampler")), track.samplerSource, 0);
    }

    // Usable media added an empty line, so an empty list afterwards means that the export can go
    // on.
    lines.removeEmptyStrings();
    return lines;
}

// First step of the export: it refuses a mix that would be incomplete or empty, then offers the
// formats. The path goes on through handleExportMenuResult, chooseExportFile and
// exportMixToChosenFile, each started by the answer to the one before.
void MainComponent::exportWav()
{
    if (const auto lines = listUnavailableMedia(); ! lines.isEmpty())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Export bloqué — médias indisponibles"),
                             translateInterfaceText (juce::String::fromUTF8 ("Le mix serait incomplet. Rendez d’abord ces sources disponibles :\n\n• "))
                                 + joinedMediaLines (lines));
        return;
    }

    const bool grooveboxPlays = longestPlayableGrooveboxBar (project, standaloneGrooveboxTrackIds) > 0.0;
    // Clips or a playing groovebox make a whole mix. Without either, a long enough time selection
    // can still be exported, and the menu then shows the whole-mix items disabled.
    const bool wholeMix = (edit != nullptr && edit->getLength() > 0.0) || grooveboxPlays;
    const bool selection = arrangementView != nullptr
                        && arrangementView->rangeEndSeconds - arrangementView->rangeStartSeconds >= shortestExportSelection;

    if ((project.tracks.empty() && project.instrumentTracks.empty()) || (! wholeMix && ! selection))
    {
        showTranslatedAlert ("Export impossible", juce::String::fromUTF8 ("Le projet ne contient aucun média à exporter."));
        return;
    }

    // MP3 items stay visible but disabled while no encoder is found.
    const bool mp3 = engine::findLameEncoder().existsAsFile();

    // An item's id is its value (bits or kbit/s) plus the offset of its section. The selection's
    // offset must stay above 320, the largest value, because handleExportMenuResult tells the two
    // sections apart by that boundary alone.
    auto addItems = [] (juce::PopupMenu& menu, int offset, bool enabled, bool mp3Enabled) {
        menu.addItem (offset + 16, translateInterfaceText (juce::String::fromUTF8 ("WAV 16 bits PCM — dither appliqué")), enabled);
        menu.addItem (offset + 24, translateInterfaceText (juce::String::fromUTF8 ("WAV 24 bits PCM")), enabled);
        menu.addItem (offset + 32, translateInterfaceText (juce::String::fromUTF8 ("WAV 32 bits flottants")), enabled);
        menu.addItem (offset + 192, translateInterfaceText (juce::String::fromUTF8 ("MP3 192 kbit/s — diffusion")), mp3Enabled);
        menu.addItem (offset + 320, translateInterfaceText (juce::String::fromUTF8 ("MP3 320 kbit/s — haute qualité")), mp3Enabled);
    };

    juce::PopupMenu menu;
    menu.addSectionHeader (translateInterfaceText ("Mix complet"));
    addItems (menu, 0, wholeMix, wholeMix && mp3);
    if (selection)
    {
        menu.addSeparator();
        menu.addSectionHeader (translateInterfaceText (juce::String::fromUTF8 ("Sélection temporelle")));
        addItems (menu, exportSelectionItemOffset, true, mp3);
    }

    interfaceDialogs().showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                                 [safe = juce::Component::SafePointer<MainComponent> (this)] (int itemId) {
                                     if (safe != nullptr)
                                         safe->handleExportMenuResult (itemId);
                                 });
}

void MainComponent::handleExportMenuResult (int itemId)
{
    // Zero is what a menu closed without a choice gives.
    if (itemId == 0)
        return;

    // Undoes the sum made in exportWav: the offset plus 24 becomes 24 over the selection, and a
    // plain 24 stays the whole mix. Other values are turned away.
    const bool overSelection = itemId >= exportSelectionItemOffset;
    const int value = overSelection ? itemId - exportSelectionItemOffset : itemId;
    if (! isExportMenuValue (value))
        return;

    std::optional<engine::TimeRange> range;
    if (overSelection)
    {
        // The selection may have changed while the menu was open.
        const double a = arrangementView != nullptr ? arrangementView->rangeStartSeconds : 0.0;
        const double b = arrangementView != nullptr ? arrangementView->rangeEndSeconds : 0.0;
        if (std::abs (b - a) < shortestExportSelection)
        {
            showTranslatedAlert (juce::String::fromUTF8 ("Sélection indisponible"), juce::String::fromUTF8 ("La sélection temporelle a été retirée avant l’export."));
            return;
        }
        // Put in order, so the range never runs backwards.
        range = engine::TimeRange { juce::jmin (a, b), juce::jmax (a, b) };
    }

    chooseExportFile (isMp3ExportValue (value) ? ExportAudioFormat::mp3 : ExportAudioFormat::wav, value, range);
}

// The request is copied into the chooser's callback with its range. A selection moved while the
// chooser is open therefore no longer changes what is exported.
void MainComponent::chooseExportFile (ExportAudioFormat format, int value, std::optional<engine::TimeRange> range)
{
    MixExportRequest request;
    request.mp3 = format == ExportAudioFormat::mp3;
    request.value = value;
    request.range = range;
    request.extension = request.mp3 ? "mp3" : "wav";

    FileChooserRequest chooser;
    chooser.mode = FileChooserRequest::Mode::saveFile;
    chooser.title = request.mp3 ? translateInterfaceText ("Exporter le mixage MP3") : translateInterfaceText ("Exporter le mixage WAV");
    chooser.patterns = request.mp3 ? "*.mp3" : "*.wav";
    chooser.warnAboutOverwriting = true;

    interfaceDialogs().chooseFile (fileChooser, chooser,
                                   [safe = juce::Component::SafePointer<MainComponent> (this), request] (const juce::File& chosen) {
                                       if (safe != nullptr)
                                           safe->exportMixToChosenFile (request, chosen);
                                   });
}

// Does the export itself. Everything is checked here again because a take may have started, or a
// source gone, while the menu and the chooser were open. An accepted replacement calls it once
// more with the completed name, and the checks run again then too.
void MainComponent::exportMixToChosenFile (const MixExportRequest& request, const juce::File& chosen)
{
    if (chosen == juce::File() || refuseDuringTake (juce::String::fromUTF8 ("exporter le mixage")))
        return;

    if (const auto lines = listUnavailableMedia(); ! lines.isEmpty())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Export bloqué — médias indisponibles"),
                             translateInterfaceText (juce::String::fromUTF8 ("La disponibilité des sources a changé :\n\n• ")) + joinedMediaLines (lines));
        return;
    }

    // The chooser asked before overwriting the name typed, not the one the extension makes.
    const auto target = chosen.hasFileExtension (request.extension) ? chosen : chosen.withFileExtension (request.extension);
    // "mix" and "mix.v2" both become "mix.wav", which may exist without the chooser having asked
    // about it. After the answer target equals chosen, so this branch is not taken twice.
    if (target != chosen && target.exists())
    {
        askBeforeReplacingExport (target, [safe = juce::Component::SafePointer<MainComponent> (this), request, target] {
            if (safe != nullptr)
                safe->exportMixToChosenFile (request, target);
        });
        return;
    }

    // exportWav lets a project through on its grooveboxes or its selection alone, without needing
    // an edit.
    if (edit == nullptr)
    {
        showTranslatedAlert ("Export impossible", juce::String::fromUTF8 ("Le moteur n’a pas pu produire le fichier WAV."));
        return;
    }

    // Position and playback context are noted before the stop, as they are what is put back after
    // the render.
    auto& transport = edit->getTransport();
    const double position = transport.getPosition();
    const bool hadPlaybackContext = transport.isPlayContextActive();
    transport.stop (false, false, true);
    updateTransportButtons();

    const MixExportFormat format { request.mp3, request.value, project.sampleRate };
    auto options = makeMixExportOptions (*edit, format, target);
    if (options == nullptr)
    {
        showTranslatedAlert ("Export MP3 indisponible", juce::String::fromUTF8 ("L’encodeur MP3 n’est pas installé dans cette version de Zendrel."));
        return;
    }

    auto parameters = makeMixExportParameters (*edit, *options, format);

    // One enabled groovebox plugin is enough to pass a groovebox tail to the plan.
    bool grooveboxPluginEnabled = false;
    for (auto& track : project.instrumentTracks)
        if (auto* plugin = findGrooveboxPlugin (track.id))
            grooveboxPluginEnabled = grooveboxPluginEnabled || plugin->isEnabled();

    // parameters.time still holds the range the options gave, the whole edit. With a range in the
    // request, the plan ignores the bar and the three tails.
    const auto span = planMixExportSpan (request.range, parameters.time,
                                         longestPlayableGrooveboxBar (project, standaloneGrooveboxTrackIds),
                                         engine::RenderOptions::findEndAllowance (*edit),
                                         grooveboxPluginEnabled ? grooveboxExportTail : 0.0,
                                         hasRingingAuxReturn (project) ? auxReturnExportTail : 0.0);
    parameters.time = span.render;
    parameters.endAllowance = 0.0;

    // Lives until the end of the method, so the limits are lifted on whichever way it is left.
    // They must be set before the render starts, or the patterns would go on into the tail.
    GrooveboxRenderRangeGuard grooveboxRanges (*this);
    for (auto& track : project.instrumentTracks)
        if (track.instrument == pedagogical::grooveboxInstrumentType)
            grooveboxRanges.limit (track.id, span.grooveboxes);

    juce::MouseCursor::showWaitCursor();
    MixExportOutcome outcome;
    {
        // The braces end the render status before the transport is given its position and context
        // back.
        engine::Edit::ScopedRenderStatus renderStatus (*edit, false);
        outcome = renderMixExport (parameters, format, formatManager);
    }

    transport.setPosition (position);
    // Grooveboxes playing on their own need a playback context even if none was active when the
    // export began.
    if (hadPlaybackContext || ! standaloneGrooveboxTrackIds.isEmpty())
        transport.ensureContextAllocated (false);
    // The stop and the render interrupted these grooveboxes, so each is set up in the engine again
    // from the project.
    for (auto& id : standaloneGrooveboxTrackIds)
        syncGrooveboxToEngine (id);
    updateTransportButtons();

    // A file whose header does not match is kept and reported as one to check; only a missing file
    // counts as a failed export.
    switch (outcome.result)
    {
        case MixExportOutcome::Result::noFile:
            showTranslatedAlert ("Export impossible", juce::String::fromUTF8 ("Le moteur n’a pas pu produire le fichier WAV."));
            break;
        case MixExportOutcome::Result::headerMismatch:
            showTranslatedAlert (juce::String::fromUTF8 ("Export à vérifier"),
                                 juce::String::fromUTF8 ("Le fichier a été produit, mais son en-tête ne correspond pas exactement au format demandé."));
            break;
        case MixExportOutcome::Result::written:
            showTranslatedAlert (juce::String::fromUTF8 ("Export terminé"), makeMixExportSuccessText (outcome.file.getFileName(), format, outcome.writtenSampleRate));
            break;
    }

    juce::MouseCursor::hideWaitCursor();
}

// Shared by the mix and MIDI exports for a name that the added extension turned into an existing
// file. It returns before the answer is known, so the caller must stop there and leave the rest to
// replace.
void MainComponent::askBeforeReplacingExport (const juce::File& target, std::function<void()> replace)
{
    interfaceDialogs().askQuestion (
        translateComposite (juce::String::fromUTF8 ("Remplacer le fichier ?")),
        translateComposite (translateInterfaceText (juce::String::fromUTF8 ("Le nom choisi reçoit l’extension ")) + target.getFileExtension()
                            + translateInterfaceText (juce::String::fromUTF8 (", et ce fichier existe déjà : ")) + target.getFullPathName()
                            + translateInterfaceText (juce::String::fromUTF8 ("\n\nLe remplacer ?"))),
        translateInterfaceText ("Remplacer"), translateInterfaceText (dialogCancelButtonKey),
        [replace = std::move (replace)] (QuestionAnswer answer) {
            // Any other answer drops the callback, and nothing is written.
            if (answer == QuestionAnswer::accepted)
                replace();
        });
}

} // namespace zendrel
