/*
 * Runs the editor of one insert, an equaliser or a compressor, through callbacks its owner
 * supplies. An edit goes outwards: a knob or cut switch calls beginEdit, writes into parameters,
 * and commitParameters hands the sets before and after to commitEdit. Changes made elsewhere come
 * in on a timer, which polls the parameters and telemetry and sets the controls without
 * notification, so they do not return as edits. parameters is what the editor shows and
 * committedParameters the base of the next commit; polling must write both. mergeInsertEdit then
 * applies such a pair to a newer set, taking just what the edit changed.
 */
#include "editors/InsertEditorComponent.h"

#include "language/InterfaceTranslation.h"
#include "editors/InsertEditorText.h"
#include "editors/InsertResponse.h"

#include <cmath>

namespace zendrel
{

namespace
{
using Parameters = pedagogical::StandardInsertParameters;
using ControlId = InsertEditorComponent::ControlId;

// The accessible name and tooltip head of each knob.
juce::String knobDescription (ControlId id)
{
    // There is no default case, so a compiler that checks enum switches can point out a new
    // ControlId without a text. The return after it serves values outside the list.
    switch (id)
    {
        case ControlId::eqInputGain:          return translateInterfaceText (juce::String::fromUTF8 ("Niveau d’entrée EQ"));
        case ControlId::eqHighPassFrequency:  return translateInterfaceText (juce::String::fromUTF8 ("Fréquence coupe-bas"));
        case ControlId::eqLowGain:            return translateInterfaceText ("Gain LF");
        case ControlId::eqLowFrequency:       return translateInterfaceText (juce::String::fromUTF8 ("Fréquence LF"));
        case ControlId::eqMidGain:            return translateInterfaceText ("Gain LMF");
        case ControlId::eqMidFrequency:       return translateInterfaceText (juce::String::fromUTF8 ("Fréquence LMF"));
        case ControlId::eqMidQ:               return translateInterfaceText ("Q LMF");
        case ControlId::eqHighMidGain:        return translateInterfaceText ("Gain HMF");
        case ControlId::eqHighMidFrequency:   return translateInterfaceText (juce::String::fromUTF8 ("Fréquence HMF"));
        case ControlId::eqHighMidQ:           return translateInterfaceText ("Q HMF");
        case ControlId::eqHighGain:           return translateInterfaceText ("Gain HF");
        case ControlId::eqHighFrequency:      return translateInterfaceText (juce::String::fromUTF8 ("Fréquence HF"));
        case ControlId::eqLowPassFrequency:   return translateInterfaceText (juce::String::fromUTF8 ("Fréquence coupe-haut"));
        case ControlId::eqOutputGain:         return translateInterfaceText ("Niveau de sortie EQ");
        case ControlId::compressorInputGain:  return translateInterfaceText (juce::String::fromUTF8 ("Niveau d’entrée compresseur"));
        case ControlId::compressorThreshold:  return translateInterfaceText ("Seuil du compresseur");
        case ControlId::compressorRatio:      return translateInterfaceText ("Ratio du compresseur");
        case ControlId::compressorAttack:     return translateInterfaceText ("Attaque du compresseur");
        case ControlId::compressorRelease:    return translateInterfaceText (juce::String::fromUTF8 ("Relâchement du compresseur"));
        case ControlId::compressorOutputGain: return translateInterfaceText ("Niveau de sortie compresseur");
    }
    return {};
}

// Colours follow the role of a control: an equaliser band's gain, frequency and Q share one, and
// attack and release share the envelope colour.
const juce::Colour levelColour { 0xff63b3a4 };
const juce::Colour cutColour { 0xffa9b7c6 };
const juce::Colour lowColour { 0xffc58a55 };
const juce::Colour lowMidColour { 0xff4d94bf };
const juce::Colour highMidColour { 0xff51a574 };
const juce::Colour highColour { 0xffc95b54 };
const juce::Colour thresholdColour { 0xffd28c50 };
const juce::Colour ratioColour { 0xff55aa91 };
const juce::Colour envelopeColour { 0xff7188bb };
const juce::Colour mainText { 0xffe9edf2 };
const juce::Colour darkText { 0xff171a1f };
const juce::Colour valueBoxBackground { 0xff2c313a };
const juce::Colour bypassColour { 0xff5d402d };

// A slider's value box is being typed into: the focus is inside the slider, not on it.
bool isEditingValueBox (const juce::Slider& slider)
{
    // With true the query also counts child components, with false only the slider itself. Focus
    // on a child but not on the slider therefore means the value box, and pollParameters leaves
    // such a knob alone.
    return slider.hasKeyboardFocus (true) && ! slider.hasKeyboardFocus (false);
}
} // namespace

InsertEditorComponent::InsertEditorComponent (bool isEqualiserEditor, Parameters initial, bool enabled, BeginEdit begin,
                                              CommitEdit commit, SetInsertsEnabled setEnabled, GetTelemetry telemetry,
                                              GetParameters poll, double rate)
    : isEqualiser (isEqualiserEditor),
      sampleRate (usableResponseSampleRate (rate)),
      parameters (initial),
      committedParameters (initial),
      beginEdit (std::move (begin)),
      commitEdit (std::move (commit)),
      setInsertsEnabled (std::move (setEnabled)),
      getTelemetry (std::move (telemetry)),
      getParameters (std::move (poll)),
      effectEnabled (enabled)
{
    // An opaque component promises to cover its whole area when painting, so JUCE does not draw
    // what lies behind it.
    setOpaque (true);

    configureEffectEnabledControl();
    if (isEqualiser)
        configureEqualiser();
    else
        configureCompressor();

    // setSize calls resized() straight away, so it comes after the controls have been created.
    setSize (isEqualiser ? 980 : 720, 580);

    // One direct call brings in the owner's current values before the first timer tick, which
    // would otherwise come about 33 ms later.
    timerCallback();
    startTimerHz (30);
}

InsertEditorComponent::~InsertEditorComponent()
{
    // The timer stops first, so no tick can reach an editor being taken apart. The sliders hold a
    // bare pointer to knobLookAndFeel, and a LookAndFeel must have no users left when it is
    // destroyed.
    stopTimer();
    for (auto& knob : knobs)
        knob->slider.setLookAndFeel (nullptr);
}

// Returns null when the id has no knob here, as for a compressor id in the equaliser editor, so
// callers test the result.
InsertEditorComponent::KnobSlot* InsertEditorComponent::findKnob (ControlId id) noexcept
{
    for (auto& knob : knobs)
        if (knob->controlId == id)
            return knob.get();
    return nullptr;
}

//==============================================================================
InsertEditorComponent::KnobSlot& InsertEditorComponent::addKnob (ControlId id, const juce::String& label, juce::Colour colour,
                                                                 double Parameters::* field, double minimum, double maximum,
                                                                 double step, double doubleClickValue,
                                                                 std::function<juce::String (double)> valueText,
                                                                 std::function<double (const juce::String&)> parser,
                                                                 double skewMidPoint)
{
    // Builds one knob and ties it to its parameter through a pointer to member. That binding lets
    // knobValueChanged and pollParameters treat all knobs alike, without a switch over ids.
    auto slot = std::make_unique<KnobSlot>();
    slot->controlId = id;
    slot->label = label;
    slot->colour = colour;
    slot->field = field;

    auto& slider = slot->slider;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 78, 19);
    slider.setRange (minimum, maximum, step);
    // The skew puts skewMidPoint at half travel, and only a point strictly inside the range can do
    // that. The coupe-bas knob runs 20..2000 Hz with 160 Hz in the middle; the threshold passes 0,
    // the top of its range, and stays linear.
    if (minimum < skewMidPoint && skewMidPoint < maximum)
        slider.setSkewFactorFromMidPoint (skewMidPoint);
    // From 225 to 495 degrees, a sweep of 270 with the gap at the bottom. The last argument stops
    // the knob at its ends instead of letting it wrap round.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity (180);
    slider.setVelocityBasedMode (false);
    // Shift swaps to velocity mode: the fine adjustment of the tooltip.
    slider.setVelocityModeParameters (0.18, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    // The empty modifier set means a plain double-click resets the knob; its target is the value
    // quoted in the tooltip.
    slider.setDoubleClickReturnValue (true, doubleClickValue, juce::ModifierKeys());

    // valueText is copied rather than moved because the tooltip below still calls it; the parser
    // is not needed again and can be moved.
    slider.textFromValueFunction = valueText;
    slider.valueFromTextFunction = std::move (parser);
    slider.setValue (parameters.*field, juce::dontSendNotification);
    // setValue does not touch the text when the value equals the slider's current one, so this
    // makes sure the box uses the formatter installed above.
    slider.updateText();

    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setColour (juce::Slider::textBoxTextColourId, mainText);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, valueBoxBackground);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    const auto description = knobDescription (id);
    slider.setName (description);
    slider.setTitle (description);
    slider.setTooltip (description + translateInterfaceText (juce::String::fromUTF8 (" — Maj : réglage fin · Double-clic : "))
                       + valueText (doubleClickValue));
    slider.setLookAndFeel (&knobLookAndFeel);

