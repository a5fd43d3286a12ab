#include "app/tomlshape.h"

#include "app/errors.h"

namespace aethrian {

namespace {

bool isBareKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Walks the text once, keeping the line and column (in characters, as the library counts them)
// of the byte it stands on.
class Scanner {
  public:
    Scanner(std::string_view text, const std::string& source) : text_(text), source_(source) {}

    void run() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '#') {
                skipComment();
            } else if (c == '"' || c == '\'') {
                const Place start = place();
                skipString();
                chainPart(start);
            } else if (isBareKeyChar(c)) {
                const Place start = place();
                while (at_ < text_.size() && isBareKeyChar(text_[at_]))
                    step();
                chainPart(start);
            } else if (c == '.') {
                dotSeen_ = true;
                step();
            } else if (c == ' ' || c == '\t') {
                step();
            } else {
                endChain();
                if (c == '[' || c == '{') {
                    if (++depth_ > kTomlMostNesting)
                        fail(place(), "brackets and braces nested deeper than " +
                                          std::to_string(kTomlMostNesting) + " levels");
                } else if ((c == ']' || c == '}') && depth_ > 0) {
                    --depth_;
                }
                step();
            }
        }
    }

  private:
    struct Place {
        size_t line, column;
    };

    Place place() const { return {line_, column_}; }

    void step() {
        const auto c = static_cast<unsigned char>(text_[at_++]);
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column_;
        }
    }

    // Parts joined by dots, with spaces around them as TOML allows: a dotted key, or a number or
    // date, which never comes near the limit.
    void chainPart(const Place& start) {
        if (parts_ == 0 || !dotSeen_) {
            parts_ = 0;
            chainStart_ = start;
        }
        dotSeen_ = false;
        if (++parts_ > kTomlMostKeyParts)
            fail(chainStart_,
                 "a key of more than " + std::to_string(kTomlMostKeyParts) + " dotted parts");
    }
    void endChain() {
        parts_ = 0;
        dotSeen_ = false;
    }

    void skipComment() {
        endChain();
        while (at_ < text_.size() && text_[at_] != '\n')
            step();
    }

    // A basic string (escapes), a literal one (none), and either in its three-quote form, which
    // may hold line breaks and ends at the last of up to five quotes.
    void skipString() {
        const char quote = text_[at_];
        const bool multi =
            text_.substr(at_, 3) == std::string_view(quote == '"' ? "\"\"\"" : "'''");
        for (int i = 0; i < (multi ? 3 : 1); ++i)
            step();
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\\' && quote == '"') {
                step();
                if (at_ < text_.size())
                    step();
            } else if (c == quote) {
                if (!multi) {
                    step();
                    return;
                }
                size_t run = 0;
                while (at_ + run < text_.size() && text_[at_ + run] == quote && run < 5)
                    ++run;
                for (size_t i = 0; i < run; ++i)
                    step();
                if (run >= 3)
                    return;
            } else if (c == '\n' && !multi) {
                return; // the library names the open string
            } else {
                step();
            }
        }
    }

    [[noreturn]] void fail(const Place& at, const std::string& what) const {
        throw OperationError(source_ + ":" + std::to_string(at.line) + ":" +
                             std::to_string(at.column) + ": " + what +
                             "; the file is not read further");
    }

    std::string_view text_;
    const std::string& source_;
    size_t at_ = 0, line_ = 1, column_ = 1;
    size_t depth_ = 0, parts_ = 0;
    bool dotSeen_ = false;
    Place chainStart_{1, 1};
};

} // namespace

void refuseDeepToml(std::string_view text, const std::string& source) {
    Scanner(text, source).run();
}

} // namespace aethrian
