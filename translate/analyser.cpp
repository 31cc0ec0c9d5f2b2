// MeCab with UniDic (see analyser.h).
#include "translate/analyser.h"

#include <mecab.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/file.h"

namespace {

// The fields of dictionary words read before, by the address of their
// feature in MeCab's dictionary (which stays put while the model is open):
// the common words of a text recur, and their features are read once.
constexpr size_t FEATURE_CACHE = 2048;  // entries, a power of two

struct CachedFeature {
  const char* feature = nullptr;
  Morpheme fields;  // all but surface and begin
};

}  // namespace

struct Analyser {
  MeCab::Model* model = nullptr;
  MeCab::Tagger* tagger = nullptr;
  MeCab::Lattice* lattice = nullptr;
  std::unique_ptr<CachedFeature[]> cache{new CachedFeature[FEATURE_CACHE]};
};

namespace {

// UniDic's feature fields that the rules read, by index.
constexpr int F_CTYPE = 4, F_CFORM = 5, F_LEMMA = 7, F_PRON = 9, F_ORTH_BASE = 10, F_GOSHU = 12, F_ITYPE = 13,
              F_IFORM = 14, F_KANA = 20;
constexpr int F_READ = F_KANA + 1;  // fields read; a dictionary word has more

// Splits a feature (comma separated; a field with commas in it is quoted)
// into at most F_READ fields, "*" as empty; returns how many it found.
int split_feature(const char* f, std::string_view* fields) {
  int n = 0;
  const char* p = f;
  while (n < F_READ) {
    const char* start = p;
    const char* end;
    if (*p == '"') {
      start = ++p;
      while (*p && *p != '"') ++p;
      end = p;
      if (*p) ++p;
      while (*p && *p != ',') ++p;
    } else {
      while (*p && *p != ',') ++p;
      end = p;
    }
    bool star = end - start == 1 && *start == '*';
    fields[n++] = star ? std::string_view() : std::string_view(start, static_cast<size_t>(end - start));
    if (*p != ',') break;
    ++p;
  }
  return n;
}

// The fields of a node's feature that the rules read.
void read_fields(const MeCab::Node* n, Morpheme* m) {
  std::string_view f[F_READ];
  int fields = split_feature(n->feature, f);
  for (int i = 0; i < 4; ++i) m->pos[i] = f[i];
  m->ctype = f[F_CTYPE];
  m->cform = f[F_CFORM];
  m->lemma = f[F_LEMMA];
  m->pron = f[F_PRON];
  m->orth_base = f[F_ORTH_BASE];
  m->goshu = f[F_GOSHU];
  m->itype = f[F_ITYPE];
  m->iform = f[F_IFORM];
  m->kana = f[F_KANA];
  m->unknown = n->stat == MECAB_UNK_NODE || fields < F_READ;
}

}  // namespace

int analyser_open(const char* dictionary, Analyser** out, std::string* error) {
  std::string dic = dictionary && *dictionary ? dictionary : ANALYSER_DEFAULT_DICTIONARY;
  if (!file_exists((dic + "/sys.dic").c_str()) || !file_exists((dic + "/dicrc").c_str())) {
    *error = dic;
    return ANALYSER_NO_DICTIONARY;
  }
  // No resource file: everything MeCab needs is named here, so a missing or
  // different /etc/mecabrc cannot change the analysis.
  std::string args = "-r /dev/null -d " + dic;
  auto a = std::make_unique<Analyser>();
  a->model = MeCab::createModel(args.c_str());
  if (!a->model) {
    *error = MeCab::getLastError();
    return ANALYSER_FAILED;
  }
  a->tagger = a->model->createTagger();
  a->lattice = a->model->createLattice();
  if (!a->tagger || !a->lattice) {
    *error = MeCab::getLastError();
    analyser_close(a.release());
    return ANALYSER_FAILED;
  }
  *out = a.release();
  return ANALYSER_OK;
}

void analyser_close(Analyser* a) {
  if (!a) return;
  delete a->lattice;
  delete a->tagger;
  delete a->model;
  delete a;
}

