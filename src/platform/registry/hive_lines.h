#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry_types.h"

// The lines of a hive's text and what each says; the hive reader's own.
namespace hoarvale::platform {

// The text the lines are read from: UTF-16LE decoded, a byte-order mark and what tools leave at the end dropped.
class HiveText {
public:
    explicit HiveText(std::string_view file);
    std::string_view Text() const { return text_; }
    // The line, counted from 1, of a place in the text.
    std::size_t LineAt(std::size_t place) const;

private:
    std::string decoded_;
    std::string_view text_;
};

struct Line {
    std::size_t start = 0;  // Where it starts in the text.
    std::string_view text;  // Without its line end, blanks at both ends, and a continued line joined to it.
};

// The text's lines one at a time, without their line ends (a stray carriage return doubled before the line feed
// included); a line that ends in a backslash goes on in the next one. Only a line that goes on is copied, so reading
// costs no more memory than the longest line.
class LogicalLines {
public:
    LogicalLines(std::string_view text, std::size_t from) : text_(text), rest_(text.substr(from)) {}
    // The next line, valid until the next call; false after the last.
    bool Next(Line &line);
    // Where the next line starts.
    std::size_t Position() const { return text_.size() - rest_.size(); }

private:
    std::string_view Physical();

    std::string_view text_;
    std::string_view rest_;
    std::string joined_;
};

// The lines that LogicalLines gives from a place on that start with a bracket, found without reading the lines
// between: only a line after one ending in a backslash, which may go on in it, is told by walking the lines.
class KeyLines {
public:
    // From a place where a line starts.
    KeyLines(std::string_view text, std::size_t from) : text_(text), next_(from), known_(from), exact_(text, from) {}
    bool Next(Line &line);

private:
    std::string_view text_;
    std::size_t next_;   // Where the search goes on.
    std::size_t known_;  // Where a line that LogicalLines gives is known to start.
    LogicalLines exact_;
    Line exactLine_{SIZE_MAX, {}};
};

struct KeyLineText {
    bool deletion = false;
    std::string path;  // The names joined by single backslashes.
};

// "[path]" or "[-path]"; none when the line is neither, or its path lies beyond the registry's limits, or, for a
// key that is listed, its first name starts with a dash.
std::optional<KeyLineText> ReadKeyLine(std::string_view line);

// Whether ReadKeyLine reads the line, told without holding its path.
bool KeyLineReads(std::string_view line);

// Where the key of a line that ReadKeyLine reads lies from the key of that path (names joined by single backslashes),
// told without reading the line further.
enum class KeyRelation { AtOrBelow, Above, Apart };
KeyRelation RelationOf(std::string_view line, std::string_view key);

struct ValueLineText {
    std::string name;
    std::optional<RegistryValue> value;  // None for a deletion ("name"=-).
};

// A line "name"=data or @=data; text data in hexadecimal form is read from UTF-16LE when the text is wide.
std::optional<ValueLineText> ReadValueLine(std::string_view line, bool wide);

// The two headers: the first is of 8-bit text, the second of wide text.
inline constexpr std::string_view kHiveHeaders[] = {"REGEDIT4", "Windows Registry Editor Version 5.00"};

}  // namespace hoarvale::platform
