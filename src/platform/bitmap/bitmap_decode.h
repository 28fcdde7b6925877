#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/base/file_fault.h"

// The platform's one definition of a loadable bitmap. The previews load through it, and anything that must decide
// what is not valid exactly as they do asks it. Given a whole file's bytes, with the faults of file_fault.h:
//
// - An empty file is an empty picture.
// - The header checks of CheckBitmapHeaders come first, with their faults in their order: fewer than 14 bytes or a
//   file that ends before the information header's length is StreamRead; no "BM" or an information header
//   that is not 12 bytes (the old core header: unsigned 16-bit width and height, so rows from the bottom up, and
//   3-byte colour entries) or 40 bytes (4-byte colour entries) is NotValid.
// Every rule below is NotValid when it fails:
// - The information header is complete; planes is 1; the bit count is 1, 4, 8, 16, 24 or 32.
// - Compression is none, run-length for 8 bits (RLE8) or 4 bits (RLE4), or bit fields for 16 and 32 bits (40-byte
//   header only: three 32-bit masks, red, green, blue, follow the header). Each mask is one run of 1 to 8 set bits
//   inside the pixel, and no two masks share a bit. Without bit fields, 16 bits are 5-5-5 and 32 bits ignore their
//   top byte. A channel narrower than 8 bits gives the top bits of its 8-bit value (5-bit 31 is 248).
// - The width is above 0 and the height is not 0. A negative height means rows from the top down, which only
//   uncompressed and bit-field bitmaps may have; otherwise rows run from the bottom up. Width times rows is at most
//   2^28 pixels, so no file can make the decoded picture larger than 1 GiB, and only a file that is itself large can
//   make it larger than 256 MiB.
// - For 1, 4 and 8 bits the colour table follows the headers, with the used-colours field's number of entries (at
//   most 256), or 2^bits when it is 0, and lies wholly within the file. Indices beyond the table show black. For 16,
//   24 and 32 bits any colour table is not used.
// - The pixel offset in the file header points at or beyond the end of the headers, masks and colour table, and not
//   beyond the end of the file.
// - Uncompressed pixel data holds every row in full, each row padded to a multiple of 4 bytes; what follows is not
//   read. A file cut short anywhere in its pixels is not valid.
// - Run-length data ends with its end-of-bitmap code or with the end-of-line code of the top row, before the file
//   ends; no run and no copy goes beyond the end of its row, and no jump beyond the right edge or the top row.
//   Pixels that the data skips are index 0.
namespace hoarvale::platform {

// The fault of bytes that were read completely (FileFault::StreamRead when they end inside the headers, NotValid
// otherwise), or nothing when the headers are acceptable.
std::optional<FileFault> CheckBitmapHeaders(std::span<const std::uint8_t> bytes);

// Bytes that start as zeros and that the system hands out a page at a time as they are written: a run-length bitmap
// that names a large picture but skips most of it costs only the pages its data writes.
class ZeroedBytes {
public:
    ZeroedBytes() = default;
    // Raises std::bad_alloc when the memory cannot be had.
    explicit ZeroedBytes(std::size_t size);

    std::uint8_t *data() { return bytes_.get(); }
    const std::uint8_t *data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t &operator[](std::size_t at) { return bytes_[at]; }
    std::uint8_t operator[](std::size_t at) const { return bytes_[at]; }

private:
    struct Free {
        void operator()(std::uint8_t *bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t[], Free> bytes_;
    std::size_t size_ = 0;
};

// A decoded bitmap, rows from the top down; empty when the width is 0.
struct BitmapPicture {
    int width = 0;
    int height = 0;
    // Bitmaps of 1, 4 and 8 bits: one colour-table index a pixel in rows of IndexStride() bytes (padding 0), and 256
    // colours as 0xFFRRGGBB, black beyond the file's own table. Empty for other bitmaps.
    ZeroedBytes indices;
    std::vector<std::uint32_t> colours;
    // Bitmaps of 16, 24 and 32 bits: one 0xFFRRGGBB a pixel, width of them a row. Empty for other bitmaps.
    std::vector<std::uint32_t> rgb;

    bool Empty() const { return width == 0; }
    bool Indexed() const { return !indices.empty(); }
    // Rows of indices are padded to 4 bytes, as one-byte-a-pixel images are laid out in memory.
    std::size_t IndexStride() const { return (static_cast<std::size_t>(width) + 3) / 4 * 4; }
};

// Whether a whole file's bytes hold a picture, by the same rules as DecodeBitmapPicture and without decoding it: the
// fault it would give, or nothing.
std::optional<FileFault> CheckBitmap(std::span<const std::uint8_t> bytes);

// How far into a file every rule but the run-length data's looks: the file header, the larger information header,
// the bit-field masks and a colour table of 256 four-byte entries.
inline constexpr std::size_t kBitmapHeadBytes = 14 + 40 + 12 + 256 * 4;

// CheckBitmap's verdict on a file of `size` bytes from its first bytes alone, where they settle it.
struct HeadCheck {
    bool settled = false;  // False for run-length data, which must be read to be judged.
    std::optional<FileFault> fault;
};
// The head must hold the first kBitmapHeadBytes bytes of the file, or all of it when it is shorter; with fewer,
// nothing is settled.
HeadCheck CheckBitmapHead(std::span<const std::uint8_t> head, std::uintmax_t size);

// The colour table of an uncompressed bitmap of 1, 4 or 8 bits of `size` bytes from its head (as CheckBitmapHead
// takes it), as DecodeBitmapPicture gives it, and where its pixels begin: so a file that differs from one already
// decoded only before that offset shows the same pixels in these colours. None when the head does not hold a valid
// bitmap of that kind.
struct ColourTable {
    std::vector<std::uint32_t> colours;
    std::size_t pixelsAt = 0;
};
std::optional<ColourTable> DecodeColourTable(std::span<const std::uint8_t> head, std::uintmax_t size);

// Where an uncompressed bitmap of 1, 4 or 8 bits of `size` bytes keeps the rows of its top-left corner of at most
// `width` x `height` pixels, as a control of that size shows it, from its head (as CheckBitmapHead takes it): the
// bytes of its file to read, in file order. None for another kind of bitmap, or a head that does not hold a valid
// one.
struct CornerRows {
    std::size_t at = 0;
    std::size_t bytes = 0;
};
std::optional<CornerRows> LocateCorner(std::span<const std::uint8_t> head, std::uintmax_t size, int width, int height);
// That corner of the picture, from the head and the bytes LocateCorner names: what DecodeBitmapPicture gives of the
// whole file, cut to the corner. None where LocateCorner gives none, or the rows are not the bytes it names.
std::optional<BitmapPicture> DecodeCorner(std::span<const std::uint8_t> head, std::uintmax_t size,
                                          std::span<const std::uint8_t> rows, int width, int height);

// The picture a whole file's bytes hold, or why they do not hold one: FileFault::StreamRead or NotValid.
std::variant<BitmapPicture, FileFault> DecodeBitmapPicture(std::span<const std::uint8_t> bytes);

}  // namespace hoarvale::platform
