// The command interpreter and its COPY and DIR built-ins (see command.h).
#include "platform/command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

#include "platform/console_in.h"
#include "platform/console_out.h"
#include "platform/file.h"
#include "platform/file_calls.h"
#include "platform/file_replace.h"

namespace {

// Hands the terminal to another program and takes it back.
struct TerminalLoan {
  TerminalLoan() {
    console_flush();
    console_in_suspend();
  }
  ~TerminalLoan() { console_in_resume(); }
};

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_directory(const char* path) {
  struct stat st;
  return file_calls.stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies the bytes of one file to another, with the source's permissions;
// the destination is replaced only by a whole copy.
int copy_bytes(const char* from, const std::string& to) {
  if (!file_is_regular(from)) {
    if (errno == 0) errno = EINVAL;  // a folder or a device: no file to copy
    return COMMAND_FAILED;
  }
  FILE* in = dos_fopen(from, "rb");
  if (!in) return COMMAND_FAILED;
  FileReplacement r;
  if (replace_begin(to.c_str(), 0, from, &r) != REPLACE_OK) {
    std::fclose(in);
    return COMMAND_FAILED;
  }
  long copied = 0;
  int rc = file_copy_tail(in, 0, r.out, 0, &copied) == FILE_OK ? COMMAND_OK : COMMAND_FAILED;
  std::fclose(in);
  if (rc != COMMAND_OK) {
    replace_abandon(&r);
    return rc;
  }
  return replace_commit(&r) == REPLACE_OK ? COMMAND_OK : COMMAND_FAILED;
}

// The entry DIR gives for a name.
DirEntry entry_of(const char* name, const struct stat& st) {
  DirEntry e{};
  e.name = name;
  e.is_folder = S_ISDIR(st.st_mode) ? 1 : 0;
  e.size = e.is_folder ? 0 : static_cast<long long>(st.st_size);
  struct tm t;
  if (localtime_r(&st.st_mtime, &t) == nullptr || std::strftime(e.when, sizeof e.when, "%Y-%m-%d %H:%M", &t) == 0) {
    e.when[0] = '\0';
  }
  return e;
}

// Copies text into a path field, cut to fit.
void set_field(char* field, const std::string& text) {
  std::snprintf(field, PLATFORM_PATH_CAP, "%s", text.c_str());
}

}  // namespace

int command_run(const char* line) {
  const char* comspec = std::getenv("COMSPEC");
  const char* shell = comspec && *comspec ? comspec : "/bin/sh";
  TerminalLoan loan;
  pid_t pid = fork();
  if (pid < 0) return COMMAND_NOT_RUN;
  if (pid == 0) {
    execl(shell, shell, "-c", line, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return COMMAND_NOT_RUN;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return COMMAND_NOT_RUN;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? COMMAND_OK : COMMAND_FAILED;
}

int command_copy(const char* source, const char* destination, CopyOutcome* outcome) {
  std::string to = destination;
  while (!to.empty() && to.back() == ' ') to.pop_back();
  size_t start = to.find_first_not_of(' ');
  to = start == std::string::npos ? "" : to.substr(start);
  if (to.empty()) to = ".";
  if (is_directory(to.c_str())) to += "/" + base_name(source);
  set_field(outcome->destination, to);
  outcome->error = 0;
  struct stat a, b;
  if (file_calls.stat(source, &a) == 0 && file_calls.stat(to.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino) {
    return COMMAND_SAME_FILE;
  }
  errno = 0;
  if (copy_bytes(source, to) != COMMAND_OK) {
    outcome->error = errno != 0 ? errno : EIO;
    return COMMAND_FAILED;
  }
  return COMMAND_OK;
}

int command_dir(const char* name, void (*each)(const DirEntry* entry, void* context), void* context,
                DirSummary* summary) {
  std::string path = name;
  std::string folder = ".", pattern = path;
  if (is_directory(path.c_str())) {
    folder = path;
    pattern = "*";
  } else {
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) {
      folder = slash == 0 ? "/" : path.substr(0, slash);
      pattern = path.substr(slash + 1);
    }
  }
  // The folder by its whole name, as DOS named it above a listing.
  char* whole = realpath(folder.c_str(), nullptr);
  set_field(summary->folder, whole != nullptr ? std::string(whole) : folder);
  std::free(whole);
  summary->files = 0;
  summary->bytes = 0;
  struct stat exact;
  // A name that exists is that file, even when it holds * ? or [.
  if (pattern != "*" && file_calls.stat(path.c_str(), &exact) == 0) {
    DirEntry e = entry_of(pattern.c_str(), exact);
    each(&e, context);
    if (!e.is_folder) {
      summary->files = 1;
      summary->bytes = e.size;
    }
    return COMMAND_OK;
  }
  DIR* d = opendir(folder.c_str());
  if (d) {
    while (struct dirent* found = readdir(d)) {
      if (fnmatch(pattern.c_str(), found->d_name, FNM_PERIOD) != 0) continue;
      std::string full = folder + "/" + found->d_name;
      struct stat st;
      if (file_calls.stat(full.c_str(), &st) != 0) continue;
      DirEntry e = entry_of(found->d_name, st);
      each(&e, context);
      if (!e.is_folder) {
        summary->files += 1;
        summary->bytes += e.size;
      }
    }
    closedir(d);
  }
  return summary->files == 0 ? COMMAND_FAILED : COMMAND_OK;
}

namespace {

// The path of batch file name: "./name" in the current directory, else the
// first directory of PATH that holds it. false when there is none (or no
// path fits a path field).
bool find_script(const char* name, std::string* path) {
  if (file_exists(name)) {
    *path = std::string("./") + name;
    return true;
  }
  const char* dirs = std::getenv("PATH");
  while (dirs != nullptr && *dirs != '\0') {
    const char* end = std::strchr(dirs, ':');
    size_t length = end != nullptr ? static_cast<size_t>(end - dirs) : std::strlen(dirs);
    if (length > 0) {
      std::string candidate = std::string(dirs, length) + "/" + name;
      if (candidate.size() < static_cast<size_t>(PLATFORM_PATH_CAP) && file_exists(candidate.c_str())) {
        *path = candidate;
        return true;
      }
    }
    dirs = end != nullptr ? end + 1 : nullptr;
  }
  return false;
}

}  // namespace

int command_quote(char* out, int cap, const char* text) {
  int n = 0;
  auto put = [&](char c) {
    if (n + 1 >= cap) return false;
    out[n++] = c;
    return true;
  };
  if (!put('\'')) return -1;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\'') {
      if (!put('\'') || !put('\\') || !put('\'') || !put('\'')) return -1;
    } else if (!put(*p)) {
      return -1;
    }
  }
  if (!put('\'')) return -1;
  out[n] = '\0';
  return 0;
}

int command_run_script(const char* name) {
  std::string path;
  char quoted[4 * PLATFORM_PATH_CAP + 8];
  if (find_script(name, &path) && command_quote(quoted, sizeof quoted, path.c_str()) == 0) {
    return command_run((std::string(". ") + quoted).c_str());
  }
  return command_run(name);
}
