// Temporary folders for tests, removed with everything in them when the
// fixture ends, and small file helpers. EditorFolder is a folder set up as
// the editor's base (ZODI_BASE = folder + "/zodi."), with the kit's data
// files copied in, so a test can remove, replace or damage any of them.
#pragma once

#include <string>
#include <vector>

namespace zodi_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool write_file(const std::string& path, const std::string& bytes);
// The names in a folder (without "." and ".."), sorted.
std::vector<std::string> names_in(const std::string& dir);
std::string read_file(const std::string& path);  // empty when missing
bool file_exists(const std::string& path);
bool copy_file_bytes(const std::string& from, const std::string& to);

// The kit folder of this build, and the path of one of its programs.
std::string kit_dir();
std::string kit_program(const std::string& name);

// The data files the editor opens from its base and its folder.
extern const std::vector<std::string> kEditorDataFiles;

class EditorFolder {
 public:
  // Copies every data file of kEditorDataFiles from the kit except those
  // named in without.
  explicit EditorFolder(const std::vector<std::string>& without = {});
  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::string base() const { return dir_.path() + "/zodi."; }  // ZODI_BASE
  std::string config() const { return file("zodi.cfg"); }
  std::string work_copy() const { return file("zodi.zdj"); }
  std::string log() const { return file("zodi.log"); }

 private:
  TempDir dir_;
};

// A document: the 64-byte header with the given widths and page count, then
// the body.
std::string make_document(const std::string& body, int cells_per_line = 32,
                          int lines_per_page = 18, int page_count = 1);

}  // namespace zodi_test
