// Runs a program of the kit the way a user runs it from a shell: in a given
// working folder, with arguments and a few environment settings, standard
// output and error captured, and waits for its exit status.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace kit_test {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The environment of a run: this process's, with the given "NAME=value"
// settings in place of any of the same name.
inline std::vector<std::string> environment_with(const std::vector<std::string>& settings) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    std::string name = kv.substr(0, kv.find('=') + 1);  // "NAME=" ("" for an entry without "=")
    bool replaced = false;
    if (name.empty()) name = kv + "=";
    for (const std::string& s : settings) replaced = replaced || s.rfind(name, 0) == 0;
    if (!replaced) out.push_back(kv);
  }
  out.insert(out.end(), settings.begin(), settings.end());
  return out;
}

// file_size_limit > 0 makes every write beyond that many bytes of a file
// fail (as on a full disk), for the programs' write-failure paths.
// Everything the child needs is made before the fork: a test may run
// programs from several threads, and a child of a threaded process may call
// nothing that allocates before it execs.
inline RunResult run_in(const std::string& cwd, const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {"ZODI_CODESET=utf8"}, long file_size_limit = 0) {
  RunResult r;
  std::string out_path = cwd + "/.run_stdout", err_path = cwd + "/.run_stderr";
  std::vector<std::string> env_strings = environment_with(env);
  std::vector<char*> envp;
  for (std::string& kv : env_strings) envp.push_back(kv.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  struct rlimit lim = {static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    if (file_size_limit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int st = 0;
  if (pid > 0 && waitpid(pid, &st, 0) == pid) {
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return r;
}

inline std::string kit_program(const std::string& name) { return std::string(ZODI_KIT_DIR) + "/" + name; }
inline std::string fixture(const std::string& name) { return std::string(ZODI_FIXTURES) + "/kit/" + name; }

}  // namespace kit_test
