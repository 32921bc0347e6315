/*
 * Packs table rows into memory blocks, moves full blocks out to a temporary file and hands rows
 * back as views of their cells. Rows come in through add, addAll or addEncoded, which ask roomFor
 * for space and then record the row's offset, the column widths and the used bytes. When a row
 * does not fit, roomFor has closeBlock deal with the full block and starts another. To read,
 * bringIn must first cover the rows wanted; cells then finds the block by binary search and
 * decodes the row in place. Both ways in must keep to one byte layout, because cells decodes them
 * alike.
 */
#include "report/text_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lobeview {

namespace {

// Memory for a block, not cleared: every byte used is written before it is read.
std::unique_ptr<char[]> blockMemory(std::size_t bytes) { return std::unique_ptr<char[]>(new char[bytes]); }

// An unlinked temporary file in TMPDIR (else /tmp); -1 when none can be made. O_TMPFILE leaves no name behind at
// any moment; a file system without it gets a named file that is unlinked at once.
int openRowsFile() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string directory = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = directory + "/lobeview-rows-XXXXXX";
  // mkostemp replaces the X's inside name itself, so the unlink below gets the name really made.
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

// pwrite may take only part of the bytes, so the loop goes on from where it stopped; an
// interrupted call is tried again, and a write of nothing counts as failure.
bool writeWhole(int fd, const char* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, bytes, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= std::size_t(written);
    offset += written;
  }
  return true;
}

bool readWhole(int fd, char* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) errno = EIO;  // the file is shorter than what was written to it
    if (got <= 0) return false;
    bytes += got;
    size -= std::size_t(got);
    offset += got;
  }
  return true;
}

}  // namespace

TextTable::TextTable(std::size_t blockBytes, std::size_t residentBlocks)
    : blockBytes_(std::max<std::size_t>(blockBytes, 64)), residentBlocks_(std::max<std::size_t>(residentBlocks, 1)) {}

TextTable::~TextTable() {
  if (fd_ >= 0) ::close(fd_);
}

// The last block is full: beyond the ones that stay in memory it goes to the file, and its memory to the next.
void TextTable::closeBlock() {
  Block& block = blocks_.back();
  // With two resident blocks, closing the first and second returns here and the third is the first
  // to be written. The block being filled is always in memory, as it is closed only when the next
  // one is needed.
  if (blocks_.size() <= residentBlocks_ || !writable_) return;
  if (fd_ < 0) fd_ = openRowsFile();
  // The blocks already written out stay readable; where the file cannot be made or written, this block and the
  // ones after it stay in memory.
  if (fd_ < 0 || !writeWhole(fd_, block.bytes.get(), block.size, fileBytes_)) {
    writable_ = false;
    return;
  }
  block.offset = fileBytes_;
  fileBytes_ += off_t(block.size);
  // Only memory of the standard size fits a later block; that of an oversized row's block is freed
  // by the reset below.
  if (block.capacity == blockBytes_) spare_ = std::move(block.bytes);
  block.bytes.reset();
  ++writtenOut_;
}

void TextTable::add(const TextRow& row) {
  std::array<std::string_view, kTextCells> cells{};
  for (std::size_t c = 0; c < row.count; ++c) cells[c] = row.cell(c);
  addCells(cells.data(), row.count);
}

// Goes slice by slice so that only the blocks of some 2048 rows are read back at a time. The views
// are copied by addCells before the next bringIn ends them. On failure the rows of earlier slices
// have already been added.
bool TextTable::addAll(TextTable& other) {
  constexpr std::size_t kSlice = 2048;
  std::array<std::string_view, kTextCells> cells{};
  for (std::size_t first = 0; first < other.size(); first += kSlice) {
    const std::size_t end = std::min(other.size(), first + kSlice);
    if (!other.bringIn(first, end)) return false;
    for (std::size_t r = first; r < end; ++r) addCells(cells.data(), other.cells(r, cells));
  }
  return true;
}

char* TextTable::roomFor(std::size_t bytes) {
  // A row never spans two blocks. One larger than blockBytes_ gets a block of exactly its own
  // size, which the next row then finds full.
  if (blocks_.empty() || used_ + bytes > blocks_.back().capacity) {
    if (!blocks_.empty()) closeBlock();
    Block block;
    block.capacity = std::max(blockBytes_, bytes);
    block.bytes = spare_ && block.capacity == blockBytes_ ? std::move(spare_) : blockMemory(block.capacity);
    // The row about to be added is not in rows_ yet, so the present count is its index; callers
    // must append to rows_ only after this call.
    block.firstRow = rows_.size();
    blocks_.push_back(std::move(block));
    used_ = 0;
  }
  return blocks_.back().bytes.get() + used_;
}

void TextTable::encode(const TextRow& row, std::string& bytes) {
  bytes += static_cast<char>(row.count);
  for (std::size_t c = 0; c < row.count; ++c) {
    const std::uint32_t length = std::uint32_t(row.cell(c).size());
    if (length < 255) {
      bytes += static_cast<char>(length);
    } else {
      bytes += static_cast<char>(255);
      bytes.append(reinterpret_cast<const char*>(&length), 4);
    }
  }
  // The last end is the length of all cells together, so the texts go over in one piece.
  bytes.append(row.cells, 0, row.count == 0 ? 0 : row.ends[row.count - 1]);
}

