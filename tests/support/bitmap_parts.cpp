#include "support/bitmap_parts.h"

namespace hoarvale::testing {

namespace {

void Put(Bytes &bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Bytes EncodeBitmap(const BitmapParts &parts)
{
    const bool core = parts.infoBytes == 12;
    const std::size_t entryBytes = core ? 3 : 4;
    const std::size_t pixelsAt = 14 + parts.infoBytes + 4 * parts.masks.size() + entryBytes * parts.colours.size();
    Bytes bytes{'B', 'M'};
    Put(bytes, static_cast<std::uint32_t>(pixelsAt + parts.pixels.size()), 4);
    Put(bytes, 0, 4);
    Put(bytes, parts.pixelOffset.value_or(static_cast<std::uint32_t>(pixelsAt)), 4);
    Put(bytes, parts.infoBytes, 4);
    if (core) {
        Put(bytes, static_cast<std::uint32_t>(parts.width), 2);
        Put(bytes, static_cast<std::uint32_t>(parts.height), 2);
        Put(bytes, parts.planes, 2);
        Put(bytes, parts.bits, 2);
    } else {
        Put(bytes, static_cast<std::uint32_t>(parts.width), 4);
        Put(bytes, static_cast<std::uint32_t>(parts.height), 4);
        Put(bytes, parts.planes, 2);
        Put(bytes, parts.bits, 2);
        Put(bytes, parts.compression, 4);
        Put(bytes, static_cast<std::uint32_t>(parts.pixels.size()), 4);
        Put(bytes, 2835, 4);
        Put(bytes, 2835, 4);
        Put(bytes, parts.coloursUsed, 4);
        Put(bytes, 0, 4);
    }
    for (const std::uint32_t mask : parts.masks)
        Put(bytes, mask, 4);
    for (const std::uint32_t colour : parts.colours)
        Put(bytes, colour, static_cast<int>(entryBytes));
    bytes.insert(bytes.end(), parts.pixels.begin(), parts.pixels.end());
    return bytes;
}

Bytes BottomUpRows(const std::vector<Bytes> &rowsFromTheTop)
{
    Bytes bytes;
    for (auto row = rowsFromTheTop.rbegin(); row != rowsFromTheTop.rend(); ++row) {
        bytes.insert(bytes.end(), row->begin(), row->end());
        bytes.resize(bytes.size() + (4 - row->size() % 4) % 4, 0);
    }
    return bytes;
}

}  // namespace hoarvale::testing
