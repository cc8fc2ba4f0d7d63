// The program's one hash, FNV-1a: a file's bytes (what a save is checked
// against, stored in journals), a text's characters a line at a time (the
// journal's comparison, and its records' checks, stored in journals) and a
// long path made a file name (the state directory). The
// stored values depend on these two numbers: they never change.
#pragma once

#include <cstdint>

namespace wordsets {

constexpr std::uint64_t kFnvStart = 14695981039346656037ULL;  // the offset basis

// The hash with one more code (a byte or a character) taken in.
constexpr std::uint64_t fnvStep(std::uint64_t hash, std::uint64_t code) { return (hash ^ code) * 1099511628211ULL; }

}  // namespace wordsets
