// Standard output and standard error as std::ostream, written through stdio. <iostream>'s streams would be set up
// (eight streams and the locale) at the start of every run, the viewer's included, for the report's sake alone;
// these are built only by the modes that write through a stream.
#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace lobeview {

class StdioStreamBuffer : public std::streambuf {
 public:
  // file must stay open while the buffer is in use.
  explicit StdioStreamBuffer(std::FILE* file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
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