    // Taken before the slot moves into knobs, which leaves slot empty. Only the unique_ptr moves,
    // not the object it owns, so the pointer in the callbacks stays valid even when the vector
    // grows.
    auto* raw = slot.get();
    // Cleared at both ends of a drag, so each drag opens its own edit at its first change, and a
    // click that moves nothing opens none.
    slider.onDragStart = [raw] { raw->gestureOpen = false; };
    slider.onDragEnd = [raw] { raw->gestureOpen = false; };
    slider.onValueChange = [this, raw] { knobValueChanged (*raw); };

    addAndMakeVisible (slider);
    knobs.push_back (std::move (slot));
    return *raw;
}

void InsertEditorComponent::configureEqualiser()
{
    const auto dB = [] (double v) { return formatDecibelsText (v); };
    const auto hz = [] (double v) { return formatFrequencyText (v); };
    const auto q = [] (double v) { return formatQText (v); };
    // Frequency boxes have a parser of their own; gains and Q are read as plain localised numbers.
    const auto number = [] (const juce::String& t) { return parseLocalisedNumber (t); };
    const auto frequency = [] (const juce::String& t) { return parseFrequencyText (t); };
    const auto level = translateInterfaceText ("NIVEAU");
    const auto freq = translateInterfaceText (juce::String::fromUTF8 ("FRÉQ."));
    const auto gain = translateInterfaceText ("GAIN");
    const auto qLabel = translateInterfaceText ("Q");

    // After the field come minimum, maximum, step, double-click value, formatter, parser and skew
    // midpoint. A midpoint of 0 on a symmetric gain range is already the centre, so these knobs
    // stay linear.
    addKnob (ControlId::eqInputGain, level, levelColour, &Parameters::eqInputGainDb, -24, 24, 0.1, 0, dB, number, 0);
    addKnob (ControlId::eqHighPassFrequency, freq, cutColour, &Parameters::eqHighPassFrequencyHz, 20, 2000, 1, 80, hz, frequency, 160);
    addKnob (ControlId::eqLowGain, gain, lowColour, &Parameters::eqLowGainDb, -20, 20, 0.1, 0, dB, number, 0);
    addKnob (ControlId::eqLowFrequency, freq, lowColour, &Parameters::eqLowFrequencyHz, 20, 500, 1, 100, hz, frequency, 120);
    addKnob (ControlId::eqMidGain, gain, lowMidColour, &Parameters::eqMidGainDb, -20, 20, 0.1, 0, dB, number, 0);
    addKnob (ControlId::eqMidFrequency, freq, lowMidColour, &Parameters::eqMidFrequencyHz, 100, 8000, 1, 1000, hz, frequency, 1000);
    addKnob (ControlId::eqMidQ, qLabel, lowMidColour, &Parameters::eqMidQ, 0.1, 4, 0.05, 1, q, number, 1);
    addKnob (ControlId::eqHighMidGain, gain, highMidColour, &Parameters::eqHighMidGainDb, -20, 20, 0.1, 0, dB, number, 0);
    addKnob (ControlId::eqHighMidFrequency, freq, highMidColour, &Parameters::eqHighMidFrequencyHz, 400, 12000, 1, 5000, hz,
             frequency, 3000);
    addKnob (ControlId::eqHighMidQ, qLabel, highMidColour, &Parameters::eqHighMidQ, 0.1, 4, 0.05, 1, q, number, 1);
    addKnob (ControlId::eqHighGain, gain, highColour, &Parameters::eqHighGainDb, -20, 20, 0.1, 0, dB, number, 0);
    addKnob (ControlId::eqHighFrequency, freq, highColour, &Parameters::eqHighFrequencyHz, 1000, 20000, 1, 10000, hz, frequency, 8000);
    addKnob (ControlId::eqLowPassFrequency, freq, cutColour, &Parameters::eqLowPassFrequencyHz, 1000, 20000, 1, 18000, hz,
             frequency, 8000);
    addKnob (ControlId::eqOutputGain, level, levelColour, &Parameters::eqOutputGainDb, -24, 24, 0.1, 0, dB, number, 0);

    configureCutFilterSwitch (highPassButton, translateInterfaceText (juce::String::fromUTF8 ("Activer le coupe-bas — pente fixe 12 dB/oct")),
                              &Parameters::eqHighPassEnabled);
    configureCutFilterSwitch (lowPassButton, translateInterfaceText (juce::String::fromUTF8 ("Activer le coupe-haut — pente fixe 12 dB/oct")),
                              &Parameters::eqLowPassEnabled);
    highPassButton.setButtonText (translateInterfaceText ("HP"));
    lowPassButton.setButtonText (translateInterfaceText ("LP"));
    // Must follow the addKnob calls: it looks up the two cut frequency knobs to enable or disable
    // them, and silently skips a knob it cannot find.
    updateCutFilterControls (true);
}

