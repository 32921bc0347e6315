// The text report's table: its rows kept until the last has come, because its columns are as wide as their widest
// cells.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/report.h"

namespace lobeview {

// The text table's cells of a row, one after the other in one string: the file's name (escaped for the terminal),
// the frequency (empty for a plot file), then the figures.
constexpr std::size_t kTextCells = 11 + 6 + kMostElevationAngles;
struct TextRow {
  std::string cells;
  std::uint8_t count = 0;
  std::array<std::uint32_t, kTextCells + 1> ends{};  // where each cell ends in cells
  std::string_view cell(std::size_t c) const {
    const std::uint32_t begin = c == 0 ? 0 : ends[c - 1];
    return std::string_view(cells).substr(begin, ends[c] - begin);
  }
};

// The text table's rows, kept as compactly as their text: every row waits for the last before one is written.
// Each row lies in a block as its cell count, the cells' lengths and then the cells; each column's widest cell and
// whether any row has a value in it (a cell other than "-") are kept as rows come. A row of a plot file's cut takes
// about 100 bytes. The first few blocks stay in memory; the blocks after them are written to an unlinked temporary
// file (in TMPDIR, else /tmp) as they fill, and read back a block or two at a time as the table is written, so that
// the memory a report takes does not grow with the number of files (100,000 plot files give 18 MB of rows). Where
// no temporary file can be made or written, the blocks stay in memory.
class TextTable {
 public:
  // blockBytes: the size of a block; residentBlocks: how many blocks stay in memory before the file is used.
  explicit TextTable(std::size_t blockBytes = std::size_t(1) << 20, std::size_t residentBlocks = 2);
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;
  ~TextTable();

  void add(const TextRow& row);
  // A row as add keeps it, appended to bytes: a worker encodes its rows, and the table takes them as they are
  // (addEncoded: any number of encoded rows one after the other), so that the thread that keeps the table does
  // little for each.
  static void encode(const TextRow& row, std::string& bytes);
  void addEncoded(std::string_view bytes);
  // Every row of another table after these; false when its temporary file could not be read (errno says why).
  bool addAll(TextTable& other);
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  // Makes the rows first..end-1 readable by cells(), reading their blocks back where they were written out (and
  // letting go of the blocks read back before). False when the temporary file could not be read (errno says why).
  // Not while cells() runs.
  bool bringIn(std::size_t first, std::size_t end);
  // The cells of a row brought in (rows in memory always are); how many it has. The views last until the next
  // bringIn. Safe from several threads at once.
  std::size_t cells(std::size_t row, std::array<std::string_view, kTextCells>& cells) const;
  std::size_t width(std::size_t c) const { return c < widths_.size() ? widths_[c] : 0; }
  bool hasValue(std::size_t c) const { return c < valued_.size() && valued_[c]; }
  // How many blocks went to the temporary file.
  std::size_t blocksWrittenOut() const { return writtenOut_; }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;  // null while the block is only in the file (or brought in)
    std::size_t capacity = 0;       // the bytes it has room for
    std::size_t size = 0;           // the bytes used
    off_t offset = -1;              // where it lies in the file; -1: never written out
    std::size_t firstRow = 0;
  };
  void closeBlock();
  void addCells(const std::string_view* cells, std::size_t count);
  char* roomFor(std::size_t bytes);  // where a row of so many bytes goes (the block's used bytes not yet counted)
  std::size_t blockOf(std::size_t row) const;
  const char* blockBytes(std::size_t block) const;

  std::size_t blockBytes_;
  std::size_t residentBlocks_;
  std::vector<Block> blocks_;
  std::size_t used_ = 0;             // of the last block
  std::vector<std::uint32_t> rows_;  // each row's place in its block
  std::vector<std::size_t> widths_;
  std::vector<bool> valued_;
  int fd_ = -1;           // the temporary file, once it is needed
  bool writable_ = true;  // false once the file could not be made or written
  off_t fileBytes_ = 0;   // written to it so far
  std::size_t writtenOut_ = 0;
  std::unique_ptr<char[]> spare_;  // a written-out block's memory, for the next block
  std::vector<std::pair<std::size_t, std::unique_ptr<char[]>>> broughtIn_;  // blocks read back, by index
};

}  // namespace lobeview
