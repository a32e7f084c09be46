/*
 * Reads and edits text in the registry's export format while keeping the lines it does not touch.
 * A File decodes the bytes into lines, and ParseLines derives from them the keys, the values and
 * the line numbers where each stands. Put changes the lines through those numbers and then parses
 * again, since every change to the lines makes the numbers stale. Bytes encodes the lines back
 * with the byte order mark and encoding they came in. Comments, unknown data and odd spacing on
 * other lines thus survive a save.
 */
#include "settingsstore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "codepage.h"

namespace kel {
namespace {

constexpr std::string_view Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view OldHeader = "REGEDIT4";

// Names and key paths compare without regard to ASCII case.
std::string Folded(std::string_view s) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values,
  // which bytes above 127 can be.
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Must fold exactly as Folded does: ParseLines finds duplicates with this while a key is small and
// with folded names once it is large.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Escapes just the quote and the backslash, the reverse of Unquote: C:\a becomes "C:\\a".
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Reads a quoted string starting at s[i] == '"'; returns false when unterminated.
bool Unquote(std::string_view s, std::size_t& i, std::string& out) {
  out.clear();
  // On success i ends just past the closing quote, where callers look for "=" or the end of the
  // data. A backslash makes the next character literal, whichever it is.
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out += s[++i];
    } else if (s[i] == '"') {
      ++i;
      return true;
    } else {
      out += s[i];
    }
  }
  return false;
}

TRegistry::Value ParseValue(std::string name, std::string data) {
  TRegistry::Value v;
  v.name = std::move(name);
  if (data.rfind("dword:", 0) == 0) {
    // The type is set before the digits are checked, so "dword:xyz" is a Dword without a number
    // and not a value of another type.
    v.type = TRegistry::Type::Dword;
    const std::string_view hex = std::string_view(data).substr(6);
    // Checked before stoul, which would also accept blanks and a sign. Eight digits are the most
    // that fit 32 bits; "dword:0000001e" gives 30.
    if (!hex.empty() && hex.size() <= 8 && hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      v.dword = static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16));
    }
  } else if (!data.empty() && data.front() == '"') {
    std::size_t i = 0;
    std::string text;
    // Text after the closing quote leaves the value without the String type; its data is still
    // kept.
    if (Unquote(data, i, text) && i == data.size()) {
      v.type = TRegistry::Type::String;
      v.text = std::move(text);
    }
  }
  // Moved last, because the branches above still read data. Format writes this raw form, so kinds
  // not decoded here pass through unchanged.
  v.data = std::move(data);
  return v;
}

// A line without its end ("\n" or "\r\n"); a last line without a "\n" is
// all content, a lone "\r" at its end included.
std::string_view Content(std::string_view line) {
  if (line.ends_with("\r\n")) return line.substr(0, line.size() - 2);
  if (line.ends_with('\n')) return line.substr(0, line.size() - 1);
  return line;
}

std::string_view Trimmed(std::string_view l) {
  while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
  while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
  return l;
}

// Splits text into lines, each keeping its own "\n" or "\r\n".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    // The line end stays with its line: "a\r\nb" gives "a\r\n" and "b", and an empty text gives no
    // lines.
    const std::size_t n = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.emplace_back(text.substr(0, n));
    text.remove_prefix(n);
  }
  return lines;
}

