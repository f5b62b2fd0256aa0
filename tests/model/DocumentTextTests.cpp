// The document text written straight from the model, and the field-by-field comparison of two
// models, against what they stand for: formatting the document tree and comparing the texts.

#include "DocumentTestSupport.h"
#include "MixAndMidiOperations.h"
#include "RandomModelEditing.h"
#include "fuzz/ProjectDocumentFuzzEntry.h"
#include "model/ProjectDocumentSchema.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pedagogical;

namespace
{
std::string treeText (const ProjectModel& model)
{
    return formatDocumentJson (model.toJson()).toStdString();
}

// A model after a random run of every kind of edit.
ProjectModel randomlyEditedModel (juce::int64 seed, int steps)
{
    auto operations = modeltest::clipOperations();
    const auto more = modeltest::mixAndMidiOperations();
    operations.insert (operations.end(), more.begin(), more.end());

    auto model = modeltest::randomStartingModel();
    modeltest::RandomPicker picker (model, seed);

    for (int step = 0; step < steps; ++step)
        modeltest::pickWeighted (operations, picker).apply (picker);

    return model;
}

// Visits every field the document holds and changes the one at `target` (counted in document
// order) in a way chosen by `kind`; the fields are the model's own, reached through the const
// references the walk hands out. Counts the fields when target is out of reach.
struct FieldChanger
{
    int target = -1;
    int kind = 0;
    int count = 0;
    juce::String changed;   // the key of the field changed, if any

    bool hit (const char* key)
    {
        if (count++ != target)
            return false;

        changed = key;
        return true;
    }

    bool miss (const char*)
    {
        if (count++ == target)
            changed.clear();
        return false;
    }

    void text (const char* key, const juce::String& value)
    {
        if (! hit (key))
            return;

        auto& field = const_cast<juce::String&> (value);

        switch (kind % 4)
        {
            case 0:  field = field + "x"; break;
            case 1:  field = juce::String (field.toRawUTF8()); break;    // same text, its own copy
            case 2:  field = field.toUpperCase(); break;
            default: field = documenttest::fr (u8"é\"\\\n\U0001F3B5"); break;
        }
    }

    void mediaPath (const char* key, const juce::String&)    { miss (key); }
    void enumName (const char* key, const char*)             { miss (key); }

    void number (const char* key, const double& value)
    {
        if (! hit (key))
            return;

        auto& field = const_cast<double&> (value);
        const auto inf = std::numeric_limits<double>::infinity();

        switch (kind % 10)
        {
            case 0:  field = std::nextafter (field, inf); break;
            case 1:  field = std::nextafter (field, -inf); break;
            case 2:  field += 1.0e-15 * std::max (1.0, std::abs (field)); break;
            case 3:  field += 4.0e-16; break;
            case 4:  field = field * (1.0 + 1.0e-12); break;
            case 5:  field += 0.25; break;
            case 6:  field = field == 0.0 ? -0.0 : -field; break;
            case 7:  field = std::numeric_limits<double>::quiet_NaN(); break;
            case 8:  field = inf; break;
            default: field = (double) (float) field; break;
        }
    }

    void integer (const char* key, const int& value)
    {
        if (hit (key))
            const_cast<int&> (value) += 1;
    }

    void flag (const char* key, const bool& value)
    {
        if (hit (key))
            const_cast<bool&> (value) = ! value;
    }

    template <typename Body, typename Record>
    void object (const char*, Body&& body, const Record& record)    { body (record); }

    template <typename Element, typename List>
    void array (const char*, Element&& element, const List& records)
    {
        for (const auto& record : records)
            element (record);
    }

    template <typename List>
    void integers (const char* key, const List& values)
    {
        if (hit (key))
            const_cast<List&> (values)[0] += 1;
    }

    template <typename Body, typename List>
    void forEachVoice (const char*, Body&& body, const List& voices)
    {
        for (int i = 0; i < (int) voices.size(); ++i)
            body (i, voices[(size_t) i]);
    }
};

int fieldCount (const ProjectModel& model)
{
    FieldChanger counter;
    documentschema::visitDocument (counter, model);
    return counter.count;
}

// A model whose strings and doubles sit where writers go wrong.
ProjectModel awkwardValuesModel()
{
    auto model = zendrelfuzz::referenceProject();
    model.tracks[0].name = documenttest::fr (u8"Voix « lead » \"1\" \\ \t\r\n\b\f \x7f é 漢 \U0001F3B5");
    model.tracks[0].clips[0].gainDb = -0.0;
    model.tracks[0].clips[0].startSeconds = 5.0e-324;
    model.tracks[0].clips[0].durationSeconds = 1.0e300;
    model.tracks[0].clips[0].sourceOffsetSeconds = 0.1 + 0.2;
    model.tracks[0].clips[0].fadeInSeconds = std::numeric_limits<double>::quiet_NaN();
    model.tracks[0].clips[0].fadeOutSeconds = -std::numeric_limits<double>::infinity();
    model.tempo = 123456.789e-3;
    model.markers[0].timeSeconds = 999999.99999999999;
    model.markers[0].name = "";
    model.auxTracks[0].effect = 99;   // no name
    return model;
}
} // namespace

