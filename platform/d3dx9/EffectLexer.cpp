/*
 * Turns the text into tokens in one pass from left to right. Run alternates between SkipBlanks and
 * Next, and Next chooses the token's kind from its first character. Characters are consumed
 * through Advance, which keeps offset, line and column in step. The first error ends the run and
 * drops the tokens read so far. A Lexer is good for one Run, as its position is not reset.
 */
#include "platform/d3dx9/EffectLexer.h"

#include <cctype>

namespace plat::d3dx9 {

namespace {

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    std::optional<std::vector<EffectToken>> Run(std::string& error) {
        std::vector<EffectToken> tokens;
        while (SkipBlanks(error)) {
            if (pos_ >= text_.size()) {
                // Even empty text yields this one token, which covers no bytes.
                tokens.push_back({EffectToken::End, "", line_, column_, pos_, pos_});
                return tokens;
            }
            // Position is taken before Next consumes anything, so it marks the token's first
            // character; the end is filled in afterwards.
            EffectToken token{EffectToken::End, "", line_, column_, pos_, pos_};
            if (!Next(token, error)) {
                return std::nullopt;
            }
            token.end = pos_;
            tokens.push_back(std::move(token));
        }
        return std::nullopt;
    }

private:
    // Gives zero past the end, so looking ahead needs no bounds check. A zero byte in the text
    // looks the same, which is why loops that accept any character also test pos_.
    char Peek(size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    // Must not be called at the end of the text. Columns count bytes, so a tab is one column.
    void Advance() {
        if (text_[pos_] == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        ++pos_;
    }

    std::string Where() const {
        return "(" + std::to_string(line_) + "," + std::to_string(column_) + ")";
    }

    bool SkipBlanks(std::string& error) {
        while (pos_ < text_.size()) {
            const char c = Peek();
            if (std::isspace(static_cast<unsigned char>(c))) {
                Advance();
            } else if (c == '/' && Peek(1) == '/') {
                while (pos_ < text_.size() && Peek() != '\n') {
                    Advance();
                }
            } else if (c == '/' && Peek(1) == '*') {
                // Remembered so the error points at the comment's opening, not at the end of the
                // text.
                const std::string start = Where();
                Advance();
                Advance();
                while (pos_ < text_.size() && !(Peek() == '*' && Peek(1) == '/')) {
                    Advance();
                }
                if (pos_ >= text_.size()) {
                    error = start + ": error: unterminated comment";
                    return false;
                }
                Advance();
                Advance();
            } else {
                return true;
            }
        }
        return true;
    }

    bool Next(EffectToken& token, std::string& error) {
        const char c = Peek();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = EffectToken::Identifier;
            while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') {
                token.text += Peek();
                Advance();
            }
            return true;
        }
        // ".5" is a number, but a lone "." is punctuation, and so is a leading minus sign.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(Peek(1))))) {
            return Number(token);
        }
        if (c == '"') {
            return String(token, error);
        }
        if (std::string_view("{}[]()<>;:,=+-*/|&!.?~%^").find(c) == std::string_view::npos) {
            error = Where() + ": error: unexpected character '" + std::string(1, c) + "'";
            return false;
        }
        token.kind = EffectToken::Punct;
        // Punctuation is one character per token, so "==" arrives as two tokens.
        token.text = std::string(1, c);
        Advance();
        return true;
    }

    bool Number(EffectToken& token) {
        token.kind = EffectToken::Number;
        // In hex, e is a digit and takes no sign: "0x1e+2" is three tokens, while "1e+2" is one.
        const bool hex = Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X');
        while (true) {
            const char c = Peek();
            const bool exponentSign = !hex && (c == '+' || c == '-') && !token.text.empty() &&
                                      (token.text.back() == 'e' || token.text.back() == 'E');
            // Letters are accepted too, which keeps the suffix of "1.0f" in the token; the
            // spelling is not checked here.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && !exponentSign) {
                return true;
            }
            token.text += c;
            Advance();
        }
    }

    bool String(EffectToken& token, std::string& error) {
        const std::string start = Where();
        token.kind = EffectToken::String;
        Advance();
        // There are no escapes: a backslash is kept as it is, and the next quote ends the string.
        while (pos_ < text_.size() && Peek() != '"' && Peek() != '\n') {
            token.text += Peek();
            Advance();
        }
        if (Peek() != '"') {
            error = start + ": error: unterminated string";
            return false;
        }
        Advance();
        return true;
    }

    // A view, not a copy, so the text must outlive the Lexer.
    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

} // namespace

std::optional<std::vector<EffectToken>> LexEffect(std::string_view text, std::string& error) {
    return Lexer(text).Run(error);
}

} // namespace plat::d3dx9
