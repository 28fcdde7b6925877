#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"

// The registry export text ("REGEDIT4") in which the hive files keep keys and values.
namespace hoarvale::platform {

// A hive's lines may come to at most this many times the text's size (a mebibyte for a smaller text) once read,
// each key or value line counted as its names and data and kLineCost bytes besides. What an editor writes comes to
// far less; text made to cost memory (a key with millions of tiny values) is refused rather than held.
inline constexpr std::size_t kMaxHiveMemoryFactor = 5;
inline constexpr std::size_t kLineCost = 96;

struct ParsedHive {
    std::optional<Hive> hive;    // None when some line cannot be read.
    std::size_t failedLine = 0;  // Then the first such line, counted from 1,
    bool tooCostly = false;      // and whether the lines up to it passed the bound on memory.
};

// Reads what registry editors export: "REGEDIT4" text in 8-bit or UTF-8 encoding, and "Windows Registry Editor
// Version 5.00" text in UTF-16LE or UTF-8, whose text values in hexadecimal form are UTF-16LE and are read into
// UTF-8. Deletion lines ("name"=- and [-key]) remove what was listed before them. A key line that could only be
// written back as a deletion ("[\\-key]") cannot be read, nor can a key beyond the registry's limits.
ParsedHive ParseHive(std::string_view text);

// The key at that path and the keys below it, as ParseHive reads them: only the header, the key lines and the lines
// of those keys are read, and only those kept count towards the bound on memory, so a look-up in a large text costs
// little more than finding its key lines.
ParsedHive ParseHiveKey(std::string_view text, const KeyPath &key);

// The text of a hive; ParseHive gives the same hive back.
std::string FormatHive(const Hive &hive);

}  // namespace hoarvale::platform
