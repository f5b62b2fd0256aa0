#pragma once

// A parsed project document held compactly: one 16-byte node per value, in document order, in
// large blocks, with every string left in the document's own bytes. A juce::var tree costs about
// four times the text it comes from (an allocation per object, per member list and per string);
// this one costs less than the text, and parsing allocates nothing per value.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pedagogical
{
class DocumentTree;

namespace documenttree
{
enum class Kind : std::uint8_t { null, boolean, integer, real, string, array, object, link };

// A container is followed by its elements (an object's members carry their key); its `after`
// points past its last descendant. A link ends a full block and points to the next one.
struct Node
{
    // An object whose keys all differ is marked so: a lookup there stops at the first match.
    static constexpr std::uint32_t uniqueKeys = 0x80;

    std::uint32_t kindAndKey;   // the kind in the low byte (with uniqueKeys), a member's key id above it
    std::uint32_t count;        // a string's bytes, an array's elements or an object's members
    union
    {
        std::int64_t integer;
        double real;
        bool flag;
        const char* text;
        const Node* after;
    };

    Kind kind() const noexcept              { return (Kind) (kindAndKey & 0x7f); }
    bool hasUniqueKeys() const noexcept     { return (kindAndKey & uniqueKeys) != 0; }
    std::uint32_t key() const noexcept      { return kindAndKey >> 8; }
};

static_assert (sizeof (Node) == 16);

// A key of at most sixteen bytes is hashed from its length and its first and last eight bytes,
// which cover it whole; a longer one from all its bytes, so that keys differing only in their
// middle do not all fall together.
struct KeyHash
{
    size_t operator() (std::string_view text) const noexcept
    {
        if (text.size() > 16)
            return std::hash<std::string_view>() (text);

        std::uint64_t head = 0, tail = 0;
        const auto n = std::min<size_t> (text.size(), 8);
        std::memcpy (&head, text.data(), n);
        std::memcpy (&tail, text.data() + text.size() - n, n);
        return (size_t) ((head * 0x9e3779b97f4a7c15ull) ^ (tail * 0xc2b2ae3d27d4eb4full) ^ text.size());
    }
};

inline const Node* resolved (const Node* node) noexcept
{
    return node->kind() == Kind::link ? node->after : node;
}

// The value that follows node and all its descendants.
inline const Node* nextSibling (const Node* node) noexcept
{
    const auto kind = node->kind();
    return resolved (kind == Kind::array || kind == Kind::object ? node->after : node + 1);
}
} // namespace documenttree

class DocumentObject;
class DocumentArray;

// One value of a parsed document, or nothing (a key that is absent). Views only: the tree
// (and the bytes it was parsed from) must outlive them.
class DocumentValue
{
public:
    DocumentValue() = default;
    DocumentValue (const DocumentTree* t, const documenttree::Node* n) : tree (t), node (n) {}

    bool exists() const noexcept    { return node != nullptr; }
    bool isNumber() const noexcept  { return is (documenttree::Kind::integer) || is (documenttree::Kind::real); }
    bool isBool() const noexcept    { return is (documenttree::Kind::boolean); }
    bool isString() const noexcept  { return is (documenttree::Kind::string); }
    bool isArray() const noexcept   { return is (documenttree::Kind::array); }
    bool isObject() const noexcept  { return is (documenttree::Kind::object); }

    // A number's value (an integer converted), 0 for anything else.
    double toDouble() const noexcept
    {
        return is (documenttree::Kind::real) ? node->real
             : is (documenttree::Kind::integer) ? (double) node->integer : 0.0;
    }

    bool toBool() const noexcept    { return isBool() && node->flag; }

    // A string's UTF-8 bytes (empty for anything else), and the same as a juce::String.
    std::string_view bytes() const noexcept
    {
        return isString() ? std::string_view (node->text, node->count) : std::string_view();
    }

    juce::String toString() const;

    // The value as an object or an array; invalid (false) when it is not one.
    DocumentObject object() const noexcept;
    DocumentArray array() const noexcept;

    // The value as a juce::var tree: objects keep their members in order, integers that fit
    // 32 bits are int vars, larger ones int64.
    juce::var toVar() const;

private:
    bool is (documenttree::Kind kind) const noexcept { return node != nullptr && node->kind() == kind; }

    const DocumentTree* tree = nullptr;
    const documenttree::Node* node = nullptr;

    friend class DocumentObject;
    friend class DocumentArray;
};

// The elements of an array, or of an object in order (members), walked forwards.
class DocumentElements
{
public:
    class Iterator
    {
    public:
        Iterator (const DocumentTree* t, const documenttree::Node* n, std::uint32_t left) : tree (t), node (n), remaining (left) {}

        DocumentValue operator*() const noexcept  { return { tree, node }; }
        bool operator!= (const Iterator& other) const noexcept { return remaining != other.remaining; }

        Iterator& operator++() noexcept
        {
            // The node after the last element may not exist yet: never step onto it.
            if (--remaining > 0)
                node = documenttree::nextSibling (node);

            return *this;
        }

        const documenttree::Node* current() const noexcept { return node; }

    private:
        const DocumentTree* tree;
        const documenttree::Node* node;
        std::uint32_t remaining;
    };

    DocumentElements (const DocumentTree* t, const documenttree::Node* container) : tree (t), node (container) {}

    int size() const noexcept       { return node != nullptr ? (int) node->count : 0; }
    Iterator begin() const noexcept
    {
        return node != nullptr && node->count > 0 ? Iterator (tree, documenttree::resolved (node + 1), node->count)
                                                  : end();
    }
    Iterator end() const noexcept   { return { tree, nullptr, 0 }; }

protected:
    const DocumentTree* tree;
    const documenttree::Node* node;
};

class DocumentArray : public DocumentElements
{
public:
    DocumentArray() : DocumentElements (nullptr, nullptr) {}
    DocumentArray (const DocumentTree* t, const documenttree::Node* n) : DocumentElements (t, n) {}

    explicit operator bool() const noexcept { return node != nullptr; }

    // Element `index` (walks from the first; for the short lists read by position).
    DocumentValue operator[] (int index) const noexcept;
};

class DocumentObject
{
public:
    DocumentObject() = default;
    DocumentObject (const DocumentTree* t, const documenttree::Node* n) : tree (t), node (n) {}

    explicit operator bool() const noexcept { return node != nullptr; }

    // The member named by a key literal (its address keys a cache), or nothing. A key given
    // twice yields its last value.
    DocumentValue get (const char* key) const noexcept;
    bool has (const char* key) const noexcept   { return get (key).exists(); }

    // The members in order, each with the key it has.
    DocumentElements members() const noexcept   { return { tree, node }; }

private:
    const DocumentTree* tree = nullptr;
    const documenttree::Node* node = nullptr;
};

inline DocumentObject DocumentValue::object() const noexcept
{
    return isObject() ? DocumentObject (tree, node) : DocumentObject();
}

inline DocumentArray DocumentValue::array() const noexcept
{
    return isArray() ? DocumentArray (tree, node) : DocumentArray();
}

class DocumentTree
{
public:
    // Parses strict JSON (RFC 8259) from UTF-8 bytes, a leading byte-order mark skipped; the bytes
    // must outlive the tree. Integers that fit int64 stay integers, other numbers are doubles
    // (out of range: infinite or zero). Nothing for invalid UTF-8, invalid JSON, a NUL character
    // in a string or nesting deeper than maximumDocumentNestingDepth.
    // A document of tiny values ("0," is one node) takes up to eight times its bytes: parsing
    // stops with nothing, and *overBudget set, as soon as the tree would take more than
    // memoryBudget bytes (the document's own bytes not counted).
    static std::unique_ptr<DocumentTree> parse (const char* utf8, size_t numBytes,
                                                size_t memoryBudget = std::numeric_limits<size_t>::max(),
                                                bool* overBudget = nullptr);

    DocumentValue root() const noexcept { return { this, rootNode }; }

    // The id a key literal has in this document, or none: looked up once per literal.
    std::uint32_t keyId (const char* literal) const noexcept;

    // A member key's text, for turning the tree into other forms.
    std::string_view keyText (std::uint32_t id) const noexcept { return keyTexts[id]; }

    static constexpr std::uint32_t noKey = 0xffffff;

private:
    DocumentTree() = default;
    friend class DocumentTreeParser;

    std::vector<std::unique_ptr<documenttree::Node[]>> blocks;
    std::vector<std::unique_ptr<char[]>> texts;           // strings that held escapes, decoded
    std::unordered_map<std::string_view, std::uint32_t, documenttree::KeyHash> keyIds;
    std::vector<std::string_view> keyTexts;               // by id; id 0 is "not a member"
    const documenttree::Node* rootNode = nullptr;

    struct CachedKey
    {
        const char* literal = nullptr;
        std::uint32_t id = noKey;
    };

    mutable std::array<CachedKey, 512> literalCache {};
};
} // namespace pedagogical