namespace {

// The blanks that MeCab skips before a morpheme (UniDic's SPACE class:
// the ideographic space is a morpheme of its own).
bool mecab_blank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// MeCab looks a constraint up where the blanks before its morpheme start:
// a constraint set anywhere else is not found, and MeCab stops the program
// when no morpheme fits there.
size_t before_blanks(std::string_view text, size_t i) {
  while (i > 0 && mecab_blank(text[i - 1])) --i;
  return i;
}

// With constraints set, MeCab looks from every place of the text for the
// next forced boundary, to its end when there is none: a long sentence
// costs time in the square of its length. Places where a morpheme surely
// ends (around 、 and the corner brackets outside the constrained spans)
// are marked as boundaries, which changes no analysis and keeps each
// search short.
void bound_search(std::string_view text, MeCab::Lattice* lat) {
  for (size_t i = 0; i + 3 <= text.size(); ++i) {
    if (text[i] != '\xE3' || text[i + 1] != '\x80') continue;
    unsigned char c = static_cast<unsigned char>(text[i + 2]);
    // U+3001 、 U+300C-300F 「」『』
    if (c != 0x81 && (c < 0x8C || c > 0x8F)) continue;
    if (lat->boundary_constraint(i) == MECAB_INSIDE_TOKEN || lat->boundary_constraint(i + 3) == MECAB_INSIDE_TOKEN) continue;
    lat->set_boundary_constraint(i, MECAB_TOKEN_BOUNDARY);
    lat->set_boundary_constraint(i + 3, MECAB_TOKEN_BOUNDARY);
    i += 2;
  }
}

// Parses text (a part of the line starting at byte base) with the
// constraints of spans [from, to), and appends its morphemes.
bool parse_part(Analyser* a, std::string_view text, size_t base, const std::vector<SpanConstraint>& spans,
                size_t from, size_t to, std::vector<Morpheme>* out) {
  MeCab::Lattice* lat = a->lattice;
  lat->clear();
  lat->set_sentence(text.data(), text.size());
  // Constraints without the partial request: the sentence stays plain text.
  lat->set_request_type(MECAB_ONE_BEST);
  for (size_t i = from; i < to; ++i)
    lat->set_feature_constraint(before_blanks(text, spans[i].begin - base), spans[i].end - base, spans[i].feature);
  if (to > from) bound_search(text, lat);
  if (!a->tagger->parse(lat)) return false;
  for (const MeCab::Node* n = lat->bos_node(); n; n = n->next) {
    if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
    Morpheme& m = out->emplace_back();
    if (n->stat == MECAB_NOR_NODE) {
      auto key = reinterpret_cast<uintptr_t>(n->feature);
      CachedFeature& c = a->cache[(key >> 3) & (FEATURE_CACHE - 1)];
      if (c.feature != n->feature) {
        read_fields(n, &c.fields);
        c.feature = n->feature;
      }
      m = c.fields;
    } else {
      read_fields(n, &m);
    }
    m.surface = std::string_view(n->surface, n->length);
    m.begin = base + static_cast<size_t>(n->surface - text.data());
  }
  return true;
}

// True when span s starts and ends where morphemes do.
bool span_aligned(const SpanConstraint& s, const std::vector<Morpheme>& ms) {
  size_t begin = s.begin;
  bool starts = false, ends = false;
  for (const Morpheme& m : ms) {
    size_t end = m.begin + m.surface.size();
    if (m.begin == begin) starts = true;
    if (end == s.end) ends = true;
    if (m.begin < begin && end > begin) return false;
    if (m.begin < s.end && end > s.end) return false;
    if (m.begin >= s.end) break;
  }
  return starts && ends;
}

// Morphemes of the first analysis taken again on either side of a span
// that it cut: a counter (月 in 4月1日) reads by the number before it.
constexpr size_t REPARSE_CONTEXT = 2;

// Widens [begin, end) until no morpheme of the first analysis and no span
// crosses either end (a listed word may hold a 。).
void widen_part(const std::vector<Morpheme>& ms, const std::vector<SpanConstraint>& spans, size_t* begin,
                size_t* end) {
  for (bool moved = true; moved;) {
    moved = false;
    for (const Morpheme& m : ms) {
      size_t e = m.begin + m.surface.size();
      if (m.begin < *begin && e > *begin) *begin = m.begin, moved = true;
      if (m.begin < *end && e > *end) *end = e, moved = true;
    }
    for (const SpanConstraint& c : spans) {
      if (c.begin < *begin && c.end > *begin) *begin = c.begin, moved = true;
      if (c.begin < *end && c.end > *end) *end = c.end, moved = true;
    }
  }
}

}  // namespace

bool analyse_line(Analyser* a, const std::string& line, const std::vector<SpanConstraint>& spans,
                  std::vector<Morpheme>* out) {
  out->clear();
  // The constraints cost MeCab time on every line they are set for, in
  // the square of the length it is given: the line is analysed without
  // them, and only where the analysis cut a span up or ran across its edge
  // are those few morphemes analysed again with them.
  if (!parse_part(a, line, 0, spans, 0, 0, out)) return false;
  std::vector<Morpheme> part;
  for (size_t s = 0; s < spans.size(); ++s) {
    if (span_aligned(spans[s], *out)) continue;
    // Again with the constraints: the morphemes that the span cuts, with
    // REPARSE_CONTEXT on either side.
    size_t lo = 0;
    while (lo < out->size() && (*out)[lo].begin + (*out)[lo].surface.size() <= spans[s].begin) ++lo;
    size_t hi = lo;
    while (hi + 1 < out->size() && (*out)[hi + 1].begin < spans[s].end) ++hi;
    lo = lo > REPARSE_CONTEXT ? lo - REPARSE_CONTEXT : 0;
    hi = std::min(hi + REPARSE_CONTEXT, out->size() - 1);
    size_t begin = lo < out->size() ? (*out)[lo].begin : spans[s].begin;
    size_t end = hi < out->size() ? (*out)[hi].begin + (*out)[hi].surface.size() : spans[s].end;
    begin = std::min(begin, spans[s].begin);
    end = std::max(end, spans[s].end);
    widen_part(*out, spans, &begin, &end);
    size_t from = s, to = s;
    while (from > 0 && spans[from - 1].begin >= begin) --from;
    while (to < spans.size() && spans[to].end <= end) ++to;
    part.clear();
    if (!parse_part(a, std::string_view(line).substr(begin, end - begin), begin, spans, from, to, &part)) return false;
    auto first = out->begin();
    while (first != out->end() && first->begin < begin) ++first;
    auto last = first;
    while (last != out->end() && last->begin < end) ++last;
    first = out->erase(first, last);
    out->insert(first, part.begin(), part.end());
    s = to - 1;
  }
  return true;
}

long analyse_only(Analyser* a, const std::string& line) {
  MeCab::Lattice* lat = a->lattice;
  lat->clear();
  lat->set_request_type(MECAB_ONE_BEST);
  lat->set_sentence(line.c_str(), line.size());
  if (!a->tagger->parse(lat)) return -1;
  long count = 0;
  for (const MeCab::Node* n = lat->bos_node(); n; n = n->next) ++count;
  return count;
}
