#include "platform/bitmap/bitmap_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

#include "bmp/bmp_header.h"

namespace hoarvale::platform {

namespace {

using bmp::kCoreHeaderBytes;
using bmp::kFileHeaderBytes;
using bmp::kInfoHeaderBytes;
using bmp::Little;
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;
constexpr std::size_t kTableColours = 256;
constexpr std::uint32_t kBlack = 0xFF000000;

enum Compression : std::uint32_t { kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// One colour channel of a direct-colour pixel: where its bits are, and the 8-bit value of each of their values.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::array<std::uint8_t, 256> widened{};
};

// A mask of 1 to 8 contiguous bits. Narrower values become the top bits of the 8-bit value, as the toolkit's own
// decoder has always shown them: 5-bit 31 is 248.
std::optional<Channel> MakeChannel(std::uint32_t mask)
{
    if (mask == 0)
        return std::nullopt;
    Channel channel;
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    const std::uint32_t low = mask >> channel.shift;
    const int width = std::countr_one(low);
    if (width > 8 || (low >> width) != 0)
        return std::nullopt;
    for (std::uint32_t value = 0; value < (1u << width); ++value)
        channel.widened[value] = static_cast<std::uint8_t>(value << (8 - width));
    return channel;
}

// Where everything of a bitmap lies in its file, once the headers have been found consistent.
struct Layout {
    int width = 0;
    int rows = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kNone;
    std::size_t tableAt = 0;
    std::size_t tableEntries = 0;
    std::size_t entryBytes = 4;
    std::array<Channel, 3> channels;  // Red, green, blue; direct colour only.
    std::size_t pixelsAt = 0;
};

bool KnownFormat(int bits, std::uint32_t compression)
{
    switch (compression) {
    case kNone:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kRle8:
        return bits == 8;
    case kRle4:
        return bits == 4;
    case kBitFields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// The masks of a direct-colour bitmap: the file's own after the header, or the fixed ones of its bit count.
bool ReadChannels(std::span<const std::uint8_t> bytes, std::size_t size, std::size_t &at, Layout &layout)
{
    std::array<std::uint32_t, 3> masks{0xFF0000, 0x00FF00, 0x0000FF};
    if (layout.compression == kBitFields) {
        if (size - at < 12)
            return false;
        for (std::size_t i = 0; i < 3; ++i)
            masks[i] = Little(bytes, at + 4 * i, 4);
        at += 12;
    } else if (layout.bits == 16) {
        masks = {0x7C00, 0x03E0, 0x001F};
    }
    const std::uint32_t pixelMask = layout.bits == 32 ? 0xFFFFFFFF : (1u << layout.bits) - 1;
    std::uint32_t used = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<Channel> channel = MakeChannel(masks[i]);
        if (!channel || (used & masks[i]) != 0 || (masks[i] & ~pixelMask) != 0)
            return false;
        used |= masks[i];
        layout.channels[i] = *channel;
    }
    return true;
}

// The layout of a file of `size` bytes from its first bytes, which reach at least as far as the headers, the masks
// and the colour table, or to the end of the file.
std::optional<Layout> ReadLayout(std::span<const std::uint8_t> bytes, std::size_t size)
{
    const std::optional<bmp::BmpHeader> header = bmp::ReadBmpHeader(bytes);
    if (!header)
        return std::nullopt;
    std::size_t at = kFileHeaderBytes + header->infoBytes;
    if (size < at)
        return std::nullopt;
    Layout layout;
    layout.width = header->width;
    layout.bits = static_cast<int>(header->bits);
    layout.compression = header->compression;
    // A core header's colour table holds three bytes an entry.
    if (header->infoBytes == kCoreHeaderBytes)
        layout.entryBytes = 3;
    const std::int64_t height = header->height;
    if (header->planes != 1 || !KnownFormat(layout.bits, layout.compression))
        return std::nullopt;
    layout.topDown = height < 0;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    if (layout.width <= 0 || rows == 0 || static_cast<std::uint64_t>(layout.width) * rows > kMaxPixels)
        return std::nullopt;
    layout.rows = static_cast<int>(rows);
    const bool runLength = layout.compression == kRle8 || layout.compression == kRle4;
    if (layout.topDown && runLength)
        return std::nullopt;

    if (layout.bits > 8 && !ReadChannels(bytes, size, at, layout))
        return std::nullopt;
    if (layout.bits <= 8) {
        layout.tableAt = at;
        layout.tableEntries = header->coloursUsed != 0 ? header->coloursUsed : std::size_t{1} << layout.bits;
        if (layout.tableEntries > kTableColours || (size - at) / layout.entryBytes < layout.tableEntries)
            return std::nullopt;
        at += layout.tableEntries * layout.entryBytes;
    }
    layout.pixelsAt = header->pixelsAt;
    if (layout.pixelsAt < at || layout.pixelsAt > size)
        return std::nullopt;
    return layout;
}

// Runs and copies of run-length data in the picture's rows: each step either fits its row or fails the picture.
// Without indices to write into it only checks the data, so that data that fails costs no picture.
class RunLengthReader {
public:
    RunLengthReader(std::span<const std::uint8_t> bytes, const Layout &layout, std::uint8_t *indices,
                    std::size_t stride)
        : bytes_(bytes),
          at_(layout.pixelsAt),
          width_(static_cast<std::size_t>(layout.width)),
          rows_(static_cast<std::size_t>(layout.rows)),
          nibbles_(layout.compression == kRle4),
          indices_(indices),
          stride_(stride)
    {
    }

    bool Read()
    {
        while (Has(2)) {
            const std::uint8_t count = bytes_[at_];
            const std::uint8_t value = bytes_[at_ + 1];
            at_ += 2;
            if (count > 0) {
                if (count > width_ - x_)
                    return false;
                for (std::size_t i = 0; i < count; ++i)
                    Put(i, value);
                x_ += count;
            } else if (value == 0) {  // End of line.
                x_ = 0;
                if (++row_ == rows_)
                    return true;
            } else if (value == 1) {  // End of bitmap.
                return true;
            } else if (value == 2) {  // Jump right and up.
                if (!Has(2))
                    return false;
                x_ += bytes_[at_];
                row_ += bytes_[at_ + 1];
                at_ += 2;
                if (x_ > width_ || row_ >= rows_)
                    return false;
            } else if (!Copy(value)) {
                return false;
            }
        }
        return false;
    }

private:
    // Copies the next `count` pixels as they stand in the data, which is padded to an even number of bytes.
    bool Copy(std::size_t count)
    {
        const std::size_t dataBytes = nibbles_ ? (count + 1) / 2 : count;
        if (count > width_ - x_ || !Has(dataBytes))
            return false;
        for (std::size_t i = 0; i < count; ++i)
            Put(i, bytes_[at_ + (nibbles_ ? i / 2 : i)]);
        x_ += count;
        at_ += dataBytes + dataBytes % 2;
        return true;
    }

    // Puts the i-th pixel from the current position. Of 4-bit data, even pixels take the byte's high nibble and odd
    // ones its low nibble, in runs and copies alike.
    void Put(std::size_t i, std::uint8_t value)
    {
        if (indices_ == nullptr)
            return;
        std::uint8_t *row = indices_ + (rows_ - 1 - row_) * stride_;
        row[x_ + i] = nibbles_ ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value;
    }

    // A copy's padding byte may lie beyond the end of the file, leaving at_ past it.
    bool Has(std::size_t count) const { return at_ <= bytes_.size() && bytes_.size() - at_ >= count; }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
    std::size_t width_;
    std::size_t rows_;
    bool nibbles_;
    std::uint8_t *indices_;
    std::size_t stride_;
    std::size_t x_ = 0;
    std::size_t row_ = 0;  // Counted from the bottom.
};

std::size_t RowBytes(const Layout &layout)
{
    return (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bits) + 31) / 32 * 4;
}

// The file row that holds the picture's row y.
std::size_t FileRow(const Layout &layout, std::size_t y)
{
    return layout.topDown ? y : static_cast<std::size_t>(layout.rows) - 1 - y;
}

// The picture's rows of indices, as wide as the picture, from the file's rows, of which `rows` begins with the file row
// `firstRow`.
void ReadIndexRows(const std::uint8_t *rows, std::size_t firstRow, const Layout &layout, BitmapPicture &picture)
{
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t rowBytes = RowBytes(layout);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
        const std::uint8_t *in = rows + (FileRow(layout, y) - firstRow) * rowBytes;
        std::uint8_t *out = picture.indices.data() + y * picture.IndexStride();
        if (layout.bits == 8) {
            std::memcpy(out, in, width);
        } else if (layout.bits == 4) {
            for (std::size_t x = 0; x < width; ++x)
                out[x] = static_cast<std::uint8_t>(x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F);
        } else {
            for (std::size_t x = 0; x < width; ++x)
                out[x] = static_cast<std::uint8_t>(in[x / 8] >> (7 - x % 8) & 1);
        }
    }
}

void ReadColourRows(std::span<const std::uint8_t> bytes, const Layout &layout, BitmapPicture &picture)
{
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t rowBytes = RowBytes(layout);
    const std::size_t pixelBytes = static_cast<std::size_t>(layout.bits) / 8;
    picture.rgb.resize(width * static_cast<std::size_t>(layout.rows));
    for (std::size_t y = 0; y < static_cast<std::size_t>(layout.rows); ++y) {
        const std::size_t rowAt = layout.pixelsAt + FileRow(layout, y) * rowBytes;
        std::uint32_t *out = picture.rgb.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = Little(bytes, rowAt + x * pixelBytes, pixelBytes);
            std::uint32_t colour = 0xFF;
            for (const Channel &channel : layout.channels)
                colour = colour << 8 | channel.widened[(pixel & channel.mask) >> channel.shift];
            out[x] = colour;
        }
    }
}

}  // namespace

