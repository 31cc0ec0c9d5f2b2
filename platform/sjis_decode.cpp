// Checked Shift-JIS to UTF-8 conversion (see sjis_decode.h).
#include "platform/sjis_decode.h"

#include <iconv.h>

#include <cerrno>

int sjis_decode(const char* bytes, size_t n, std::string* out, size_t* bad_offset) {
  out->clear();
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return SJIS_DECODE_UNAVAILABLE;
  char* in = const_cast<char*>(bytes);
  size_t in_left = n;
  int rc = SJIS_DECODE_OK;
  char buffer[4096];
  while (in_left > 0) {
    char* o = buffer;
    size_t o_left = sizeof buffer;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out->append(buffer, static_cast<size_t>(o - buffer));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // EILSEQ: no character here; EINVAL: a lead byte at the very end.
      *bad_offset = static_cast<size_t>(in - bytes);
      rc = SJIS_DECODE_INVALID;
      break;
    }
  }
  iconv_close(cd);
  return rc;
}