void InsertEditorComponent::configureCompressor()
{
    const auto dB = [] (double v) { return formatDecibelsText (v); };
    const auto ms = [] (double v) { return formatMillisecondsText (v); };
    const auto number = [] (const juce::String& t) { return parseLocalisedNumber (t); };
    const auto level = translateInterfaceText ("NIVEAU");

    addKnob (ControlId::compressorInputGain, level, levelColour, &Parameters::compressorInputGainDb, -24, 24, 0.1, 0, dB, number, 0);
    addKnob (ControlId::compressorThreshold, translateInterfaceText ("SEUIL"), thresholdColour, &Parameters::compressorThresholdDb,
             -40, 0, 0.1, -18, dB, number, 0);
    // With 4 at mid-travel, half of the turn covers ratios 1.1 to 4 and the other half 4 to 20,
    // giving low ratios the finer control. Attack and release are skewed the same way around 10
    // and 100 ms.
    addKnob (ControlId::compressorRatio, translateInterfaceText ("RATIO"), ratioColour, &Parameters::compressorRatio, 1.1, 20,
             0.1, 4, [] (double v) { return formatRatioText (v); }, [] (const juce::String& t) { return parseRatioText (t); }, 4);
    addKnob (ControlId::compressorAttack, translateInterfaceText ("ATTAQUE"), envelopeColour, &Parameters::compressorAttackMs,
             0.3, 200, 0.1, 10, ms, number, 10);
    addKnob (ControlId::compressorRelease, translateInterfaceText (juce::String::fromUTF8 ("RELÂCHEMENT")), envelopeColour,
             &Parameters::compressorReleaseMs, 10, 300, 1, 100, ms, number, 100);
    addKnob (ControlId::compressorOutputGain, level, levelColour, &Parameters::compressorOutputGainDb, -24, 24, 0.1, 0, dB, number, 0);
}

