// Temporary folders and file helpers (see temp_dir.h).
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zodi_test {

// Gives tests folders of their own and plain helpers to fill and inspect them. TempDir makes a
// uniquely named folder and removes it at the end; EditorFolder owns one and fills it with copies
// from the kit, so changes never touch the originals. Where the folder cannot be made, path_ stays
// empty.
TempDir::TempDir() {
  const char* t = std::getenv("TMPDIR");
  std::string templ = std::string(t && *t ? t : "/tmp") + "/zodi-test-XXXXXX";
  // mkdtemp writes the final name over the X characters, so it needs a writable buffer with a
  // closing zero.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir() {
  // An empty path means that no folder was made, so there is nothing to remove.
  if (!path_.empty()) {
    std::error_code ec;
    // The error code form reports a failed removal without throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(path_, ec);
  }
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list. The iterator's order is unspecified, hence
  // the sort.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Replaces an existing target; a failure gives false.
bool copy_file_bytes(const std::string& from, const std::string& to) {
  std::error_code ec;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
}

std::string kit_dir() { return ZODI_KIT_DIR; }
std::string kit_program(const std::string& name) { return kit_dir() + "/" + name; }

const std::vector<std::string> kEditorDataFiles = {"zodi.msg", "zodi.kgs", "zodi.dic",
                                                   "zodikey.dic", "zodikan.dic"};

EditorFolder::EditorFolder(const std::vector<std::string>& without) {
  for (const std::string& f : kEditorDataFiles) {
    bool skip = false;
    // Names must match exactly, with the extension and without a folder.
    for (const std::string& w : without) skip = skip || w == f;
    if (!skip) copy_file_bytes(kit_dir() + "/" + f, dir_.file(f));
  }
}

std::string make_document(const std::string& body, int cells_per_line, int lines_per_page,
                          int page_count) {
  char tail[16];
  std::snprintf(tail, sizeof tail, "%04d%02d%02d\r\n", page_count, cells_per_line, lines_per_page);
  // 54 spaces, 8 digits and the line end make 64 bytes; the defaults give 00013218. That length
  // holds for page counts up to 9999 and for the other two numbers up to 99.
  return std::string(54, ' ') + tail + body;
}

}  // namespace zodi_test
