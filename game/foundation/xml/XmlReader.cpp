/*
 * Turns XML text into a tree of XmlNode objects and can pick one element out of it. XmlParseString
 * runs an XmlReader over the text with an unnamed root; ParseContent takes tokens from Next and
 * goes down through ParseChild and ParseStartTag for each element. These calls share one position,
 * which only moves forward, and one error code. An Outcome tells the caller how an element ended,
 * while the error code decides whether the tree is given back. An end tag that does not fit the
 * innermost element travels outward through `endTag` until an enclosing element of that name takes
 * it.
 */
#include "game/foundation/xml/XmlReader.h"

#include "game/foundation/xml/XmlEscape.h"

#include <cstring>
#include <optional>
#include <strings.h>

namespace {

struct ClearTag {
    const char* opener;
    const char* closer;
};

// An opener has to match in full, so `<Script>` starts a clear section while `<Script src="a">` is
// read as an ordinary element.
constexpr ClearTag kClearTags[] = {
    {"<![CDATA[", "]]>"}, {"<PRE>", "</PRE>"}, {"<Script>", "</Script>"},
    {"<!--", "-->"},      {"<!DOCTYPE", ">"},
};

bool IsSpace(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

enum class TokenKind {
    End,
    Clear,
    Quoted,
    EmptyEnd,
    EndTag,
    Declaration,
    Tag,
    Equals,
    Close,
    Text
};

// The token covers the bytes from `start` up to, but not including, `end`. A quoted token's range
// includes both quotes, and `clear` is set for Clear tokens only.
struct Token {
    TokenKind kind = TokenKind::End;
    size_t start = 0;
    size_t end = 0;
    const ClearTag* clear = nullptr;
};

// How a step of the parse ended: Continue (the element goes on), Ended (the
// element is complete), EndTagForOuter (an end tag for an enclosing element
// closed it), Failed.
enum class Outcome { Continue, Ended, EndTagForOuter, Failed };

} // namespace

// The tokenizer and the recursive element parse over one text.
class XmlReader {
public:
    XmlReader(const char* text, size_t size) : text_(text), size_(size) {}

    // `depth` is the depth of `node` itself, 0 for the root. `endTag` is written only when the
    // outcome is EndTagForOuter.
    Outcome ParseContent(XmlNode& node, int depth, std::string& endTag);
    int32_t Error() const { return error_; }
    int32_t Line() const { return line_; }
    int32_t Column() const { return column_; }

private:
    Token Next();
    void Advance(size_t count);
    void SkipSpace();
    bool StartsWith(const char* text) const;
    const ClearTag* ClearOpenerHere() const;
    size_t QuoteEnd() const;
    std::string Slice(const Token& token) const;
    Outcome Fail(int32_t code);
    Outcome ParseStartTag(XmlNode& node, int depth, std::string& endTag);
    Outcome ParseChild(XmlNode& node, bool declaration, int depth, std::string& endTag);
    Outcome ParseEndTag(XmlNode& node, std::string& endTag);
    Outcome ParseClear(XmlNode& node, const ClearTag& tag);
    void AddPendingText(XmlNode& node, std::optional<size_t>& pending, size_t end,
                        bool unescape) const;