void InsertEditorComponent::configureCutFilterSwitch (juce::TextButton& button, const juce::String& tooltip,
                                                      bool Parameters::* flag)
{
    // A click does not flip the button by itself. The handler flips the parameter and
    // updateCutFilterControls copies it back to the button, so the parameter is the single source
    // of the state.
    button.setClickingTogglesState (false);
    button.setColour (juce::TextButton::buttonColourId, cutColour.interpolatedWith (valueBoxBackground, 0.7f));
    button.setColour (juce::TextButton::buttonOnColourId, cutColour);
    button.setColour (juce::TextButton::textColourOffId, cutColour.interpolatedWith (mainText, 0.38f));
    button.setColour (juce::TextButton::textColourOnId, darkText);
    button.setTooltip (tooltip);
    button.onClick = [this, flag] {
        // beginEdit runs while parameters still holds the old flag, the same order as for the
        // knobs.
        if (beginEdit)
            beginEdit();
        parameters.*flag = ! (parameters.*flag);
        updateCutFilterControls (true);
        commitParameters();
    };
    addAndMakeVisible (button);
}

void InsertEditorComponent::configureEffectEnabledControl()
{
    auto& button = effectEnabledButton;
    button.setComponentID ("insert-effect-enabled");
    button.setName (translateInterfaceText ("Bypass du traitement"));
    button.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Activer ou contourner le traitement sans perdre ses réglages")));
    // Unlike the cut switches, this button flips itself before onClick, so the handler reads the
    // new state from the button and compares it with effectEnabled.
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, bypassColour);
    button.setColour (juce::TextButton::buttonOnColourId, levelColour.withAlpha (0.92f));
    button.setColour (juce::TextButton::textColourOffId, mainText);
    button.setColour (juce::TextButton::textColourOnId, darkText);
    button.onClick = [this] {
        const bool next = effectEnabledButton.getToggleState();
        // Nothing changed, so no edit is opened.
        if (next == effectEnabled)
            return;

        if (beginEdit)
            beginEdit();
        // Kept before the overwrite because the callback takes both the old and the new state. The
        // on/off state is not part of the parameters, so this path does not go through
        // commitParameters and the settings stay as they are.
        const bool previous = effectEnabled;
        effectEnabled = next;
        updateEffectEnabledButton();
        if (setInsertsEnabled)
            setInsertsEnabled (previous, next);
        repaint();
    };
    addAndMakeVisible (button);
    updateEffectEnabledButton();
}

