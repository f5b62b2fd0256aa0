/*
 * Builds and runs the editor panel for one auxiliary effect: the constructor picks the delay,
 * reverb or chorus page and creates its controls. A user change copies the current record, alters
 * the fields concerned and hands the copy to setParameters, which opens an edit if asked, stores
 * the record, refreshes the controls and reports the old and new states through commitEdit. In the
 * other direction a timer polls the host and takes over a differing record without reporting it
 * back. Controls are refreshed without notifications, so a refresh does not start another edit.
 */
#include "editors/AuxInsertEditorComponent.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{

namespace
{
// Colours are ARGB with ff as the leading byte, so all are opaque; translucent variants are made
// with withAlpha where they are used.
const juce::Colour teal { 0xff72d1bc };
const juce::Colour blue { 0xff72a8d8 };
const juce::Colour purple { 0xffa988dc };
const juce::Colour orange { 0xffffa64d };
const juce::Colour mainText { 0xffe9edf2 };
const juce::Colour darkText { 0xff171a1f };
const juce::Colour raised { 0xff2c313a };
const juce::Colour bypassed { 0xff5d402d };

juce::String fixed (double value, int decimals, const char* unit) { return formatLocalisedNumber (value, decimals) + unit; }
} // namespace

// Values below 10 keep one decimal and larger ones none, so 8 is shown with a decimal place and
// 250 as a whole number.
juce::String formatMillisecondsValue (double value)
{
    return fixed (value, value < 10.0 ? 1 : 0, " ms");
}

// The suffix goes through the translation together with its leading space, so a translation can
// also change the spacing.
juce::String formatPercentValue (double value)
{
    return formatLocalisedNumber (value, 0) + translateInterfaceText (" %");
}

// Undoes the knob formatters: the decimal comma becomes a point and everything but digits, points
// and signs is dropped, so "1,8 s" is read as 1.8. Text without digits gives 0, which the slider
// then limits to its own range.
double parseKnobText (const juce::String& text)
{
    return text.replaceCharacter (',', '.').retainCharacters ("0123456789.+-").getDoubleValue();
}

juce::String auxEffectTitle (int effect)
{
    // Accented titles go through fromUTF8 because a plain char pointer given to juce::String must
    // hold ASCII only. An unknown effect has an empty title.
    switch (effect)
    {
        case 0:  return translateInterfaceText ("DELAY");
        case 1:  return translateInterfaceText (juce::String::fromUTF8 ("RÉVERBÉRATION"));
        case 2:  return translateInterfaceText ("CHORUS");
        default: return {};
    }
}

juce::String delayDivisionName (int division)
{
    switch (division)
    {
        case 0:  return translateInterfaceText ("Noire 1/4");
        case 2:  return translateInterfaceText (juce::String::fromUTF8 ("Croche pointée 1/8."));
        case 3:  return translateInterfaceText ("Triolet 1/8T");
        case 4:  return translateInterfaceText ("Double-croche 1/16");
        // Covers division 1 as well as any value outside 0 to 4, so the result is never empty for
        // lack of a matching case.
        default: return translateInterfaceText ("Croche 1/8");
    }
}

//==============================================================================
AuxInsertEditorComponent::AuxInsertEditorComponent (AuxEditorParameters initial, BeginEdit begin, CommitEdit commit,
                                                    GetParameters poll)
    : parameters (std::move (initial)),
      committedParameters (parameters),
      beginEdit (std::move (begin)),
      commitEdit (std::move (commit)),
      getParameters (std::move (poll))
{
    // An opaque component must paint its whole area, since JUCE does not draw what lies behind it.
    setOpaque (true);
    setName (auxEffectTitle (parameters.effect)
             + (parameters.auxName.isNotEmpty() ? juce::String::fromUTF8 (" — ") + parameters.auxName : juce::String()));

    // JUCE flips the toggle before it calls onClick, so the handler below reads the new state.
    // Toggled on means the effect is running, and off means it is bypassed.
    bypassButton.setClickingTogglesState (true);
    bypassButton.setColour (juce::TextButton::buttonColourId, bypassed);
    bypassButton.setColour (juce::TextButton::buttonOnColourId, teal.withAlpha (0.88f));
    bypassButton.setColour (juce::TextButton::textColourOffId, mainText);
    bypassButton.setColour (juce::TextButton::textColourOnId, darkText);
    configureAccessibleControl (bypassButton, "aux-effect-enabled", translateInterfaceText ("Bypass du traitement"),
                                translateInterfaceText (juce::String::fromUTF8 ("Activer ou contourner le traitement sans perdre ses réglages")));
    bypassButton.onClick = [this] {
        auto next = parameters;
        next.effectEnabled = bypassButton.getToggleState();
        setParameters (next, true);
    };

    // Only the page of the initial effect is built. The effect is not looked at again, so the set
    // of controls stays the same for the life of the component.
    switch (parameters.effect)
    {
        case 0: configureDelay(); break;
        case 1: configureReverb(); break;
        case 2: configureChorus(); break;
        default: break;
    }

    // Needs the page's knobs to exist already, because it fills them from the record. It also
    // comes before the timer starts, so the first poll meets controls that match the record.
    updateControlsFromParameters();
    setSize (820, 460);

    // Without a poll function there is nothing to follow, and the timer is never started here.
    if (getParameters)
        startTimerHz (20);
}

