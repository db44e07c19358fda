/*
 * Converts error codes and precisions to their text names and back. One table per enum serves both
 * directions through two shared templates, so a name written by one lookup is read back by the
 * other.
 */
#include "platform/sdk/AdTypes.h"

#include <array>
#include <utility>

namespace sdk {
namespace {

// The array size is fixed, so a new code needs its own row here and a larger count.
constexpr std::array<std::pair<AdErrorCode, const char*>, 8> kErrors{{
    {AdErrorCode::None, "None"},
    {AdErrorCode::NoFill, "NoFill"},
    {AdErrorCode::NetworkError, "NetworkError"},
    {AdErrorCode::Timeout, "Timeout"},
    {AdErrorCode::InvalidRequest, "InvalidRequest"},
    {AdErrorCode::InternalError, "InternalError"},
    {AdErrorCode::AdAlreadyUsed, "AdAlreadyUsed"},
    {AdErrorCode::AdShowing, "AdShowing"},
}};

constexpr std::array<std::pair<AdPrecision, const char*>, 4> kPrecisions{{
    {AdPrecision::Unknown, "Unknown"},
    {AdPrecision::Estimated, "Estimated"},
    {AdPrecision::PublisherProvided, "PublisherProvided"},
    {AdPrecision::Precise, "Precise"},
}};

// A value without a row gives "Unknown", never null.
template <class T, std::size_t N>
const char* NameOf(const std::array<std::pair<T, const char*>, N>& table, T value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  return "Unknown";
}

// Matches the whole name with its case, so "nofill" finds nothing.
template <class T, std::size_t N>
std::optional<T> ValueOf(const std::array<std::pair<T, const char*>, N>& table, std::string_view name) {
  for (const auto& [v, n] : table)
    if (name == n) return v;
  return std::nullopt;
}

}  // namespace

const char* AdErrorCodeName(AdErrorCode code) { return NameOf(kErrors, code); }
std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name) { return ValueOf(kErrors, name); }
const char* AdPrecisionName(AdPrecision precision) { return NameOf(kPrecisions, precision); }
std::optional<AdPrecision> AdPrecisionFromName(std::string_view name) { return ValueOf(kPrecisions, name); }

}  // namespace sdk
