#include "search/Tokenizer.h"

#include "search/Sqlite.h"

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace search {

namespace {

// One name and its value, hence the count of 2 at both xCreate calls. Tokenizer::Declaration
// spells the same setting for tables; if they differ, words stored and words looked up no longer
// match.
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
    // Without an instance, create failed or never ran, and module may hold no functions to call.
    ~Unicode61() {
        if (instance) module.xDelete(instance);
    }
};

// The token is not null-terminated, so its length decides. Offsets are bytes into the original
// text, not into the folded word.
int collect(void* context, int, const char* token, int length, int start, int end) {
    static_cast<std::vector<Token>*>(context)->push_back(
        {std::string(token, static_cast<std::size_t>(length)), static_cast<std::size_t>(start),
         static_cast<std::size_t>(end)});
    return SQLITE_OK;
}

// A text's distinct words between blanks, gathered as they come: a table of
// where each stands in the words gathered, so no word is copied twice and
// none allocates.
class Distinct {
public:
    void add(std::string_view word) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        const std::size_t hash = std::hash<std::string_view>{}(word);
        std::size_t i = hash & (slots_.size() - 1);
        for (; slots_[i].length; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i].hash == hash && at(slots_[i]) == word) return;
        if (!words_.empty()) words_ += ' ';
        slots_[i] = {hash, static_cast<std::uint32_t>(words_.size()),
                     static_cast<std::uint32_t>(word.size())};
        words_ += word;
        ++count_;
    }
    std::string take() {
        // Kept until indexed, maybe among thousands of others: no growth room.
        words_.shrink_to_fit();
        return std::move(words_);
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t start = 0, length = 0; // length 0: free
    };
    std::string_view at(const Slot& s) const {
        return std::string_view(words_).substr(s.start, s.length);
    }
    void grow() {
        std::vector<Slot> old =
            std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(64, slots_.size() * 2)));
        for (const Slot& s : old) {
            if (!s.length) continue;
            std::size_t i = s.hash & (slots_.size() - 1);
            while (slots_[i].length) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::string words_;
};

int collectDistinct(void* context, int, const char* token, int length, int, int) {
    static_cast<Distinct*>(context)->add(std::string_view(token, static_cast<std::size_t>(length)));
    return SQLITE_OK;
}

// ASCII letters and digits are unicode61's word characters among ASCII;
// every other ASCII character separates words there.
constexpr auto AsciiWordChar = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] =
            c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return table;
}();

// qp_words: one Unicode61 per table, for the queries.
int splitCreate(void* api, const char**, int, Fts5Tokenizer** out) {
    // The unique_ptr frees the object when create fails; after release FTS5 owns it and gives it
    // back through splitDelete.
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
    // Only document text is known to be split already. Anything else, such as a query, still has
    // its case and accents and needs unicode61.
    if (!(flags & FTS5_TOKENIZE_DOCUMENT))
        return words->module.xTokenize(words->instance, context, flags, text, size, token);
    // "ab  cd" gives ab at 0 to 2 and cd at 4 to 6; the second blank makes an empty stretch, which
    // is skipped.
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

// Keeps a reference to db for its error checks, so db must outlive the tokenizer.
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
    // Most words of most pages are ASCII: those are folded here, and only a
    // run between ASCII separators that holds other bytes goes through
    // unicode61, which splits and folds it as it would within the whole
    // text, since it too ends every word at an ASCII separator.
    Distinct distinct;
    std::string folded;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0, n = text.size(); at < n;) {
        while (at < n && !AsciiWordChar[bytes[at]]) ++at;
        const std::size_t start = at;
        bool ascii = true;
        for (; at < n && AsciiWordChar[bytes[at]]; ++at) ascii = ascii && bytes[at] < 0x80;
        if (at == start) break;
        const std::string_view run = text.substr(start, at - start);
        if (ascii) {
            folded.assign(run);
            for (char& c : folded)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            distinct.add(folded);
        } else {
            db_.check(module_.xTokenize(instance_, &distinct, FTS5_TOKENIZE_DOCUMENT, run.data(),
                                        static_cast<int>(run.size()), collectDistinct),
                      "splitting words");
        }
    }
    return distinct.take();
}

// Registration holds for one connection, so each needs it before using a qp_words table. The api
// passed as context comes back as the first argument of splitCreate.
void registerSplitWords(const SqliteDb& db) {
    static fts5_tokenizer module{splitCreate, splitDelete, splitTokenize};
    fts5_api* api = db.fts5();
    db.check(api->xCreateTokenizer(api, "qp_words", api, &module, nullptr), "adding a tokenizer");
}

} // namespace search
