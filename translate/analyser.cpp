// MeCab with UniDic (see analyser.h).
#include "translate/analyser.h"

#include <mecab.h>

#include <memory>

#include "platform/file.h"

struct Analyser {
  MeCab::Model* model = nullptr;
  MeCab::Tagger* tagger = nullptr;
  MeCab::Lattice* lattice = nullptr;
};

namespace {

// UniDic features are comma separated; a field may be quoted ("1,2").
std::vector<std::string> split_feature(const char* f) {
  std::vector<std::string> fields;
  std::string cur;
  bool quoted = false;
  for (const char* p = f; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
    } else if (*p == ',' && !quoted) {
      fields.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  fields.push_back(cur);
  return fields;
}

std::string field(const std::vector<std::string>& f, size_t i) {
  if (i >= f.size() || f[i] == "*") return "";
  return f[i];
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

bool analyse_line(Analyser* a, const std::string& line, const std::vector<SpanConstraint>& spans,
                  std::vector<Morpheme>* out) {
  out->clear();
  MeCab::Lattice* lat = a->lattice;
  lat->clear();
  lat->set_sentence(line.c_str(), line.size());
  // Constraints without the partial request: the sentence stays plain text.
  lat->set_request_type(MECAB_ONE_BEST);
  for (const SpanConstraint& s : spans) lat->set_feature_constraint(s.begin, s.end, s.feature.c_str());
  if (!a->tagger->parse(lat)) return false;
  for (const MeCab::Node* n = lat->bos_node(); n; n = n->next) {
    if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
    Morpheme m;
    m.surface.assign(n->surface, n->length);
    m.begin = static_cast<size_t>(n->surface - lat->sentence());
    std::vector<std::string> f = split_feature(n->feature);
    for (int i = 0; i < 4; ++i) m.pos[i] = field(f, static_cast<size_t>(i));
    m.ctype = field(f, 4);
    m.cform = field(f, 5);
    m.lemma = field(f, 7);
    m.pron = field(f, 9);
    m.orth_base = field(f, 10);
    m.goshu = field(f, 12);
    m.kana = field(f, 20);
    m.unknown = n->stat == MECAB_UNK_NODE || f.size() < 21;
    out->push_back(std::move(m));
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
