/*
 * Turns the written form of a moment into a When, reporting failure as an empty optional with a
 * message in error. ParseWhen picks the form by its marks: a + or # goes to ParseSceneWhen, a
 * leading f is a frame and a trailing s is a time. Both kinds of seconds end up in ParseSecondsNs,
 * which works in integers throughout so that no decimal is rounded.
 */
#include "host/cli/when.h"

#include <algorithm>

namespace {

constexpr uint64_t NsPerSecond = 1'000'000'000;
constexpr int MaxFractionDigits = 9;

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only, no sign, at most max.
std::optional<uint64_t> ParseUnsigned(std::string_view text, uint64_t max) {
  if (!IsDigits(text)) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // The limit is tested before multiplying, so value cannot overflow. With max 255 and value 25,
    // digit 5 passes as (255 - 5) / 10 is 25, but digit 6 fails as (255 - 6) / 10 is 24. Testing
    // digit > max first keeps the subtraction from wrapping.
    if (digit > max || value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<When> Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return std::nullopt;
}

// "12.5s" and the like: seconds that must end in s.
std::optional<uint64_t> ParseSuffixedSeconds(std::string_view text, std::string* error) {
  if (text.empty() || text.back() != 's') {
    *error = "seconds \"" + std::string(text) + "\" need a trailing s, like 2.5s";
    return std::nullopt;
  }
  return ParseSecondsNs(text.substr(0, text.size() - 1), error);
}

// at is the index of the + or # in text; the scene name lies before it and the offset or iteration
// after it.
std::optional<When> ParseSceneWhen(std::string_view text, size_t at, std::string* error) {
  const std::string_view scene = text.substr(0, at);
  const std::string_view rest = text.substr(at + 1);
  if (!IsSceneName(scene)) {
    return Fail(error, "unknown scene \"" + std::string(scene) + "\" (scenes: " + SceneNameList(" ") + ")");
  }
  When when;
  when.scene = std::string(scene);
  if (text[at] == '+') {
    const std::optional<uint64_t> ns = ParseSuffixedSeconds(rest, error);
    if (!ns) return std::nullopt;
    when.kind = When::Kind::SceneTime;
    when.ns = *ns;
    return when;
  }
  const std::optional<uint64_t> iteration = ParseUnsigned(rest, UINT32_MAX);
  // Iterations count from 1, so 0 is refused along with non-digits and values beyond 32 bits.
  if (!iteration || *iteration == 0) {
    return Fail(error, "bad iteration \"" + std::string(rest) + "\" (expected 1 to 4294967295, like " +
                           std::string(scene) + "#10)");
  }
  when.kind = When::Kind::SceneIteration;
  when.iteration = static_cast<uint32_t>(*iteration);
  return when;
}

}  // namespace

bool IsSceneName(std::string_view name) {
  return std::find(SceneNames.begin(), SceneNames.end(), name) != SceneNames.end();
}

std::string SceneNameList(std::string_view separator) {
  std::string list;
  for (const std::string_view name : SceneNames) {
    if (!list.empty()) list += separator;
    list += name;
  }
  return list;
}

std::optional<uint64_t> ParseSecondsNs(std::string_view text, std::string* error) {
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // A dot needs digits on both sides: "2." fails on its empty fraction and ".5" on its empty whole
  // part.
  const bool fractionOk = dot == std::string_view::npos ||
                          (IsDigits(fraction) && fraction.size() <= MaxFractionDigits);
  if (!IsDigits(whole) || !fractionOk) {
    *error = "bad seconds \"" + std::string(text) + "\" (expected digits with up to 9 decimals, like 2.5)";
    return std::nullopt;
  }
  uint64_t fractionNs = 0;
  // Missing decimals count as zeros, so the fraction is always scaled to nine digits: the 5 of
  // "2.5" becomes 500,000,000 ns.
  for (int i = 0; i < MaxFractionDigits; ++i) {
    const size_t index = static_cast<size_t>(i);
    fractionNs = fractionNs * 10 + (index < fraction.size() ? static_cast<uint64_t>(fraction[index] - '0') : 0);
  }
  // The limit leaves room for the fraction, so the sum returned below fits in 64 bits.
  const std::optional<uint64_t> seconds = ParseUnsigned(whole, (UINT64_MAX - fractionNs) / NsPerSecond);
  if (!seconds) {
    *error = "seconds \"" + std::string(text) + "\" are too large";
    return std::nullopt;
  }
  return *seconds * NsPerSecond + fractionNs;
}

std::optional<When> ParseWhen(std::string_view text, std::string* error) {
  if (text.empty()) return Fail(error, "empty time");
  // Only the bare "0" means before the start; "0s" is a Time of 0 ns, at power-on.
  if (text == "0") return When{};
  if (text.front() == '-') return Fail(error, "time \"" + std::string(text) + "\" is negative");
  // This comes before the tests for f and s, since a scene moment such as cube+2.5s also ends in
  // s.
  const size_t at = text.find_first_of("+#");
  if (at != std::string_view::npos) return ParseSceneWhen(text, at, error);
  if (text.front() == 'f') {
    const std::optional<uint64_t> frame = ParseUnsigned(text.substr(1), UINT64_MAX);
    if (!frame) return Fail(error, "bad frame number \"" + std::string(text) + "\" (expected f and digits, like f1234)");
    When when;
    when.kind = When::Kind::Frame;
    when.frame = *frame;
    return when;
  }
  if (text.back() == 's') {
    const std::optional<uint64_t> ns = ParseSuffixedSeconds(text, error);
    if (!ns) return std::nullopt;
    When when;
    when.kind = When::Kind::Time;
    when.ns = *ns;
    return when;
  }
  return Fail(error, "bad time \"" + std::string(text) + "\" (expected 0, 12.5s, f1234, cube+2.5s or cube#10)");
}