//==============================================================================
void InsertEditorComponent::knobValueChanged (KnobSlot& knob)
{
    const double value = knob.slider.getValue();
    // A difference this small is no change; returning here avoids opening an edit that would alter
    // nothing.
    if (std::abs (value - parameters.*(knob.field)) <= 1.0e-9)
        return;

    // Separates a drag from single changes. While the mouse is held only the first change calls
    // beginEdit; a wheel step, typed value or double-click outside a hold calls it each time. A
    // drag with 40 changes thus makes one beginEdit call and 40 commits.
    const bool held = knob.slider.isHeld();
    if ((! held || ! knob.gestureOpen) && beginEdit)
        beginEdit();
    if (held)
        knob.gestureOpen = true;

    // Written only after beginEdit, so the owner is told of the edit before the value moves.
    parameters.*(knob.field) = value;
    commitParameters();
}

void InsertEditorComponent::commitParameters()
{
    if (commitEdit)
        commitEdit (committedParameters, parameters);
    // Advanced after the callback, so consecutive commits form a chain: a drag from 0 through 0.1
    // to 0.2 sends the pairs 0 to 0.1, then 0.1 to 0.2.
    committedParameters = parameters;
    repaint();
}

void InsertEditorComponent::updateEffectEnabledButton()
{
    // Set without notification because polling also calls this, when nobody has clicked.
    effectEnabledButton.setToggleState (effectEnabled, juce::dontSendNotification);
    effectEnabledButton.setButtonText (effectEnabled ? translateInterfaceText ("MARCHE") : translateInterfaceText ("BYPASS"));
}

