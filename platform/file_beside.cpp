// New files beside another under an unpredictable name (see file_beside.h).
#include "platform/file_beside.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

#include "platform/file_calls.h"

namespace {

// Makes a new file in the folder of a given path, named after it with a tag and random letters.
// beside_create works out how much of the old name fits, then draws letters and tries an exclusive
// open until a name is free. On success the caller owns the descriptor and the name.
constexpr int RANDOM_LETTERS = 6;
constexpr int ATTEMPTS = 100;
constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Random letters from the kernel; should it have none to give, from the
// clock and the process, which a name taken in between still cannot harm
// (the creation is exclusive).
void random_letters(char* out, int n) {
  unsigned char bytes[RANDOM_LETTERS];
  // GRND_NONBLOCK makes this fail rather than wait while the kernel's pool is not ready.
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    unsigned long mix = static_cast<unsigned long>(t.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 16) ^
                        static_cast<unsigned long>(t.tv_sec);
    for (unsigned char& b : bytes) {
      mix = mix * 6364136223846793005UL + 1442695040888963407UL;
      b = static_cast<unsigned char>(mix >> 56);
    }
  }
  // The modulus leaves out the NUL: 200 % 36 = 20 gives 'u'. n may be at most RANDOM_LETTERS, the
  // size of bytes.
  for (int i = 0; i < n; ++i) out[i] = LETTERS[bytes[i] % (sizeof LETTERS - 1)];
  out[n] = '\0';
}

}  // namespace

int beside_create(const char* path, const char* tag, mode_t mode, char* name, int cap) {
  const char* slash = std::strrchr(path, '/');
  int dir_length = slash ? static_cast<int>(slash - path) + 1 : 0;
  int base_length = static_cast<int>(std::strlen(path)) - dir_length;
  int suffix_length = 1 + static_cast<int>(std::strlen(tag)) + 1 + RANDOM_LETTERS;
  // With a limit of 255, a 250-byte name and a 16-byte suffix leave 239 bytes of the name.
  if (base_length + suffix_length > NAME_MAX) base_length = NAME_MAX - suffix_length;
  if (base_length < 0 || dir_length + base_length + suffix_length >= cap) {
    errno = ENAMETOOLONG;
    return -1;
  }
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    char letters[RANDOM_LETTERS + 1];
    random_letters(letters, RANDOM_LETTERS);
    std::snprintf(name, static_cast<size_t>(cap), "%.*s%.*s.%s-%s", dir_length, path, base_length,
                  path + dir_length, tag, letters);
    int fd = file_calls.open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    // Only a taken name is worth another draw.
    if (errno != EEXIST) break;
  }
  name[0] = '\0';
  return -1;
}
