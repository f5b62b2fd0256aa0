/*
 * Parses strict JSON bytes into a flat, pre-order run of nodes and reads values back from it. A
 * recursive descent parser takes each node from a chain of blocks just before filling it, so a
 * container's first element is the next node and its `after` skips the whole subtree. Strings are
 * views into the input, or into text blocks held by the tree when they contain escapes. Member
 * keys are interned as small ids, so a lookup compares integers. The reading half walks the nodes
 * in order and must follow the links between blocks. A failed parse yields no tree at all, so
 * half-written nodes are never seen.
 */
#include "model/ProjectDocumentTree.h"
#include "model/ProjectDocumentJson.h"

#include <charconv>
#include <limits>
#include <string>

namespace pedagogical
{
using documenttree::Kind;
using documenttree::Node;

namespace
{
// Writes c as UTF-8 at out, which moves past it.
void appendUtf8 (char*& out, std::uint32_t c)
{
    // The lead byte carries the high bits and each following byte six more: 0xe9 is written as
    // 0xc3 0xa9.
    if (c < 0x80)
    {
        *out++ = (char) c;
    }
    else if (c < 0x800)
    {
        *out++ = (char) (0xc0 | (c >> 6));
        *out++ = (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        *out++ = (char) (0xe0 | (c >> 12));
        *out++ = (char) (0x80 | ((c >> 6) & 0x3f));
        *out++ = (char) (0x80 | (c & 0x3f));
    }
    else
    {
        *out++ = (char) (0xf0 | (c >> 18));
        *out++ = (char) (0x80 | ((c >> 12) & 0x3f));
        *out++ = (char) (0x80 | ((c >> 6) & 0x3f));
        *out++ = (char) (0x80 | (c & 0x3f));
    }
}

// Node::count is 32 bits wide, so string lengths and element counts are checked against this
// before they are stored.
constexpr std::uint32_t maximumCount = std::numeric_limits<std::uint32_t>::max();

// Equality of two short texts of the same length without a call: keys are a few words long.
bool sameBytes (const char* a, const char* b, size_t length) noexcept
{
    // The eight-byte loads below would read outside a text this short.
    if (length < 8)
    {
        for (size_t i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;

        return true;
    }

    // Two loads that may overlap cover 8 to 16 bytes: for length 11 they read bytes 0 to 7 and 3
    // to 10. Going through memcpy keeps the loads valid at any alignment.
    std::uint64_t a0, b0, a1, b1;
    std::memcpy (&a0, a, 8);
    std::memcpy (&b0, b, 8);
    std::memcpy (&a1, a + length - 8, 8);
    std::memcpy (&b1, b + length - 8, 8);
    // Only longer texts have a middle left to compare: at length 20, bytes 8 to 11 lie between the
    // two loads.
    return a0 == b0 && a1 == b1 && (length <= 16 || std::memcmp (a + 8, b + 8, length - 16) == 0);
}
} // namespace

// Fills one tree in a single forward pass. The parse functions return false on the first error and
// leave p and the tree as they are, so a parser can't be resumed afterwards.
class DocumentTreeParser
{
public:
    // Blocks are sized in nodes from the document's length: 16000 bytes give 16000 / 16 + 16 =
    // 1016 nodes, while a tiny document gets the minimum of 64.
    DocumentTreeParser (DocumentTree& t, const char* begin, const char* end, size_t memoryBudget)
        : tree (t), p (begin), e (end),
          // Enough for a small document in one block; large ones take several of the largest size.
          blockSize ((size_t) juce::jlimit<std::ptrdiff_t> (64, 65536, (end - begin) / 16 + 16)),
          memoryLeft (memoryBudget)
    {
        // The first real key therefore gets id 1, which lets id 0 mark an unused slot in
        // recentKeys.
        tree.keyTexts.emplace_back();   // id 0: an array element or the root
    }

    // Set when parsing stopped because the tree would have passed its memory budget.
    bool overBudget = false;

    // The root is allocated before anything is read, so it is the first node of the first block.
    // Only whitespace may follow its value; empty input fails in parseValue.
    bool parseDocument()
    {
        auto* root = allocate();

        if (root == nullptr || ! parseValue (*root, 0, 0))
            return false;

        skipWhitespace();
        tree.rootNode = root;
        return p == e;
    }

private:
    DocumentTree& tree;
    const char* p;
    const char* e;
    const size_t blockSize;
    // Shared by node blocks, text blocks and a flat charge for each distinct key.
    size_t memoryLeft;
    // The next free slot. Between allocations it may stand on a block's last slot, which is kept
    // for a link and never handed out as a value.
    Node* cursor = nullptr;
    Node* blockEnd = nullptr;
    // The first free byte of the newest text block, with textLeft bytes from there to its end.
    char* textCursor = nullptr;
    size_t textLeft = 0;

    // Counts bytes the tree is about to take; false once they would pass the budget.
    bool take (size_t bytes)
    {
        if (bytes > memoryLeft)
        {
            overBudget = true;
            return false;
        }

        memoryLeft -= bytes;
        return true;
    }

    // The next node in document order, or nothing past the budget. The last slot of a block
    // links to the next block.
    Node* allocate()
    {
        // One slot is held back, so a block of 64 nodes holds 63 values and a link.
        if (cursor == nullptr || cursor == blockEnd - 1)
        {
            // A whole block is charged at once: with 64 nodes of 16 bytes, a budget below 1024
            // bytes fails even for a single value.
            if (! take (blockSize * sizeof (Node)))
                return nullptr;

            // The nodes start uninitialised, so nothing may read a slot before set or the link
            // code below has written it.
            std::unique_ptr<Node[]> block (new Node[blockSize]);

            if (cursor != nullptr)
            {
                // An `after` recorded earlier may already point at this slot, which is why readers
                // pass such pointers through resolved.
                cursor->kindAndKey = (std::uint32_t) Kind::link;
                cursor->count = 0;
                cursor->after = block.get();
            }

            cursor = block.get();
            blockEnd = cursor + blockSize;
            // Moving the pointer leaves the array where it is, so the link, cursor and blockEnd
            // stay valid, also when the vector grows.
            tree.blocks.push_back (std::move (block));
        }

        return cursor++;
    }

    // Room for a decoded string of at most `size` bytes in the tree's own text, where it is
    // decoded in place; nothing past the budget. keepText then keeps what it used.
    char* reserveText (size_t size)
    {
        // What is left of the old block is given up, since a decoded string must be contiguous.
        // Strings already decoded keep their addresses.
        if (size > textLeft)
        {
            // The first string with an escape is charged at least 65536 bytes, however short it
            // is; later ones share that block.
            const auto textBlockSize = std::max<size_t> (size, 65536);

            if (! take (textBlockSize))
                return nullptr;

            tree.texts.emplace_back (new char[textBlockSize]);
            textCursor = tree.texts.back().get();
            textLeft = textBlockSize;
        }

        return textCursor;
    }

    // Call it after a successful decode only, with no more than the size just reserved. Without it
    // the next reservation returns the same bytes.
    void keepText (size_t size)
    {
        textCursor += size;
        textLeft -= size;
    }

    // Keys repeat in every record: a small table indexed by the key's length and end characters
    // finds nearly every one with one comparison, in front of the map.
    struct RecentKey
    {
        std::string_view text;
        std::uint32_t id = 0;
    };

    std::array<RecentKey, 256> recentKeys {};

    bool keyIdFor (std::string_view key, std::uint32_t& id)
    {
        // For "id" this is 2 * 7 + 105 * 3 + 100 = 429, and 429 & 255 = 173. The mask works only
        // while the table's size is a power of two.
        const auto slot = key.empty() ? 0u
                                      : (key.size() * 7u + (unsigned char) key.front() * 3u + (unsigned char) key.back())
                                            & (recentKeys.size() - 1);
        auto& recent = recentKeys[slot];

        // Different keys can share a slot, so the text itself must match; a miss merely costs a
        // search in the map.
        if (recent.id != 0 && recent.text.size() == key.size() && sameBytes (recent.text.data(), key.data(), key.size()))
        {
            id = recent.id;
            return true;
        }

        auto found = tree.keyIds.find (key);

        if (found == tree.keyIds.end())
        {
            // A key's entry in the map, its bucket and its place in the list of texts, with room
            // for both to grow: far more than the few bytes a short key takes in the document.
            constexpr size_t bytesPerKey = 128;

            // The next id is the size of keyTexts and must stay below noKey, which also keeps it
            // within the 24 bits a node has for it. Reaching that limit fails the parse without
            // setting overBudget.
            if (tree.keyTexts.size() >= DocumentTree::noKey || ! take (bytesPerKey))
                return false;

            // The map and the list store views, not copies. Their bytes lie in the document or in
            // a text block, both of which stay put.
            found = tree.keyIds.emplace (key, (std::uint32_t) tree.keyTexts.size()).first;
            tree.keyTexts.push_back (key);
        }

        // The newest key takes over the slot, whichever key held it before.
        recent = { found->first, found->second };
        id = found->second;
        return true;
    }

    void skipWhitespace()
    {
        while (p != e && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    // Compares against the remaining length first because the input need not be zero-terminated.
    // On a mismatch p does not move.
    bool match (const char* literal)
    {
        const auto length = std::strlen (literal);

        if ((size_t) (e - p) < length || std::memcmp (p, literal, length) != 0)
            return false;

        p += length;
        return true;
    }

    // Overwrites the whole word, so uniqueKeys starts cleared; the union is left to the caller. An
    // object (kind 6) under key 5 becomes 0x506.
    static void set (Node& node, Kind kind, std::uint32_t key)
    {
        node.kindAndKey = (std::uint32_t) kind | (key << 8);
        node.count = 0;
    }

    // depth counts the containers already open around this value, so a root container is parsed at
    // depth 1. The node must be the one allocated last, or a container's elements would not follow
    // it.
    bool parseValue (Node& node, std::uint32_t key, int depth)
    {
        skipWhitespace();

        if (p == e)
            return false;

        switch (*p)
        {
            case '{':  return parseObject (node, key, depth + 1);
            case '[':  return parseArray (node, key, depth + 1);
            case '"':
            {
                std::string_view text;

                if (! parseString (text))
                    return false;

                set (node, Kind::string, key);
                node.count = (std::uint32_t) text.size();
                node.text = text.data();
                return true;
            }
            // What follows the literal is left to the caller: in "truex" the x is neither a comma
            // nor a closing character, nor the end of the document.
            case 't':  set (node, Kind::boolean, key); node.flag = true;  return match ("true");
            case 'f':  set (node, Kind::boolean, key); node.flag = false; return match ("false");
            case 'n':  set (node, Kind::null, key);    node.integer = 0;  return match ("null");
            default:   return parseNumber (node, key);
        }
    }

    bool parseObject (Node& node, std::uint32_t key, int depth)
    {
        // This check also bounds the recursion, since each level of nesting takes several stack
        // frames.
        if (depth > maximumDocumentNestingDepth)
            return false;

        ++p; // '{'
        set (node, Kind::object, key);

        // The keys seen so far, for the first ids (a project's keys all fit).
        std::array<std::uint64_t, 4> seen {};
        // Stays true only while every key is proven new; get relies on that to stop early.
        bool unique = true;

        const bool parsed = parseElements (node, '}', [&]
        {
            skipWhitespace();

            std::string_view keyText;
            std::uint32_t memberKey = 0;

            if (p == e || *p != '"' || ! parseString (keyText) || ! keyIdFor (keyText, memberKey))
                return false;

            if (memberKey < 64 * seen.size())
            {
                // Id 70 is bit 6 of word 1. In {"a":1,"a":2} the second key finds its bit already
                // set, so the object is not marked unique.
                auto& word = seen[memberKey / 64];
                const auto bit = std::uint64_t (1) << (memberKey % 64);
                unique = unique && (word & bit) == 0;
                word |= bit;
            }
            else
            {
                // Ids from 256 up are not tracked. Treating them as possible repeats costs a full
                // walk in get but never a wrong answer.
                unique = false;
            }

            skipWhitespace();

            if (p == e || *p != ':')
                return false;

            ++p;
            auto* member = allocate();
            return member != nullptr && parseValue (*member, memberKey, depth);
        });

        // Added last because set has already written the word. An empty object is marked as well.
        if (parsed && unique)
            node.kindAndKey |= Node::uniqueKeys;

        return parsed;
    }

    // Elements carry key id 0, which no member can have.
    bool parseArray (Node& node, std::uint32_t key, int depth)
    {
        if (depth > maximumDocumentNestingDepth)
            return false;

        ++p; // '['
        set (node, Kind::array, key);
        return parseElements (node, ']', [&]
        {
            auto* element = allocate();
            return element != nullptr && parseValue (*element, 0, depth);
        });
    }

    // The elements of a container up to its closing character, separated by commas, each parsed
    // by parseElement; p just past the opening character.
    template <typename ParseElement>
    bool parseElements (Node& node, char close, ParseElement&& parseElement)
    {
        skipWhitespace();

        if (p != e && *p == close)
        {
            ++p;
            // An empty container's `after` is simply the next slot.
            node.after = cursor;
            return true;
        }

        for (;;)
        {
            // Tested before the increment below, so the 32-bit count cannot wrap round.
            if (node.count == maximumCount || ! parseElement())
                return false;

            ++node.count;
            skipWhitespace();

            if (p == e)
                return false;

            if (*p == ',')
            {
                // An element must follow a comma: in "[1,]" the next round meets the bracket,
                // takes it for a number and fails.
                ++p;
                continue;
            }

            if (*p == close)
            {
                ++p;
                // In [1,[2],3] the inner array is node 2 and its element node 3, so its `after` is
                // node 4, the value 3. After the last value of all, the slot pointed to is never
                // written, so readers must go by count.
                node.after = cursor;
                return true;
            }

            return false;
        }
    }

    bool readHex4 (std::uint32_t& value)
    {
        if (e - p < 4)
            return false;

        value = 0;

        for (int i = 0; i < 4; ++i)
        {
            // The cast through unsigned char stops a byte above 0x7f from being sign-extended into
            // a huge character code.
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p++);

            if (digit < 0)
                return false;

            value = (value << 4) | (std::uint32_t) digit;
        }

        return true;
    }

    // Past one character of a string that is not ASCII; false when it is not strict UTF-8. Other
    // bytes above 0x7f stand only where the grammar refuses them, so the text as a whole is
    // checked as it is parsed.
    bool skipUtf8Character (const char*& q)
    {
        const auto length = strictUtf8SequenceLength (reinterpret_cast<const unsigned char*> (q), (size_t) (e - q));
        q += length;
        return length > 0;
    }

    // A string, p on its opening quote. One without escapes, which is nearly every one, stays in
    // the document's bytes; the others are decoded into the tree's own text.
    bool parseString (std::string_view& out)
    {
        // p stays on the opening quote during this scan, so the slower path can start the string
        // again from its beginning.
        const auto* start = p + 1;

        for (const auto* q = start; q != e;)
        {
            const auto c = (unsigned char) *q;

            if (c == '"')
            {
                if ((size_t) (q - start) > maximumCount)
                    return false;

                out = std::string_view (start, (size_t) (q - start));
                p = q + 1;
                return true;
            }

            // Control characters also go to the slower path, which refuses them.
            if (c == '\\' || c < 0x20)
                break;

            if (c < 0x80)
                ++q;
            else if (! skipUtf8Character (q))
                return false;
        }

        // An escape never decodes to more bytes than it takes, so the text up to the closing
        // quote is room enough: nothing grows on the way.
        auto* closing = start;

        // A backslash and its next byte are passed together, so an escaped quote does not end the
        // string. The test against e keeps a final backslash from stepping past the end.
        while (closing != e && *closing != '"')
            closing += (*closing == '\\' && closing + 1 != e) ? 2 : 1;

        auto* stored = reserveText ((size_t) (closing - start));
        auto* written = stored;

        if (stored == nullptr || ! parseEscapedString (written) || (size_t) (written - stored) > maximumCount)
            return false;

        keepText ((size_t) (written - stored));
        out = std::string_view (stored, (size_t) (written - stored));
        return true;
    }

    // The string's decoded bytes written at out, which moves past them; p on its opening quote.
    bool parseEscapedString (char*& out)
    {
        // Writes without checking for room: it ends at the same closing quote parseString measured
        // to, so the reserved space suffices.
        ++p; // opening quote

        for (;;)
        {
            if (p == e)
                return false;

            const auto c = (unsigned char) *p++;

            if (c == '"')
                return true;

            if (c < 0x20)
                return false;

            if (c >= 0x80)
            {
                // p is already past the first byte, so the check and the copy both step back to
                // it.
                const auto* character = p - 1;

                if (! skipUtf8Character (character))
                    return false;

                std::memcpy (out, p - 1, (size_t) (character - (p - 1)));
                out += character - (p - 1);
                p = character;
                continue;
            }

            if (c != '\\')
            {
                *out++ = (char) c;
                continue;
            }

            if (p == e)
                return false;

            switch (*p++)
            {
                case '"':  *out++ = '"';  break;
                case '\\': *out++ = '\\'; break;
                case '/':  *out++ = '/';  break;
                case 'b':  *out++ = '\b'; break;
                case 'f':  *out++ = '\f'; break;
                case 'n':  *out++ = '\n'; break;
                case 'r':  *out++ = '\r'; break;
                case 't':  *out++ = '\t'; break;
                case 'u':
                {
                    std::uint32_t codePoint = 0;

                    if (! readHex4 (codePoint))
                        return false;

                    if (codePoint >= 0xd800 && codePoint <= 0xdbff)
                    {
                        std::uint32_t low = 0;

                        if (! match ("\\u") || ! readHex4 (low) || low < 0xdc00 || low > 0xdfff)
                            return false;

                        codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (low - 0xdc00);
                    }
                    else if (codePoint >= 0xdc00 && codePoint <= 0xdfff)
                    {
                        return false;
                    }

                    // Texts become zero-terminated juce::Strings, which cannot hold U+0000.
                    if (codePoint == 0)
                        return false;

                    appendUtf8 (out, codePoint);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    static bool isDigit (char c) { return c >= '0' && c <= '9'; }

    // The grammar is checked by hand first, because from_chars would accept forms JSON forbids,
    // such as leading zeros.
    bool parseNumber (Node& node, std::uint32_t key)
    {
        const auto* start = p;
        bool isInteger = true;

        if (p != e && *p == '-')
            ++p;

        if (p == e || ! isDigit (*p))
            return false;

        // A leading zero stands alone: "012" stops at the 1, which the caller then refuses.
        if (*p == '0')
            ++p;
        else
            while (p != e && isDigit (*p))
                ++p;

        if (p != e && *p == '.')
        {
            isInteger = false;
            ++p;

            if (p == e || ! isDigit (*p))
                return false;

            while (p != e && isDigit (*p))
                ++p;
        }

        bool negativeExponent = false;

        if (p != e && (*p == 'e' || *p == 'E'))
        {
            isInteger = false;
            ++p;

            if (p != e && (*p == '+' || *p == '-'))
                negativeExponent = (*p++ == '-');

            if (p == e || ! isDigit (*p))
                return false;

            while (p != e && isDigit (*p))
                ++p;
        }

        // Whole numbers beyond int64, such as 9223372036854775808, fail here and are read again as
        // a double below.
        if (isInteger)
        {
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars (start, p, value);

            if (error == std::errc() && end == p)
            {
                set (node, Kind::integer, key);
                node.integer = value;
                return true;
            }
        }

        double value = 0.0;
        const auto [end, error] = std::from_chars (start, p, value);

        // from_chars leaves value untouched on this error, so a result has to be assigned: 1e400
        // becomes infinity.
        if (error == std::errc::result_out_of_range)
        {
            const bool negative = (*start == '-');

            if (negativeExponent)
                value = negative ? -0.0 : 0.0;
            else
                value = negative ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity();
        }
        else if (error != std::errc() || end != p)
        {
            return false;
        }

        set (node, Kind::real, key);
        node.real = value;
        return true;
    }
};

// The parser lives only for this call; what outlasts it is in the tree.
std::unique_ptr<DocumentTree> DocumentTree::parse (const char* utf8, size_t numBytes, size_t memoryBudget, bool* overBudget)
{
    if (overBudget != nullptr)
        *overBudget = false;

    if (utf8 == nullptr)
        return nullptr;

    if (numBytes >= 3 && (unsigned char) utf8[0] == 0xef && (unsigned char) utf8[1] == 0xbb
        && (unsigned char) utf8[2] == 0xbf)
    {
        utf8 += 3;
        numBytes -= 3;
    }

    // make_unique could not reach the private constructor.
    std::unique_ptr<DocumentTree> tree (new DocumentTree());

    DocumentTreeParser parser (*tree, utf8, utf8 + numBytes, memoryBudget);

    if (! parser.parseDocument())
    {
        // Remains false for malformed input, so a caller can tell the two kinds of failure apart.
        if (overBudget != nullptr)
            *overBudget = parser.overBudget;

        return nullptr;
    }

    return tree;
}

// The cache recognises a key by address alone, so an address must hold the same text for as long
// as the tree is used.
std::uint32_t DocumentTree::keyId (const char* literal) const noexcept
{
    // Dropping three bits puts addresses within the same eight bytes in one slot, and the later
    // one replaces the earlier. The mask needs a power of two, here 512.
    auto& cached = literalCache[(reinterpret_cast<std::uintptr_t> (literal) >> 3) & (literalCache.size() - 1)];

    if (cached.literal != literal)
    {
        const auto found = keyIds.find (std::string_view (literal));
        // Absent keys are cached too, as noKey, so asking again for an optional member skips the
        // map.
        cached = { literal, found != keyIds.end() ? found->second : noKey };
    }

    return cached.id;
}

juce::String DocumentValue::toString() const
{
    if (! isString() || node->count == 0)
        return {};

    // The text has no terminating zero, so its end is passed explicitly. Its UTF-8 was already
    // checked during parsing.
    return juce::String (juce::CharPointer_UTF8 (node->text), juce::CharPointer_UTF8 (node->text + node->count));
}

// Builds a deep copy that no longer needs the tree, recursing once per level of nesting.
juce::var DocumentValue::toVar() const
{
    if (node == nullptr)
        return {};

    switch (node->kind())
    {
        case Kind::boolean: return node->flag;
        case Kind::integer:
            if (node->integer >= std::numeric_limits<int>::min() && node->integer <= std::numeric_limits<int>::max())
                return (int) node->integer;
            return (juce::int64) node->integer;
        case Kind::real:    return node->real;
        case Kind::string:  return toString();
        case Kind::array:
        {
            juce::Array<juce::var> elements;
            elements.ensureStorageAllocated ((int) node->count);

            for (auto element : DocumentElements (tree, node))
                elements.add (element.toVar());

            return elements;
        }
        case Kind::object:
        {
            auto* object = new juce::DynamicObject();
            // result holds a reference from here on and so keeps the object alive while its
            // members are added.
            juce::var result (object);

            // The iterators carry their own copies of the pointers, so they may outlive the
            // temporaries that made them.
            for (auto it = DocumentElements (tree, node).begin(), end = DocumentElements (tree, node).end(); it != end; ++it)
            {
                const auto key = tree->keyText (it.current()->key());
                // Setting a key again replaces its value, so a repeated key ends with its last
                // value, as in get.
                object->setProperty (juce::String::fromUTF8 (key.data(), (int) key.size()), (*it).toVar());
            }

            return result;
        }
        case Kind::null:
        // Iterators resolve links before handing out a node, so this case is listed only to
        // complete the switch.
        case Kind::link:
            break;
    }

    return {};
}

// Each step jumps over a nested container as a whole, so the cost grows with index, not with what
// the elements hold.
DocumentValue DocumentArray::operator[] (int index) const noexcept
{
    if (index < 0 || index >= size())
        return {};

    auto it = begin();

    while (index-- > 0)
        ++it;

    return *it;
}

DocumentValue DocumentObject::get (const char* key) const noexcept
{
    if (node == nullptr)
        return {};

    const auto id = tree->keyId (key);

    // The key occurs nowhere in the document, so there is no need to walk the members.
    if (id == DocumentTree::noKey)
        return {};

    const Node* found = nullptr;
    // The first member may lie in the next block, with only a link at node + 1.
    const Node* member = node->count > 0 ? documenttree::resolved (node + 1) : nullptr;

    for (auto left = node->count; left > 0; --left)
    {
        if (member->key() == id)
        {
            // Later matches overwrite earlier ones, which is how a repeated key yields its last
            // value.
            found = member;

            if (node->hasUniqueKeys())
                break;
        }

        // Nothing need have been written after the last member, so the walk must not step there.
        if (left > 1)
            member = documenttree::nextSibling (member);
    }

    return { tree, found };
}
} // namespace pedagogical