TEST (DocumentText, WrittenStraightFromTheModelItIsTheFormattedTree)
{
    EXPECT_EQ (writeProjectDocumentText (ProjectModel()), treeText (ProjectModel()));
    EXPECT_EQ (writeProjectDocumentText (awkwardValuesModel()), treeText (awkwardValuesModel()));

    for (juce::int64 seed = 1; seed <= 20; ++seed)
    {
        const auto model = randomlyEditedModel (seed, 60);
        ASSERT_EQ (writeProjectDocumentText (model), treeText (model)) << "seed " << seed;
    }
}

TEST (DocumentText, ForASaveMediaBelowTheProjectFolderAreRelative)
{
    const juce::File folder ("/projects/song");
    auto model = zendrelfuzz::referenceProject();
    model.tracks[0].clips[0].source = folder.getChildFile ("Media/take one.wav");
    model.instrumentTracks[0].samplerSource = juce::File ("/elsewhere/piano.wav");

    auto tree = model.toJson();
    documenttest::setAt (tree, "tracks/0/clips/0/source", "Media/take one.wav");
    EXPECT_EQ (writeProjectDocumentText (model, &folder), formatDocumentJson (tree).toStdString());
}

// Bytes that are not UTF-8 can reach the model's strings (JUCE builds strings from them as they
// are); whatever a string holds, its project must open again.
TEST (DocumentText, StringsThatAreNotUtf8StillGiveADocumentThatOpens)
{
    const struct { const char* bytes; const char8_t* readBack; } cases[] {
        { "a\xc0\x80" "b", u8"a\ufffdb" },                         // an over-long NUL
        { "a\xed\xa0\x80" "b", u8"a\ufffdb" },                    // a lone high surrogate
        { "a\xed\xb0\x80", u8"a\ufffd" },                         // a lone low surrogate
        { "\xed\xa0\xbd\xed\xb8\x80", u8"\U0001F600" },           // a pair encoded one by one
        { "\xf4\x90\x80\x80" "z", u8"\ufffdz" },                   // past U+10FFFF
        { "\xc1\x81", u8"A" },                                    // an over-long plain letter
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        auto model = zendrelfuzz::referenceProject();
        model.markers[0].name = juce::String (juce::CharPointer_UTF8 (c.bytes));

        const auto text = writeProjectDocumentText (model);
        EXPECT_EQ (text, treeText (model));

        ProjectModel loaded;
        juce::String error;
        ASSERT_TRUE (readProjectDocumentText (text.data(), text.size(), juce::File ("/tmp"), loaded, error)) << error;
        EXPECT_EQ (loaded.markers[0].name, documenttest::fr (c.readBack));
        EXPECT_TRUE (haveSameDocumentText (loaded, model));
    }
}

// Random models, each beside a copy with one field changed in one of many ways (or none, or an
// unrelated edit): the comparison answers as comparing the two texts does, both ways round.
TEST (SameDocumentText, AnswersAsComparingTheTexts)
{
    int sameTexts = 0, differentTexts = 0, sameTextsDifferentBits = 0;

    for (juce::int64 seed = 1; seed <= 40; ++seed)
    {
        const auto original = randomlyEditedModel (seed, 40);
        const auto fields = fieldCount (original);
        juce::Random random (seed);

        for (int trial = 0; trial < 60; ++trial)
        {
            auto changed = original;
            FieldChanger changer;
            changer.target = random.nextInt (fields + fields / 10);   // some trials change nothing
            changer.kind = random.nextInt (1000);
            documentschema::visitDocument (changer, changed);

            if (random.nextInt (8) == 0)
            {
                modeltest::RandomPicker picker (changed, seed * 1000 + trial);
                modeltest::pickWeighted (modeltest::mixAndMidiOperations(), picker).apply (picker);
            }

            const auto textsEqual = treeText (original) == treeText (changed);
            SCOPED_TRACE (juce::String ("seed ") + juce::String (seed) + ", trial " + juce::String (trial)
                          + ", field " + changer.changed + ", kind " + juce::String (changer.kind));
            ASSERT_EQ (haveSameDocumentText (original, changed), textsEqual);
            ASSERT_EQ (haveSameDocumentText (changed, original), textsEqual);

            (textsEqual ? sameTexts : differentTexts) += 1;
            sameTextsDifferentBits += textsEqual && changer.changed.isNotEmpty() ? 1 : 0;
        }
    }

    // Both answers, and texts that agree though a field changed, must all have come up.
    EXPECT_GT (sameTexts, 200);
    EXPECT_GT (differentTexts, 200);
    EXPECT_GT (sameTextsDifferentBits, 50);
}

TEST (SameDocumentText, EdgeValuesAnswerAsTheirTexts)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    const struct { double a, b; bool same; } cases[] {
        { 0.0, -0.0, false },                  // "0.0" and "-0.0"
        { nan, inf, true },                    // both null
        { nan, -nan, true },
        { 0.1 + 0.2, 0.3, true },              // 17 digits, cut to 15 decimals
        { 1.0e6, 1000000.0000000001, false },  // "1e+06" and "1.0e+06"
        { 1.0e7 + 1.0e-9, 1.0e7 + 2.0e-9, true },
        { 999999.9999999999, 1.0e6, false },   // plain against scientific form
        { 1.0e-300, 2.0e-300, false },
        { 2.5, 2.5000000000001, false },
    };

    for (const auto& c : cases)
    {
        ProjectModel a, b;
        a.tempo = c.a;
        b.tempo = c.b;
        EXPECT_EQ (treeText (a) == treeText (b), c.same) << c.a << " " << c.b;
        EXPECT_EQ (haveSameDocumentText (a, b), c.same) << c.a << " " << c.b;
    }
}