// One pass over the lines, with one map for the keys and one for the values,
// so that a file of many keys and values reads in linear time. Fills index
// with the folded path of each key.
std::vector<TRegistry::Key> ParseLines(const std::vector<std::string>& lines, bool& sawHeader,
                                       std::unordered_map<std::string, std::size_t>& keyIndex) {
  std::vector<TRegistry::Key> keys;
  keyIndex.clear();
  // Values are looked up by a scan while a key has few, and through a map of
  // their folded names once it has many, so no key costs more than linear time.
  constexpr std::size_t ScanLimit = 16;
  std::unordered_map<std::size_t, std::unordered_map<std::string, std::size_t>> valueIndex;
  // SIZE_MAX stands for no open key; value lines met in that state are skipped.
  std::size_t current = SIZE_MAX;
  bool first = true;
  bool anyGone = false;
  sawHeader = false;

  // Takes one logical line, which covers lineCount lines of the file from firstLine on.
  auto handle = [&](std::string_view l, std::size_t firstLine, std::size_t lineCount) {
    l = Trimmed(l);
    if (l.empty()) return;
    if (first) {
      first = false;
      // Just the first line that is not blank can be the header. The newer one matches in any
      // case, the old one only exactly as written.
      if (Folded(l) == Folded(Header) || l == OldHeader) {
        sawHeader = true;
        return;
      }
    }
    if (l.front() == '[') {
      // Reset before the checks, so that a malformed or deleting header also ends the key above
      // and the values below it are not credited to that key.
      current = SIZE_MAX;
      if (l.back() != ']' || l.size() < 3 || l[1] == '-') return;  // deletions are not applied
      const std::string_view path = l.substr(1, l.size() - 2);
      // A path met again, in any case, continues the key already there under its first spelling.
      // insertAt then moves to the later section.
      auto [it, added] = keyIndex.try_emplace(Folded(path), keys.size());
      if (added) keys.push_back(TRegistry::Key{std::string(path), {}, 0});
      current = it->second;
      keys[current].insertAt = firstLine + lineCount;
      return;
    }
    if (current == SIZE_MAX) return;
    std::string name;
    std::size_t i = 0;
    if (l.front() == '@') {
      i = 1;
    } else if (l.front() != '"' || !Unquote(l, i, name)) {
      return;
    }
    if (i >= l.size() || l[i] != '=') return;
    TRegistry::Key& key = keys[current];
    // Follows the key's last value line, so a new value goes right below it and ahead of any blank
    // lines or comments that come after.
    key.insertAt = firstLine + lineCount;
    auto& values = key.values;
    const auto big = valueIndex.find(current);
    std::size_t found = SIZE_MAX;
    std::string folded;
    if (big != valueIndex.end()) {
      folded = Folded(name);
      if (auto it = big->second.find(folded); it != big->second.end()) {
        found = it->second;
        // Taken out even when this line is a deletion; otherwise the map would still lead to the
        // dropped value. A new value is entered again below.
        big->second.erase(it);
      }
    } else {
      for (std::size_t v = 0; v < values.size() && found == SIZE_MAX; ++v) {
        if (values[v].lineCount != 0 && SameName(values[v].name, name)) found = v;
      }
    }
    if (found != SIZE_MAX) {  // the last of duplicates wins
      // Zero lines marks a dropped value, as a real one has at least one. Erasing it here would
      // shift the positions held in the map.
      values[found].lineCount = 0;  // dropped below
      anyGone = true;
    }
    std::string data(l.substr(i + 1));
    if (data == "-") return;
    if (big != valueIndex.end()) {
      // The size is the position the value gets from the push_back below, so this must come before
      // it.
      big->second.emplace(std::move(folded), values.size());
    } else if (values.size() == ScanLimit) {
      auto& index = valueIndex[current];
      for (std::size_t v = 0; v < values.size(); ++v) {
        if (values[v].lineCount != 0) index.emplace(Folded(values[v].name), v);
      }
      // The name is folded here because the next step moves it away.
      index.emplace(Folded(name), values.size());
    }
    TRegistry::Value v = ParseValue(std::move(name), std::move(data));
    v.firstLine = firstLine;
    v.lineCount = lineCount;
    values.push_back(std::move(v));
  };

  // hex data may continue over lines ending in a backslash
  std::string logical;
  std::size_t start = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = Content(lines[n]);
    if (!line.empty() && line.back() == '\\') {
      if (logical.empty()) start = n;
      logical.append(line.substr(0, line.size() - 1));
      continue;
    }
    if (logical.empty()) {
      handle(line, n, 1);
    } else {
      logical.append(line);
      handle(logical, start, n + 1 - start);
      logical.clear();
    }
  }
  // The text ended on a continued line; what was gathered still counts, with the lines up to the
  // end.
  if (!logical.empty()) handle(logical, start, lines.size() - start);

  if (anyGone) {
    // The positions in valueIndex are wrong after this, but nothing looks values up any more. Keys
    // are not removed, so keyIndex stays right.
    for (auto& key : keys) std::erase_if(key.values, [](const TRegistry::Value& v) { return v.lineCount == 0; });
  }
  return keys;
}