AuxInsertEditorComponent::~AuxInsertEditorComponent()
{
    // The timer stops first so that no poll runs during teardown. Each slider then lets go of the
    // shared look-and-feel, which JUCE requires to outlive its use by a component.
    stopTimer();
    for (auto& knob : knobs)
        knob->slider.setLookAndFeel (nullptr);
}

// Searches the knobs of the current page by identifier. The result is null when that page has no
// such knob, as with the delay time on the reverb page, so callers must test it.
AuxInsertEditorComponent::KnobSlot* AuxInsertEditorComponent::findKnob (const juce::String& controlId) noexcept
{
    for (auto& knob : knobs)
        if (knob->controlId == controlId)
            return knob.get();
    return nullptr;
}

void AuxInsertEditorComponent::configureAccessibleControl (juce::Component& component, const juce::String& componentId,
                                                           const juce::String& name, const juce::String& tooltip)
{
    component.setComponentID (componentId);
    component.setName (name);
    // The tooltip setter belongs to a separate JUCE interface, not to Component, hence the cast. A
    // component without that interface simply gets no tooltip.
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
        client->setTooltip (tooltip);
    addAndMakeVisible (component);
}

void AuxInsertEditorComponent::configureComboBox (juce::ComboBox& box, const juce::String& componentId, const juce::String& name,
                                                  const juce::String& tooltip,
                                                  std::function<void (AuxEditorParameters&, int)> write)
{
    configureAccessibleControl (box, componentId, name, tooltip);
    // The handler keeps a reference to the box and the this pointer, so the box must live as long
    // as its own callback, as a member does. The write function receives the raw item identifier
    // and does the conversion to the record's numbering.
    box.onChange = [this, &box, write = std::move (write)] {
        const int id = box.getSelectedId();
        // JUCE reports identifier 0 when no item is selected, which is why items are numbered from
        // 1 and nothing is written here.
        if (id == 0)
            return;
        auto next = parameters;
        write (next, id);
        setParameters (next, true);
    };
}

