#pragma once

// The track commands' fixture: a main component on the dummy devices, the menus and prompts it
// opened as the recording stand-in saw them, stand-in editor windows, media files made by the test
// and an offline render of the main component's edit.

#include "app/LiveShellSupport.h"
#include "model/MidiFileTestSupport.h"

#include <engine/Renderer.h>
#include "support/RenderSupport.h"

namespace zendrel::test
{
// One row of a pop-up menu, sub-menus flattened after their header row.
struct MenuRow
{
    int id = 0;
    juce::String text;
    bool enabled = false;
    bool ticked = false;
    bool separator = false;
    bool header = false;
    int depth = 0; // 1 inside a sub-menu
};

inline void collectMenuRows (const juce::PopupMenu& menu, int depth, std::vector<MenuRow>& rows)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator, item.isSectionHeader, depth });
        if (item.subMenu != nullptr)
            collectMenuRows (*item.subMenu, depth + 1, rows);
    }
}

inline std::vector<MenuRow> menuRows (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    collectMenuRows (menu, 0, rows);
    return rows;
}

// "1 Renommer…" for an item, "--" for a separator, "# text" for a header, "> text" for a
// sub-menu; a disabled item ends in " (off)", a ticked one in " (v)".
inline juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (auto& row : menuRows (menu))
    {
        juce::String line = juce::String::repeatedString ("  ", row.depth);
        if (row.separator)
            line << "--";
        else if (row.header)
            line << "# " << row.text;
        else if (row.id == 0)
            line << "> " << row.text;
        else
            line << row.id << " " << row.text << (row.enabled ? "" : " (off)") << (row.ticked ? " (v)" : "");
        lines.add (line);
    }
    return lines;
}

inline juce::StringArray lines (std::initializer_list<juce::String> items)
{
    juce::StringArray result;
    for (auto& item : items)
        result.add (item);
    return result;
}

// A window the way an editor's window lives: it deletes itself, the main component keeps a weak
// reference to it.
inline juce::Component::SafePointer<juce::Component> openStandInWindow (juce::Array<juce::Component::SafePointer<juce::Component>>& list)
{
    auto* window = new juce::Component ("stand-in editor");
    list.add (window);
    return window;
}

inline juce::File writeAiff (const juce::File& file, int channels, double rate, double seconds, float value)
{
    const int samples = (int) std::lround (seconds * rate);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    file.deleteFile();
    juce::AiffAudioFormat aiff;
    std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (file.createOutputStream().release(), rate,
                                                                           (unsigned int) channels, 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, samples);
    return file;
}

class TrackCommandsFixture : public LiveShellFixture
{
protected:
    static constexpr double renderRate = 48000.0;

    std::vector<RecordingDialogs::Shown> shownOfKind (RecordingDialogs::Kind kind) const { return dialogs.shownOfKind (kind); }
    std::vector<RecordingDialogs::Shown> menus() const { return shownOfKind (RecordingDialogs::Kind::menu); }
    std::vector<RecordingDialogs::Shown> prompts() const { return shownOfKind (RecordingDialogs::Kind::prompt); }

    juce::StringArray lastMenu() const
    {
        const auto shown = menus();
        return shown.empty() ? juce::StringArray() : describeMenu (shown.back().menu);
    }

    size_t undoDepth() const { return MainComponentTestAccess::undoDepth (*main); }
    void setBusy (bool busy) { MainComponentTestAccess::setTakeInProgress (*main, busy); }

    PromptAnswer accepted (const juce::String& field, const juce::String& text) const
    {
        PromptAnswer answer;
        answer.accepted = true;
        answer.values.set (field, text);
        return answer;
    }

    // The outcome a test checks after a refusal: exactly this one box and nothing else changed.
    void expectOnlyBox (const char* title, const char* message)
    {
        const auto shown = boxes();
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].title, utf8Text (title));
        EXPECT_EQ (shown[0].message, utf8Text (message));
    }

    void expectTakeGuardBox (const char* action)
    {
        const auto shown = boxes();
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].title, "Action indisponible pendant la prise");
        EXPECT_EQ (shown[0].message, utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de ") + utf8Text (action) + ".");
    }

    // Renders [0, seconds) of the main component's current edit offline and reads it back.
    juce::AudioBuffer<float> renderEdit (double seconds)
    {
        return renderEditToBuffer (*main->getEdit(), home.folder, renderRate, seconds);
    }

    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // renders of different lengths never compare equal
        return a.getNumSamples() == b.getNumSamples() ? largestSampleDifference (a, b) : 1.0f;
    }

    static float peak (const juce::AudioBuffer<float>& b)
    {
        return juce::jmax (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
    }
};
} // namespace zendrel::test
