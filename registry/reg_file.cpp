// SPDX-License-Identifier: MIT
// .reg files as Windows' registry editor writes them: "Windows Registry Editor
// Version 5.00" (UTF-16LE with BOM, or UTF-8) or "REGEDIT4", [key] sections and
// name=data lines, long hex data continued with a backslash at the line's end.
#include "reg_file.h"

#include <algorithm>
#include <optional>

#include "echo.h"
#include "whole_file.h"

namespace tarvexreg {
namespace {

struct ParseError {
    size_t line;
    std::string message;
};

[[noreturn]] void Throw(size_t line, std::string message) {
    throw ParseError{line, std::move(message)};
}

// The file's text as UTF-16: a UTF-16LE byte-order mark, else UTF-8.
std::u16string Decode(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE) {
        // The mark itself is two bytes, so an odd total means that the last unit is only half
        // there.
        if (bytes.size() % 2 != 0) Throw(0, "UTF-16 text of an odd number of bytes");
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                                 static_cast<uint8_t>(bytes[i + 1]) << 8));
        return text;
    }
    // A UTF-8 byte-order mark is skipped here, or it would become the first character and the
    // header line would not match.
    const size_t start = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::u16string text;
    size_t badAt = 0;
    if (!DecodeUtf8(std::string_view(bytes).substr(start), text, badAt)) {
        const size_t line =
            1 +
            static_cast<size_t>(std::count(
                bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start + badAt), '\n'));
        Throw(line, "the file is neither UTF-8 nor UTF-16LE text");
    }
    return text;
}

// Windows keeps a registry tree at most 512 levels deep.
constexpr size_t kMaxLevels = 512;

// The number of keys a path below a root names; empty parts name none.
size_t Levels(std::u16string_view path) {
    // A level is counted at the first character of each part, so A\\B with a doubled backslash
    // gives 2, and a backslash at the end adds none.
    size_t levels = 0;
    bool inPart = false;
    for (char16_t c : path) {
        if (c != u'\\' && !inPart) ++levels;
        inPart = c != u'\\';
    }
    return levels;
}

// For messages only: each unit from 0x80 up becomes one question mark, a surrogate pair therefore
// two.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

void TrimLeft(std::u16string_view& text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
}

// Also takes the carriage return of a CRLF ending, since Parse splits lines at the newline alone.
void TrimRight(std::u16string_view& text) {
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r'))
        text.remove_suffix(1);
}

// A quoted string with \\ and \" escapes; `text` is left after the closing quote.
std::optional<std::u16string> Quoted(std::u16string_view& text) {
    // Without an opening or a closing quote the result is nullopt and `text` has not moved. An
    // empty string between quotes is a valid result, so callers test the optional, not the string.
    if (text.empty() || text.front() != u'"') return std::nullopt;
    std::u16string out;
    for (size_t i = 1; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'"') {
            text.remove_prefix(i + 1);
            return out;
        }
        // The character after a backslash is taken as it is, whichever it is, so an escaped quote
        // does not end the string. A backslash at the very end has nothing to escape and is kept;
        // the loop then ends with no closing quote found.
        if (c == u'\\' && i + 1 < text.size())
            out.push_back(text[++i]);
        else
            out.push_back(c);
    }
    return std::nullopt;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads one byte and its comma per round, with blanks allowed around each: "0a, ff" gives 0x0A and
// 0xFF. Empty text gives no bytes, which is how hex: with nothing after it makes an empty value. A
// comma at the end is accepted too.
std::vector<uint8_t> HexBytes(std::u16string_view text, size_t line) {
    std::vector<uint8_t> out;
    while (true) {
        TrimLeft(text);
        if (text.empty()) break;
        const int hi = HexDigit(text[0]);
        const int lo = text.size() > 1 ? HexDigit(text[1]) : -1;
        if (hi < 0 || lo < 0) Throw(line, "hex data must be two-digit bytes separated by commas");
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
        // Both digits are known to be there: `lo` is -1 when only one character is left, and that
        // has thrown above.
        text.remove_prefix(2);
        TrimLeft(text);
        if (text.empty()) break;
        if (text.front() != u',')
            Throw(line, "hex data must be two-digit bytes separated by commas");
        text.remove_prefix(1);
    }
    return out;
}

