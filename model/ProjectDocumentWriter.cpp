/*
 * Turns a project model into its document, as a juce::var tree or as JSON text, and tells whether
 * two models would give the same text. The three classes are visitors for the schema's visit
 * functions, which call them field by field; a new kind of field therefore needs a method in each
 * of them. Records nest by callback: a visitor opens the nested level, runs the given body, which
 * calls the visitor again, then closes the level. TreeBuilder and TextWriter carry their position
 * from call to call, so the order of calls shapes the output, while Comparison carries only its
 * verdict.
 */
#include "model/ProjectDocument.h"
#include "model/ProjectDocumentJson.h"
#include "model/ProjectDocumentSchema.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace pedagogical
{
namespace
{
// The document as a tree of juce::var: int fields as integers, doubles as floating values, so that
// a whole double such as 44100 still reads back as a number and the text shows which is which.
class TreeBuilder
{
public:
    explicit TreeBuilder (juce::DynamicObject& root) : current (&root) {}

    void text (const char* key, const juce::String& value)        { set (key, value); }
    void mediaPath (const char* key, const juce::String& value)   { set (key, value); }
    void enumName (const char* key, const char* value)            { set (key, juce::String (value)); }
    void number (const char* key, double value)                   { set (key, value); }
    void integer (const char* key, int value)                     { set (key, value); }
    void flag (const char* key, bool value)                       { set (key, value); }

    template <typename Body, typename Record>
    void object (const char* key, Body&& body, const Record& record)
    {
        // The nested record is complete and current is back on the outer object before set runs,
        // so the key lands in the outer object.
        set (key, nested (body, record));
    }

    template <typename Element, typename List>
    void array (const char* key, Element&& element, const List& records)
    {
        juce::Array<juce::var> elements;
        elements.ensureStorageAllocated ((int) records.size());

        for (const auto& record : records)
            elements.add (nested (element, record));

        set (key, std::move (elements));
    }

    template <typename List>
    void integers (const char* key, const List& values)
    {
        juce::Array<juce::var> elements;

        for (auto value : values)
            elements.add ((int) value);

        set (key, std::move (elements));
    }

    // The body also needs the voice's index, which nested does not pass on, so a lambda captures
    // it.
    template <typename Body, typename List>
    void forEachVoice (const char* key, Body&& body, const List& voices)
    {
        juce::Array<juce::var> elements;

        for (int i = 0; i < (int) voices.size(); ++i)
            elements.add (nested ([&] (const auto& voice) { body (i, voice); }, voices[(size_t) i]));

        set (key, std::move (elements));
    }

private:
    // Redirects current to a fresh object while body runs, so the same field methods fill the
    // nested record, then puts the outer object back. Deeper levels work alike, each call keeping
    // its own outer pointer on the stack.
    template <typename Body, typename Record>
    juce::var nested (Body&& body, const Record& record)
    {
        auto* object = new juce::DynamicObject();
        // The var takes a counted reference at once, so the object has an owner while body fills
        // it through the raw pointer.
        juce::var result (object);
        auto* outer = std::exchange (current, object);
        body (record);
        current = outer;
        return result;
    }

    void set (const char* key, juce::var value)
    {
        current->getProperties().set (documentKey (key), std::move (value));
    }

    // Not owned: the root belongs to the caller and must outlive the builder.
    juce::DynamicObject* current;
};

// The document's text, as formatDocumentJson gives it for the tree, written straight from the model.
class TextWriter
{
public:
    // Appends to the caller's string and keeps both addresses, so the string and the folder must
    // outlive the writer.
    TextWriter (std::string& o, const juce::File* folder) : out (o), projectFolder (folder) {}

    void text (const char* key, const juce::String& value)
    {
        keyOf (key);
        appendDocumentString (out, value);
    }

    // Without a project folder the path is written just as the model holds it, which is also what
    // TreeBuilder stores.
    void mediaPath (const char* key, const juce::String& value)
    {
        keyOf (key);
        appendDocumentString (out, projectFolder != nullptr ? documentMediaPathForSave (value, *projectFolder) : value);
    }

    void enumName (const char* key, const char* value)
    {
        keyOf (key);
        appendDocumentString (out, juce::String (value));
    }

    void number (const char* key, double value)
    {
        keyOf (key);
        appendDocumentDouble (out, value);
    }

    void integer (const char* key, int value)
    {
        keyOf (key);
        appendInteger (value);
    }

    void flag (const char* key, bool value)
    {
        keyOf (key);
        out += value ? "true" : "false";
    }

    template <typename Body, typename Record>
    void object (const char* key, Body&& body, const Record& record)
    {
        keyOf (key);
        nested (body, record);
    }

    template <typename Element, typename List>
    void array (const char* key, Element&& element, const List& records)
    {
        keyOf (key);
        out += '[';

        // Elements are separated by index, because needsComma only tracks the members of an object
        // and nested changes it.
        for (size_t i = 0; i < records.size(); ++i)
        {
            if (i > 0)
                out += ", ";

            nested (element, records[i]);
        }

        out += ']';
    }

    template <typename List>
    void integers (const char* key, const List& values)
    {
        keyOf (key);
        out += '[';

        for (size_t i = 0; i < values.size(); ++i)
        {
            if (i > 0)
                out += ", ";

            appendInteger (values[i]);
        }

        out += ']';
    }

    template <typename Body, typename List>
    void forEachVoice (const char* key, Body&& body, const List& voices)
    {
        keyOf (key);
        out += '[';

        for (int i = 0; i < (int) voices.size(); ++i)
        {
            if (i > 0)
                out += ", ";

            nested ([&] (const auto& voice) { body (i, voice); }, voices[(size_t) i]);
        }

        out += ']';
    }

    // Clearing needsComma keeps a comma from the first key after the brace. Setting it afterwards
    // serves the enclosing object, which now has a member: even if body writes nothing, the next
    // key after "{}" gets its comma. It is public so that the root object can be opened without a
    // key.
    template <typename Body, typename Record>
    void nested (Body&& body, const Record& record)
    {
        out += '{';
        needsComma = false;
        body (record);
        out += '}';
        needsComma = true;
    }

private:
    // Leaves needsComma set, so the value that follows need not touch it. The key goes out
    // unescaped and must hold no quote, backslash or control character.
    void keyOf (const char* key)
    {
        if (needsComma)
            out += ", ";

        out += '"';
        out += key;
        out += "\": ";
        needsComma = true;
    }

    void appendInteger (int value)
    {
        // The longest 32-bit value, -2147483648, takes 11 characters. to_chars adds no terminating
        // zero, so the length comes from result.ptr.
        char buffer[16];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
        out.append (buffer, (size_t) (result.ptr - buffer));
    }

    std::string& out;
    const juce::File* projectFolder;
    bool needsComma = false;
};

// Whether two values give the same text, without writing it when the answer is plain.
bool sameText (const juce::String& a, const juce::String& b)
{
    // Copies of a juce::String share their buffer, so for a kept copy of a model the pointer test
    // often settles it without reading the characters.
    const auto* x = a.toRawUTF8();
    const auto* y = b.toRawUTF8();

    if (x == y || std::strcmp (x, y) == 0)
        return true;

    // Different bytes may still escape alike (an over-long encoding, a code point past U+10FFFF).
    std::string textA, textB;
    appendDocumentString (textA, a);
    appendDocumentString (textB, b);
    return textA == textB;
}

bool sameNumber (double a, double b)
{
    // Comparing bits rather than using == keeps -0.0 and 0.0 apart here; their difference is 0, so
    // the texts decide below.
    if (std::memcmp (&a, &b, sizeof (double)) == 0)
        return true;

    // Equal texts round both values to one of at most 15 decimals (of the mantissa, in scientific
    // form), so values further apart than that differ in their text.
    const auto scale = std::max ({ 1.0, std::abs (a), std::abs (b) });

    // For 44100 and 44100.5 the limit is about 8.8e-11, so 0.5 answers at once; 0.1 + 0.2 and 0.3
    // differ by about 5.6e-17 and go on to the texts. A NaN difference fails this test and is also
    // left to the texts.
    if (std::abs (a - b) > 2.0e-15 * scale)
        return false;

    std::string textA, textB;
    appendDocumentDouble (textA, a);
    appendDocumentDouble (textB, b);
    return textA == textB;
}

// Walks two models together and stops at the first field whose text differs.
class Comparison
{
public:
    // Once false it stays false: each method tests it first, so the remaining calls of the walk
    // cost next to nothing.
    bool same = true;

    void text (const char*, const juce::String& a, const juce::String& b)        { same = same && sameText (a, b); }
    // Compares the paths as stored, without the conversion TextWriter applies when it has a
    // project folder.
    void mediaPath (const char*, const juce::String& a, const juce::String& b)   { same = same && sameText (a, b); }
    void number (const char*, double a, double b)                               { same = same && sameNumber (a, b); }
    void integer (const char*, int a, int b)                                    { same = same && a == b; }
    void flag (const char*, bool a, bool b)                                     { same = same && a == b; }

    void enumName (const char*, const char* a, const char* b)
    {
        same = same && (std::strcmp (a, b) == 0 || sameText (juce::String (a), juce::String (b)));
    }

    template <typename Body, typename Record>
    void object (const char*, Body&& body, const Record& a, const Record& b)
    {
        if (same)
            body (a, b);
    }

    template <typename Element, typename List>
    void array (const char*, Element&& element, const List& a, const List& b)
    {
        // Sizes are compared first, since the loop indexes b by a's size.
        same = same && a.size() == b.size();

        for (size_t i = 0; same && i < a.size(); ++i)
            element (a[i], b[i]);
    }

    template <typename List>
    void integers (const char*, const List& a, const List& b)
    {
        same = same && a == b;
    }

    template <typename Body, typename List>
    void forEachVoice (const char*, Body&& body, const List& a, const List& b)
    {
        same = same && a.size() == b.size();

        for (int i = 0; same && i < (int) a.size(); ++i)
            body (i, a[(size_t) i], b[(size_t) i]);
    }
};
} // namespace

// Adds the fields to an object the caller already has; a property with the same key is
// overwritten.
void writeExtendedInsertParameters (juce::DynamicObject& o, const StandardInsertParameters& p)
{
    TreeBuilder builder (o);
    documentschema::visitExtendedInsertParameters (builder, p);
}

juce::var ProjectModel::toJson() const
{
    auto* root = new juce::DynamicObject();
    // Holds the root from the start; the builder only borrows it.
    juce::var document (root);
    TreeBuilder builder (*root);
    documentschema::visitDocument (builder, *this);
    return document;
}

std::string writeProjectDocumentText (const ProjectModel& model, const juce::File* projectFolder)
{
    // Roughly the text's size, so that a large project's text is not copied as it grows.
    size_t estimate = 4096;

    // One track with 10 clips brings the estimate to 4096 + 1500 + 6000 = 11596 bytes. A wrong
    // guess costs only memory or a reallocation, not correctness.
    for (const auto& track : model.tracks)
        estimate += 1500 + 600 * track.clips.size();

    for (const auto& track : model.instrumentTracks)
        for (const auto& clip : track.clips)
            estimate += 300 + 120 * clip.notes.size();

    std::string text;
    text.reserve (estimate);
    TextWriter writer (text, projectFolder);
    // nested supplies the root's braces, and visitDocument writes the members between them.
    writer.nested ([&writer] (const ProjectModel& m) { documentschema::visitDocument (writer, m); }, model);
    return text;
}

bool haveSameDocumentText (const ProjectModel& a, const ProjectModel& b)
{
    if (&a == &b)
        return true;

    Comparison comparison;
    // The same schema walk that writes the document drives the comparison, so a field added to
    // visitDocument is compared as well.
    documentschema::visitDocument (comparison, a, b);
    return comparison.same;
}
} // namespace pedagogical
