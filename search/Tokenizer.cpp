#include "search/Tokenizer.h"

#include "search/Sqlite.h"

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace search {

namespace {

constexpr const char* Arguments[] = {"remove_diacritics", "2"};

// unicode61 with our arguments, found through the interface of `api`.
struct Unicode61 {
    fts5_tokenizer module{};
    Fts5Tokenizer* instance = nullptr;

    int create(fts5_api* api) {
        void* context = nullptr;
        int rc = api->xFindTokenizer(api, "unicode61", &context, &module);
        if (rc == SQLITE_OK)
            rc = module.xCreate(context, const_cast<const char**>(Arguments), 2, &instance);
        return rc;
    }
    ~Unicode61() {
        if (instance) module.xDelete(instance);
    }
};

int collect(void* context, int, const char* token, int length, int start, int end) {
    static_cast<std::vector<Token>*>(context)->push_back(
        {std::string(token, static_cast<std::size_t>(length)), static_cast<std::size_t>(start),
         static_cast<std::size_t>(end)});
    return SQLITE_OK;
}

// A text's distinct words between blanks, gathered as they come: most words
// of a page stand in it more than once and are never copied.
struct Distinct {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> seen;
    std::string words;
};

int collectDistinct(void* context, int, const char* token, int length, int, int) {
    auto& d = *static_cast<Distinct*>(context);
    const std::string_view word(token, static_cast<std::size_t>(length));
    if (d.seen.find(word) != d.seen.end()) return SQLITE_OK;
    d.seen.emplace(word);
    if (!d.words.empty()) d.words += ' ';
    d.words += word;
    return SQLITE_OK;
}

// qp_words: one Unicode61 per table, for the queries.
int splitCreate(void* api, const char**, int, Fts5Tokenizer** out) {
    auto words = std::make_unique<Unicode61>();
    if (int rc = words->create(static_cast<fts5_api*>(api)); rc != SQLITE_OK) return rc;
    *out = reinterpret_cast<Fts5Tokenizer*>(words.release());
    return SQLITE_OK;
}

void splitDelete(Fts5Tokenizer* instance) {
    delete reinterpret_cast<Unicode61*>(instance);
}

int splitTokenize(Fts5Tokenizer* instance, void* context, int flags, const char* text, int size,
                  int (*token)(void*, int, const char*, int, int, int)) {
    auto* words = reinterpret_cast<Unicode61*>(instance);
    if (!(flags & FTS5_TOKENIZE_DOCUMENT))
        return words->module.xTokenize(words->instance, context, flags, text, size, token);
    for (int at = 0; at < size;) {
        int end = at;
        while (end < size && text[end] != ' ') ++end;
        if (end > at) {
            if (int rc = token(context, 0, text + at, end - at, at, end); rc != SQLITE_OK)
                return rc;
        }
        at = end + 1;
    }
    return SQLITE_OK;
}

} // namespace

Tokenizer::Tokenizer(const SqliteDb& db) : db_(db) {
    fts5_api* api = db.fts5();
    void* context = nullptr;
    db.check(api->xFindTokenizer(api, "unicode61", &context, &module_), "finding a tokenizer");
    db.check(module_.xCreate(context, const_cast<const char**>(Arguments), 2, &instance_),
             "making a tokenizer");
}

Tokenizer::~Tokenizer() {
    module_.xDelete(instance_);
}

std::vector<Token> Tokenizer::tokens(std::string_view text) const {
    std::vector<Token> result;
    db_.check(module_.xTokenize(instance_, &result, FTS5_TOKENIZE_DOCUMENT, text.data(),
                                static_cast<int>(text.size()), collect),
              "splitting words");
    return result;
}

std::vector<std::string> Tokenizer::words(std::string_view text) const {
    std::vector<std::string> result;
    for (Token& t : tokens(text)) result.push_back(std::move(t.text));
    return result;
}

std::string Tokenizer::distinctWords(std::string_view text) const {
    Distinct distinct;
    db_.check(module_.xTokenize(instance_, &distinct, FTS5_TOKENIZE_DOCUMENT, text.data(),
                                static_cast<int>(text.size()), collectDistinct),
              "splitting words");
    // Kept until indexed, maybe among thousands of others: no growth room.
    distinct.words.shrink_to_fit();
    return std::move(distinct.words);
}

void registerSplitWords(const SqliteDb& db) {
    static fts5_tokenizer module{splitCreate, splitDelete, splitTokenize};
    fts5_api* api = db.fts5();
    db.check(api->xCreateTokenizer(api, "qp_words", api, &module, nullptr), "adding a tokenizer");
}

} // namespace search
