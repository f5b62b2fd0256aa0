/*
 * Gives mixer tests what they share: a model with predictable ids, a log that turns callbacks into
 * text, and the coordinates of the strips in a view of known width. A test builds a MixerProject,
 * constructs a MixerView on its model, sizes the view and then attaches a HookLog. It presses at
 * points taken from MixerPoints and compares joined() with one expected string. The view's width
 * and the project's group and auxiliary counts have to match the numbers in MixerPoints, or
 * presses land on the wrong strip.
 */
#pragma once

#include "PixelTestSupport.h"

#include "model/ProjectModel.h"
#include "support/UiTestSupport.h"
#include "views/MixerView.h"

#include <vector>

namespace zendrel::test
{

// A small project for the mixer with readable ids: audio tracks a1 (mono), a2 (stereo) …,
// instrument tracks i1 …, groups g1 …, auxiliaries x1 (delay) and x2 (reverb).
struct MixerProject
{
    explicit MixerProject (int audioTracks = 2, int instrumentTracks = 1, int groups = 1, int auxes = 2)
    {
        // The id is overwritten as soon as the track exists, so expected logs can name a1 without
        // knowing how the model makes ids. Audio tracks are added before instruments: with the
        // defaults, a1, a2 and i1 fill columns 0, 1 and 2.
        for (int i = 0; i < audioTracks; ++i)
            model.addAudioTrack (i == 0 ? 1 : 2, "Audio " + juce::String (i + 1)).id = "a" + juce::String (i + 1);
        for (int i = 0; i < instrumentTracks; ++i)
            model.addInstrumentTrack ("Synth " + juce::String (i + 1)).id = "i" + juce::String (i + 1);
        for (int i = 0; i < groups; ++i)
            model.addGroupTrack ("Groupe " + juce::String (i + 1))->id = "g" + juce::String (i + 1);
        for (int i = 0; i < auxes; ++i)
        {
            // Index 0 gets effect 1 and any later index gets effect 2, so a third auxiliary would
            // be another reverb with the id x3.
            auto* aux = model.addAuxTrack();
            aux->id = "x" + juce::String (i + 1);
            aux->name = i == 0 ? juce::String ("Delay") : utf8 ("Réverb");
            aux->effect = i == 0 ? 1 : 2;
        }
    }

    pedagogical::ProjectModel model;
};

// Every hook of the mixer, recorded as "name(arguments)" in call order.
struct HookLog
{
    std::vector<juce::String> calls;
    // Not owned; attach sets it and anchor compares against its address.
    juce::Component* view = nullptr;

    // Two fixed decimals keep expected strings stable: a pan of 0.3 is logged as 0.30, and tiny
    // floating-point remainders vanish.
    static juce::String number (double v) { return juce::String (v, 2); }
    static juce::String flag (bool b) { return b ? "1" : "0"; }

    template <typename... Args>
    void add (const char* name, Args... args)
    {
        // Arguments become strings during the call, so an entry stays valid after the view or
        // model changes what it passed.
        juce::StringArray parts { juce::String (args)... };
        // Without arguments the bare name is stored, as in gestureStart. Empty arguments keep
        // their comma, so two empty strings give tracksSelected(,).
        calls.push_back (sizeof... (args) == 0 ? juce::String (name) : juce::String (name) + "(" + parts.joinIntoString (",") + ")");
    }

    // A pointer has no repeatable text, so a menu's anchor component is reduced to whether it is
    // the attached view.
    juce::String anchor (juce::Component* c) const { return c == view ? "view" : "?"; }