//==============================================================================
AuxInsertEditorComponent::KnobSlot& AuxInsertEditorComponent::addKnob (const juce::String& controlId, const juce::String& label,
                                                                       const juce::String& description, juce::Colour colour,
                                                                       Getter getter, Setter setter, double minimum,
                                                                       double maximum, double step, double defaultValue,
                                                                       std::function<juce::String (double)> valueText,
                                                                       double skewMidPoint)
{
    // The slot is allocated on its own so that its address stays fixed. The slider callbacks and
    // the returned reference rely on that when later knobs make the vector grow.
    auto slot = std::make_unique<KnobSlot>();
    slot->controlId = controlId;
    slot->label = label;
    slot->colour = colour;
    slot->getter = std::move (getter);
    slot->setter = std::move (setter);

    auto& slider = slot->slider;
    slider.setComponentID (controlId);
    slider.setName (description);
    // Formats the default value while valueText still holds its function; it is moved into the
    // slider further down and must not be called after that.
    slider.setTooltip (description + translateInterfaceText (juce::String::fromUTF8 (" — Maj : réglage fin · Double-clic : "))
                       + valueText (defaultValue));

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 82, 19);
    slider.setRange (minimum, maximum, step);
    // The skew puts the chosen value at the middle of the knob's travel: with a range of 10 to
    // 2000 and a midpoint of 250, half a turn of the travel reaches 250. The midpoint must lie
    // strictly inside the range, since the logarithms behind the skew break down at either end.
    if (minimum < skewMidPoint && skewMidPoint < maximum)
        slider.setSkewFactorFromMidPoint (skewMidPoint);
    // Angles run clockwise from the top, so the sweep goes from 225 degrees at lower left to 495,
    // which is 135 at lower right: 270 degrees in all. The last argument makes the knob stop at
    // its ends instead of wrapping.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity (180);
    slider.setVelocityBasedMode (false);
    // Shift swaps to velocity mode: the fine adjustment of the tooltip.
    slider.setVelocityModeParameters (0.18, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    // The empty modifier set turns off JUCE's default reset by Alt-click and leaves double-click
    // as the way back to the default.
    slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys());

    slider.textFromValueFunction = std::move (valueText);
    // Redraws the text with the formatter just installed, as setRange has already produced text
    // without it.
    slider.updateText();
    slider.valueFromTextFunction = [] (const juce::String& text) { return parseKnobText (text); };

    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setColour (juce::Slider::textBoxTextColourId, mainText);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, raised);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setLookAndFeel (&knobLookAndFeel);

    auto* raw = slot.get();
    // Clearing the flag at both ends of a drag makes the first change of the next drag open a new
    // edit.
    slider.onDragStart = [raw] { raw->gestureOpen = false; };
    slider.onDragEnd = [raw] { raw->gestureOpen = false; };
    // Installed after the range is set up, so configuring the slider does not reach the edit path.
    slider.onValueChange = [this, raw] { knobValueChanged (*raw); };

    addAndMakeVisible (slider);
    knobs.push_back (std::move (slot));
    return *raw;
}

void AuxInsertEditorComponent::configureDelay()
{
    delayModeBox.addItem (translateInterfaceText (juce::String::fromUTF8 ("Synchronisé")), 1);
    delayModeBox.addItem (translateInterfaceText ("Millisecondes"), 2);
    configureComboBox (delayModeBox, "aux-delay-mode", translateInterfaceText ("Mode du delay"),
                       translateInterfaceText (juce::String::fromUTF8 ("Choisir un retard synchronisé au tempo ou en millisecondes")),
                       [] (AuxEditorParameters& p, int id) { p.delaySynchronised = id == 1; });

    // Item identifiers are the division plus one, 1 to 5 for divisions 0 to 4; the handler below
    // subtracts the one again.
    for (int division = 0; division <= 4; ++division)
        delayDivisionBox.addItem (delayDivisionName (division), division + 1);
    configureComboBox (delayDivisionBox, "aux-delay-division", translateInterfaceText ("Division rythmique du delay"),
                       translateInterfaceText (juce::String::fromUTF8 ("La durée est calculée à partir du tempo global")),
                       [] (AuxEditorParameters& p, int id) { p.delayNoteDivision = id - 1; });

    pingPongToggle.setButtonText (translateInterfaceText ("PING-PONG"));
    configureAccessibleControl (pingPongToggle, "aux-delay-ping-pong", translateInterfaceText ("Delay ping-pong"),
                                translateInterfaceText (juce::String::fromUTF8 ("Alterner les répétitions entre la gauche et la droite")));
    pingPongToggle.onClick = [this] {
        auto next = parameters;
        next.delayPingPong = pingPongToggle.getToggleState();
        setParameters (next, true);
    };

    addKnob ("aux-delay-time", translateInterfaceText ("TEMPS"), translateInterfaceText ("Temps manuel du delay"), blue,
             [] (const AuxEditorParameters& p) { return p.delayLengthMs; },
             [] (AuxEditorParameters& p, double v) { p.delayLengthMs = v; }, 10, 2000, 5, 250, formatMillisecondsValue, 250);
    addKnob ("aux-delay-feedback", translateInterfaceText ("FEEDBACK"), translateInterfaceText ("Feedback du delay"), teal,
             [] (const AuxEditorParameters& p) { return p.delayFeedbackPercent; },
             [] (AuxEditorParameters& p, double v) { p.delayFeedbackPercent = v; }, 0, 92, 1, 0, formatPercentValue, 40);

    // Returns a function that sets the five delay fields and leaves the name, tempo and enabled
    // state alone. The inner lambda captures by value because it is stored and runs long after the
    // arguments are gone.
    const auto delayPreset = [] (bool synchronised, int division, double lengthMs, double feedback, bool pingPong) {
        return [=] (AuxEditorParameters& p) {
            p.delaySynchronised = synchronised;
            p.delayNoteDivision = division;
            p.delayLengthMs = lengthMs;
            p.delayFeedbackPercent = feedback;
            p.delayPingPong = pingPong;
        };
    };
    // Slapback is the one delay preset in milliseconds, at 110 ms. The others are synchronised and
    // also set the manual time to 250 ms, which is what the disabled time knob then shows.
    addPreset ("aux-delay-preset-", translateInterfaceText ("Slapback"), delayPreset (false, 1, 110, 12, false));
    addPreset ("aux-delay-preset-", translateInterfaceText (juce::String::fromUTF8 ("Croche régulière")),
               delayPreset (true, 1, 250, 35, false));
    addPreset ("aux-delay-preset-", translateInterfaceText (juce::String::fromUTF8 ("Croche pointée")),
               delayPreset (true, 2, 250, 42, false));
    addPreset ("aux-delay-preset-", translateInterfaceText ("Dub"), delayPreset (true, 1, 250, 78, false));
    addPreset ("aux-delay-preset-", translateInterfaceText ("Ping-pong"), delayPreset (true, 1, 250, 55, true));
}

