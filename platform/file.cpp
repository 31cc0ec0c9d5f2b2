// File layer on stdio and the file seam; see file.h.
#include "platform/file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/file_calls.h"
#include "platform/file_stream.h"

namespace {

// Opens stdio streams with or without DOS text conversion, and cuts, copies, times, measures and
// stamps files. dos_fopen turns the mode into a binary one and either returns the raw stream or
// wraps it in a second stream whose reads, writes, seeks and close run through the text_ functions
// and their shared TextCookie. Functions that take an open FILE* flush it before they use its
// descriptor, because the file_calls table cannot see bytes still held in a stdio buffer. A stream
// without a descriptor is refused, or served by seeking or a buffered copy.
constexpr int DOS_EOF_MARK = 0x1A;
constexpr int MODE_CAP = 8;

// The state behind one DOS text stream: the binary stream underneath, and
// whether the text has ended at a 0x1A.
struct TextCookie {
  FILE* raw;
  // Stays set until a real seek, so reads after the mark keep returning 0.
  bool at_eof_mark;
  bool last_was_write;  // the raw stream needs a seek between write and read
};

// Switching between reading and writing a stdio stream needs a positioning
// call in between.
void switch_direction(TextCookie* c, bool to_write) {
  if (c->last_was_write != to_write) {
    fseek(c->raw, 0, SEEK_CUR);
    c->last_was_write = to_write;
  }
}

// The raw bytes 'A', CR, LF, 'B', 0x1A come out as 'A', LF, 'B', and the next call returns 0.
ssize_t text_read(void* cookie, char* buf, size_t size) {
  TextCookie* c = static_cast<TextCookie*>(cookie);
  switch_direction(c, false);
  size_t n = 0;
  while (n < size && !c->at_eof_mark) {
    int ch = getc(c->raw);
    if (ch == EOF) break;
    if (ch == DOS_EOF_MARK) {
      c->at_eof_mark = true;
      break;
    }
    if (ch == '\r') {
      int next = getc(c->raw);
      if (next == '\n') {
        ch = '\n';
      } else if (next != EOF) {
        // The CR is kept and the byte read ahead goes back, so a 0x1A right after a CR still ends
        // the text.
        ungetc(next, c->raw);
      }
    }
    buf[n++] = static_cast<char>(ch);
  }
  // An error after some bytes does not lose them: they are returned first.
  if (n == 0 && ferror(c->raw)) return -1;
  return static_cast<ssize_t>(n);
}

// A failure is told as the bytes taken before it (stdio takes -1 for a
// huge count).
ssize_t text_write(void* cookie, const char* buf, size_t size) {
  TextCookie* c = static_cast<TextCookie*>(cookie);
  switch_direction(c, true);
  size_t from = 0;
  for (size_t i = 0; i < size; i++) {
    if (buf[i] != '\n') continue;
    if (i > from && fwrite(buf + from, 1, i - from, c->raw) != i - from) return static_cast<ssize_t>(from);
    if (fwrite("\r\n", 1, 2, c->raw) != 2) return static_cast<ssize_t>(from);
    from = i + 1;
  }
  if (size > from && fwrite(buf + from, 1, size - from, c->raw) != size - from) return static_cast<ssize_t>(from);
  // Counts the caller's bytes, not the raw ones: "a\nb" returns 3 although 4 bytes were written.
  return static_cast<ssize_t>(size);
}

int text_seek(void* cookie, off64_t* pos, int whence) {
  TextCookie* c = static_cast<TextCookie*>(cookie);
  // A move by 0 only asks for the position, so the mark and the direction must survive it.
  if (*pos == 0 && whence == SEEK_CUR) {
    long now = ftell(c->raw);
    if (now < 0) return -1;
    *pos = now;
    return 0;
  }
  if (fseek(c->raw, static_cast<long>(*pos), whence) != 0) return -1;
  c->at_eof_mark = false;
  // The fseek above already serves as the positioning call between a write and a read.
  c->last_was_write = false;
  long now = ftell(c->raw);
  if (now < 0) return -1;
  *pos = now;
  return 0;
}

int text_close(void* cookie) {
  TextCookie* c = static_cast<TextCookie*>(cookie);
  int rc = fclose(c->raw);
  // fclose ends the raw stream even when it reports an error, so the cookie is freed either way.
  free(c);
  return rc == 0 ? 0 : -1;
}

// Copies mode without its "t" and "b" letters into out, adding "b".
bool binary_mode_of(const char* mode, char* out) {
  int n = 0;
  for (const char* m = mode; *m; m++) {
    if (*m == 't' || *m == 'b') continue;
    // Keeps room for the 'b' and the NUL: at most 6 letters fit in the 8 bytes.
    if (n >= MODE_CAP - 2) return false;
    out[n++] = *m;
  }
  out[n++] = 'b';
  out[n] = '\0';
  // False when mode held nothing but "t" and "b" letters; "r+t" gives "r+b".
  return n > 1;
}

// A new file gets every permission the umask leaves, as fopen gives it.
constexpr mode_t NEW_FILE_MODE = 0666;

FILE* open_raw(const char* path, const char* raw_mode) {
  int flags = stream_open_flags(raw_mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  return stream_open(path, flags, NEW_FILE_MODE, raw_mode);
}

FILE* open_text_stream(const char* path, const char* raw_mode, const char* mode) {
  FILE* raw = open_raw(path, raw_mode);
  if (!raw) return nullptr;
  // Zeroed fields mean no mark seen and no write yet.
  TextCookie* c = static_cast<TextCookie*>(calloc(1, sizeof(TextCookie)));
  if (!c) {
    fclose(raw);
    errno = ENOMEM;
    return nullptr;
  }
  c->raw = raw;
  cookie_io_functions_t io = {text_read, text_write, text_seek, text_close};
  char cookie_mode[MODE_CAP];
  // Cannot fail here: dos_fopen has passed the same mode through the same check.
  binary_mode_of(mode, cookie_mode);
  FILE* f = fopencookie(c, cookie_mode, io);
  // Only a finished stream owns raw and c, through text_close; until then each failure releases
  // them by hand.
  if (!f) {
    fclose(raw);
    free(c);
    return nullptr;
  }
  // Unbuffered on our side: ftell then reports the raw offset exactly, and
  // the raw stream underneath does the buffering.
  setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

}  // namespace

FILE* dos_fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  char raw_mode[MODE_CAP];
  if (!binary_mode_of(mode, raw_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  if (strchr(mode, 't')) return open_text_stream(path, raw_mode, mode);
  return open_raw(path, raw_mode);
}

int file_truncate(FILE* f, long length) {
  if (!f || length < 0) return FILE_FAILED;
  // Bytes flushed after the cut could make the file longer again.
  if (fflush(f) != 0) return FILE_FAILED;
  int fd = stream_fd(f);
  if (fd < 0) return FILE_FAILED;
  if (file_calls.truncate(fd, length) != 0) return FILE_FAILED;
  // A position left beyond the new end would make the next write leave a gap of zeros.
  if (fseek(f, length, SEEK_SET) != 0) return FILE_FAILED;
  return FILE_OK;
}

namespace {

constexpr size_t COPY_CHUNK = 256 * 1024;

// The buffered copy, for streams without a descriptor (text streams) or
// file systems the kernel copy does not serve. 0 ok, -1 failed.
int copy_through_buffer(FILE* src, FILE* dst, long* copied) {
  // Static to keep 256 KiB off the stack; all calls share it, so two copies must not run at once.
  static char chunk[COPY_CHUNK];
  for (;;) {
    size_t n = fread(chunk, 1, sizeof chunk, src);
    if (n > 0) {
      size_t put = fwrite(chunk, 1, n, dst);
      *copied += static_cast<long>(put);
      if (put != n) return FILE_FAILED;
    }
    // A short read is either the end or an error, and only ferror tells which.
    if (n < sizeof chunk) return ferror(src) ? FILE_FAILED : FILE_OK;
  }
}

}  // namespace

int file_copy_tail(FILE* src, long src_offset, FILE* dst, long dst_offset, long* copied) {
  long done = 0;
  if (copied) *copied = 0;
  if (!src || !dst || src_offset < 0 || dst_offset < 0) return FILE_FAILED;
  if (fflush(src) != 0 || fflush(dst) != 0) return FILE_FAILED;
  int in = stream_fd(src), out = stream_fd(dst);
  int rc = FILE_OK;
  bool buffered = in < 0 || out < 0;
  if (!buffered) {
    // The kernel copy advances these two offsets and leaves the descriptors' own positions alone,
    // hence the seeks at the end.
    off_t from = src_offset, to = dst_offset;
    for (;;) {
      // Asks for up to 16 MiB a call (64 chunks of 256 KiB); a shorter result just goes round
      // again.
      ssize_t n = file_calls.copy_range(in, &from, out, &to, COPY_CHUNK * 64);
      if (n > 0) {
        done += n;
        continue;
      }
      if (n == 0) break;
      // Nothing copied yet and the kernel cannot copy between these files:
      // the buffered copy does it.
      if (done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
        buffered = true;
      } else if (errno != EINTR) {
        rc = FILE_FAILED;
      } else {
        // An interrupted call is repeated from the offsets reached so far.
        continue;
      }
      break;
    }
    if (!buffered) {
      if (copied) *copied = done;
      // Done after a failed copy too: with dst_offset 100 and 50 bytes copied, dst stands at 150.
      if (fseek(src, 0, SEEK_END) != 0 || fseek(dst, dst_offset + done, SEEK_SET) != 0) return FILE_FAILED;
      return rc;
    }
  }
  if (fseek(src, src_offset, SEEK_SET) != 0 || fseek(dst, dst_offset, SEEK_SET) != 0) return FILE_FAILED;
  rc = copy_through_buffer(src, dst, &done);
  // The last bytes may still be in the buffer, so a full disk can show only here.
  if (fflush(dst) != 0) rc = FILE_FAILED;
  if (copied) *copied = done;
  return rc;
}

int file_delete(const char* path) {
  return file_calls.unlink(path) == 0 ? FILE_OK : FILE_FAILED;
}

int file_get_time(const char* path, FileTime* out) {
  struct stat st;
  if (file_calls.stat(path, &st) != 0) return FILE_FAILED;
  struct tm t;
  if (!localtime_r(&st.st_mtime, &t)) return FILE_FAILED;
  // struct tm counts years from 1900 and months from 0: 126 and 0 mean January 2026.
  out->year = t.tm_year + 1900;
  out->month = t.tm_mon + 1;
  out->day = t.tm_mday;
  out->hour = t.tm_hour;
  out->minute = t.tm_min;
  out->second = t.tm_sec;
  return FILE_OK;
}

int file_set_time(const char* path, const FileTime* when) {
  struct tm t;
  memset(&t, 0, sizeof t);
  t.tm_year = when->year - 1900;
  t.tm_mon = when->month - 1;
  t.tm_mday = when->day;
  t.tm_hour = when->hour;
  t.tm_min = when->minute;
  t.tm_sec = when->second;
  // Lets mktime decide whether summer time applied on that date; a fixed 0 would put summer times
  // an hour off.
  t.tm_isdst = -1;
  // mktime carries fields out of range over: 31 April becomes 1 May.
  time_t secs = mktime(&t);
  if (secs == static_cast<time_t>(-1)) return FILE_FAILED;
  struct timespec times[2];
  times[0].tv_sec = secs;
  times[0].tv_nsec = 0;
  // Access time and modification time are both set to the same second.
  times[1] = times[0];
  return file_calls.set_times(path, times) == 0 ? FILE_OK : FILE_FAILED;
}

long file_length(FILE* f) {
  if (!f || fflush(f) != 0) return -1;
  int fd = stream_fd(f);
  if (fd >= 0) {
    struct stat st;
    if (file_calls.fstat(fd, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
  }
  // A text stream: ask the raw stream underneath through seeking.
  long here = ftell(f);
  if (here < 0 || fseek(f, 0, SEEK_END) != 0) return -1;
  // Raw bytes, so each CR counts. Should ftell fail, end is -1 and is returned as the error once
  // the position is restored.
  long end = ftell(f);
  if (fseek(f, here, SEEK_SET) != 0) return -1;
  return end;
}

namespace {

void stamp_from(const struct stat& st, FileStamp* out) {
  out->device = static_cast<unsigned long long>(st.st_dev);
  out->inode = static_cast<unsigned long long>(st.st_ino);
  out->size = static_cast<long long>(st.st_size);
  // Widened before multiplying; 1.5 seconds after the epoch gives 1500000000.
  out->modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  // Drops the file type but keeps the set-id and sticky bits: 0100644 becomes 0644.
  out->mode = static_cast<int>(st.st_mode & 07777);
}

}  // namespace

int file_stamp(const char* path, FileStamp* out) {
  struct stat st;
  if (!path || file_calls.stat(path, &st) != 0) return FILE_FAILED;
  stamp_from(st, out);
  return FILE_OK;
}

int file_stamp_of(FILE* f, FileStamp* out) {
  if (!f || fflush(f) != 0) return FILE_FAILED;
  // Asks the descriptor, so the stamp is of the open file even if its path now names another.
  int fd = stream_fd(f);
  struct stat st;
  if (fd < 0 || file_calls.fstat(fd, &st) != 0) return FILE_FAILED;
  stamp_from(st, out);
  return FILE_OK;
}

int file_exists(const char* path) {
  struct stat st;
  // stat follows links, so a link whose target is gone counts as missing.
  return path && file_calls.stat(path, &st) == 0 ? 1 : 0;
}

int file_is_regular(const char* path) {
  struct stat st;
  return path && file_calls.stat(path, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}