// Makes a value from everything after the equals sign, with continued lines already joined. The
// form is told by its first characters, and `line` serves the messages alone.
RegistryValue Data(std::u16string name, std::u16string_view text, size_t line) {
    RegistryValue value;
    value.name = std::move(name);
    if (text == u"-") Throw(line, "deleting values is not supported");
    // Quoted moves `text` past the closing quote on success, so what is left can only be blanks or
    // an error. When it finds no string, `text` is unchanged for the tests that follow.
    if (auto s = Quoted(text)) {
        TrimRight(text);
        if (!text.empty()) Throw(line, "text after the closing quote of the data");
        value.type = TARVEX_REG_SZ;
        value.data = TextData(*s);
    } else if (StartsWith(text, u"dword:")) {
        text.remove_prefix(6);
        // Eight digits fill the 32 bits exactly; with a ninth, the shift below would push the
        // first one out.
        if (text.empty() || text.size() > 8)
            Throw(line, "dword data must be 1 to 8 hexadecimal digits");
        uint32_t v = 0;
        for (char16_t c : text) {
            const int d = HexDigit(c);
            if (d < 0) Throw(line, "dword data must be 1 to 8 hexadecimal digits");
            v = v << 4 | static_cast<uint32_t>(d);
        }
        value.type = TARVEX_REG_DWORD;
        // Lowest byte first, as Windows stores a DWORD: dword:00000102 gives 02 01 00 00.
        value.data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                      static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    } else if (StartsWith(text, u"hex:")) {
        value.type = TARVEX_REG_BINARY;
        value.data = HexBytes(text.substr(4), line);
    } else if (StartsWith(text, u"hex(")) {
        const size_t close = text.find(u"):");
        // The digits start at index 4, so the bracket at 4 means there are none and past 12 more
        // than eight, too many for 32 bits. In hex(7): it stands at 5, which leaves one digit.
        if (close == std::u16string_view::npos || close == 4 || close > 12)
            Throw(line, "hex(N): needs the type N in hexadecimal");
        uint32_t type = 0;
        for (char16_t c : text.substr(4, close - 4)) {
            const int d = HexDigit(c);
            if (d < 0) Throw(line, "hex(N): needs the type N in hexadecimal");
            type = type << 4 | static_cast<uint32_t>(d);
        }
        value.type = type;
        value.data = HexBytes(text.substr(close + 2), line);
    } else {
        Throw(line, "data must be \"text\", dword:, hex: or hex(N):");
    }
    return value;
}