void AuxInsertEditorComponent::configureReverb()
{
    reverbFamilyBox.addItem (translateInterfaceText ("Room"), 1);
    reverbFamilyBox.addItem (translateInterfaceText ("Hall"), 2);
    reverbFamilyBox.addItem (translateInterfaceText ("Plate"), 3);
    reverbFamilyBox.addItem (translateInterfaceText ("Chamber"), 4);
    // As with the divisions, identifier 1 stands for family 0, so choosing Plate, item 3, stores
    // 2.
    configureComboBox (reverbFamilyBox, "aux-reverb-family", translateInterfaceText (juce::String::fromUTF8 ("Famille de réverbération")),
                       translateInterfaceText (juce::String::fromUTF8 ("Choisir la géométrie de la réverbération")),
                       [] (AuxEditorParameters& p, int id) { p.reverbFamily = id - 1; });

    addKnob ("aux-reverb-decay", translateInterfaceText (juce::String::fromUTF8 ("DÉCROISSANCE")),
             translateInterfaceText (juce::String::fromUTF8 ("Temps de décroissance RT60")), purple,
             [] (const AuxEditorParameters& p) { return p.reverbDecaySeconds; },
             [] (AuxEditorParameters& p, double v) { p.reverbDecaySeconds = v; }, 0.2, 6, 0.1, 1.8,
             [] (double v) { return fixed (v, 1, " s"); }, 1.8);
    addKnob ("aux-reverb-size", translateInterfaceText ("TAILLE"), translateInterfaceText (juce::String::fromUTF8 ("Taille de la réverbération")),
             teal, [] (const AuxEditorParameters& p) { return p.reverbRoomSize; },
             [] (AuxEditorParameters& p, double v) { p.reverbRoomSize = v; }, 0, 100, 1, 55, formatPercentValue, 55);
    addKnob ("aux-reverb-predelay", translateInterfaceText (juce::String::fromUTF8 ("PRÉ-DELAY")),
             translateInterfaceText (juce::String::fromUTF8 ("Pré-delay de la réverbération")), orange,
             [] (const AuxEditorParameters& p) { return p.reverbPreDelayMs; },
             [] (AuxEditorParameters& p, double v) { p.reverbPreDelayMs = v; }, 0, 150, 1, 25, formatMillisecondsValue, 40);
    addKnob ("aux-reverb-damping", translateInterfaceText ("AMORTISSEMENT"), translateInterfaceText ("Amortissement des aigus"), blue,
             [] (const AuxEditorParameters& p) { return p.reverbDamping; },
             [] (AuxEditorParameters& p, double v) { p.reverbDamping = v; }, 0, 100, 1, 45, formatPercentValue, 45);

    // Size and damping are given in percent, as the editor's record holds them, not as the model's
    // fractions. Effect, name, tempo and enabled state stay as they were.
    const auto reverbPreset = [] (int family, double preDelayMs, double decaySeconds, double size, double damping) {
        return [=] (AuxEditorParameters& p) {
            p.reverbFamily = family;
            p.reverbPreDelayMs = preDelayMs;
            p.reverbDecaySeconds = decaySeconds;
            p.reverbRoomSize = size;
            p.reverbDamping = damping;
        };
    };
    addPreset ("aux-reverb-preset-", translateInterfaceText ("Ambience"), reverbPreset (0, 8, 0.4, 25, 35));
    addPreset ("aux-reverb-preset-", translateInterfaceText ("Vocal Plate"), reverbPreset (2, 55, 2.2, 62, 28));
    addPreset ("aux-reverb-preset-", translateInterfaceText ("Natural Room"), reverbPreset (0, 18, 1.2, 45, 48));
    addPreset ("aux-reverb-preset-", translateInterfaceText ("Hall"), reverbPreset (1, 42, 4.2, 92, 38));
    addPreset ("aux-reverb-preset-", translateInterfaceText ("Sombre"), reverbPreset (3, 28, 3.1, 74, 82));
}

