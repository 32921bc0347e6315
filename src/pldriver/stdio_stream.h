// Standard output and standard error as std::ostream, written through stdio. <iostream>'s streams would be set up
// (eight streams and the locale) at the start of every run, the viewer's included, for the report's sake alone;
// these are built only by the modes that write through a stream.
#pragma once

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <streambuf>

namespace lobeview {

// Why a write to standard output through a StdioStream first failed (errno); 0 while none has. stdio keeps only
// that one did (ferror), and the errno of the moment is long gone when the run says so at its end.
inline int gStandardOutputError = 0;

// Notes errno as the reason when a write to standard output just failed.
inline void noteStandardOutputFailure() {
  if (gStandardOutputError == 0) gStandardOutputError = errno;
}

// fflush(stdout), noting the reason when it fails.
inline void flushStandardOutput() {
  if (std::fflush(stdout) != 0) noteStandardOutputFailure();
}

class StdioStreamBuffer : public std::streambuf {
 public:
  // file must stay open while the buffer is in use.
  explicit StdioStreamBuffer(std::FILE* file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (std::fputc(traits_type::to_char_type(c), file_) != EOF) return c;
    noteFailure();
    return traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), file_);
    if (written < static_cast<std::size_t>(count)) noteFailure();
    return static_cast<std::streamsize>(written);
  }
  int sync() override {
    if (std::fflush(file_) == 0) return 0;
    noteFailure();
    return -1;
  }

 private:
  void noteFailure() const {
    if (file_ == stdout) noteStandardOutputFailure();
  }

  std::FILE* file_;
};

// An output stream over a stdio file, with its buffer.
class StdioStream : public std::ostream {
 public:
  explicit StdioStream(std::FILE* file) : std::ostream(nullptr), buffer_(file) { rdbuf(&buffer_); }

 private:
  StdioStreamBuffer buffer_;
};

}  // namespace lobeview