std::optional<FileFault> CheckBitmapHeaders(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    if (bytes.size() < kFileHeaderBytes)
        return FileFault::StreamRead;
    if (bytes[0] != 'B' || bytes[1] != 'M')
        return FileFault::NotValid;
    // The length of the information header tells which of the two known layouts follows.
    if (bytes.size() < kFileHeaderBytes + 4)
        return FileFault::StreamRead;
    const std::uint32_t infoLength = Little(bytes, kFileHeaderBytes, 4);
    if (infoLength != kCoreHeaderBytes && infoLength != kInfoHeaderBytes)
        return FileFault::NotValid;
    return std::nullopt;
}

ZeroedBytes::ZeroedBytes(std::size_t size) : bytes_(static_cast<std::uint8_t *>(std::calloc(size, 1))), size_(size)
{
    if (!bytes_ && size > 0)
        throw std::bad_alloc();
}

namespace {

// The layout of bytes whose whole structure holds (none for an empty file), or why it does not. The pixel data is
// checked before anything is allocated, so that bytes that fail cost no picture.
// Marks a check that the first bytes of a file cannot settle: run-length data must be read to be judged.
struct NeedsWholeFile {};

// The structure of a file of `size` bytes, of which `bytes` are the first (at least kBitmapHeadBytes of them, or
// all): a layout (none for an empty file), a fault, or the need for the rest.
std::variant<std::optional<Layout>, FileFault, NeedsWholeFile> CheckStructure(std::span<const std::uint8_t> bytes,
                                                                              std::size_t size)
{
    if (const std::optional<FileFault> fault = CheckBitmapHeaders(bytes))
        return *fault;
    if (bytes.empty())
        return std::optional<Layout>();
    const std::optional<Layout> layout = ReadLayout(bytes, size);
    if (!layout)
        return FileFault::NotValid;
    const bool runLength = layout->compression == kRle8 || layout->compression == kRle4;
    if (runLength && bytes.size() < size)
        return NeedsWholeFile{};
    if (runLength ? !RunLengthReader(bytes, *layout, nullptr, 0).Read()
                  : (size - layout->pixelsAt) / RowBytes(*layout) < static_cast<std::size_t>(layout->rows))
        return FileFault::NotValid;
    return layout;
}

// The layout's 256 colours, black beyond the file's own table.
std::vector<std::uint32_t> ColoursOf(std::span<const std::uint8_t> bytes, const Layout &layout)
{
    std::vector<std::uint32_t> colours(kTableColours, kBlack);
    for (std::size_t i = 0; i < layout.tableEntries; ++i)
        colours[i] = kBlack | Little(bytes, layout.tableAt + i * layout.entryBytes, 3);
    return colours;
}

}  // namespace