void AuxInsertEditorComponent::configureChorus()
{
    addKnob ("aux-chorus-depth", translateInterfaceText ("PROFONDEUR"), translateInterfaceText ("Profondeur du chorus"), teal,
             [] (const AuxEditorParameters& p) { return p.chorusDepthMs; },
             [] (AuxEditorParameters& p, double v) { p.chorusDepthMs = v; }, 0, 25, 0.1, 8, formatMillisecondsValue, 8);
    // The 0.05 step needs two decimals in the text; with one, neighbouring positions could look
    // the same.
    addKnob ("aux-chorus-speed", translateInterfaceText ("VITESSE"), translateInterfaceText ("Vitesse du chorus"), blue,
             [] (const AuxEditorParameters& p) { return p.chorusSpeedHz; },
             [] (AuxEditorParameters& p, double v) { p.chorusSpeedHz = v; }, 0.05, 8, 0.05, 0.8,
             [] (double v) { return fixed (v, 2, " Hz"); }, 0.8);
    addKnob ("aux-chorus-width", translateInterfaceText ("LARGEUR"), translateInterfaceText (juce::String::fromUTF8 ("Largeur stéréo du chorus")),
             purple, [] (const AuxEditorParameters& p) { return p.chorusWidth; },
             [] (AuxEditorParameters& p, double v) { p.chorusWidth = v; }, 0, 100, 1, 80, formatPercentValue, 80);
}

void AuxInsertEditorComponent::addPreset (const juce::String& prefix, const juce::String& name, Preset preset)
{
    auto button = std::make_unique<juce::TextButton> (name);
    auto& raw = *button;
    // The button is stored before it is configured, so its number is the new size minus one and
    // the first preset's identifier ends in 0. Moving the pointer leaves the button itself in
    // place, so raw stays valid.
    presetButtons.push_back (std::move (button));
    configurePresetButton (raw, prefix + juce::String ((int) presetButtons.size() - 1), std::move (preset));
}

void AuxInsertEditorComponent::configurePresetButton (juce::TextButton& button, const juce::String& componentId, Preset preset)
{
    const auto text = button.getButtonText();
    configureAccessibleControl (button, componentId, translateInterfaceText ("Preset ") + text,
                                translateInterfaceText ("Appliquer le preset ") + text);
    button.setColour (juce::TextButton::buttonColourId, raised);
    button.setColour (juce::TextButton::buttonOnColourId, teal.withAlpha (0.45f));
    button.setColour (juce::TextButton::textColourOffId, mainText);
    button.setColour (juce::TextButton::textColourOnId, mainText);

    // The index is taken before the push, so it is the position of the new function. The click
    // handler keeps this index and not a reference, because growth of the vector may move the
    // stored functions.
    const auto index = presetFunctions.size();
    presetFunctions.push_back (std::move (preset));
    button.onClick = [this, index] {
        // Starts from the current record, so fields the preset does not set survive. Applying a
        // preset that matches the current values ends in setParameters without an edit.
        auto next = parameters;
        presetFunctions[index] (next);
        setParameters (next, true);
    };
}

