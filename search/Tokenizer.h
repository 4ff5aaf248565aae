#pragma once

#include "search/Snippet.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace search {

class SqliteDb;

// The index's way of splitting text into words: unicode61 with accents
// removed, so case and accents never count ("Élan" finds "elan").
class Tokenizer {
public:
    static constexpr const char* Declaration = "tokenize = 'unicode61 remove_diacritics 2'";

    explicit Tokenizer(const SqliteDb& db);
    ~Tokenizer();
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    std::vector<Token> tokens(std::string_view text) const;
    std::vector<std::string> words(std::string_view text) const;
    // The distinct words of a text, in the order they first stand, between
    // blanks: all that an index without positions keeps of a page.
    std::string distinctWords(std::string_view text) const;

private:
    const SqliteDb& db_;
    fts5_tokenizer module_{};
    Fts5Tokenizer* instance_ = nullptr;
};

// The tokenizer of a compact index's table, "qp_words": a page's text comes
// as words already split (distinctWords, on any thread), so inserting only
// breaks it at blanks; queries are split as Tokenizer splits them.
inline constexpr const char* SplitWordsDeclaration = "tokenize = 'qp_words'";
void registerSplitWords(const SqliteDb& db);

} // namespace search