namespace {

// The layout of an uncompressed bitmap of up to 8 bits from its head, and its corner: the pictures rows and columns
// kept, and the first of the file rows that hold them.
struct Corner {
    Layout layout;
    int width = 0;
    int height = 0;
    std::size_t firstRow = 0;
};

std::optional<Corner> CornerOf(std::span<const std::uint8_t> head, std::uintmax_t size, int width, int height)
{
    if (width <= 0 || height <= 0 || size > SIZE_MAX || head.size() > size ||
        head.size() < std::min<std::uintmax_t>(size, kBitmapHeadBytes))
        return std::nullopt;
    const auto checked = CheckStructure(head, static_cast<std::size_t>(size));
    const auto *layout = std::get_if<std::optional<Layout>>(&checked);
    if (layout == nullptr || !*layout || (*layout)->bits > 8 || (*layout)->compression != kNone)
        return std::nullopt;
    Corner corner{**layout, std::min(width, (*layout)->width), std::min(height, (*layout)->rows), 0};
    corner.firstRow =
        std::min(FileRow(corner.layout, 0), FileRow(corner.layout, static_cast<std::size_t>(corner.height) - 1));
    return corner;
}

}  // namespace

std::optional<CornerRows> LocateCorner(std::span<const std::uint8_t> head, std::uintmax_t size, int width, int height)
{
    const std::optional<Corner> corner = CornerOf(head, size, width, height);
    if (!corner)
        return std::nullopt;
    const std::size_t rowBytes = RowBytes(corner->layout);
    return CornerRows{corner->layout.pixelsAt + corner->firstRow * rowBytes,
                      static_cast<std::size_t>(corner->height) * rowBytes};
}