// Takes whole rows from encode only: the lengths are believed as they stand. They are read just to
// find the row's end and to update the columns; the row itself is copied unchanged.
void TextTable::addEncoded(std::string_view bytes) {
  std::array<std::uint32_t, kTextCells> lengths{};
  while (!bytes.empty()) {
    const char* p = bytes.data();
    const std::size_t count = static_cast<unsigned char>(*p++);
    std::size_t cellBytes = 0;
    for (std::size_t c = 0; c < count; ++c) {
      lengths[c] = static_cast<unsigned char>(*p++);
      if (lengths[c] == 255) {
        // The four bytes may lie at any address, so they are copied out rather than read through a
        // cast pointer.
        std::memcpy(&lengths[c], p, 4);
        p += 4;
      }
      cellBytes += lengths[c];
    }
    const std::size_t rowBytes = std::size_t(p - bytes.data()) + cellBytes;
    std::memcpy(roomFor(rowBytes), bytes.data(), rowBytes);
    if (widths_.size() < count) {
      widths_.resize(count, 0);
      valued_.resize(count, false);
    }
    for (std::size_t c = 0; c < count; ++c) {
      widths_[c] = std::max<std::size_t>(widths_[c], lengths[c]);
      // Only a lone "-" means no value; an empty cell counts as one, as in addCells.
      if (lengths[c] != 1 || *p != '-') valued_[c] = true;
      p += lengths[c];
    }
    rows_.push_back(std::uint32_t(used_));
    used_ += rowBytes;
    blocks_.back().size = used_;
    bytes.remove_prefix(rowBytes);
  }
}

void TextTable::addCells(const std::string_view* cells, std::size_t count) {
  // A cell of a row is far shorter than 255 bytes, but a title or a name may be long: such a row keeps a length of
  // 255 followed by the length in four bytes.
  std::size_t bytes = 1;
  // Cells of 2 and 300 bytes take 1 + (1 + 2) + (5 + 300) = 309 bytes.
  for (std::size_t c = 0; c < count; ++c) bytes += (cells[c].size() < 255 ? 1 : 5) + cells[c].size();
  char* const start = roomFor(bytes);
  char* p = start;
  *p++ = static_cast<char>(count);
  for (std::size_t c = 0; c < count; ++c) {
    const std::uint32_t length = std::uint32_t(cells[c].size());
    if (length < 255) {
      *p++ = static_cast<char>(length);
    } else {
      *p++ = static_cast<char>(255);
      std::memcpy(p, &length, 4);
      p += 4;
    }
  }
  for (std::size_t c = 0; c < count; ++c) {
    const std::string_view text = cells[c];
    p = std::copy(text.begin(), text.end(), p);
    if (widths_.size() <= c) {
      widths_.resize(c + 1, 0);
      valued_.resize(c + 1, false);
    }
    widths_[c] = std::max(widths_[c], text.size());
    if (text != "-") valued_[c] = true;
  }
  // used_ is still the row's start here, and roomFor may have set it to 0, so it is read after
  // that call and before the row's bytes are added.
  rows_.push_back(std::uint32_t(used_));
  used_ += bytes;
  blocks_.back().size = used_;
}

std::size_t TextTable::blockOf(std::size_t row) const {
  // Finds the first block that starts after the row and steps back one: with first rows 0, 700 and
  // 1400, row 700 gives block 1. The first block starts at row 0, so a row of the table always has
  // one before that point.
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), row,
                                      [](std::size_t r, const Block& block) { return r < block.firstRow; });
  return std::size_t(after - blocks_.begin()) - 1;
}

bool TextTable::bringIn(std::size_t first, std::size_t end) {
  if (first >= end || end > rows_.size()) return true;
  const std::size_t low = blockOf(first);
  const std::size_t high = blockOf(end - 1);
  // Blocks outside the range go before any are read, which bounds the memory; one shared with the
  // previous range stays and is not read again.
  std::erase_if(broughtIn_, [&](const auto& b) { return b.first < low || b.first > high; });
  for (std::size_t b = low; b <= high; ++b) {
    const Block& block = blocks_[b];
    if (block.bytes || std::any_of(broughtIn_.begin(), broughtIn_.end(), [&](const auto& in) { return in.first == b; }))
      continue;
    std::unique_ptr<char[]> bytes = blockMemory(block.size);
    if (!readWhole(fd_, bytes.get(), block.size, block.offset)) return false;
    broughtIn_.emplace_back(b, std::move(bytes));
  }
  return true;
}

const char* TextTable::blockBytes(std::size_t block) const {
  if (blocks_[block].bytes) return blocks_[block].bytes.get();
  for (const auto& in : broughtIn_)
    if (in.first == block) return in.second.get();
  return nullptr;  // not brought in: a caller's fault
}

std::size_t TextTable::cells(std::size_t row, std::array<std::string_view, kTextCells>& cells) const {
  const char* p = blockBytes(blockOf(row)) + rows_[row];
  const std::size_t count = static_cast<unsigned char>(*p++);
  std::array<std::uint32_t, kTextCells> lengths{};
  for (std::size_t c = 0; c < count; ++c) {
    lengths[c] = static_cast<unsigned char>(*p++);
    if (lengths[c] == 255) {
      std::memcpy(&lengths[c], p, 4);
      p += 4;
    }
  }
  for (std::size_t c = 0; c < count; ++c) {
    cells[c] = std::string_view(p, lengths[c]);
    p += lengths[c];
  }
  // Clears what an earlier, longer row left in the caller's array.
  std::fill(cells.begin() + std::ptrdiff_t(count), cells.end(), std::string_view());
  return count;
}

}  // namespace lobeview