void InsertEditorComponent::updateCutFilterControls (bool repaintEditor)
{
    if (! isEqualiser)
        return;

    // The flags drive both the switches and their knobs. A disabled frequency knob keeps its
    // value, so switching the filter back on restores the same cutoff.
    highPassButton.setToggleState (parameters.eqHighPassEnabled, juce::dontSendNotification);
    lowPassButton.setToggleState (parameters.eqLowPassEnabled, juce::dontSendNotification);

    if (auto* knob = findKnob (ControlId::eqHighPassFrequency))
        knob->slider.setEnabled (parameters.eqHighPassEnabled);
    if (auto* knob = findKnob (ControlId::eqLowPassFrequency))
        knob->slider.setEnabled (parameters.eqLowPassEnabled);

    // Clicks ask for a repaint here; polling passes false because timerCallback compares the state
    // itself and repaints once.
    if (repaintEditor)
        repaint();
}

//==============================================================================
void InsertEditorComponent::timerCallback()
{
    // In an inactive window only every sixth tick goes on, about five a second instead of 30. The
    // counter advances only while inactive, since the && stops earlier for an active window.
    // Without a DocumentWindow parent, each tick runs in full.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
    {
        if (! window->isActiveWindow() && ++pollTicks % 6 != 0)
            return;
    }
    pollTicks = 0;

    // Copies taken before polling, which writes straight into the members; the comparisons below
    // need the old values.
    const auto parametersBefore = parameters;
    const auto effectEnabledBefore = effectEnabled;
    const auto metersBefore = meters;

    pollParameters();

    // Without a telemetry callback the meters still get an update, from a default record.
    const auto telemetry = getTelemetry ? getTelemetry() : InsertEditorTelemetry {};
    meters.update (telemetry);

    // The reported state is ignored while the button is pressed, so it cannot flip between press
    // and release and make the click toggle the wrong way. It is also ignored when no plugin was
    // found.
    if (telemetry.pluginFound && ! effectEnabledButton.isDown() && telemetry.pluginEnabled != effectEnabled)
    {
        effectEnabled = telemetry.pluginEnabled;
        updateEffectEnabledButton();
    }

    // The drawings follow the parameters; a meter repaints only when what it shows moved.
    if (parameters != parametersBefore || effectEnabled != effectEnabledBefore)
    {
        // This repaints the whole editor, meters included, so the separate meter checks below can
        // be skipped.
        repaint();
        pace.settle (true);
        return;
    }

    // A plugin that appears, disappears or is switched counts as movement for every meter, even if
    // its levels stayed the same.
    const bool stateChanged = meters.pluginFound != metersBefore.pluginFound || meters.pluginEnabled != metersBefore.pluginEnabled;
    const auto& now = meters.shownPeaksDb;
    const auto& was = metersBefore.shownPeaksDb;

    // The comparison uses the shown peaks, not the raw telemetry, so a change that does not reach
    // the display costs no repaint.
    const bool inputMoved = stateChanged || meters.shownInputChannels != metersBefore.shownInputChannels
                            || now[InsertMeterState::inputLeft] != was[InsertMeterState::inputLeft]
                            || now[InsertMeterState::inputRight] != was[InsertMeterState::inputRight];
    if (inputMoved)
        repaint (inputMeterArea);

    const bool outputMoved = stateChanged || meters.shownOutputChannels != metersBefore.shownOutputChannels
                             || now[InsertMeterState::outputLeft] != was[InsertMeterState::outputLeft]
                             || now[InsertMeterState::outputRight] != was[InsertMeterState::outputRight];
    if (outputMoved)
        repaint (outputMeterArea);

    // Only the compressor has a gain reduction meter.
    const bool reductionMoved = ! isEqualiser && (stateChanged || meters.shownGainReductionDb != metersBefore.shownGainReductionDb);
    if (reductionMoved)
        repaint (gainReductionMeterArea);

    pace.settle (inputMoved || outputMoved || reductionMoved);
}