    const char* text_;
    size_t size_;
    size_t pos_ = 0;
    int32_t line_ = 1;
    int32_t column_ = 1;
    // May hold the unmatched-end-tag warning while the parse goes on; a later Fail overwrites it.
    int32_t error_ = kXmlOk;
};

namespace {

// An end tag's name closes an element when it begins with the element's name
// followed by its end or a delimiter.
bool EndTagCloses(const std::string& endTag, const XmlNode& node) {
    const char* name = node.Name();
    if (!name)
        return false;
    // For an element `item`, `</ITEM>` closes it and so does `</item/x>`, because '/' counts as a
    // delimiter; `</items>` does not, because an 's' follows the name.
    const size_t length = std::strlen(name);
    if (endTag.size() < length || strncasecmp(endTag.c_str(), name, length) != 0)
        return false;
    return endTag.size() == length || std::strchr(" \t\r\n/<=>", endTag[length]) != nullptr;
}

// The '?' of a declaration's "?>" is not a token kind, so it arrives as text. After
// `version="1.0"` it is a token of its own and becomes an empty name here; after an unquoted
// `version=1.0` it is stuck to the value, and "1.0?" becomes "1.0".
std::string WithoutTrailingQuestionMark(std::string text) {
    if (!text.empty() && text.back() == '?')
        text.pop_back();
    return text;
}

} // namespace

// Each change of `pos_` is made here, byte by byte, which keeps line and column in step with it.
// Since `pos_` never passes `size_`, the subtraction `size_ - pos_` in the other methods cannot
// wrap.
void XmlReader::Advance(size_t count) {
    for (; count > 0 && pos_ < size_; --count, ++pos_) {
        if (text_[pos_] == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
}

void XmlReader::SkipSpace() {
    while (pos_ < size_ && IsSpace(text_[pos_]))
        Advance(1);
}

bool XmlReader::StartsWith(const char* text) const {
    const size_t length = std::strlen(text);
    return size_ - pos_ >= length && std::memcmp(text_ + pos_, text, length) == 0;
}

// Position of the closing quote when a quoted text starts here (the quote
// comes before any '<'), else 0.
size_t XmlReader::QuoteEnd() const {
    const char quote = text_[pos_];
    // 0 can stand for "none" because a closing quote lies at least one byte after the opening one.
    if (quote != '"' && quote != '\'')
        return 0;
    for (size_t i = pos_ + 1; i < size_; ++i) {
        if (text_[i] == quote)
            return i;
        if (text_[i] == '<')
            return 0;
    }
    return 0;
}

const ClearTag* XmlReader::ClearOpenerHere() const {
    for (const ClearTag& tag : kClearTags) {
        const size_t length = std::strlen(tag.opener);
        if (size_ - pos_ >= length && strncasecmp(text_ + pos_, tag.opener, length) == 0)
            return &tag;
    }
    return nullptr;
}

std::string XmlReader::Slice(const Token& token) const {
    return std::string(text_ + token.start, token.end - token.start);
}

Token XmlReader::Next() {
    SkipSpace();
    Token token;
    token.start = pos_;
    if (pos_ >= size_)
        return token;
    const char c = text_[pos_];
    // The longer forms are tried before the shorter ones: with the single '<' tested first,
    // `<!--`, `</` and `<?` would all come out as Tag.
    if ((token.clear = ClearOpenerHere())) {
        token.kind = TokenKind::Clear;
        Advance(std::strlen(token.clear->opener));
    } else if (const size_t close = QuoteEnd(); close != 0) {
        token.kind = TokenKind::Quoted;
        Advance(close - pos_ + 1);
        token.end = pos_;
        SkipSpace();
        return token;
    } else if (StartsWith("/>")) {
        token.kind = TokenKind::EmptyEnd;
        Advance(2);
    } else if (StartsWith("</")) {
        token.kind = TokenKind::EndTag;
        Advance(2);
    } else if (StartsWith("<?")) {
        token.kind = TokenKind::Declaration;
        Advance(2);
    } else if (c == '<' || c == '=' || c == '>') {
        token.kind = c == '<' ? TokenKind::Tag : c == '=' ? TokenKind::Equals : TokenKind::Close;
        Advance(1);
    } else {
        // A text token ends at white space, '<', '=', '>' or "/>", so `a/b` is one token while
        // `a/>` is two. An opening quote without a partner also lands here, as in `'tis`.
        token.kind = TokenKind::Text;
        Advance(1);
        while (pos_ < size_ && !IsSpace(text_[pos_]) && !std::strchr("<=>", text_[pos_]) &&
               !StartsWith("/>"))
            Advance(1);
        token.end = pos_;
        if (pos_ < size_ && IsSpace(text_[pos_]))
            Advance(1);
        return token;
    }
    token.end = pos_;
    return token;
}

// Leaves the position alone, so the line and column reported later lie just past the last token
// read.
Outcome XmlReader::Fail(int32_t code) {
    error_ = code;
    return Outcome::Failed;
}

void XmlReader::AddPendingText(XmlNode& node, std::optional<size_t>& pending, size_t end,
                               bool unescape) const {
    if (!pending)
        return;
    // The run is cut from the source instead of being joined from its tokens, so quotes and inner
    // spacing survive: `a  = "b" ` is stored as `a  = "b"`. Leading white space was already
    // skipped by Next, which leaves only the trailing part to trim.
    size_t stop = end;
    while (stop > *pending && IsSpace(text_[stop - 1]))
        --stop;
    const char* start = text_ + *pending;
    const size_t length = stop - *pending;
    node.AddText(unescape ? XmlUnescape(start, length) : std::string(start, length));
    pending.reset();
}

Outcome XmlReader::ParseContent(XmlNode& node, int depth, std::string& endTag) {
    std::optional<size_t> pending;
    for (;;) {
        const Token token = Next();
        switch (token.kind) {
        case TokenKind::End:
            // The end of the text stops the parse without setting an error, which is also how a
            // complete document ends at the root. XmlParseString therefore goes by Error() and not
            // by this outcome.
            return Outcome::Failed;
        case TokenKind::Text:
        case TokenKind::Quoted:
        case TokenKind::Equals:
            if (!pending)
                pending = token.start;
            break;
        case TokenKind::Tag:
        case TokenKind::Declaration: {
            AddPendingText(node, pending, token.start, false);
            const Outcome child =
                ParseChild(node, token.kind == TokenKind::Declaration, depth, endTag);
            // Continue means that only the child ended. Anything else ends this element too, as
            // its own end tag may have been used up inside the child.
            if (child != Outcome::Continue)
                return child;
            break;
        }
        case TokenKind::EndTag:
            AddPendingText(node, pending, token.start, true);
            return ParseEndTag(node, endTag);
        case TokenKind::Close:
        case TokenKind::EmptyEnd:
            return Fail(kXmlUnexpectedToken);
        case TokenKind::Clear:
            AddPendingText(node, pending, token.start, false);
            if (ParseClear(node, *token.clear) != Outcome::Continue)
                return Outcome::Failed;
            break;
        }
    }
}

// A child element from its name on. An end tag that closed the child but was
// meant for an enclosing element ends this element as well.
Outcome XmlReader::ParseChild(XmlNode& node, bool declaration, int depth, std::string& endTag) {
    const Token name = Next();
    if (name.kind != TokenKind::Text)
        return Fail(kXmlMissingStartTagName);
    // Bounds the recursion, since each nested element adds calls to the stack. The root has depth
    // 0, so its children are checked as depth 1.
    if (depth + 1 > kXmlMaxDepth)
        return Fail(kXmlTooDeep);
    auto child = std::make_shared<XmlNode>();
    child->SetName(Slice(name), declaration);
    // The child joins the tree before its content is parsed, so an element still open at the end
    // of the text is kept with what it has so far.
    node.AddChild(child);
    std::string childEnd;
    const Outcome outcome = ParseStartTag(*child, depth + 1, childEnd);
    if (outcome == Outcome::Failed)
        return outcome;
    if (outcome != Outcome::EndTagForOuter)
        return Outcome::Continue;
    // In `<a><b></a>`, b cannot use the name "a" and hands it out; back here with a as `node` it
    // fits, and a is Ended. The unnamed root cannot take a name, so one that gets this far is an
    // error.
    if (!node.Name())
        return Fail(kXmlUnmatchedEndTag);
    if (EndTagCloses(childEnd, node))
        return Outcome::Ended;
    endTag = childEnd;
    return Outcome::EndTagForOuter;
}

// Inside a start tag: attributes, then the content unless the tag is empty.
Outcome XmlReader::ParseStartTag(XmlNode& node, int depth, std::string& endTag) {
    // Name waits for an attribute name or the end of the tag, Equals holds a name that is not
    // added yet, and Value has passed the '='.
    enum class State { Name, Equals, Value } state = State::Name;
    const bool declaration = node.IsDeclaration();
    std::string name;
    for (;;) {
        const Token token = Next();
        if (token.kind == TokenKind::End)
            return Outcome::Failed;
        if (state == State::Name) {
            if (token.kind == TokenKind::Text) {
                name = Slice(token);
                state = State::Equals;
            } else if (token.kind == TokenKind::Close) {
                return ParseContent(node, depth, endTag);
            } else if (token.kind == TokenKind::EmptyEnd) {
                return Outcome::Ended;
            } else {
                return Fail(kXmlUnexpectedToken);
            }
        } else if (state == State::Equals) {
            if (token.kind == TokenKind::Text) {
                // In `<a x y="1">` the arrival of y shows that x has no value, so x is added and y
                // takes its place as the waiting name.
                node.AddAttribute(XmlAttribute{name, {}, false});
                name = Slice(token);
            } else if (token.kind == TokenKind::Close || token.kind == TokenKind::EmptyEnd) {
                if (declaration)
                    name = WithoutTrailingQuestionMark(name);
                if (!name.empty())
                    node.AddAttribute(XmlAttribute{name, {}, false});
                if (token.kind == TokenKind::EmptyEnd)
                    return Outcome::Ended;
                // This holds for declarations as well: the elements after `<?xml version="1.0"?>`
                // become its children, not its siblings, and FindTag relies on that.
                return ParseContent(node, depth, endTag);
            } else if (token.kind == TokenKind::Equals) {
                state = State::Value;
            } else {
                return Fail(kXmlUnexpectedToken);
            }
        } else {
            if (token.kind != TokenKind::Text && token.kind != TokenKind::Quoted)
                return Fail(kXmlUnexpectedToken);
            std::string value = Slice(token);
            // Done while the quotes are still on, so that a quoted value such as "why?" ends in
            // its quote and keeps its question mark.
            if (declaration)
                value = WithoutTrailingQuestionMark(value);
            if (token.kind == TokenKind::Quoted && value.size() >= 2)
                value = value.substr(1, value.size() - 2);
            if (!name.empty())
                node.AddAttribute(
                    XmlAttribute{name, XmlUnescape(value.c_str(), value.size()), true});
            state = State::Name;
        }
    }
}

// After "</": the name and '>'. An end tag for another element is handed to
// the enclosing elements with a warning.
Outcome XmlReader::ParseEndTag(XmlNode& node, std::string& endTag) {
    const Token name = Next();
    if (name.kind != TokenKind::Text)
        return Fail(kXmlMissingEndTagName);
    if (Next().kind != TokenKind::Close)
        return Fail(kXmlMissingEndTagName);
    const std::string text = Slice(name);
    if (EndTagCloses(text, node))
        return Outcome::Ended;
    if (error_ == kXmlOk)
        error_ = kXmlUnmatchedEndTagWarning;
    endTag = text;
    return Outcome::EndTagForOuter;
}

// A clear section: everything up to its closer, kept verbatim.
Outcome XmlReader::ParseClear(XmlNode& node, const ClearTag& tag) {
    // Next has already consumed the opener, so `rest` begins with the first byte of the section.
    const std::string_view rest(text_ + pos_, size_ - pos_);
    const size_t close = rest.find(tag.closer);
    if (close == std::string_view::npos)
        return Fail(kXmlUnmatchedEndTag);
    // The opener is stored in the table's spelling: `<!doctype` is kept as `<!DOCTYPE`.
    node.AddClear(XmlClear{tag.opener, std::string(rest.substr(0, close)), tag.closer});
    Advance(close + std::strlen(tag.closer));
    return Outcome::Continue;
}

namespace {

void Report(XmlResults* results, int32_t error, int32_t line, int32_t column) {
    if (results)
        *results = XmlResults{error, line, column};
}

// The first element named `tag` among the root's children, going on inside a
// declaration that does not match.
XmlNodeRef FindTag(const XmlNodeRef& root, const char* tag) {
    XmlNodeRef node = root;
    // With `<?xml version="1.0"?><Bars/>` and the tag "Bars", child 0 is the declaration, so the
    // search moves into it, starts again at 0 and finds Bars. It does not come back out to later
    // siblings of the declaration, and it does not enter ordinary elements.
    for (int i = 0; i < node->ChildCount();) {
        XmlNodeRef child = node->ChildByIndex(i);
        if (XmlNamesEqual(child->Name(), tag))
            return child;
        if (child->IsDeclaration()) {
            node = child;
            i = 0;
        } else {
            ++i;
        }
    }
    return {};
}

} // namespace

XmlNodeRef XmlParseString(const char* text, const char* tag, XmlResults* results) {
    if (!text) {
        Report(results, kXmlNoElements, 0, 0);
        return {};
    }
    // Looking one byte past the limit is enough to tell a text that is too long from one of
    // exactly kXmlMaxSize bytes, which is accepted, without measuring the rest.
    const size_t size = strnlen(text, kXmlMaxSize + 1);
    if (size > kXmlMaxSize) {
        Report(results, kXmlTooLarge, 0, 0);
        return {};
    }
    XmlReader reader(text, size);
    auto root = std::make_shared<XmlNode>();
    std::string endTag;
    reader.ParseContent(*root, 0, endTag);
    const int32_t error = reader.Error();
    if (error != kXmlOk && error != kXmlUnmatchedEndTagWarning) {
        Report(results, error, reader.Line(), reader.Column());
        return {};
    }
    Report(results, error, 0, 0);
    if (!tag)
        return XmlNodeRef(root);
    XmlNodeRef found = FindTag(XmlNodeRef(root), tag);
    // Replaces the result reported just above, even when that was the unmatched-end-tag warning.
    if (!found)
        Report(results, kXmlFirstTagNotFound, 0, 0);
    return found;
}