// Splits the text into numbered lines, checks the header, then walks the lines with the key of the
// latest section at hand. The lines are views into `text`, which must stay alive and unchanged
// throughout.
void Parse(const std::u16string& text, Registry& registry) {
    // Lines, CRLF or LF, each with its number; a newline ends the file's last line
    // and begins no other.
    std::vector<std::pair<size_t, std::u16string_view>> lines;
    const std::u16string_view all(text);
    size_t start = 0, number = 1;
    while (start < all.size()) {
        size_t end = all.find(u'\n', start);
        // A last line without a newline runs to the end of the text; `start` then lands past the
        // end and the loop stops.
        if (end == std::u16string_view::npos) end = all.size();
        std::u16string_view line = all.substr(start, end - start);
        TrimRight(line);
        lines.emplace_back(number++, line);
        start = end + 1;
    }

    size_t i = 0;
    while (i < lines.size() && lines[i].second.empty()) ++i;
    if (i == lines.size() || (lines[i].second != u"Windows Registry Editor Version 5.00" &&
                              lines[i].second != u"REGEDIT4"))
        Throw(i < lines.size() ? lines[i].first : 1,
              "not a registry file: it must begin with \"Windows Registry Editor Version 5.00\" "
              "or \"REGEDIT4\"");

    // Null until the first section. The pointer stays good while other keys are added, because
    // each key is held by its own unique_ptr and none is removed.
    RegistryKey* key = nullptr;
    for (++i; i < lines.size(); ++i) {
        const size_t lineNumber = lines[i].first;
        std::u16string_view line = lines[i].second;
        TrimLeft(line);
        if (line.empty() || line.front() == u';') continue;
        if (line.front() == u'[') {
            // A line holding only [ fails here as well, so size() - 2 below cannot wrap around.
            if (line.back() != u']') Throw(lineNumber, "a key line must end with ]");
            std::u16string_view path = line.substr(1, line.size() - 2);
            if (!path.empty() && path.front() == u'-')
                Throw(lineNumber, "deleting keys is not supported");
            const size_t cut = path.find(u'\\');
            // When there is no backslash, `cut` is npos and the whole path is the root's name. The
            // comparison is exact, so unlike the names of subkeys a root's name must be in
            // capitals.
            const std::u16string_view rootName = path.substr(0, cut);
            RegistryKey* root = rootName == u"HKEY_LOCAL_MACHINE"
                                    ? registry.Root(TARVEX_HKEY_LOCAL_MACHINE)
                                : rootName == u"HKEY_DYN_DATA" ? registry.Root(TARVEX_HKEY_DYN_DATA)
                                                               : nullptr;
            if (root == nullptr)
                Throw(lineNumber, "key \"" + tarvexmsg::Echo(Narrow(path)) +
                                      "\" is under neither HKEY_LOCAL_MACHINE nor HKEY_DYN_DATA");
            const std::u16string_view below =
                cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
            // Checked before Create, so that a path that is too deep makes no keys at all.
            if (const size_t levels = Levels(below); levels > kMaxLevels)
                Throw(lineNumber, "key \"" + tarvexmsg::Echo(Narrow(path)) + "\" is " +
                                      std::to_string(levels) + " levels deep; a registry key has " +
                                      "at most " + std::to_string(kMaxLevels));
            // A section that appears again goes on with the same key: its values are added, and
            // those with a name already there replace the earlier ones.
            key = &Registry::Create(*root, below);
            continue;
        }
        if (key == nullptr) Throw(lineNumber, "a value before the first [key]");

        std::u16string name;
        // @ stands for the default value, whose name is empty; `name` is left so.
        if (line.front() == u'@') {
            line.remove_prefix(1);
        } else {
            auto quoted = Quoted(line);
            if (!quoted) Throw(lineNumber, "a value line must begin with \"name\" or @");
            name = std::move(*quoted);
        }
        TrimLeft(line);
        if (line.empty() || line.front() != u'=')
            Throw(lineNumber, "= expected after the value name");
        line.remove_prefix(1);
        TrimLeft(line);
        // Hex data goes on across lines that end with a backslash.
        std::u16string data(line);
        // Trimming has put the backslash last even where blanks or a carriage return followed it.
        // "hex:01,\" and then "  02" join to "hex:01,02". The test looks at the joined data, so
        // the chain goes on for as long as the line just added ends in a backslash.
        while (!data.empty() && data.back() == u'\\') {
            data.pop_back();
            // Moves the outer loop's index, so that a line joined here is not read again as a
            // value of its own.
            if (++i == lines.size()) Throw(lineNumber, "the data goes on past the end of the file");
            std::u16string_view next = lines[i].second;
            TrimLeft(next);
            data += next;
        }
        // Errors in continued data are reported at the line where the value begins.
        key->SetValue(Data(std::move(name), data, lineNumber));
    }
}

}  // namespace

bool ParseRegText(const std::string& bytes, const std::string& name, Registry& out,
                  std::string& error) {
    try {
        // Parsed into a registry of its own and moved out only at the end, since Parse may throw
        // after it has already made keys.
        Registry registry;
        Parse(Decode(bytes), registry);
        out = std::move(registry);
        return true;
    } catch (const ParseError& e) {
        error = name + ":" + std::to_string(e.line == 0 ? 1 : e.line) + ": " + e.message;
        return false;
    }
}

bool ReadRegFile(const std::string& path, Registry& out, std::string& error) {
    // The path is made printable once and also serves as the name in parse errors, so those do not
    // show it raw either.
    const std::string shown = tarvexmsg::Echo(path, tarvexmsg::kMostPathBytes);
    std::string bytes;
    switch (tarvexfile::ReadWholeFile(path, kMostRegFileBytes, bytes)) {
        case tarvexfile::WholeFile::Read:
            return ParseRegText(bytes, shown, out, error);
        case tarvexfile::WholeFile::NotOpened:
            error = "cannot open registry file " + shown;
            return false;
        case tarvexfile::WholeFile::TooLarge:
            error = "registry file " + shown + " is larger than " +
                    std::to_string(kMostRegFileBytes >> 20) + " MiB";
            return false;
        // Leaves the switch for the message below it, which every path without a return of its own
        // reaches.
        case tarvexfile::WholeFile::ReadFailed:
            break;
    }
    error = "cannot read registry file " + shown;
    return false;
}

}  // namespace tarvexreg