// UTF-16 to UTF-8; false for an odd length or a lone surrogate, which could
// not be written back as they were.
bool DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian, std::string& out) {
  if (bytes.size() % 2 != 0) return false;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    return bigEndian ? (char32_t{bytes[i]} << 8) | bytes[i + 1] : (char32_t{bytes[i + 1]} << 8) | bytes[i];
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    // A low surrogate here has no high one before it, since a proper pair is consumed together
    // below.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return false;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(out, cp);
  }
  return true;
}

// UTF-8 (valid: it came from DecodeUtf16 or from this store) to UTF-16.
void EncodeUtf16(std::string_view text, bool bigEndian, std::vector<std::uint8_t>& out) {
  auto put = [&](char32_t u) {
    const auto hi = static_cast<std::uint8_t>(u >> 8), lo = static_cast<std::uint8_t>(u & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length and the following bytes add 6 bits each: E2 82 AC is three
    // bytes and gives 0x20AC.
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? lead : len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      // The reverse of DecodeUtf16: 0x1F600 leaves 0xF600, whose upper ten bits give D83D and
      // whose lower ten give DE00.
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
}

}  // namespace

// --- the file ---

TRegistry::File::File(std::span<const std::uint8_t> bytes) {
  std::string text;
  auto starts = [&](std::initializer_list<std::uint8_t> bom) {
    return bytes.size() >= bom.size() && std::equal(bom.begin(), bom.end(), bytes.begin());
  };
  if (starts({0xFF, 0xFE}) || starts({0xFE, 0xFF})) {
    const bool big = bytes[0] == 0xFE;
    encoding_ = big ? Encoding::Utf16Be : Encoding::Utf16Le;
    if (!DecodeUtf16(bytes.subspan(2), big, text)) {
      // The file is left without lines, so writing it back would lose its content; OpenKey refuses
      // it by this flag.
      understood_ = false;
      return;
    }
  } else {
    if (starts({0xEF, 0xBB, 0xBF})) {
      encoding_ = Encoding::Utf8Bom;
      bytes = bytes.subspan(3);
    }
    text.assign(bytes.begin(), bytes.end());
  }
  lines_ = SplitLines(text);
  // The first line end decides the style of lines added later, also in a file that mixes both.
  if (const auto nl = text.find('\n'); nl != std::string::npos) eol_ = nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
  Reparse();
  const bool blank = std::all_of(lines_.begin(), lines_.end(), [](const std::string& l) { return Trimmed(Content(l)).empty(); });
  // Other text, with neither a header nor a key, is taken for some other file, which keeps OpenKey
  // from letting it be overwritten.
  understood_ = blank || sawHeader_ || !keys_.empty();
}

// Replaces the keys, so pointers from Find and FindValue do not outlive it.
void TRegistry::File::Reparse() { keys_ = ParseLines(lines_, sawHeader_, index_); }

std::vector<std::uint8_t> TRegistry::File::Bytes() const {
  std::vector<std::uint8_t> out;
  switch (encoding_) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      const bool big = encoding_ == Encoding::Utf16Be;
      out = big ? std::vector<std::uint8_t>{0xFE, 0xFF} : std::vector<std::uint8_t>{0xFF, 0xFE};
      for (const std::string& l : lines_) EncodeUtf16(l, big, out);
      return out;
    }
    case Encoding::Utf8Bom: out = {0xEF, 0xBB, 0xBF}; break;
    case Encoding::Utf8: break;
  }
  for (const std::string& l : lines_) out.insert(out.end(), l.begin(), l.end());
  return out;
}

const TRegistry::Key* TRegistry::File::Find(const std::string& keyPath) const {
  const auto it = index_.find(Folded(keyPath));
  return it == index_.end() ? nullptr : &keys_[it->second];
}