void InsertEditorComponent::pollParameters()
{
    if (! getParameters)
        return;

    const auto polled = getParameters();
    // An empty result means there is nothing to read, so the controls keep their last values.
    if (! polled.has_value())
        return;

    for (auto& knob : knobs)
    {
        auto& slider = knob->slider;
        // A knob being dragged or typed into is left out entirely, in both parameter sets.
        // Updating it would pull the value from under the user and shift the base of the edit in
        // progress.
        if (slider.isHeld() || isEditingValueBox (slider))
            continue;

        const double value = (*polled).*(knob->field);
        if (std::abs (slider.getValue() - value) > 1.0e-9)
        {
            // Silent, because onValueChange would treat the polled value as a user's edit and send
            // it back to the owner.
            slider.setValue (value, juce::dontSendNotification);
            slider.updateText();
        }
        // Both sets take the polled value, so an outside change is not part of the next commit. If
        // low gain moves from 0 to 3 elsewhere and the user then turns another knob, before and
        // after both hold 3 and only the turned knob differs.
        parameters.*(knob->field) = value;
        committedParameters.*(knob->field) = value;
    }

    if (! isEqualiser)
        return;

    // As with the knobs, a switch being pressed keeps its state until the click has been handled.
    if (! highPassButton.isDown())
        parameters.eqHighPassEnabled = committedParameters.eqHighPassEnabled = polled->eqHighPassEnabled;
    if (! lowPassButton.isDown())
        parameters.eqLowPassEnabled = committedParameters.eqLowPassEnabled = polled->eqLowPassEnabled;

    updateCutFilterControls (false);
}

//==============================================================================
Parameters mergeInsertEdit (const Parameters& current, const Parameters& before, const Parameters& after, bool isEqualiser)
{
    // A three-way merge: before and after bracket one edit, and current may have moved on
    // meanwhile. If current has a low gain of 3 while the edit saw 0 on both sides and moved the
    // LMF frequency from 1000 to 1200, the result keeps 3 and takes 1200. A numeric equaliser
    // field must be listed here, or edits to it are dropped.
    static constexpr double Parameters::* equaliserFields[] {
        &Parameters::eqLowGainDb, &Parameters::eqLowFrequencyHz, &Parameters::eqMidGainDb, &Parameters::eqMidFrequencyHz,
        &Parameters::eqMidQ, &Parameters::eqHighMidGainDb, &Parameters::eqHighMidFrequencyHz, &Parameters::eqHighMidQ,
        &Parameters::eqHighGainDb, &Parameters::eqHighFrequencyHz, &Parameters::eqHighPassFrequencyHz,
        &Parameters::eqLowPassFrequencyHz, &Parameters::eqInputGainDb, &Parameters::eqOutputGainDb
    };
    // Kept apart from the equaliser list, so an edit made in one editor cannot overwrite the
    // other's settings.
    static constexpr double Parameters::* compressorFields[] {
        &Parameters::compressorThresholdDb, &Parameters::compressorRatio, &Parameters::compressorAttackMs,
        &Parameters::compressorReleaseMs, &Parameters::compressorInputGainDb, &Parameters::compressorOutputGainDb
    };

    auto merged = current;
    // Taking the array by auto& keeps its length, so one lambda serves both lists. The tolerance
    // matches the one in knobValueChanged: a change that passes there is also taken here.
    const auto takeChanged = [&] (auto& fields) {
        for (auto field : fields)
            if (std::abs (after.*field - before.*field) > 1.0e-9)
                merged.*field = after.*field;
    };

    if (isEqualiser)
    {
        takeChanged (equaliserFields);
        // The switches are bools and do not fit the table of double members, so they are compared
        // one by one.
        if (after.eqHighPassEnabled != before.eqHighPassEnabled)
            merged.eqHighPassEnabled = after.eqHighPassEnabled;
        if (after.eqLowPassEnabled != before.eqLowPassEnabled)
            merged.eqLowPassEnabled = after.eqLowPassEnabled;
    }
    else
    {
        takeChanged (compressorFields);
    }
    return merged;
}

} // namespace zendrel