std::optional<BitmapPicture> DecodeCorner(std::span<const std::uint8_t> head, std::uintmax_t size,
                                          std::span<const std::uint8_t> rows, int width, int height)
{
    const std::optional<Corner> corner = CornerOf(head, size, width, height);
    if (!corner || rows.size() != static_cast<std::size_t>(corner->height) * RowBytes(corner->layout))
        return std::nullopt;
    BitmapPicture picture;
    picture.width = corner->width;
    picture.height = corner->height;
    picture.colours = ColoursOf(head, corner->layout);
    picture.indices = ZeroedBytes(picture.IndexStride() * static_cast<std::size_t>(picture.height));
    ReadIndexRows(rows.data(), corner->firstRow, corner->layout, picture);
    return picture;
}

std::optional<ColourTable> DecodeColourTable(std::span<const std::uint8_t> head, std::uintmax_t size)
{
    if (size > SIZE_MAX || head.size() > size || head.size() < std::min<std::uintmax_t>(size, kBitmapHeadBytes))
        return std::nullopt;
    const auto checked = CheckStructure(head, static_cast<std::size_t>(size));
    const auto *layout = std::get_if<std::optional<Layout>>(&checked);
    if (layout == nullptr || !*layout || (*layout)->bits > 8 || (*layout)->compression != kNone)
        return std::nullopt;
    return ColourTable{ColoursOf(head, **layout), (*layout)->pixelsAt};
}

std::optional<FileFault> CheckBitmap(std::span<const std::uint8_t> bytes)
{
    return CheckBitmapHead(bytes, bytes.size()).fault;
}

HeadCheck CheckBitmapHead(std::span<const std::uint8_t> head, std::uintmax_t size)
{
    if (size > SIZE_MAX || head.size() > size || head.size() < std::min<std::uintmax_t>(size, kBitmapHeadBytes))
        return {false, std::nullopt};
    const auto checked = CheckStructure(head, static_cast<std::size_t>(size));
    if (std::holds_alternative<NeedsWholeFile>(checked))
        return {false, std::nullopt};
    if (const FileFault *fault = std::get_if<FileFault>(&checked))
        return {true, *fault};
    return {true, std::nullopt};
}

std::variant<BitmapPicture, FileFault> DecodeBitmapPicture(std::span<const std::uint8_t> bytes)
{
    const auto checked = CheckStructure(bytes, bytes.size());
    if (const FileFault *fault = std::get_if<FileFault>(&checked))
        return *fault;
    BitmapPicture picture;
    const std::optional<Layout> &layout = std::get<std::optional<Layout>>(checked);
    if (!layout)
        return picture;
    const bool runLength = layout->compression == kRle8 || layout->compression == kRle4;
    picture.width = layout->width;
    picture.height = layout->rows;
    if (layout->bits > 8) {
        ReadColourRows(bytes, *layout, picture);
        return picture;
    }
    picture.colours = ColoursOf(bytes, *layout);
    picture.indices = ZeroedBytes(picture.IndexStride() * static_cast<std::size_t>(picture.height));
    if (runLength)
        RunLengthReader(bytes, *layout, picture.indices.data(), picture.IndexStride()).Read();
    else
        ReadIndexRows(bytes.data() + layout->pixelsAt, 0, *layout, picture);
    return picture;
}

}  // namespace hoarvale::platform