//==============================================================================
void AuxInsertEditorComponent::knobValueChanged (KnobSlot& knob)
{
    auto next = parameters;
    knob.setter (next, knob.slider.getValue());
    // Stops here before gestureOpen is touched, so a slider movement that leaves the record equal
    // does not use up the start of the gesture.
    if (next == parameters)
        return;

    const bool held = knob.slider.isHeld();
    // Groups the changes of one drag into one edit. With three changes during a drag, the first
    // finds gestureOpen false and passes true, and the next two pass false: beginEdit runs once
    // and commitEdit three times. A change made while the slider is not held opens an edit of its
    // own.
    const bool beginGesture = ! (held && knob.gestureOpen);
    if (held)
        knob.gestureOpen = true;

    setParameters (next, beginGesture);
}

// Takes changes made by the user in this editor; records polled from the host do not pass through
// here. With beginGesture false, the change still gets committed but joins the edit already begun.
void AuxInsertEditorComponent::setParameters (AuxEditorParameters next, bool beginGesture)
{
    if (next == parameters)
        return;

    // Runs before the new record is stored and before commitEdit, so the host hears of the edit
    // ahead of the change itself. Either callback may be empty.
    if (beginGesture && beginEdit)
        beginEdit();

    parameters = std::move (next);
    updateControlsFromParameters();

    // Outside this method both records hold the same values, so before is the state just ahead of
    // this one change, not the state at the start of a drag. The committed copy is brought up to
    // date before the callback, so a call back into the editor finds the two in step.
    if (parameters != committedParameters)
    {
        const auto before = committedParameters;
        committedParameters = parameters;
        if (commitEdit)
            commitEdit (before, parameters);
    }

    repaint();
}

// Copies the record to the controls, one way only. dontSendNotification keeps the handlers silent;
// otherwise each refresh would come back as a user change.
void AuxInsertEditorComponent::updateControlsFromParameters()
{
    for (auto& knob : knobs)
    {
        const double value = knob->getter (parameters);
        // The slider rounds to its step, but the record does not: a delay of 253 ms is shown as
        // 255 with a step of 5 from 10, and the record keeps 253 until that knob is moved.
        if (std::abs (value - knob->slider.getValue()) > 1.0e-7)
            knob->slider.setValue (value, juce::dontSendNotification);
        knob->slider.updateText();
    }

    // The boxes and the toggle are set whatever the page. Those of the other effects were never
    // added as children, so writing to them shows nothing.
    delayModeBox.setSelectedId (parameters.delaySynchronised ? 1 : 2, juce::dontSendNotification);
    delayDivisionBox.setSelectedId (parameters.delayNoteDivision + 1, juce::dontSendNotification);
    pingPongToggle.setToggleState (parameters.delayPingPong, juce::dontSendNotification);
    reverbFamilyBox.setSelectedId (parameters.reverbFamily + 1, juce::dontSendNotification);

    bypassButton.setToggleState (parameters.effectEnabled, juce::dontSendNotification);
    bypassButton.setButtonText (parameters.effectEnabled ? translateInterfaceText ("MARCHE") : translateInterfaceText ("BYPASS"));

    // Exactly one of the two time controls is usable: the division when synchronised, the knob in
    // milliseconds. The knob is looked up because it exists on the delay page only.
    delayDivisionBox.setEnabled (parameters.delaySynchronised);
    if (auto* time = findKnob ("aux-delay-time"))
        time->slider.setEnabled (! parameters.delaySynchronised);
}

void AuxInsertEditorComponent::timerCallback()
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
    {
        // While the window is inactive, five ticks are skipped and the sixth polls, which at 20
        // ticks a second is a little over three polls a second. An active window polls on each
        // tick, since the counter is not reached, and so does an editor outside a DocumentWindow.
        if (! window->isActiveWindow() && ++pollTicks % 6 != 0)
            return;
    }
    pollTicks = 0;

    if (! getParameters)
        return;

    const auto polled = getParameters();
    // An empty result counts as no change and leaves the editor as it is. The comparison uses the
    // record's tolerance, so rounding differences up to 1e-9 cause no refresh.
    const bool changed = polled.has_value() && *polled != parameters;
    pace.settle (changed);
    if (! changed)
        return;

    // Both records are replaced directly, without beginEdit or commitEdit, so a change that came
    // from the host is not sent back as a new edit. Updating the committed copy as well makes the
    // next user edit report the polled state as its starting point.
    parameters = *polled;
    committedParameters = parameters;
    updateControlsFromParameters();
    repaint();
}

} // namespace zendrel