// Adds a line before line `at`, ending the line above first when it has no
// line end (so that its content stays as it was) or would continue into the
// new one.
void TRegistry::File::Insert(std::size_t at, std::string line) {
  std::vector<std::string> added;
  if (at > 0) {
    std::string& above = lines_[at - 1];
    // A "\r" at the very end of the file is content, so it gets "\r\n" after it: "a\r" becomes
    // "a\r\r\n" and still reads as "a\r". With a bare "\n" it would be taken for part of the line
    // end.
    if (!above.ends_with('\n')) above += above.ends_with('\r') ? std::string("\r\n") : eol_;
    // The blank line ends the continuation, so the new line is not joined to the one above.
    if (Content(above).ends_with('\\')) added.push_back(eol_);
  }
  added.push_back(std::move(line));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

void TRegistry::File::Put(const std::string& keyPath, const std::string& name, const std::string& data) {
  const std::string line = (name.empty() ? std::string("@") : Quote(name)) + "=" + data;
  const std::string folded = Folded(name);
  if (const Key* key = Find(keyPath)) {
    auto v = std::find_if(key->values.begin(), key->values.end(), [&](const Value& x) { return Folded(x.name) == folded; });
    if (v != key->values.end()) {
      const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(v->firstLine);
      const std::string& last = lines_[v->firstLine + v->lineCount - 1];
      // Copied before the erase, which may remove that last line. Using its end keeps a file
      // without a final line end that way.
      const std::string end = last.ends_with("\r\n") ? "\r\n" : last.ends_with('\n') ? "\n" : "";
      // A value over three lines keeps its first line and loses two. The iterator first stays
      // valid because erasing starts after it.
      lines_.erase(first + 1, first + static_cast<std::ptrdiff_t>(v->lineCount));
      *first = line + end;
    } else {
      Insert(key->insertAt, line + eol_);
    }
  } else if (!sawHeader_ && keys_.empty()) {  // nothing but blank lines yet
    lines_ = SplitLines(Format({Key{keyPath, {ParseValue(name, data)}, 0}}));
    if (eol_ != "\n") {
      // Format ends its lines with "\n", so the "\r" goes in just before that last character.
      for (std::string& l : lines_) l.insert(l.size() - 1, "\r");
    }
  } else {
    // A new key goes at the end after a blank line. Each call reads the size again, and the first
    // also completes a last line that had no end.
    Insert(lines_.size(), eol_);
    Insert(lines_.size(), "[" + keyPath + "]" + eol_);
    Insert(lines_.size(), line + eol_);
  }
  Reparse();
}

namespace {
std::string& DefaultPlace() {
  static std::string place;
  return place;
}
}  // namespace

// Reaches registries constructed later without a place of their own; existing ones have already
// copied their path.
void SetDefaultSettingsPlace(std::string place) { DefaultPlace() = std::move(place); }
const std::string& DefaultSettingsPlace() { return DefaultPlace(); }

// --- the text format ---

std::vector<TRegistry::Key> TRegistry::Parse(const std::string& text) {
  const File file({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return file.Keys();
}

// The pointer is into the key itself and lasts as long as its values are left alone.
const TRegistry::Value* TRegistry::FindValue(const Key& key, const std::string& name) {
  const auto v = std::find_if(key.values.begin(), key.values.end(), [&](const Value& x) { return SameName(x.name, name); });
  return v == key.values.end() ? nullptr : &*v;
}

std::string TRegistry::DwordData(std::int32_t value) {
  char hex[16];
  // The cast keeps the bits, so -1 is written as ffffffff and ReadInteger gets -1 back; 30 becomes
  // 0000001e.
  std::snprintf(hex, sizeof hex, "%08x", static_cast<std::uint32_t>(value));
  return std::string("dword:") + hex;
}

std::string TRegistry::StringData(const std::string& text) { return Quote(text); }

std::string TRegistry::Format(const std::vector<Key>& keys) {
  std::string out = std::string(Header) + "\n";
  for (const Key& k : keys) {
    out += "\n[" + k.path + "]\n";
    // Writes data as it stands and ignores text and dword, so a value built by hand needs its data
    // filled in, as ParseValue does.
    for (const Value& v : k.values) out += (v.name.empty() ? "@" : Quote(v.name)) + "=" + v.data + "\n";
  }
  return out;
}

}  // namespace kel