    // The lambdas hold this, so the log must stay at the same address for as long as the view can
    // call them. Whatever the view reports before attach is not recorded, so state can be prepared
    // first without showing up in the log.
    void attach (MixerView& v)
    {
        view = &v;
        using S = const juce::String&;
        v.onAudioTrackMixChanged = [this] (S id, double vol, double pan, bool m, bool s) { add ("audioMix", id, number (vol), number (pan), flag (m), flag (s)); };
        v.onInstrumentTrackMixChanged = [this] (S id, double vol, double pan, bool m, bool s) { add ("instrumentMix", id, number (vol), number (pan), flag (m), flag (s)); };
        v.onInstrumentInsertsEnabled = [this] (S id, bool eq, bool comp) { add ("instrumentInserts", id, flag (eq), flag (comp)); };
        v.onOpenInstrumentInsert = [this] (S id, bool eq) { add ("openInstrumentInsert", id, flag (eq)); };
        v.onInstrumentSendLevel = [this] (S id, int slot, double dB) { add ("instrumentSendLevel", id, slot, number (dB)); };
        v.onInstrumentSendOptions = [this] (S id, int slot, bool m, bool pre) { add ("instrumentSendOptions", id, slot, flag (m), flag (pre)); };
        v.onInstrumentSendMenu = [this] (S id, int slot, juce::Component* a) { add ("instrumentSendMenu", id, slot, anchor (a)); };
        v.onMasterLevel = [this] (double dB, bool m) { add ("masterLevel", number (dB), flag (m)); };
        v.onMasterInsertsEnabled = [this] (bool eq, bool comp) { add ("masterInserts", flag (eq), flag (comp)); };
        v.onOpenMasterInsert = [this] (bool eq) { add ("openMasterInsert", flag (eq)); };
        v.onAuxLevel = [this] (S id, double dB, bool m) { add ("auxLevel", id, number (dB), flag (m)); };
        v.onOpenAuxEffect = [this] (S id) { add ("openAuxEffect", id); };
        v.onGroupLevel = [this] (S id, double dB, bool m) { add ("groupLevel", id, number (dB), flag (m)); };
        v.onGroupInsertsEnabled = [this] (S id, bool eq, bool comp) { add ("groupInserts", id, flag (eq), flag (comp)); };
        v.onOpenGroupInsert = [this] (S id, bool eq) { add ("openGroupInsert", id, flag (eq)); };
        v.onRenameGroup = [this] (S id) { add ("renameGroup", id); };
        v.onRecordArmChanged = [this] (S id, bool armed) { add ("recordArm", id, flag (armed)); };
        v.onInputMonitoringChanged = [this] (S id, bool on) { add ("monitoring", id, flag (on)); };
        v.onAudioInsertsEnabled = [this] (S id, bool eq, bool comp) { add ("audioInserts", id, flag (eq), flag (comp)); };
        v.onOpenAudioInsert = [this] (S id, bool eq) { add ("openAudioInsert", id, flag (eq)); };
        v.onAudioSendLevel = [this] (S id, int slot, double dB) { add ("audioSendLevel", id, slot, number (dB)); };
        v.onAudioSendOptions = [this] (S id, int slot, bool m, bool pre) { add ("audioSendOptions", id, slot, flag (m), flag (pre)); };
        v.onAudioSendMenu = [this] (S id, int slot, juce::Component* a) { add ("audioSendMenu", id, slot, anchor (a)); };
        v.onChooseAuxEffect = [this] (S id) { add ("chooseAuxEffect", id); };
        v.onRenameAux = [this] (S id) { add ("renameAux", id); };
        v.onAuxMenu = [this] (S id, juce::Component* a) { add ("auxMenu", id, anchor (a)); };
        v.onGroupMenu = [this] (S id, juce::Component* a) { add ("groupMenu", id, anchor (a)); };
        v.onChooseAudioInput = [this] (S id) { add ("chooseAudioInput", id); };
        v.onChooseMidiInput = [this] (S id) { add ("chooseMidiInput", id); };
        v.onChooseInstrument = [this] (S id) { add ("chooseInstrument", id); };
        v.onOpenInstrument = [this] (S id) { add ("openInstrument", id); };
        v.onChooseOutput = [this] (S id) { add ("chooseOutput", id); };
        v.onEditMidiOutput = [this] (S id) { add ("editMidiOutput", id); };
        v.onRenameTrack = [this] (S id) { add ("renameTrack", id); };
        v.onTrackSelected = [this] (S id) { add ("trackSelected", id); };
        // Ids are joined with | because commas already separate the arguments: a1|i1,i1 means a1
        // and i1 are selected with the focus on i1.
        v.onTracksSelected = [this] (const juce::StringArray& ids, S focus) { add ("tracksSelected", ids.joinIntoString ("|"), focus); };
        v.onTrackMenu = [this] (S id, juce::Component* a) { add ("trackMenu", id, anchor (a)); };
        v.onGestureStart = [this] { add ("gestureStart"); };
        v.onLayoutChanged = [this] { add ("layoutChanged"); };
    }

    // Putting the calls in one string lets a single comparison catch missing, extra and reordered
    // calls. No calls give an empty string.
    juce::String joined() const
    {
        juce::StringArray all;
        for (const auto& c : calls)
            all.add (c);
        return all.joinIntoString (" ");
    }
};

// Points of a mixer 1180 px wide with one group and two auxiliaries: four track strips, then
// the group at 708, the auxiliaries at 818 and 928 and the master at 1038.
struct MixerPoints
{
    int width = 1180;
    int groups = 1, auxes = 2;

    // u is the strip-local x of the controls (track strips are inset by 4 px).
    juce::Point<float> track (int visibleColumn, int u, int y) const { return { (float) (142 * visibleColumn + 4 + u), (float) y }; }
    // The fixed strips are measured from the right edge: 1180 - 142 - 110 * 3 = 708. Track columns
    // count from the left, so they do not depend on groups or auxes.
    int fixedLeft() const { return width - 142 - 110 * (groups + auxes); }
    // No 4 px inset is added here, unlike track: group (0, 52, y) is x = 708 + 52 = 760.
    juce::Point<float> group (int index, int u, int y) const { return { (float) (fixedLeft() + 110 * index + u), (float) y }; }
    // Auxiliaries come after the groups: aux (1, 50, y) is x = 708 + 110 * 2 + 50 = 978.
    juce::Point<float> aux (int index, int u, int y) const { return { (float) (fixedLeft() + 110 * (groups + index) + u), (float) y }; }
    juce::Point<float> master (int u, int y) const { return { (float) (width - 142 + u), (float) y }; }
};

} // namespace zendrel::test
